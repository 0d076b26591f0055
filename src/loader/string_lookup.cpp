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
//   bytes on 64-bit systems, 4 on 32-bit ones). A thread keeps one for every list it reads at
//   random, up to kMostIndexes lists, found by the list's address in a small hash table; past
//   that bound the index of the list read least recently goes (told apart by the periods
//   between two builds: lists read in the same period count as read together).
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
// What GetAt's hot path reads (the index read last, the process-wide count of changes it was
// checked at) is the thread's record (loader/thread_record.h), reached in one load of the
// thread's own storage (platform/thread_slot.h); the rest of the block hangs from it. Until the
// thread's first read an empty block shared by every thread and never written stands in; once
// the thread ends, another such block, which makes later reads walk without remembering.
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
#include "loader/thread_record.h"
#include "platform/thread_slot.h"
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
    const SLWCHAR** m_ppStrings;
    uint64_t m_nGeneration;
    uint64_t m_nLastUse;  // the thread's clock when it was last read
    uint32_t m_nStrings;
    uint32_t m_nReach;  // m_nStrings, or the list's m_nCount when it was last made current if lower
};

// A few, so that a host reading two or three loaders side by side in order keeps its place in
// every one; a host reading more in turn walks far and gets their indexes.
const size_t kRemembered = 4;

// Open addressing, at most half full, so that a probe ends after a slot or two.
const unsigned kSlotBits = 8;
const size_t kSlots = size_t(1) << kSlotBits;
static_assert(2 * string_lookup::kMostIndexes <= kSlots, "the table stays at most half full");

// Beyond this many steps an index is cheaper: one walk of the chain builds it, and every later
// read is one step.
const uint32_t kLongestWalk = 32;

inline uint32_t Distance(uint32_t a, uint32_t b) { return a < b ? b - a : a - b; }

inline const SLWCHAR* StringOf(const CFixedString* pElement) {
    return pElement == nullptr ? nullptr : pElement->m_pString;
}

