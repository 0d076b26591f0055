#include "exchange/json_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <nlohmann/json.hpp>
#include <utf8.h>

#include "exchange/json_plain_array.h"
#include "text/round_trip.h"
#include "text/utf.h"
#include "text/words.h"

namespace strtable {

namespace {

// nlohmann's parser, as any strict one, refuses an escaped lone surrogate. Before parsing, each
// one becomes kMark and its four hex digits, and each kMark already in the text kMark and 'M';
// after it, the strings are mapped back. kMark is a noncharacter, so real text rarely holds it.
constexpr char16_t kMark = 0xFDD0;
const char kMarkUtf8[] = "\xEF\xB7\x90";

bool HexAt(const std::string& text, size_t i, uint32_t* pValue) {
    if (i + 4 > text.size()) return false;
    uint32_t value = 0;
    for (size_t k = i; k < i + 4; ++k) {
        const char c = text[k];
        const int digit = c >= '0' && c <= '9' ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    *pValue = value;
    return true;
}

// Backslashes only start escapes: outside strings the parser refuses them anyway.
std::string MarkLoneSurrogates(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t unit = 0, next = 0;
        if (text.compare(i, 3, kMarkUtf8) == 0) {
            out += kMarkUtf8;
            out += 'M';
            i += 3;
        } else if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i++];
        } else if (text[i + 1] != 'u' || !HexAt(text, i + 2, &unit)) {
            out.append(text, i, 2);
            i += 2;
        } else if (IsLeadSurrogate(unit) && text.compare(i + 6, 2, "\\u") == 0 && HexAt(text, i + 8, &next) &&
                   IsTrailSurrogate(next)) {
            out.append(text, i, 12);
            i += 12;
        } else if (IsSurrogate(unit) || unit == kMark) {
            out += kMarkUtf8;
            if (unit == kMark) {
                out += 'M';
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
                out += hex;
            }
            i += 6;
        } else {
            out.append(text, i, 6);
            i += 6;
        }
    }
    return out;
}

Units UnmarkLoneSurrogates(const Units& marked) {
    Units out;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != kMark) {
            out += marked[i];
        } else if (i + 1 < marked.size() && marked[i + 1] == 'M') {
            out += kMark;
            i += 1;
        } else {
            const std::string hex = UnitsToUtf8(marked.substr(i + 1, 4));
            uint32_t unit = 0;
            HexAt(hex, 0, &unit);
            out += static_cast<SLWCHAR>(unit);
            i += 4;
        }
    }
    return out;
}

// Only an escaped surrogate or the mark itself needs MarkLoneSurrogates' copy of the input.
bool NeedsMarks(std::string_view text) {
    for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2))
        if (at + 2 < text.size() && text[at + 1] == 'u' && (text[at + 2] == 'd' || text[at + 2] == 'D')) return true;
    return text.find(kMarkUtf8) != std::string::npos;
}

size_t LineOfByte(std::string_view text, size_t byte) {
    size_t line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

// nlohmann's message without its "[json.exception...] parse error at line 1, column 2: " prefix
// (or, for any other exception, its "[json.exception...] ").
// The parser's message quotes the input it read last, control characters as <U+001B>, but a
// byte that is no UTF-8 as it is: that goes out as \xFF.
std::string EscapedInput(const std::string& text) {
    std::string out;
    for (std::string::const_iterator it = text.begin(); it != text.end();) {
        const std::string::const_iterator bad = utf8::find_invalid(it, text.end());
        out.append(it, bad);
        if (bad == text.end()) break;
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(*bad)));
        out += escape;
        it = bad + 1;
    }
    return out;
}

std::string ParseErrorReason(const std::string& what) {
    const size_t column = what.find("column ");
    const size_t colon = column != std::string::npos ? what.find(": ", column) : what.find("] ");
    return "not valid JSON: " + EscapedInput(colon == std::string::npos ? what : what.substr(colon + 2));
}

