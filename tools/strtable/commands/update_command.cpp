// update: a translation aligned by index with one source table, realigned to the source's next
// version through an alignment of the two sources.
#include <memory>
#include <string>

#include "commands/commands.h"
#include "report/output.h"
#include "report/report.h"
#include "table/table_io.h"
#include "text/alignment.h"
#include "text/invisible.h"
#include "text/words.h"

namespace strtable {

namespace {

// The first file is both read and written; the two sources are only read.
struct UpdateOptions {
    std::string translation;
    std::string oldSource;
    std::string newSource;
};

// Builds the realigned strings in memory and prints the translator's list before the table is
// edited, so a failed load, count check or output returns with the file untouched.
int RunUpdate(const UpdateOptions& options) {
    Strings oldSource, newSource;
    if (!LoadOrReport(options.oldSource, &oldSource) || !LoadOrReport(options.newSource, &newSource)) return kFailed;
    Table table;
    if (!LoadToEditOrReport(options.translation, &table) || !ReadsBackOrReport(table, false)) return kFailed;
    // This keeps the lookups below in range: fromA holds indices into oldSource, and they are used
    // on translation.
    if (table.Count() != oldSource.size()) {
        ReportError(options.translation, "nothing written: it holds " + Counted(table.Count(), "string", "strings") +
                                             ", " + options.oldSource + " " + std::to_string(oldSource.size()) +
                                             ": a translation has the strings of its source, index by index");
        return kFailed;
    }
    const Alignment alignment = Align(oldSource, newSource);
    // Copied before any edit: it tells later whether anything changed and how many old strings to
    // remove.
    const Strings translation = table.Copy();
    Strings updated;
    updated.reserve(newSource.size());
    // fromA[j] is the old index that new string j comes from. If it runs 0, none, 1 for a new
    // source A, X, B, the result is translation 0, the source text X, translation 1.
    for (size_t j = 0; j < newSource.size(); ++j)
        updated.push_back(alignment.fromA[j] != Alignment::kNone ? translation[alignment.fromA[j]] : newSource[j]);

    // What the translator has to do, by the new index.
    std::string out;
    size_t added = 0, changed = 0, removed = 0, moved = 0;
    for (const Difference& d : alignment.differences) {
        switch (d.change) {
            case Change::Inserted:
                added += d.count;
                for (size_t j = d.b; j < d.b + d.count; ++j)
                    out += "new " + std::to_string(j) + ": " + DisplayText(newSource[j]) + "\n";
                break;
            case Change::Changed:
                ++changed;
                out += "changed " + std::to_string(d.b) + ": " + DisplayText(oldSource[d.a]) + " \u2192 " +
                       DisplayText(newSource[d.b]) + "\n";
                break;
            case Change::Removed: removed += d.count; break;
            // A moved string keeps its translation, so it also counts as kept.
            case Change::Moved: ++moved; break;
            case Change::Shifted: break;
        }
        if (out.size() > kOutputChunk) Print(&out);
    }
    Print(&out);
    // With 10 new strings, 2 added and 1 changed, 7 are kept. Removed strings don't enter, having
    // no new index.
    const size_t kept = newSource.size() - added - changed;
    std::string summary = options.translation + ": " + Counted(kept, "translation", "translations") + " kept";
    if (moved > 0) summary += " (" + std::to_string(moved) + " moved)";
    summary += ", " + Counted(added + changed, "string", "strings") + " to translate (" + std::to_string(added) +
               " new, " + std::to_string(changed) + " changed), " + std::to_string(removed) + " removed\n";
    Print(summary);
    if (!FinishOutput()) return kFailed;
    if (updated == translation) return kSuccess;
    if (updated.empty()) {
        ReportError(options.translation, "nothing written: " + options.newSource + " holds no strings");
        return kFailed;
    }
    // The new strings go in front and the old ones behind them are then removed, so the table is
    // never empty in between. With 4 new and 3 old strings the removed range is 4 to 6, both ends
    // included.
    if (!table.Insert(0, updated)) {
        ReportError(options.translation, "nothing written: out of memory");
        return kFailed;
    }
    // Without the check an empty translation would give a range that ends one before its start.
    if (!translation.empty()) table.Remove({{static_cast<uint32_t>(updated.size()),
                                             static_cast<uint32_t>(updated.size() + translation.size() - 1)}});
    return SaveOrReport(&table) ? kSuccess : kFailed;
}

}  // namespace

// CLI11 stores the parsed values through references into options, so the lambda shares ownership
// to keep them alive until the command runs. Positionals are filled in the order they are added
// here.
void AddUpdateCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<UpdateOptions>();
    CLI::App* update = app.add_subcommand("update", "Realign a translation to the next version of its source table");
    update->add_option("TRANSLATION", options->translation, "String table file to update, aligned with OLD_SOURCE")
        ->required();
    update->add_option("OLD_SOURCE", options->oldSource, "The source table the translation follows")->required();
    update->add_option("NEW_SOURCE", options->newSource, "Its next version")->required();
    SetFooter(update, "The two sources are aligned as diff aligns them: a translation follows its string to its new\n"
                      "index (moved strings too), a removed string's is dropped, and a new or changed string gets the\n"
                      "source's text, listed by its new index (\"new\", \"changed\"), so that the translator sees what is\n"
                      "left to do. A summary line ends the list. Refused when TRANSLATION and OLD_SOURCE differ in\n"
                      "count; on any failure TRANSLATION is left as it was.");
    commands.push_back({update, [options] { return RunUpdate(*options); }});
}

}  // namespace strtable
