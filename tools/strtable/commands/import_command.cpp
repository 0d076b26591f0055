// import: UTF-8 lines saved as a table, refused whole when a line would not come back as written.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <utf8.h>

#include "commands/commands.h"
#include "commands/exchange_commands.h"
#include "exchange/csv_format.h"
#include "exchange/exchange.h"
#include "exchange/po_format.h"
#include "report/progress.h"
#include "report/report.h"
#include "table/file_bytes.h"
#include "table/table_form.h"
#include "table/table_io.h"
#include "text/round_trip.h"
#include "text/words.h"

namespace strtable {

namespace {

// Plain and encoded are kept apart, though encoded is the default, so that RunImport can refuse
// either one when FILE is a name.
struct ImportOptions {
    std::string file;
    std::string input;
    std::string format = "lines";
    bool split = false;
    std::string fuzzy;  // empty: the default
    bool refuseFuzzy = false;
    bool plain = false;    // FILE -: the plain form on standard output
    bool encoded = false;  // FILE -: the encoded form, as without either
};

// More refusals than this are summed up in one line.
constexpr size_t kMaxReported = 20;

// Holds offsets, not text, so the input must stay unchanged while its lines are in use. The line
// end itself lies outside start and end.
struct Line {
    size_t start;   // byte offset of the line in the input
    size_t end;     // of its line end (LF or CR LF), or of the input's end
};

// A string never holds a CR, so one before a line feed is part of the line end (a Windows
// editor's CR LF).
std::vector<Line> SplitLines(const std::string& input) {
    std::vector<Line> lines;
    size_t start = 0;
    // A line feed ends a line and does not begin another, so "a\nb\n" gives two lines, while
    // "a\n\n" gives "a" and an empty one. Empty input gives none.
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) {
            // With no line feed after it, a CR at the very end is not part of a line end and stays
            // in the line.
            lines.push_back({start, input.size()});
            break;
        }
        // "a\r\nb" gives 0 to 1 and 3 to 4. The test end > start must come first: for input that
        // begins with a line feed, end - 1 would lie before the first byte.
        lines.push_back({start, end > start && input[end - 1] == '\r' ? end - 1 : end});
        start = end + 1;
    }
    return lines;
}

// Counts every refusal but prints only the first ones; the count decides later whether anything is
// saved.
class Refusals {
public:
    explicit Refusals(const std::string& inputName) : m_inputName(inputName) {}
    void Add(size_t lineNumber, const std::string& reason) {
        // The count goes up before the comparison, so the 20th refusal is still printed and the
        // 21st is only counted.
        if (++m_count <= kMaxReported) ReportError(m_inputName + ":" + std::to_string(lineNumber), reason);
    }
    size_t Count() const { return m_count; }

private:
    std::string m_inputName;
    size_t m_count = 0;
};

// Standard output gets the form asked for; a name's form is its extension's.
bool SaveImport(const ImportOptions& options, Table* pTable) {
    std::string reason;
    if (options.file == "-" ? pTable->SaveAs("-", options.plain ? Form::Plain : Form::Encoded, &reason)
                            : pTable->Save(&reason))
        return true;
    ReportError(options.file, reason);
    return false;
}

// Uses up the strings it is given: on the way to standard output each is emptied once stored, so
// the caller must not read them afterwards.
int SaveUnlessEmpty(const ImportOptions& options, const std::string& inputName, Strings* pStrings) {
    if (pStrings->empty()) {
        ReportError(options.file, "nothing written: " + inputName + " holds no strings");
        return kFailed;
    }
    // A named file is saved straight from the list. Standard output needs a Table, because the
    // form is chosen when that is saved.
    if (options.file != "-") return SaveOrReport(options.file, pStrings) ? kSuccess : kFailed;
    Table table;
    std::string reason;
    if (!table.Create(options.file, &reason)) {
        ReportError(options.file, reason);
        return kFailed;
    }
    for (Units& s : *pStrings) {
        if (!table.Append(s)) {
            ReportError(options.file, "out of memory");
            return kFailed;
        }
        // Swapping with an empty temporary releases the string's memory at once, where clear() may
        // keep it. The list shrinks as the table grows, so the text is not held twice in full.
        Units().swap(s);
    }
    return SaveImport(options, &table) ? kSuccess : kFailed;
}

