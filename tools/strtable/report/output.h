// Writing UTF-8 to standard output; strings never leave as raw UTF-16.
#ifndef STRTABLE_OUTPUT_H
#define STRTABLE_OUTPUT_H

#include <string>

#include "text/utf.h"

namespace strtable {

// Output gathered in a string goes out in pieces of about this size.
constexpr size_t kOutputChunk = 1 << 16;

void Print(const std::string& utf8);
void Print(const char* pUtf8, size_t size);
// Prints and empties *pUtf8.
void Print(std::string* pUtf8);

// The string exactly as UTF-8 (lone surrogates as U+FFFD, with a warning on standard error).
void PrintExact(const std::string& file, size_t index, UnitsView text);
// The same, added to *pOut.
void AppendExact(const std::string& file, size_t index, UnitsView text, std::string* pOut);

// False when standard output could not be written (a full disk, a closed pipe).
bool FinishOutput();

}  // namespace strtable

#endif
