// POSIX implementation of the platform calls: the last error and the version query. Files,
// names, the code page and the replace live in posix_*.cpp beside this file.
#include <cerrno>
#include <cstring>

#include "posix_support.h"

namespace stringloader {
namespace platform {

namespace {
thread_local DWORD t_lastError = kErrorSuccess;

// OSVERSIONINFOEXW: the record above plus service pack, suite mask, product type, reserved.
constexpr DWORD kVersionInfoExBytes = 284;
constexpr size_t kProductTypeOffset = 282;
constexpr uint8_t kProductWorkstation = 1;  // VER_NT_WORKSTATION
}  // namespace

DWORD GetLastError() { return t_lastError; }

// Hosts read the reason of a failed Load or Save from errno. A reason the library gives itself,
// or one put back after a clean-up step, becomes the errno that stands for it, unless errno
// already holds one that does (the failed call's own, which says more).
void SetLastError(DWORD error) {
    t_lastError = error;
    if (error != kErrorSuccess && posix::ErrorFromErrno(errno, error) != error) errno = posix::ErrnoFromError(error);
}

namespace posix {

int ErrnoFromError(DWORD error) {
    switch (error) {
    case kErrorFileNotFound:
    case kErrorPathNotFound: return ENOENT;
    case kErrorTooManyOpenFiles: return EMFILE;
    case kErrorAccessDenied: return EACCES;
    case kErrorInvalidHandle: return EBADF;
    case kErrorNotEnoughMemory: return ENOMEM;
    case kErrorSharingViolation: return EBUSY;
    case kErrorNotSupported: return ENOTSUP;
    case kErrorFileExists:
    case kErrorAlreadyExists: return EEXIST;
    case kErrorInvalidParameter:
    case kErrorInvalidFlags:
    case kErrorInvalidName: return EINVAL;
    case kErrorDiskFull: return ENOSPC;
    case kErrorCallNotImplemented: return ENOSYS;
    case kErrorInsufficientBuffer:
    case kErrorFilenameExcedRange: return ENAMETOOLONG;
    case kErrorFileTooLarge: return EFBIG;
    case kErrorCantResolveFilename: return ELOOP;
    default: return EIO;  // the read and write faults, and any other
    }
}

DWORD ErrorFromErrno(int error, DWORD fallback) {
    switch (error) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kErrorAccessDenied;
    case EEXIST: return kErrorFileExists;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case EINVAL: return kErrorInvalidParameter;
    case ENAMETOOLONG: return kErrorFilenameExcedRange;
    case ELOOP: return kErrorCantResolveFilename;
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case ENXIO:
    case ENODEV: return kErrorFileNotFound;
#if defined(ENOTSUP) && defined(EOPNOTSUPP) && ENOTSUP != EOPNOTSUPP
    case EOPNOTSUPP:
#endif
    case ENOTSUP: return kErrorNotSupported;
    default: return fallback;
    }
}

}  // namespace posix

// The NT family: Windows 8 and later report 6.2 to a program that declares nothing newer.
BOOL DefaultGetVersionExW(SOsVersionInfo* pInfo) {
    if (pInfo == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const DWORD size = pInfo->dwOSVersionInfoSize;
    if (size != sizeof(SOsVersionInfo) && size != kVersionInfoExBytes) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    std::memset(reinterpret_cast<uint8_t*>(pInfo) + sizeof(DWORD), 0, size - sizeof(DWORD));
    pInfo->dwMajorVersion = 6;
    pInfo->dwMinorVersion = 2;
    pInfo->dwBuildNumber = 9200;
    pInfo->dwPlatformId = kPlatformNT;
    if (size == kVersionInfoExBytes) reinterpret_cast<uint8_t*>(pInfo)[kProductTypeOffset] = kProductWorkstation;
    return 1;
}

}  // namespace platform
}  // namespace stringloader
