// export: the strings one a line, exactly, nothing else.
#ifndef STRTABLE_EXPORT_COMMAND_H
#define STRTABLE_EXPORT_COMMAND_H

#include <string>
#include <vector>

#include "text/utf.h"

namespace strtable {

// Prints the strings of file as UTF-8 lines; false when standard output failed.
bool WriteLines(const std::string& file, const std::vector<UnitsView>& strings);

}  // namespace strtable

#endif
