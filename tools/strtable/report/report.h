// Errors and warnings on standard error, as "strtable: SUBJECT: reason".
#ifndef STRTABLE_REPORT_H
#define STRTABLE_REPORT_H

#include <string>

namespace strtable {

void ReportError(const std::string& subject, const std::string& reason);

}  // namespace strtable

#endif
