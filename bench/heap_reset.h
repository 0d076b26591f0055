// Returns freed memory to a clean state between benchmark rounds. A round that frees a whole
// table leaves the allocator's free lists in scrambled order; without this, each later round
// allocates from ever more scattered memory and measures the allocator's history, not the code.
#ifndef STRINGLOADER_BENCH_HEAP_RESET_H
#define STRINGLOADER_BENCH_HEAP_RESET_H

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bench {

inline void ResetHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);  // merges the freed chunks and gives the pages back
#endif
}

}  // namespace bench

#endif
