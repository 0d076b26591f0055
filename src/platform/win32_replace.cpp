// Replacing a file on Windows: the new bytes go to a temporary sibling, created exclusively with
// the write's own access, sharing and attributes, which is then moved over the target in one
// step. A wide target is opened through the resolved CreateFileW, a narrow one through
// CreateFileA, so each family keeps the name form its write variant hands over.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwchar>

#include "platform.h"
#include "win32_unicode_layer.h"

namespace stringloader {
namespace platform {

namespace {

// Each path of an SReplacement is kept as a kind byte followed, from kPathOffset on, by the
// terminated path in that kind's units.
constexpr char kKindNarrow = 'A';
constexpr char kKindWide = 'W';
constexpr size_t kPathOffset = 4;
constexpr size_t kSuffixUnits = 13;  // "~" 8 hex digits ".tmp"
constexpr int kNameAttempts = 64;

std::atomic<unsigned> g_nameCounter{0};

template <class Char>
struct SNames;

template <>
struct SNames<char> {
    static constexpr char kKind = kKindNarrow;
    static size_t Length(const char* p) { return std::strlen(p); }
    static HANDLE Open(const char* pName, DWORD access, DWORD share, DWORD disposition,
                       DWORD attributes) {
        return ::CreateFileA(pName, access, share, nullptr, disposition, attributes, nullptr);
    }
};

template <>
struct SNames<WCHAR> {
    static constexpr char kKind = kKindWide;
    static size_t Length(const WCHAR* p) { return std::wcslen(p); }
    static HANDLE Open(const WCHAR* pName, DWORD access, DWORD share, DWORD disposition,
                       DWORD attributes) {
        return win32::ResolvedCreateFileW()(pName, access, share, nullptr, disposition, attributes,
                                            nullptr);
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

// An existing target must open for writing as the write would open it, and be a disk file:
// a directory, a device, a pipe, a read-only file or one locked by another process is refused.
template <class Char>
bool TargetMayBeReplaced(const Char* pTarget, DWORD access, DWORD share, DWORD attributes) {
    HANDLE hTarget = SNames<Char>::Open(pTarget, access, share, OPEN_EXISTING, attributes);
    if (hTarget == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    // A process that may write anything (root under Wine) opens a read-only file all the same.
    BY_HANDLE_FILE_INFORMATION information;
    bool replaceable = ::GetFileType(hTarget) == FILE_TYPE_DISK &&
                       ::GetFileInformationByHandle(hTarget, &information) &&
                       (information.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    ::CloseHandle(hTarget);
    if (!replaceable) ::SetLastError(ERROR_ACCESS_DENIED);
    return replaceable;
}

template <class Char>
BOOL BeginReplace(const Char* pTarget, DWORD access, DWORD share, DWORD attributes,
                  SReplacement* pReplacement) {
    if (pTarget == nullptr || pReplacement == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pReplacement->hFile = InvalidHandle();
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
    if (!TargetMayBeReplaced(pTarget, access, share, attributes)) return FALSE;

    Char aTemporary[(kNativePathBytes - kPathOffset) / sizeof(Char)];
    std::memcpy(aTemporary, pTarget, units * sizeof(Char));
    const unsigned seed = static_cast<unsigned>(::GetCurrentProcessId()) * 0x9E3779B1u ^ ::GetTickCount();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        AppendSuffix(aTemporary + units, seed ^ (g_nameCounter.fetch_add(1) * 0x85EBCA6Bu));
        HANDLE hFile = SNames<Char>::Open(aTemporary, access, share, CREATE_NEW, attributes);
        if (hFile != INVALID_HANDLE_VALUE) {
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

}  // namespace

BOOL DefaultBeginReplaceW(const SLWCHAR* pTarget, DWORD access, DWORD share, DWORD attributes,
                          SReplacement* pReplacement) {
    return BeginReplace<WCHAR>(pTarget, access, share, attributes, pReplacement);
}

BOOL DefaultBeginReplaceA(const char* pTarget, DWORD access, DWORD share, DWORD attributes,
                          SReplacement* pReplacement) {
    return BeginReplace<char>(pTarget, access, share, attributes, pReplacement);
}

BOOL DefaultMoveReplacement(SReplacement* pReplacement) {
    const ::DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (pReplacement != nullptr && pReplacement->aTemporary[0] == kKindWide) {
        WCHAR aTemporary[(kNativePathBytes - kPathOffset) / sizeof(WCHAR)];
        WCHAR aTarget[(kNativePathBytes - kPathOffset) / sizeof(WCHAR)];
        LoadPath(pReplacement->aTemporary, aTemporary);
        LoadPath(pReplacement->aTarget, aTarget);
        return ::MoveFileExW(aTemporary, aTarget, flags);
    }
    if (pReplacement != nullptr && pReplacement->aTemporary[0] == kKindNarrow) {
        char aTemporary[kNativePathBytes - kPathOffset];
        char aTarget[kNativePathBytes - kPathOffset];
        LoadPath(pReplacement->aTemporary, aTemporary);
        LoadPath(pReplacement->aTarget, aTarget);
        return ::MoveFileExA(aTemporary, aTarget, flags);
    }
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// MOVEFILE_WRITE_THROUGH has already put the directory entry on disk.
BOOL DefaultFlushDirectory(SReplacement*) { return TRUE; }

BOOL DefaultDeleteReplacement(SReplacement* pReplacement) {
    if (pReplacement != nullptr && pReplacement->aTemporary[0] == kKindWide) {
        WCHAR aTemporary[(kNativePathBytes - kPathOffset) / sizeof(WCHAR)];
        LoadPath(pReplacement->aTemporary, aTemporary);
        return ::DeleteFileW(aTemporary);
    }
    if (pReplacement != nullptr && pReplacement->aTemporary[0] == kKindNarrow) {
        char aTemporary[kNativePathBytes - kPathOffset];
        LoadPath(pReplacement->aTemporary, aTemporary);
        return ::DeleteFileA(aTemporary);
    }
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace platform
}  // namespace stringloader
