// convert: one table saved in the form of another name.
#include <filesystem>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "report/report.h"
#include "table/names.h"
#include "table/table_io.h"

namespace strtable {

namespace {

// Loads one table and saves its strings under another name, passing a series of gates in
// RunConvert. The table must load, must read back as stored unless forced, and must not be the
// output file itself; each of these checks returns before SaveAs is reached.
struct ConvertOptions {
    std::string input;
    std::string output;
    bool plain = false;
    bool force = false;
};

// Whether the output names the file the input was read from (by any link).
bool SameFile(const Table& input, const std::string& output) {
    // A standard stream has no file name to compare, so it never counts as the same file.
    if (output == "-" || input.Name() == "-") return false;
    Units units;
    std::string reason;
    if (!NameToUnits(output, &units, &reason)) return false;
    std::error_code error;
    // Compares the files themselves, not the spelling, so a.txt and ./a.txt match. An output that
    // does not exist yet comes out as false, through the result or the error code, and nothing is
    // thrown.
    return std::filesystem::equivalent(std::filesystem::u8path(input.Path()),
                                       std::filesystem::u8path(NativePath(units)), error) &&
           !error;
}

int RunConvert(const ConvertOptions& options) {
    Table table;
    // The order matters: the read-back check needs a loaded table, and SameFile below needs the
    // path that loading set.
    if (!LoadOrReport(options.input, &table) || !ReadsBackOrReport(table, options.force)) return kFailed;
    if (SameFile(table, options.output)) {
        ReportError(options.output, "nothing written: input and output are the same file (" + options.input + ")");
        return kFailed;
    }
    std::string reason;
    if (table.SaveAs(options.output, options.plain ? Form::Plain : Form::Encoded, &reason)) return kSuccess;
    ReportError(options.output, reason);
    return kFailed;
}

}  // namespace

void AddConvertCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<ConvertOptions>();
    CLI::App* convert = app.add_subcommand("convert", "Load IN and save its strings as OUT, in OUT's form");
    convert->add_option("IN", options->input, "String table file to read (-: standard input)")->required();
    convert->add_option("OUT", options->output,
                        "String table file to write (.txt: plain, otherwise encoded; -: standard output)")
        ->required();
    CLI::Option* plain =
        convert->add_flag("--plain", options->plain, "With OUT -: write the plain form (otherwise the encoded one)");
    // Bound to no field, since encoded is what RunConvert uses without --plain; its only effect is
    // to refuse both flags together.
    convert->add_flag("--encoded", "With OUT -: write the encoded form (the default)")->excludes(plain);
    convert->add_flag("--force", options->force,
                      "Convert even a table that does not read back as stored, saying what that changes");
    SetFooter(convert, "IN and OUT must be different files. Standard output gets the encoded form, as any name\n"
                       "that does not end in .txt, unless --plain.");
    commands.push_back({convert, [options] { return RunConvert(*options); }});
}

}  // namespace strtable
