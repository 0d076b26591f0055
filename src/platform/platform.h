// The operating-system calls the file transfer makes, shaped like the kernel32 calls they stand
// for, with the Windows values. The transfer calls them only through Table(), so a test can put
// its own function in any entry and restore it afterwards.
#ifndef STRINGLOADER_PLATFORM_H
#define STRINGLOADER_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "StringLoader.h"
#include "call_table.h"

namespace stringloader {
namespace platform {

typedef uint32_t DWORD;
typedef int BOOL;
typedef void* HANDLE;

inline HANDLE InvalidHandle() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

// Version query
constexpr DWORD kPlatformWin32s = 0;    // VER_PLATFORM_WIN32s
constexpr DWORD kPlatformWindows = 1;   // VER_PLATFORM_WIN32_WINDOWS (the 9x family)
constexpr DWORD kPlatformNT = 2;        // VER_PLATFORM_WIN32_NT

// Access, sharing, disposition, attributes
constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kFileShareRead = 0x00000001u;
constexpr DWORD kFileShareWrite = 0x00000002u;
constexpr DWORD kFileShareDelete = 0x00000004u;  // the NT family only: the 9x family refuses it
constexpr DWORD kCreateNew = 1;
constexpr DWORD kCreateAlways = 2;
constexpr DWORD kOpenExisting = 3;
constexpr DWORD kFileAttributeNormal = 0x00000080u;
constexpr DWORD kInvalidFileSize = 0xFFFFFFFFu;

// Code page conversion
constexpr unsigned kCodePageAnsi = 0;              // CP_ACP
constexpr DWORD kNoBestFitChars = 0x00000400u;     // WC_NO_BEST_FIT_CHARS

// Last-error values
constexpr DWORD kErrorSuccess = 0;
constexpr DWORD kErrorFileNotFound = 2;
constexpr DWORD kErrorPathNotFound = 3;
constexpr DWORD kErrorTooManyOpenFiles = 4;
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorWriteFault = 29;
constexpr DWORD kErrorReadFault = 30;
constexpr DWORD kErrorSharingViolation = 32;
constexpr DWORD kErrorNotSupported = 50;
constexpr DWORD kErrorFileExists = 80;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorDiskFull = 112;
constexpr DWORD kErrorCallNotImplemented = 120;
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorInvalidName = 123;
constexpr DWORD kErrorAlreadyExists = 183;
constexpr DWORD kErrorFilenameExcedRange = 206;
constexpr DWORD kErrorFileTooLarge = 223;
constexpr DWORD kErrorInvalidFlags = 1004;
constexpr DWORD kErrorCantResolveFilename = 1921;

// OSVERSIONINFOW
struct SOsVersionInfo {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    uint16_t szCSDVersion[128];
};
static_assert(sizeof(SOsVersionInfo) == 276, "OSVERSIONINFOW is 276 bytes");

constexpr size_t kNativePathBytes = 8192;

// A file being replaced: the new bytes go to a temporary file beside the target, which is then
// moved over it. Paths are in the platform's native form.
struct SReplacement {
    DWORD nPlatformId = kPlatformNT;      // in: the family whose calls the replace may use
    HANDLE hFile;                         // the temporary file, open for writing
    // Where the platform needs one: a second handle on the temporary file that keeps it
    // locked, after hFile is closed, until it is moved or deleted.
    HANDLE hLock = InvalidHandle();
    char aTarget[kNativePathBytes];       // the file replaced, links resolved
    char aTemporary[kNativePathBytes];    // its temporary sibling
};

typedef BOOL FnGetVersionExW(SOsVersionInfo* pInfo);
typedef HANDLE FnCreateFileW(const SLWCHAR* pName, DWORD access, DWORD share, void* pSecurity,
                             DWORD disposition, DWORD flags, HANDLE hTemplate);
typedef HANDLE FnCreateFileA(const char* pName, DWORD access, DWORD share, void* pSecurity,
                             DWORD disposition, DWORD flags, HANDLE hTemplate);
typedef DWORD FnGetFileSize(HANDLE hFile, DWORD* pHigh);
typedef BOOL FnReadFile(HANDLE hFile, void* pBuffer, DWORD toRead, DWORD* pRead, void* pOverlapped);
typedef BOOL FnWriteFile(HANDLE hFile, const void* pBuffer, DWORD toWrite, DWORD* pWritten,
                         void* pOverlapped);
typedef BOOL FnCloseHandle(HANDLE hFile);
typedef int FnWideCharToMultiByte(unsigned codePage, DWORD flags, const SLWCHAR* pWide, int wideUnits,
                                  char* pNarrow, int narrowBytes, const char* pDefaultChar,
                                  BOOL* pUsedDefaultChar);
typedef BOOL FnFlushFileBuffers(HANDLE hFile);
// Checks the target (links resolved; a directory, a non-regular file or one the caller may not
// write is refused) and creates its temporary sibling exclusively, open for writing, with the
// target's permission bits. On failure nothing is left behind.
typedef BOOL FnBeginReplaceW(const SLWCHAR* pTarget, DWORD access, DWORD share, DWORD attributes,
                             SReplacement* pReplacement);
typedef BOOL FnBeginReplaceA(const char* pTarget, DWORD access, DWORD share, DWORD attributes,
                             SReplacement* pReplacement);
// Moves the closed temporary file over the target, then releases its lock.
typedef BOOL FnMoveReplacement(SReplacement* pReplacement);
// Flushes the target's directory entry; a file system that cannot is not an error.
typedef BOOL FnFlushDirectory(SReplacement* pReplacement);
// Removes the temporary file, then releases its lock.
typedef BOOL FnDeleteReplacement(SReplacement* pReplacement);
// The bytes the caller may still write on the temporary file's volume: asked when a write
// comes up short, to tell a full disk from a failing one.
typedef BOOL FnGetReplacementFreeSpace(const SReplacement* pReplacement, uint64_t* pFreeBytes);

#define STRINGLOADER_PLATFORM_CALLS(X) \
    X(GetVersionExW)                   \
    X(CreateFileW)                     \
    X(CreateFileA)                     \
    X(GetFileSize)                     \
    X(ReadFile)                        \
    X(WriteFile)                       \
    X(CloseHandle)                     \
    X(WideCharToMultiByte)             \
    X(FlushFileBuffers)                \
    X(BeginReplaceW)                   \
    X(BeginReplaceA)                   \
    X(MoveReplacement)                 \
    X(FlushDirectory)                  \
    X(DeleteReplacement)               \
    X(GetReplacementFreeSpace)

// The platform's own implementation of each call.
#define X(name) Fn##name Default##name;
STRINGLOADER_PLATFORM_CALLS(X)
#undef X

struct SCalls {
#define X(name) SEntry<Fn##name> name;
    STRINGLOADER_PLATFORM_CALLS(X)
#undef X

    template <class Visit>
    static void ForEach(SCalls& calls, Visit visit) {
#define X(name) visit(calls.name);
        STRINGLOADER_PLATFORM_CALLS(X)
#undef X
    }
};

// The process-wide table every transfer goes through.
SCalls& Table();
// Puts the function given (null: the default) in the entry named; false, with nothing changed,
// for a null or unknown name or a function of another type.
template <class Fn>
bool Replace(const char* pName, Fn* pFunction) {
    return ReplaceEntry(Table(), pName, pFunction);
}
// Puts the default function back in the entry named; false for a null or unknown name.
bool Restore(const char* pName);
void RestoreAll();

// The calling thread's last error, kept the Windows way.
DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace platform
}  // namespace stringloader

// The short name the tests and the public classes' member definitions (at global scope) use.
namespace platform = stringloader::platform;

#endif
