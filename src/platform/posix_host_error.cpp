// The host's error on POSIX is errno.
#include <cerrno>

#include "host_error.h"
#include "stringloader_c.h"

namespace stringloader {
namespace platform {

unsigned long HostError() { return static_cast<unsigned long>(errno); }

// Successful calls need not reset errno, so without this an older failure could be read as the
// current one.
void ClearHostError() { errno = 0; }

int ResultFromHostError(unsigned long error) {
    switch (static_cast<int>(error)) {
    case 0: return SL_OK;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV: return SL_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return SL_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
#if EWOULDBLOCK != EAGAIN
    // Left out where both names share one value, because a repeated case label does not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN: return SL_IN_USE;
    case ENOSPC:
    case EDQUOT: return SL_NO_SPACE;
    case EINVAL:
    case EILSEQ:
    case ENAMETOOLONG:
    case ELOOP: return SL_INVALID_NAME;
    case EFBIG:
    case EOVERFLOW: return SL_TOO_LARGE;
    case ENOMEM: return SL_NO_MEMORY;
    // Codes without a closer result, EIO among them, end here.
    default: return SL_IO_ERROR;
    }
}

}  // namespace platform
}  // namespace stringloader
