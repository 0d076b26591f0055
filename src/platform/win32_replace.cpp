// Replacing a file on Windows: the new bytes go to a temporary sibling, created exclusively with
// the write's own access, sharing and attributes. A wide target is opened through the resolved
// CreateFileW, a narrow one through CreateFileA, so each family keeps the name form its write
// variant hands over.
//
// The NT family keeps the temporary open until it is moved (a second handle, sharing deletion,
// outlives the write's), gives it the old file's attributes and access control list, moves it
// over the target in one step, and then deletes the temporaries crashed saves of the target
// left: those no one holds open. The 9x family has no such move (its MoveFileEx is a stub
// that fails), so it moves the old file to a backup name, moves the temporary into place and
// deletes the backup, moving the backup back if the second move fails: at every moment the old
// or the new table is under the target's name or the backup's. Its wide calls are the Unicode
// layer's, as CreateFileW is.
//
// Another process's load or save holds the target for a moment: the look at the target and the
// moves wait that out (win32_retry.h), so that saves and loads of one table by several
// processes all succeed, as they do on POSIX; a move still refused once the wait is over, with
// the file held open, fails as a sharing violation, which is what the refusal means.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <new>

#include "device_names.h"
#include "memory/allocation.h"
#include "platform.h"
#include "win32_api.h"
#include "win32_names.h"
#include "win32_replace.h"
#include "win32_retry.h"

