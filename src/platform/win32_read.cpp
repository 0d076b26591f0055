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

HANDLE Open(const WCHAR* pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity, ::DWORD disposition,
            ::DWORD flags, HANDLE hTemplate) {
    return api::Table().CreateFileW(pName, access, share, pSecurity, disposition, flags, hTemplate);
}

HANDLE Open(const char* pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity, ::DWORD disposition,
            ::DWORD flags, HANDLE hTemplate) {
    return api::Table().CreateFileA(pName, access, share, pSecurity, disposition, flags, hTemplate);
}

bool Exists(const WCHAR* pName) { return api::Table().GetFileAttributesW(pName) != INVALID_FILE_ATTRIBUTES; }
bool Exists(const char* pName) { return api::Table().GetFileAttributesA(pName) != INVALID_FILE_ATTRIBUTES; }

// A name not found while a 9x save is between its two moves: its backup lies beside, or, the
// save done since, the name is back. Keeps the last error.
template <class Char>
bool IsBetweenMoves(const Char* pName) {
    const ::DWORD error = ::GetLastError();
    const bool bBetween = HasBackup(pName) || Exists(pName);
    ::SetLastError(error);
    return bBetween;
}

template <class Char>
HANDLE OpenWaiting(const Char* pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity,
                   ::DWORD disposition, ::DWORD flags, HANDLE hTemplate) {
    if (pName != nullptr && format::IsReservedDeviceName(pName, Length(pName))) {
        ::SetLastError(ERROR_BAD_DEVICE);
        return INVALID_HANDLE_VALUE;
    }
    CRetry retry;
    for (;;) {
        const HANDLE hFile = Open(pName, access, share, pSecurity, disposition, flags, hTemplate);
        if (hFile != INVALID_HANDLE_VALUE) return hFile;
        const ::DWORD error = ::GetLastError();
        const bool bMoment = error == ERROR_SHARING_VIOLATION ||
                             (error == ERROR_FILE_NOT_FOUND && disposition == OPEN_EXISTING && IsBetweenMoves(pName));
        if (!bMoment || !retry.Pause()) return INVALID_HANDLE_VALUE;
    }
}

}  // namespace

HANDLE OpenToRead(const WCHAR* pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity,
                  ::DWORD disposition, ::DWORD flags, HANDLE hTemplate) {
    return OpenWaiting(pName, access, share, pSecurity, disposition, flags, hTemplate);
}

HANDLE OpenToRead(const char* pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity,
                  ::DWORD disposition, ::DWORD flags, HANDLE hTemplate) {
    return OpenWaiting(pName, access, share, pSecurity, disposition, flags, hTemplate);
}

}  // namespace win32
}  // namespace platform
}  // namespace stringloader
