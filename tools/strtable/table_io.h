// Loading and saving tables, always through the library.
#ifndef STRTABLE_TABLE_IO_H
#define STRTABLE_TABLE_IO_H

#include <string>
#include <vector>

#include "utf.h"

namespace strtable {

typedef std::vector<Units> Strings;

// False with the reason in words when the library cannot load the file.
bool LoadTable(const std::string& name, Strings* pStrings, std::string* pReason);

// False with the reason in words when the library cannot save the strings as the file.
bool SaveTable(const std::string& name, const Strings& strings, std::string* pReason);

// Loads or reports "strtable: NAME: reason" on standard error.
bool LoadOrReport(const std::string& name, Strings* pStrings);
bool SaveOrReport(const std::string& name, const Strings& strings);

void ReportError(const std::string& subject, const std::string& reason);

// True when the table has a string at index; otherwise reports that it has not.
bool IndexOrReport(const std::string& name, size_t index, const Strings& strings);

}  // namespace strtable

#endif
