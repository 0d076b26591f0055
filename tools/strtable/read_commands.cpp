// list, get, count and export: reading a table.
#include <memory>
#include <string>

#include "commands.h"
#include "invisible.h"
#include "output.h"
#include "table_io.h"

namespace strtable {

namespace {

// Shared by the four commands: index is set by get and json by list, and the others leave them at
// their defaults.
struct ReadOptions {
    std::string file;
    uint32_t index = 0;
    bool json = false;
};

// The table is loaded in full before anything is printed, so a file that fails to load leaves
// standard output empty.
int RunList(const ReadOptions& options) {
    Strings strings;
    if (!LoadOrReport(options.file, &strings)) return kFailed;
    if (options.json) {
        std::string out = "[";
        // The comma goes in front of each element but the first, so an empty table gives [] and
        // there is none to take off at the end.
        for (size_t i = 0; i < strings.size(); ++i) out += (i ? "," : "") + UnitsToJson(strings[i]);
        Print(out + "]\n");
    } else {
        // Shown in marked form, since a raw control character would act on the terminal.
        for (size_t i = 0; i < strings.size(); ++i) Print(std::to_string(i) + "\t" + DisplayText(strings[i]) + "\n");
    }
    // Print returns nothing, so a failed write comes to light here; without this call a full disk
    // would end in success.
    return FinishOutput() ? kSuccess : kFailed;
}

int RunGet(const ReadOptions& options) {
    Strings strings;
    if (!LoadOrReport(options.file, &strings)) return kFailed;
    // Must stay ahead of the strings[options.index] below: in a table of 3 strings the last valid
    // index is 2.
    if (!IndexOrReport(options.file, options.index, strings)) return kFailed;
    PrintExact(options.file, options.index, strings[options.index]);
    Print("\n");
    return FinishOutput() ? kSuccess : kFailed;
}

int RunCount(const ReadOptions& options) {
    Strings strings;
    if (!LoadOrReport(options.file, &strings)) return kFailed;
    Print(std::to_string(strings.size()) + "\n");
    return FinishOutput() ? kSuccess : kFailed;
}

// Strings go out exactly, so one that holds a line feed takes two lines and the output can have
// more lines than the table has strings.
int RunExport(const ReadOptions& options) {
    Strings strings;
    if (!LoadOrReport(options.file, &strings)) return kFailed;
    for (size_t i = 0; i < strings.size(); ++i) {
        PrintExact(options.file, i, strings[i]);
        Print("\n");
    }
    return FinishOutput() ? kSuccess : kFailed;
}

}  // namespace

void AddReadCommands(CLI::App& app, Commands& commands) {
    // Each lambda holds a copy of this pointer, which keeps the options alive after this function
    // returns: the parser fills them through plain addresses, and the command reads them later.
    auto options = std::make_shared<ReadOptions>();

    CLI::App* list = app.add_subcommand("list", "Print each string with its index, one a line");
    list->add_option("FILE", options->file, "String table file")->required();
    list->add_flag("--json", options->json, "Print a JSON array of the strings instead");
    SetFooter(list, "Indices count from 0. Control and invisible characters (no-break and zero-width spaces,\n"
                    "bidirectional controls) are shown as <U+XXXX>; --json keeps every string exactly.");
    commands.push_back({list, [options] { return RunList(*options); }});

    CLI::App* get = app.add_subcommand("get", "Print the string at an index (from 0)");
    get->add_option("FILE", options->file, "String table file")->required();
    get->add_option("INDEX", options->index, "Index of the string, from 0")->required();
    commands.push_back({get, [options] { return RunGet(*options); }});

    CLI::App* count = app.add_subcommand("count", "Print the number of strings");
    count->add_option("FILE", options->file, "String table file")->required();
    commands.push_back({count, [options] { return RunCount(*options); }});

    CLI::App* exported = app.add_subcommand("export", "Print the strings one a line, nothing else (a git textconv driver)");
    exported->add_option("FILE", options->file, "String table file")->required();
    SetFooter(exported, "For readable git diffs of tables:\n"
                     "  git config diff.strtable.textconv \"strtable export\"\n"
                     "  echo '*.dat diff=strtable' >> .gitattributes");
    commands.push_back({exported, [options] { return RunExport(*options); }});
}

}  // namespace strtable
