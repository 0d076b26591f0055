// A table as CSV (RFC 4180): a header row, then index,string (and reference) a record, in UTF-8.
#ifndef STRTABLE_CSV_FORMAT_H
#define STRTABLE_CSV_FORMAT_H

#include <string>

#include "exchange/exchange.h"

namespace strtable {

// Whether this strtable was built with CSV (a Windows build is not: Debian has no mingw-w64 build
// of its library).
bool CsvBuilt();

// A record for each of the table's strings, with the reference's string at the same index as a
// third column when pReference is given (empty where it holds none). byteOrderMark starts the
// file with the UTF-8 mark spreadsheets look for. False, writing nothing, when a string holds
// what UTF-8 cannot.
bool WriteCsv(const Strings& strings, const Strings* pReference, bool byteOrderMark, std::string* pOut,
              Problems* pProblems);

// The strings of the index and string columns, found by the header row; other columns are left
// alone. Every index from 0 up must be there once, each string text a table can hold.
bool ReadCsv(const std::string& bytes, Strings* pStrings, Problems* pProblems);

}  // namespace strtable

#endif
