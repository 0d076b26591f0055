// Replacing a file atomically: a temporary sibling of the real file, renamed over it.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "posix_support.h"

namespace stringloader {
namespace platform {

namespace {

using posix::HandleFromFd;
using posix::SetLastErrorFromErrno;

// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;
constexpr int kMaxNameAttempts = 64;

bool CopyPath(char (&aTarget)[kNativePathBytes], const char* pSource) {
    const size_t n = std::strlen(pSource);
    if (n >= kNativePathBytes) {
        SetLastError(kErrorFilenameExcedRange);
        return false;
    }
    std::memcpy(aTarget, pSource, n + 1);
    return true;
}

// Length of the directory part of a path, its last '/' included; 0 when it has none.
size_t DirectoryPartLength(const char* pPath) {
    const char* pSlash = std::strrchr(pPath, '/');
    return pSlash == nullptr ? 0 : static_cast<size_t>(pSlash - pPath) + 1;
}

// Follows symbolic links until the path names a file or nothing. *pExists tells which.
bool ResolveLinks(char (&aPath)[kNativePathBytes], bool* pExists) {
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat status;
        if (::lstat(aPath, &status) != 0) {
            if (errno != ENOENT) {
                SetLastErrorFromErrno(errno, kErrorAccessDenied);
                return false;
            }
            const size_t n = std::strlen(aPath);
            if (n > 0 && aPath[n - 1] == '/') {  // a directory's name, not a file's
                SetLastError(kErrorInvalidName);
                return false;
            }
            *pExists = false;
            return true;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (!S_ISREG(status.st_mode)) {  // a directory, FIFO, device or socket
                SetLastError(kErrorAccessDenied);
                return false;
            }
            *pExists = true;
            return true;
        }
        char aLink[kNativePathBytes];
        const ssize_t nLink = ::readlink(aPath, aLink, sizeof aLink);
        if (nLink < 0) {
            SetLastErrorFromErrno(errno, kErrorAccessDenied);
            return false;
        }
        if (static_cast<size_t>(nLink) >= sizeof aLink) {
            SetLastError(kErrorFilenameExcedRange);
            return false;
        }
        aLink[nLink] = 0;
        // A relative link is relative to the directory that holds it.
        const size_t nDirectory = aLink[0] == '/' ? 0 : DirectoryPartLength(aPath);
        if (nDirectory + static_cast<size_t>(nLink) >= kNativePathBytes) {
            SetLastError(kErrorFilenameExcedRange);
            return false;
        }
        std::memcpy(aPath + nDirectory, aLink, static_cast<size_t>(nLink) + 1);
    }
    SetLastError(kErrorCantResolveFilename);
    return false;
}

void RandomBytes(uint8_t (&aBytes)[8]) {
    if (::getentropy(aBytes, sizeof aBytes) == 0) return;
    // No entropy source: still unique within the process and unlikely to be guessed.
    static unsigned s_counter = 0;
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t value = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                     (static_cast<uint64_t>(::getpid()) << 44) ^ reinterpret_cast<uintptr_t>(&now) ^
                     (static_cast<uint64_t>(++s_counter) * 0x9E3779B97F4A7C15ull);
    for (uint8_t& byte : aBytes) {
        value ^= value >> 33;
        value *= 0xFF51AFD7ED558CCDull;
        byte = static_cast<uint8_t>(value >> 56);
    }
}

// Creates the temporary file exclusively in the directory of aTarget, under a fresh name.
int CreateTemporary(const char* pTarget, int access, mode_t mode, char (&aTemporary)[kNativePathBytes]) {
    const size_t nDirectory = DirectoryPartLength(pTarget);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        uint8_t aRandom[8];
        RandomBytes(aRandom);
        char aName[40];
        std::snprintf(aName, sizeof aName, ".strtable-%02x%02x%02x%02x%02x%02x%02x%02x.tmp", aRandom[0],
                      aRandom[1], aRandom[2], aRandom[3], aRandom[4], aRandom[5], aRandom[6], aRandom[7]);
        const size_t nName = std::strlen(aName);
        if (nDirectory + nName >= kNativePathBytes) {
            SetLastError(kErrorFilenameExcedRange);
            return -1;
        }
        std::memcpy(aTemporary, pTarget, nDirectory);
        std::memcpy(aTemporary + nDirectory, aName, nName + 1);
        int fd;
        do {
            fd = ::open(aTemporary, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) return fd;
        if (errno == EEXIST) continue;
        // A missing directory is a path not found, as on Windows.
        SetLastError(errno == ENOENT ? kErrorPathNotFound : posix::ErrorFromErrno(errno, kErrorAccessDenied));
        aTemporary[0] = 0;
        return -1;
    }
    SetLastError(kErrorFileExists);
    aTemporary[0] = 0;
    return -1;
}

// The write access a file needs is checked by opening it for writing (without truncating):
// a rename needs only the directory's, and must not bypass the file's own permission.
bool ProbeTarget(const char* pTarget, struct stat* pStatus) {
    int fd;
    do {
        fd = ::open(pTarget, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetLastErrorFromErrno(errno, kErrorAccessDenied);
        return false;
    }
    const bool bStat = ::fstat(fd, pStatus) == 0;
    const int error = errno;
    ::close(fd);
    if (!bStat) {
        SetLastErrorFromErrno(error, kErrorAccessDenied);
        return false;
    }
    if (!S_ISREG(pStatus->st_mode)) {  // changed since the links were resolved
        SetLastError(kErrorAccessDenied);
        return false;
    }
    return true;
}

BOOL BeginNative(const char* pName, DWORD access, SReplacement* pReplacement) {
    if ((access & kGenericWrite) == 0) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    char aTarget[kNativePathBytes];
    bool bExists = false;
    if (!CopyPath(aTarget, pName) || !ResolveLinks(aTarget, &bExists)) return 0;

    struct stat status = {};
    if (bExists && !ProbeTarget(aTarget, &status)) return 0;

    const int openAccess = (access & kGenericRead) != 0 ? O_RDWR : O_WRONLY;
    // A new file gets 0666 less the umask from the kernel; a replaced one its old bits below.
    const int fd = CreateTemporary(aTarget, openAccess, bExists ? 0600 : 0666, pReplacement->aTemporary);
    if (fd < 0) return 0;
    if (bExists) {
        // The owner where the process may set it: all of it, or else the group alone.
        if (::fchown(fd, status.st_uid, status.st_gid) != 0) {
            if (::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) { /* keep ours */ }
        }
        // After fchown, which may clear bits.
        if (::fchmod(fd, status.st_mode & 0777) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(pReplacement->aTemporary);
            pReplacement->aTemporary[0] = 0;
            SetLastErrorFromErrno(error, kErrorAccessDenied);
            return 0;
        }
    }
    std::memcpy(pReplacement->aTarget, aTarget, sizeof aTarget);
    pReplacement->hFile = HandleFromFd(fd);
    SetLastError(kErrorSuccess);
    return 1;
}

bool CheckReplacement(const SReplacement* pReplacement) {
    if (pReplacement == nullptr) SetLastError(kErrorInvalidParameter);
    return pReplacement != nullptr;
}

}  // namespace

// Sharing and attributes have no POSIX counterpart here; the permission bits come from the
// file replaced.
BOOL DefaultBeginReplaceW(const SLWCHAR* pTarget, DWORD access, DWORD, DWORD, SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    pReplacement->hFile = InvalidHandle();
    pReplacement->aTarget[0] = pReplacement->aTemporary[0] = 0;
    char aNative[kNativePathBytes];
    if (!posix::NativeNameFromWide(pTarget, aNative)) return 0;
    return BeginNative(aNative, access, pReplacement);
}

BOOL DefaultBeginReplaceA(const char* pTarget, DWORD access, DWORD, DWORD, SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    pReplacement->hFile = InvalidHandle();
    pReplacement->aTarget[0] = pReplacement->aTemporary[0] = 0;
    char aNative[kNativePathBytes];
    if (!posix::NativeNameFromNarrow(pTarget, aNative)) return 0;
    return BeginNative(aNative, access, pReplacement);
}

BOOL DefaultMoveReplacement(SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    if (::rename(pReplacement->aTemporary, pReplacement->aTarget) == 0) return 1;
    SetLastErrorFromErrno(errno, kErrorAccessDenied);
    return 0;
}

BOOL DefaultFlushDirectory(SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    char aDirectory[kNativePathBytes];
    const size_t nDirectory = DirectoryPartLength(pReplacement->aTarget);
    if (nDirectory == 0) {
        aDirectory[0] = '.';
        aDirectory[1] = 0;
    } else {
        std::memcpy(aDirectory, pReplacement->aTarget, nDirectory);
        aDirectory[nDirectory] = 0;
    }
    int fd;
    do {
        fd = ::open(aDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetLastErrorFromErrno(errno, kErrorAccessDenied);
        return 0;
    }
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot flush a directory; that is not a failure.
    if (error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == EROFS || error == EBADF) error = 0;
    if (error == 0) return 1;
    SetLastErrorFromErrno(error, kErrorWriteFault);
    return 0;
}

BOOL DefaultDeleteReplacement(SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    if (::unlink(pReplacement->aTemporary) == 0) return 1;
    SetLastErrorFromErrno(errno, kErrorAccessDenied);
    return 0;
}

}  // namespace platform
}  // namespace stringloader