// Fibonacci hashing in the width of an address: lists a few bytes apart land far apart.
inline size_t HomeOf(const CStringList* pList) {
    const uintptr_t nAddress = reinterpret_cast<uintptr_t>(pList);
    if (sizeof nAddress == 8) {
        return static_cast<size_t>((static_cast<uint64_t>(nAddress) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }
    return static_cast<size_t>((static_cast<uint32_t>(nAddress) * 0x9E3779B9u) >> (32 - kSlotBits));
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

// The walk from the nearer end, for a thread that keeps nothing.
const SLWCHAR* WalkTo(const CStringList& list, uint32_t index) {
    if (list.m_pChain == nullptr) return nullptr;
    const CStringList::Chain& chain = *list.m_pChain;
    const size_t nSize = chain.size();
    if (index >= list.m_nCount || index >= nSize) return nullptr;
    Position position;
    if (index < nSize - index) {
        position = chain.begin();
        for (uint32_t i = 0; i < index; ++i) ++position;
    } else {
        position = chain.end();
        for (size_t i = nSize; i > index; --i) --position;
    }
    return StringOf(*position);
}

class CThreadState {
public:
    // The hot path: whether this thread's index read last serves the list at index. An index
    // held is true while the process-wide count is still m_nChecked, and as long as the list was
    // when it became current (a list only grows between changes).
    static bool Serves(const SThreadRecord& record, const CStringList* pList, uint32_t index) {
        return record.m_pCurrentList == pList && index < record.m_nCurrentStrings &&
               list_generation::Unchanged(record.m_nChecked);
    }

    // A block with an index held always has its record.
    void ReleaseStaleIfChanged() {
        if (m_nHeld != 0 && !list_generation::Unchanged(m_pRecord->m_nChecked)) ReleaseStale();
    }

    // The next shortest, for a host turning between lists: another list's index was read last,
    // and this one's, in its home slot or the next, serves. The current index stays; the one
    // read is marked used. An index elsewhere in the table is found out of line.
    [[gnu::always_inline]] const SIndex* HomeIndex(const SThreadRecord& record, const CStringList* pList,
                                                   uint32_t index) {
        const size_t nHome = HomeOf(pList);
        SIndex* pHeld = &m_aSlots[nHome];
        // Or the slot after it, where a list whose home was taken mostly lands.
        if (pHeld->m_pList != pList) pHeld = &m_aSlots[(nHome + 1) & (kSlots - 1)];
        if (pHeld->m_pList != pList || index >= pHeld->m_nReach || !list_generation::Unchanged(record.m_nChecked)) {
            return nullptr;
        }
        pHeld->m_nLastUse = m_nClock;  // its line is in the cache: cheaper than a test
        return pHeld;
    }

    // The current index is in use until now, whatever its mark says.
    void StampCurrent() {
        if (m_nCurrentSlot != 0) m_aSlots[m_nCurrentSlot - 1].m_nLastUse = m_nClock;
    }

    const SLWCHAR* StringAt(const CStringList& list, uint32_t index);
    void FreeAll();
    uint32_t Builds() const { return m_nBuilds; }

    // The record the hot path reads: the thread's own where the platform keeps one, else the
    // spare in this block. Null when the platform could not attach it.
    SThreadRecord* Attach() {
        m_pRecord = platform::AttachThreadRecord(&m_spare);
        if (m_pRecord == nullptr) return nullptr;
        *m_pRecord = SThreadRecord();
        m_pRecord->m_pState = this;
        return m_pRecord;
    }

private:
    [[gnu::noinline]] void ReleaseStale();
    SIndex* Find(const CStringList* pList);
    void Erase(size_t nSlot);
    void MakeCurrent(SIndex& index);
    void EraseLeastRecent();
    const SLWCHAR* const* IndexReaching(const CStringList& list, uint64_t nGeneration, uint32_t index, uint32_t nStrings);

    SThreadRecord* m_pRecord;  // null until attached
    SThreadRecord m_spare;
    size_t m_nCurrentSlot;  // the current index's slot plus one; 0: none

    size_t m_nHeld;      // indexes held
    uint64_t m_nClock;   // counts the indexes built: the periods in which uses are told apart
    uint32_t m_nBuilds;  // indexes built or extended
    SRemembered m_aRemembered[kRemembered];
    size_t m_nNextRemembered;  // the one to give up when a list not remembered comes
    SIndex m_aSlots[kSlots];
};

// What stands in for a thread's block before its first read (its slot still null) and after its
// end: nothing held, nothing current. Shared by every thread and never written.
CThreadState g_unread;
CThreadState g_ended;

// What the thread's record is after the thread ended: nothing current, the ended block.
SThreadRecord g_endedRecord = {nullptr, nullptr, 0, 0, &g_ended};

// The record's block: the empty one before the thread's first read.
inline CThreadState& StateOf(const SThreadRecord* pRecord) {
    return pRecord == nullptr || pRecord->m_pState == nullptr ? g_unread : *static_cast<CThreadState*>(pRecord->m_pState);
}

// Frees the thread's block when the thread ends. Reached only when the block is made, which
// registers the destructor with the C++ runtime.
class CStateOwner {
public:
    ~CStateOwner() {
        CThreadState* const pState = &StateOf(platform::ThreadRecord());
        SThreadRecord* const pRecord = platform::AttachThreadRecord(&g_endedRecord);
        if (pRecord == nullptr) return;
        if (pRecord != &g_endedRecord) *pRecord = g_endedRecord;
        if (pState == &g_unread || pState == &g_ended) return;
        pState->FreeAll();
        delete pState;
    }
    void Own() {}
};
thread_local CStateOwner t_owner;

// The thread's block, made on its first read; null once the thread ended or without memory.
CThreadState* StateOfThisThread() {
    CThreadState* pState = &StateOf(platform::ThreadRecord());
    if (pState == &g_ended) return nullptr;
    if (pState != &g_unread) return pState;
    t_owner.Own();
    pState = memory::New<CThreadState>();
    if (pState == nullptr) return nullptr;
    if (pState->Attach() == nullptr) {
        delete pState;
        return nullptr;
    }
    return pState;
}

SIndex* CThreadState::Find(const CStringList* pList) {
    for (size_t nSlot = HomeOf(pList);; nSlot = (nSlot + 1) & (kSlots - 1)) {
        SIndex& index = m_aSlots[nSlot];
        if (index.m_pList == pList) return &index;
        if (index.m_pList == nullptr) return nullptr;
    }
}

// Frees the slot's index and closes the gap, so that every probe still ends at a free slot.
void CThreadState::Erase(size_t nSlot) {
    SIndex& erased = m_aSlots[nSlot];
    if (m_nCurrentSlot == nSlot + 1) {
        m_pRecord->m_pCurrentList = nullptr;
        m_pRecord->m_ppCurrent = nullptr;
        m_pRecord->m_nCurrentStrings = 0;
        m_nCurrentSlot = 0;
    }
    delete[] erased.m_ppStrings;
    --m_nHeld;
    size_t nHole = nSlot;
    for (size_t nNext = (nSlot + 1) & (kSlots - 1); m_aSlots[nNext].m_pList != nullptr;
         nNext = (nNext + 1) & (kSlots - 1)) {
        // An index moves back into the hole when the hole lies between its home and its slot.
        const size_t nHome = HomeOf(m_aSlots[nNext].m_pList);
        if (((nNext - nHome) & (kSlots - 1)) >= ((nNext - nHole) & (kSlots - 1))) {
            m_aSlots[nHole] = m_aSlots[nNext];
            if (m_nCurrentSlot == nNext + 1) m_nCurrentSlot = nHole + 1;
            nHole = nNext;
        }
    }
    m_aSlots[nHole] = SIndex();
}

void CThreadState::FreeAll() {
    for (SIndex& index : m_aSlots) delete[] index.m_ppStrings;
}

void CThreadState::ReleaseStale() {
    const uint64_t nAny = list_generation::Any();
    for (size_t nSlot = 0; nSlot < kSlots;) {
        const SIndex& index = m_aSlots[nSlot];
        if (index.m_pList != nullptr && list_generation::Of(index.m_pList) != index.m_nGeneration) {
            Erase(nSlot);  // another index may have moved into this slot: look again
            continue;
        }
        ++nSlot;
    }
    m_pRecord->m_nChecked = nAny;
}

void CThreadState::MakeCurrent(SIndex& index) {
    const size_t nSlot = static_cast<size_t>(&index - m_aSlots);
    StampCurrent();
    index.m_nLastUse = m_nClock;
    m_pRecord->m_pCurrentList = index.m_pList;
    m_pRecord->m_ppCurrent = index.m_ppStrings;
    // The walk from the first element stops at m_nCount steps as well.
    index.m_nReach = index.m_nStrings < index.m_pList->m_nCount ? index.m_nStrings : index.m_pList->m_nCount;
    m_pRecord->m_nCurrentStrings = index.m_nReach;
    m_nCurrentSlot = nSlot + 1;
}

void CThreadState::EraseLeastRecent() {
    size_t nOldest = kSlots;
    for (size_t nSlot = 0; nSlot < kSlots; ++nSlot) {
        const SIndex& index = m_aSlots[nSlot];
        if (index.m_pList == nullptr) continue;
        if (nOldest == kSlots || index.m_nLastUse < m_aSlots[nOldest].m_nLastUse) nOldest = nSlot;
    }
    if (nOldest != kSlots) Erase(nOldest);
}

// The list's index, reaching index: the one held, or one built or extended now to nStrings (the
// chain's length). Null when out of memory.
const SLWCHAR* const* CThreadState::IndexReaching(const CStringList& list, uint64_t nGeneration, uint32_t index,
                                                  uint32_t nStrings) {
    const uint64_t nAny = list_generation::Any();
    SIndex* pIndex = Find(&list);
    if (pIndex != nullptr && pIndex->m_nGeneration != nGeneration) {
        Erase(static_cast<size_t>(pIndex - m_aSlots));
        pIndex = nullptr;
    }
    if (pIndex != nullptr && index < pIndex->m_nStrings) {
        MakeCurrent(*pIndex);
        return pIndex->m_ppStrings;
    }

    // A shorter index of this list is kept when memory fails.
    const SLWCHAR** ppStrings = NewStrings(nStrings);
    if (ppStrings == nullptr) return nullptr;
    const uint32_t nKept = pIndex == nullptr ? 0 : pIndex->m_nStrings;
    if (nKept != 0) std::memcpy(ppStrings, pIndex->m_ppStrings, nKept * sizeof(const SLWCHAR*));
    Position position = list.m_pChain->end();
    for (uint32_t i = nStrings; i > nKept;) {
        --position;
        ppStrings[--i] = StringOf(*position);
    }
    ++m_nBuilds;
    StampCurrent();
    ++m_nClock;

    if (pIndex == nullptr) {
        if (m_nHeld == string_lookup::kMostIndexes) EraseLeastRecent();
        size_t nSlot = HomeOf(&list);
        while (m_aSlots[nSlot].m_pList != nullptr) nSlot = (nSlot + 1) & (kSlots - 1);
        pIndex = &m_aSlots[nSlot];
        // The indexes already held were true at an older count; a first one is true now.
        if (m_nHeld++ == 0) m_pRecord->m_nChecked = nAny;
    } else {
        delete[] pIndex->m_ppStrings;
    }
    pIndex->m_pList = &list;
    pIndex->m_nGeneration = nGeneration;
    pIndex->m_ppStrings = ppStrings;
    pIndex->m_nStrings = nStrings;
    MakeCurrent(*pIndex);
    return ppStrings;
}

const SLWCHAR* CThreadState::StringAt(const CStringList& list, uint32_t index) {
    ReleaseStaleIfChanged();
    if (list.m_pChain == nullptr) return nullptr;
    const CStringList::Chain& chain = *list.m_pChain;
    // The walk from the first element stops at m_nCount steps and at the end, whichever is first.
    const size_t nSize = chain.size();
    if (index >= list.m_nCount || index >= nSize) return nullptr;
    const uint32_t nSize32 = static_cast<uint32_t>(nSize);  // index < nSize: it fits

    const uint64_t nGeneration = list_generation::Of(&list);
    if (m_nHeld != 0) {
        // Another list's index was read last: this one's may be held all the same.
        SIndex* pIndex = Find(&list);
        if (pIndex != nullptr && pIndex->m_nGeneration == nGeneration && index < pIndex->m_nStrings) {
            MakeCurrent(*pIndex);
            return pIndex->m_ppStrings[index];
        }
    }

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

// Everything but the held indexes' hits, out of line so that GetAt stays a few instructions.
[[gnu::noinline]] const SLWCHAR* SlowStringAt(const CStringList* pList, uint32_t index) {
    CThreadState* const pState = StateOfThisThread();
    if (pList == nullptr) return nullptr;
    if (pState == nullptr) return WalkTo(*pList, index);
    return pState->StringAt(*pList, index);
}


// A host turning between lists comes here on most reads: the one read now has its index in its
// home slot or the next, mostly. Apart from the hot path, so that the hot path needs no
// registers saved (on 32-bit x86 it would save four). A null record or block: the thread has
// not read yet.
[[gnu::noinline]] const SLWCHAR* TurnTo(const SThreadRecord* pRecord, const CStringList* pList, uint32_t index) {
    if (pRecord != nullptr && pRecord->m_pState != nullptr) {
        CThreadState* const pState = static_cast<CThreadState*>(pRecord->m_pState);
        if (const SIndex* pIndex = pState->HomeIndex(*pRecord, pList, index)) return pIndex->m_ppStrings[index];
    }
    return SlowStringAt(pList, index);
}

}  // namespace

void string_lookup::ReleaseStale() { StateOf(platform::ThreadRecord()).ReleaseStaleIfChanged(); }

uint32_t string_lookup::IndexBuilds() { return StateOf(platform::ThreadRecord()).Builds(); }

}  // namespace stringloader

using namespace stringloader;

const SLWCHAR* CStringLoader::GetAt(uint32_t index) const {
    const CStringList* const pList = m_pStringList;
    // A null list matches only a record with no current index, whose length is zero.
    const SThreadRecord* const pRecord = platform::ThreadRecord();
    if (pRecord != nullptr && CThreadState::Serves(*pRecord, pList, index)) return pRecord->m_ppCurrent[index];
    return TurnTo(pRecord, pList, index);
}
