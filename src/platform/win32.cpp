// The Windows platform's outcomes: last-error values, the family from the version query, and
// names in the ANSI code page. The read and the replace are in win32_transfer.cpp.
#include <windows.h>

#include <new>

#include "memory/allocation.h"
#include "platform.h"
#include "win32_api.h"
#include "win32_results.h"
#include "win32_support.h"

static_assert(sizeof(SLWCHAR) == sizeof(WCHAR), "same wide unit");

namespace stringloader {
namespace platform {

namespace {

using format::kComposedPathUnits;
constexpr ::DWORD kLongestPathUnits = 32768;  // no Windows path is longer, "\\?\" and all

::DWORD ErrorOf(EReason reason) {
    switch (reason) {
    case EReason::kInvalidName: return ERROR_INVALID_NAME;
    case EReason::kNameTooLong: return ERROR_FILENAME_EXCED_RANGE;
    case EReason::kNoMemory: return ERROR_NOT_ENOUGH_MEMORY;
    case EReason::kTooLarge: return ERROR_FILE_TOO_LARGE;
    case EReason::kReadFault: return ERROR_READ_FAULT;
    case EReason::kWriteFault: return ERROR_WRITE_FAULT;
    }
    return ERROR_GEN_FAILURE;
}

}  // namespace

namespace win32 {

SStatus StatusOfError(::DWORD error) {
    if (error == ERROR_SUCCESS) error = ERROR_GEN_FAILURE;  // a failed call that left no reason
    return {ResultOfError(error), static_cast<uint32_t>(error)};
}

}  // namespace win32

SStatus Failure(EReason reason) { return win32::StatusOfError(ErrorOf(reason)); }

SStatus FailureOf(uint32_t error, EReason fallback) {
    return error == ERROR_SUCCESS ? Failure(fallback) : win32::StatusOfError(error);
}

void SetHostError(const SStatus& status) { ::SetLastError(status.Ok() ? ERROR_SUCCESS : status.nError); }

uint32_t PlatformId() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!win32::api::Table().GetVersionExW(&info)) return kPlatformUnknown;
    return info.dwPlatformId;
}

SStatus NarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]) {
    BOOL bLost = FALSE;
    if (win32::api::Table().WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWCH>(pPath), -1,
                                                aNarrow, kNarrowPathBytes, nullptr, &bLost) == 0)
        return win32::StatusOfError(::GetLastError());
    // A unit the code page lacks became its default character, which names no file.
    return bLost ? win32::StatusOfError(ERROR_NO_UNICODE_TRANSLATION) : Success();
}

SStatus CheckShortAlias(const SLWCHAR* pPath, size_t nPath) {
    if (!format::MayBeShortAlias(pPath, pPath + nPath)) return Success();
    const LPCWSTR pShort = reinterpret_cast<LPCWSTR>(pPath);
    WCHAR aLong[kComposedPathUnits];
    WCHAR* pLong = aLong;
    ::DWORD nCapacity = kComposedPathUnits;
    ::DWORD nLong = win32::api::Table().GetLongPathNameW(pShort, aLong, nCapacity);
    if (nLong >= nCapacity && nLong <= kLongestPathUnits) {
        nCapacity = nLong;
        pLong = memory::NewArray<WCHAR>(nCapacity);
        if (pLong == nullptr) return Failure(EReason::kNoMemory);
        nLong = win32::api::Table().GetLongPathNameW(pShort, pLong, nCapacity);
    }
    // Known only when it fitted: a larger count asks for more room again.
    const bool bOtherForm = nLong != 0 && nLong < nCapacity &&
                            format::HasTextExtension(pLong, pLong + nLong) != format::HasTextExtension(pPath, pPath + nPath);
    if (pLong != aLong) delete[] pLong;
    return bOtherForm ? Failure(EReason::kInvalidName) : Success();
}

}  // namespace platform
}  // namespace stringloader
