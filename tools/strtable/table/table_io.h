// Loading and saving tables, always through the library, with errors reported as
// "strtable: NAME: reason" on standard error.
#ifndef STRTABLE_TABLE_IO_H
#define STRTABLE_TABLE_IO_H

#include <string>
#include <vector>

#include "table/table.h"
#include "text/utf.h"

namespace strtable {

// A copy of every string; false with the reason in words when the library cannot load the file.
bool LoadTable(const std::string& name, Strings* pStrings, std::string* pReason);

// False with the reason in words when the library cannot save the strings as the file.
bool SaveTable(const std::string& name, const Strings& strings, std::string* pReason);

bool LoadOrReport(const std::string& name, Strings* pStrings);
bool SaveOrReport(const std::string& name, const Strings& strings);
bool LoadOrReport(const std::string& name, Table* pTable);
bool SaveOrReport(Table* pTable);

// Before writing what was loaded: true when the table reads back as stored. Otherwise it
// reports why, and with force proceeds after saying what the save changes.
bool ReadsBackOrReport(const Table& table, bool force);

// True when the table has a string at index; otherwise reports that it has not.
bool IndexOrReport(const std::string& name, size_t index, size_t count);

}  // namespace strtable

#endif
