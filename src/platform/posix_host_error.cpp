// The host's error on POSIX is errno.
#include <cerrno>

#include "host_error.h"
#include "posix_results.h"

namespace stringloader {
namespace platform {

unsigned long HostError() { return static_cast<unsigned long>(errno); }

// Successful calls need not reset errno, so without this an older failure could be read as the
// current one.
void ClearHostError() { errno = 0; }

int ResultFromHostError(unsigned long error) {
    return error > 0x7FFFFFFFul ? SL_IO_ERROR : posix::ResultOfErrno(static_cast<int>(error));
}

}  // namespace platform
}  // namespace stringloader
