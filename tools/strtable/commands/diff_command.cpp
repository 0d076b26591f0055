// diff: two tables aligned, whatever their forms.
#include <memory>
#include <string>

#include "commands/commands.h"
#include "report/output.h"
#include "table/table_io.h"
#include "text/alignment.h"
#include "text/invisible.h"

namespace strtable {

namespace {

// Compares two tables as lists of strings and prints one line for each difference. RunDiff loads
// both, Align works out the differences, and Line words each one. A Difference is used here for
// its indexes and count, so Line needs both tables at hand to look up the text.
struct DiffOptions {
    std::string a;
    std::string b;
};

// The range is inclusive: first 4 and count 3 give "4 to 6". The count must be at least 1, since
// the end is first + count - 1.
std::string Span(size_t first, size_t count) {
    return count == 1 ? std::to_string(first) : std::to_string(first) + " to " + std::to_string(first + count - 1);
}

// The text is shown only for a block of one; a longer block gives its range and size, as in
// "removed A's 4 to 6 (3 strings)".
std::string Block(const char* what, const char* side, size_t first, size_t count, UnitsView text) {
    return std::string(what) + " " + side + Span(first, count) +
           (count == 1 ? ": " + DisplayText(text) : " (" + std::to_string(count) + " strings)") + "\n";
}

std::string Line(const Difference& d, const Strings& a, const Strings& b) {
    switch (d.change) {
        case Change::Removed: return Block("removed", "A's ", d.a, d.count, a[d.a]);
        case Change::Inserted: return Block("inserted", "B's ", d.b, d.count, b[d.b]);
        case Change::Changed:
            // One number is enough when both indexes agree, "changed 7"; otherwise both are named,
            // "changed A's 7, B's 9".
            return "changed " + (d.a == d.b ? std::to_string(d.a) : "A's " + std::to_string(d.a) + ", B's " + std::to_string(d.b)) +
                   ": " + DisplayText(a[d.a]) + " \u2192 " + DisplayText(b[d.b]) + "\n";
        case Change::Moved:
            return "moved A's " + std::to_string(d.a) + " \u2192 B's " + std::to_string(d.b) + ": " + DisplayText(b[d.b]) +
                   "\n";
        case Change::Shifted:
            // One count serves both sides because the run is unchanged: "A's 3 to 5 are B's 4 to
            // 6".
            return "hint: A's " + Span(d.a, d.count) + (d.count == 1 ? " is B's " : " are B's ") + Span(d.b, d.count) +
                   ", unchanged\n";
    }
    return std::string();
}

int RunDiff(const DiffOptions& options) {
    Strings a, b;
    if (!LoadOrReport(options.a, &a) || !LoadOrReport(options.b, &b)) return kTrouble;
    const Alignment alignment = Align(a, b);
    std::string out;
    bool differ = false;
    for (const Difference& d : alignment.differences) {
        // Shifted entries are hints about indexes and do not make the tables differ.
        differ = differ || d.change != Change::Shifted;
        out += Line(d, a, b);
        // Printing in pieces limits the text held for a long diff. The loop relies on Print
        // emptying the string, or earlier lines would appear twice.
        if (out.size() > kOutputChunk) Print(&out);
    }
    // Assigns instead of appending, so this line replaces whatever out holds.
    if (!differ) out = "same " + std::to_string(a.size()) + (a.size() == 1 ? " string\n" : " strings\n");
    Print(&out);
    // Lost output must not pass for a result, so it gives the trouble status whether or not the
    // tables differ.
    if (!FinishOutput()) return kTrouble;
    return differ ? kFailed : kSuccess;
}

}  // namespace

void AddDiffCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<DiffOptions>();
    CLI::App* diff = app.add_subcommand("diff", "Compare two tables string by string, whatever their forms");
    diff->add_option("A", options->a, "String table file (-: standard input)")->required();
    diff->add_option("B", options->b, "String table file (-: standard input)")->required();
    SetFooter(diff, "Aligns the two as diff aligns lines (a longest common subsequence): a block of strings\n"
                 "removed from A or inserted into B is one line, a string in place of another is \"changed\",\n"
                 "one found elsewhere \"moved\", and a hint names each run of unchanged strings whose index\n"
                 "differs. Exit status 0 when the strings are the same, 1 when they differ, 2 when a table\n"
                 "could not be read (as diff and cmp).");
    commands.push_back({diff, [options] { return RunDiff(*options); }});
}

}  // namespace strtable
