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
// third column when pReference is given (empty where it holds none); records run to the longer
// of the two, the string empty where the table holds none. byteOrderMark starts the file with
// the UTF-8 mark spreadsheets look for. False, writing nothing, when a string holds what UTF-8
// cannot. The text goes to sink in pieces, so that it is never held whole.
bool WriteCsv(const Views& strings, const Views* pReference, bool byteOrderMark, const TextSink& sink,
              Problems* pProblems);
inline bool WriteCsv(const Views& strings, const Views* pReference, bool byteOrderMark, std::string* pOut,
                     Problems* pProblems) {
    return GatherText([&](const TextSink& sink) { return WriteCsv(strings, pReference, byteOrderMark, sink, pProblems); },
                      pOut);
}
inline bool WriteCsv(const Strings& strings, const Strings* pReference, bool byteOrderMark, std::string* pOut,
                     Problems* pProblems) {
    const Views reference = pReference != nullptr ? ViewsOf(*pReference) : Views();
    return WriteCsv(ViewsOf(strings), pReference != nullptr ? &reference : nullptr, byteOrderMark, pOut, pProblems);
}

// The strings of the index and string columns, found by the header row (each named once); other
// columns are left alone, but for a reference column, whose string is taken where the string is
// empty. Every index from 0 up must be there once, each string text a table can hold.
bool ReadCsv(const std::string& bytes, Strings* pStrings, Problems* pProblems);

}  // namespace strtable

#endif
