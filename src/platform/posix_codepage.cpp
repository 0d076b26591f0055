// The ANSI code page of a POSIX system is UTF-8.
#include "posix_support.h"

namespace stringloader {
namespace platform {

SStatus NarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]) {
    if (pPath == nullptr) return Failure(EReason::kInvalidName);
    const int error = posix::Utf8FromWide(pPath, aNarrow, kNarrowPathBytes);
    return error == 0 ? Success() : posix::StatusOfErrno(error);
}

}  // namespace platform
}  // namespace stringloader
