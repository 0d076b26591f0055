// What the programs a benchmark runs in fresh processes share: the clock, the table file's bytes
// as a plain table lays them out, and the one line each prints.
#ifndef STRINGLOADER_BENCH_FRESH_TABLE_H
#define STRINGLOADER_BENCH_FRESH_TABLE_H

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace fresh {

inline double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
