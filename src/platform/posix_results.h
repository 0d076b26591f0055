// What each errno value a failed step leaves stands for; any other is SL_IO_ERROR. Both the
// library's steps and the C interface's reading of errno go by this one table.
#ifndef STRINGLOADER_POSIX_RESULTS_H
#define STRINGLOADER_POSIX_RESULTS_H

#include <cerrno>

#include "results.h"

namespace stringloader {
namespace platform {
namespace posix {

// X(errno value, result)
#define STRINGLOADER_POSIX_RESULTS(X) \
    X(ENOENT, SL_NOT_FOUND)           \
    X(ENOTDIR, SL_NOT_FOUND)          \
    X(ENXIO, SL_NOT_FOUND)            \
    X(ENODEV, SL_NOT_FOUND)           \
    X(EACCES, SL_ACCESS_DENIED)       \
    X(EPERM, SL_ACCESS_DENIED)        \
    X(EROFS, SL_ACCESS_DENIED)        \
    X(EISDIR, SL_ACCESS_DENIED)       \
    X(EBUSY, SL_IN_USE)               \
    X(ETXTBSY, SL_IN_USE)             \
    X(EWOULDBLOCK, SL_IN_USE)         \
    X(EAGAIN, SL_IN_USE)              \
    X(ENOSPC, SL_NO_SPACE)            \
    X(EDQUOT, SL_NO_SPACE)            \
    X(EINVAL, SL_INVALID_NAME)        \
    X(EILSEQ, SL_INVALID_NAME)        \
    X(ENAMETOOLONG, SL_INVALID_NAME)  \
    X(ELOOP, SL_INVALID_NAME)         \
    X(EFBIG, SL_TOO_LARGE)            \
    X(EOVERFLOW, SL_TOO_LARGE)        \
    X(ENOMEM, SL_NO_MEMORY)

inline int ResultOfErrno(int error) {
    static constexpr SResultOf<int> kResults[] = {
#define X(value, result) {value, result},
        STRINGLOADER_POSIX_RESULTS(X)
#undef X
    };
    return error == 0 ? SL_OK : ResultIn(kResults, error);
}

}  // namespace posix
}  // namespace platform
}  // namespace stringloader

#endif
