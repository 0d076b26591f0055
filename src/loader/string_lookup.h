// What CStringLoader::GetAt keeps for each thread (string_lookup.cpp says what and for how long).
#ifndef STRINGLOADER_STRING_LOOKUP_H
#define STRINGLOADER_STRING_LOOKUP_H

#include <cstddef>
#include <cstdint>

namespace stringloader {
namespace string_lookup {

// A thread keeps an index of at most this many lists; past it, the one it read least recently
// goes. Far more tables than a host reads at random side by side.
const size_t kMostIndexes = 128;

// Frees this thread's indexes of lists emptied, freed or reordered since they were built. Every
// entry into the library calls it; it costs a load or two when nothing changed.
void ReleaseStale();

// How many times this thread has built or extended an index: what the tests count.
uint32_t IndexBuilds();

}  // namespace string_lookup
}  // namespace stringloader

#endif
