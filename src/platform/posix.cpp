// The POSIX platform's outcomes: errno values, and the family a transfer uses. Names, the code
// page, the read and the replace live in posix_*.cpp beside this file.
#include <cerrno>

#include "posix_results.h"
#include "posix_support.h"

namespace stringloader {
namespace platform {

namespace {

int ErrnoOf(EReason reason) {
    switch (reason) {
    case EReason::kInvalidName: return EINVAL;
    case EReason::kNameTooLong: return ENAMETOOLONG;
    case EReason::kNoMemory: return ENOMEM;
    case EReason::kTooLarge: return EFBIG;
    case EReason::kReadFault:
    case EReason::kWriteFault: return EIO;
    }
    return EIO;
}

}  // namespace

SStatus Failure(EReason reason) { return posix::StatusOfErrno(ErrnoOf(reason)); }

SStatus FailureOf(uint32_t error, EReason fallback) {
    return error == 0 ? Failure(fallback) : posix::StatusOfErrno(static_cast<int>(error));
}

void SetHostError(const SStatus& status) {
    if (!status.Ok() && status.nError != 0) errno = static_cast<int>(status.nError);
}

// Names are UTF-16 on the way in and UTF-8 on the way out, as the NT family's wide calls take
// them.
uint32_t PlatformId() { return kPlatformNT; }

namespace posix {

SStatus StatusOfErrno(int error) {
    if (error == 0) error = EIO;  // a failed call that left no reason
    return {ResultOfErrno(error), static_cast<uint32_t>(error)};
}

}  // namespace posix

}  // namespace platform
}  // namespace stringloader
