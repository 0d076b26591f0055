#include <new>
#include <string>

#include "StringLoader.h"
#include "loader/loader_list.h"
#include "memory/allocation.h"

using namespace stringloader;

CStringLoader::CStringLoader(const SLWCHAR* pFileName)
    : m_pStringList(nullptr), m_pFileName(memory::New<CFixedString>(pFileName)) {
    m_pStringList = memory::New<CLoaderList>();
}

CStringLoader::~CStringLoader() {
    delete m_pFileName;
    CLoaderList::Delete(m_pStringList);
}

const CStringList* CStringLoader::GetStringList() const {
    return m_pStringList;
}

uint32_t CStringLoader::GetStringCount() const {
    return m_pStringList == nullptr ? 0 : m_pStringList->m_nCount;
}

namespace stringloader {
namespace {

// A new string holding the element's text, measured anew up to its first zero unit; one that
// holds nothing when the element holds nothing or the copy's buffer cannot be had, null when the
// object itself cannot.
CFixedString* CopyOf(const CFixedString* pElement) {
    const SLWCHAR* const pText = pElement == nullptr ? nullptr : pElement->m_pString;
    if (pText == nullptr) return memory::New<CFixedString>();
    return memory::New<CFixedString>(pText, static_cast<uint32_t>(std::char_traits<SLWCHAR>::length(pText)));
}

}  // namespace
}  // namespace stringloader

void CStringLoader::SetStringList(const CStringList* pSource) {
    // The copy is made before the current list goes: pSource may be that list. One walk of the
    // source's chain, not a walk from the first element for every index.
    CLoaderList* pCopy = memory::New<CLoaderList>();
    if (pCopy == nullptr || pCopy->m_pChain == nullptr) {
        CLoaderList::Delete(pCopy);
        return;
    }
    if (pSource != nullptr && pSource->m_pChain != nullptr) {
        for (const CFixedString* pElement : *pSource->m_pChain) {
            // A copy whose object cannot be had stays in the list as a null element, so indices
            // keep matching the source.
            CFixedString* pString = CopyOf(pElement);
            if (!pCopy->Insert(pString, POSITION_END)) {
                delete pString;
                CLoaderList::Delete(pCopy);  // out of memory for the list itself: the current list stays
                return;
            }
        }
    }
    CLoaderList::Delete(m_pStringList);
    m_pStringList = pCopy;
}
