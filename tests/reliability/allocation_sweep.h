// The sweep of every allocation an operation makes: one run with the Nth request refused,
// and the runs of n = 1, 2, ... until one refuses nothing.
#ifndef STRINGLOADER_ALLOCATION_SWEEP_H
#define STRINGLOADER_ALLOCATION_SWEEP_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "table_support.h"

namespace allocation_sweep {

using allocation::EFailure;

struct SRun {
    uint32_t m_nResult = 0;
    bool m_bEscaped = false;   // an exception left the library
    int64_t m_nNet = 0;        // blocks gained over the window
    uint64_t m_nFailed = 0;    // requests refused
};

template <class Operation>
inline SRun RunArmed(uint64_t n, EFailure failure, Operation operation) {
    SRun run;
    const int64_t before = allocation::Live();
    allocation::Arm(n, failure);
    try {
        run.m_nResult = operation();
    } catch (...) {
        run.m_bEscaped = true;
    }
    allocation::Disarm();
    run.m_nNet = allocation::Live() - before;
    run.m_nFailed = allocation::Counts().m_nFailed;
    return run;
}

// Calls step(n, failure) for n = 1, 2, ... until a run refuses nothing, in both modes.
// Returns the allocation points of the operation (the same in both modes).
template <class Step>
inline uint64_t Sweep(const std::string& label, Step step) {
    uint64_t points = 0;
    for (EFailure failure : {EFailure::kOnce, EFailure::kFromThenOn}) {
        SCOPED_TRACE(label + (failure == EFailure::kOnce ? ", once" : ", from then on"));
        uint64_t n = 1;
        while (step(n, failure)) {
            ++n;
            if (n > 10000 || ::testing::Test::HasFatalFailure()) break;
        }
        points = n - 1;
    }
    std::printf("allocation sweep: %s: %llu points\n", label.c_str(), static_cast<unsigned long long>(points));
    return points;
}

// Blocks live at the start of a step, to be live again at its end. A failure recorded in
// between keeps its message alive, so the balance is checked only while there is none.
class CBalance {
public:
    CBalance() : m_nLive(allocation::Live()), m_nParts(Parts()) {}
    void Check(uint64_t n) const {
        if (Parts() == m_nParts) {
            EXPECT_EQ(m_nLive, allocation::Live()) << "n=" << n;
        }
    }

private:
    static int Parts() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }
    int64_t m_nLive;
    int m_nParts;
};

// An armed Save(9) of strings by a new loader of name: no exception, 0 when a request was
// refused and 9 when none was, no block gained, the list kept. True when one was refused.
inline bool ArmedSave(const WString& name, const std::vector<WString>& strings, uint64_t n, EFailure failure) {
    CLoaderHandle loader(name);
    loader.SetStrings(strings);
    const SRun run = RunArmed(n, failure, [&] { return loader->Save(9); });
    const bool bHit = run.m_nFailed != 0;
    EXPECT_FALSE(run.m_bEscaped);
    EXPECT_EQ(bHit ? 0u : 9u, run.m_nResult) << "n=" << n;
    EXPECT_EQ(0, run.m_nNet) << "n=" << n;
    EXPECT_EQ(strings, Strings(*loader.Get()));
    return bHit;
}

}  // namespace allocation_sweep

#endif
