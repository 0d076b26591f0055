// Characters a person cannot see in a string: worth a warning, never an error.
#ifndef STRTABLE_INVISIBLE_H
#define STRTABLE_INVISIBLE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/utf.h"

namespace strtable {

// Every code point InvisibleCharacter names lies in one of these ranges: a quick test first.
inline bool MaybeInvisible(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0xAD) || cp == 0x061C || cp == 0x1680 || cp == 0x180E ||
           (cp >= 0x2000 && cp <= 0x206F) || cp == 0x3000 || cp == 0xFEFF;
}

// What the code point at text[i] is, e.g. "a no-break space", or null when it is visible.
const char* InvisibleCharacter(UnitsView text, size_t i);

// For showing a string to a person: invisible characters and lone surrogates as <U+XXXX>, so
// that neither control sequences nor bidirectional controls reach the terminal.
std::string DisplayText(UnitsView text);
void AppendDisplayText(UnitsView text, std::string* pOut);

// The same for UTF-8 that may be ill-formed: each byte outside a character as \xHH.
std::string DisplayBytes(const std::string& utf8);

}  // namespace strtable

#endif
