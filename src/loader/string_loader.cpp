#include <new>

#include "StringLoader.h"
#include "loader/position_cache.h"

CStringLoader::CStringLoader(const SLWCHAR* pFileName)
    : m_pStringList(nullptr), m_pFileName(new (std::nothrow) CFixedString(pFileName)) {
    m_pStringList = new (std::nothrow) CStringList();
}

CStringLoader::~CStringLoader() {
    delete m_pFileName;
    delete m_pStringList;
}

const CStringList* CStringLoader::GetStringList() const { return m_pStringList; }

uint32_t CStringLoader::GetStringCount() const {
    return m_pStringList == nullptr ? 0 : m_pStringList->m_nCount;
}

const SLWCHAR* CStringLoader::GetAt(uint32_t index) const {
    if (m_pStringList == nullptr) return nullptr;
    const CFixedString* pElement = ElementAt(*m_pStringList, index);
    return pElement == nullptr ? nullptr : pElement->m_pString;
}

namespace {

struct CopyInto {
    CStringList* m_pTarget;
    bool m_bComplete;
};

void CopyElement(const CFixedString* pElement, void* pContext) {
    CopyInto& copy = *static_cast<CopyInto*>(pContext);
    if (!copy.m_bComplete) return;
    // A copy whose allocation fails, like a source element that holds nothing, stays in the
    // list as an element without text, so indices keep matching the source.
    CFixedString* pCopy =
        new (std::nothrow) CFixedString(pElement == nullptr ? nullptr : pElement->m_pString);
    if (!copy.m_pTarget->Insert(pCopy, POSITION_END)) {
        delete pCopy;
        copy.m_bComplete = false;
    }
}

}  // namespace

void CStringLoader::SetStringList(const CStringList* pSource) {
    // The copy is made before the current list goes: pSource may be that list.
    CStringList* pCopy = new (std::nothrow) CStringList();
    if (pCopy == nullptr || pCopy->m_pChain == nullptr) {
        delete pCopy;
        return;
    }
    if (pSource != nullptr) {
        CopyInto copy = {pCopy, true};
        pSource->VisitAll(&CopyElement, &copy);
        if (!copy.m_bComplete) {
            delete pCopy;  // out of memory for the list itself: the current list stays
            return;
        }
    }
    delete m_pStringList;
    m_pStringList = pCopy;
}
