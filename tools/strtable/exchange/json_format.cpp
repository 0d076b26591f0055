#include "exchange/json_format.h"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "text/round_trip.h"
#include "text/utf.h"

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

size_t LineOfByte(const std::string& text, size_t byte) {
    size_t line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

// nlohmann's message without its "[json.exception...] parse error at line 1, column 2: " prefix.
std::string ParseErrorReason(const std::string& what) {
    const size_t column = what.find("column ");
    const size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
    return "not valid JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2));
}

}  // namespace

std::string WriteJson(const std::vector<UnitsView>& strings) {
    std::string out = "[";
    for (size_t i = 0; i < strings.size(); ++i) out += (i ? "," : "") + UnitsToJson(strings[i]);
    return out + "]\n";
}

bool ReadJson(const std::string& bytes, Strings* pStrings, Problems* pProblems) {
    const std::string marked = MarkLoneSurrogates(bytes);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(marked);
    } catch (const nlohmann::json::parse_error& error) {
        pProblems->push_back({LineOfByte(marked, error.byte == 0 ? 0 : error.byte - 1), ParseErrorReason(error.what())});
        return false;
    }
    if (!document.is_array()) {
        pProblems->push_back({0, std::string("a JSON ") + document.type_name() + ", not an array of strings"});
        return false;
    }
    pStrings->clear();
    for (size_t i = 0; i < document.size(); ++i) {
        const nlohmann::json& element = document[i];
        const std::string where = "element " + std::to_string(i) + " ";
        if (!element.is_string()) {
            pProblems->push_back({0, where + "is a " + element.type_name() + ", not a string"});
            continue;
        }
        Units units;
        Utf8ToUnits(element.get_ref<const std::string&>(), &units);
        units = UnmarkLoneSurrogates(units);
        std::string problem = RoundTripProblem(units);
        if (!problem.empty()) pProblems->push_back({0, where + problem});
        pStrings->push_back(units);
    }
    return pProblems->empty();
}

}  // namespace strtable
