// The command line as CLI11 should see it.
#ifndef STRTABLE_COMMAND_LINE_H
#define STRTABLE_COMMAND_LINE_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace strtable {

// args (without the program name) with a -- moved back to just after the last option before
// it. The meaning is the same, but CLI11 ends a subcommand at a -- that follows the first of
// several positionals (append t.txt x -- -y), and would refuse what comes after it.
std::vector<std::string> WithPositionalMarkEarly(const CLI::App& app, std::vector<std::string> args);

}  // namespace strtable

#endif
