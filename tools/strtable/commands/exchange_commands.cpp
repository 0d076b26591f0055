/*
 * Writes tables as JSON, CSV or PO, reads them back, and puts bytes into a file or onto standard
 * output. Writing is streamed: a source makes pieces, FormatTable hands them to a writer, and
 * WriteOutputFrom supplies that writer and replaces the file. Reading goes through one helper that
 * lets the reader finish, then prints its notes and problems. Both the maker of the bytes and the
 * output can fail, so each layer records which one did, and the cause is reported by the side that
 * knows it.
 */
#include "commands/exchange_commands.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "exchange/csv_format.h"
#include "exchange/json_format.h"
#include "exchange/po_format.h"
#include "exchange/spreadsheet.h"
#include "report/output.h"
#include "report/report.h"
#include "system/system.h"
#include "table/file_bytes.h"
#include "table/replace_file.h"
#include "table/table_io.h"
#include "text/invisible.h"
#include "text/words.h"

namespace strtable {

namespace {

// More problems than this are summed up in one line.
constexpr size_t kMaxReported = 20;

// With 25 problems, 20 are printed and the last line says that 5 more exist.
void ReportProblems(const std::string& subject, const Problems& problems) {
    for (size_t i = 0; i < problems.size() && i < kMaxReported; ++i)
        ReportError(problems[i].line != 0 ? subject + ":" + std::to_string(problems[i].line) : subject,
                    problems[i].reason);
    if (problems.size() > kMaxReported)
        ReportError(subject, Counted(problems.size() - kMaxReported, "more problem", "more problems"));
}

// The name a PO header gives the table: its file name without the directories.
std::string TableName(const std::string& file) {
    // Either kind of slash ends a directory, so "a/b\c.txt" gives "c.txt". A name without one is
    // returned whole.
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Runs a reader, then reports its notes and problems.
template <typename Reader>
bool ReadReporting(const std::string& inputName, const Reader& read) {
    Problems problems, notes;
    // Memory running out goes to the tool's one report of it.
    const bool done = read(&problems, &notes);
    // Notes come out before problems and whether or not the read succeeded.
    ReportProblems(inputName, notes);
    ReportProblems(inputName, problems);
    return done;
}

// The first string UTF-8 cannot hold, as "string 3 \"a<U+D800>\" of FILE"; empty when none.
std::string FirstNotUtf8(const std::string& file, const Views& strings, const Views* pReference,
                         const std::string& referenceFile) {
    // Both are scratch for ExchangeUtf8; what counts is whether the conversion works.
    std::string utf8, reason;
    for (size_t i = 0; i < strings.size(); ++i)
        if (!ExchangeUtf8(strings[i], &utf8, &reason))
            return "string " + std::to_string(i) + " \"" + DisplayText(strings[i]) + "\" of " + file;
    // The reference is searched only after the table's own strings all pass, so a fault in the
    // table is named first. Without a reference the loop ends at once.
    for (size_t i = 0; pReference != nullptr && i < pReference->size(); ++i)
        if (!ExchangeUtf8((*pReference)[i], &utf8, &reason))
            return "string " + std::to_string(i) + " \"" + DisplayText((*pReference)[i]) + "\" of " + referenceFile;
    return std::string();
}

void ReportNothingWritten(const std::string& holder, const std::string& file, const Views& strings,
                          const Views* pReference, const std::string& referenceFile, const std::string& outputName) {
    // Run after a failure to find its cause. With "csv holds" as holder and a lone surrogate
    // found, the message reads "csv holds only UTF-8, and string 3 ..."; with none found, the
    // holder is cut at its space and it reads "csv cannot hold the table".
    const std::string string = FirstNotUtf8(file, strings, pReference, referenceFile);
    ReportError(outputName, "nothing written: " + (string.empty() ? holder.substr(0, holder.find(' ')) +
                                                                         " cannot hold the table"
                                                                   : holder + " only UTF-8, and " + string +
                                                                         " holds a lone surrogate"));
}

// A spreadsheet opening the file as it is changes these strings: each is named once.
void WarnOfSpreadsheets(const std::string& outputName, const Views& strings) {
    // Counting goes on past the limit so that the rest can be summed up.
    size_t count = 0;
    for (size_t i = 0; i < strings.size(); ++i) {
        const std::string change = SpreadsheetChange(strings[i]);
        if (change.empty()) continue;
        if (++count <= kMaxReported)
            ReportError(outputName, "warning: string " + std::to_string(i) + " \"" + DisplayText(strings[i]) +
                                        "\": " + change);
    }
    if (count > kMaxReported)
        ReportError(outputName, "warning: " + Counted(count - kMaxReported, "more such string", "more such strings"));
    // The advice is the same for all the strings, so it is given once, after the list.
    if (count > 0)
        ReportError(outputName, "warning: open it in a spreadsheet with every column as text (LibreOffice: "
                                "Text Import, select all columns, Column type Text; see the README)");
}

}  // namespace

// The validator and the help texts are both built from this list, so a format left out of the
// build is neither offered nor accepted.
std::vector<std::string> Formats() {
    std::vector<std::string> formats = {"lines", "json"};
    if (CsvBuilt()) formats.push_back("csv");
    if (PoBuilt()) formats.push_back("po");
    return formats;
}

// lines is left out of the loop because a caller that wants it names it through first. With json
// and csv built, "lines (the default)" becomes "lines (the default), json or csv".
std::string FormatWords(const std::string& first, bool names) {
    std::vector<std::string> words;
    if (!first.empty()) words.push_back(first);
    for (const std::string& format : Formats()) {
        if (format == "lines") continue;
        if (!names) words.push_back(format);
        else words.push_back(format == "json" ? "JSON" : format == "csv" ? "CSV" : "a PO file");
    }
    std::string out = words.empty() ? std::string() : words[0];
    // The last word is joined with " or " and those before it with a comma; a single word never
    // enters the loop.
    for (size_t i = 1; i < words.size(); ++i) out += (i + 1 == words.size() ? " or " : ", ") + words[i];
    return out;
}

CLI::Validator FormatValidator() { return CLI::IsMember(Formats()); }

bool FormatTable(const std::string& format, const std::string& file, const Views& strings,
                 const Views* pReference, const std::string& referenceFile, bool excel,
                 const std::string& outputName, const ByteWriter& write) {
    // Memory running out goes to the tool's one report of it.
    Problems problems;
    bool refused = false;  // by the output, which says why
    {
        // Every format goes out a piece at a time, never held whole.
        const TextSink sink = [&](const std::string& piece) {
            // The writers return false both for a string they cannot hold and for a piece the
            // output turned down. This flag tells the two apart afterwards.
            refused = !write(piece.data(), piece.size());
            return !refused;
        };
        // JSON collects no problems, so its result is passed on as it is.
        if (format == "json") return WriteJson(strings, sink);
        // Anything but json and csv is written as PO, so lines must not be passed in. A false from
        // either writer falls through to the reports below.
        if (format == "csv" ? WriteCsv(strings, pReference, excel, sink, &problems)
                            : WritePo(strings, pReference, TableName(file), sink, &problems)) {
            // The warnings wait until the whole CSV has been handed over, so a failed export does
            // not print them.
            if (format == "csv") WarnOfSpreadsheets(outputName, strings);
            return true;
        }
    }
    // No report here: the output states its own reason, and a second message would blame the
    // table.
    if (refused) return false;
    ReportProblems(file, problems);
    ReportNothingWritten(format + " holds", file, strings, pReference, referenceFile, outputName);
    return false;
}

bool Utf8OrReport(const std::string& file, const Views& strings, const std::string& outputName) {
    Problems problems;
    // The whole table is checked before its caller writes a line, so a refusal leaves no partial
    // output.
    if (AllExchangeUtf8(strings, nullptr, &problems)) return true;
    ReportProblems(file, problems);
    ReportNothingWritten("lines hold", file, strings, nullptr, std::string(), outputName);
    return false;
}

bool ReadFormat(const std::string& format, const std::string& inputName, const std::string& bytes,
                Fuzzy fuzzy, Strings* pStrings) {
    // The last branch takes every other name as PO. Only PO gets the fuzzy choice and can add
    // notes.
    return ReadReporting(inputName, [&](Problems* pProblems, Problems* pNotes) {
        return format == "json" ? ReadJson(bytes, pStrings, pProblems)
             : format == "csv"  ? ReadCsv(bytes, pStrings, pProblems)
                                : ReadPo(bytes, fuzzy, pStrings, pProblems, pNotes);
    });
}

bool ReadJsonInput(const std::string& inputName, std::string_view bytes, const StringTaker& take) {
    return ReadReporting(inputName, [&](Problems* pProblems, Problems*) { return ReadJson(bytes, take, pProblems); });
}

bool ReadPoInput(const std::string& path, Fuzzy fuzzy, Strings* pStrings) {
    return ReadReporting(path, [&](Problems* pProblems, Problems* pNotes) {
        return ReadPoFile(path, fuzzy, pStrings, pProblems, pNotes);
    });
}

bool WriteOutput(const std::string& output, const std::string& bytes, const std::vector<std::string>& readPaths) {
    // The bytes go out as a single piece, so both ways of writing share the same checks and
    // replacement.
    return WriteOutputFrom(
        output, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); }, readPaths);
}

