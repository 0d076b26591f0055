// Characters a person cannot see in a string: worth a warning, never an error.
#ifndef STRTABLE_INVISIBLE_H
#define STRTABLE_INVISIBLE_H

#include <cstddef>
#include <string>

#include "utf.h"

namespace strtable {

// What the code point at text[i] is, e.g. "a no-break space", or null when it is visible.
const char* InvisibleCharacter(UnitsView text, size_t i);

// For showing a string to a person: invisible characters and lone surrogates as <U+XXXX>, so
// that neither control sequences nor bidirectional controls reach the terminal.
std::string DisplayText(UnitsView text);

// The same for UTF-8 that may be ill-formed: each byte outside a character as \xHH.
std::string DisplayBytes(const std::string& utf8);

}  // namespace strtable

#endif
