// Errors and warnings on standard error, as "strtable: SUBJECT: reason".
#ifndef STRTABLE_REPORT_H
#define STRTABLE_REPORT_H

#include <string>

namespace strtable {

void ReportError(const std::string& subject, const std::string& reason);

// The file a command works on now, named in the one report of memory running out, which may
// come from anywhere: the command's first file, then each table as it is opened.
void NoteSubject(const std::string& subject);
// "strtable: SUBJECT: out of memory" with what memory it can still get: a reserve taken at
// the start is given back first.
void ReportOutOfMemory();
// At the start, while memory is there: the reserve, and what the thread needs to throw bad_alloc.
void ReserveMemoryForReport();

}  // namespace strtable

#endif
