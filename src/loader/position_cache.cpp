// Each thread remembers the last few positions it reached: {list, generation, index, iterator}.
// A read goes from whichever is nearest of the first element, the end and a remembered position
// of the same list, and remembers where it stopped, so a host reading a list in index order takes
// one step per string.
//
// A position stays true while the list keeps its elements where they are. Appends (the only
// change a load makes) do; everything else a list does (emptying, destruction, insertion before
// the end) raises the process-wide generation first, and a position of an older generation is
// never used. That also covers a list freed and a new one allocated at the same address. The
// positions are the thread's own, so reads from several threads never share them, and a loader
// moved to another thread simply finds nothing remembered there.
#include "loader/position_cache.h"

#include <cstddef>

#include "strings/list_generation.h"

namespace {

typedef CStringList::Chain::const_iterator Position;

struct SRemembered {
    const CStringList* m_pList;
    uint64_t m_nGeneration;
    uint32_t m_nIndex;
    Position m_position;
};

// A few, so that a host reading two or three loaders side by side keeps a position in each.
const size_t kRemembered = 4;
thread_local SRemembered tRemembered[kRemembered];
thread_local size_t tNextSlot;

inline uint32_t Distance(uint32_t a, uint32_t b) { return a < b ? b - a : a - b; }

}  // namespace

const CFixedString* ElementAt(const CStringList& list, uint32_t index) {
    if (list.m_pChain == nullptr) return nullptr;
    const CStringList::Chain& chain = *list.m_pChain;
    // The walk from the first element stops at m_nCount steps and at the end, whichever is first.
    const size_t nSize = chain.size();
    if (index >= list.m_nCount || index >= nSize) return nullptr;
    const uint32_t nSize32 = static_cast<uint32_t>(nSize);  // index < nSize: it fits

    const uint64_t nGeneration = list_generation::Current();
    SRemembered* pSlot = nullptr;
    Position position = chain.begin();
    uint32_t nAt = 0;
    uint32_t nSteps = index;
    if (nSize32 - index < nSteps) {
        position = chain.end();
        nAt = nSize32;
        nSteps = nSize32 - index;
    }
    for (SRemembered& remembered : tRemembered) {
        if (remembered.m_pList != &list) continue;
        pSlot = &remembered;
        if (remembered.m_nGeneration == nGeneration && Distance(remembered.m_nIndex, index) < nSteps) {
            position = remembered.m_position;
            nAt = remembered.m_nIndex;
            nSteps = Distance(nAt, index);
        }
        break;
    }
    for (; nAt < index; ++nAt) ++position;
    for (; nAt > index; --nAt) --position;

    if (pSlot == nullptr) {
        pSlot = &tRemembered[tNextSlot];
        tNextSlot = (tNextSlot + 1) % kRemembered;
    }
    pSlot->m_pList = &list;
    pSlot->m_nGeneration = nGeneration;
    pSlot->m_nIndex = index;
    pSlot->m_position = position;
    return *position;
}
