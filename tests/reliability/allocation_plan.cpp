/*
 * Numbers the requests of an armed thread to pick those that fail, while atomic totals follow the
 * blocks of all threads. Arm resets the thread's counters; Disarm leaves them, so Counts can still
 * be read after the window.
 */
#include "allocation_plan.h"

#include <atomic>

namespace allocation {

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_frees{0};

// Only the thread that armed the plan sees it.
thread_local bool t_armed = false;
thread_local uint64_t t_failAt = 0;
thread_local EFailure t_failure = EFailure::kOnce;
thread_local uint64_t t_attempts = 0;
thread_local uint64_t t_failed = 0;

}  // namespace

bool Refuse() {
    if (!t_armed) return false;
    const uint64_t n = ++t_attempts;
    // With n = 3, kOnce refuses request 3 alone, kFromThenOn 3, 4, 5 and on; n = 0 only counts.
    const bool bRefuse = t_failAt != 0 && (n == t_failAt || (t_failure == EFailure::kFromThenOn && n > t_failAt));
    if (bRefuse) ++t_failed;
    return bRefuse;
}

void NoteTaken() {
    ++g_live;
    ++g_allocations;
}

void NoteGiven() {
    --g_live;
    ++g_frees;
}

void Arm(uint64_t n, EFailure failure) {
    t_failAt = n;
    t_failure = failure;
    t_attempts = 0;
    t_failed = 0;
    t_armed = true;
}

void Disarm() { t_armed = false; }

SCounts Counts() { return {g_allocations.load(), g_frees.load(), t_attempts, t_failed}; }

int64_t Live() { return g_live.load(); }

}  // namespace allocation
