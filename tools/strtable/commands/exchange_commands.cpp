#include "commands/exchange_commands.h"

#include <cstdio>
#include <filesystem>

#include "exchange/csv_format.h"
#include "exchange/json_format.h"
#include "exchange/po_format.h"
#include "report/output.h"
#include "report/report.h"
#include "system/replace_file.h"
#include "system/system.h"
#include "table/file_bytes.h"
#include "table/table_io.h"
#include "text/words.h"

namespace strtable {

namespace {

// More problems than this are summed up in one line.
constexpr size_t kMaxReported = 20;

void ReportProblems(const std::string& subject, const Problems& problems) {
    for (size_t i = 0; i < problems.size() && i < kMaxReported; ++i)
        ReportError(problems[i].line != 0 ? subject + ":" + std::to_string(problems[i].line) : subject,
                    problems[i].reason);
    if (problems.size() > kMaxReported)
        ReportError(subject, Counted(problems.size() - kMaxReported, "more problem", "more problems"));
}

// The name a PO header gives the table: its file name without the directories.
std::string TableName(const std::string& file) {
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

}  // namespace

std::vector<std::string> Formats() {
    std::vector<std::string> formats = {"lines", "json"};
    if (CsvBuilt()) formats.push_back("csv");
    if (PoBuilt()) formats.push_back("po");
    return formats;
}

std::string FormatWords(const std::string& first, bool names) {
    std::vector<std::string> words;
    if (!first.empty()) words.push_back(first);
    for (const std::string& format : Formats()) {
        if (format == "lines") continue;
        if (!names) words.push_back(format);
        else words.push_back(format == "json" ? "JSON" : format == "csv" ? "CSV" : "a PO file");
    }
    std::string out = words.empty() ? std::string() : words[0];
    for (size_t i = 1; i < words.size(); ++i) out += (i + 1 == words.size() ? " or " : ", ") + words[i];
    return out;
}

CLI::Validator FormatValidator() { return CLI::IsMember(Formats()); }

bool FormatTable(const std::string& format, const std::string& file, const Strings& strings,
                 const Strings* pReference, bool excel, std::string* pBytes) {
    if (format == "json") {
        *pBytes = WriteJson(std::vector<UnitsView>(strings.begin(), strings.end()));
        return true;
    }
    Problems problems;
    if (format == "csv" ? WriteCsv(strings, pReference, excel, pBytes, &problems)
                        : WritePo(strings, pReference, TableName(file), pBytes, &problems))
        return true;
    ReportProblems(file, problems);
    ReportError(file, "nothing written: " + format + " cannot hold the table");
    return false;
}

bool ReadFormat(const std::string& format, const std::string& inputName, const std::string& bytes,
                bool refuseFuzzy, Strings* pStrings) {
    Problems problems, notes;
    const bool read = format == "json" ? ReadJson(bytes, pStrings, &problems)
                    : format == "csv"  ? ReadCsv(bytes, pStrings, &problems)
                                       : ReadPo(bytes, refuseFuzzy, pStrings, &problems, &notes);
    ReportProblems(inputName, notes);
    ReportProblems(inputName, problems);
    return read;
}

bool WriteOutput(const std::string& output, const std::string& bytes, const std::vector<std::string>& readPaths) {
    if (output.empty() || output == "-") {
        Print(bytes);
        return FinishOutput();
    }
    for (const std::string& path : readPaths) {
        std::error_code error;
        if (std::filesystem::equivalent(std::filesystem::u8path(path), std::filesystem::u8path(output), error) &&
            !error) {
            ReportError(output, "nothing written: it is a table being read");
            return false;
        }
    }
    ClearLastError();
    std::string reason;
    if (ReplaceFileBytes(output, bytes, &reason)) return true;
    ReportError(output, reason);
    return false;
}

}  // namespace strtable
