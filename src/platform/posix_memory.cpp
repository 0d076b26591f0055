#include <sys/mman.h>

#include <cstdint>

#include "memory_advice.h"

namespace stringloader {
namespace platform {

namespace {
// The transparent huge page size of x86-64 and arm64 with 4 KiB pages; where pages are larger
// the advice covers fewer pages, never memory outside the block.
const uintptr_t kLargePage = uintptr_t(2) << 20;
}  // namespace

void AdviseLargePages(void* pBlock, size_t nBytes) {
#if defined(MADV_HUGEPAGE)
    if (nBytes < kLargePagesWorthBytes) return;
    const uintptr_t nStart = reinterpret_cast<uintptr_t>(pBlock);
    const uintptr_t nFirst = (nStart + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t nEnd = (nStart + nBytes) & ~(kLargePage - 1);
    if (nFirst >= nEnd) return;
    // A kernel without transparent huge pages refuses the advice: nothing is lost.
    (void)madvise(reinterpret_cast<void*>(nFirst), nEnd - nFirst, MADV_HUGEPAGE);
#else
    (void)pBlock;
    (void)nBytes;
#endif
}

}  // namespace platform
}  // namespace stringloader
