/*
 * Converts between UTF-8 and UTF-16, and writes JSON literals and U+ notation. CodePointAt is the
 * base for reading units: it reports how many it took, and the loops advance by that, so a pair is
 * not split. The fate of a lone surrogate depends on the output: UTF-8 gets U+FFFD, JSON an escape
 * that keeps its value.
 */
#include "text/utf.h"

#include <cstdio>
#include <iterator>

#include <utf8.h>

namespace strtable {

uint32_t CodePointAt(UnitsView units, size_t i, size_t* pLength) {
    const uint32_t unit = static_cast<uint16_t>(units[i]);
    if (IsLeadSurrogate(unit) && i + 1 < units.size() && IsTrailSurrogate(static_cast<uint16_t>(units[i + 1]))) {
        *pLength = 2;
        // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint16_t>(units[i + 1]) - 0xDC00);
    }
    *pLength = 1;
    return unit;
}

bool IsLoneSurrogate(UnitsView units, size_t i) {
    size_t length = 0;
    const uint32_t cp = CodePointAt(units, i, &length);
    return length == 1 && IsSurrogate(cp);
}

bool Utf8ToUnits(const std::string& text, Units* pOut, size_t* pBadByte) {
    const std::string::const_iterator bad = utf8::find_invalid(text.begin(), text.end());
    // On failure *pOut keeps its old contents; *pBadByte is written only then.
    if (bad != text.end()) {
        if (pBadByte != nullptr) *pBadByte = static_cast<size_t>(bad - text.begin());
        return false;
    }
    pOut->clear();
    // The unchecked conversion does not validate, so it relies on the test above.
    utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(*pOut));
    return true;
}

void AppendUtf8(UnitsView units, std::string* pOut, size_t* pLoneSurrogates) {
    std::string& out = *pOut;
    for (size_t i = 0; i < units.size();) {
        const uint32_t unit = static_cast<uint16_t>(units[i]);
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t cp = CodePointAt(units, i, &length);
        // unchecked::append would encode a surrogate as it stands and make the output ill-formed,
        // so it is replaced first.
        if (length == 1 && IsSurrogate(cp)) {
            cp = 0xFFFD;
            if (pLoneSurrogates != nullptr) ++*pLoneSurrogates;
        }
        utf8::unchecked::append(cp, std::back_inserter(out));
        i += length;
    }
}

std::string UnitsToUtf8(UnitsView units, size_t* pLoneSurrogates) {
    std::string out;
    // Counts from zero and overwrites the caller's number, where AppendUtf8 adds to it.
    size_t lone = 0;
    AppendUtf8(units, &out, &lone);
    if (pLoneSurrogates != nullptr) *pLoneSurrogates = lone;
    return out;
}

std::string HexCodePoint(uint32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

std::string UnitsToJson(UnitsView units) {
    std::string out = "\"";
    for (size_t i = 0; i < units.size();) {
        size_t length = 0;
        const uint32_t cp = CodePointAt(units, i, &length);
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp < 0x20 || IsLoneSurrogate(units, i)) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(cp));
            out += escape;
        } else {
            // The checked append throws on a surrogate, so lone ones have to take the branch
            // above.
            utf8::append(cp, std::back_inserter(out));
        }
        i += length;
    }
    return out + "\"";
}

}  // namespace strtable
