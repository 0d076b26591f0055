// The steps of a Windows replace: a temporary sibling created beside the target, moved over it
// (or, on the 9x family, into its place through a backup), or deleted. Each keeps the Windows
// contract: FALSE with the last error set.
#ifndef STRINGLOADER_WIN32_REPLACE_H
#define STRINGLOADER_WIN32_REPLACE_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace stringloader {
namespace platform {
namespace win32 {

constexpr size_t kNativePathBytes = 8192;

// Paths are kept in the form the caller gave, wide or narrow.
struct SReplacement {
    uint32_t nPlatformId;  // in: the family whose calls the replace may use
    HANDLE hFile;          // the temporary file, open for writing
    // On the NT family: a second handle on the temporary file that keeps it locked, after hFile
    // is closed, until it is moved or deleted.
    HANDLE hLock;
    char aTarget[kNativePathBytes];
    char aTemporary[kNativePathBytes];
};

// Checks the target (a directory, a device, a read-only file or one locked by another process
// is refused) and creates its temporary sibling exclusively, open for writing with the write's
// access, sharing and attributes. On failure nothing is left behind.
BOOL BeginReplaceW(const WCHAR* pTarget, ::DWORD access, ::DWORD share, ::DWORD attributes,
                   SReplacement* pReplacement);
BOOL BeginReplaceA(const char* pTarget, ::DWORD access, ::DWORD share, ::DWORD attributes,
                   SReplacement* pReplacement);
// Moves the closed temporary file over the target, then releases its lock.
BOOL MoveReplacement(SReplacement* pReplacement);
// Removes the temporary file, then releases its lock.
BOOL DeleteReplacement(SReplacement* pReplacement);
// The bytes the caller may still write on the temporary file's volume: asked when a write comes
// up short, to tell a full disk from a failing one.
BOOL GetReplacementFreeSpace(const SReplacement* pReplacement, uint64_t* pFreeBytes);

// Whether a backup a 9x save names after the target lies beside it: the read's sign that a save
// is between its two moves.
bool HasBackup(const WCHAR* pTarget);
bool HasBackup(const char* pTarget);

}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
