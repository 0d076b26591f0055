// set and append: small edits, refused like import when the text would not come back as written.
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "invisible.h"
#include "round_trip.h"
#include "table_io.h"

namespace strtable {

namespace {

// Shared by both commands: set fills index and text, append fills texts, and file serves either.
struct EditOptions {
    std::string file;
    uint32_t index = 0;
    std::string text;
    std::vector<std::string> texts;
};

// The text as units, or false after saying why it cannot be stored.
bool TextToStore(const std::string& file, const std::string& text, Units* pUnits) {
    // Counted from 0, so a bad first byte (0) is reported as byte 1.
    size_t bad = 0;
    std::string reason;
    if (!Utf8ToUnits(text, pUnits, &bad))
        reason = "invalid UTF-8 at byte " + std::to_string(bad + 1);
    else
        reason = RoundTripProblem(*pUnits);
    // An empty reason is the only success; on false, *pUnits must not be stored.
    if (reason.empty()) return true;
    ReportError(file, "nothing written: the text \"" + DisplayText(*pUnits) + "\" " + reason +
                          " and would not survive saving and loading");
    return false;
}

int RunSet(const EditOptions& options) {
    Units text;
    // The text is checked before the table is loaded, so a refused one ends the command without
    // reading or saving the file.
    if (!TextToStore(options.file, options.text, &text)) return kFailed;
    Strings strings;
    if (!LoadOrReport(options.file, &strings)) return kFailed;
    // Must come after the load, since the valid range depends on the table, and before the
    // assignment, since operator[] checks no bounds.
    if (!IndexOrReport(options.file, options.index, strings)) return kFailed;
    strings[options.index] = text;
    return SaveOrReport(options.file, strings) ? kSuccess : kFailed;
}

int RunAppend(const EditOptions& options) {
    Strings added;
    // Each text is checked before the table is loaded, so the append is all or nothing: if the
    // second of three is refused, the first is not added either. The new strings keep their
    // command-line order.
    for (const std::string& text : options.texts) {
        Units units;
        if (!TextToStore(options.file, text, &units)) return kFailed;
        added.push_back(units);
    }
    Strings strings;
    if (!LoadOrReport(options.file, &strings)) return kFailed;
    strings.insert(strings.end(), added.begin(), added.end());
    return SaveOrReport(options.file, strings) ? kSuccess : kFailed;
}

}  // namespace

void AddEditCommands(CLI::App& app, Commands& commands) {
    // One object backs both subcommands, and each lambda holds its own reference to it. CLI11
    // writes into its fields when it parses, after this function has returned, so it cannot be a
    // local variable.
    auto options = std::make_shared<EditOptions>();

    CLI::App* set = app.add_subcommand("set", "Replace the string at an index (from 0)");
    set->add_option("FILE", options->file, "String table file")->required();
    set->add_option("INDEX", options->index, "Index of the string, from 0")->required();
    set->add_option("TEXT", options->text, "The new string (UTF-8; no spaces, tabs, CRs or line feeds)")->required();
    commands.push_back({set, [options] { return RunSet(*options); }});

    CLI::App* append = app.add_subcommand("append", "Add strings at the end of an existing table");
    append->add_option("FILE", options->file, "String table file")->required();
    // Bound to a vector, so one append can take several TEXT arguments; required means at least
    // one.
    append->add_option("TEXT", options->texts, "Strings to add (UTF-8; no spaces, tabs, CRs or line feeds)")
        ->required();
    commands.push_back({append, [options] { return RunAppend(*options); }});
}

}  // namespace strtable
