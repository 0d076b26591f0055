// printf-style placeholders, compared by the arguments they take.
#ifndef STRTABLE_PLACEHOLDERS_H
#define STRTABLE_PLACEHOLDERS_H

#include <string>
#include <vector>

namespace strtable {

struct Placeholder {
    std::string text;       // as written, e.g. "%-5.2lf"
    unsigned position = 0;  // n of "%n$", 0 when the arguments are taken in order
    std::vector<std::string> arguments;  // what it consumes: "*" for a starred width or precision, then its type
};

// The placeholders of a UTF-8 string, in order; "%%" is not one.
std::vector<Placeholder> FindPlaceholders(const std::string& text);

// Whether the two take the same arguments (by type, in order or by position).
bool SameArguments(const std::vector<Placeholder>& a, const std::vector<Placeholder>& b);

// "%s %d", or "none".
std::string ListPlaceholders(const std::vector<Placeholder>& placeholders);

}  // namespace strtable

#endif
