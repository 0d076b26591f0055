// What each Windows error a failed step leaves stands for; any other is SL_IO_ERROR. Both the
// library's steps and the C interface's reading of the last error go by this one table.
#ifndef STRINGLOADER_WIN32_RESULTS_H
#define STRINGLOADER_WIN32_RESULTS_H

#include <windows.h>

#include "results.h"

namespace stringloader {
namespace platform {
namespace win32 {

constexpr unsigned long kErrorDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, not in every SDK

// X(last error, result)
#define STRINGLOADER_WIN32_RESULTS(X)               \
    X(ERROR_FILE_NOT_FOUND, SL_NOT_FOUND)           \
    X(ERROR_PATH_NOT_FOUND, SL_NOT_FOUND)           \
    X(ERROR_INVALID_DRIVE, SL_NOT_FOUND)            \
    X(ERROR_BAD_NETPATH, SL_NOT_FOUND)              \
    X(ERROR_BAD_NET_NAME, SL_NOT_FOUND)             \
    X(ERROR_DEV_NOT_EXIST, SL_NOT_FOUND)            \
    X(ERROR_ACCESS_DENIED, SL_ACCESS_DENIED)        \
    X(ERROR_WRITE_PROTECT, SL_ACCESS_DENIED)        \
    X(ERROR_CANNOT_MAKE, SL_ACCESS_DENIED)          \
    X(ERROR_SHARING_VIOLATION, SL_IN_USE)           \
    X(ERROR_LOCK_VIOLATION, SL_IN_USE)              \
    X(ERROR_USER_MAPPED_FILE, SL_IN_USE)            \
    X(ERROR_BUSY, SL_IN_USE)                        \
    X(ERROR_DISK_FULL, SL_NO_SPACE)                 \
    X(ERROR_HANDLE_DISK_FULL, SL_NO_SPACE)          \
    X(kErrorDiskQuotaExceeded, SL_NO_SPACE)         \
    X(ERROR_INVALID_NAME, SL_INVALID_NAME)          \
    X(ERROR_BAD_PATHNAME, SL_INVALID_NAME)          \
    X(ERROR_FILENAME_EXCED_RANGE, SL_INVALID_NAME)  \
    X(ERROR_DIRECTORY, SL_INVALID_NAME)             \
    X(ERROR_INSUFFICIENT_BUFFER, SL_INVALID_NAME)   \
    X(ERROR_NO_UNICODE_TRANSLATION, SL_INVALID_NAME) \
    X(ERROR_CANT_RESOLVE_FILENAME, SL_INVALID_NAME) \
    X(ERROR_BAD_DEVICE, SL_INVALID_NAME)            \
    X(ERROR_FILE_TOO_LARGE, SL_TOO_LARGE)           \
    X(ERROR_NOT_ENOUGH_MEMORY, SL_NO_MEMORY)        \
    X(ERROR_OUTOFMEMORY, SL_NO_MEMORY)

inline int ResultOfError(unsigned long error) {
    static constexpr SResultOf<unsigned long> kResults[] = {
#define X(value, result) {value, result},
        STRINGLOADER_WIN32_RESULTS(X)
#undef X
    };
    return error == ERROR_SUCCESS ? SL_OK : ResultIn(kResults, error);
}

}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
