#include "report/report.h"

#include <cstdio>

namespace strtable {

void ReportError(const std::string& subject, const std::string& reason) {
    std::fprintf(stderr, "strtable: %s: %s\n", subject.c_str(), reason.c_str());
}

}  // namespace strtable
