#include "text/alignment.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace strtable {

namespace {

typedef long long Offset;

// Bounds past which a part is taken as replaced whole: edit distance and comparisons.
constexpr Offset kMostDifferences = 8192;
constexpr Offset kMostWork = 400000000;

// Each string as a number, equal for equal strings, so that comparisons are of numbers.
void Number(const Strings& a, const Strings& b, std::vector<uint32_t>* pA, std::vector<uint32_t>* pB) {
    std::unordered_map<UnitsView, uint32_t> ids;
    ids.reserve(a.size() + b.size());
    const auto number = [&ids](const Strings& strings, std::vector<uint32_t>* pOut) {
        pOut->reserve(strings.size());
        for (const Units& s : strings)
            pOut->push_back(ids.emplace(UnitsView(s), static_cast<uint32_t>(ids.size())).first->second);
    };
    number(a, pA);
    number(b, pB);
}

// The middle of a shortest edit script of a[0, n) into b[0, m), searched from both ends at once
// (Myers, 1986): a point (x, y) that such a script passes. False when none is found within the
// bounds. Neither list may be empty, nor may they share a first or last string.
bool FindMiddle(const uint32_t* a, Offset n, const uint32_t* b, Offset m, Offset* pX, Offset* pY, Offset* pWork) {
    const Offset most = (n + m + 1) / 2;
    const Offset offset = most + 1;
    const Offset length = 2 * most + 3;
    std::vector<Offset> forward(static_cast<size_t>(length), -1), backward(static_cast<size_t>(length), -1);
    forward[static_cast<size_t>(offset + 1)] = 0;
    backward[static_cast<size_t>(offset + 1)] = 0;
    const Offset delta = n - m;
    const bool odd = delta % 2 != 0;
    // Diagonals that ran off the grid are not searched again.
    Offset forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
    for (Offset d = 0; d < most; ++d) {
        if (d > kMostDifferences || *pWork > kMostWork) return false;
        for (Offset k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
            const size_t at = static_cast<size_t>(offset + k);
            Offset x = k == -d || (k != d && forward[at - 1] < forward[at + 1]) ? forward[at + 1] : forward[at - 1] + 1;
            Offset y = x - k;
            const Offset start = x;
            while (x < n && y < m && a[x] == b[y]) ++x, ++y;
            *pWork += x - start + 1;
            forward[at] = x;
            if (x > n) {
                forwardEnd += 2;
            } else if (y > m) {
                forwardStart += 2;
            } else if (odd) {
                const Offset other = offset + delta - k;
                if (other >= 0 && other < length && backward[static_cast<size_t>(other)] != -1 &&
                    x >= n - backward[static_cast<size_t>(other)]) {
                    *pX = x;
                    *pY = y;
                    return true;
                }
            }
        }
        for (Offset k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
            const size_t at = static_cast<size_t>(offset + k);
            Offset x = k == -d || (k != d && backward[at - 1] < backward[at + 1]) ? backward[at + 1]
                                                                                  : backward[at - 1] + 1;
            Offset y = x - k;
            const Offset start = x;
            while (x < n && y < m && a[n - x - 1] == b[m - y - 1]) ++x, ++y;
            *pWork += x - start + 1;
            backward[at] = x;
            if (x > n) {
                backwardEnd += 2;
            } else if (y > m) {
                backwardStart += 2;
            } else if (!odd) {
                const Offset other = offset + delta - k;
                if (other >= 0 && other < length && forward[static_cast<size_t>(other)] != -1) {
                    const Offset forwardX = forward[static_cast<size_t>(other)];
                    if (forwardX >= n - x) {
                        *pX = forwardX;
                        *pY = forwardX - (other - offset);
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// The pairs of a longest common subsequence (or, past the bounds, of a common one), as B's
// index to A's.
std::vector<size_t> Match(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<size_t> fromA(b.size(), Alignment::kNone);
    struct Part {
        Offset aStart, aEnd, bStart, bEnd;
    };
    std::vector<Part> parts = {{0, static_cast<Offset>(a.size()), 0, static_cast<Offset>(b.size())}};
    Offset work = 0;
    while (!parts.empty()) {
        Part p = parts.back();
        parts.pop_back();
        while (p.aStart < p.aEnd && p.bStart < p.bEnd && a[static_cast<size_t>(p.aStart)] == b[static_cast<size_t>(p.bStart)])
            fromA[static_cast<size_t>(p.bStart++)] = static_cast<size_t>(p.aStart++);
        while (p.aStart < p.aEnd && p.bStart < p.bEnd &&
               a[static_cast<size_t>(p.aEnd - 1)] == b[static_cast<size_t>(p.bEnd - 1)])
            fromA[static_cast<size_t>(--p.bEnd)] = static_cast<size_t>(--p.aEnd);
        if (p.aStart == p.aEnd || p.bStart == p.bEnd) continue;
        Offset x = 0, y = 0;
        if (!FindMiddle(a.data() + p.aStart, p.aEnd - p.aStart, b.data() + p.bStart, p.bEnd - p.bStart, &x, &y, &work))
            continue;
        parts.push_back({p.aStart + x, p.aEnd, p.bStart + y, p.bEnd});
        parts.push_back({p.aStart, p.aStart + x, p.bStart, p.bStart + y});
    }
    return fromA;
}

}  // namespace

Alignment Align(const Strings& a, const Strings& b) {
    std::vector<uint32_t> aIds, bIds;
    Number(a, b, &aIds, &bIds);
    Alignment alignment;
    alignment.fromA = Match(aIds, bIds);
    std::vector<size_t>& fromA = alignment.fromA;

    // Strings left out of the subsequence on both sides moved: each of B's takes the first of
    // A's equal ones still free.
    std::vector<bool> kept(a.size(), false);
    for (size_t i : fromA)
        if (i != Alignment::kNone) kept[i] = true;
    std::vector<size_t> common = fromA;
    std::unordered_map<uint32_t, std::vector<size_t>> free;
    for (size_t i = a.size(); i-- > 0;)
        if (!kept[i]) free[aIds[i]].push_back(i);
    for (size_t j = 0; j < b.size(); ++j) {
        if (fromA[j] != Alignment::kNone) continue;
        const auto found = free.find(bIds[j]);
        if (found == free.end() || found->second.empty()) continue;
        fromA[j] = found->second.back();
        found->second.pop_back();
        kept[fromA[j]] = true;
    }

    // Between two strings of the subsequence lies one part of each list: what is left of it
    // after the moves pairs up as changes, then stands as blocks.
    std::vector<Difference>& out = alignment.differences;
    const auto addBlock = [&out](Change change, size_t a, size_t b) {
        if (!out.empty()) {
            Difference& last = out.back();
            const bool follows = change == Change::Removed ? last.a + last.count == a : last.b + last.count == b;
            if (last.change == change && follows) {
                ++last.count;
                return;
            }
        }
        out.push_back({change, a, b, 1});
    };
    size_t i = 0;
    for (size_t j = 0; j <= b.size(); ++j) {
        if (j < b.size() && common[j] == Alignment::kNone) continue;
        const size_t aEnd = j < b.size() ? common[j] : a.size();
        size_t partStart = j;
        while (partStart > 0 && common[partStart - 1] == Alignment::kNone) --partStart;
        std::vector<size_t> removed, inserted;
        for (size_t k = i; k < aEnd; ++k)
            if (!kept[k]) removed.push_back(k);
        for (size_t k = partStart; k < j; ++k)
            if (fromA[k] == Alignment::kNone) inserted.push_back(k);
        const size_t changed = removed.size() < inserted.size() ? removed.size() : inserted.size();
        size_t next = 0;
        for (size_t k = partStart; k < j; ++k) {
            if (fromA[k] != Alignment::kNone) {
                out.push_back({Change::Moved, fromA[k], k, 1});
            } else if (next < changed) {
                out.push_back({Change::Changed, removed[next], k, 1});
                ++next;
            }
        }
        for (size_t k = changed; k < removed.size(); ++k) addBlock(Change::Removed, removed[k], j);
        for (size_t k = changed; k < inserted.size(); ++k) addBlock(Change::Inserted, aEnd, inserted[k]);
        i = aEnd + 1;
        if (j == b.size() || aEnd == j) continue;
        Difference* pLast = out.empty() ? nullptr : &out.back();
        if (pLast != nullptr && pLast->change == Change::Shifted && pLast->a + pLast->count == aEnd &&
            pLast->b + pLast->count == j)
            ++pLast->count;
        else
            out.push_back({Change::Shifted, aEnd, j, 1});
    }
    return alignment;
}

}  // namespace strtable
