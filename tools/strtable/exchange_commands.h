// export and import in the exchange formats: JSON, CSV and gettext PO beside UTF-8 lines.
#ifndef STRTABLE_EXCHANGE_COMMANDS_H
#define STRTABLE_EXCHANGE_COMMANDS_H

#include <string>

#include <CLI/CLI.hpp>

namespace strtable {

struct ExportOptions {
    std::string file;
    std::string format = "lines";
    std::string reference;  // a table: the source language, for csv and po
    std::string output;     // empty or "-": standard output
    bool excel = false;     // csv: a UTF-8 byte order mark first
};

struct FormatImportOptions {
    std::string file;
    std::string format = "lines";
    std::string input;      // empty or "-": standard input
    bool refuseFuzzy = false;
};

void AddExportOptions(CLI::App* pExport, ExportOptions* pOptions);
void AddFormatImportOptions(CLI::App* pImport, FormatImportOptions* pOptions);

int RunFormatExport(const ExportOptions& options);
// Every format but lines, which import reads itself.
int RunFormatImport(const FormatImportOptions& options);

}  // namespace strtable

#endif
