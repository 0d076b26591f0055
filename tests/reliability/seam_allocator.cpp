// The plan carried out where a sanitizer owns the global operators: the library's allocation
// seam refuses the planned request, and the sanitizer's hooks count the blocks live (every
// block, malloc's too). A list node comes from std::allocator, out of the seam's reach: the
// library asks the seam first, so a refused node takes the failed node's path.
#include <cstddef>

#include "allocation_plan.h"
#include "memory/allocation.h"

// The sanitizers' allocator interface (sanitizer/allocator_interface.h, which GCC does not ship).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*pTaken)(const volatile void*, size_t),
                                                         void (*pGiven)(const volatile void*));

namespace allocation {

namespace {

bool RefuseThroughSeam(size_t) { return Refuse(); }

void OnTaken(const volatile void* p, size_t) {
    if (p != nullptr) NoteTaken();
}
void OnGiven(const volatile void* p) {
    if (p != nullptr) NoteGiven();
}

const bool g_bInstalled = [] {
    stringloader::memory::g_pRefuse = &RefuseThroughSeam;
    return __sanitizer_install_malloc_and_free_hooks(&OnTaken, &OnGiven) != 0;
}();

}  // namespace

}  // namespace allocation