constexpr int kNumberOverflow = 406;  // nlohmann's out_of_range.406

// The parser has checked the UTF-8: the units are counted first, so the string is allocated once.
// True when it may hold what RoundTripProblem objects to (an ASCII space, tab, CR, LF or zero,
// or nothing): most strings need no closer look.
bool ValidUtf8ToUnits(const std::string& utf8, Units* pUnits) {
    size_t count = 0;
    bool suspect = utf8.empty();
    for (const char c : utf8) {
        const unsigned char byte = static_cast<unsigned char>(c);
        count += (byte & 0xC0) != 0x80;
        count += byte >= 0xF0;  // a pair of surrogates
        suspect = suspect || byte <= 0x20;
    }
    pUnits->resize(count);
    utf8::unchecked::utf8to16(utf8.begin(), utf8.end(), &(*pUnits)[0]);
    return suspect;
}

// The events of nlohmann's SAX parser, taken straight into the strings: no document is built.
class ArrayOfStrings {
public:
    ArrayOfStrings(std::string_view text, bool marked, const StringTaker& take, Problems* pProblems)
        : m_text(text), m_marked(marked), m_take(take), m_pProblems(pProblems) {}

    bool null() { return Scalar("null"); }
    bool boolean(bool) { return Scalar("boolean"); }
    bool number_integer(nlohmann::json::number_integer_t) { return Scalar("number"); }
    bool number_unsigned(nlohmann::json::number_unsigned_t) { return Scalar("number"); }
    bool number_float(nlohmann::json::number_float_t, const std::string&) { return Scalar("number"); }
    bool binary(nlohmann::json::binary_t&) { return Scalar("binary"); }
    bool string(std::string& utf8) {
        if (m_depth != 1) return Scalar("string");
        Units& units = m_units;
        const bool suspect = ValidUtf8ToUnits(utf8, &units);
        if (m_marked) units = UnmarkLoneSurrogates(units);
        if (suspect || units.empty()) {
            const std::string problem = RoundTripProblem(units);
            if (!problem.empty()) m_pProblems->push_back({0, Where() + problem});
        }
        return Take(units);
    }
    bool start_object(size_t) { return Open("object"); }
    bool key(std::string&) { return true; }
    bool end_object() { return Close(); }
    bool start_array(size_t) { return Open(m_depth == 0 ? nullptr : "array"); }
    bool end_array() { return Close(); }
    bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& error) {
        // A number past a double's range is good JSON, but no string either.
        if (error.id == kNumberOverflow) {
            m_pProblems->push_back({LineOfByte(m_text, position), (m_depth == 1 ? Where() : std::string()) +
                                                                      "is a number out of range (" + token + ")"});
            return false;
        }
        m_pProblems->push_back({LineOfByte(m_text, position == 0 ? 0 : position - 1), ParseErrorReason(error.what())});
        return false;
    }

private:
    std::string Where() const { return "element " + std::to_string(m_count) + " "; }

    // False, ending the reading, when the taker cannot take the string.
    bool Take(UnitsView text) {
        ++m_count;
        if (m_take(text)) return true;
        m_pProblems->push_back({0, "out of memory"});
        return false;
    }

    // A value that is not an element's string; the top one ends the reading.
    bool Scalar(const char* typeName) {
        if (m_depth == 0) return NotAnArray(typeName);
        if (m_depth == 1) {
            m_pProblems->push_back({0, Where() + "is " + WithArticle(typeName) + ", not a string"});
            return Take(UnitsView());
        }
        return true;
    }
    bool Open(const char* typeName) {
        if (m_depth == 0 && typeName != nullptr) return NotAnArray(typeName);
        if (m_depth == 1) Scalar(typeName);
        ++m_depth;
        return true;
    }
    bool Close() {
        --m_depth;
        return true;
    }
    bool NotAnArray(const char* typeName) {
        m_pProblems->push_back({0, WithArticle(std::string("JSON ") + typeName) + ", not an array of strings"});
        return false;
    }

    std::string_view m_text;
    bool m_marked;
    const StringTaker& m_take;
    size_t m_count = 0;  // elements so far
    Units m_units;       // the one being read
    Problems* m_pProblems;
    int m_depth = 0;
};

