// How the text of a table reads as strings, for the library's parse and for the strtable tool's
// checks of what a load will make of a file. The text is the 16-bit units after the mark, little
// endian; an odd last byte is a unit of its own, its high byte zero. Runs of separators split the
// text, none is kept, and the first zero unit ends it: nothing after that unit is read.
// Templates over the way a unit is fetched, so each caller keeps its own storage; no state.
#ifndef STRINGLOADER_TEXT_SCAN_H
#define STRINGLOADER_TEXT_SCAN_H

#include <cstdint>

#include "table_format.h"

namespace stringloader {
namespace format {

// The units nBytes bytes hold: an odd last byte counts as a whole one.
constexpr uint64_t UnitCount(uint64_t nBytes) { return (nBytes + 1) / 2; }

// The unit a file's last byte makes when the byte count is odd.
constexpr uint32_t OddLastUnit(uint8_t last) { return last; }

// The first index from j on, below nEnd, whose unit ends a string; nEnd when none does.
template <class Index, class FnUnitAt>
inline Index FindStringEnd(const FnUnitAt& unitAt, Index j, Index nEnd) {
    while (j < nEnd && !EndsString(unitAt(j))) ++j;
    return j;
}

// Reads units [nBegin, nEnd) as text: calls onString(first, end, bLast) for each string, in order,
// with its units [first, end) and whether the text ends right after it, and returns where the
// text ended: the index of the first zero unit, or nEnd. onString may change the unit at end (the
// parse terminates a string there), never one before it; when it returns false the scan stops
// at once and returns end. findEnd(j, nEnd) is FindStringEnd or a faster search of the same.
template <class Index, class FnUnitAt, class FnOnString, class FnFindEnd>
inline Index ScanStringsWith(const FnUnitAt& unitAt, Index nBegin, Index nEnd, FnOnString&& onString,
                             const FnFindEnd& findEnd) {
    Index i = nBegin;
    for (;;) {
        while (i < nEnd && IsSeparator(unitAt(i))) ++i;
        if (i == nEnd || unitAt(i) == 0) return i;
        const Index j = findEnd(static_cast<Index>(i + 1), nEnd);
        const bool bLast = j == nEnd || unitAt(j) == 0;
        if (!onString(i, j, bLast) || bLast) return j;
        i = j + 1;
    }
}

template <class Index, class FnUnitAt, class FnOnString>
inline Index ScanStrings(const FnUnitAt& unitAt, Index nBegin, Index nEnd, FnOnString&& onString) {
    return ScanStringsWith(unitAt, nBegin, nEnd, onString,
                           [&unitAt](Index j, Index nLimit) { return FindStringEnd(unitAt, j, nLimit); });
}

}  // namespace format
}  // namespace stringloader

#endif
