/*
 * Holds the table through which the Windows layer calls the system, and the default function
 * behind each entry. A default calls an imported function, calls one the Unicode layer resolved,
 * or looks its function up by name in advapi32 or kernel32. A look-up runs through LookUp and
 * SystemLibrary, which themselves use the table's GetSystemDirectoryA, LoadLibraryExA and
 * GetProcAddress, so replacing one of those changes how the looked-up calls behave. The addresses
 * and library handles found are kept in atomic slots shared by all threads, and ClearCallCache
 * must empty them before a replaced look-up entry is sure to take effect.
 */
#include "win32_api.h"

#include <atomic>
#include <cstring>

#include "win32_unicode_layer.h"

namespace stringloader {
namespace platform {
namespace win32 {
namespace api {

namespace {

// These pointer types carry WINAPI, the system's calling convention, which the Fn types in the
// header lack. On 32-bit x86 the two differ, so an address from GetProcAddress is called through
// one of these inside a default function and is not put in the table itself.
typedef BOOL(WINAPI* PfnGetFileSecurityW)(LPCWSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, ::DWORD, LPDWORD);
typedef BOOL(WINAPI* PfnGetFileSecurityA)(LPCSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, ::DWORD, LPDWORD);
typedef BOOL(WINAPI* PfnSetFileSecurityW)(LPCWSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);
typedef BOOL(WINAPI* PfnSetFileSecurityA)(LPCSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

typedef int(WINAPI* PfnCompareStringOrdinal)(LPCWCH, int, LPCWCH, int, BOOL);
typedef int(WINAPI* PfnLCMapStringW)(LCID, ::DWORD, LPCWSTR, int, LPWSTR, int);
typedef ::DWORD(WINAPI* PfnGetLongPathNameW)(LPCWSTR, LPWSTR, ::DWORD);

// A library of the system directory only. A failed look-up is not remembered (the next call
// looks again) and leaves its own error.
HMODULE SystemLibrary(std::atomic<HMODULE>& slot, const char* pFileName) {
    HMODULE hModule = slot.load(std::memory_order_acquire);
    if (hModule != nullptr) return hModule;
    // The terminator is counted, so the copy below ends the path as well.
    const size_t nFileName = std::strlen(pFileName) + 1;
    char aPath[MAX_PATH];
    const UINT length = Table().GetSystemDirectoryA(aPath, MAX_PATH);
    if (length == 0) return nullptr;
    // When the buffer is too small GetSystemDirectoryA returns the size it needs, which this test
    // catches along with a path that outgrows the buffer once the name is added. For
    // C:\Windows\System32 and advapi32.dll the sum is 19 + 1 + 13 = 33, well within 260.
    if (length + 1 + nFileName > MAX_PATH) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    aPath[length] = '\\';
    std::memcpy(aPath + length + 1, pFileName, nFileName);
    // The full path keeps the loader from searching the program's directory or the current one for
    // a library of that name.
    HMODULE found = Table().LoadLibraryExA(aPath, nullptr, 0);
    if (found == nullptr) return nullptr;
    HMODULE none = nullptr;
    // A second thread that loaded it too holds one more reference; the library stays loaded anyway.
    slot.compare_exchange_strong(none, found, std::memory_order_acq_rel);
    // Read back from the slot, so a thread that lost the exchange returns the winner's handle.
    return slot.load(std::memory_order_acquire);
}

// One slot for each library, apart from the function slots, so that several functions share one
// load. Nothing here frees the handles.
std::atomic<HMODULE> g_advapi{nullptr};
std::atomic<HMODULE> g_kernel{nullptr};

// The function of that name in the library, or null with the failed look-up's error.
template <class Pfn>
Pfn LookUp(std::atomic<Pfn>& slot, std::atomic<HMODULE>& library, const char* pFileName, const char* pName) {
    Pfn found = slot.load(std::memory_order_acquire);
    if (found != nullptr) return found;
    HMODULE hModule = SystemLibrary(library, pFileName);
    // Without a library GetProcAddress is not called, so the error SystemLibrary left is still the
    // last one.
    FARPROC proc = hModule == nullptr ? nullptr : Table().GetProcAddress(hModule, pName);
    found = reinterpret_cast<Pfn>(reinterpret_cast<void*>(proc));
    // Only a success is stored. Two threads that both find the slot empty may each do the look-up;
    // the later store simply replaces the earlier.
    if (found != nullptr) slot.store(found, std::memory_order_release);
    return found;
}

// Leaves a failed look-up's own error in place, where NameCall below overwrites it.
template <class Pfn>
Pfn Security(std::atomic<Pfn>& slot, const char* pName) {
    return LookUp(slot, g_advapi, "advapi32.dll", pName);
}

// A kernel32 function the system may lack: ERROR_CALL_NOT_IMPLEMENTED when it does.
template <class Pfn>
Pfn NameCall(std::atomic<Pfn>& slot, const char* pName) {
    Pfn found = LookUp(slot, g_kernel, "kernel32.dll", pName);
    // Replaces whatever the look-up reported, also when the library itself could not be loaded.
    if (found == nullptr) ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return found;
}

// LookUp reads a function's slot before it asks for the library, so once filled the slot answers
// without any call through the table.
std::atomic<PfnCompareStringOrdinal> g_compareStringOrdinal{nullptr};
std::atomic<PfnLCMapStringW> g_lcMapStringW{nullptr};
std::atomic<PfnGetLongPathNameW> g_getLongPathNameW{nullptr};

std::atomic<PfnGetFileSecurityW> g_getFileSecurityW{nullptr};
std::atomic<PfnGetFileSecurityA> g_getFileSecurityA{nullptr};
std::atomic<PfnSetFileSecurityW> g_setFileSecurityW{nullptr};
std::atomic<PfnSetFileSecurityA> g_setFileSecurityA{nullptr};

}  // namespace

BOOL DefaultGetVersionExW(LPOSVERSIONINFOW pInfo) { return ResolvedGetVersionExW()(pInfo); }

HANDLE DefaultCreateFileW(LPCWSTR pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity,
                          ::DWORD disposition, ::DWORD flags, HANDLE hTemplate) {
    return ResolvedCreateFileW()(pName, access, share, pSecurity, disposition, flags, hTemplate);
}

HANDLE DefaultCreateFileA(LPCSTR pName, ::DWORD access, ::DWORD share, LPSECURITY_ATTRIBUTES pSecurity,
                          ::DWORD disposition, ::DWORD flags, HANDLE hTemplate) {
    return ::CreateFileA(pName, access, share, pSecurity, disposition, flags, hTemplate);
}

int DefaultWideCharToMultiByte(UINT codePage, ::DWORD flags, LPCWCH pWide, int wideUnits, LPSTR pNarrow,
                               int narrowBytes, LPCCH pDefaultChar, LPBOOL pUsedDefaultChar) {
    return ResolvedWideCharToMultiByte()(codePage, flags, pWide, wideUnits, pNarrow, narrowBytes,
                                                pDefaultChar, pUsedDefaultChar);
}

int DefaultMultiByteToWideChar(UINT codePage, ::DWORD flags, LPCCH pNarrow, int narrowBytes, LPWSTR pWide,
                               int wideUnits) {
    return ::MultiByteToWideChar(codePage, flags, pNarrow, narrowBytes, pWide, wideUnits);
}

// Returns 0 where the function is not found, the value the call itself gives on failure, so
// IsSameName treats both alike and goes on to LCMapStringW.
int DefaultCompareStringOrdinal(LPCWCH pFirst, int firstUnits, LPCWCH pSecond, int secondUnits, BOOL bIgnoreCase) {
    PfnCompareStringOrdinal call = NameCall(g_compareStringOrdinal, "CompareStringOrdinal");
    return call == nullptr ? 0 : call(pFirst, firstUnits, pSecond, secondUnits, bIgnoreCase);
}

// A missing function gives 0 units, and IsSameInCapitals takes any count but the one it asked for
// as a failure.
int DefaultLCMapStringW(LCID locale, ::DWORD flags, LPCWSTR pSource, int sourceUnits, LPWSTR pMapped,
                        int mappedUnits) {
    PfnLCMapStringW call = NameCall(g_lcMapStringW, "LCMapStringW");
    return call == nullptr ? 0 : call(locale, flags, pSource, sourceUnits, pMapped, mappedUnits);
}

::DWORD DefaultGetFileSize(HANDLE hFile, LPDWORD pHigh) { return ::GetFileSize(hFile, pHigh); }

BOOL DefaultReadFile(HANDLE hFile, LPVOID pBuffer, ::DWORD toRead, LPDWORD pRead, LPOVERLAPPED pOverlapped) {
    return ::ReadFile(hFile, pBuffer, toRead, pRead, pOverlapped);
}

BOOL DefaultWriteFile(HANDLE hFile, LPCVOID pBuffer, ::DWORD toWrite, LPDWORD pWritten, LPOVERLAPPED pOverlapped) {
    return ::WriteFile(hFile, pBuffer, toWrite, pWritten, pOverlapped);
}

BOOL DefaultCloseHandle(HANDLE hFile) { return ::CloseHandle(hFile); }
BOOL DefaultFlushFileBuffers(HANDLE hFile) { return ::FlushFileBuffers(hFile); }
::DWORD DefaultGetFileType(HANDLE hFile) { return ::GetFileType(hFile); }

BOOL DefaultGetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION pInformation) {
    return ::GetFileInformationByHandle(hFile, pInformation);
}

::DWORD DefaultGetFileAttributesW(LPCWSTR pName) { return ResolvedGetFileAttributesW()(pName); }
::DWORD DefaultGetFileAttributesA(LPCSTR pName) { return ::GetFileAttributesA(pName); }
BOOL DefaultSetFileAttributesW(LPCWSTR pName, ::DWORD attributes) {
    return ResolvedSetFileAttributesW()(pName, attributes);
}
BOOL DefaultSetFileAttributesA(LPCSTR pName, ::DWORD attributes) { return ::SetFileAttributesA(pName, attributes); }

BOOL DefaultGetFileSecurityW(LPCWSTR pName, SECURITY_INFORMATION wanted, PSECURITY_DESCRIPTOR pDescriptor,
                             ::DWORD bytes, LPDWORD pNeeded) {
    PfnGetFileSecurityW call = Security(g_getFileSecurityW, "GetFileSecurityW");
    // The short circuit returns FALSE with the look-up's error still set. CarrySecurity reads that
    // error: ERROR_INSUFFICIENT_BUFFER is the expected answer to its size query,
    // ERROR_NOT_SUPPORTED lets the save go on, and anything else refuses it.
    return call != nullptr && call(pName, wanted, pDescriptor, bytes, pNeeded);
}

BOOL DefaultGetFileSecurityA(LPCSTR pName, SECURITY_INFORMATION wanted, PSECURITY_DESCRIPTOR pDescriptor,
                             ::DWORD bytes, LPDWORD pNeeded) {
    PfnGetFileSecurityA call = Security(g_getFileSecurityA, "GetFileSecurityA");
    return call != nullptr && call(pName, wanted, pDescriptor, bytes, pNeeded);
}

BOOL DefaultSetFileSecurityW(LPCWSTR pName, SECURITY_INFORMATION given, PSECURITY_DESCRIPTOR pDescriptor) {
    PfnSetFileSecurityW call = Security(g_setFileSecurityW, "SetFileSecurityW");
    return call != nullptr && call(pName, given, pDescriptor);
}

BOOL DefaultSetFileSecurityA(LPCSTR pName, SECURITY_INFORMATION given, PSECURITY_DESCRIPTOR pDescriptor) {
    PfnSetFileSecurityA call = Security(g_setFileSecurityA, "SetFileSecurityA");
    return call != nullptr && call(pName, given, pDescriptor);
}

// Imported directly, while MoveFileW below goes through the Unicode layer: in a replacement
// MoveOverOnNT uses this call, and the 9x path makes plain moves.
BOOL DefaultMoveFileExW(LPCWSTR pExisting, LPCWSTR pNew, ::DWORD flags) { return ::MoveFileExW(pExisting, pNew, flags); }
BOOL DefaultMoveFileExA(LPCSTR pExisting, LPCSTR pNew, ::DWORD flags) { return ::MoveFileExA(pExisting, pNew, flags); }
BOOL DefaultMoveFileW(LPCWSTR pExisting, LPCWSTR pNew) { return ResolvedMoveFileW()(pExisting, pNew); }
BOOL DefaultMoveFileA(LPCSTR pExisting, LPCSTR pNew) { return ::MoveFileA(pExisting, pNew); }
BOOL DefaultDeleteFileW(LPCWSTR pName) { return ResolvedDeleteFileW()(pName); }
BOOL DefaultDeleteFileA(LPCSTR pName) { return ::DeleteFileA(pName); }
HANDLE DefaultFindFirstFileW(LPCWSTR pPattern, LPWIN32_FIND_DATAW pData) { return ::FindFirstFileW(pPattern, pData); }
HANDLE DefaultFindFirstFileA(LPCSTR pPattern, LPWIN32_FIND_DATAA pData) { return ::FindFirstFileA(pPattern, pData); }
BOOL DefaultFindNextFileW(HANDLE hFind, LPWIN32_FIND_DATAW pData) { return ::FindNextFileW(hFind, pData); }
BOOL DefaultFindNextFileA(HANDLE hFind, LPWIN32_FIND_DATAA pData) { return ::FindNextFileA(hFind, pData); }
BOOL DefaultFindClose(HANDLE hFind) { return ::FindClose(hFind); }
BOOL DefaultGetDiskFreeSpaceExW(LPCWSTR pDirectory, PULARGE_INTEGER pAvailable, PULARGE_INTEGER pTotal,
                                PULARGE_INTEGER pFree) {
    return ::GetDiskFreeSpaceExW(pDirectory, pAvailable, pTotal, pFree);
}
BOOL DefaultGetDiskFreeSpaceExA(LPCSTR pDirectory, PULARGE_INTEGER pAvailable, PULARGE_INTEGER pTotal,
                                PULARGE_INTEGER pFree) {
    return ::GetDiskFreeSpaceExA(pDirectory, pAvailable, pTotal, pFree);
}

::DWORD DefaultGetModuleFileNameA(HMODULE hModule, LPSTR pName, ::DWORD bytes) {
    return ::GetModuleFileNameA(hModule, pName, bytes);
}
// SystemLibrary and LookUp reach this function and the next two through the table. A replacement
// for GetProcAddress that returns null for one name therefore models a system without that
// function.
UINT DefaultGetSystemDirectoryA(LPSTR pName, UINT bytes) { return ::GetSystemDirectoryA(pName, bytes); }
HMODULE DefaultLoadLibraryExA(LPCSTR pName, HANDLE hReserved, ::DWORD flags) {
    return ::LoadLibraryExA(pName, hReserved, flags);
}
FARPROC DefaultGetProcAddress(HMODULE hModule, LPCSTR pName) { return ::GetProcAddress(hModule, pName); }
::DWORD DefaultGetCurrentProcessId() { return ::GetCurrentProcessId(); }
::DWORD DefaultGetTickCount() { return ::GetTickCount(); }
::DWORD DefaultSleepEx(::DWORD milliseconds, BOOL bAlertable) { return ::SleepEx(milliseconds, bAlertable); }
::DWORD DefaultGetLongPathNameW(LPCWSTR pShort, LPWSTR pLong, ::DWORD units) {
    PfnGetLongPathNameW call = NameCall(g_getLongPathNameW, "GetLongPathNameW");
    // 0 is also what GetLongPathNameW returns on failure, so one test covers both cases.
    return call == nullptr ? 0 : call(pShort, pLong, units);
}

SCalls& Table() {
    // Built on the first call. Each name expands to its text and its default twice, as in
    // {"ReadFile", &DefaultReadFile, &DefaultReadFile}. The initializers must stand in the order
    // of the members of SCalls, which holds because both come from the same list. A new call needs
    // its Fn type, its line in that list and its Default definition here.
    static SCalls s_calls = {
#define X(name) {#name, &Default##name, &Default##name},
        STRINGLOADER_WINDOWS_API_CALLS(X)
#undef X
    };
    return s_calls;
}

bool Restore(const char* pName) { return RestoreEntry(Table(), pName); }
// Puts back the table's entries only. An address found through a replaced GetProcAddress stays in
// its slot until ClearCallCache runs.
void RestoreAll() { RestoreEveryEntry(Table()); }

// Both kinds of slot have to go: a function slot left filled would answer before its library was
// looked at, and a library slot left filled would skip the load. A new looked-up function needs
// its slot cleared here too. The libraries stay loaded, so the next look-up takes a further
// reference.
void ClearCallCache() {
    g_getFileSecurityW.store(nullptr);
    g_getFileSecurityA.store(nullptr);
    g_setFileSecurityW.store(nullptr);
    g_setFileSecurityA.store(nullptr);
    g_compareStringOrdinal.store(nullptr);
    g_lcMapStringW.store(nullptr);
    g_getLongPathNameW.store(nullptr);
    g_advapi.store(nullptr);
    g_kernel.store(nullptr);
}

}  // namespace api
}  // namespace win32
}  // namespace platform
}  // namespace stringloader