bool WriteOutputFrom(const std::string& output, const ByteSource& source, const std::vector<std::string>& readPaths) {
    // A source that fails on its own has said why; a refused piece is the output's failure.
    bool sourceFailed = false;
    // Wraps the source to learn who failed. If a write returns false, refused is set and the
    // output is at fault; if the source returns false with no write refused, sourceFailed becomes
    // true.
    const ByteSource watched = [&](const ByteWriter& write) {
        bool refused = false;
        const bool made = source([&](const char* pBytes, size_t size) {
            if (write(pBytes, size)) return true;
            refused = true;
            return false;
        });
        sourceFailed = !made && !refused;
        return made;
    };
    if (output.empty() || output == "-") {
        // The writer accepts every piece; a failure of standard output is picked up by
        // FinishOutput. That call stands first so that it runs even when the source has failed.
        const bool made = watched([](const char* pBytes, size_t size) {
            Print(pBytes, size);
            return true;
        });
        return FinishOutput() && made;
    }
    // Compares the files themselves and not their names, so a link to a table being read is caught
    // too. A comparison that fails, as it may when the output does not exist yet, counts as a
    // different file.
    for (const std::string& path : readPaths) {
        std::error_code error;
        if (std::filesystem::equivalent(std::filesystem::u8path(path), std::filesystem::u8path(output), error) &&
            !error) {
            ReportError(output, "nothing written: it is a table being read");
            return false;
        }
    }
    ClearLastError();
    std::string reason;
    if (ReplaceFileFrom(output, watched, &reason)) return true;
    // When the source failed it has already said why, and a second report would give a misleading
    // cause.
    if (!sourceFailed) ReportError(output, reason);
    return false;
}

}  // namespace strtable
