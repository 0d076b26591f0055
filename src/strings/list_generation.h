// Counts of the changes that move elements of a list to other indices or free them: emptying or
// destroying a list, and inserting anywhere but at the end. Whoever remembers something of a
// list (a position in it, an index of its elements) remembers the list's count with it, and
// trusts what it remembers only while that count is unchanged. Appends keep every element where
// it is and leave the counts alone.
//
// A list's count is the slot its address falls in, so a list freed and another made at the same
// address see the count the first one raised. Two lists sharing a slot only make each other's
// memories be thrown away early; a list changed elsewhere leaves every other list's alone. The
// process-wide count beside the slots rises with every change, so whoever holds memories can see
// in one load that nothing changed anywhere.
//
// The counts cover the lists of this copy of the container code: a host's own copy counts its
// own changes.
#ifndef STRINGLOADER_LIST_GENERATION_H
#define STRINGLOADER_LIST_GENERATION_H

#include <atomic>
#include <cstddef>
#include <cstdint>

class CStringList;

namespace stringloader {
namespace list_generation {

const size_t kSlots = 1024;

extern std::atomic<uint64_t> g_slots[kSlots];
extern std::atomic<uint64_t> g_any;

inline std::atomic<uint64_t>& SlotOf(const CStringList* pList) {
    // Fibonacci hashing: neighbouring addresses land far apart.
    const uint64_t nAddress = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pList));
    return g_slots[(nAddress * 0x9E3779B97F4A7C15ull) >> 54];
}
static_assert(kSlots == size_t(1) << (64 - 54), "the hash gives one of kSlots slots");

// A slot's count needs no order of its own: a list handed to another thread is handed over with
// the host's own synchronisation, which carries the raised count along; so does the allocator
// when it gives a freed list's memory to a new one. The process-wide count is raised after the
// slot and read with acquire, so whoever sees it raised sees the slot raised too.
inline uint64_t Of(const CStringList* pList) { return SlotOf(pList).load(std::memory_order_relaxed); }
inline uint64_t Any() { return g_any.load(std::memory_order_acquire); }

// Whether the process-wide count is still nSeen, as one load of Any() would say. A 32-bit x86
// has no 64-bit load but through the x87 unit, which costs a store and a reload on every read:
// there the low word is read before the high one. The count only rises, so both words matching
// means the count was nSeen when the low word was read; a torn pair never matches falsely.
inline bool Unchanged(const uint64_t& nSeen) {
#if UINTPTR_MAX > 0xFFFFFFFFu
    return Any() == nSeen;
#else
    static_assert(sizeof g_any == 8 && alignof(std::atomic<uint64_t>) == 8, "the count is one aligned 64-bit word");
    // Read through the reference after the count, so that each word is compared straight from
    // memory and the hot path needs no registers saved.
    const uint32_t* const pWords = reinterpret_cast<const uint32_t*>(&g_any);  // x86: low word first
    const uint32_t* const pSeen = reinterpret_cast<const uint32_t*>(&nSeen);
    if (__atomic_load_n(&pWords[0], __ATOMIC_ACQUIRE) != pSeen[0]) return false;
    return __atomic_load_n(&pWords[1], __ATOMIC_ACQUIRE) == pSeen[1];
#endif
}
inline void Advance(const CStringList* pList) {
    SlotOf(pList).fetch_add(1, std::memory_order_relaxed);
    g_any.fetch_add(1, std::memory_order_release);
}

}  // namespace list_generation
}  // namespace stringloader

#endif
