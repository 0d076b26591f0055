// How a save lays strings out as a table's text: the mark, then each string's units joined by
// CR LF, nothing after the last. For the library's save and for the strtable tool's, which holds
// its edits in a list of its own. Templates over the way a string's units are reached; no state,
// no allocation.
#ifndef STRINGLOADER_TEXT_LAYOUT_H
#define STRINGLOADER_TEXT_LAYOUT_H

#include <cstdint>
#include <cstring>

#include "table_format.h"

namespace stringloader {
namespace format {

// The bytes [first, last) take laid out, in 64 bits so that a size past 32 bits is seen rather
// than wrapped; 0 for no strings (no text at all, not even an empty one). lengthOf(element) is
// a string's length in units.
template <class Iterator, class FnLength>
uint64_t LaidOutBytes(Iterator first, Iterator last, const FnLength& lengthOf) {
    if (first == last) return 0;
    uint64_t nUnits = 0;
    for (Iterator it = first; it != last; ++it) nUnits += lengthOf(*it) + static_cast<uint64_t>(kWrittenSeparatorUnits);
    return kMarkBytes + 2u * (nUnits - kWrittenSeparatorUnits);
}

// Writes [first, last) laid out at pOut, LaidOutBytes of them. unitsOf(element) points to its
// lengthOf(element) units, in the host's order (little-endian on every target).
template <class Iterator, class FnLength, class FnUnits>
void LayOut(Iterator first, Iterator last, const FnLength& lengthOf, const FnUnits& unitsOf, uint8_t* pOut) {
    const uint8_t kSeparatorBytes[2 * kWrittenSeparatorUnits] = {kCarriageReturn, 0, kLineFeed, 0};
    *pOut++ = kMarkLow;
    *pOut++ = kMarkHigh;
    for (Iterator it = first; it != last; ++it) {
        if (it != first) {
            std::memcpy(pOut, kSeparatorBytes, sizeof kSeparatorBytes);
            pOut += sizeof kSeparatorBytes;
        }
        const size_t nBytes = 2 * static_cast<size_t>(lengthOf(*it));
        if (nBytes != 0) std::memcpy(pOut, unitsOf(*it), nBytes);
        pOut += nBytes;
    }
}

}  // namespace format
}  // namespace stringloader

#endif
