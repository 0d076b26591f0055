// A table's strings as copies, for what reads or writes them apart from a loaded table.
#ifndef STRTABLE_STRINGS_H
#define STRTABLE_STRINGS_H

#include <vector>

#include "text/utf.h"

namespace strtable {

typedef std::vector<Units> Strings;

}  // namespace strtable

#endif
