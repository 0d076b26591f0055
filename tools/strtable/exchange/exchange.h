// What the exchange formats share: how they report a problem, and the text a table can hold.
#ifndef STRTABLE_EXCHANGE_H
#define STRTABLE_EXCHANGE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "text/strings.h"

namespace strtable {

// One problem in an exchange file: its line (0 when no line applies) and what is wrong, in words.
struct Problem {
    size_t line;
    std::string reason;
};
typedef std::vector<Problem> Problems;

// Empty when the UTF-8 text can be a string of a table (then *pUnits holds it); otherwise why
// not, e.g. "holds invalid UTF-8 at byte 3" or "holds a space at character 4".
std::string TableTextProblem(const std::string& utf8, Units* pUnits);

// UTF-8 of a table's string for a format that holds only UTF-8; false for a lone surrogate,
// with the reason.
bool ExchangeUtf8(const Units& text, std::string* pUtf8, std::string* pReason);

// Strings that arrive with their index as text, in any order, as in a CSV or PO file: every
// index from 0 up must come once.
class IndexedStrings {
public:
    // False, with a problem on line, when the index is not one (as on the command line) or already came.
    bool Add(const std::string& index, size_t line, const Units& text, Problems* pProblems);
    // The strings in index order; false, with a problem, when an index is missing.
    bool Finish(Strings* pStrings, Problems* pProblems) const;

private:
    struct Entry {
        size_t line;
        Units text;
    };
    std::map<uint32_t, Entry> m_entries;
};

}  // namespace strtable

#endif