namespace stringloader {
namespace platform {
namespace win32 {

namespace {

// Each path of an SReplacement is kept as a kind byte followed, from kPathOffset on, by the
// terminated path in that kind's units.
constexpr char kKindNarrow = 'A';
constexpr char kKindWide = 'W';
constexpr size_t kPathOffset = 4;
constexpr size_t kSuffixUnits = 13;  // "~" 8 hex digits ".tmp"
constexpr size_t kExtensionUnits = 4;  // ".tmp", ".bak"
constexpr int kNameAttempts = 64;
constexpr size_t kNarrowUnits = kNativePathBytes - kPathOffset;
constexpr size_t kWideUnits = (kNativePathBytes - kPathOffset) / sizeof(WCHAR);

// What the new file takes over from the old one. Read-only targets are refused before this,
// and the new content is not backed up yet, so it is marked for archiving whatever the old was.
constexpr ::DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::atomic<unsigned> g_nameCounter{0};

template <class Char>
struct SNames;

template <>
struct SNames<char> {
    static constexpr char kKind = kKindNarrow;
    static size_t Length(const char* p) { return std::strlen(p); }
    static HANDLE Open(const char* pName, ::DWORD access, ::DWORD share, ::DWORD disposition, ::DWORD attributes) {
        return api::Table().CreateFileA(pName, access, share, nullptr, disposition, attributes, nullptr);
    }
    static ::DWORD Attributes(const char* pName) { return api::Table().GetFileAttributesA(pName); }
    static BOOL SetAttributes(const char* pName, ::DWORD attributes) {
        return api::Table().SetFileAttributesA(pName, attributes);
    }
    static BOOL GetSecurity(const char* pName, SECURITY_INFORMATION wanted, PSECURITY_DESCRIPTOR p, ::DWORD n,
                            LPDWORD pNeeded) {
        return api::Table().GetFileSecurityA(pName, wanted, p, n, pNeeded);
    }
    static BOOL SetSecurity(const char* pName, SECURITY_INFORMATION given, PSECURITY_DESCRIPTOR p) {
        return api::Table().SetFileSecurityA(pName, given, p);
    }
    static BOOL MoveOver(const char* pExisting, const char* pNew) {
        return api::Table().MoveFileExA(pExisting, pNew, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    static BOOL Move(const char* pExisting, const char* pNew) { return api::Table().MoveFileA(pExisting, pNew); }
    static BOOL Delete(const char* pName) { return api::Table().DeleteFileA(pName); }
    typedef WIN32_FIND_DATAA SFindData;
    static HANDLE FindFirst(const char* pPattern, SFindData* pData) {
        return api::Table().FindFirstFileA(pPattern, pData);
    }
    static BOOL FindNext(HANDLE hFind, SFindData* pData) { return api::Table().FindNextFileA(hFind, pData); }
    static BOOL FreeSpace(const char* pDirectory, ULARGE_INTEGER* pAvailable) {
        return api::Table().GetDiskFreeSpaceExA(pDirectory, pAvailable, nullptr, nullptr);
    }
};

template <>
struct SNames<WCHAR> {
    static constexpr char kKind = kKindWide;
    static size_t Length(const WCHAR* p) { return std::wcslen(p); }
    static HANDLE Open(const WCHAR* pName, ::DWORD access, ::DWORD share, ::DWORD disposition, ::DWORD attributes) {
        return api::Table().CreateFileW(pName, access, share, nullptr, disposition, attributes, nullptr);
    }
    static ::DWORD Attributes(const WCHAR* pName) { return api::Table().GetFileAttributesW(pName); }
    static BOOL SetAttributes(const WCHAR* pName, ::DWORD attributes) {
        return api::Table().SetFileAttributesW(pName, attributes);
    }
    static BOOL GetSecurity(const WCHAR* pName, SECURITY_INFORMATION wanted, PSECURITY_DESCRIPTOR p, ::DWORD n,
                            LPDWORD pNeeded) {
        return api::Table().GetFileSecurityW(pName, wanted, p, n, pNeeded);
    }
    static BOOL SetSecurity(const WCHAR* pName, SECURITY_INFORMATION given, PSECURITY_DESCRIPTOR p) {
        return api::Table().SetFileSecurityW(pName, given, p);
    }
    static BOOL MoveOver(const WCHAR* pExisting, const WCHAR* pNew) {
        return api::Table().MoveFileExW(pExisting, pNew, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    static BOOL Move(const WCHAR* pExisting, const WCHAR* pNew) { return api::Table().MoveFileW(pExisting, pNew); }
    static BOOL Delete(const WCHAR* pName) { return api::Table().DeleteFileW(pName); }
    typedef WIN32_FIND_DATAW SFindData;
    static HANDLE FindFirst(const WCHAR* pPattern, SFindData* pData) {
        return api::Table().FindFirstFileW(pPattern, pData);
    }
    static BOOL FindNext(HANDLE hFind, SFindData* pData) { return api::Table().FindNextFileW(hFind, pData); }
    static BOOL FreeSpace(const WCHAR* pDirectory, ULARGE_INTEGER* pAvailable) {
        return api::Table().GetDiskFreeSpaceExW(pDirectory, pAvailable, nullptr, nullptr);
    }
};

template <class Char>
void StorePath(char (&aSlot)[kNativePathBytes], const Char* pPath, size_t units) {
    aSlot[0] = SNames<Char>::kKind;
    std::memcpy(aSlot + kPathOffset, pPath, units * sizeof(Char));
    std::memset(aSlot + kPathOffset + units * sizeof(Char), 0, sizeof(Char));
}

template <class Char>
void LoadPath(const char (&aSlot)[kNativePathBytes], Char (&aPath)[(kNativePathBytes - kPathOffset) / sizeof(Char)]) {
    std::memcpy(aPath, aSlot + kPathOffset, sizeof(aPath));
    aPath[sizeof(aPath) / sizeof(Char) - 1] = 0;
}

template <class Char>
void AppendSuffix(Char* pEnd, unsigned value) {
    static const char kHex[] = "0123456789abcdef";
    *pEnd++ = '~';
    for (int shift = 28; shift >= 0; shift -= 4) *pEnd++ = static_cast<Char>(kHex[(value >> shift) & 0xF]);
    for (const char* p = ".tmp"; *p != 0; ++p) *pEnd++ = static_cast<Char>(*p);
    *pEnd = 0;
}

// Where the last component of a path starts: after its last separator or its drive's colon.
template <class Char>
size_t NameOffset(const Char* pPath, size_t units) {
    size_t offset = units;
    while (offset > 0 && pPath[offset - 1] != '\\' && pPath[offset - 1] != '/' && pPath[offset - 1] != ':') --offset;
    return offset;
}

// Windows drops the dots and spaces that end a name ("menu.txt." opens menu.txt), so the form
// the name's extension chose would land in a file whose own name chooses the other. Such names
// are refused, except under the "\\?\" prefix, which hands the name over as written.
template <class Char>
bool EndsInDroppedUnit(const Char* pPath, size_t units) {
    const bool bVerbatim = units >= 4 && pPath[0] == '\\' && pPath[1] == '\\' && pPath[2] == '?' && pPath[3] == '\\';
    return !bVerbatim && units > NameOffset(pPath, units) && (pPath[units - 1] == '.' || pPath[units - 1] == ' ');
}

// Calls visit with the full path of each regular file beside the target named after it with the
// extension (".tmp", ".bak"), until visit returns false. The pattern finds
// the target's name in any case, as the file system matches it, and the shape is checked after:
// "?" matches short names and fewer units too.
template <class Char, class Visit>
void ForEachSibling(const Char* pTarget, const char* pExtension, Visit visit) {
    typedef typename SNames<Char>::SFindData SFindData;
    Char aPath[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    const size_t units = SNames<Char>::Length(pTarget);
    const size_t nDirectory = NameOffset(pTarget, units);
    if (units + kSuffixUnits + 1 > sizeof(aPath) / sizeof(Char)) return;
    std::memcpy(aPath, pTarget, units * sizeof(Char));
    const char kWildcards[] = "~????????";
    for (size_t i = 0; i + 1 < sizeof(kWildcards); ++i) aPath[units + i] = static_cast<Char>(kWildcards[i]);
    for (size_t i = 0; i < kExtensionUnits + 1; ++i) aPath[units + sizeof(kWildcards) - 1 + i] = static_cast<Char>(pExtension[i]);

    api::SCalls& calls = api::Table();
    SFindData data;
    HANDLE hFind = SNames<Char>::FindFirst(aPath, &data);
    if (hFind == INVALID_HANDLE_VALUE) return;
    do {
        if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
        if (!win32::IsSiblingOf(data.cFileName, pTarget + nDirectory, units - nDirectory, pExtension)) continue;
        const size_t nEntry = SNames<Char>::Length(data.cFileName);
        if (nDirectory + nEntry + 1 > sizeof(aPath) / sizeof(Char)) continue;
        std::memcpy(aPath + nDirectory, data.cFileName, (nEntry + 1) * sizeof(Char));
        if (!visit(static_cast<const Char*>(aPath))) break;
    } while (SNames<Char>::FindNext(hFind, &data));
    calls.FindClose(hFind);
}

// Deletes the temporaries that crashed saves of the target left beside it. A save in progress
// keeps its temporary open (through its lock handle until the move), and an open file cannot be
// opened here without sharing, so only a file no one holds is deleted: by closing the one
// handle to it, opened for deletion on close. Failures are no failure of the save.
template <class Char>
void RemoveCrashedTemporaries(const Char* pTarget) {
    api::SCalls& calls = api::Table();
    ForEachSibling(pTarget, ".tmp", [&](const Char* pTemporary) {
        HANDLE hFile = SNames<Char>::Open(pTemporary, DELETE, 0, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE);
        if (hFile != INVALID_HANDLE_VALUE) calls.CloseHandle(hFile);
        return true;
    });
}

// Whether a 9x save's backup of the target lies beside it: the save is between its two moves,
// or crashed there.
template <class Char>
bool HasBackupBeside(const Char* pTarget) {
    bool bFound = false;
    ForEachSibling(pTarget, ".bak", [&](const Char*) {
        bFound = true;
        return false;
    });
    return bFound;
}

// Whether another handle has the file open, so that an open sharing nothing is refused; a
// deletion pending (the file gone once its last handle closes) refuses it as access denied.
template <class Char>
bool IsHeldOpen(const Char* pTarget) {
    HANDLE hFile = SNames<Char>::Open(pTarget, GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (hFile == INVALID_HANDLE_VALUE) {
        const ::DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
    }
    api::Table().CloseHandle(hFile);
    return false;
}

// An existing target must open for writing as the write would open it, and be a disk file:
// a directory, a device, a pipe, a read-only file or one locked by another process is refused.
// A load's moment of holding it is waited out.
template <class Char>
bool TargetMayBeReplaced(const Char* pTarget, ::DWORD access, ::DWORD share, ::DWORD attributes) {
    win32::CRetry retry;
    HANDLE hTarget;
    while ((hTarget = SNames<Char>::Open(pTarget, access, share, OPEN_EXISTING, attributes)) == INVALID_HANDLE_VALUE) {
        const ::DWORD error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION || !retry.Pause()) return error == ERROR_FILE_NOT_FOUND;
    }
    // A process that may write anything (root under Wine) opens a read-only file all the same.
    BY_HANDLE_FILE_INFORMATION information;
    api::SCalls& calls = api::Table();
    ::DWORD error = ERROR_ACCESS_DENIED;
    bool replaceable = false;
    ::SetLastError(NO_ERROR);  // a type other than a disk file's is no failure of the query
    if (calls.GetFileType(hTarget) != FILE_TYPE_DISK) {
        if (::GetLastError() != NO_ERROR) error = ::GetLastError();
    } else if (!calls.GetFileInformationByHandle(hTarget, &information)) {
        error = ::GetLastError();
    } else {
        replaceable = (information.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    }
    calls.CloseHandle(hTarget);
    if (!replaceable) ::SetLastError(error);
    return replaceable;
}

template <class Char>
BOOL BeginReplace(const Char* pTarget, ::DWORD access, ::DWORD share, ::DWORD attributes, SReplacement* pReplacement) {
    if (pTarget == nullptr || pReplacement == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pReplacement->hFile = INVALID_HANDLE_VALUE;
    pReplacement->hLock = INVALID_HANDLE_VALUE;
    pReplacement->aTarget[0] = 0;
    pReplacement->aTemporary[0] = 0;

    const size_t units = SNames<Char>::Length(pTarget);
    if (kPathOffset + (units + kSuffixUnits + 1) * sizeof(Char) > kNativePathBytes) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    if (units == 0) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // A device is no file to replace; Windows's own word for it is a bad device name.
    if (format::IsReservedDeviceName(pTarget, units)) {
        ::SetLastError(ERROR_BAD_DEVICE);
        return FALSE;
    }
    if (EndsInDroppedUnit(pTarget, units)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (!TargetMayBeReplaced(pTarget, access, share, attributes)) return FALSE;

    Char aTemporary[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    std::memcpy(aTemporary, pTarget, units * sizeof(Char));
    api::SCalls& calls = api::Table();
    const unsigned seed = static_cast<unsigned>(calls.GetCurrentProcessId()) * 0x9E3779B1u ^ calls.GetTickCount();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        AppendSuffix(aTemporary + units, seed ^ (g_nameCounter.fetch_add(1) * 0x85EBCA6Bu));
        HANDLE hFile = SNames<Char>::Open(aTemporary, access, share, CREATE_NEW, attributes);
        if (hFile != INVALID_HANDLE_VALUE) {
            // The NT family keeps a second handle open until the move, one that lets the move
            // through; the 9x family has no sharing of deletion and moves the closed file.
            if (pReplacement->nPlatformId == kPlatformNT) {
                HANDLE hLock = SNames<Char>::Open(aTemporary, GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                   OPEN_EXISTING, attributes);
                if (hLock == INVALID_HANDLE_VALUE) {
                    const ::DWORD error = ::GetLastError();
                    api::Table().CloseHandle(hFile);
                    SNames<Char>::Delete(aTemporary);
                    ::SetLastError(error);
                    return FALSE;
                }
                pReplacement->hLock = hLock;
            }
            pReplacement->hFile = hFile;
            StorePath(pReplacement->aTarget, pTarget, units);
            StorePath(pReplacement->aTemporary, aTemporary, units + kSuffixUnits);
            return TRUE;
        }
        ::DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return FALSE;
    }
    return FALSE;
}

// The old file's access control list, put on the temporary. A volume that keeps no lists has
// nothing to carry; any other failure refuses the save, since the new file would otherwise open
// up what the old one kept closed.
template <class Char>
bool CarrySecurity(const Char* pTarget, const Char* pTemporary) {
    ::DWORD needed = 0;
    if (!SNames<Char>::GetSecurity(pTarget, DACL_SECURITY_INFORMATION, nullptr, 0, &needed)) {
        const ::DWORD error = ::GetLastError();
        if (error == ERROR_NOT_SUPPORTED) return true;
        if (error != ERROR_INSUFFICIENT_BUFFER) return false;
    }
    if (needed == 0) return true;
    uint8_t* pDescriptor = memory::NewArray<uint8_t>(needed);
    if (pDescriptor == nullptr) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    bool carried = SNames<Char>::GetSecurity(pTarget, DACL_SECURITY_INFORMATION, pDescriptor, needed, &needed) &&
                   SNames<Char>::SetSecurity(pTemporary, DACL_SECURITY_INFORMATION, pDescriptor);
    if (!carried && ::GetLastError() == ERROR_NOT_SUPPORTED) carried = true;
    delete[] pDescriptor;
    return carried;
}

// What the NT family keeps of an existing target: its attributes and its access control list.
// ERROR_FILE_NOT_FOUND from the first query: there is no old file, and nothing to keep.
template <class Char>
bool CarryOver(const Char* pTarget, const Char* pTemporary) {
    const ::DWORD old = SNames<Char>::Attributes(pTarget);
    if (old == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    if (!SNames<Char>::SetAttributes(pTemporary, (old & kCarriedAttributes) | FILE_ATTRIBUTE_ARCHIVE)) return false;
    return CarrySecurity(pTarget, pTemporary);
}

// Closes the lock handle, if any. The outcome of a failed step is taken before this clean-up,
// so the last error need not be kept.
void CloseLock(SReplacement& replacement) {
    if (replacement.hLock == nullptr || replacement.hLock == INVALID_HANDLE_VALUE) return;
    api::Table().CloseHandle(replacement.hLock);
    replacement.hLock = INVALID_HANDLE_VALUE;
}

template <class Char>
BOOL MoveOverOnNT(SReplacement& replacement) {
    Char aTemporary[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    Char aTarget[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    LoadPath(replacement.aTemporary, aTemporary);
    LoadPath(replacement.aTarget, aTarget);
    if (!CarryOver(aTarget, aTemporary)) return FALSE;
    // A handle that only reads the file's attributes or access list (another save carrying them
    // over) refuses the move too, but shows in no sharing: every refusal is waited out.
    win32::CRetry retry;
    while (!SNames<Char>::MoveOver(aTemporary, aTarget)) {
        const ::DWORD error = ::GetLastError();
        if (!win32::IsHoldError(error)) return FALSE;
        if (!retry.Pause()) {
            ::SetLastError(IsHeldOpen(aTarget) ? ERROR_SHARING_VIOLATION : error);
            return FALSE;
        }
    }
    CloseLock(replacement);
    RemoveCrashedTemporaries(aTarget);
    ::SetLastError(NO_ERROR);
    return TRUE;
}

// The backup's name: the temporary's, with ".bak" for ".tmp", so a crashed save's two files
// are found side by side.
template <class Char>
void BackupName(const Char* pTemporary, Char* pBackup) {
    const size_t units = SNames<Char>::Length(pTemporary);
    std::memcpy(pBackup, pTemporary, (units - kExtensionUnits) * sizeof(Char));
    Char* pEnd = pBackup + units - kExtensionUnits;
    for (const char* p = ".bak"; *p != 0; ++p) *pEnd++ = static_cast<Char>(*p);
    *pEnd = 0;
}

// Another save's table took the name: a move onto it finds it there.
bool IsTaken(::DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

// Another process's save or load of the same table may come between any two steps: a load
// holding the old file, or a save moving it aside, is waited out; a save whose table took the
// name meanwhile is moved aside in turn, as the later save's would be on any system. A backup is
// left only where the old table has no other name.
template <class Char>
BOOL MoveIntoPlaceOn9x(const SReplacement& replacement) {
    Char aTemporary[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    Char aTarget[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    Char aBackup[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    LoadPath(replacement.aTemporary, aTemporary);
    LoadPath(replacement.aTarget, aTarget);
    BackupName(aTemporary, aBackup);

    win32::CRetry retry;
    for (;;) {
        const ::DWORD old = SNames<Char>::Attributes(aTarget);
        if (old == INVALID_FILE_ATTRIBUTES) {
            if (::GetLastError() != ERROR_FILE_NOT_FOUND) return FALSE;
            if (SNames<Char>::Move(aTemporary, aTarget)) break;  // no old file: one move
            if (IsTaken(::GetLastError()) && retry.Pause()) continue;
            return FALSE;
        }
        if (!SNames<Char>::SetAttributes(aTemporary, (old & kCarriedAttributes) | FILE_ATTRIBUTE_ARCHIVE)) return FALSE;
        if (!SNames<Char>::Move(aTarget, aBackup)) {
            const ::DWORD error = ::GetLastError();
            if ((win32::IsHoldError(error) || error == ERROR_FILE_NOT_FOUND) && retry.Pause()) continue;
            return FALSE;
        }
        if (SNames<Char>::Move(aTemporary, aTarget)) {
            // The new table is in place; a backup that will not go leaves the old table beside it.
            SNames<Char>::Delete(aBackup);
            break;
        }
        const ::DWORD error = ::GetLastError();
        // The backup goes back, unless another save's table took the name between the two
        // moves: that one is newer than the backup, which goes.
        if (!SNames<Char>::Move(aBackup, aTarget) && IsTaken(::GetLastError())) SNames<Char>::Delete(aBackup);
        if (IsTaken(error) && retry.Pause()) continue;
        ::SetLastError(error);
        return FALSE;
    }
    ::SetLastError(NO_ERROR);
    return TRUE;
}

}  // namespace

BOOL BeginReplaceW(const WCHAR* pTarget, ::DWORD access, ::DWORD share, ::DWORD attributes,
                   SReplacement* pReplacement) {
    return BeginReplace<WCHAR>(pTarget, access, share, attributes, pReplacement);
}

BOOL BeginReplaceA(const char* pTarget, ::DWORD access, ::DWORD share, ::DWORD attributes,
                   SReplacement* pReplacement) {
    return BeginReplace<char>(pTarget, access, share, attributes, pReplacement);
}

BOOL MoveReplacement(SReplacement* pReplacement) {
    const char kind = pReplacement == nullptr ? 0 : pReplacement->aTemporary[0];
    const bool bNT = kind != 0 && pReplacement->nPlatformId == kPlatformNT;
    if (kind == kKindNarrow) return bNT ? MoveOverOnNT<char>(*pReplacement) : MoveIntoPlaceOn9x<char>(*pReplacement);
    if (kind == kKindWide) return bNT ? MoveOverOnNT<WCHAR>(*pReplacement) : MoveIntoPlaceOn9x<WCHAR>(*pReplacement);
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

bool HasBackup(const WCHAR* pTarget) { return HasBackupBeside(pTarget); }
bool HasBackup(const char* pTarget) { return HasBackupBeside(pTarget); }

BOOL DeleteReplacement(SReplacement* pReplacement) {
    if (pReplacement != nullptr) CloseLock(*pReplacement);
    if (pReplacement != nullptr && pReplacement->aTemporary[0] == kKindWide) {
        WCHAR aTemporary[kWideUnits];
        LoadPath(pReplacement->aTemporary, aTemporary);
        return api::Table().DeleteFileW(aTemporary);
    }
    if (pReplacement != nullptr && pReplacement->aTemporary[0] == kKindNarrow) {
        char aTemporary[kNarrowUnits];
        LoadPath(pReplacement->aTemporary, aTemporary);
        return api::Table().DeleteFileA(aTemporary);
    }
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

namespace {

template <class Char>
BOOL FreeSpaceBeside(const SReplacement& replacement, uint64_t* pFreeBytes) {
    Char aDirectory[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    LoadPath(replacement.aTemporary, aDirectory);
    const size_t nDirectory = NameOffset(aDirectory, SNames<Char>::Length(aDirectory));
    aDirectory[nDirectory] = 0;
    ULARGE_INTEGER available;
    if (!SNames<Char>::FreeSpace(nDirectory == 0 ? nullptr : aDirectory, &available)) return FALSE;
    *pFreeBytes = available.QuadPart;
    return TRUE;
}

}  // namespace

// Asked of the NT family only: the 9x family's first releases lack the call.
BOOL GetReplacementFreeSpace(const SReplacement* pReplacement, uint64_t* pFreeBytes) {
    if (pReplacement == nullptr || pFreeBytes == nullptr || pReplacement->nPlatformId != kPlatformNT) {
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (pReplacement->aTemporary[0] == kKindWide) return FreeSpaceBeside<WCHAR>(*pReplacement, pFreeBytes);
    if (pReplacement->aTemporary[0] == kKindNarrow) return FreeSpaceBeside<char>(*pReplacement, pFreeBytes);
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace win32
}  // namespace platform
}  // namespace stringloader
