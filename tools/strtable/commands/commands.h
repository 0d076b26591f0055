// The subcommands: each file adds its own to the application and says how to run it.
#ifndef STRTABLE_COMMANDS_H
#define STRTABLE_COMMANDS_H

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace strtable {

// Exit statuses.
constexpr int kSuccess = 0;
constexpr int kFailed = 1;  // a failed operation; for check and diff: something found
constexpr int kUsage = 2;
constexpr int kTrouble = 2;  // diff: a table could not be read (1 means they differ)

struct Command {
    CLI::App* pApp;
    std::function<int()> run;
};
typedef std::vector<Command> Commands;

// A subcommand's own notes, followed by those of the whole tool (forms, names, exit status).
inline void SetFooter(CLI::App* pCommand, const std::string& notes) {
    pCommand->footer(notes + "\n\n" + pCommand->get_parent()->get_footer());
}

void AddReadCommands(CLI::App& app, Commands& commands);    // list, get, count
void AddExportCommand(CLI::App& app, Commands& commands);   // export
void AddTextconvCommand(CLI::App& app, Commands& commands); // textconv
void AddImportCommand(CLI::App& app, Commands& commands);   // import
void AddEditCommands(CLI::App& app, Commands& commands);    // set, insert, delete, append
void AddConvertCommand(CLI::App& app, Commands& commands);  // convert
void AddDiffCommand(CLI::App& app, Commands& commands);     // diff
void AddUpdateCommand(CLI::App& app, Commands& commands);   // update
void AddCheckCommand(CLI::App& app, Commands& commands);    // check

}  // namespace strtable

#endif
