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
// moved to another thread simply finds nothing remembered there. Changes made through a host's
// own copy of the container code raise that copy's count, not this one (list_generation.h).
#include "loader/position_cache.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "strings/list_generation.h"

namespace stringloader {

namespace {

typedef CStringList::Chain::const_iterator Position;

// The iterator is kept as its bytes: the thread's block then needs no constructor, and a read
// no check that it has run.
struct SRemembered {
    const CStringList* m_pList;
    uint64_t m_nGeneration;
    uint32_t m_nIndex;
    alignas(Position) unsigned char m_aPosition[sizeof(Position)];

    Position Get() const {
        Position position;
        std::memcpy(&position, m_aPosition, sizeof position);
        return position;
    }
    void Set(const Position& position) { std::memcpy(m_aPosition, &position, sizeof position); }
};
static_assert(std::is_trivially_copyable<Position>::value, "a position is copied as its bytes");

// A few, so that a host reading two or three loaders side by side keeps a position in each.
const size_t kRemembered = 4;

struct SThreadPositions {
    SRemembered m_aRemembered[kRemembered];
    size_t m_nNextSlot;  // the one to give up when a list not remembered comes
};

// One block, so that a read looks up the thread's storage once.
thread_local SThreadPositions t_positions;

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
    SThreadPositions& positions = t_positions;
    SRemembered* pSlot = nullptr;
    Position position = chain.begin();
    uint32_t nAt = 0;
    uint32_t nSteps = index;
    if (nSize32 - index < nSteps) {
        position = chain.end();
        nAt = nSize32;
        nSteps = nSize32 - index;
    }
    for (SRemembered& remembered : positions.m_aRemembered) {
        if (remembered.m_pList != &list) continue;
        pSlot = &remembered;
        if (remembered.m_nGeneration == nGeneration && Distance(remembered.m_nIndex, index) < nSteps) {
            position = remembered.Get();
            nAt = remembered.m_nIndex;
        }
        break;
    }
    for (; nAt < index; ++nAt) ++position;
    for (; nAt > index; --nAt) --position;

    if (pSlot == nullptr) {
        pSlot = &positions.m_aRemembered[positions.m_nNextSlot];
        positions.m_nNextSlot = (positions.m_nNextSlot + 1) % kRemembered;
    }
    pSlot->m_pList = &list;
    pSlot->m_nGeneration = nGeneration;
    pSlot->m_nIndex = index;
    pSlot->Set(position);
    return *position;
}

}  // namespace stringloader