bool IsRegularFileOfAtMost(const std::string& path, uint64_t limit) {
    std::error_code error;
    const std::filesystem::path native = std::filesystem::u8path(path);
    // The kind is tested first, so the size is asked only of a regular file. A file of exactly the
    // limit passes, and an error in either call gives false.
    return std::filesystem::is_regular_file(native, error) && std::filesystem::file_size(native, error) <= limit &&
           !error;
}

int RunImport(const ImportOptions& options) {
    // All checks of the options come before the input is read, so a usage error takes nothing from
    // standard input.
    if (options.split && options.format != "lines") {
        ReportError("--split", "only for lines");
        return kUsage;
    }
    if ((options.plain || options.encoded) && options.file != "-") {
        ReportError(options.plain ? "--plain" : "--encoded",
                    "only with FILE - (standard output): a name's extension chooses its form");
        return kUsage;
    }
    if ((options.refuseFuzzy || !options.fuzzy.empty()) && options.format != "po") {
        ReportError(options.refuseFuzzy ? "--refuse-fuzzy" : "--fuzzy", "only po has fuzzy entries");
        return kUsage;
    }
    // The two options may be given together when they agree, as in --refuse-fuzzy with
    // --fuzzy=refuse.
    if (options.refuseFuzzy && !options.fuzzy.empty() && options.fuzzy != "refuse") {
        ReportError("--refuse-fuzzy", "is --fuzzy=refuse, not --fuzzy=" + options.fuzzy);
        return kUsage;
    }
    // An empty fuzzy and "source" both end up as Source, the default.
    const Fuzzy fuzzy = options.refuseFuzzy || options.fuzzy == "refuse" ? Fuzzy::Refuse
                      : options.fuzzy == "keep"                          ? Fuzzy::Keep
                                                                         : Fuzzy::Source;
    // Progress is declared first so that it is destroyed last, after formatProgress has taken its
    // hook away.
    Progress progress("import");
    const FormatProgress formatProgress(progress);
    Bytes bytes;
    std::string reason;
    const bool fromStandardInput = options.input.empty() || options.input == "-";
    const std::string inputName = fromStandardInput ? std::string("standard input") : options.input;
    // No table comes of more: a JSON escape (\uXXXX) is six bytes for a unit's two.
    const uint64_t limit = 3 * kMaxFileBytes;
    // A PO file is the library's to read where it lies, not from a copy held here.
    if (options.format == "po" && !fromStandardInput && IsRegularFileOfAtMost(options.input, limit)) {
        // A PO input that is a pipe, standard input or larger than the limit does not come here;
        // it goes the common way below, through memory.
        Strings strings;
        if (!ReadPoInput(options.input, fuzzy, &strings)) {
            ReportError(options.file, "nothing written: " + inputName + " refused");
            return kFailed;
        }
        return SaveUnlessEmpty(options, inputName, &strings);
    }
    if (!(fromStandardInput ? ReadStandardInput(&bytes, &reason, limit)
                            : ReadFileBytes(options.input, &bytes, &reason, limit))) {
        ReportError(inputName, reason);
        return kFailed;
    }
    // A view into bytes, not a copy: bytes may be released only after read is pointed elsewhere or
    // no longer needed.
    std::string_view read(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string decoded;
    if (IsUtf16LeWithMark(read)) {
        // From here on UTF-16 input is handled as the UTF-8 it was turned into, so the readers
        // below need to know one encoding only.
        if (!Utf16LeInputToUtf8(read, &decoded, &reason)) {
            ReportError(inputName, reason);
            ReportError(options.file, "nothing written: " + inputName + " refused");
            return kFailed;
        }
        // The raw input is released as soon as its UTF-8 form exists. Until the next line read
        // still points into the released memory, so nothing may use it in between.
        Bytes().swap(bytes);
        read = decoded;
    }
    // Only the start of the input is examined; for shorter input substr returns what there is.
    const std::string charsetProblem = InputCharsetProblem(std::string(read.substr(0, 6)));
    if (!charsetProblem.empty()) {
        ReportError(inputName, charsetProblem);
        ReportError(options.file, "nothing written: " + inputName + " refused");
        return kFailed;
    }
    if (options.format == "json") {
        // Each string goes straight into the table: no list of them is held beside it.
        Table table;
        // The table is created before reading because strings are appended as the reader finds
        // them. If the reader then refuses the input, the partly filled table is dropped without
        // being saved.
        if (!table.Create(options.file, &reason)) {
            ReportError(options.file, reason);
            return kFailed;
        }
        if (!ReadJsonInput(inputName, read, [&](UnitsView text) {
                // Counts the strings already stored, before this one is added. The total is 0
                // because it is not known until the array ends.
                progress.Step(table.Count(), 0, "strings read");
                return table.Append(text);
            })) {
            ReportError(options.file, "nothing written: " + inputName + " refused");
            return kFailed;
        }
        // The reader is done, so the input can go before the save needs memory. read must not be
        // used after this.
        Bytes().swap(bytes);
        if (table.Count() == 0) {
            ReportError(options.file, "nothing written: " + inputName + " holds no strings");
            return kFailed;
        }
        return SaveImport(options, &table) ? kSuccess : kFailed;
    }
    // An empty decoded means nothing was converted, and read, which points into bytes, has to be
    // copied before bytes is released. Converted text is moved instead, which avoids a second
    // copy. Either way read is not to be used afterwards.
    std::string input = decoded.empty() ? std::string(read) : std::move(decoded);
    Bytes().swap(bytes);
    if (options.format != "lines") {
        Strings strings;
        // Only csv and po get this far: json has returned above and lines come below.
        if (!ReadFormat(options.format, inputName, input, fuzzy, &strings)) {
            ReportError(options.file, "nothing written: " + inputName + " refused");
            return kFailed;
        }
        std::string().swap(input);
        return SaveUnlessEmpty(options, inputName, &strings);
    }
    // A UTF-8 byte order mark is not part of the first line's text.
    const size_t textStart = input.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;

    // Every refusal is reported, in line order, before anything is written.
    Refusals refusals(inputName);
    Strings strings;
    // The lines are offsets into input, which therefore must not change until the loop and the
    // split are done.
    const std::vector<Line> lines = SplitLines(input);
    for (size_t n = 0; n < lines.size(); ++n) {
        progress.Step(n + 1, lines.size(), "lines");
        // Only the first line starts after the byte order mark. The mark holds no line feed, so
        // the first line always reaches past it and start never exceeds the end.
        const size_t start = n == 0 ? textStart : lines[n].start;
        const auto first = input.begin() + start, last = input.begin() + lines[n].end;
        // find_invalid returns last when all is valid. A zero character is valid UTF-8, so it
        // needs a search of its own.
        const auto bad = utf8::find_invalid(first, last);
        const auto zero = std::find(first, last, '\0');
        if (bad != last) {
            // Turns an offset in the input into a position in the line, from 1: a bad byte at
            // offset 12 of a line starting at 10 is byte 3. In the first line the mark is counted,
            // so a bad byte right after it is byte 4.
            refusals.Add(n + 1, "invalid UTF-8 at byte " + std::to_string(bad - input.begin() - lines[n].start + 1) +
                                    " of the line");
        } else if (zero != last) {
            refusals.Add(n + 1, "holds a zero character at byte " +
                                    std::to_string(zero - input.begin() - lines[n].start + 1) + " of the line");
        } else if (!options.split) {
            Units line;
            // The result is not checked because the bytes were just found to be valid.
            Utf8ToUnits(std::string(first, last), &line);
            const std::string problem = RoundTripProblem(line);
            if (!problem.empty())
                refusals.Add(n + 1, problem + "; --split reads the text as the file format does");
            // A refused line is added as well; it does no harm, since any refusal ends the import
            // before the save.
            strings.push_back(std::move(line));
        }
    }
    // With --split the loop above only checked each line's encoding. The text is then converted as
    // one piece, because the strings are not bounded by lines alone, and only if no line was
    // refused.
    if (options.split && refusals.Count() == 0) {
        Units text;
        Utf8ToUnits(input.substr(textStart), &text);
        strings = SplitLoosely(text);
    }
    if (refusals.Count() > kMaxReported)
        ReportError(inputName, Counted(refusals.Count() - kMaxReported, "more line", "more lines") + " refused");
    // One refused line is enough to write nothing, so an existing table is not replaced by part of
    // the input.
    if (refusals.Count() > 0) {
        ReportError(options.file, "nothing written: " + Counted(refusals.Count(), "line", "lines") + " refused");
        return kFailed;
    }
    // The strings are copies by now, so the input can be released before the table is built.
    std::string().swap(input);
    return SaveUnlessEmpty(options, inputName, &strings);
}

}  // namespace

void AddImportCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<ImportOptions>();
    CLI::App* import =
        app.add_subcommand("import", FormatWords("Save UTF-8 lines", true) + " (from INPUT or standard input) as FILE");
    import->add_option("FILE", options->file, "String table file to write")->required();
    import->add_option("INPUT", options->input, "The strings (default or -: standard input)");
    import->add_option("--format", options->format, FormatWords("lines (the default: one string a line)"))
        ->check(FormatValidator())
        ->type_name("FORMAT");
    // Without PO these options do not exist, and their fields keep the defaults, which RunImport
    // takes as not given.
    if (PoBuilt()) {
        import->add_option("--fuzzy", options->fuzzy,
                           "po: for a fuzzy entry take its msgid (source, the default, as msgfmt leaves it out), "
                           "its msgstr (keep), or refuse the file (refuse); each taken is named")
            ->check(CLI::IsMember({"keep", "source", "refuse"}))
            ->type_name("WHAT");
        import->add_flag("--refuse-fuzzy", options->refuseFuzzy, "po: --fuzzy=refuse");
    }
    import->add_flag("--split", options->split,
                     "Read the text as the file format does: runs of spaces, tabs, CRs and line feeds separate "
                     "strings, and empty lines vanish");
    // The pointer is kept so that --encoded can exclude this option: giving both is a parse error,
    // and RunImport never has to choose between them.
    CLI::Option* plain =
        import->add_flag("--plain", options->plain, "With FILE -: write the plain form (otherwise the encoded one)");
    import->add_flag("--encoded", options->encoded, "With FILE -: write the encoded form (the default)")
        ->excludes(plain);
    std::string formats = "json: an array of strings";
    if (CsvBuilt()) formats += "; csv: a header row naming the index and string\ncolumns once each";
    if (PoBuilt())
        formats += "; po: msgstr (or msgid where it is empty) at the index of each #: location\n"
                   "(or of a msgctxt that is one, as earlier strtables wrote); a msgstr whose placeholders differ\n"
                   "from the msgid's is refused";
    // The closing sentence about problems follows the list of formats, so it covers json and
    // whichever of csv and po are built in.
    SetFooter(import, "Without --split a line that would not come back as written (an empty line, or one holding a\n"
                   "space, tab or CR) is refused with its line number, as is invalid UTF-8, and nothing is written.\n"
                   "A CR before a line feed is part of the line end. A UTF-8 byte order mark at the start is\n"
                   "skipped. UTF-16LE with its byte order mark is read as the text it is; other UTF-16 input, and\n"
                   "UTF-8 whose byte order mark was encoded twice, are refused as such.\n" +
                   formats + ". Their problems are named by line, and nothing is written.");
    // The command runs after this function has returned; the captured pointer keeps the parsed
    // options alive until then.
    commands.push_back({import, [options] { return RunImport(*options); }});
}

}  // namespace strtable
