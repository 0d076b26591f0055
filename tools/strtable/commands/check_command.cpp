// check: for each file its form and count, or what is wrong with it, in lines an editor can jump
// to (FILE:OFFSET: error: ...), in JSON for programs, or the problems alone.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "report/output.h"
#include "table/diagnosis.h"
#include "table/table_io.h"
#include "text/placeholders.h"
#include "text/words.h"

namespace strtable {

namespace {

// Turns each named file into a CheckResult and then renders that result as text or as JSON.
// RunCheck loads the reference once, CheckFile loads and diagnoses one file, and CompareWith adds
// the differences from the reference to the same result. Both renderers and the exit status draw
// on the errors and warnings held there, so a new kind of problem only has to be added to those
// lists. Text goes out file by file, while JSON is gathered and printed once, so that it forms a
// single array.
struct CheckOptions {
    std::vector<std::string> files;
    std::string against;
    bool json = false;
    bool quiet = false;
};

struct CheckError {
    size_t offset;  // kNoOffset where the problem has no place in the file
    std::string message;
};

struct Statistics {
    size_t referenceCount = 0;
    size_t identical = 0;  // the same string as the reference at that index: likely untranslated
    size_t mismatches = 0;  // placeholders that take other arguments
};

// A loaded result can still hold errors, because CompareWith adds its own after loaded is set. The
// statistics stay zero unless that comparison ran.
struct CheckResult {
    std::string file;
    Form form = Form::Encoded;
    bool loaded = false;
    bool counted = false;  // the count is known: loaded, or every string loads despite the errors
    size_t count = 0;
    std::vector<CheckError> errors;
    std::vector<InvisibleWarning> warnings;
    Statistics statistics;
};

std::string CountText(size_t count) { return std::to_string(count) + (count == 1 ? " string" : " strings"); }

// FILE's differences from REF: its count, and the placeholders index by index.
void CompareWith(const Table& table, const Strings& reference, const std::string& referenceName, CheckResult* pResult) {
    Statistics& statistics = pResult->statistics;
    statistics.referenceCount = reference.size();
    // A different count is one error and does not end the comparison: with 3 strings against 5,
    // indexes 0 to 2 are still compared.
    if (table.Count() != reference.size())
        pResult->errors.push_back({kNoOffset, CountText(table.Count()) + ", " + referenceName + " holds " +
                                                  CountText(reference.size())});
    size_t i = 0;
    for (const CFixedString* pElement : table.Elements()) {
        // Keeps reference[i] in range when the table is the longer one: with 5 strings against 3,
        // the loop stops at i = 3.
        if (i >= reference.size()) break;
        const UnitsView text = Table::TextOf(pElement);
        if (text == UnitsView(reference[i])) ++statistics.identical;
        const std::vector<Placeholder> mine = FindPlaceholders(UnitsToUtf8(text));
        const std::vector<Placeholder> theirs = FindPlaceholders(UnitsToUtf8(reference[i]));
        if (!SameArguments(mine, theirs)) {
            // Counts placeholder errors only; the count error above is not part of this number.
            ++statistics.mismatches;
            pResult->errors.push_back({kNoOffset, "string " + std::to_string(i) + ": placeholders " +
                                                      ListPlaceholders(mine) + ", " + referenceName + " has " +
                                                      ListPlaceholders(theirs)});
        }
        ++i;
    }
}

CheckResult CheckFile(const std::string& file, const CheckOptions& options, const Strings& reference) {
    CheckResult result;
    result.file = file;
    result.form = FormOfName(file);
    // Loaded first: a pipe or standard input is read once, into the file that stands for it.
    Table table;
    std::string reason;
    const bool loaded = table.Load(file, &reason);
    // Without a path there is nothing to diagnose, so an empty Diagnosis stands in and the reason
    // given by Load is reported below.
    const Diagnosis diagnosis = table.Path().empty() ? Diagnosis() : DiagnosePath(table.Path(), table.TableForm());
    // The form guessed from the name holds only until the table has a path; from then on the
    // table's own form is reported.
    if (!table.Path().empty()) result.form = table.TableForm();
    // Loading is not enough: a table that loads is still reported when the diagnosis names a
    // problem in it.
    if (!loaded || !diagnosis.problem.empty()) {
        // The diagnosis is preferred because it carries an offset. Load's reason is used only when
        // loading failed and the diagnosis either found nothing or could not read the file itself.
        if (!loaded && (diagnosis.problem.empty() || diagnosis.unreadable))
            result.errors.push_back({kNoOffset, reason});
        else
            result.errors.push_back({diagnosis.offset, diagnosis.problem});
        for (const FurtherProblem& further : diagnosis.further) result.errors.push_back({further.offset, further.problem});
        // Tells the reader that the errors listed above are not the full number.
        if (diagnosis.unshown > 0)
            result.errors.push_back({kNoOffset, Counted(diagnosis.unshown, "more lone surrogate", "more lone surrogates")});
        // Lone surrogates alone leave the count meaningful, so it is kept beside the errors. In
        // the other cases the 0 on the next line means unknown, and counted has to be looked at
        // before count.
        result.counted = loaded && diagnosis.onlySurrogates;
        result.count = result.counted ? table.Count() : 0;
        return result;
    }
    result.loaded = result.counted = true;
    result.count = table.Count();
    // Only a table without a problem gets this far, so a file with load or diagnosis errors shows
    // no warnings and is not compared with the reference.
    result.warnings = diagnosis.warnings;
    if (!options.against.empty()) CompareWith(table, reference, options.against, &result);
    return result;
}

std::string Location(const std::string& file, size_t offset) {
    return offset == kNoOffset ? file : file + ":" + std::to_string(offset);
}

// Quiet drops the summary and the statistics but keeps errors and warnings. The summary depends on
// loaded, not on the absence of errors, so a table whose count differs from the reference prints
// its own form and count first and the error after it.
void PrintText(const CheckResult& r, const CheckOptions& options) {
    std::string out;
    if (r.loaded && !options.quiet) out += r.file + ": " + FormName(r.form) + " table, " + CountText(r.count) + "\n";
    for (const CheckError& p : r.errors) out += Location(r.file, p.offset) + ": error: " + p.message + "\n";
    for (const InvisibleWarning& w : r.warnings)
        out += r.file + ": warning: string " + std::to_string(w.index) + ": " + w.what + "\n";
    if (r.loaded && !options.against.empty() && !options.quiet) {
        const Statistics& s = r.statistics;
        out += r.file + ": " + CountText(r.count) + " against " + CountText(s.referenceCount) + " in " +
               options.against + ": " + std::to_string(s.identical) + " identical (likely untranslated), " +
               std::to_string(s.mismatches) + (s.mismatches == 1 ? " placeholder mismatch\n" : " placeholder mismatches\n");
    }
    Print(out);
}

// Quiet has no effect here. Values that are not known become null instead of a number that could
// be mistaken for a real one.
nlohmann::json ToJson(const CheckResult& r, const CheckOptions& options) {
    nlohmann::json item = {{"file", r.file}, {"form", FormName(r.form)}};
    // Null keeps an unknown count apart from 0, which is the count of an empty table.
    item["strings"] = r.counted ? nlohmann::json(r.count) : nlohmann::json();
    nlohmann::json errors = nlohmann::json::array(), warnings = nlohmann::json::array();
    for (const CheckError& p : r.errors) {
        nlohmann::json error = {{"message", p.message}};
        // Offset 0 is a real place, the start of the file, so an error without a place gets null.
        error["offset"] = p.offset == kNoOffset ? nlohmann::json() : nlohmann::json(p.offset);
        errors.push_back(error);
    }
    for (const InvisibleWarning& w : r.warnings)
        warnings.push_back({{"string", w.index}, {"offset", w.offset}, {"message", w.what}});
    item["errors"] = errors;
    item["warnings"] = warnings;
    // The key is left out altogether when no comparison took place, so zeros under it are real
    // results.
    if (r.loaded && !options.against.empty())
        item["against"] = {{"reference", options.against},
                           {"reference_strings", r.statistics.referenceCount},
                           {"identical", r.statistics.identical},
                           {"placeholder_mismatches", r.statistics.mismatches}};
    return item;
}

int RunCheck(const CheckOptions& options) {
    Strings reference;
    // A reference that cannot be loaded ends the run before any file is checked.
    if (!options.against.empty() && !LoadOrReport(options.against, &reference)) return kFailed;
    bool found = false;
    nlohmann::json all = nlohmann::json::array();
    for (const std::string& file : options.files) {
        const CheckResult result = CheckFile(file, options, reference);
        // Warnings count as well: one invisible character in an otherwise good table gives exit
        // status 1.
        found = found || !result.errors.empty() || !result.warnings.empty();
        if (options.json)
            all.push_back(ToJson(result, options));
        else
            PrintText(result, options);
    }
    // File names and messages may hold bytes that are not valid UTF-8. By default dump throws on
    // those; the replace handler writes U+FFFD in their place.
    if (options.json) Print(all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    // Output that could not be finished fails the command even when nothing was found in the
    // files.
    if (!FinishOutput()) return kFailed;
    return found ? kFailed : kSuccess;
}

}  // namespace

void AddCheckCommand(CLI::App& app, Commands& commands) {
    // CLI11 keeps references to these fields and fills them during parsing, after this function
    // has returned. The copy of the pointer captured by the lambda below keeps them alive until
    // the command runs.
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand("check", "Say for each file its form and count, or what is wrong with it");
    check->add_option("FILE", options->files, "String table files (-: standard input)")->required();
    check->add_option("--against", options->against,
                      "Also require REF's count and, index by index, the same printf-style placeholders; print how "
                      "many strings are identical to REF's")
        ->type_name("REF");
    check->add_flag("--json", options->json, "Print one JSON array with an object for each file");
    check->add_flag("-q,--quiet", options->quiet, "Print the problems only");
    SetFooter(check,
              "For each file a line with its form and count, then FILE:OFFSET: error: ... for what is wrong\n"
              "(FILE: error: ... where it has no place in the file) and FILE: warning: string INDEX: ... for each\n"
              "invisible character inside a string. With --against, errors for a different count and for\n"
              "placeholders that take other arguments, and a line of statistics: strings, identical to REF\n"
              "(likely untranslated), placeholder mismatches. Placeholders are read as the wide printf family\n"
              "of Windows reads them: %s and %c take wide strings and characters, %S and %C narrow ones.\n"
              "Exit status 0 when every file is clean, 1 when something was found.");
    commands.push_back({check, [options] { return RunCheck(*options); }});
}

}  // namespace strtable
