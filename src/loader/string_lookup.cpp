// CStringLoader::GetAt gives what a walk from the first element would reach, in a step or two
// whatever the order of the reads. Each thread keeps for itself what its reads learnt:
//
// - Positions: the last few {list, generation, index, iterator} it reached. A read walks from
//   whichever is nearest of the first element, the end and a remembered position of the same
//   list, and remembers where it stopped, so reading a list in index order is one step a string.
// - Indexes: for a list read further than kLongestWalk steps from all of those, an array of its
//   strings in index order, built by one walk of the chain; every later read of that list is then
//   one step wherever it lands. Only such a read builds one, so a host that reads in order, or
//   not at all, never pays for it. Appends (all a load does) keep every entry true, and a read
//   past the end extends the index to the list's new length (the old entries copied, a walk back
//   from the end over the new ones). It is exactly as long as the list: one pointer a string (8
//   bytes on 64-bit systems, 4 on 32-bit ones), for at most kIndexes lists a thread.
//
// Both are keyed by the list's generation (list_generation.h): emptying, destroying or inserting
// before the end raises it first, and nothing learnt at an older generation is used again. That
// also covers a list freed and another allocated at the same address. An index's memory goes at
// the thread's next call into the library after its list changed (ReleaseStale), or when the
// thread ends. An index holds the strings themselves rather than their elements: the library
// never changes an element in place and a host may not (what the library allocated, the library
// frees), so an element's string pointer stays what it was, and a read is one memory access
// where it would otherwise be two.
//
// Reads share nothing with other threads, so they take no lock, and a loader handed to another
// thread is learnt there from scratch. Changes made through a host's own copy of the container
// code raise that copy's generations, not these.
#include "loader/string_lookup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "StringLoader.h"
#include "memory/allocation.h"
#include "platform/memory_advice.h"
#include "strings/list_generation.h"

namespace stringloader {
namespace {

typedef CStringList::Chain::const_iterator Position;

// The iterator is kept as its bytes, so that the thread's block stays one plain record.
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

struct SIndex {
    const CStringList* m_pList;  // null: the slot holds no index
    uint64_t m_nGeneration;
    const SLWCHAR** m_ppStrings;
    uint32_t m_nStrings;
};

// A few of each, so that a host reading two or three loaders side by side keeps what it learnt
// of every one.
const size_t kRemembered = 4;
const size_t kIndexes = 4;

// Beyond this many steps an index is cheaper: one walk of the chain builds it, and every later
// read is one step.
const uint32_t kLongestWalk = 32;

inline uint32_t Distance(uint32_t a, uint32_t b) { return a < b ? b - a : a - b; }

inline const SLWCHAR* StringOf(const CFixedString* pElement) {
    return pElement == nullptr ? nullptr : pElement->m_pString;
}

const SLWCHAR** NewStrings(uint32_t nStrings) {
    // Only a 32-bit size can overflow here.
    if (static_cast<uint64_t>(nStrings) > SIZE_MAX / sizeof(const SLWCHAR*)) return nullptr;
    const size_t nBytes = static_cast<size_t>(nStrings) * sizeof(const SLWCHAR*);
    const SLWCHAR** ppStrings = memory::NewArray<const SLWCHAR*>(nStrings);
    // Large pages: reads at random then miss far less in the processor's address translation.
    if (ppStrings != nullptr) platform::AdviseLargePages(ppStrings, nBytes);
    return ppStrings;
}

class CThreadState {
public:
    ~CThreadState() {
        for (SIndex& index : m_aIndexes) Free(index);
        m_bEnded = true;  // a read from a later destructor of this thread walks
    }

    // The hot path: this thread's index read last, when it is of this list and reaches index.
    // Called right after ReleaseStaleIfChanged, so an index still held is true.
    const SLWCHAR* const* CurrentIndex(const CStringList& list, uint32_t index) const {
        const SIndex& current = m_aIndexes[m_nCurrent];
        if (current.m_pList != &list || index >= current.m_nStrings) return nullptr;
        return current.m_ppStrings;
    }

    // Whoever sees the process-wide count raised sees the slots raised with it.
    bool HoldsIndexes() const { return m_nHeld != 0; }

    void ReleaseStaleIfChanged() {
        if (m_nHeld != 0 && list_generation::Any() != m_nChecked) ReleaseStale();
    }

    // Kept out of line, so that the hot path stays a few instructions.
    [[gnu::noinline]] const SLWCHAR* StringAt(const CStringList& list, uint32_t index);

private:
    [[gnu::noinline]] void ReleaseStale();
    SIndex* IndexOf(const CStringList& list, uint64_t nGeneration);
    const SLWCHAR* const* IndexReaching(const CStringList& list, uint64_t nGeneration, uint32_t index, uint32_t nStrings);
    void Free(SIndex& index);

