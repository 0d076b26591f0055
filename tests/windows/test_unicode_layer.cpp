// A stand-in for the Microsoft Layer for Unicode: the wide calls the library takes from the
// layer, forwarded to kernel32 and counted. The version query answers as the layer does on
// the 9x family, where it is used.
#include <windows.h>

namespace {
LONG g_createFileW = 0;
LONG g_getVersionExW = 0;
LONG g_wideCharToMultiByte = 0;
LONG g_fileNameCalls = 0;
}  // namespace

extern "C" {

HANDLE WINAPI LayerCreateFileW(LPCWSTR pName, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES pSecurity, DWORD disposition, DWORD flags,
                               HANDLE hTemplate) {
    InterlockedIncrement(&g_createFileW);
    return CreateFileW(pName, access, share, pSecurity, disposition, flags, hTemplate);
}

BOOL WINAPI LayerGetVersionExW(LPOSVERSIONINFOW pInfo) {
    InterlockedIncrement(&g_getVersionExW);
    if (!GetVersionExW(pInfo)) return FALSE;
    pInfo->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    return TRUE;
}

int WINAPI LayerWideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH pWide, int wideUnits,
                                    LPSTR pNarrow, int narrowBytes, LPCCH pDefaultChar,
                                    LPBOOL pUsedDefaultChar) {
    InterlockedIncrement(&g_wideCharToMultiByte);
    return WideCharToMultiByte(codePage, flags, pWide, wideUnits, pNarrow, narrowBytes,
                               pDefaultChar, pUsedDefaultChar);
}

// The calls by file name the 9x family's replace makes, counted together.
BOOL WINAPI LayerMoveFileW(LPCWSTR pExisting, LPCWSTR pNew) {
    InterlockedIncrement(&g_fileNameCalls);
    return MoveFileW(pExisting, pNew);
}

BOOL WINAPI LayerDeleteFileW(LPCWSTR pName) {
    InterlockedIncrement(&g_fileNameCalls);
    return DeleteFileW(pName);
}

DWORD WINAPI LayerGetFileAttributesW(LPCWSTR pName) {
    InterlockedIncrement(&g_fileNameCalls);
    return GetFileAttributesW(pName);
}

BOOL WINAPI LayerSetFileAttributesW(LPCWSTR pName, DWORD attributes) {
    InterlockedIncrement(&g_fileNameCalls);
    return SetFileAttributesW(pName, attributes);
}

// Calls made so far to the function named, or -1 for another name.
LONG WINAPI LayerCallCount(LPCSTR pName) {
    if (lstrcmpA(pName, "CreateFileW") == 0) return g_createFileW;
    if (lstrcmpA(pName, "GetVersionExW") == 0) return g_getVersionExW;
    if (lstrcmpA(pName, "WideCharToMultiByte") == 0) return g_wideCharToMultiByte;
    if (lstrcmpA(pName, "FileNameCalls") == 0) return g_fileNameCalls;
    return -1;
}

}  // extern "C"
