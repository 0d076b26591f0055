// Whether a table reads back as it is stored: the library stops at a zero unit and takes a last
// odd byte for a whole unit, so saving what it loaded from such a file changes the file beyond
// the edit asked for.
#ifndef STRTABLE_READ_BACK_H
#define STRTABLE_READ_BACK_H

#include <string>

#include "table/table_form.h"

namespace strtable {

struct ReadBack {
    std::string problem;  // as check words it; empty when the table reads back as stored
    std::string change;   // what saving the loaded strings does to the file, e.g. drops strings
};

// Reads the file at a native path in pieces, as a table of the given form. A file that does
// not start with the mark is no table at all: the load says so, not this.
ReadBack CheckReadBack(const std::string& path, Form form);

}  // namespace strtable

#endif
