/*
 * Formats each comparison as a table line on standard output and keeps one process-wide count of
 * missed bounds, which main reads after the last row to pick its exit code.
 */
#include "bench_rows.h"

#include <chrono>
#include <cstdio>

namespace bench {
namespace {

// A plain int, so rows must come from one thread.
int g_nFailed = 0;

}  // namespace

double WallNs() {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void Row(const std::string& target, const SSideBySide& times, double nBound) {
    const double nRatio = times.nGetAt / times.nIdeal;
    char measured[64];
    std::snprintf(measured, sizeof measured, "%.2f (%.1f / %.1f ns)", nRatio, times.nGetAt, times.nIdeal);
    // Equality passes: at a bound of 1.5, 150 ns against 100 ns is met.
    const bool bMet = nRatio <= nBound;
    if (!bMet) ++g_nFailed;
    std::printf("| %-58s | %-28s | <= %-6.2g | %-12s |\n", target.c_str(), measured, nBound, bMet ? "met" : "NOT met");
}

void Measured(const std::string& target, const SSideBySide& times) {
    char measured[64];
    std::snprintf(measured, sizeof measured, "%.2f (%.1f / %.1f ns)", times.nGetAt / times.nIdeal, times.nGetAt,
                  times.nIdeal);
    std::printf("| %-58s | %-28s | %-9s | %-12s |\n", target.c_str(), measured, "measured", "measured");
}

int FailedRows() { return g_nFailed; }

}  // namespace bench
