/*
 * Makes and frees loaders: the file name's extension picks the plain or the XORed kind, and a
 * loader is returned only when its name and its list both got their memory. The caller owns it
 * until DestroyStringLoader.
 */
#include <new>
#include <string>

#include "encoded_string_loader.h"
#include "table_format.h"
#include "text_string_loader.h"
#include "memory/allocation.h"

using namespace stringloader;

CStringLoader* CStringLoader::CreateStringLoader(const SLWCHAR* pFileName) {
    if (pFileName == nullptr) return nullptr;
    const SLWCHAR* const pEnd = pFileName + std::char_traits<SLWCHAR>::length(pFileName);
    // The cast gives both arms of the conditional one common type, the base pointer.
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
    // Deleting null does nothing, so a second call through the same pointer, cleared below, has no
    // effect.
    delete *ppLoader;
    *ppLoader = nullptr;
}
