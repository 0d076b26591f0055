// What the programs a benchmark runs in fresh processes share: the clock, the table file's bytes
// as a plain table lays them out, and the one line each prints.
#ifndef STRINGLOADER_BENCH_FRESH_TABLE_H
#define STRINGLOADER_BENCH_FRESH_TABLE_H

#include <time.h>

#include <cstdint>
#include <cstdio>

namespace fresh {

// The time this thread has run, in the processor or in the kernel for it (page faults included):
// what a load costs, whatever else the machine is doing meanwhile.
inline double NowMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The unit at index of UTF-16LE text, read byte by byte as the library reads it.
inline uint32_t UnitAt(const uint8_t* pText, size_t index) {
    return static_cast<uint32_t>(pText[2 * index]) | (static_cast<uint32_t>(pText[2 * index + 1]) << 8);
}

// Space, tab, CR and LF separate strings; every unit above space is part of one.
inline bool IsSeparator(uint32_t unit) { return unit == 0x20 || unit == 0x09 || unit == 0x0D || unit == 0x0A; }

// Milliseconds and the number of strings, for the driver (fresh_rounds.py).
inline int Report(double nMs, size_t nStrings) {
    std::printf("%.6f %zu\n", nMs, nStrings);
    return 0;
}

}  // namespace fresh

#endif
