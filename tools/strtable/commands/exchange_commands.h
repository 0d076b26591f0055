// The exchange formats by name, for export and import: JSON, CSV and gettext PO beside lines.
#ifndef STRTABLE_EXCHANGE_COMMANDS_H
#define STRTABLE_EXCHANGE_COMMANDS_H

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "table/table.h"

namespace strtable {

// The formats this strtable reads and writes: lines, json, and csv and po where it was built
// with them.
std::vector<std::string> Formats();
// Them in words after the first, "lines (the default), json, csv or po"; others the formats'
// own names in capitals ("JSON, CSV or a PO file").
std::string FormatWords(const std::string& first, bool names = false);
// --format's check: one of Formats().
CLI::Validator FormatValidator();

// What export writes of file's strings in json, csv or po; false after reporting why it cannot.
bool FormatTable(const std::string& format, const std::string& file, const Strings& strings,
                 const Strings* pReference, bool excel, std::string* pBytes);

// What import reads from json, csv or po input; false after reporting every problem with its
// line. Notes (fuzzy entries taken) are reported either way.
bool ReadFormat(const std::string& format, const std::string& inputName, const std::string& bytes,
                bool refuseFuzzy, Strings* pStrings);

// To the file, replaced as a table save replaces one, or to standard output for "" and "-";
// false after reporting why not, the file then as it was. A file that is one of the tables read
// (by any link) is refused, so an export never overwrites its source.
bool WriteOutput(const std::string& output, const std::string& bytes, const std::vector<std::string>& readPaths);

}  // namespace strtable

#endif
