// Replaces every global operator new and delete. Throwing forms throw std::bad_alloc when a
// request is refused, nothrow forms return null, as the library's callers expect.
#include "allocation_plan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocation {

namespace {

// Asks the plan first, so a refused request never reaches malloc. A block is noted only once
// malloc has delivered it, which keeps the count of blocks in step with Give.
void* Take(std::size_t size) {
    if (Refuse()) return nullptr;
    // malloc(0) may return null, which callers here would take for a refusal, while operator new
    // must return a usable address even for size zero.
    if (size == 0) size = 1;
    void* p = std::malloc(size);
    if (p != nullptr) NoteTaken();
    return p;
}

// Deleting null is legal and is not counted, otherwise the frees would outnumber the blocks handed
// out.
void Give(void* p) {
    if (p == nullptr) return;
    NoteGiven();
    std::free(p);
}

// An over-aligned block: one plain block with room to align, its start kept just below the
// address handed out (no aligned allocator is common to every platform).
void* TakeAligned(std::size_t size, std::size_t alignment) {
    // With 8-byte pointers, size 100 and alignment 64 this asks for 172 bytes. For a block at
    // 0x1010, start is 0x1018, the address handed out is 0x1040 and the block's own address is
    // kept at 0x1038.
    void* pBlock = Take(size + alignment + sizeof(void*));
    if (pBlock == nullptr) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(pBlock) + sizeof(void*);
    void** pAligned = reinterpret_cast<void**>((start + alignment - 1) / alignment * alignment);
    pAligned[-1] = pBlock;
    return pAligned;
}

// Reads the address that TakeAligned stored just below p. A block from plain Take has no such
// slot, so it must never come here.
void GiveAligned(void* p) {
    if (p != nullptr) Give(static_cast<void**>(p)[-1]);
}

// A refusal by the plan and a real lack of memory both arrive as null and leave as the same
// exception.
void* TakeOrThrow(std::size_t size) {
    void* p = Take(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* TakeAlignedOrThrow(std::size_t size, std::size_t alignment) {
    void* p = TakeAligned(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

}  // namespace allocation

using allocation::Give;
using allocation::GiveAligned;
using allocation::Take;
using allocation::TakeAligned;
using allocation::TakeAlignedOrThrow;
using allocation::TakeOrThrow;

// The whole set is replaced together: a block from one of these operators must come back through a
// matching delete below, or the counts and the aligned layout would no longer fit.
void* operator new(std::size_t size) { return TakeOrThrow(size); }
void* operator new[](std::size_t size) { return TakeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new(std::size_t size, std::align_val_t a) { return TakeAlignedOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
    return TakeAlignedOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return TakeAligned(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return TakeAligned(size, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
// The sized forms ignore the size, since free does not need it.
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
// Aligned deletes must take the other road, because the address they get is not the one malloc
// returned.
void operator delete(void* p, std::align_val_t) noexcept { GiveAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { GiveAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { GiveAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { GiveAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { GiveAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { GiveAligned(p); }
