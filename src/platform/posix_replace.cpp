// Replacing a file atomically on POSIX: a temporary sibling of the real file (links resolved),
// locked while it is ours, written, flushed and renamed over it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "memory/allocation.h"
#include "posix_calls.h"
#include "posix_replace.h"

namespace stringloader {
namespace platform {

namespace {

using posix::kChunkBytes;
using posix::kNativePathBytes;

// Two native paths: too large for a small thread stack.
struct SReplacement {
    char aTarget[kNativePathBytes];     // the file replaced, links resolved
    char aTemporary[kNativePathBytes];  // its temporary sibling
    int fd = -1;                        // the temporary, open for writing
    // A second descriptor of the temporary: it keeps the lock after fd is closed, up to the
    // rename, since a file without a lock is a crashed save's to every other save's clean-up.
    int lock = -1;
};

// The write access a file needs is checked by opening it for writing (without truncating): a
// rename needs only the directory's, and must not bypass the file's own permission. The
// descriptor stays open for the old file's attributes.
int ProbeTarget(const char* pTarget, struct stat* pStatus, int* pFd) {
    const int fd = posix::Open(pTarget, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = posix::Fstat(fd, pStatus) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(pStatus->st_mode)) error = EACCES;  // changed since the links were resolved
    if (error == 0) error = posix::MayReplaceRegularFile(pTarget, *pStatus);
    if (error != 0) {
        posix::Close(fd);
        return error;
    }
    *pFd = fd;
    return 0;
}

// What the temporary file takes from the old one before a byte is written: its owner where the
// process may set it, its attributes, and its permission bits.
int TakeOver(int old, const struct stat& status, int fd) {
    // All of the owner, or else the group alone; failing both keeps ours.
    if (posix::Fchown(fd, status.st_uid, status.st_gid) != 0) {
        if (posix::Fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) { /* keep ours */ }
    }
    const int error = posix::CopyAttributes(old, fd);
    if (error != 0) return error;
    // Last: fchown may clear bits, and the ACL's mask is the group bits.
    return posix::Fchmod(fd, status.st_mode & 0777) == 0 ? 0 : errno;
}

// Checks the target and creates its temporary sibling, open and locked, with the target's owner,
// attributes and permission bits. On failure nothing is left behind.
int Begin(const char* pName, SReplacement& replacement) {
    const size_t nName = std::strlen(pName);
    if (nName >= kNativePathBytes) return ENAMETOOLONG;
    std::memcpy(replacement.aTarget, pName, nName + 1);
    bool bExists = false;
    int error = posix::ResolveLinks(replacement.aTarget, &bExists);
    if (error != 0) return error;

    struct stat status = {};
    int old = -1;
    if (bExists) {
        error = ProbeTarget(replacement.aTarget, &status, &old);
        if (error != 0) return error;
    }
    // A new file gets 0666 less the umask from the kernel; a replaced one its old bits below.
    const int fd = posix::CreateTemporary(replacement.aTarget, O_WRONLY, bExists ? 0600 : 0666,
                                          replacement.aTemporary, &error);
    const int lock = fd >= 0 ? posix::Duplicate(fd) : -1;
    if (fd >= 0 && lock < 0) error = errno;
    if (error == 0 && bExists) error = TakeOver(old, status, fd);
    if (old >= 0) posix::Close(old);
    if (error != 0) {
        if (fd >= 0) {
            posix::Close(fd);
            posix::Unlink(replacement.aTemporary);
        }
        if (lock >= 0) posix::Close(lock);
        return error;
    }
    replacement.fd = fd;
    replacement.lock = lock;
    return 0;
}

struct SWriter {
    int fd;
    int error;
};

bool WritePiece(void* pWriter, const uint8_t* pBytes, uint32_t nBytes) {
    SWriter& writer = *static_cast<SWriter*>(pWriter);
    uint32_t done = 0;
    while (done < nBytes) {
        const uint32_t chunk = nBytes - done < kChunkBytes ? nBytes - done : kChunkBytes;
        const ssize_t n = posix::Write(writer.fd, pBytes + done, chunk);
        if (n <= 0) {
            writer.error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<uint32_t>(n);
    }
    return true;
}

// Some file systems cannot flush a directory; the new name is in place either way.
void FlushDirectoryOf(const char* pTarget) {
    char aDirectory[kNativePathBytes];
    posix::DirectoryOf(pTarget, aDirectory);
    const int fd = posix::Open(aDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    posix::Fsync(fd);
    posix::Close(fd);
}

// Writes, flushes, closes and renames; 0 or the step's error, the temporary file still there on
// failure.
int Finish(SReplacement& replacement, FnMakeFile* pMake, void* pSource, bool* pMade) {
    SWriter writer = {replacement.fd, 0};
    *pMade = pMake(pSource, &WritePiece, &writer);
    int error = writer.error;
    // Never retried: a second fsync can report success for data the first one lost.
    if (*pMade && posix::Fsync(replacement.fd) != 0) error = errno;
    // The descriptor is gone even when close is interrupted.
    const bool bClosed = posix::Close(replacement.fd) == 0 || errno == EINTR;
    if (*pMade && error == 0 && !bClosed) error = errno;
    replacement.fd = -1;
    if (!*pMade || error != 0) return error;
    return posix::Rename(replacement.aTemporary, replacement.aTarget) == 0 ? 0 : errno;
}

}  // namespace

SStatus ReplaceFileFrom(const STransferName& name, FnMakeFile* pMake, void* pSource) {
    char aNative[kNativePathBytes];
    int error = posix::NativeNameOf(name, aNative);
    if (error != 0) return posix::StatusOfErrno(error);
    SReplacement* pReplacement = memory::New<SReplacement>();
    if (pReplacement == nullptr) return Failure(EReason::kNoMemory);
    SReplacement& replacement = *pReplacement;

    error = Begin(aNative, replacement);
    if (error != 0) {
        delete pReplacement;
        return posix::StatusOfErrno(error);
    }
    bool bMade = false;
    error = Finish(replacement, pMake, pSource, &bMade);
    const bool bDone = bMade && error == 0;
    if (!bDone) posix::Unlink(replacement.aTemporary);
    posix::Close(replacement.lock);
    if (bDone) {
        posix::RemoveStaleTemporaries(replacement.aTarget);
        FlushDirectoryOf(replacement.aTarget);
    }
    delete pReplacement;
    if (bDone) return Success();
    // A source that could not make its bytes gives no error of the system's.
    return error != 0 ? posix::StatusOfErrno(error) : FailureWithout(SL_IO_ERROR);
}

}  // namespace platform
}  // namespace stringloader
