// The allocator of the allocation sweep: every block is counted, and the Nth allocation after
// Arm fails (once, or that one and every later one) on the arming thread. Replaced global
// operators carry it out (counting_allocator.cpp); where a sanitizer owns those, the library's
// allocation seam and the sanitizer's hooks do (seam_allocator.cpp).
#ifndef STRINGLOADER_COUNTING_ALLOCATOR_H
#define STRINGLOADER_COUNTING_ALLOCATOR_H

#include <cstdint>

namespace allocation {

enum class EFailure { kOnce, kFromThenOn };

struct SCounts {
    uint64_t m_nAllocations;  // blocks handed out
    uint64_t m_nFrees;        // non-null blocks given back
    uint64_t m_nAttempts;     // requests since Arm, failed ones included
    uint64_t m_nFailed;       // requests refused since Arm
};

// From now on the nth request (counted from 1) fails; 0 counts without failing.
void Arm(uint64_t n, EFailure failure);
void Disarm();
SCounts Counts();
// Blocks handed out and not yet given back, over the whole process.
int64_t Live();

}  // namespace allocation

#endif