    SRemembered m_aRemembered[kRemembered];
    size_t m_nNextRemembered;  // the one to give up when a list not remembered comes
    SIndex m_aIndexes[kIndexes];
    size_t m_nCurrent;         // the index read last, looked at first
    size_t m_nNextIndex;       // the one to give up when another list needs one and none is free
    size_t m_nHeld;            // indexes held
    uint64_t m_nChecked;       // the process-wide count at which every held index was true
    bool m_bEnded;
};

// Zero until the thread first reads: nothing remembered, nothing held.
thread_local CThreadState t_state;

void CThreadState::Free(SIndex& index) {
    if (index.m_pList == nullptr) return;
    delete[] index.m_ppStrings;
    index = SIndex();
    --m_nHeld;
}

void CThreadState::ReleaseStale() {
    const uint64_t nAny = list_generation::Any();
    for (SIndex& index : m_aIndexes) {
        if (index.m_pList != nullptr && list_generation::Of(index.m_pList) != index.m_nGeneration) Free(index);
    }
    m_nChecked = nAny;
}

SIndex* CThreadState::IndexOf(const CStringList& list, uint64_t nGeneration) {
    for (size_t i = 0; i < kIndexes; ++i) {
        SIndex& index = m_aIndexes[i];
        if (index.m_pList != &list) continue;
        if (index.m_nGeneration != nGeneration) {
            Free(index);
            return nullptr;
        }
        m_nCurrent = i;
        return &index;
    }
    return nullptr;
}

// The list's index, reaching index: the one held, or one built or extended now to nStrings (the
// chain's length). Null when out of memory.
const SLWCHAR* const* CThreadState::IndexReaching(const CStringList& list, uint64_t nGeneration, uint32_t index,
                                                  uint32_t nStrings) {
    if (m_bEnded) return nullptr;
    const uint64_t nAny = list_generation::Any();
    SIndex* pIndex = m_nHeld == 0 ? nullptr : IndexOf(list, nGeneration);
    if (pIndex != nullptr && index < pIndex->m_nStrings) return pIndex->m_ppStrings;
    if (pIndex == nullptr) {
        for (SIndex& index : m_aIndexes) {
            if (index.m_pList == nullptr) {
                pIndex = &index;
                break;
            }
        }
    }
    if (pIndex == nullptr) {
        pIndex = &m_aIndexes[m_nNextIndex];
        m_nNextIndex = (m_nNextIndex + 1) % kIndexes;
        Free(*pIndex);
    }

    // The slot is free, or holds a shorter index of this list, kept when memory fails.
    const SLWCHAR** ppStrings = NewStrings(nStrings);
    if (ppStrings == nullptr) return nullptr;
    const uint32_t nKept = pIndex->m_pList == nullptr ? 0 : pIndex->m_nStrings;
    if (nKept != 0) std::memcpy(ppStrings, pIndex->m_ppStrings, nKept * sizeof(const SLWCHAR*));
    Position position = list.m_pChain->end();
    for (uint32_t i = nStrings; i > nKept;) {
        --position;
        ppStrings[--i] = StringOf(*position);
    }

    if (pIndex->m_pList == nullptr) {
        // The indexes already held were true at an older count; a first one is true now.
        if (m_nHeld++ == 0) m_nChecked = nAny;
    } else {
        delete[] pIndex->m_ppStrings;
    }
    pIndex->m_pList = &list;
    pIndex->m_nGeneration = nGeneration;
    pIndex->m_ppStrings = ppStrings;
    pIndex->m_nStrings = nStrings;
    m_nCurrent = static_cast<size_t>(pIndex - m_aIndexes);
    return ppStrings;
}

const SLWCHAR* CThreadState::StringAt(const CStringList& list, uint32_t index) {
    if (list.m_pChain == nullptr) return nullptr;
    const CStringList::Chain& chain = *list.m_pChain;
    // The walk from the first element stops at m_nCount steps and at the end, whichever is first.
    const size_t nSize = chain.size();
    if (index >= list.m_nCount || index >= nSize) return nullptr;
    const uint32_t nSize32 = static_cast<uint32_t>(nSize);  // index < nSize: it fits

    const uint64_t nGeneration = list_generation::Of(&list);
    SRemembered* pSlot = nullptr;
    Position position = chain.begin();
    uint32_t nAt = 0;
    uint32_t nSteps = index;
    if (nSize32 - index < nSteps) {
        position = chain.end();
        nAt = nSize32;
        nSteps = nSize32 - index;
    }
    for (SRemembered& remembered : m_aRemembered) {
        if (remembered.m_pList != &list) continue;
        pSlot = &remembered;
        if (remembered.m_nGeneration == nGeneration && Distance(remembered.m_nIndex, index) < nSteps) {
            position = remembered.Get();
            nAt = remembered.m_nIndex;
            nSteps = Distance(nAt, index);
        }
        break;
    }
    if (nSteps > kLongestWalk) {
        // Out of memory for the index: the walk still finds the string.
        const SLWCHAR* const* ppStrings = IndexReaching(list, nGeneration, index, nSize32);
        if (ppStrings != nullptr) return ppStrings[index];
    }
    for (; nAt < index; ++nAt) ++position;
    for (; nAt > index; --nAt) --position;

    if (pSlot == nullptr) {
        pSlot = &m_aRemembered[m_nNextRemembered];
        m_nNextRemembered = (m_nNextRemembered + 1) % kRemembered;
    }
    pSlot->m_pList = &list;
    pSlot->m_nGeneration = nGeneration;
    pSlot->m_nIndex = index;
    pSlot->Set(position);
    return StringOf(*position);
}

}  // namespace

void string_lookup::ReleaseStale() { t_state.ReleaseStaleIfChanged(); }

}  // namespace stringloader

using namespace stringloader;

const SLWCHAR* CStringLoader::GetAt(uint32_t index) const {
    CThreadState& state = t_state;
    const CStringList* const pList = m_pStringList;
    if (state.HoldsIndexes()) {
        state.ReleaseStaleIfChanged();
        // The index covers elements that exist; m_nCount bounds the walk as well.
        if (pList != nullptr && index < pList->m_nCount) {
            if (const SLWCHAR* const* ppStrings = state.CurrentIndex(*pList, index)) return ppStrings[index];
        }
    }
    if (pList == nullptr) return nullptr;
    return state.StringAt(*pList, index);
}
