// The wide calls that the Windows 9x family lacks: the three every transfer makes, and the four
// with which the 9x family's replace moves, deletes and marks files by a wide name. Each is
// looked up on its first call and cached for every later call. The NT family uses kernel32's
// own; the 9x family takes them from the Microsoft Layer for Unicode (unicows.dll), loaded once
// by full path from the application's directory or else the system directory (never the current
// directory, where anyone may have planted a DLL of that name).
#ifndef STRINGLOADER_WIN32_UNICODE_LAYER_H
#define STRINGLOADER_WIN32_UNICODE_LAYER_H

#include <windows.h>

namespace stringloader {
namespace platform {
namespace win32 {

// kernel32's own types throughout (platform::DWORD is another type of the same width).
typedef ::HANDLE(WINAPI* PfnCreateFileW)(LPCWSTR pName, ::DWORD access, ::DWORD share,
                                         LPSECURITY_ATTRIBUTES pSecurity, ::DWORD disposition,
                                         ::DWORD flags, ::HANDLE hTemplate);
typedef ::BOOL(WINAPI* PfnGetVersionExW)(LPOSVERSIONINFOW pInfo);
typedef int(WINAPI* PfnWideCharToMultiByte)(UINT codePage, ::DWORD flags, LPCWCH pWide,
                                            int wideUnits, LPSTR pNarrow, int narrowBytes,
                                            LPCCH pDefaultChar, LPBOOL pUsedDefaultChar);

typedef ::BOOL(WINAPI* PfnMoveFileW)(LPCWSTR pExisting, LPCWSTR pNew);
typedef ::BOOL(WINAPI* PfnDeleteFileW)(LPCWSTR pName);
typedef ::DWORD(WINAPI* PfnGetFileAttributesW)(LPCWSTR pName);
typedef ::BOOL(WINAPI* PfnSetFileAttributesW)(LPCWSTR pName, ::DWORD attributes);

// Never null. Where the layer lacks a function, WideCharToMultiByte is kernel32's and every other
// one fails with ERROR_CALL_NOT_IMPLEMENTED.
PfnCreateFileW ResolvedCreateFileW();
PfnGetVersionExW ResolvedGetVersionExW();
PfnWideCharToMultiByte ResolvedWideCharToMultiByte();
PfnMoveFileW ResolvedMoveFileW();
PfnDeleteFileW ResolvedDeleteFileW();
PfnGetFileAttributesW ResolvedGetFileAttributesW();
PfnSetFileAttributesW ResolvedSetFileAttributesW();

// For tests only: none of this is thread-safe, and none of it is reachable from the DLL's exports.
namespace test {

enum class EFamily { kAsReported, kWindows9x, kNT };

// The family the next resolutions use instead of the one GetVersion reports.
void ForceFamily(EFamily family);
// Where the layer is looked for: null means the real directory, "" means nowhere.
void SetLayerDirectories(const char* pApplicationDirectory, const char* pSystemDirectory);
// Clears the cache of looked-up calls and unloads the layer.
void Reset();
// The layer module loaded, or null.
HMODULE LoadedLayer();

}  // namespace test

}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
