#include "report/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "system/system.h"

namespace strtable {

namespace {

// Where the process started, as near as the tool can tell: before main, with its statics.
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

std::chrono::milliseconds Delay() {
    const char* pAfter = std::getenv("STRTABLE_PROGRESS_AFTER");
    char* pEnd = nullptr;
    const long after = pAfter != nullptr ? std::strtol(pAfter, &pEnd, 10) : -1;
    return std::chrono::milliseconds(pAfter != nullptr && *pAfter != '\0' && *pEnd == '\0' && after >= 0 ? after : 1000);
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
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (now < m_next) return;
    m_next = now + std::chrono::milliseconds(200);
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
