// The exchange formats by name, for export and import: JSON, CSV and gettext PO beside lines.
#ifndef STRTABLE_EXCHANGE_COMMANDS_H
#define STRTABLE_EXCHANGE_COMMANDS_H

#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "exchange/exchange.h"
#include "exchange/json_format.h"
#include "exchange/po_format.h"
#include "report/progress.h"
#include "table/replace_file.h"
#include "table/table.h"

namespace strtable {

// The exchange formats' progress goes to progress for as long as this lives.
class FormatProgress {
public:
    explicit FormatProgress(Progress& progress) {
        SetProgressHook([&progress](uint64_t done, uint64_t total, const char* pUnit) {
            progress.Show(done, total, pUnit);
        });
    }
    ~FormatProgress() { SetProgressHook(nullptr); }
    FormatProgress(const FormatProgress&) = delete;
    FormatProgress& operator=(const FormatProgress&) = delete;
};

// The formats this strtable reads and writes: lines, json, and csv and po where it was built
// with them.
std::vector<std::string> Formats();
// Them in words after the first, "lines (the default), json, csv or po"; others the formats'
// own names in capitals ("JSON, CSV or a PO file").
std::string FormatWords(const std::string& first, bool names = false);
// --format's check: one of Formats().
CLI::Validator FormatValidator();

// What export writes of file's strings in json, csv or po, handed to write; false after reporting
// why it cannot (outputName: where it would have gone), or when write refused a piece. csv warns
// of strings a spreadsheet would change.
bool FormatTable(const std::string& format, const std::string& file, const std::vector<UnitsView>& strings,
                 const std::vector<UnitsView>* pReference, const std::string& referenceFile, bool excel,
                 const std::string& outputName, const ByteWriter& write);

// Whether UTF-8 lines can hold every string; if not, says which cannot and that nothing was
// written to outputName.
bool Utf8OrReport(const std::string& file, const std::vector<UnitsView>& strings, const std::string& outputName);

// What import reads from json, csv or po input; false after reporting every problem with its
// line. Notes (fuzzy entries taken) are reported either way.
bool ReadFormat(const std::string& format, const std::string& inputName, const std::string& bytes,
                Fuzzy fuzzy, Strings* pStrings);

// The same for JSON, each string handed to take as it is read.
bool ReadJsonInput(const std::string& inputName, std::string_view bytes, const StringTaker& take);

// The same for a PO file that is a regular file at path: the library reads it there.
bool ReadPoInput(const std::string& path, Fuzzy fuzzy, Strings* pStrings);

// To the file, replaced as a table save replaces one, or to standard output for "" and "-";
// false after reporting why not, the file then as it was. A file that is one of the tables read
// (by any link) is refused, so an export never overwrites its source.
bool WriteOutput(const std::string& output, const std::string& bytes, const std::vector<std::string>& readPaths);
// The same, of bytes as the source makes them: they are never held whole. A source that fails
// reports why itself.
bool WriteOutputFrom(const std::string& output, const ByteSource& source, const std::vector<std::string>& readPaths);

}  // namespace strtable

#endif
