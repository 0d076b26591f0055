// set, insert, delete and append: edits by position, refused like import when the text would not
// come back as written, and refused on a table that would not be saved back as it is stored.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "report/report.h"
#include "table/table_io.h"
#include "text/indices.h"
#include "text/invisible.h"
#include "text/round_trip.h"
#include "text/words.h"

namespace strtable {

namespace {

// The four subcommands share one of these. Each binds and reads its own fields: set and insert use
// index, delete uses ranges, and texts goes to set, insert and append.
struct EditOptions {
    std::string file;
    // Kept as typed; IndexOf turns it into a number when the command runs.
    std::string index;
    std::vector<std::string> texts;
    std::vector<std::string> ranges;
    bool force = false;
};

// The texts as units, or false after saying why one cannot be stored.
bool TextsToStore(const std::string& file, const std::vector<std::string>& texts, Strings* pUnits) {
    // Stops at the first text that fails. Texts before it may already be in pUnits, so a caller
    // must drop the list on false.
    for (const std::string& text : texts) {
        Units units;
        size_t bad = 0;
        std::string reason;
        // Utf8ToUnits gives the place of the bad byte counted from 0, and people count from 1:
        // offset 0 is reported as byte 1. The second branch assigns reason inside its test, so a
        // reason still empty after both branches means the text passed.
        if (!Utf8ToUnits(text, &units, &bad))
            reason = "holds invalid UTF-8 at byte " + std::to_string(bad + 1);
        else if (!(reason = RoundTripProblem(units)).empty())
            reason += " and would not survive saving and loading";
        if (!reason.empty()) {
            // The text may itself be invalid UTF-8 here, so it is shown through DisplayBytes.
            ReportError(file, "nothing written: the text \"" + DisplayBytes(text) + "\" " + reason);
            return false;
        }
        pUnits->push_back(units);
    }
    return true;
}

// Loads the table to be edited, locked until it is saved: false after reporting when it cannot
// be, or when it would not be saved back as stored.
bool LoadForEdit(const EditOptions& options, Table* pTable) {
    // The order matters: the read-back check needs a loaded table, and && skips it when loading
    // has already failed and been reported.
    return LoadToEditOrReport(options.file, pTable) && ReadsBackOrReport(*pTable, options.force);
}

// Relies on the option's IndexValidator having passed the text: a failed parse is not noticed
// here.
uint32_t IndexOf(const EditOptions& options) {
    uint32_t index = 0;
    std::string reason;
    ParseIndex(options.index, &index, &reason);  // checked as the command line was read
    return index;
}

// The common end of every edit. A false edited is reported as memory running out, so a bad
// position has to be caught before the table is edited, or it would get the wrong message.
int Finish(Table* pTable, bool edited) {
    if (!edited) {
        ReportError(pTable->Name(), "nothing written: out of memory");
        return kFailed;
    }
    return SaveOrReport(pTable) ? kSuccess : kFailed;
}

// The text is checked before the table is loaded, so a text that cannot be stored is refused
// without locking the file.
int RunSet(const EditOptions& options) {
    Strings texts;
    if (!TextsToStore(options.file, options.texts, &texts)) return kFailed;
    const uint32_t index = IndexOf(options);
    Table table;
    // The index can be checked against the count only once the table is loaded; the validator on
    // the command line does not know the count.
    if (!LoadForEdit(options, &table) || !IndexOrReport(options.file, index, table.Count())) return kFailed;
    // texts[0] exists because TEXT is required and takes exactly one value.
    return Finish(&table, table.Replace(index, texts[0]));
}

int RunAppend(const EditOptions& options) {
    Strings texts;
    if (!TextsToStore(options.file, options.texts, &texts)) return kFailed;
    Table table;
    if (!LoadForEdit(options, &table)) return kFailed;
    // The count is the position just past the last string, so inserting there appends. All texts
    // go in with one call, in the order given.
    return Finish(&table, table.Insert(table.Count(), texts));
}

int RunInsert(const EditOptions& options) {
    Strings texts;
    if (!TextsToStore(options.file, options.texts, &texts)) return kFailed;
    const uint32_t index = IndexOf(options);
    Table table;
    if (!LoadForEdit(options, &table)) return kFailed;
    // Unlike set, an index equal to the count is accepted and means the end: a table of 3 strings
    // takes 0 to 3 and refuses 4.
    if (index > table.Count()) {
        ReportError(options.file, "no position " + std::to_string(index) + " to insert at (the table holds " +
                                      Counted(table.Count(), "string", "strings") + "; positions are 0 to " +
                                      std::to_string(table.Count()) + ")");
        return kFailed;
    }
    return Finish(&table, table.Insert(index, texts));
}

// Sorted, with overlapping and adjacent ranges joined.
std::vector<IndexRange> JoinedRanges(const std::vector<std::string>& texts) {
    // The result drives both the count of removed strings and the removal itself, so no index may
    // appear in two ranges.
    std::vector<IndexRange> ranges;
    for (const std::string& text : texts) {
        IndexRange range;
        std::string reason;
        ParseIndexRange(text, &range, &reason);  // checked as the command line was read
        ranges.push_back(range);
    }
    // Comparing first alone is enough: ranges with the same first may come in either order, since
    // joining keeps the larger last.
    std::sort(ranges.begin(), ranges.end(),
              [](const IndexRange& a, const IndexRange& b) { return a.first < b.first; });
    std::vector<IndexRange> joined;
    for (const IndexRange& range : ranges) {
        // Given 5-7, 1-3 and 4, sorting yields 1-3, 4, 5-7; 4 is within 3 + 1, giving 1-4, then 5
        // is within 4 + 1, giving 1-7. The larger last is kept so that 1-9 followed by 2-3 stays
        // 1-9. The sum is 64 bits wide because 4294967295 + 1 would wrap to 0 in 32 bits and the
        // join would be missed.
        if (!joined.empty() && range.first <= static_cast<uint64_t>(joined.back().last) + 1)
            joined.back().last = std::max(joined.back().last, range.last);
        else
            joined.push_back(range);
    }
    return joined;
}

int RunDelete(const EditOptions& options) {
    const std::vector<IndexRange> ranges = JoinedRanges(options.ranges);
    Table table;
    if (!LoadForEdit(options, &table)) return kFailed;
    uint64_t removed = 0;
    // All ranges are checked before any string is removed, so one bad index leaves the table
    // unedited. Checking last covers first as well, which is not above it.
    for (const IndexRange& range : ranges) {
        if (!IndexOrReport(options.file, range.last, table.Count())) return kFailed;
        // Both ends count, so 2-4 adds 3. As the ranges no longer overlap, asking for 2 and 2-3
        // counts two strings, not three.
        removed += range.last - range.first + 1;
    }
    if (removed == table.Count()) {
        ReportError(options.file, "nothing written: that removes every string, and an empty table cannot be saved");
        return kFailed;
    }
    // The ranges go in together because they all use the numbering from before the removal; taking
    // them one at a time from the front would shift the later ones.
    table.Remove(ranges);
    return Finish(&table, true);
}

const char* const kTextHelp = "UTF-8; no spaces, tabs, CRs or line feeds; put -- before text that starts with -";
const char* const kForceHelp = "Save even a table that does not read back as stored, saying what that changes";
const char* const kEditFooter =
    "FILE - edits standard input to standard output, in the form it came in. A table whose text\n"
    "goes on after a zero unit, or that ends in half a unit, is not saved back as it is stored:\n"
    "every edit then refuses it and writes nothing, unless --force.";

void AddFile(CLI::App* pCommand, EditOptions* pOptions) {
    pCommand->add_option("FILE", pOptions->file, "String table file (-: standard input to standard output)")
        ->required();
}

void AddForce(CLI::App* pCommand, EditOptions* pOptions) {
    pCommand->add_flag("--force", pOptions->force, kForceHelp);
    SetFooter(pCommand, kEditFooter);
}

}  // namespace

// The shared pointer is copied into each command's lambda, which keeps the options alive after
// this function returns. The parser writes into the same object through the references given to
// add_option.
void AddEditCommands(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<EditOptions>();

    CLI::App* set = app.add_subcommand("set", "Replace the string at an index (from 0)");
    AddFile(set, options.get());
    set->add_option("INDEX", options->index, "Index of the string, from 0 (decimal)")
        ->required()
        ->check(IndexValidator());
    // An option bound to a vector takes any number of values by default; expected(1) holds it to
    // the single text RunSet uses.
    set->add_option("TEXT", options->texts, std::string("The new string (") + kTextHelp + ")")
        ->required()
        ->expected(1);
    AddForce(set, options.get());
    commands.push_back({set, [options] { return RunSet(*options); }});

    CLI::App* insert = app.add_subcommand("insert", "Insert strings before an index (the count: at the end)");
    AddFile(insert, options.get());
    insert->add_option("INDEX", options->index, "Position of the first new string, from 0 (decimal)")
        ->required()
        ->check(IndexValidator());
    insert->add_option("TEXT", options->texts, std::string("Strings to insert (") + kTextHelp + ")")->required();
    AddForce(insert, options.get());
    commands.push_back({insert, [options] { return RunInsert(*options); }});

    CLI::App* remove = app.add_subcommand("delete", "Remove strings by index or range of indices");
    AddFile(remove, options.get());
    // The validator looks at each value's form while the command line is parsed. Whether the
    // indices exist is settled in RunDelete.
    remove->add_option("INDEX", options->ranges, "Indices to remove: INDEX or FIRST-LAST (both included), decimal")
        ->required()
        ->check(IndexRangeValidator());
    AddForce(remove, options.get());
    commands.push_back({remove, [options] { return RunDelete(*options); }});

    CLI::App* append = app.add_subcommand("append", "Add strings at the end of an existing table");
    AddFile(append, options.get());
    append->add_option("TEXT", options->texts, std::string("Strings to add (") + kTextHelp + ")")->required();
    AddForce(append, options.get());
    commands.push_back({append, [options] { return RunAppend(*options); }});
}

}  // namespace strtable
