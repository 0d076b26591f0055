#include "win32_read.h"

#include <cstring>
#include <cwchar>

#include "device_names.h"
#include "win32_api.h"
#include "win32_replace.h"
#include "win32_retry.h"

namespace stringloader {
namespace platform {
namespace win32 {

namespace {

size_t Length(const WCHAR* p) { return std::wcslen(p); }
size_t Length(const char* p) { return std::strlen(p); }

HANDLE Open(const WCHAR* pName, ::DWORD share) {
    return api::Table().CreateFileW(pName, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE Open(const char* pName, ::DWORD share) {
    return api::Table().CreateFileA(pName, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Exists(const WCHAR* pName) { return api::Table().GetFileAttributesW(pName) != INVALID_FILE_ATTRIBUTES; }
bool Exists(const char* pName) { return api::Table().GetFileAttributesA(pName) != INVALID_FILE_ATTRIBUTES; }

// A name not found while a 9x save is between its two moves: its backup lies beside, or, the
// save done since, the name is back.
template <class Char>
bool IsBetweenMoves(const Char* pName) {
    return HasBackup(pName) || Exists(pName);
}

template <class Char>
HANDLE OpenWaiting(const Char* pName, ::DWORD share) {
    if (pName != nullptr && format::IsReservedDeviceName(pName, Length(pName))) {
        ::SetLastError(ERROR_BAD_DEVICE);
        return INVALID_HANDLE_VALUE;
    }
    CRetry retry;
    for (;;) {
        const HANDLE hFile = Open(pName, share);
        if (hFile != INVALID_HANDLE_VALUE) return hFile;
        const ::DWORD error = ::GetLastError();
        const bool bMoment =
            error == ERROR_SHARING_VIOLATION || (error == ERROR_FILE_NOT_FOUND && IsBetweenMoves(pName));
        if (!bMoment || !retry.Pause()) {
            ::SetLastError(error);  // the open's, not the looks beside it
            return INVALID_HANDLE_VALUE;
        }
    }
}

}  // namespace

HANDLE OpenToRead(const WCHAR* pName, ::DWORD share) { return OpenWaiting(pName, share); }

HANDLE OpenToRead(const char* pName, ::DWORD share) { return OpenWaiting(pName, share); }

}  // namespace win32
}  // namespace platform
}  // namespace stringloader
