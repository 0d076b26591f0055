// UTF-8 (the terminal's and the command line's) to and from UTF-16 (the library's).
#ifndef STRTABLE_UTF_H
#define STRTABLE_UTF_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "StringLoader.h"

namespace strtable {

typedef std::basic_string<SLWCHAR> Units;
typedef std::basic_string_view<SLWCHAR> UnitsView;

// False for ill-formed UTF-8; *pBadByte is then the offset of the first bad byte.
bool Utf8ToUnits(const std::string& text, Units* pOut, size_t* pBadByte = nullptr);

// Each lone surrogate becomes U+FFFD; *pLoneSurrogates (if given) counts them.
std::string UnitsToUtf8(UnitsView units, size_t* pLoneSurrogates = nullptr);
// The same, added to *pOut; *pLoneSurrogates (if given) grows by their count.
void AppendUtf8(UnitsView units, std::string* pOut, size_t* pLoneSurrogates = nullptr);

// A JSON string literal, quotes included; lone surrogates kept as \u escapes.
std::string UnitsToJson(UnitsView units);

// UTF-16's surrogates: a lead and a trail make a pair; either alone is a lone surrogate.
constexpr bool IsLeadSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsTrailSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The code point starting at units[i] and how many units it takes (a lone surrogate is itself).
uint32_t CodePointAt(UnitsView units, size_t i, size_t* pLength);

bool IsLoneSurrogate(UnitsView units, size_t i);

std::string HexCodePoint(uint32_t codePoint);  // "U+00A0"

// The units of a view one by one, as the scan of a table's text (text_scan.h) fetches them.
struct UnitOf {
    UnitsView units;
    uint32_t operator()(size_t i) const { return static_cast<uint16_t>(units[i]); }
};

}  // namespace strtable

#endif
