// The host's error on POSIX is errno.
#include <cerrno>

#include "host_error.h"
#include "results.h"

namespace stringloader {
namespace platform {

namespace {

// X(errno value, result): what each error a failed step leaves stands for; any other is
// SL_IO_ERROR.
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

struct SResultOf {
    int nError;
    int nResult;
};

constexpr SResultOf kResults[] = {
#define X(error, result) {error, result},
    STRINGLOADER_POSIX_RESULTS(X)
#undef X
};

}  // namespace

unsigned long HostError() { return static_cast<unsigned long>(errno); }

void ClearHostError() { errno = 0; }

int ResultFromHostError(unsigned long error) {
    if (error == 0) return SL_OK;
    for (const SResultOf& entry : kResults) {
        if (static_cast<unsigned long>(entry.nError) == error) return entry.nResult;
    }
    return SL_IO_ERROR;
}

}  // namespace platform
}  // namespace stringloader
