/*
 * Prints the strings of a table one a line. Text is gathered in a string and sent out whenever it
 * passes the chunk size, so a large table's output need not be held whole, and FinishOutput tells
 * at the end whether it was written.
 */
#include "export_command.h"

#include <memory>

#include "commands.h"
#include "output.h"
#include "table_io.h"

namespace strtable {

bool WriteLines(const std::string& file, const std::vector<UnitsView>& strings) {
    std::string out;
    for (size_t i = 0; i < strings.size(); ++i) {
        AppendExact(file, i, strings[i], &out);
        out += '\n';
        // The overload taking a pointer also empties out; with the other one, text already sent
        // would go out again.
        if (out.size() > kOutputChunk) Print(&out);
    }
    Print(&out);
    return FinishOutput();
}

namespace {

struct ExportOptions {
    std::string file;
};

int RunExport(const ExportOptions& options) {
    Table table;
    if (!LoadOrReport(options.file, &table)) return kFailed;
    return WriteLines(options.file, table.Views()) ? kSuccess : kFailed;
}

}  // namespace

void AddExportCommand(CLI::App& app, Commands& commands) {
    // Shared because the parser writes through an address inside it and the command reads it after
    // this function has returned.
    auto options = std::make_shared<ExportOptions>();
    CLI::App* exported = app.add_subcommand("export", "Print the strings one a line, nothing else");
    exported->add_option("FILE", options->file, "String table file (-: standard input)")->required();
    SetFooter(exported, "Fails on a file that is not a table. For git diffs, where every file must show, use\n"
                        "textconv:\n"
                        "  git config diff.strtable.textconv \"strtable textconv\"\n"
                        "  echo '*.dat diff=strtable' >> .gitattributes");
    commands.push_back({exported, [options] { return RunExport(*options); }});
}

}  // namespace strtable
