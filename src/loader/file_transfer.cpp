#include "platform/platform.h"
#include "table_format.h"
#include "transfer_path.h"
#include "transfer_steps.h"

using namespace stringloader;

uint32_t CStringLoader::GetOSFlatformID() { return platform::PlatformId(); }

bool CStringLoader::IsFileNameContainFullPath(const SLWCHAR* pName) {
    return format::IsDriveLetterPath(pName);
}

bool CStringLoader::ReadBufferFromFile(SMemoryBufferInfo* pInfo) {
    switch (GetOSFlatformID()) {
    case platform::kPlatformWin32s:
    case platform::kPlatformWindows: return ReadBufferFromFileInWin95(pInfo);
    case platform::kPlatformNT: return ReadBufferFromFileInWinNT(pInfo);
    default: return false;
    }
}

bool CStringLoader::WriteBufferToFile(SMemoryBufferInfo* pInfo) {
    switch (GetOSFlatformID()) {
    case platform::kPlatformWin32s:
    case platform::kPlatformWindows: return WriteBufferToFileInWin95(pInfo);
    case platform::kPlatformNT: return WriteBufferToFileInWinNT(pInfo);
    default: return false;
    }
}

// The 9x family reads by the narrow name and writes by the wide one (through the Unicode layer).
// The NT family hands the system the wide name both ways: the ANSI code page turns a unit it
// lacks into its default character, which no file name holds, so a table that loads could
// never be saved under its own name; a name the code page does hold is the same file in either
// form.

bool CStringLoader::ReadBufferFromFileInWin95(SMemoryBufferInfo* pInfo) {
    SLWCHAR aPath[kComposedPathUnits];
    char aNarrow[kNarrowPathBytes];
    if (!ComposePath(m_pFileName, m_cDefaultDirectory, aPath) || !ConvertToNarrowPath(aPath, aNarrow)) return false;
    return ReadWholeFile({nullptr, aNarrow, platform::kPlatformWindows}, pInfo);
}

bool CStringLoader::ReadBufferFromFileInWinNT(SMemoryBufferInfo* pInfo) {
    SLWCHAR aPath[kComposedPathUnits];
    if (!ComposePath(m_pFileName, m_cDefaultDirectory, aPath)) return false;
    return ReadWholeFile({aPath, nullptr, platform::kPlatformNT}, pInfo);
}

bool CStringLoader::WriteBufferToFileInWin95(SMemoryBufferInfo* pInfo) {
    SLWCHAR aPath[kComposedPathUnits];
    if (!ComposePath(m_pFileName, m_cDefaultDirectory, aPath) || !CheckNarrowPath(aPath)) return false;
    return ReplaceWholeFile({aPath, nullptr, platform::kPlatformWindows}, pInfo);
}

bool CStringLoader::WriteBufferToFileInWinNT(SMemoryBufferInfo* pInfo) {
    SLWCHAR aPath[kComposedPathUnits];
    if (!ComposePath(m_pFileName, m_cDefaultDirectory, aPath)) return false;
    return ReplaceWholeFile({aPath, nullptr, platform::kPlatformNT}, pInfo);
}
