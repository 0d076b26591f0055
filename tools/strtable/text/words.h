// Counts and articles in messages: "1 string", "2 strings", "an array".
#ifndef STRTABLE_WORDS_H
#define STRTABLE_WORDS_H

#include <cstdint>
#include <string>

namespace strtable {

inline std::string Counted(uint64_t count, const char* pSingular, const char* pPlural) {
    return std::to_string(count) + " " + (count == 1 ? pSingular : pPlural);
}

// The noun after "a" or "an", by its first letter.
inline std::string WithArticle(const std::string& noun) {
    const bool vowel = !noun.empty() && std::string("aeiouAEIOU").find(noun[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + noun;
}

}  // namespace strtable

#endif
