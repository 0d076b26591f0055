/*
 * Rewrites the argument list before CLI11 parses it, so that a -- stands ahead of a subcommand's
 * positionals where no option comes between. One pass over the arguments before the mark finds the
 * subcommand and the place after the last option and its value; the mark is then rotated there.
 * Lists without a mark or a known subcommand come back unchanged.
 */
#include "commands/command_line.h"

#include <algorithm>

namespace strtable {

namespace {

// Whether arg, an option of pCommand or of the whole tool, takes the next argument as its value.
bool TakesNextArgument(const CLI::App& app, const CLI::App* pCommand, const std::string& arg) {
    // --name=value and -xVALUE carry their value already. The caller passes arguments of at least
    // two characters, which makes arg[1] valid.
    if (arg.find('=') != std::string::npos || (arg[1] != '-' && arg.size() > 2)) return false;
    const CLI::Option* pOption = pCommand == nullptr ? nullptr : pCommand->get_option_no_throw(arg);
    if (pOption == nullptr) pOption = app.get_option_no_throw(arg);
    return pOption != nullptr && pOption->get_type_size_max() > 0;
}

const CLI::App* Subcommand(const CLI::App& app, const std::string& name) {
    for (const CLI::App* pCommand : const_cast<CLI::App&>(app).get_subcommands({}))
        if (pCommand->check_name(name)) return pCommand;
    return nullptr;
}

}  // namespace

std::vector<std::string> WithPositionalMarkEarly(const CLI::App& app, std::vector<std::string> args) {
    const std::vector<std::string>::iterator mark = std::find(args.begin(), args.end(), "--");
    if (mark == args.end()) return args;
    const CLI::App* pCommand = nullptr;
    std::vector<std::string>::iterator afterOptions = args.begin();
    for (std::vector<std::string>::iterator it = args.begin(); it != mark; ++it) {
        if (it->size() < 2 || (*it)[0] != '-') {
            if (pCommand == nullptr) {
                pCommand = Subcommand(app, *it);
                if (pCommand == nullptr) return args;  // CLI11 says what is wrong
                afterOptions = it + 1;
            }
            continue;
        }
        afterOptions = it + 1;
        if (TakesNextArgument(app, pCommand, *it) && it + 1 != mark) afterOptions = ++it + 1;
    }
    if (pCommand == nullptr) return args;
    // append t.txt x -- -y becomes append -- t.txt x -y: afterOptions is at 1 and the mark moves
    // there from 3, the rest keeping its order.
    std::rotate(afterOptions, mark, mark + 1);
    return args;
}

}  // namespace strtable
