// What a loader's list keeps for GetAt (loader_list.h says what and for how long).
//
// An index holds the strings themselves rather than their elements: the library never changes
// an element in place and a host may not (what the library allocated, the library frees), so an
// element's string pointer stays what it was, and a read is one memory access where it would
// otherwise be two.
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

// Beyond this many steps an index is cheaper: one walk of the chain builds it, and every later
// read is one step.
const uint32_t kLongestWalk = 32;

std::atomic<uint32_t> g_nIndexBuilds(0);

inline uint32_t Distance(uint32_t a, uint32_t b) { return a < b ? b - a : a - b; }

inline const SLWCHAR* StringOf(const CFixedString* pElement) {
    return pElement == nullptr ? nullptr : pElement->m_pString;
}

const SLWCHAR** NewStrings(uint32_t nStrings) {
    // Only a 32-bit size can overflow here.
    if (static_cast<uint64_t>(nStrings) > SIZE_MAX / sizeof(const SLWCHAR*)) return nullptr;
    const SLWCHAR** ppStrings = memory::NewArray<const SLWCHAR*>(nStrings);
    // Large pages: reads at random then miss far less in the processor's address translation.
    if (ppStrings != nullptr) platform::AdviseLargePages(ppStrings, static_cast<size_t>(nStrings) * sizeof *ppStrings);
    return ppStrings;
}

}  // namespace

CLoaderList::CLoaderList()
    : m_nIndexed(0), m_ppIndexed(nullptr), m_nLength(0), m_bStopped(false), m_nStopped(0), m_stopped(),
      m_watch{this, &CLoaderList::Forget, nullptr, nullptr} {
    list_watch::Watch(&m_watch);
}

CLoaderList::~CLoaderList() {
    list_watch::Unwatch(&m_watch);
    delete[] m_ppIndexed;
}

void CLoaderList::Forget(list_watch::SWatch* pWatch) {
    const CLoaderList* const pList = static_cast<const CLoaderList*>(pWatch->m_pList);
    delete[] pList->m_ppIndexed;
    pList->m_ppIndexed = nullptr;
    pList->m_nIndexed = 0;
    pList->m_nLength = 0;
    pList->m_bStopped = false;
}

// The index made to reach nStrings (the chain's length): built, or extended past the strings it
// already holds. False when out of memory; the index held stays.
bool CLoaderList::Index(uint32_t nStrings) const {
    const SLWCHAR** const ppStrings = NewStrings(nStrings);
    if (ppStrings == nullptr) return false;
    const uint32_t nKept = m_nLength;
    if (nKept != 0) std::memcpy(ppStrings, m_ppIndexed, nKept * sizeof *ppStrings);
    Position position = m_pChain->end();
    for (uint32_t i = nStrings; i > nKept;) {
        --position;
        ppStrings[--i] = StringOf(*position);
    }
    delete[] m_ppIndexed;
    m_ppIndexed = ppStrings;
    m_nLength = nStrings;
    g_nIndexBuilds.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// The index's entry, the index made to serve GetAt's hot path from now on: as far as it reaches,
// and no further than m_nCount (the walk stops there too).
const SLWCHAR* CLoaderList::Served(uint32_t index) const {
    m_nIndexed = m_nLength < m_nCount ? m_nLength : m_nCount;
    return m_ppIndexed[index];
}

// Never inlined into GetAt, whatever the build: the hit path stays a few instructions.
[[gnu::noinline]] const SLWCHAR* CLoaderList::StringAt(uint32_t index) const {
    if (m_pChain == nullptr) return nullptr;
    const Chain& chain = *m_pChain;
    // The walk from the first element stops at m_nCount steps and at the end, whichever is first.
    const size_t nSize = chain.size();
    if (index >= m_nCount || index >= nSize) return nullptr;
    const uint32_t nSize32 = static_cast<uint32_t>(nSize);  // index < nSize: it fits

    // An index held serves, once it reaches index: appends since it was built leave it short.
    if (m_nLength != 0 && (index < m_nLength || Index(nSize32))) return Served(index);

    Position position = chain.begin();
    uint32_t nAt = 0;
    uint32_t nSteps = index;
    if (nSize32 - index < nSteps) {
        position = chain.end();
        nAt = nSize32;
        nSteps = nSize32 - index;
    }
    if (m_bStopped && Distance(m_nStopped, index) < nSteps) {
        position = m_stopped;
        nAt = m_nStopped;
        nSteps = Distance(nAt, index);
    }
    // Out of memory for the index: the walk still finds the string.
    if (nSteps > kLongestWalk && m_nLength == 0 && Index(nSize32)) return Served(index);
    for (; nAt < index; ++nAt) ++position;
    for (; nAt > index; --nAt) --position;
    m_bStopped = true;
    m_nStopped = index;
    m_stopped = position;
    return StringOf(*position);
}

uint32_t CLoaderList::IndexBuilds() { return g_nIndexBuilds.load(std::memory_order_relaxed); }

}  // namespace stringloader
