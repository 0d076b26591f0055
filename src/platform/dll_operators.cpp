// The global allocation operators of a Windows DLL of the library. The C++ runtime is linked into
// the DLL, so these replace its own for the DLL's code alone; blocks come from and go back to the
// C runtime's malloc and free, as the runtime's own operators do, so a block still pairs with
// the host's delete[]. Failing never throws here: a thread's first exception needs memory of its
// own (the runtime's emulated thread-local state), and with none left the runtime aborts the
// process. The nothrow forms, which the allocation seam calls, return null at once.
//
// Only a chain's nodes come from the throwing form, and the library sets each node's memory
// aside first (memory::SetAsideNode), so that form takes it from there and does not fail. It
// throws only for a request no one set aside.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <list>
#include <new>

#include "StringLoader.h"
#include "memory/allocation.h"

namespace stringloader {
namespace {

static_assert(sizeof(std::_List_node<CStringList::Chain::value_type>) == memory::kNodeBytes,
              "a set-aside block is one chain node");

// A slot holds its block from the set-aside to the node's allocation, a few steps later: one
// slot for each thread between those steps.
const size_t kSetAsideSlots = 64;
std::atomic<void*> g_apSetAside[kSetAsideSlots];

bool SetAsideNode() {
    void* const pBlock = std::malloc(memory::kNodeBytes);
    if (pBlock == nullptr) return false;
    for (std::atomic<void*>& slot : g_apSetAside) {
        void* pEmpty = nullptr;
        if (slot.load(std::memory_order_relaxed) == nullptr &&
            slot.compare_exchange_strong(pEmpty, pBlock, std::memory_order_release, std::memory_order_relaxed)) {
            return true;
        }
    }
    // Every slot taken: the node takes its chance with malloc, as a host's copy of a chain does.
    std::free(pBlock);
    return true;
}

void* TakeSetAsideNode() {
    for (std::atomic<void*>& slot : g_apSetAside) {
        if (slot.load(std::memory_order_relaxed) == nullptr) continue;
        void* const pBlock = slot.exchange(nullptr, std::memory_order_acquire);
        if (pBlock != nullptr) return pBlock;
    }
    return nullptr;
}

// Before any of the DLL's code can run: the runtime constructs statics at the DLL's load.
const bool g_bInstalled = [] {
    memory::g_pSetAsideNode.store(&SetAsideNode, std::memory_order_relaxed);
    return true;
}();

inline void* Take(std::size_t nBytes) { return std::malloc(nBytes == 0 ? 1 : nBytes); }

void* TakeOrThrow(std::size_t nBytes) {
    void* const pBlock = Take(nBytes);
    if (pBlock == nullptr) throw std::bad_alloc();
    return pBlock;
}

void* TakeNodeOrThrow(std::size_t nBytes) {
    if (nBytes == memory::kNodeBytes) {
        if (void* const pBlock = TakeSetAsideNode()) return pBlock;
    }
    return TakeOrThrow(nBytes);
}

}  // namespace
}  // namespace stringloader

void* operator new(std::size_t nBytes) { return stringloader::TakeNodeOrThrow(nBytes); }
void* operator new[](std::size_t nBytes) { return stringloader::TakeOrThrow(nBytes); }
void* operator new(std::size_t nBytes, const std::nothrow_t&) noexcept { return stringloader::Take(nBytes); }
void* operator new[](std::size_t nBytes, const std::nothrow_t&) noexcept { return stringloader::Take(nBytes); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
