/*
 * Turns a table into text of a chosen format and back. An export checks its options, loads the
 * table and perhaps a reference, converts everything in memory and then opens the output. An
 * import reads its whole input, converts it, and saves the table if that succeeded and gave at
 * least one string. The converters gather problems in a list for Report to print, but their return
 * value, not the list, tells whether they succeeded.
 */
#include "exchange_commands.h"

#include <cstdio>

#include "commands.h"
#include "exchange/csv_format.h"
#include "exchange/json_format.h"
#include "exchange/po_format.h"
#include "file_bytes.h"
#include "output.h"
#include "table_io.h"

namespace strtable {

namespace {

// More problems than this are summed up in one line.
constexpr size_t kMaxReported = 20;

void Report(const std::string& inputName, const Problems& problems) {
    for (size_t i = 0; i < problems.size() && i < kMaxReported; ++i)
        ReportError(problems[i].line != 0 ? inputName + ":" + std::to_string(problems[i].line) : inputName,
                    problems[i].reason);
    if (problems.size() > kMaxReported)
        ReportError(inputName, std::to_string(problems.size() - kMaxReported) + " more problems");
}

// Each string is followed by a line feed, the last one included. A lone surrogate is reported but
// does not stop the export.
std::string LinesText(const std::string& file, const Strings& strings) {
    std::string out;
    for (size_t i = 0; i < strings.size(); ++i) {
        size_t lone = 0;
        out += UnitsToUtf8(strings[i], &lone) + "\n";
        if (lone > 0)
            ReportError(file, "string " + std::to_string(i) + " holds a lone surrogate, written as U+FFFD");
    }
    return out;
}

// The name a PO header gives the table: its file name without the directories.
std::string TableName(const std::string& file) {
    // Either kind of slash ends the directory part, and a name without one is returned whole.
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool WriteOutput(const std::string& output, const std::string& bytes) {
    if (output.empty() || output == "-") {
        Print(bytes);
        return FinishOutput();
    }
    // Mode wb empties an existing file at once, so this must stay behind the conversion. Binary
    // mode also keeps Windows from turning line feeds into CR LF.
    std::FILE* pFile = std::fopen(output.c_str(), "wb");
    bool written = pFile != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    // fclose writes out what is still buffered, so a full disk may show up only here. It stands
    // first in the condition so that the file is closed after a short write too.
    if (pFile != nullptr) written = std::fclose(pFile) == 0 && written;
    if (!written) ReportError(output, WriteFailureReason(output));
    return written;
}

}  // namespace

void AddExportOptions(CLI::App* pExport, ExportOptions* pOptions) {
    pExport->add_option("--format", pOptions->format, "lines (the default), json, csv or po")
        ->check(CLI::IsMember({"lines", "json", "csv", "po"}));
    pExport->add_option("--reference", pOptions->reference,
                        "csv, po: the table in the source language (po: each entry's msgid)")
        ->type_name("REF");
    pExport->add_option("-o,--output", pOptions->output, "Write to OUT instead of standard output (-: standard output)")
        ->type_name("OUT");
    pExport->add_flag("--excel", pOptions->excel, "csv: start with the UTF-8 byte order mark spreadsheets look for");
}

void AddFormatImportOptions(CLI::App* pImport, FormatImportOptions* pOptions) {
    pImport->add_option("--format", pOptions->format, "lines (the default), json, csv or po")
        ->check(CLI::IsMember({"lines", "json", "csv", "po"}));
    pImport->add_flag("--refuse-fuzzy", pOptions->refuseFuzzy,
                      "po: refuse fuzzy entries instead of taking them and naming each");
}

int RunFormatExport(const ExportOptions& options) {
    const bool csv = options.format == "csv", po = options.format == "po";
    // Option errors are settled before a file is read, so a wrong option is a usage error even
    // when the table does not exist.
    if (!options.reference.empty() && !csv && !po) {
        ReportError("--reference", "only csv and po have a place for a reference table");
        return kUsage;
    }
    if (options.excel && !csv) {
        ReportError("--excel", "only for csv");
        return kUsage;
    }
    Strings strings, reference;
    if (!LoadOrReport(options.file, &strings)) return kFailed;
    // Null, not an empty table, is what tells the writers that no reference was given.
    const Strings* pReference = nullptr;
    if (!options.reference.empty()) {
        if (!LoadOrReport(options.reference, &reference)) return kFailed;
        pReference = &reference;
        // Unequal lengths are reported but do not stop the export.
        if (reference.size() != strings.size())
            ReportError(options.file, "holds " + std::to_string(strings.size()) + " strings, the reference " +
                                          options.reference + " " + std::to_string(reference.size()));
    }
    std::string bytes;
    Problems problems;
    if (options.format == "lines") {
        bytes = LinesText(options.file, strings);
    } else if (options.format == "json") {
        bytes = WriteJson(strings);
    } else if (csv ? !WriteCsv(strings, pReference, options.excel, &bytes, &problems)
                   : !WritePo(strings, pReference, TableName(options.file), &bytes, &problems)) {
        Report(options.file, problems);
        ReportError(options.output.empty() || options.output == "-" ? "standard output" : options.output,
                    "nothing written");
        return kFailed;
    }
    return WriteOutput(options.output, bytes) ? kSuccess : kFailed;
}

int RunFormatImport(const FormatImportOptions& options) {
    Bytes raw;
    std::string reason;
    const bool fromStandardInput = options.input.empty() || options.input == "-";
    const std::string inputName = fromStandardInput ? std::string("standard input") : options.input;
    if (!(fromStandardInput ? ReadStandardInput(&raw, &reason) : ReadFileBytes(options.input, &raw, &reason))) {
        ReportError(inputName, reason);
        return kFailed;
    }
    if (options.refuseFuzzy && options.format != "po") {
        ReportError("--refuse-fuzzy", "only po has fuzzy entries");
        return kUsage;
    }
    // Copied by range, so zero bytes in the input survive.
    const std::string bytes(raw.begin(), raw.end());
    Strings strings;
    Problems problems, notes;
    // The option check admits four names and the caller handles lines itself, so the last arm is
    // po.
    const bool read = options.format == "json" ? ReadJson(bytes, &strings, &problems)
                    : options.format == "csv"  ? ReadCsv(bytes, &strings, &problems)
                                               : ReadPo(bytes, options.refuseFuzzy, &strings, &problems, &notes);
    // Printed whether or not the read succeeded; of the three readers, ReadPo alone is given notes
    // to fill.
    Report(inputName, notes);
    if (!read) {
        Report(inputName, problems);
        ReportError(options.file, "nothing written: " + inputName + " is not a table in " + options.format);
        return kFailed;
    }
    // An input without strings counts as a failure, so an empty result does not reach
    // SaveOrReport.
    if (strings.empty()) {
        ReportError(options.file, "nothing written: " + inputName + " holds no strings");
        return kFailed;
    }
    return SaveOrReport(options.file, strings) ? kSuccess : kFailed;
}

}  // namespace strtable
