#include "transfer_path.h"

#include "platform/platform.h"

namespace stringloader {

bool ComposePath(const CFixedString* pFileName, const CFixedString& cDefaultDirectory,
                 SLWCHAR (&aPath)[kComposedPathUnits]) {
    // A refused name leaves its reason for the host, as a failed open would.
    if (pFileName == nullptr || pFileName->m_pString == nullptr || pFileName->m_pString[0] == 0) {
        platform::SetLastError(platform::kErrorInvalidName);
        return false;
    }
    // Only the length tells whether a directory is set.
    const SLWCHAR* pDirectory = cDefaultDirectory.m_nLength != 0 ? cDefaultDirectory.m_pString : nullptr;
    if (format::ComposePath(pFileName->m_pString, pDirectory, aPath, kComposedPathUnits) < kComposedPathUnits) return true;
    platform::SetLastError(platform::kErrorFilenameExcedRange);
    return false;
}

bool ConvertToNarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]) {
    // Units the code page lacks become its default character; whether that happened is not
    // asked, and the open refuses the name instead.
    return platform::Table().WideCharToMultiByte(platform::kCodePageAnsi, platform::kNoBestFitChars, pPath, -1,
                                                 aNarrow, kNarrowPathBytes, nullptr, nullptr) != 0;
}

}  // namespace stringloader
