#include "report/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "system/system.h"

namespace strtable {

namespace {

// Where the process started, as near as the tool can tell: before main, with its statics.
const uint64_t g_start = ClockMilliseconds();

// STRTABLE_PROGRESS_AFTER when it is a decimal number of milliseconds, else a second.
uint64_t Delay() {
    const char* pAfter = std::getenv("STRTABLE_PROGRESS_AFTER");
    if (pAfter == nullptr || *pAfter == '\0') return 1000;
    uint64_t after = 0;
    for (const char* p = pAfter; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || after > 86400000) return 1000;
        after = after * 10 + static_cast<uint64_t>(*p - '0');
    }
    return after;
}

}  // namespace

Progress::Progress(const std::string& job) : m_job(job), m_on(IsTerminal(stderr)), m_next(g_start + Delay()) {}

// Spaces over the last line rather than a terminal's escapes, which a Windows console may not take.
Progress::~Progress() {
    if (m_width == 0) return;
    const std::string clear = "\r" + std::string(m_width, ' ') + "\r";
    WriteText(stderr, clear.data(), clear.size());
}

void Progress::Draw(uint64_t done, uint64_t total, const char* pUnit) {
    const uint64_t now = ClockMilliseconds();
    if (now < m_next) return;
    m_next = now + 200;
    std::string line = "strtable: " + m_job + ": " + std::to_string(done);
    if (total > 0) line += " of " + std::to_string(total);
    line += std::string(" ") + pUnit;
    if (total > 0) line += " (" + std::to_string(done * 100 / total) + "%)";
    const size_t width = line.size();
    if (width < m_width) line += std::string(m_width - width, ' ');
    line = "\r" + line;
    if (WriteText(stderr, line.data(), line.size())) m_width = std::max(m_width, width);
    std::fflush(stderr);
}

}  // namespace strtable
