// Usage errors in the tool's own voice: "strtable: ...", with a hint where one helps.
#ifndef STRTABLE_USAGE_H
#define STRTABLE_USAGE_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace strtable {

// Makes CLI11 report every parse error of app (and its subcommands) this way; args are the
// command line without the program name.
void UseToolFailureMessages(CLI::App& app, const std::vector<std::string>& args);

}  // namespace strtable

#endif
