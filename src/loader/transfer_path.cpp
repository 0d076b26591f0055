#include "transfer_path.h"

#include "default_directory.h"
#include "platform/platform.h"

namespace stringloader {

bool ComposePath(const CFixedString* pFileName, const CFixedString& cDefaultDirectory,
                 SLWCHAR (&aPath)[kComposedPathUnits]) {
    // A refused name leaves its reason for the host, as a failed open would.
    if (pFileName == nullptr || pFileName->m_pString == nullptr || pFileName->m_pString[0] == 0) {
        platform::SetLastError(platform::kErrorInvalidName);
        return false;
    }
    if (ComposeWithDirectory(pFileName->m_pString, cDefaultDirectory, aPath, kComposedPathUnits) < kComposedPathUnits)
        return true;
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
