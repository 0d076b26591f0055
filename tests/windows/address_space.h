// A process's address space filled: every block that still fits reserved, largest first, but for
// one region of a chosen size kept free. What the process then allocates comes from that region
// alone (and from what its heaps already hold), whatever the machine's memory.
#ifndef STRINGLOADER_ADDRESS_SPACE_H
#define STRINGLOADER_ADDRESS_SPACE_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace address_space {

const size_t kGranularity = size_t(64) << 10;

// Reserves all of hProcess's free address space but one region of at least nLeft bytes.
// Returns the bytes reserved.
inline uint64_t ReserveAllBut(HANDLE hProcess, size_t nLeft) {
    const size_t nKept = (nLeft + kGranularity - 1) / kGranularity * kGranularity;
    uint64_t nReserved = 0;
    char* pRegion = nullptr;  // the smallest block that holds the kept region
    size_t nRegion = 0;
    for (size_t nBlock = sizeof(void*) == 8 ? size_t(1) << 40 : size_t(1) << 30; nBlock >= kGranularity; nBlock /= 2) {
        while (void* const p = VirtualAllocEx(hProcess, nullptr, nBlock, MEM_RESERVE, PAGE_NOACCESS)) {
            nReserved += nBlock;
            if (nBlock >= nKept && (pRegion == nullptr || nBlock < nRegion)) {
                pRegion = static_cast<char*>(p);
                nRegion = nBlock;
            }
        }
    }
    if (pRegion != nullptr && nKept != 0) {
        VirtualFreeEx(hProcess, pRegion, 0, MEM_RELEASE);
        nReserved -= nRegion;
        if (nRegion > nKept &&
            VirtualAllocEx(hProcess, pRegion + nKept, nRegion - nKept, MEM_RESERVE, PAGE_NOACCESS) != nullptr) {
            nReserved += nRegion - nKept;
        }
    }
    return nReserved;
}

}  // namespace address_space

#endif
