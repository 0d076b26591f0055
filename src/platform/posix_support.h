// What the POSIX implementation files share: handles, error mapping and native names.
#ifndef STRINGLOADER_POSIX_SUPPORT_H
#define STRINGLOADER_POSIX_SUPPORT_H

#include <cerrno>

#include "platform.h"

namespace stringloader {
namespace platform {
namespace posix {

// A handle is the descriptor plus one, so no valid handle is null (as on Windows).
inline HANDLE HandleFromFd(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1); }
// -1 for the invalid handle and anything that cannot be a descriptor.
inline int FdFromHandle(HANDLE hFile) {
    const intptr_t value = reinterpret_cast<intptr_t>(hFile) - 1;
    return value < 0 || value > 0x7FFFFFFF ? -1 : static_cast<int>(value);
}

// The Windows error for an errno value; fallback stands for EIO and anything without a
// closer match, so a read and a write can report their own fault.
DWORD ErrorFromErrno(int error, DWORD fallback);
// Sets errno back to error as well: the clean-up after a failed step may have changed it, and
// a caller reads the cause there.
inline void SetLastErrorFromErrno(int error, DWORD fallback) {
    SetLastError(ErrorFromErrno(error, fallback));
    errno = error;
}

// Reads the code point at pUnits[0], pairing a high surrogate with the next unit when nAvailable
// (at least 1) allows. False for a lone surrogate. *pConsumed is the number of units used.
bool NextCodePoint(const SLWCHAR* pUnits, size_t nAvailable, uint32_t* pCodePoint, size_t* pConsumed);
// Writes the UTF-8 form of a code point; returns its length (1 to 4).
size_t EncodeUtf8(uint32_t codePoint, unsigned char (&aBytes)[4]);

// The native form of a UTF-16 name: UTF-8, backslashes as '/'. An ill-formed name (a lone
// surrogate), a name holding '?' or '*', and one too long for the buffer are refused: false
// with the last error set.
bool NativeNameFromWide(const SLWCHAR* pName, char (&aNative)[kNativePathBytes]);
// The same for a name in the ANSI code page (UTF-8 here): ill-formed UTF-8 is refused too.
bool NativeNameFromNarrow(const char* pName, char (&aNative)[kNativePathBytes]);

}  // namespace posix
}  // namespace platform
}  // namespace stringloader

#endif
