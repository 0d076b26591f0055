// CStringLoader::GetAt gives what a walk from the first element would reach, in one step
// whatever the order of the reads: the loader's list keeps an index of its strings
// (loader/loader_list.h says what, for how long, and why reads may run at once).
#include "loader/loader_list.h"

#include <atomic>

#include "StringLoader.h"

using namespace stringloader;

const SLWCHAR* CStringLoader::GetAt(uint32_t index) const {
    const CLoaderList* const pList = CLoaderList::Of(m_pStringList);
    if (pList == nullptr) return nullptr;
    if (__builtin_expect(index < pList->m_nIndexed.load(std::memory_order_acquire), 1)) {
        return pList->m_ppIndexed.load(std::memory_order_relaxed)[index];
    }
    // A member like GetAt: on 32-bit x86 (thiscall) the call passes GetAt's own argument on.
    return pList->StringAt(index);
}
