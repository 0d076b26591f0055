// The index a loader's list keeps for GetAt (loader_list.h says what, for how long, and the
// thread rules).
//
// The index holds the strings themselves rather than their elements: the library never changes
// an element in place and a host may not (what the library allocated, the library frees), so an
// element's string pointer stays what it was, and a read is one memory access where it would
// otherwise be two.
//
// Each array is one block: a slot that links an outgrown array still kept, then the entries.
#include "loader/loader_list.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "StringLoader.h"
#include "memory/allocation.h"
#include "platform/memory_advice.h"

namespace stringloader {
namespace {

// Within this many steps of either end a walk is as cheap as the index; further in, the first
// read builds the index and every later one is one step.
const uint32_t kLongestWalk = 32;

const size_t kLinkSlots = 1;

std::atomic<uint32_t> g_nIndexBuilds(0);

inline const SLWCHAR* StringOf(const CFixedString* pElement) {
    return pElement == nullptr ? nullptr : pElement->m_pString;
}

// The entries of a new block of nCapacity, linked to pKept; null when out of memory.
const SLWCHAR** NewIndex(uint32_t nCapacity, const SLWCHAR** ppKept) {
    const size_t nSlots = static_cast<size_t>(nCapacity) + kLinkSlots;
    // Only a 32-bit size can overflow here.
    if (static_cast<uint64_t>(nSlots) > SIZE_MAX / sizeof(const SLWCHAR*)) return nullptr;
    const SLWCHAR** const pBlock = memory::NewArray<const SLWCHAR*>(nSlots);
    if (pBlock == nullptr) return nullptr;
    // Large pages: reads at random then miss far less in the processor's address translation.
    platform::AdviseLargePages(pBlock, nSlots * sizeof *pBlock);
    pBlock[0] = reinterpret_cast<const SLWCHAR*>(ppKept == nullptr ? nullptr : ppKept - kLinkSlots);
    return pBlock + kLinkSlots;
}

inline const SLWCHAR** LinkOf(const SLWCHAR* const* pBlock) {
    return reinterpret_cast<const SLWCHAR**>(const_cast<SLWCHAR*>(pBlock[0]));
}

// Frees pBlock and every block it keeps.
void FreeBlocks(const SLWCHAR** pBlock) {
    while (pBlock != nullptr) {
        const SLWCHAR** const pNext = LinkOf(pBlock);
        delete[] pBlock;
        pBlock = pNext;
    }
}

void FreeChain(const SLWCHAR** ppStrings) {
    if (ppStrings != nullptr) FreeBlocks(ppStrings - kLinkSlots);
}

// Frees the blocks the block of ppStrings keeps, not its own.
void FreeKept(const SLWCHAR** ppStrings) {
    const SLWCHAR** const pBlock = ppStrings - kLinkSlots;
    FreeBlocks(LinkOf(pBlock));
    pBlock[0] = nullptr;
}

}  // namespace

CLoaderList::CLoaderList() : m_nIndexed(0), m_ppIndexed(nullptr), m_bExtending(false), m_nCapacity(0) {}

CLoaderList::~CLoaderList() { FreeIndexes(); }

void CLoaderList::FreeIndexes() {
    FreeChain(m_ppIndexed.load(std::memory_order_relaxed));
    m_ppIndexed.store(nullptr, std::memory_order_relaxed);
    m_nIndexed.store(0, std::memory_order_relaxed);
    m_nCapacity = 0;
    m_bExtending.store(false, std::memory_order_relaxed);
}

// Entries nFrom to nTo of the chain, walked back from its end (what is new lies there).
void CLoaderList::Fill(const SLWCHAR** ppStrings, uint32_t nFrom, uint32_t nTo) const {
    Chain::const_iterator position = m_pChain->end();
    for (size_t i = m_pChain->size(); i > nTo; --i) --position;
    for (uint32_t i = nTo; i > nFrom;) {
        --position;
        ppStrings[--i] = StringOf(*position);
    }
}

// The index made to reach nStrings, by this reader alone; false when another reader is at it or
// memory is short, and the caller walks instead. An array that must grow is replaced by one twice
// as large, and kept: readers may still be using it.
bool CLoaderList::Extend(uint32_t nStrings) const {
    bool bIdle = false;
    if (!m_bExtending.compare_exchange_strong(bIdle, true, std::memory_order_acquire)) return false;
    const uint32_t nKept = m_nIndexed.load(std::memory_order_relaxed);
    const SLWCHAR** ppStrings = m_ppIndexed.load(std::memory_order_relaxed);
    bool bDone = nKept >= nStrings;  // another reader has just reached it
    if (!bDone && (ppStrings == nullptr || nStrings > m_nCapacity)) {
        uint32_t nCapacity = nStrings;
        if (ppStrings != nullptr && m_nCapacity <= UINT32_MAX / 2 && 2 * m_nCapacity > nCapacity) nCapacity = 2 * m_nCapacity;
        const SLWCHAR** const ppGrown = NewIndex(nCapacity, ppStrings);
        if (ppGrown != nullptr) {
            if (nKept != 0) std::memcpy(ppGrown, ppStrings, nKept * sizeof *ppGrown);
            ppStrings = ppGrown;
            m_nCapacity = nCapacity;
        } else {
            ppStrings = nullptr;
        }
    }
    if (!bDone && ppStrings != nullptr) {
        Fill(ppStrings, nKept, nStrings);
        m_ppIndexed.store(ppStrings, std::memory_order_release);
        m_nIndexed.store(nStrings, std::memory_order_release);
        g_nIndexBuilds.fetch_add(1, std::memory_order_relaxed);
        bDone = true;
    }
    m_bExtending.store(false, std::memory_order_release);
    return bDone;
}

void CLoaderList::Appended() {
    const SLWCHAR** const ppStrings = m_ppIndexed.load(std::memory_order_relaxed);
    if (ppStrings == nullptr || m_pChain == nullptr) return;
    const size_t nSize = m_pChain->size();
    const uint32_t nStrings = nSize < m_nCount ? static_cast<uint32_t>(nSize) : m_nCount;
    const uint32_t nKept = m_nIndexed.load(std::memory_order_relaxed);
    if (nStrings <= nKept) return;
    if (nStrings <= m_nCapacity) {
        FreeKept(ppStrings);
        Fill(ppStrings, nKept, nStrings);
        m_nIndexed.store(nStrings, std::memory_order_relaxed);
        g_nIndexBuilds.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // No reader runs beside a change: one array of the new length takes the place of them all.
    const SLWCHAR** const ppGrown = NewIndex(nStrings, nullptr);
    if (ppGrown == nullptr) {
        FreeIndexes();
        return;
    }
    std::memcpy(ppGrown, ppStrings, nKept * sizeof *ppGrown);
    FreeIndexes();
    Fill(ppGrown, nKept, nStrings);
    m_ppIndexed.store(ppGrown, std::memory_order_relaxed);
    m_nIndexed.store(nStrings, std::memory_order_relaxed);
    m_nCapacity = nStrings;
    g_nIndexBuilds.fetch_add(1, std::memory_order_relaxed);
}

// From whichever end is nearer; index is inside both m_nCount and the chain.
const SLWCHAR* CLoaderList::Walk(uint32_t index, uint32_t nSize) const {
    Chain::const_iterator position;
    if (index <= nSize - index) {
        position = m_pChain->begin();
        for (uint32_t i = 0; i < index; ++i) ++position;
    } else {
        position = m_pChain->end();
        for (uint32_t i = nSize; i > index; --i) --position;
    }
    return StringOf(*position);
}

// Never inlined into GetAt, whatever the build: GetAt's read of the index stays free of the
// walk's code and stack.
[[gnu::noinline]] const SLWCHAR* CLoaderList::StringAt(uint32_t index) const {
    if (m_pChain == nullptr) return nullptr;
    // The walk from the first element stops at m_nCount steps and at the end, whichever is first.
    const size_t nSize = m_pChain->size();
    if (index >= m_nCount || index >= nSize) return nullptr;
    const uint32_t nSize32 = static_cast<uint32_t>(nSize);  // index < nSize: it fits
    const uint32_t nReach = nSize32 < m_nCount ? nSize32 : m_nCount;
    // Another reader may have published the index since the caller looked.
    if (index < m_nIndexed.load(std::memory_order_acquire)) return m_ppIndexed.load(std::memory_order_relaxed)[index];
    const uint32_t nFromEnd = nSize32 - 1 - index;
    if ((index > kLongestWalk && nFromEnd > kLongestWalk) && Extend(nReach)) {
        return m_ppIndexed.load(std::memory_order_relaxed)[index];
    }
    // Near an end, out of memory for the index, or another reader building it: the walk.
    return Walk(index, nSize32);
}

uint32_t CLoaderList::IndexBuilds() { return g_nIndexBuilds.load(std::memory_order_relaxed); }

}  // namespace stringloader
