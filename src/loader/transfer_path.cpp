#include "transfer_path.h"

#include <cerrno>

#include "default_directory.h"
#include "memory/allocation.h"
#include "platform/platform.h"

namespace stringloader {

namespace {

// No Windows path is longer, "\\?\" and all.
constexpr platform::DWORD kLongestPathUnits = 32768;

// The extension of an alias is that of its long name cut to three units ("RELE~ZHH.TXT" for
// release-notes.txt2), so the form the alias chooses may not be the one the file's own name
// chooses, and a transfer by it would read or write the other form: ERROR_INVALID_NAME then. A
// path whose long form cannot be had (no such file, no such call) is taken as it stands. The
// last error and errno are left as they were: the caller sets the refusal.
platform::DWORD AliasRefusal(const SLWCHAR* pPath, size_t nPath) {
    if (!format::MayBeShortAlias(pPath, pPath + nPath)) return platform::kErrorSuccess;
    const platform::DWORD error = platform::GetLastError();
    const int cause = errno;
    SLWCHAR aLong[kComposedPathUnits];
    SLWCHAR* pLong = aLong;
    platform::DWORD nCapacity = kComposedPathUnits;
    platform::DWORD nLong = platform::Table().GetLongPathNameW(pPath, aLong, nCapacity);
    platform::DWORD refusal = platform::kErrorSuccess;
    if (nLong >= nCapacity && nLong <= kLongestPathUnits) {
        nCapacity = nLong;
        pLong = memory::NewArray<SLWCHAR>(nCapacity);
        nLong = pLong == nullptr ? 0 : platform::Table().GetLongPathNameW(pPath, pLong, nCapacity);
        if (pLong == nullptr) refusal = platform::kErrorNotEnoughMemory;
    }
    // Known only when it fitted: a larger count asks for more room again.
    if (nLong != 0 && nLong < nCapacity &&
        format::HasTextExtension(pLong, pLong + nLong) != format::HasTextExtension(pPath, pPath + nPath))
        refusal = platform::kErrorInvalidName;
    if (pLong != aLong) delete[] pLong;
    platform::SetLastError(error);
    errno = cause;
    return refusal;
}

}  // namespace

bool ComposePath(const CFixedString* pFileName, const CFixedString& cDefaultDirectory,
                 SLWCHAR (&aPath)[kComposedPathUnits]) {
    // A refused name leaves its reason for the host, as a failed open would.
    if (pFileName == nullptr || pFileName->m_pString == nullptr || pFileName->m_pString[0] == 0) {
        platform::SetLastError(platform::kErrorInvalidName);
        return false;
    }
    const size_t nPath = ComposeWithDirectory(pFileName->m_pString, cDefaultDirectory, aPath, kComposedPathUnits);
    if (nPath >= kComposedPathUnits) {
        platform::SetLastError(platform::kErrorFilenameExcedRange);
        return false;
    }
    // Refused as a name Windows would change is: the form follows the file's own name.
    const platform::DWORD refusal = AliasRefusal(aPath, nPath);
    if (refusal != platform::kErrorSuccess) platform::SetLastError(refusal);
    return refusal == platform::kErrorSuccess;
}

bool ConvertToNarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]) {
    // A unit the code page lacks becomes its default character, which names no file: no open
    // by that name could find the file the wide name names.
    platform::BOOL bLost = 0;
    if (platform::Table().WideCharToMultiByte(platform::kCodePageAnsi, platform::kNoBestFitChars, pPath, -1, aNarrow,
                                              kNarrowPathBytes, nullptr, &bLost) == 0)
        return false;
    if (bLost) platform::SetLastError(platform::kErrorNoUnicodeTranslation);
    return !bLost;
}

bool CheckNarrowPath(const SLWCHAR* pPath) {
    char aNarrow[kNarrowPathBytes];
    return ConvertToNarrowPath(pPath, aNarrow);
}

}  // namespace stringloader
