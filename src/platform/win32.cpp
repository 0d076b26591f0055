// Windows implementation of the platform calls: the Windows API table, whose wide calls are
// resolved through the Unicode layer rules. The table's DWORD is uint32_t, kernel32's is unsigned long: both 32
// bits, but distinct types, so counts pass through locals of kernel32's own type.
#include <windows.h>

#include "platform.h"
#include "win32_api.h"
#include "win32_read.h"

static_assert(sizeof(platform::SOsVersionInfo) == sizeof(OSVERSIONINFOW), "same version record");
static_assert(sizeof(SLWCHAR) == sizeof(WCHAR), "same wide unit");

namespace stringloader {
namespace platform {

DWORD GetLastError() { return ::GetLastError(); }
void SetLastError(DWORD error) { ::SetLastError(error); }

BOOL DefaultGetVersionExW(SOsVersionInfo* pInfo) {
    return win32::api::Table().GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(pInfo));
}

// The read's opens (win32_read.h).
HANDLE DefaultCreateFileW(const SLWCHAR* pName, DWORD access, DWORD share, void* pSecurity,
                          DWORD disposition, DWORD flags, HANDLE hTemplate) {
    return win32::OpenToRead(pName, access, share,
                             static_cast<LPSECURITY_ATTRIBUTES>(pSecurity), disposition, flags, hTemplate);
}

HANDLE DefaultCreateFileA(const char* pName, DWORD access, DWORD share, void* pSecurity,
                          DWORD disposition, DWORD flags, HANDLE hTemplate) {
    return win32::OpenToRead(pName, access, share, static_cast<LPSECURITY_ATTRIBUTES>(pSecurity), disposition,
                             flags, hTemplate);
}

DWORD DefaultGetFileSize(HANDLE hFile, DWORD* pHigh) {
    ::DWORD high = 0;
    ::DWORD low = win32::api::Table().GetFileSize(hFile, pHigh == nullptr ? nullptr : &high);
    if (pHigh != nullptr) *pHigh = high;
    return low;
}

BOOL DefaultReadFile(HANDLE hFile, void* pBuffer, DWORD toRead, DWORD* pRead, void* pOverlapped) {
    ::DWORD read = 0;
    BOOL ok = win32::api::Table().ReadFile(hFile, pBuffer, toRead, &read, static_cast<LPOVERLAPPED>(pOverlapped));
    if (pRead != nullptr) *pRead = read;
    return ok;
}

BOOL DefaultWriteFile(HANDLE hFile, const void* pBuffer, DWORD toWrite, DWORD* pWritten,
                      void* pOverlapped) {
    ::DWORD written = 0;
    BOOL ok = win32::api::Table().WriteFile(hFile, pBuffer, toWrite, &written, static_cast<LPOVERLAPPED>(pOverlapped));
    if (pWritten != nullptr) *pWritten = written;
    return ok;
}

BOOL DefaultCloseHandle(HANDLE hFile) { return win32::api::Table().CloseHandle(hFile); }

int DefaultWideCharToMultiByte(unsigned codePage, DWORD flags, const SLWCHAR* pWide, int wideUnits,
                               char* pNarrow, int narrowBytes, const char* pDefaultChar,
                               BOOL* pUsedDefaultChar) {
    return win32::api::Table().WideCharToMultiByte(codePage, flags, pWide, wideUnits, pNarrow, narrowBytes,
                                                   pDefaultChar, pUsedDefaultChar);
}

BOOL DefaultFlushFileBuffers(HANDLE hFile) { return win32::api::Table().FlushFileBuffers(hFile); }

}  // namespace platform
}  // namespace stringloader
