// Replacing a file atomically: a temporary sibling of the real file, renamed over it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix_calls.h"
#include "posix_replace.h"
#include "posix_support.h"

namespace stringloader {
namespace platform {

namespace {

using posix::HandleFromFd;
using posix::FdFromHandle;
using posix::SetLastErrorFromErrno;

bool CopyPath(char (&aTarget)[kNativePathBytes], const char* pSource) {
    const size_t n = std::strlen(pSource);
    if (n >= kNativePathBytes) {
        SetLastError(kErrorFilenameExcedRange);
        return false;
    }
    std::memcpy(aTarget, pSource, n + 1);
    return true;
}

// The write access a file needs is checked by opening it for writing (without truncating):
// a rename needs only the directory's, and must not bypass the file's own permission. The
// descriptor stays open for the old file's attributes; -1 when the target is refused.
int ProbeTarget(const char* pTarget, struct stat* pStatus) {
    const int fd = posix::Open(pTarget, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno(errno, kErrorAccessDenied);
        return -1;
    }
    if (posix::Fstat(fd, pStatus) != 0) {
        const int error = errno;
        posix::Close(fd);
        SetLastErrorFromErrno(error, kErrorAccessDenied);
        return -1;
    }
    if (!S_ISREG(pStatus->st_mode)) {  // changed since the links were resolved
        posix::Close(fd);
        SetLastErrorFromErrno(EACCES, kErrorAccessDenied);
        return -1;
    }
    if (!posix::MayReplaceRegularFile(pTarget, *pStatus)) {
        const int cause = errno;
        const DWORD error = GetLastError();
        posix::Close(fd);
        SetLastError(error);
        errno = cause;
        return -1;
    }
    return fd;
}

// What the temporary file takes from the old one before a byte is written: its owner where
// the process may set it, its attributes, and its permission bits.
bool TakeOver(int old, const struct stat& status, int fd) {
    // All of the owner, or else the group alone; failing both keeps ours.
    if (posix::Fchown(fd, status.st_uid, status.st_gid) != 0) {
        if (posix::Fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) { /* keep ours */ }
    }
    if (!posix::CopyAttributes(old, fd)) return false;
    // Last: fchown may clear bits, and the ACL's mask is the group bits.
    if (posix::Fchmod(fd, status.st_mode & 0777) == 0) return true;
    SetLastErrorFromErrno(errno, kErrorAccessDenied);
    return false;
}

BOOL BeginNative(const char* pName, DWORD access, SReplacement* pReplacement) {
    if ((access & kGenericWrite) == 0) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    char aTarget[kNativePathBytes];
    bool bExists = false;
    if (!CopyPath(aTarget, pName) || !posix::ResolveLinks(aTarget, &bExists)) return 0;

    struct stat status = {};
    const int old = bExists ? ProbeTarget(aTarget, &status) : -1;
    if (bExists && old < 0) return 0;

    const int openAccess = (access & kGenericRead) != 0 ? O_RDWR : O_WRONLY;
    // A new file gets 0666 less the umask from the kernel; a replaced one its old bits below.
    const int fd = posix::CreateTemporary(aTarget, openAccess, bExists ? 0600 : 0666, pReplacement->aTemporary);
    // The copy holds the lock once the caller has closed the file, up to its rename: a file
    // without a lock is a crashed save's to every other save's clean-up.
    const int lock = fd >= 0 ? posix::Duplicate(fd) : -1;
    bool bDone = lock >= 0;
    if (fd >= 0 && !bDone) SetLastErrorFromErrno(errno, kErrorAccessDenied);
    if (bDone && bExists) bDone = TakeOver(old, status, fd);
    if (!bDone) {
        const DWORD error = GetLastError();
        const int cause = errno;
        if (fd >= 0) {
            posix::Close(fd);
            posix::Unlink(pReplacement->aTemporary);
        }
        if (lock >= 0) posix::Close(lock);
        if (old >= 0) posix::Close(old);
        pReplacement->aTemporary[0] = 0;
        SetLastError(error);
        errno = cause;
        return 0;
    }
    if (old >= 0) posix::Close(old);
    std::memcpy(pReplacement->aTarget, aTarget, sizeof aTarget);
    pReplacement->hFile = HandleFromFd(fd);
    pReplacement->hLock = HandleFromFd(lock);
    SetLastError(kErrorSuccess);
    return 1;
}

// Releases the temporary's lock; its own failure is no one's concern.
void ReleaseLock(SReplacement* pReplacement) {
    const int lock = posix::FdFromHandle(pReplacement->hLock);
    pReplacement->hLock = InvalidHandle();
    if (lock < 0) return;
    const int cause = errno;
    posix::Close(lock);
    errno = cause;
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
    pReplacement->hFile = pReplacement->hLock = InvalidHandle();
    pReplacement->aTarget[0] = pReplacement->aTemporary[0] = 0;
    char aNative[kNativePathBytes];
    if (!posix::NativeNameFromWide(pTarget, aNative)) return 0;
    return BeginNative(aNative, access, pReplacement);
}

BOOL DefaultBeginReplaceA(const char* pTarget, DWORD access, DWORD, DWORD, SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    pReplacement->hFile = pReplacement->hLock = InvalidHandle();
    pReplacement->aTarget[0] = pReplacement->aTemporary[0] = 0;
    char aNative[kNativePathBytes];
    if (!posix::NativeNameFromNarrow(pTarget, aNative)) return 0;
    return BeginNative(aNative, access, pReplacement);
}

// Once the new file is in place, the temporaries crashed saves of the target left go.
BOOL DefaultMoveReplacement(SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    if (posix::Rename(pReplacement->aTemporary, pReplacement->aTarget) != 0) {
        SetLastErrorFromErrno(errno, kErrorAccessDenied);
        return 0;  // the lock stays until the temporary is deleted
    }
    ReleaseLock(pReplacement);
    posix::RemoveStaleTemporaries(pReplacement->aTarget);
    SetLastError(kErrorSuccess);
    return 1;
}

BOOL DefaultFlushDirectory(SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    char aDirectory[kNativePathBytes];
    posix::DirectoryOf(pReplacement->aTarget, aDirectory);
    const int fd = posix::Open(aDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno(errno, kErrorAccessDenied);
        return 0;
    }
    int error = posix::Fsync(fd) == 0 ? 0 : errno;
    posix::Close(fd);
    // Some file systems cannot flush a directory; that is not a failure.
    if (error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == EROFS || error == EBADF) error = 0;
    if (error == 0) return 1;
    SetLastErrorFromErrno(error, kErrorWriteFault);
    return 0;
}

BOOL DefaultDeleteReplacement(SReplacement* pReplacement) {
    if (!CheckReplacement(pReplacement)) return 0;
    const bool bDone = posix::Unlink(pReplacement->aTemporary) == 0;
    if (!bDone) SetLastErrorFromErrno(errno, kErrorAccessDenied);
    ReleaseLock(pReplacement);
    return bDone ? 1 : 0;
}

// A write here goes on until the system reports why it stopped, ENOSPC included.
BOOL DefaultGetReplacementFreeSpace(const SReplacement*, uint64_t*) {
    SetLastError(kErrorNotSupported);
    return 0;
}

}  // namespace platform
}  // namespace stringloader
