// The alignment that diff and update share, checked against its definition on random edits.
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "text/alignment.h"

namespace {

using strtable::Align;
using strtable::Alignment;
using strtable::Change;
using strtable::Difference;
using strtable::Strings;
using strtable::Units;

// The length of a longest common subsequence, by the quadratic table.
size_t CommonLength(const Strings& a, const Strings& b) {
    std::vector<size_t> row(b.size() + 1, 0);
    for (size_t i = 0; i < a.size(); ++i) {
        size_t diagonal = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            const size_t above = row[j + 1];
            row[j + 1] = a[i] == b[j] ? diagonal + 1 : std::max(row[j + 1], row[j]);
            diagonal = above;
        }
    }
    return row[b.size()];
}

Strings Random(std::mt19937& random, size_t count, int letters) {
    Strings strings;
    for (size_t i = 0; i < count; ++i)
        strings.push_back(Units(1, static_cast<SLWCHAR>('a' + std::uniform_int_distribution<int>(0, letters - 1)(random))));
    return strings;
}

// Every string of A is kept, moved, changed or removed once; every one of B kept, moved, changed
// or inserted once; what is kept or moved is equal; the kept ones are a longest common subsequence.
void ExpectSound(const Strings& a, const Strings& b, const Alignment& alignment) {
    ASSERT_EQ(alignment.fromA.size(), b.size());
    std::vector<int> aUses(a.size(), 0), bUses(b.size(), 0);
    std::set<size_t> moved;
    for (const Difference& d : alignment.differences) {
        switch (d.change) {
            case Change::Removed:
                for (size_t i = d.a; i < d.a + d.count; ++i) ++aUses.at(i);
                break;
            case Change::Inserted:
                for (size_t j = d.b; j < d.b + d.count; ++j) ++bUses.at(j);
                break;
            case Change::Changed:
                ++aUses.at(d.a);
                ++bUses.at(d.b);
                EXPECT_EQ(alignment.fromA[d.b], Alignment::kNone);
                break;
            case Change::Moved:
                moved.insert(d.b);
                EXPECT_EQ(alignment.fromA[d.b], d.a);
                break;
            case Change::Shifted:
                for (size_t k = 0; k < d.count; ++k) EXPECT_EQ(alignment.fromA[d.b + k], d.a + k);
                break;
        }
    }
    size_t kept = 0;
    size_t last = 0;
    bool first = true;
    for (size_t j = 0; j < b.size(); ++j) {
        const size_t i = alignment.fromA[j];
        if (i == Alignment::kNone) continue;
        ++aUses.at(i);
        ++bUses[j];
        EXPECT_EQ(a[i], b[j]);
        if (moved.count(j) != 0) continue;
        EXPECT_TRUE(first || i > last) << "kept strings in order";
        first = false;
        last = i;
        ++kept;
    }
    for (int uses : aUses) EXPECT_EQ(uses, 1);
    for (int uses : bUses) EXPECT_EQ(uses, 1);
    EXPECT_EQ(kept, CommonLength(a, b));
}

TEST(Alignment, IsALongestCommonSubsequenceWithMovesAndChanges) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int letters = 1 + round % 6;
        const Strings a = Random(random, std::uniform_int_distribution<size_t>(0, 40)(random), letters);
        // B: A edited a few times, or another list altogether.
        Strings b = a;
        if (round % 5 == 0) {
            b = Random(random, std::uniform_int_distribution<size_t>(0, 40)(random), letters);
        } else {
            for (int edit = round % 4; edit >= 0; --edit) {
                const size_t at = std::uniform_int_distribution<size_t>(0, b.size())(random);
                if (edit % 2 == 0 || b.empty() || at == b.size())
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), Units(1, 'z'));
                else
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        ExpectSound(a, b, Align(a, b));
        ExpectSound(b, a, Align(b, a));
    }
}

// Past its bounds the alignment takes a part as replaced whole: it stays sound, and equal strings
// there are found as moves.
TEST(Alignment, TooManyDifferencesStillAlignSoundly) {
    Strings a, b;
    for (int i = 0; i < 40000; ++i) a.push_back(Units(1, static_cast<SLWCHAR>(0x4E00 + i)));
    for (int i = 0; i < 40000; ++i) b.push_back(Units(1, static_cast<SLWCHAR>(0x4E00 + (i * 7919) % 40000)));
    const Alignment alignment = Align(a, b);
    for (size_t j = 0; j < b.size(); ++j) {
        ASSERT_NE(alignment.fromA[j], Alignment::kNone);
        EXPECT_EQ(a[alignment.fromA[j]], b[j]);
    }
}

}  // namespace
