// strtable: see, edit, check and convert string table files from the command line.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#include "StringLoader.h"
#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/usage.h"
#include "exchange/po_format.h"
#include "report/output.h"
#include "report/report.h"
#include "system/console.h"
#include "system/system.h"
#include "table/names.h"
#include "table/table_io.h"

namespace {

const char* const kFooter =
    "Forms: a name whose extension is txt (any case) holds the plain form (UTF-16LE text with a byte\n"
    "order mark); every other name holds the encoded form (the same bytes under a one-byte key).\n"
    "Names are resolved as the library resolves them: a name that is not a drive-letter path (X:...)\n"
    "is looked up in the default directory (--dir) when one is set, and a backslash is a directory\n"
    "separator. Output is UTF-8.\n"
    "A FILE of - is standard input for a table read and standard output for one written.\n"
    "A job that runs past a second shows its progress on standard error when that is a terminal.\n"
    "Exit status: 0 success, 1 failed (check: something found; diff: the tables differ), 2 usage\n"
    "error (diff: a table could not be read).";

// The first file the parsed command names, for a report of memory running out.
std::string FirstFileOf(const CLI::App& command) {
    for (const CLI::Option* pOption : command.get_options([](const CLI::Option* p) { return p->get_positional(); }))
        if (pOption->count() > 0) return pOption->results().front();
    return std::string();
}

[[noreturn]] void EndOutOfMemory() {
    strtable::ReportOutOfMemory();
    strtable::ExitRemovingTemporaries(strtable::kFailed);
}

int RunTool(int argc, char** argv) {
    using namespace strtable;
    UseUtf8CommandLineAndStreams(&argc, &argv);
    CLI::App app("strtable: see, edit, check and convert StringLoader string table files.", "strtable");
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("strtable ") + STRTABLE_VERSION);
    std::string directory;
    app.add_option("--dir", directory, "Default directory for names that are not drive-letter paths")
        ->type_name("DIR");
    unsigned waitSeconds = kDefaultEditWaitSeconds;
    app.add_option("--wait", waitSeconds,
                   "Seconds an edit waits while another strtable edits the same table (0: fail at once; default " +
                       std::to_string(kDefaultEditWaitSeconds) + ")")
        ->type_name("SECONDS");
    app.fallthrough();
    // Options start with '-' on every system, so that a name such as /data/t.txt is a file.
    app.allow_windows_style_options(false);

    Commands commands;
    AddReadCommands(app, commands);
    AddExportCommand(app, commands);
    AddTextconvCommand(app, commands);
    AddImportCommand(app, commands);
    AddEditCommands(app, commands);
    AddConvertCommand(app, commands);
    AddDiffCommand(app, commands);
    AddUpdateCommand(app, commands);
    AddCheckCommand(app, commands);

    // Positionals are named for what they hold; a type name beside them says nothing more.
    for (CLI::App* pCommand : app.get_subcommands([](CLI::App*) { return true; }))
        for (CLI::Option* pOption : pCommand->get_options([](CLI::Option* p) { return p->get_positional(); }))
            pOption->type_name("");

    std::vector<std::string> args =
        WithPositionalMarkEarly(app, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    UseToolFailureMessages(app, args);
    RemoveTemporariesOnSignals();
    UseScratchFiles(MakeTemporaryFile, RemoveTemporaryFile);
    UseOutOfMemoryHandler(EndOutOfMemory);
    try {
        std::reverse(args.begin(), args.end());  // CLI11 takes them last first
        app.parse(args);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error) == 0 ? kSuccess : kUsage;
        // --help and --version are output like any other: a full disk is a failure.
        std::cout.flush();
        if (!FinishOutput()) return kFailed;
        return status;
    }

    if (!directory.empty()) {
        Units units;
        std::string reason;
        if (!NameToUnits(directory, &units, &reason)) {
            ReportError("--dir " + directory, reason);
            return kUsage;
        }
        CStringLoader::SetDefaultDirectory(units.c_str());
    }
    SetEditWaitSeconds(waitSeconds);
    for (const Command& command : commands) {
        if (!command.pApp->parsed()) continue;
        NoteSubject(FirstFileOf(*command.pApp));
        return command.run();
    }
    std::fprintf(stderr, "strtable: a subcommand is required\nstrtable: see 'strtable --help'\n");
    return kUsage;
}

}  // namespace

// Memory running out anywhere ends the command with one report; the library never throws, so
// whatever it was saving is whole, old or new.
int main(int argc, char** argv) {
    strtable::ReserveMemoryForReport();
    try {
        return RunTool(argc, argv);
    } catch (const std::bad_alloc&) {
        strtable::ReportOutOfMemory();
        return strtable::kFailed;
    }
}
