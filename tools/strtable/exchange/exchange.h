// What the exchange formats share: how they report a problem, and the text a table can hold.
#ifndef STRTABLE_EXCHANGE_H
#define STRTABLE_EXCHANGE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/strings.h"

namespace strtable {

// One problem in an exchange file: its line (0 when no line applies) and what is wrong, in words.
struct Problem {
    size_t line;
    std::string reason;
};
typedef std::vector<Problem> Problems;

// The strings of a table as they lie in it, for writing without a copy.
typedef std::vector<UnitsView> Views;

// Takes a writer's text a piece at a time, in order; false stops the writer.
typedef std::function<bool(const std::string& piece)> TextSink;

// A writer's pieces gathered in *pOut; *pOut as it was when write fails.
template <typename Write>
bool GatherText(const Write& write, std::string* pOut) {
    std::string out;
    if (!write([&out](const std::string& piece) {
            out += piece;
            return true;
        }))
        return false;
    pOut->swap(out);
    return true;
}

// How far a long reading or writing has come (done of total, in the unit it names), for a
// progress line; a job sets it for as long as it runs, and the formats call it now and then.
typedef std::function<void(uint64_t done, uint64_t total, const char* pUnit)> ProgressHook;
void SetProgressHook(ProgressHook hook);
void ShowExchangeProgress(uint64_t done, uint64_t total, const char* pUnit);
inline Views ViewsOf(const Strings& strings) { return Views(strings.begin(), strings.end()); }

// Empty when the UTF-8 text can be a string of a table (then *pUnits holds it); otherwise why
// not, e.g. "holds invalid UTF-8 at byte 3" or "holds a space at character 4".
std::string TableTextProblem(const std::string& utf8, Units* pUnits);

// UTF-8 of a table's string for a format that holds only UTF-8; false for a lone surrogate,
// with the reason.
bool ExchangeUtf8(UnitsView text, std::string* pUtf8, std::string* pReason);
// Each string (and reference string) UTF-8 cannot hold, as a problem; true when there is none.
// Only strings holding a surrogate are looked at closely.
bool AllExchangeUtf8(const Views& strings, const Views* pReference, Problems* pProblems);

// Empty when input to import may be read as UTF-8 text; otherwise the charset it shows, e.g. a
// UTF-16 byte order mark, or a UTF-8 one encoded twice (read as Windows-1252, saved as UTF-8),
// with a way to convert it on POSIX and on Windows.
std::string InputCharsetProblem(const std::string& bytes);

// Whether input starts with the UTF-16LE byte order mark (FF FE), as Notepad's "Unicode" files
// do: such input is unambiguous, and import reads it as the UTF-8 below.
bool IsUtf16LeWithMark(std::string_view bytes);
// That input's text as UTF-8, without the mark; false, with the reason, where it ends inside a
// unit or holds a lone surrogate, which UTF-8 cannot hold.
bool Utf16LeInputToUtf8(std::string_view bytes, std::string* pUtf8, std::string* pReason);

// Strings that arrive with their index as text, in any order, as in a CSV or PO file: every
// index from 0 up must come once.
class IndexedStrings {
public:
    // False, with a problem on line, when the index is not one (as on the command line) or already came.
    bool Add(const std::string& index, size_t line, UnitsView text, Problems* pProblems);
    bool Add(uint32_t index, size_t line, UnitsView text, Problems* pProblems);
    // The strings in index order; false, with a problem, when an index is missing.
    bool Finish(Strings* pStrings, Problems* pProblems);

private:
    struct Entry {
        uint32_t index;
        size_t line;
        size_t start;  // in m_text
        size_t length;
    };
    // Every text one after another: one allocation for them all, none a string, while the file's
    // reader holds its own.
    Units m_text;
    // Files list their indices in order: only those that do not are looked up by index.
    std::vector<Entry> m_entries;
    bool m_inOrder = true;  // m_entries[i].index == i throughout
    std::unordered_map<uint32_t, size_t> m_positions;  // index to entry, once out of order
};

}  // namespace strtable

#endif