// nlohmann's reading, which words every problem; the first `taken` strings, which the quick
// reading took already, are not handed to take again.
bool ReadCarefully(std::string_view bytes, const StringTaker& take, size_t taken, Problems* pProblems) {
    // The parser takes a zero byte for the end of its input; whatever follows must not be lost.
    const size_t zero = bytes.find('\0');
    const bool marked = NeedsMarks(bytes);
    size_t skipped = 0;
    const StringTaker takeRest = [&take, &skipped, taken](UnitsView text) {
        return skipped < taken ? ++skipped != 0 : take(text);
    };
    const std::string marks = marked ? MarkLoneSurrogates(std::string(bytes.substr(0, zero))) : std::string();
    const std::string_view text = marked ? std::string_view(marks) : bytes;
    const size_t end = marked ? text.size() : std::min(zero, bytes.size());
    ArrayOfStrings events(text, marked, takeRest, pProblems);
    try {
        if (!nlohmann::json::sax_parse(text.data(), text.data() + end, &events))
            return false;
    } catch (const nlohmann::json::exception& error) {
        pProblems->push_back({0, ParseErrorReason(error.what())});
        return false;
    } catch (const std::bad_alloc&) {
        pProblems->push_back({0, "out of memory"});
        return false;
    }
    if (zero != std::string::npos) {
        pProblems->push_back({LineOfByte(bytes, zero), "bytes after the JSON value, from byte " +
                                                           std::to_string(zero + 1) + " (a zero byte)"});
        return false;
    }
    return pProblems->empty();
}

}  // namespace

bool WriteJson(const std::vector<UnitsView>& strings, const TextSink& sink) {
    constexpr size_t kPiece = 1 << 20;
    std::string out;
    out.reserve(kPiece + (1 << 16));
    out += "[";
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i != 0) out += ',';
        out += UnitsToJson(strings[i]);
        if (i % 4096 == 4095) ShowExchangeProgress(i + 1, strings.size(), "strings");
        if (out.size() < kPiece) continue;
        if (!sink(out)) return false;
        out.clear();
    }
    out += "]\n";
    return sink(out);
}

std::string WriteJson(const std::vector<UnitsView>& strings) {
    // Room for most tables' text (UTF-8 of up to three bytes a unit), so that it is not copied
    // as it grows; the pages not written are never touched.
    size_t units = 0;
    for (const UnitsView text : strings) units += text.size();
    std::string out;
    out.reserve(3 * units + 3 * strings.size() + 3);
    WriteJson(strings, [&out](const std::string& piece) {
        out += piece;
        return true;
    });
    return out;
}

bool ReadJson(const std::string& bytes, Strings* pStrings, Problems* pProblems) {
    pStrings->clear();
    return ReadJson(bytes, [pStrings](UnitsView text) {
        pStrings->emplace_back(text);
        return true;
    }, pProblems);
}

bool ReadJson(std::string_view bytes, const StringTaker& take, Problems* pProblems) {
    // Most input is read at once by the quick reading; where it stops, the careful one reads it
    // again for its words.
    size_t taken = 0;
    if (bytes.find('\0') == std::string::npos && !NeedsMarks(bytes)) {
        const PlainArrayRead read = ReadPlainArray(bytes, take, &taken);
        if (read == PlainArrayRead::kRead) return true;
        if (read == PlainArrayRead::kFull) {
            pProblems->push_back({0, "out of memory"});
            return false;
        }
    }
    return ReadCarefully(bytes, take, taken, pProblems);
}

bool ReadJsonCarefully(std::string_view bytes, const StringTaker& take, Problems* pProblems) {
    return ReadCarefully(bytes, take, 0, pProblems);
}

}  // namespace strtable
