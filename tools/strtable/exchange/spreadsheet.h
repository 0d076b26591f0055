// What a spreadsheet does to a string of a CSV file it opens with its usual settings.
#ifndef STRTABLE_SPREADSHEET_H
#define STRTABLE_SPREADSHEET_H

#include <string>

#include "text/utf.h"

namespace strtable {

// Empty when the string is shown as written; otherwise what is done to it (a number's leading
// zeros dropped, a formula, a date).
std::string SpreadsheetChange(UnitsView text);

}  // namespace strtable

#endif
