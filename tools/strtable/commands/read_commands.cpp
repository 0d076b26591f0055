// list, get and count: reading a table.
#include <charconv>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "exchange/json_format.h"
#include "report/output.h"
#include "table/table_io.h"
#include "text/indices.h"
#include "text/invisible.h"

namespace strtable {

namespace {

// Shared by list, get and count: index is used by get alone, and json by list alone.
struct ReadOptions {
    std::string file;
    std::string index;
    bool json = false;
};

int RunList(const ReadOptions& options) {
    Table table;
    if (!LoadOrReport(options.file, &table)) return kFailed;
    std::string out;
    size_t i = 0;
    if (options.json) {
        // The JSON array is built whole and printed by the Print after the branches; only the
        // plain list goes out in chunks.
        out = WriteJson(table.Views());
    } else {
        for (const CFixedString* pElement : table.Elements()) {
            char number[16];
            // to_chars writes no terminating zero, so the digits are taken up to the pointer it
            // returns.
            out.append(number, std::to_chars(number, number + sizeof number, i++).ptr);
            out += '\t';
            // Control characters come out as <U+XXXX>, so a string cannot break the one-line
            // layout. The text is meant for reading; get and --json give the exact string.
            AppendDisplayText(Table::TextOf(pElement), &out);
            out += '\n';
            if (out.size() > kOutputChunk) Print(&out);
        }
    }
    Print(&out);
    return FinishOutput() ? kSuccess : kFailed;
}

int RunGet(const ReadOptions& options) {
    uint32_t index = 0;
    std::string reason;
    // The result can be ignored because IndexValidator has already refused text that is not an
    // index.
    ParseIndex(options.index, &index, &reason);  // checked as the command line was read
    Table table;
    if (!LoadOrReport(options.file, &table)) return kFailed;
    // The upper bound is known only once the table is loaded. This check has to come before
    // table.At: with 5 strings, 0 to 4 pass.
    if (!IndexOrReport(options.file, index, table.Count())) return kFailed;
    PrintExact(options.file, index, Table::TextOf(table.At(index)));
    Print("\n");
    return FinishOutput() ? kSuccess : kFailed;
}

int RunCount(const ReadOptions& options) {
    Table table;
    if (!LoadOrReport(options.file, &table)) return kFailed;
    Print(std::to_string(table.Count()) + "\n");
    return FinishOutput() ? kSuccess : kFailed;
}

}  // namespace

void AddReadCommands(CLI::App& app, Commands& commands) {
    // All three subcommands bind FILE to the same field of one object, which suits a run that uses
    // one of them. Each stored action holds a pointer to it, so it outlives this function.
    auto options = std::make_shared<ReadOptions>();

    CLI::App* list = app.add_subcommand("list", "Print each string with its index, one a line");
    list->add_option("FILE", options->file, "String table file (-: standard input)")->required();
    list->add_flag("--json", options->json, "Print a JSON array of the strings instead");
    SetFooter(list, "Indices count from 0. Control and invisible characters (no-break and zero-width spaces,\n"
                    "bidirectional controls) are shown as <U+XXXX>; --json keeps every string exactly.");
    commands.push_back({list, [options] { return RunList(*options); }});

    CLI::App* get = app.add_subcommand("get", "Print the string at an index (from 0)");
    get->add_option("FILE", options->file, "String table file (-: standard input)")->required();
    // The index is kept as text here, checked by the validator, and turned into a number in
    // RunGet.
    get->add_option("INDEX", options->index, "Index of the string, from 0 (decimal)")
        ->required()
        ->check(IndexValidator());
    commands.push_back({get, [options] { return RunGet(*options); }});

    CLI::App* count = app.add_subcommand("count", "Print the number of strings");
    count->add_option("FILE", options->file, "String table file (-: standard input)")->required();
    commands.push_back({count, [options] { return RunCount(*options); }});
}

}  // namespace strtable
