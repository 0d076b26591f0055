// Writing UTF-8 to standard output; strings never leave as raw UTF-16.
#ifndef STRTABLE_OUTPUT_H
#define STRTABLE_OUTPUT_H

#include <string>

#include "utf.h"

namespace strtable {

void Print(const std::string& utf8);

// The string exactly as UTF-8 (lone surrogates as U+FFFD, with a warning on standard error).
void PrintExact(const std::string& file, size_t index, const Units& text);

// False when standard output could not be written (a full disk, a closed pipe).
bool FinishOutput();

}  // namespace strtable

#endif
