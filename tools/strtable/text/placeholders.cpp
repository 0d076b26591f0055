#include "text/placeholders.h"

#include <cstring>
#include <map>

namespace strtable {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits then '$' at text[*pI]: the position, and *pI moved past the '$'.
unsigned ReadPosition(const std::string& text, size_t* pI) {
    size_t j = *pI;
    unsigned value = 0;
    while (j < text.size() && IsDigit(text[j]) && value < 100000) value = value * 10 + (text[j++] - '0');
    if (j == *pI || j >= text.size() || text[j] != '$' || value == 0) return 0;
    *pI = j + 1;
    return value;
}

// The argument type of a conversion, so that %i and %d, or %x and %u, count as the same.
const char* ArgumentType(char conversion) {
    if (conversion == 0) return nullptr;
    if (std::strchr("di", conversion)) return "int";
    if (std::strchr("ouxX", conversion)) return "unsigned";
    if (std::strchr("eEfFgGaA", conversion)) return "double";
    if (conversion == 'p') return "pointer";
    if (conversion == 'n') return "count";
    return nullptr;
}

// Strings and characters as the wide printf family of Windows takes them (the tables hold UTF-16
// for swprintf): %s and %c take wide ones, %S and %C narrow ones, h makes either narrow and l or w
// wide. So %s and %S take different arguments. Empty for other conversions.
std::string CharacterType(char conversion, const std::string& length) {
    const bool string = conversion == 's' || conversion == 'S';
    if (!string && conversion != 'c' && conversion != 'C') return std::string();
    bool wide = conversion == 's' || conversion == 'c';
    if (length == "h") wide = false;
    if (length == "l" || length == "w") wide = true;
    return std::string(wide ? "wide " : "narrow ") + (string ? "string" : "char");
}

// Steps over a width or precision: digits, or a '*' (with its own position) that takes an argument.
void SkipCount(const std::string& text, size_t* pIndex, Placeholder* pOut) {
    size_t& i = *pIndex;
    if (i < text.size() && text[i] == '*') {
        ++i;
        ReadPosition(text, &i);
        pOut->arguments.push_back("*");
    } else {
        while (i < text.size() && IsDigit(text[i])) ++i;
    }
}

// Parses the placeholder whose '%' is text[start]; false when it is not one.
bool ParseOne(const std::string& text, size_t start, size_t* pEnd, Placeholder* pOut) {
    size_t i = start + 1;
    pOut->position = ReadPosition(text, &i);
    while (i < text.size() && text[i] != 0 && std::strchr("-+ #0'", text[i])) ++i;
    SkipCount(text, &i, pOut);  // width
    if (i < text.size() && text[i] == '.') {
        ++i;
        SkipCount(text, &i, pOut);  // precision
    }
    static const char* const kLengths[] = {"hh", "ll", "I64", "I32", "h", "l", "L", "q", "j", "z", "t", "I", "w"};
    std::string length;
    for (const char* candidate : kLengths) {
        if (text.compare(i, std::strlen(candidate), candidate) == 0) {
            length = candidate;
            i += length.size();
            break;
        }
    }
    if (i >= text.size()) return false;
    const std::string characterType = CharacterType(text[i], length);
    const char* type = ArgumentType(text[i]);
    if (characterType.empty() && type == nullptr) return false;
    // printf reads a double for %f and %lf alike; only L makes it a long double.
    if (characterType.empty() && length == "l" && std::strcmp(type, "double") == 0) length.clear();
    pOut->arguments.push_back(characterType.empty() ? length + type : characterType);
    pOut->text = text.substr(start, i + 1 - start);
    *pEnd = i + 1;
    return true;
}

}  // namespace

std::vector<Placeholder> FindPlaceholders(const std::string& text) {
    std::vector<Placeholder> out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2;
            continue;
        }
        Placeholder placeholder;
        size_t end = 0;
        if (ParseOne(text, i, &end, &placeholder)) {
            out.push_back(placeholder);
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

namespace {

// Argument position to what it takes. Placeholders without positions take the next arguments in
// turn, so "%d %s" and "%1$d %2$s" take the same.
std::map<unsigned, std::string> Signature(const std::vector<Placeholder>& placeholders) {
    std::map<unsigned, std::string> signature;
    unsigned next = 0;
    for (const Placeholder& p : placeholders) {
        if (p.position != 0) {
            signature[p.position] = p.arguments.back();
        } else {
            for (const std::string& argument : p.arguments) signature[++next] = argument;
        }
    }
    return signature;
}

}  // namespace

bool SameArguments(const std::vector<Placeholder>& a, const std::vector<Placeholder>& b) {
    return Signature(a) == Signature(b);
}

std::string ListPlaceholders(const std::vector<Placeholder>& placeholders) {
    if (placeholders.empty()) return "none";
    std::string out;
    for (const Placeholder& p : placeholders) out += (out.empty() ? "" : " ") + p.text;
    return out;
}

}  // namespace strtable
