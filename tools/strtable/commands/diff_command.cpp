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
    size_t run = 0;
    while (from + run < later.size() && from - 1 + run < earlier.size() && later[from + run] == earlier[from - 1 + run])
        ++run;
    return run;
}

std::string Range(size_t first, size_t count) {
    return count == 1 ? "index " + std::to_string(first)
                      : "indices " + std::to_string(first) + " to " + std::to_string(first + count - 1);
}

std::string Span(size_t first, size_t count) {
    return count == 1 ? std::to_string(first) : std::to_string(first) + " to " + std::to_string(first + count - 1);
}

// A run of strings shifted by one place: a string inserted into A at index `at` (or removed
// from it there), and the `run` strings after it found one place on (or back) in B.
struct Shift {
    size_t at;
    size_t run;
    bool inserted;
};

std::vector<Shift> Shifts(const Strings& a, const Strings& b) {
    std::vector<Shift> shifts;
    const size_t longer = std::max(a.size(), b.size());
    for (size_t i = 0; i < longer;) {
        if (i < a.size() && i < b.size() && a[i] == b[i]) {
            ++i;
            continue;
        }
        const size_t inserted = ShiftedRun(a, b, i + 1);
        const size_t removed = ShiftedRun(b, a, i + 1);
        if (inserted > 0 && inserted >= removed) {
            shifts.push_back({i, inserted, true});
            i += inserted + 1;
        } else if (removed > 0) {
            shifts.push_back({i, removed, false});
            i += removed + 1;
        } else {
            ++i;
        }
    }
    return shifts;
}

std::string Hint(const Shift& s) {
    if (s.inserted)
        return "hint: B's " + Range(s.at + 1, s.run) + " hold A's " + Range(s.at, s.run) +
               ": one string inserted at index " + std::to_string(s.at) + " shifts them by one\n";
    return "hint: B's " + Range(s.at, s.run) + " hold A's " + Range(s.at + 1, s.run) +
           ": one string removed at index " + std::to_string(s.at) + " shifts them by one\n";
}

// The lines of one shift: the string inserted or removed, the shifted run as one line, and the
// string at its end that the shift leaves out of either table's run.
std::string ShiftLines(const Shift& s, const Strings& a, const Strings& b) {
    const size_t end = s.at + s.run;
    if (s.inserted) {
        std::string lines = "inserted " + std::to_string(s.at) + ": " + DisplayText(b[s.at]) + "\n" + "shifted " +
                            Span(s.at + 1, s.run) + ": A's " + Span(s.at, s.run) + ", unchanged\n";
        if (end < a.size()) lines += "removed " + std::to_string(end) + ": " + DisplayText(a[end]) + "\n";
        return lines;
    }
    std::string lines = "removed " + std::to_string(s.at) + ": " + DisplayText(a[s.at]) + "\n" + "shifted " +
                        Span(s.at, s.run) + ": A's " + Span(s.at + 1, s.run) + ", unchanged\n";
    if (end < b.size()) lines += "added " + std::to_string(end) + ": " + DisplayText(b[end]) + "\n";
    return lines;
}

int RunDiff(const DiffOptions& options) {
    Strings a, b;
    if (!LoadOrReport(options.a, &a) || !LoadOrReport(options.b, &b)) return kTrouble;
    // The shifts lead: one insertion near the start changes every index after it.
    const std::vector<Shift> shifts = Shifts(a, b);
    std::string out;
    for (const Shift& s : shifts) out += Hint(s);
    bool differ = false;
    std::vector<Shift>::const_iterator next = shifts.begin();
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (next != shifts.end() && next->at == i) {
            out += ShiftLines(*next, a, b);
            differ = true;
            i += next->run;
            ++next;
        } else if (i >= a.size()) {
            out += "added " + std::to_string(i) + ": " + DisplayText(b[i]) + "\n";
        } else if (i >= b.size()) {
            out += "removed " + std::to_string(i) + ": " + DisplayText(a[i]) + "\n";
        } else if (a[i] != b[i]) {
            out += "changed " + std::to_string(i) + ": " + DisplayText(a[i]) + " -> " + DisplayText(b[i]) + "\n";
        } else {
            continue;
        }
        differ = true;
        if (out.size() > kOutputChunk) Print(&out);
    }
    if (!differ) out = "same " + std::to_string(a.size()) + (a.size() == 1 ? " string\n" : " strings\n");
    Print(&out);
    if (!FinishOutput()) return kTrouble;
    return differ ? kFailed : kSuccess;
}

}  // namespace

void AddDiffCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<DiffOptions>();
    CLI::App* diff = app.add_subcommand("diff", "Compare two tables index by index, whatever their forms");
    diff->add_option("A", options->a, "String table file (-: standard input)")->required();
    diff->add_option("B", options->b, "String table file (-: standard input)")->required();
    SetFooter(diff, "Prints changed, added and removed indices. Where one insertion or removal shifts a run of\n"
                 "strings by one place, a hint leads, and the run is one line. Exit status 0 when the strings\n"
                 "are the same, 1 when they differ, 2 when a table could not be read (as diff and cmp).");
    commands.push_back({diff, [options] { return RunDiff(*options); }});
}

}  // namespace strtable
