// check: for each file, one line with its form and count or what is wrong with it, then warnings.
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "diagnosis.h"
#include "output.h"
#include "placeholders.h"
#include "table_io.h"

namespace strtable {

namespace {

// CLI11 fills these fields while it parses the command line, and RunCheck reads them afterwards.
// An empty against means that no reference was asked for.
struct CheckOptions {
    std::vector<std::string> files;
    std::string against;
};

std::string CountText(size_t count) { return std::to_string(count) + (count == 1 ? " string" : " strings"); }

// Lines about FILE's differences from REF: its count, and the placeholders index by index.
std::vector<std::string> CompareWith(const Strings& strings, const Strings& reference, const std::string& referenceName) {
    std::vector<std::string> lines;
    if (strings.size() != reference.size())
        lines.push_back(CountText(strings.size()) + ", " + referenceName + " holds " + CountText(reference.size()));
    // A different count does not end the comparison: indices that both tables have are still
    // compared. With 5 strings against 3, the count line comes first and then indices 0 to 2 are
    // checked.
    for (size_t i = 0; i < strings.size() && i < reference.size(); ++i) {
        const std::vector<Placeholder> mine = FindPlaceholders(UnitsToUtf8(strings[i]));
        const std::vector<Placeholder> theirs = FindPlaceholders(UnitsToUtf8(reference[i]));
        if (!SameArguments(mine, theirs))
            lines.push_back("string " + std::to_string(i) + " has placeholders " + ListPlaceholders(mine) + ", " +
                            referenceName + " has " + ListPlaceholders(theirs));
    }
    return lines;
}

int RunCheck(const CheckOptions& options) {
    Strings reference;
    // The reference is loaded once, before any file is looked at; if it cannot be, the command
    // ends without a line for the files.
    if (!options.against.empty() && !LoadOrReport(options.against, &reference)) return kFailed;
    bool found = false;
    for (const std::string& file : options.files) {
        const Diagnosis diagnosis = DiagnoseFile(file);
        Strings strings;
        std::string reason;
        // A file with a problem gets its one line and is passed over, so that the files after it
        // are still checked. found remembers it for the exit status.
        if (!diagnosis.problem.empty()) {
            Print(file + ": " + diagnosis.problem + "\n");
            found = true;
            continue;
        }
        if (!LoadTable(file, &strings, &reason)) {
            Print(file + ": " + reason + "\n");
            found = true;
            continue;
        }
        Print(file + ": " + FormName(diagnosis.form) + " table, " + CountText(strings.size()) + "\n");
        for (const std::string& warning : diagnosis.warnings) Print(file + ": warning: " + warning + "\n");
        // Warnings alone are enough for exit status 1, even though the table loaded.
        found = found || !diagnosis.warnings.empty();
        if (!options.against.empty()) {
            for (const std::string& line : CompareWith(strings, reference, options.against)) {
                Print(file + ": " + line + "\n");
                found = true;
            }
        }
    }
    // Failed output gives kFailed even when nothing was found in the files.
    if (!FinishOutput()) return kFailed;
    return found ? kFailed : kSuccess;
}

}  // namespace

void AddCheckCommand(CLI::App& app, Commands& commands) {
    // The callback below holds a copy of this shared pointer, so the options outlive this
    // function: CLI11 writes into them through the references given to add_option, and run reads
    // them later.
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand("check", "Say for each file its form and count, or what is wrong with it");
    check->add_option("FILE", options->files, "String table files")->required();
    check->add_option("--against", options->against,
                      "Also require REF's count and, index by index, the same printf-style placeholders")
        ->type_name("REF");
    SetFooter(check, "One line a file: its form and count, or what is wrong (with the byte offset), then a warning\n"
                  "line for each invisible character inside a string. Exit status 0 when every file is clean,\n"
                  "1 when something was found.");
    commands.push_back({check, [options] { return RunCheck(*options); }});
}

}  // namespace strtable
