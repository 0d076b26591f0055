// Opening, sizing, reading, writing, flushing and closing files on descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "posix_calls.h"
#include "posix_support.h"

namespace stringloader {
namespace platform {

namespace {

using posix::FdFromHandle;
using posix::HandleFromFd;
using posix::SetLastErrorFromErrno;

// Larger requests are split: read and write may not take a count past SSIZE_MAX.
constexpr DWORD kChunkBytes = 1u << 30;

// Never blocks: a FIFO opens without waiting for its other end and is refused on read.
HANDLE OpenNative(const char* pPath, DWORD access, DWORD disposition) {
    const bool bRead = (access & kGenericRead) != 0;
    const bool bWrite = (access & kGenericWrite) != 0;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    bool bTruncate = false;
    // The transfer opens only existing files here (it writes through BeginReplace). The two
    // creating dispositions stay so that the entry keeps kernel32's contract for whoever calls
    // the table: the platform tests open their write handles through it, as they do on Windows.
    switch (disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT; bTruncate = true; break;
    case kOpenExisting: break;
    default:
        SetLastError(kErrorInvalidParameter);
        return InvalidHandle();
    }
    // Truncation needs write access, as it does on Windows.
    flags |= (bWrite || bTruncate) ? (bRead || !bWrite ? O_RDWR : O_WRONLY) : O_RDONLY;

    int fd;
    DWORD successError = kErrorSuccess;
    if (bTruncate) {
        // CREATE_ALWAYS reports ERROR_ALREADY_EXISTS when it replaced a file.
        fd = posix::Open(pPath, flags | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST) {
            fd = posix::Open(pPath, flags | O_TRUNC, 0666);
            successError = kErrorAlreadyExists;
        }
    } else {
        fd = posix::Open(pPath, flags, 0666);
    }
    if (fd < 0) {
        SetLastErrorFromErrno(errno, kErrorAccessDenied);
        return InvalidHandle();
    }
    struct stat status;
    if (posix::Fstat(fd, &status) != 0) {
        const int error = errno;
        posix::Close(fd);
        SetLastErrorFromErrno(error, kErrorAccessDenied);
        return InvalidHandle();
    }
    if (S_ISDIR(status.st_mode)) {
        posix::Close(fd);
        SetLastError(kErrorAccessDenied);
        return InvalidHandle();
    }
    SetLastError(successError);
    return HandleFromFd(fd);
}

int CheckedFd(HANDLE hFile) {
    const int fd = FdFromHandle(hFile);
    if (fd < 0) SetLastError(kErrorInvalidHandle);
    return fd;
}

}  // namespace

// Sharing is not enforced: POSIX has no mandatory share modes. Attributes, security and the
// template are accepted and ignored.
HANDLE DefaultCreateFileW(const SLWCHAR* pName, DWORD access, DWORD, void*, DWORD disposition, DWORD,
                          HANDLE) {
    char aNative[kNativePathBytes];
    if (!posix::NativeNameFromWide(pName, aNative)) return InvalidHandle();
    return OpenNative(aNative, access, disposition);
}

HANDLE DefaultCreateFileA(const char* pName, DWORD access, DWORD, void*, DWORD disposition, DWORD,
                          HANDLE) {
    char aNative[kNativePathBytes];
    if (!posix::NativeNameFromNarrow(pName, aNative)) return InvalidHandle();
    return OpenNative(aNative, access, disposition);
}

DWORD DefaultGetFileSize(HANDLE hFile, DWORD* pHigh) {
    const int fd = CheckedFd(hFile);
    if (fd < 0) return kInvalidFileSize;
    struct stat status;
    if (posix::Fstat(fd, &status) != 0) {
        SetLastErrorFromErrno(errno, kErrorReadFault);
        return kInvalidFileSize;
    }
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    if (pHigh != nullptr) *pHigh = static_cast<DWORD>(size >> 32);
    // A low part of all bits set is told from a failure by the last error.
    SetLastError(kErrorSuccess);
    return static_cast<DWORD>(size);
}

BOOL DefaultReadFile(HANDLE hFile, void* pBuffer, DWORD toRead, DWORD* pRead, void* pOverlapped) {
    if (pRead != nullptr) *pRead = 0;
    if (pOverlapped != nullptr || (pBuffer == nullptr && toRead != 0)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const int fd = CheckedFd(hFile);
    if (fd < 0) return 0;
    struct stat status;
    if (posix::Fstat(fd, &status) != 0) {
        SetLastErrorFromErrno(errno, kErrorReadFault);
        return 0;
    }
    if (!S_ISREG(status.st_mode)) {
        SetLastError(kErrorNotSupported);
        return 0;
    }
    uint8_t* p = static_cast<uint8_t*>(pBuffer);
    DWORD done = 0;
    while (done < toRead) {
        const DWORD chunk = toRead - done < kChunkBytes ? toRead - done : kChunkBytes;
        const ssize_t n = posix::Read(fd, p + done, chunk);
        if (n < 0) {
            if (pRead != nullptr) *pRead = done;
            SetLastErrorFromErrno(errno, kErrorReadFault);
            return 0;
        }
        if (n == 0) break;  // end of file: success with the count read, as on Windows
        done += static_cast<DWORD>(n);
    }
    if (pRead != nullptr) *pRead = done;
    return 1;
}

BOOL DefaultWriteFile(HANDLE hFile, const void* pBuffer, DWORD toWrite, DWORD* pWritten, void* pOverlapped) {
    if (pWritten != nullptr) *pWritten = 0;
    if (pOverlapped != nullptr || (pBuffer == nullptr && toWrite != 0)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const int fd = CheckedFd(hFile);
    if (fd < 0) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(pBuffer);
    DWORD done = 0;
    while (done < toWrite) {
        const DWORD chunk = toWrite - done < kChunkBytes ? toWrite - done : kChunkBytes;
        const ssize_t n = posix::Write(fd, p + done, chunk);
        if (n <= 0) {
            if (pWritten != nullptr) *pWritten = done;
            SetLastErrorFromErrno(n < 0 ? errno : EIO, kErrorWriteFault);
            return 0;
        }
        done += static_cast<DWORD>(n);
    }
    if (pWritten != nullptr) *pWritten = done;
    return 1;
}

BOOL DefaultCloseHandle(HANDLE hFile) {
    const int fd = CheckedFd(hFile);
    if (fd < 0) return 0;
    // The descriptor is gone even when close is interrupted.
    if (posix::Close(fd) == 0 || errno == EINTR) return 1;
    SetLastErrorFromErrno(errno, kErrorWriteFault);
    return 0;
}

BOOL DefaultFlushFileBuffers(HANDLE hFile) {
    const int fd = CheckedFd(hFile);
    if (fd < 0) return 0;
    if (posix::Fsync(fd) == 0) return 1;
    SetLastErrorFromErrno(errno, kErrorWriteFault);
    return 0;
}

}  // namespace platform
}  // namespace stringloader
