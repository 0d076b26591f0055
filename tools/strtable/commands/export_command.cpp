// export: a table's strings as UTF-8 lines, exactly, nothing else, or in an exchange format.
#include <memory>

#include "commands/commands.h"
#include "commands/exchange_commands.h"
#include "exchange/csv_format.h"
#include "exchange/po_format.h"
#include "report/output.h"
#include "report/progress.h"
#include "report/report.h"
#include "table/read_back.h"
#include "table/table_io.h"
#include "text/words.h"

namespace strtable {

namespace {

// Filled while the command line is parsed; RunExport then rejects options that do not fit the
// format.
struct ExportOptions {
    std::string file;
    std::string format = "lines";
    std::string reference;  // a table in the source language, for csv and po
    std::string output;     // empty or "-": standard output
    bool excel = false;
};

// import skips a UTF-8 byte order mark at the start, so a first string that starts with U+FEFF
// goes out behind one more: what import reads back is the string itself.
std::string LinesStart(const std::vector<UnitsView>& strings) {
    // U+FEFF is EF BB BF in UTF-8, so a first string of U+FEFF and "a" goes out as EF BB BF EF BB
    // BF 61 and import drops only the first three bytes. The two emptiness tests must come first,
    // since they guard the access to the first unit.
    return !strings.empty() && !strings[0].empty() && strings[0][0] == 0xFEFF ? "\xEF\xBB\xBF" : "";
}

int RunExport(const ExportOptions& options) {
    const bool toStandardOutput = options.output.empty() || options.output == "-";
    // Wrong combinations of options are refused before any file is opened, and return kUsage where
    // a failed export returns kFailed.
    if (!options.reference.empty() && options.format != "csv" && options.format != "po") {
        ReportError("--reference", "only csv and po have a place for a reference table");
        return kUsage;
    }
    if (options.excel && options.format != "csv") {
        ReportError("--excel", "only for csv");
        return kUsage;
    }
    Table table;
    if (!LoadOrReport(options.file, &table)) return kFailed;
    // The library stops reading at a zero unit: what follows it is in no format's output.
    const ReadBack readBack =
        table.Path().empty() ? ReadBack() : CheckReadBack(table.Path(), table.TableForm());
    // Damage is only a warning: the strings that were read are still exported. A table without a
    // path is not checked and gets no warning.
    if (!readBack.problem.empty()) ReportError(options.file, "warning: a damaged table: " + readBack.problem);
    if (options.format == "lines") {
        // These are views of the table's strings, not copies, so the table has to outlive them and
        // stay unchanged until the output is done.
        const std::vector<UnitsView> strings = table.Views();
        // Runs over all strings before the first is written. Finding a bad string halfway would
        // leave part of the lines on standard output.
        if (!Utf8OrReport(options.file, strings, toStandardOutput ? std::string("standard output") : options.output))
            return kFailed;
        Progress progress("export");
        const ByteSource source = [&](const ByteWriter& write) {
            // The extra mark, if one is needed, goes into the buffer ahead of the first string and
            // leaves with the first piece.
            std::string out = LinesStart(strings);
            for (size_t i = 0; i < strings.size(); ++i) {
                AppendExact(options.file, i, strings[i], &out);
                // Every string gets a line feed, the last one too, so an empty string still shows
                // as a line.
                out += '\n';
                progress.Step(i + 1, strings.size(), "strings");
                // The buffer is handed over once it reaches kOutputChunk, after a whole string and
                // its line feed. A piece can therefore be longer than kOutputChunk by the string
                // that filled it.
                if (out.size() < kOutputChunk) continue;
                // Stops at the first refused piece. WriteOutputFrom sees that the refusal came
                // from the output and reports it.
                if (!write(out.data(), out.size())) return false;
                out.clear();
            }
            // Sends what is left over from the last full piece; without it the end of the table
            // would be lost.
            return write(out.data(), out.size());
        };
        // Passing the table's own path makes WriteOutputFrom refuse to replace the file the
        // strings came from.
        return WriteOutputFrom(options.output, source, {table.Path()}) ? kSuccess : kFailed;
    }
    // Declared outside the test because the views and the path taken from it are used until the
    // export ends.
    Table reference;
    if (!options.reference.empty()) {
        if (!LoadOrReport(options.reference, &reference)) return kFailed;
        // Different counts are reported but do not stop the export.
        if (reference.Count() != table.Count())
            ReportError(options.file, "holds " + Counted(table.Count(), "string", "strings") + ", the reference " +
                                          options.reference + " " + std::to_string(reference.Count()));
    }
    const std::vector<UnitsView> referenceStrings = options.reference.empty() ? std::vector<UnitsView>() : reference.Views();
    const std::vector<UnitsView> strings = table.Views();
    // The order of these two matters: locals are destroyed in reverse, so the hook is removed
    // before the Progress it refers to is gone.
    Progress progress("export");
    const FormatProgress formatProgress(progress);
    uint64_t written = 0;
    const ByteSource source = [&](const ByteWriter& write) {
        return FormatTable(options.format, options.file, strings,
                           options.reference.empty() ? nullptr : &referenceStrings, options.reference, options.excel,
                           toStandardOutput ? std::string("standard output") : options.output,
                           [&](const char* pBytes, size_t size) {
                               // written is a running total: pieces of 4096 and 100 bytes show
                               // 4096, then 4196. The total is passed as 0 because the final size
                               // is not known while the pieces are being made.
                               progress.Show(written += size, 0, "bytes written");
                               return write(pBytes, size);
                           });
    };
    // The reference is protected from being overwritten just as the table is.
    return WriteOutputFrom(options.output, source, {table.Path(), reference.Path()}) ? kSuccess : kFailed;
}

}  // namespace

void AddExportCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* exported =
        app.add_subcommand("export", "Print the strings one a line, nothing else, or as " + FormatWords("", true));
    exported->add_option("FILE", options->file, "String table file (-: standard input)")->required();
    exported->add_option("--format", options->format, FormatWords("lines (the default)"))
        ->check(FormatValidator())
        ->type_name("FORMAT");
    // The option exists only where a format can use it; elsewhere the parser rejects it and
    // reference stays empty. The help names just the formats built in.
    if (CsvBuilt() || PoBuilt()) {
        exported->add_option("--reference", options->reference,
                             std::string(CsvBuilt() && PoBuilt() ? "csv, po" : CsvBuilt() ? "csv" : "po") +
                                 ": the table in the source language" + (PoBuilt() ? " (po: each entry's msgid)" : ""))
            ->type_name("REF");
    }
    exported->add_option("-o,--output", options->output, "Write OUT instead of standard output (-: standard output)")
        ->type_name("OUT");
    if (CsvBuilt())
        exported->add_flag("--excel", options->excel, "csv: start with the UTF-8 byte order mark spreadsheets look for");
    // Put together from parts so that the help describes only formats this build has.
    std::string footer = "Lines hold only UTF-8: a table with a lone surrogate is refused (json keeps it).\n"
                         "json: the array list --json prints.";
    if (CsvBuilt())
        footer += " csv: index,string (and reference) a record, RFC 4180, with a\n"
                  "warning for each string a spreadsheet would change (see the README for keeping them text).";
    footer += "\n";
    if (PoBuilt())
        footer += "po: one entry a string, msgid the reference's string (or the table's), msgstr the table's\n"
                  "where it differs, the #: location its index; a msgctxt only where msgids are equal (\"copy 2\"\n"
                  "for the second), and c-format where the msgid holds placeholders, so that msgmerge keeps\n"
                  "translations when strings are inserted, removed or moved.\n";
    if (CsvBuilt() || PoBuilt())
        footer += "With --reference the records run to the longer table. " +
                  std::string(CsvBuilt() && PoBuilt() ? "csv and po hold" : CsvBuilt() ? "csv holds" : "po holds") +
                  " only UTF-8:\na lone surrogate is refused there.\n";
    footer += "-o writes OUT as a table save writes a table: a temporary file beside it, then one\n"
              "rename, so a failure leaves OUT as it was.\n";
    SetFooter(exported, footer +
                        "Fails on a file that is not a table. For git diffs, where every file must show, use\n"
                        "textconv (the patterns take the extension in any case):\n"
                        "  git config diff.strtable.textconv \"strtable textconv\"\n"
                        "  echo '*.[dD][aA][tT] -text diff=strtable' >> .gitattributes\n"
                        "  echo '*.[tT][xX][tT] diff=strtable' >> .gitattributes");
    // The lambda holds its own copy of the shared pointer, so the options outlive this function.
    commands.push_back({exported, [options] { return RunExport(*options); }});
}

}  // namespace strtable
