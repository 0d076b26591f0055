// How one list of strings became another: a longest common subsequence of the two, then the
// strings that only moved, then changes where a removed and an inserted string share a place.
#ifndef STRTABLE_ALIGNMENT_H
#define STRTABLE_ALIGNMENT_H

#include <cstddef>
#include <vector>

#include "text/strings.h"

namespace strtable {

enum class Change { Removed, Inserted, Changed, Moved, Shifted };

// One difference: count strings from A's index a (removed), count strings at B's index b
// (inserted), A's a became B's b (changed), A's a is B's b (moved), or count strings of the
// subsequence from A's a are at B's b, another index (shifted). For a block, the other index is
// where it lies in the other list: the first string after it there.
struct Difference {
    Change change;
    size_t a;
    size_t b;
    size_t count;
};

struct Alignment {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // For each string of B, the index of the same string in A (kept or moved), else kNone.
    std::vector<size_t> fromA;
    // In the order of the lists; moves at their place in B.
    std::vector<Difference> differences;
};

// O((N+M)·D) in time for D differences, linear in space. Past a bound on the work a part of the
// lists is taken as replaced whole, whose equal strings are then found as moves.
Alignment Align(const Strings& a, const Strings& b);

}  // namespace strtable

#endif
