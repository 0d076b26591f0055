// Reading a whole file on POSIX.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "memory_buffer.h"
#include "posix_calls.h"
#include "posix_support.h"

namespace stringloader {
namespace platform {

namespace {

// Reads n bytes at p; a file that ends sooner is a short read, the file changed under us.
SStatus ReadAll(int fd, uint8_t* p, uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
        const uint32_t chunk = n - done < posix::kChunkBytes ? n - done : posix::kChunkBytes;
        const ssize_t nRead = posix::Read(fd, p + done, chunk);
        if (nRead <= 0) {
            // What the read did not fill is zero, as in a buffer zeroed before the read.
            std::memset(p + done, 0, n - done);
            return nRead < 0 ? posix::StatusOfErrno(errno) : Failure(EReason::kReadFault);
        }
        done += static_cast<uint32_t>(nRead);
    }
    return Success();
}

SStatus ReadOpen(int fd, SMemoryBufferInfo* pInfo) {
    struct stat status;
    if (posix::Fstat(fd, &status) != 0) return posix::StatusOfErrno(errno);
    if (S_ISDIR(status.st_mode)) return posix::StatusOfErrno(EACCES);
    if (status.st_size == 0) return FailureWithout(SL_NOT_A_TABLE);
    if (static_cast<uint64_t>(status.st_size) > format::kMaxFileBytes) return Failure(EReason::kTooLarge);
    const uint32_t nSize = static_cast<uint32_t>(status.st_size);
    uint8_t* const pBuffer = AllocateFileBufferToFill(nSize);
    if (pBuffer == nullptr) return Failure(EReason::kNoMemory);
    pInfo->nSize = nSize;
    pInfo->pBuffer = pBuffer;
    if (!S_ISREG(status.st_mode)) {
        std::memset(pBuffer, 0, nSize);
        return posix::StatusOfErrno(ENOTSUP);
    }
    return ReadAll(fd, pBuffer, nSize);
}

}  // namespace

SStatus ReadWholeFile(const STransferName& name, SMemoryBufferInfo* pInfo) {
    char aNative[posix::kNativePathBytes];
    const int refused = posix::NativeNameOf(name, aNative);
    if (refused != 0) return posix::StatusOfErrno(refused);
    // Never blocks: a FIFO opens without waiting for its other end.
    const int fd = posix::Open(aNative, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return posix::StatusOfErrno(errno);
    const SStatus status = ReadOpen(fd, pInfo);
    posix::Close(fd);  // nothing was written: a failed close loses nothing
    return status;
}

}  // namespace platform
}  // namespace stringloader
