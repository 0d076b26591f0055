// Replaces every global operator new and delete. Throwing forms throw std::bad_alloc when a
// request is refused, nothrow forms return null, as the library's callers expect.
#include "allocation_plan.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation {

namespace {

void* Take(std::size_t size, std::size_t alignment) {
    if (Refuse()) return nullptr;
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (::posix_memalign(&p, alignment, size) != 0) {
        p = nullptr;
    }
    if (p != nullptr) NoteTaken();
    return p;
}

void Give(void* p) {
    if (p == nullptr) return;
    NoteGiven();
    std::free(p);
}

void* TakeOrThrow(std::size_t size, std::size_t alignment) {
    void* p = Take(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace
}  // namespace allocation

using allocation::Give;
using allocation::Take;
using allocation::TakeOrThrow;

namespace {
constexpr std::size_t kPlain = alignof(std::max_align_t);
}

void* operator new(std::size_t size) { return TakeOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return TakeOrThrow(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Take(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Take(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t a) { return TakeOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return TakeOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Take(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Take(size, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
