// Every Windows API call the Windows layer makes, as one table of plain functions with the API's
// own types, so a test can fail any one of them (or model a system that lacks it) and restore it
// afterwards. The wide calls the 9x family lacks are the ones the Unicode layer resolves; the
// security calls are looked up in advapi32 on first use, since the 9x family's advapi32 does not
// export them all and a missing import would stop the DLL loading there; so are the comparison
// and case mapping of names in kernel32, which Windows XP (CompareStringOrdinal) and the 9x
// family (both) lack, and GetLongPathNameW, which Windows 95 and NT 4 lack. A call looked up and
// not found fails with ERROR_CALL_NOT_IMPLEMENTED.
#ifndef STRINGLOADER_WIN32_API_H
#define STRINGLOADER_WIN32_API_H

#include <windows.h>

#include "platform.h"

namespace stringloader {
namespace platform {
namespace win32 {
namespace api {

typedef BOOL FnGetVersionExW(LPOSVERSIONINFOW pInfo);
typedef HANDLE FnCreateFileW(LPCWSTR pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity,
                             ::DWORD disposition, ::DWORD flags, HANDLE hTemplate);
typedef HANDLE FnCreateFileA(LPCSTR pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity,
                             ::DWORD disposition, ::DWORD flags, HANDLE hTemplate);
typedef int FnWideCharToMultiByte(UINT codePage, ::DWORD flags, LPCWCH pWide, int wideUnits, LPSTR pNarrow,
                                  int narrowBytes, LPCCH pDefaultChar, LPBOOL pUsedDefaultChar);
typedef int FnMultiByteToWideChar(UINT codePage, ::DWORD flags, LPCCH pNarrow, int narrowBytes, LPWSTR pWide,
                                  int wideUnits);
typedef int FnCompareStringOrdinal(LPCWCH pFirst, int firstUnits, LPCWCH pSecond, int secondUnits,
                                   BOOL bIgnoreCase);
typedef int FnLCMapStringW(LCID locale, ::DWORD flags, LPCWSTR pSource, int sourceUnits, LPWSTR pMapped,
                           int mappedUnits);
typedef ::DWORD FnGetFileSize(HANDLE hFile, LPDWORD pHigh);
typedef BOOL FnReadFile(HANDLE hFile, LPVOID pBuffer, ::DWORD toRead, LPDWORD pRead, LPOVERLAPPED pOverlapped);
typedef BOOL FnWriteFile(HANDLE hFile, LPCVOID pBuffer, ::DWORD toWrite, LPDWORD pWritten,
                         LPOVERLAPPED pOverlapped);
typedef BOOL FnCloseHandle(HANDLE hFile);
typedef BOOL FnFlushFileBuffers(HANDLE hFile);
typedef ::DWORD FnGetFileType(HANDLE hFile);
typedef BOOL FnGetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION pInformation);
typedef ::DWORD FnGetFileAttributesW(LPCWSTR pName);
typedef ::DWORD FnGetFileAttributesA(LPCSTR pName);
typedef BOOL FnSetFileAttributesW(LPCWSTR pName, ::DWORD attributes);
typedef BOOL FnSetFileAttributesA(LPCSTR pName, ::DWORD attributes);
typedef BOOL FnGetFileSecurityW(LPCWSTR pName, SECURITY_INFORMATION wanted, PSECURITY_DESCRIPTOR pDescriptor,
                                ::DWORD bytes, LPDWORD pNeeded);
typedef BOOL FnGetFileSecurityA(LPCSTR pName, SECURITY_INFORMATION wanted, PSECURITY_DESCRIPTOR pDescriptor,
                                ::DWORD bytes, LPDWORD pNeeded);
typedef BOOL FnSetFileSecurityW(LPCWSTR pName, SECURITY_INFORMATION given, PSECURITY_DESCRIPTOR pDescriptor);
typedef BOOL FnSetFileSecurityA(LPCSTR pName, SECURITY_INFORMATION given, PSECURITY_DESCRIPTOR pDescriptor);
typedef BOOL FnMoveFileExW(LPCWSTR pExisting, LPCWSTR pNew, ::DWORD flags);
typedef BOOL FnMoveFileExA(LPCSTR pExisting, LPCSTR pNew, ::DWORD flags);
typedef BOOL FnMoveFileW(LPCWSTR pExisting, LPCWSTR pNew);
typedef BOOL FnMoveFileA(LPCSTR pExisting, LPCSTR pNew);
typedef BOOL FnDeleteFileW(LPCWSTR pName);
typedef BOOL FnDeleteFileA(LPCSTR pName);
typedef HANDLE FnFindFirstFileW(LPCWSTR pPattern, LPWIN32_FIND_DATAW pData);
typedef HANDLE FnFindFirstFileA(LPCSTR pPattern, LPWIN32_FIND_DATAA pData);
typedef BOOL FnFindNextFileW(HANDLE hFind, LPWIN32_FIND_DATAW pData);
typedef BOOL FnFindNextFileA(HANDLE hFind, LPWIN32_FIND_DATAA pData);
typedef BOOL FnFindClose(HANDLE hFind);
typedef BOOL FnGetDiskFreeSpaceExW(LPCWSTR pDirectory, PULARGE_INTEGER pAvailable, PULARGE_INTEGER pTotal,
                                   PULARGE_INTEGER pFree);
typedef BOOL FnGetDiskFreeSpaceExA(LPCSTR pDirectory, PULARGE_INTEGER pAvailable, PULARGE_INTEGER pTotal,
                                   PULARGE_INTEGER pFree);
typedef ::DWORD FnGetModuleFileNameA(HMODULE hModule, LPSTR pName, ::DWORD bytes);
typedef UINT FnGetSystemDirectoryA(LPSTR pName, UINT bytes);
typedef HMODULE FnLoadLibraryExA(LPCSTR pName, HANDLE hReserved, ::DWORD flags);
typedef FARPROC FnGetProcAddress(HMODULE hModule, LPCSTR pName);
typedef ::DWORD FnGetCurrentProcessId();
typedef ::DWORD FnGetTickCount();
typedef ::DWORD FnSleepEx(::DWORD milliseconds, BOOL bAlertable);
typedef ::DWORD FnGetLongPathNameW(LPCWSTR pShort, LPWSTR pLong, ::DWORD units);

#define STRINGLOADER_WINDOWS_API_CALLS(X) \
    X(GetVersionExW)                      \
    X(CreateFileW)                        \
    X(CreateFileA)                        \
    X(WideCharToMultiByte)                \
    X(MultiByteToWideChar)                \
    X(CompareStringOrdinal)               \
    X(LCMapStringW)                       \
    X(GetFileSize)                        \
    X(ReadFile)                           \
    X(WriteFile)                          \
    X(CloseHandle)                        \
    X(FlushFileBuffers)                   \
    X(GetFileType)                        \
    X(GetFileInformationByHandle)         \
    X(GetFileAttributesW)                 \
    X(GetFileAttributesA)                 \
    X(SetFileAttributesW)                 \
    X(SetFileAttributesA)                 \
    X(GetFileSecurityW)                   \
    X(GetFileSecurityA)                   \
    X(SetFileSecurityW)                   \
    X(SetFileSecurityA)                   \
    X(MoveFileExW)                        \
    X(MoveFileExA)                        \
    X(MoveFileW)                          \
    X(MoveFileA)                          \
    X(DeleteFileW)                        \
    X(DeleteFileA)                        \
    X(FindFirstFileW)                     \
    X(FindFirstFileA)                     \
    X(FindNextFileW)                      \
    X(FindNextFileA)                      \
    X(FindClose)                          \
    X(GetDiskFreeSpaceExW)                \
    X(GetDiskFreeSpaceExA)                \
    X(GetModuleFileNameA)                 \
    X(GetSystemDirectoryA)                \
    X(LoadLibraryExA)                     \
    X(GetProcAddress)                     \
    X(GetCurrentProcessId)                \
    X(GetTickCount)                       \
    X(SleepEx)                            \
    X(GetLongPathNameW)

#define X(name) Fn##name Default##name;
STRINGLOADER_WINDOWS_API_CALLS(X)
#undef X

struct SCalls {
#define X(name) SEntry<Fn##name> name;
    STRINGLOADER_WINDOWS_API_CALLS(X)
#undef X

    template <class Visit>
    static void ForEach(SCalls& calls, Visit visit) {
#define X(name) visit(calls.name);
        STRINGLOADER_WINDOWS_API_CALLS(X)
#undef X
    }
};

SCalls& Table();
// Replace by name, restore one or all; a null or unknown name is refused.
template <class Fn>
bool Replace(const char* pName, Fn* pFunction) {
    return ReplaceEntry(Table(), pName, pFunction);
}
bool Restore(const char* pName);
void RestoreAll();

// For tests: clears the cache of the calls looked up on first use, so the next use looks again.
void ClearCallCache();

}  // namespace api
}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
