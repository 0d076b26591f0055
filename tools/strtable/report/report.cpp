/*
 * Joins each message into one line first, so that it goes out in one call.
 */
#include "report/report.h"

#include <cstdio>

#include "system/system.h"

namespace strtable {

void ReportError(const std::string& subject, const std::string& reason) {
    const std::string line = "strtable: " + subject + ": " + reason + "\n";
    WriteText(stderr, line.data(), line.size());
}

}  // namespace strtable
