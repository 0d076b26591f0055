// What CStringLoader::GetAt keeps for each thread (string_lookup.cpp says what and for how long).
#ifndef STRINGLOADER_STRING_LOOKUP_H
#define STRINGLOADER_STRING_LOOKUP_H

namespace stringloader {
namespace string_lookup {

// Frees this thread's indexes of lists emptied, freed or reordered since they were built. Every
// entry into the library calls it; it costs a load or two when nothing changed.
void ReleaseStale();

}  // namespace string_lookup
}  // namespace stringloader

#endif
