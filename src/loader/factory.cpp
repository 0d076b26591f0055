#include <new>

#include "encoded_string_loader.h"
#include "text_string_loader.h"

namespace stringloader {
namespace {

// The extension is what follows the last full stop; "txt" matches with A to Z taken as small.
bool HasTextExtension(const SLWCHAR* pFileName) {
    const SLWCHAR* pEnd = pFileName;
    while (*pEnd != 0) ++pEnd;
    const SLWCHAR* pDot = pEnd;
    while (pDot != pFileName && *(pDot - 1) != '.') --pDot;
    if (pDot == pFileName) return false;  // no full stop at all
    if (pEnd - pDot != 3) return false;
    static const char kText[3] = {'t', 'x', 't'};
    for (int i = 0; i < 3; ++i) {
        SLWCHAR unit = pDot[i];
        if (unit >= 'A' && unit <= 'Z') unit = static_cast<SLWCHAR>(unit - 'A' + 'a');
        if (unit != static_cast<SLWCHAR>(kText[i])) return false;
    }
    return true;
}

}  // namespace
}  // namespace stringloader

using namespace stringloader;

CStringLoader* CStringLoader::CreateStringLoader(const SLWCHAR* pFileName) {
    if (pFileName == nullptr) return nullptr;
    CStringLoader* pLoader = HasTextExtension(pFileName)
                                 ? static_cast<CStringLoader*>(new (std::nothrow) CTextStringLoader(pFileName))
                                 : new (std::nothrow) CEncodedStringLoader(pFileName);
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
