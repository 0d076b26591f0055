#include "transfer_path.h"

#include "platform/platform.h"

namespace stringloader {

namespace {

uint32_t UnitCount(const SLWCHAR* p) {
    uint32_t n = 0;
    while (p[n] != 0) ++n;
    return n;
}

}  // namespace

bool ComposePath(const CFixedString* pFileName, const CFixedString& cDefaultDirectory,
                 SLWCHAR (&aPath)[kComposedPathUnits]) {
    if (pFileName == nullptr || pFileName->m_pString == nullptr || pFileName->m_pString[0] == 0) return false;
    const SLWCHAR* pName = pFileName->m_pString;
    const uint32_t nName = UnitCount(pName);
    uint32_t nOut = 0;
    // Only the length tells whether a directory is set; no separator is added or removed.
    if (!CStringLoader::IsFileNameContainFullPath(pName) && cDefaultDirectory.m_nLength != 0 &&
        cDefaultDirectory.m_pString != nullptr) {
        const uint32_t nDirectory = UnitCount(cDefaultDirectory.m_pString);
        if (static_cast<uint64_t>(nDirectory) + 1 + nName >= kComposedPathUnits) return false;
        for (uint32_t i = 0; i < nDirectory; ++i) aPath[nOut++] = cDefaultDirectory.m_pString[i];
        aPath[nOut++] = '\\';
    } else if (nName >= kComposedPathUnits) {
        return false;
    }
    for (uint32_t i = 0; i <= nName; ++i) aPath[nOut++] = pName[i];
    return true;
}

bool ConvertToNarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]) {
    // Units the code page lacks become its default character; whether that happened is not
    // asked, and the open refuses the name instead.
    return platform::Table().WideCharToMultiByte(platform::kCodePageAnsi, platform::kNoBestFitChars, pPath, -1,
                                                 aNarrow, kNarrowPathBytes, nullptr, nullptr) != 0;
}

}  // namespace stringloader
