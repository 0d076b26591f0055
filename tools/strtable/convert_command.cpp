// convert: one table saved in the form of another name.
#include <memory>
#include <string>

#include "commands.h"
#include "table_io.h"

namespace strtable {

namespace {

struct ConvertOptions {
    std::string input;
    std::string output;
};

// The table is held whole in strings between the two calls, and a failed load returns before
// SaveOrReport is called for the output name.
int RunConvert(const ConvertOptions& options) {
    Strings strings;
    if (!LoadOrReport(options.input, &strings)) return kFailed;
    return SaveOrReport(options.output, strings) ? kSuccess : kFailed;
}

}  // namespace

void AddConvertCommand(CLI::App& app, Commands& commands) {
    // CLI11 keeps references to these fields and fills them during parsing, after this function
    // has returned, so the lambda's copy of the shared_ptr must keep them alive.
    auto options = std::make_shared<ConvertOptions>();
    CLI::App* convert = app.add_subcommand("convert", "Load IN and save its strings as OUT, in OUT's form");
    convert->add_option("IN", options->input, "String table file to read")->required();
    convert->add_option("OUT", options->output, "String table file to write (.txt: plain, otherwise encoded)")
        ->required();
    commands.push_back({convert, [options] { return RunConvert(*options); }});
}

}  // namespace strtable
