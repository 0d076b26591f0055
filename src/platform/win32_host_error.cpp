// The host's error on Windows is the thread's last error.
#include <windows.h>

#include "host_error.h"
#include "stringloader_c.h"

namespace stringloader {
namespace platform {

namespace {
constexpr unsigned long kErrorDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, not in every SDK
}  // namespace

unsigned long HostError() { return ::GetLastError(); }

// Many Windows calls leave the last error alone when they succeed, so without this an older
// failure could be read by HostError as the outcome of the next call.
void ClearHostError() { ::SetLastError(ERROR_SUCCESS); }

// Folds groups of Windows codes into one library result, so 1295 and ERROR_DISK_FULL both give
// SL_NO_SPACE. A code not listed becomes SL_IO_ERROR, and zero means SL_OK, so pass the code read
// right after the failed call, before another call replaces it.
int ResultFromHostError(unsigned long error) {
    switch (error) {
    case ERROR_SUCCESS: return SL_OK;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEV_NOT_EXIST: return SL_NOT_FOUND;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANNOT_MAKE: return SL_ACCESS_DENIED;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_BUSY: return SL_IN_USE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kErrorDiskQuotaExceeded: return SL_NO_SPACE;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INSUFFICIENT_BUFFER:
    case ERROR_NO_UNICODE_TRANSLATION:
    case ERROR_CANT_RESOLVE_FILENAME: return SL_INVALID_NAME;
    case ERROR_FILE_TOO_LARGE: return SL_TOO_LARGE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return SL_NO_MEMORY;
    default: return SL_IO_ERROR;
    }
}

}  // namespace platform
}  // namespace stringloader
