// CStringLoader::GetAt gives what a walk from the first element would reach, in a step or two
// whatever the order of the reads: the loader's list keeps an index of its strings and where the
// last walk stopped (loader/loader_list.h says what and for how long).
#include "loader/loader_list.h"

#include "StringLoader.h"

using namespace stringloader;

const SLWCHAR* CStringLoader::GetAt(uint32_t index) const {
    const CLoaderList* const pList = CLoaderList::Of(m_pStringList);
    if (pList == nullptr) return nullptr;
    // The hit falls through: a taken branch would cost the processor's fetch a cycle.
    if (__builtin_expect(index < pList->m_nIndexed, 1)) return pList->m_ppIndexed[index];
    // A member like GetAt, so that on 32-bit x86 (thiscall) the call is a jump with GetAt's
    // own argument in place, and the hit needs no stack frame.
    return pList->StringAt(index);
}
