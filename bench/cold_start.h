// Puts the process in the same state before every round of a benchmark, whatever the table's
// size: the heap as a fresh process has it (heap_reset.h) and nothing of the data in the CPU's
// caches. Without the second, a table of 100,000 strings (11 MB in memory) is read from the
// last-level cache round after round while one of 1,000,000 comes from main memory, and the
// ratio of the two measures the cache, not the code.
#ifndef STRINGLOADER_BENCH_COLD_START_H
#define STRINGLOADER_BENCH_COLD_START_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "heap_reset.h"

namespace bench {

inline void EvictCaches() {
    // Twice the largest cache the CPU reports, and no less than 64 MiB.
    static std::vector<uint8_t> s_sweep = [] {
        size_t nLargest = 0;
        for (const auto& cache : benchmark::CPUInfo::Get().caches) {
            nLargest = std::max(nLargest, static_cast<size_t>(cache.size));
        }
        return std::vector<uint8_t>(std::max<size_t>(2 * nLargest, size_t(64) << 20), 1);
    }();
    uint64_t nSum = 0;
    for (size_t i = 0; i < s_sweep.size(); i += 64) nSum += s_sweep[i]++;
    benchmark::DoNotOptimize(nSum);
}

inline void StartCold() {
    ResetHeap();
    EvictCaches();
}

}  // namespace bench

#endif
