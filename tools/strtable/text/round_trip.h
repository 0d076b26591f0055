// Strings a table keeps: reading a table splits on runs of space, tab, CR and LF and stops at a
// zero unit, so a string holding one of them, or an empty string, does not come back as written.
#ifndef STRTABLE_ROUND_TRIP_H
#define STRTABLE_ROUND_TRIP_H

#include <string>
#include <vector>

#include "table_format.h"
#include "text/utf.h"

namespace strtable {

using stringloader::format::IsSeparator;  // space, tab, CR, LF

// Empty when the string survives a save and a load; otherwise why not, e.g. "holds a tab at
// character 4" (characters counted from 1).
std::string RoundTripProblem(UnitsView text);

// The text read as a load reads it: runs of separators split, none is kept, and a zero unit
// ends it.
std::vector<Units> SplitLoosely(const Units& text);

}  // namespace strtable

#endif
