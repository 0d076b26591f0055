/*
 * Names the characters of a UTF-16 string that a reader cannot see, and renders strings with those
 * written out as code points. DisplayBytes cuts its input into well-formed stretches, converts
 * each to units and hands it to DisplayText, which returns what AppendDisplayText adds. That loop
 * steps by code point and asks InvisibleCharacter about each one that is not a lone surrogate.
 */
#include "text/invisible.h"

#include <cstdio>

#include <utf8.h>

namespace strtable {

namespace {

// Pictographs and symbols: a zero-width joiner between two of them builds one emoji.
bool IsEmojiPart(uint32_t cp) { return cp >= 0x1F000 || (cp >= 0x2600 && cp <= 0x27BF); }

// With U+1F468, a joiner and U+1F469, i is 2: start goes from 1 back to 0 over the pair, and both
// neighbours pass as emoji parts. A joiner at either end of the text has nothing to join.
bool JoinsEmoji(UnitsView text, size_t i) {
    if (i == 0 || i + 1 >= text.size()) return false;
    size_t length = 0;
    const uint32_t after = CodePointAt(text, i + 1, &length);
    size_t start = i - 1;
    const uint16_t last = static_cast<uint16_t>(text[start]);
    if (start > 0 && IsTrailSurrogate(last)) --start;  // the trail of a pair
    const uint32_t before = CodePointAt(text, start, &length);
    // After a trail without its lead, start is one unit too far back; what is read there ends
    // before i, so the sum does not match.
    return start + length == i && IsEmojiPart(before) && IsEmojiPart(after);
}

}  // namespace

const char* InvisibleCharacter(UnitsView text, size_t i) {
    size_t length = 0;
    const uint32_t cp = CodePointAt(text, i, &length);
    // A case added below must also lie within MaybeInvisible, or this returns before the switch
    // sees it.
    if (!MaybeInvisible(cp)) return nullptr;
    switch (cp) {
        case 0x00A0: return "a no-break space";
        case 0x202F: return "a narrow no-break space";
        case 0x2007: return "a figure space";
        case 0x00AD: return "a soft hyphen";
        case 0x200B: return "a zero-width space";
        case 0x200C: return "a zero-width non-joiner";
        case 0x200D: return JoinsEmoji(text, i) ? nullptr : "a zero-width joiner";
        case 0x2060: return "a word joiner";
        case 0x180E: return "a Mongolian vowel separator";
        case 0xFEFF: return "a stray byte order mark";
        case 0x200E: return "a left-to-right mark";
        case 0x200F: return "a right-to-left mark";
        case 0x061C: return "an Arabic letter mark";
        case 0x000B: return "a vertical tab";
        case 0x000C: return "a form feed";
        case 0x0085: return "a next-line control";
        case 0x2028: return "a line separator";
        case 0x2029: return "a paragraph separator";
        case 0x3000: return "an ideographic space";
        default: break;
    }
    if (cp >= 0x202A && cp <= 0x202E) return "a bidirectional embedding or override control";
    if (cp >= 0x2066 && cp <= 0x2069) return "a bidirectional isolate control";
    if (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x205F)
        return "a space that does not separate strings";
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return "a control character";
    return nullptr;
}

void AppendDisplayText(UnitsView text, std::string* pOut) {
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        const uint32_t cp = CodePointAt(text, i, &length);
        // The surrogate test is needed because AppendUtf8 would turn a lone one into U+FFFD and
        // lose its value. The whole text is passed on, since a joiner is judged by its neighbours.
        if ((length == 1 && IsSurrogate(cp)) || InvisibleCharacter(text, i) != nullptr)
            *pOut += "<" + HexCodePoint(cp) + ">";
        else if (cp < 0x80)
            pOut->push_back(static_cast<char>(cp));
        else
            AppendUtf8(text.substr(i, length), pOut);
        i += length;
    }
}

std::string DisplayText(UnitsView text) {
    std::string out;
    AppendDisplayText(text, &out);
    return out;
}

std::string DisplayBytes(const std::string& utf8) {
    std::string out;
    for (std::string::const_iterator from = utf8.begin(); from != utf8.end();) {
        const std::string::const_iterator bad = utf8::find_invalid(from, utf8.end());
        Units units;
        Utf8ToUnits(std::string(from, bad), &units);
        out += DisplayText(units);
        // Also keeps the end iterator from being dereferenced below.
        if (bad == utf8.end()) break;
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(*bad)));
        out += escape;
        // Moves on by one byte only, so a cut-off E2 82 shows as \xE2\x82.
        from = bad + 1;
    }
    return out;
}

}  // namespace strtable
