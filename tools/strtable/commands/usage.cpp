#include "commands/usage.h"

namespace strtable {

namespace {

const CLI::App* ParsedSubcommand(const CLI::App* pApp) {
    for (const CLI::App* pCommand : const_cast<CLI::App*>(pApp)->get_subcommands({}))
        if (pCommand->parsed()) return pCommand;
    return nullptr;
}

// An argument that starts with -, names no option and was taken for one: most likely text meant
// as an argument.
std::string DashedText(const CLI::App* pApp, const CLI::App* pCommand, const std::vector<std::string>& args) {
    bool afterCommand = pCommand == nullptr;
    for (const std::string& arg : args) {
        if (arg == "--") return std::string();
        if (!afterCommand) {
            afterCommand = arg == pCommand->get_name();
            continue;
        }
        if (arg.size() < 2 || arg[0] != '-') continue;
        // CLI11 takes - and a digit for a value (no option here is a digit), as a negative index.
        if (arg[1] >= '0' && arg[1] <= '9') continue;
        const std::string name = arg.substr(0, arg.find('='));
        if (pCommand != nullptr && pCommand->get_option_no_throw(name) != nullptr) continue;
        if (pApp->get_option_no_throw(name) != nullptr) continue;
        return arg;
    }
    return std::string();
}

}  // namespace

void UseToolFailureMessages(CLI::App& app, const std::vector<std::string>& args) {
    app.failure_message([args](const CLI::App* pApp, const CLI::Error& error) {
        const CLI::App* pCommand = ParsedSubcommand(pApp);
        const std::string command = pCommand == nullptr ? "strtable" : "strtable " + pCommand->get_name();
        std::string out = "strtable: ";
        if (pCommand != nullptr) out += pCommand->get_name() + ": ";
        out += std::string(error.what()) + "\n";
        const std::string dashed = DashedText(pApp, pCommand, args);
        if (!dashed.empty())
            out += "strtable: hint: " + dashed + " is taken for an option; put -- before text that starts with -, "
                   "as in: " + command + " ... -- " + dashed + "\n";
        out += "strtable: see '" + command + " --help'\n";
        return out;
    });
}

}  // namespace strtable
