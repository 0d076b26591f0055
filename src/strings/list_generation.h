// A process-wide count of the changes that move elements of a list to other indices or free
// them: emptying or destroying a list, and inserting anywhere but at the end. Whoever remembers a
// position in a list (an index and its iterator) remembers the count with it, and trusts the
// position only while the count is unchanged. Appends keep every position and leave it alone.
//
// The count covers the lists of this copy of the container code: a host's own copy counts its
// own changes.
#ifndef STRINGLOADER_LIST_GENERATION_H
#define STRINGLOADER_LIST_GENERATION_H

#include <atomic>
#include <cstdint>

namespace stringloader {
namespace list_generation {

extern std::atomic<uint64_t> g_count;

// Relaxed order is enough: a list handed to another thread is handed over with the host's own
// synchronisation, which carries the raised count along; so does the allocator when it gives a
// freed list's memory to a new one.
inline uint64_t Current() { return g_count.load(std::memory_order_relaxed); }
inline void Advance() { g_count.fetch_add(1, std::memory_order_relaxed); }

}  // namespace list_generation
}  // namespace stringloader

#endif
