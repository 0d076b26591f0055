// CStringLoader's own members: making and destroying loaders, the list and GetAt. The transfer
// steps live beside this file by role: the file's bytes in file_transfer.cpp (over the platform),
// the text and the encoded form in codec.cpp, the default directory in default_directory.cpp.
#include <atomic>
#include <new>
#include <string>

#include "StringLoader.h"
#include "encoded_string_loader.h"
#include "loader/loader_list.h"
#include "memory/allocation.h"
#include "table_format.h"
#include "text_string_loader.h"

using namespace stringloader;

CStringLoader* CStringLoader::CreateStringLoader(const SLWCHAR* pFileName) {
    if (pFileName == nullptr) return nullptr;
    const SLWCHAR* const pEnd = pFileName + std::char_traits<SLWCHAR>::length(pFileName);
    CStringLoader* pLoader = format::HasTextExtension(pFileName, pEnd)
                                 ? static_cast<CStringLoader*>(memory::New<CTextStringLoader>(pFileName))
                                 : memory::New<CEncodedStringLoader>(pFileName);
    if (pLoader == nullptr) return nullptr;
    // Out of memory for its name or its list: a loader that could never load is not handed out.
    const bool bWhole = pLoader->m_pFileName != nullptr && pLoader->m_pFileName->m_pString != nullptr &&
                        pLoader->m_pStringList != nullptr && pLoader->m_pStringList->m_pChain != nullptr;
    if (!bWhole) delete pLoader;
    return bWhole ? pLoader : nullptr;
}

void CStringLoader::DestroyStringLoader(CStringLoader** ppLoader) {
    if (ppLoader == nullptr) return;
    delete *ppLoader;
    *ppLoader = nullptr;
}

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

// What a walk from the first element would reach, in one step whatever the order of the reads:
// the loader's list keeps an index of its strings (loader/loader_list.h says what, for how long,
// and why reads may run at once).
const SLWCHAR* CStringLoader::GetAt(uint32_t index) const {
    const CLoaderList* const pList = CLoaderList::Of(m_pStringList);
    if (pList == nullptr) return nullptr;
    if (__builtin_expect(index < pList->m_nIndexed.load(std::memory_order_acquire), 1)) {
        return pList->m_ppIndexed.load(std::memory_order_relaxed)[index];
    }
    // A member like GetAt: on 32-bit x86 (thiscall) the call passes GetAt's own argument on.
    return pList->StringAt(index);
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
