// diff: two tables compared index by index, whatever their forms.
#include <algorithm>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "report/output.h"
#include "table/table_io.h"
#include "text/invisible.h"

namespace strtable {

namespace {

struct DiffOptions {
    std::string a;
    std::string b;
};

// How many strings from index `from` on in `later` equal those from `from - 1` on in `earlier`
// once shifted by one place: the run a single insertion into `earlier` explains.
size_t ShiftedRun(const Strings& earlier, const Strings& later, size_t from) {
    // from must be at least 1, since from - 1 is unsigned. With earlier x y z and later n x y z,
    // from 1 matches later[1] to later[3] with earlier[0] to earlier[2] and gives 3.
    size_t run = 0;
    while (from + run < later.size() && from - 1 + run < earlier.size() && later[from + run] == earlier[from - 1 + run])
        ++run;
    return run;
}

// count must be at least 1, which the callers' tests for a run above 0 ensure. Range(3, 4) gives
// "indices 3 to 6".
std::string Range(size_t first, size_t count) {
    return count == 1 ? "index " + std::to_string(first)
                      : "indices " + std::to_string(first) + " to " + std::to_string(first + count - 1);
}

// Walks both tables with one index and, at a difference, tries an insertion and a removal by
// calling ShiftedRun with the tables in either order. For A x y z and B n x y z, index 0 differs,
// inserted is 3 and removed 0, so one hint says B's indices 1 to 3 hold A's indices 0 to 2.
std::vector<std::string> ShiftHints(const Strings& a, const Strings& b) {
    std::vector<std::string> hints;
    const size_t longer = std::max(a.size(), b.size());
    for (size_t i = 0; i < longer;) {
        if (i < a.size() && i < b.size() && a[i] == b[i]) {
            ++i;
            continue;
        }
        const size_t inserted = ShiftedRun(a, b, i + 1);
        const size_t removed = ShiftedRun(b, a, i + 1);
        // The longer run wins and a tie goes to insertion: for A p q and B q p both runs are 1,
        // and the hint speaks of an insertion.
        if (inserted > 0 && inserted >= removed) {
            hints.push_back("hint: B's " + Range(i + 1, inserted) + " hold A's " + Range(i, inserted) +
                            ": one string inserted at index " + std::to_string(i) + " shifts them by one");
            // Goes past the inserted string and the whole run, so the run's own differing indices
            // do not bring further hints.
            i += inserted + 1;
        } else if (removed > 0) {
            hints.push_back("hint: B's " + Range(i, removed) + " hold A's " + Range(i + 1, removed) +
                            ": one string removed at index " + std::to_string(i) + " shifts them by one");
            i += removed + 1;
        } else {
            ++i;
        }
    }
    return hints;
}

int RunDiff(const DiffOptions& options) {
    Strings a, b;
    if (!LoadOrReport(options.a, &a) || !LoadOrReport(options.b, &b)) return kTrouble;
    bool differ = false;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        std::string line;
        if (i >= a.size())
            line = "added " + std::to_string(i) + ": " + DisplayText(b[i]);
        else if (i >= b.size())
            line = "removed " + std::to_string(i) + ": " + DisplayText(a[i]);
        else if (a[i] != b[i])
            line = "changed " + std::to_string(i) + ": " + DisplayText(a[i]) + " -> " + DisplayText(b[i]);
        else
            continue;
        differ = true;
        Print(line + "\n");
    }
    if (differ) {
        for (const std::string& hint : ShiftHints(a, b)) Print(hint + "\n");
    } else {
        Print("same " + std::to_string(a.size()) + (a.size() == 1 ? " string\n" : " strings\n"));
    }
    // Lost output is reported as kTrouble as well, so that status 1 keeps its meaning of a
    // difference.
    if (!FinishOutput()) return kTrouble;
    return differ ? kFailed : kSuccess;
}

}  // namespace

void AddDiffCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<DiffOptions>();
    CLI::App* diff = app.add_subcommand("diff", "Compare two tables index by index, whatever their forms");
    diff->add_option("A", options->a, "String table file (-: standard input)")->required();
    diff->add_option("B", options->b, "String table file (-: standard input)")->required();
    SetFooter(diff, "Prints changed, added and removed indices, with a hint where a run of indices is shifted by\n"
                 "one insertion or removal. Exit status 0 when the strings are the same, 1 when they differ,\n"
                 "2 when a table could not be read (as diff and cmp).");
    commands.push_back({diff, [options] { return RunDiff(*options); }});
}

}  // namespace strtable
