// What the POSIX implementation files share: outcomes from errno values and native names. Their
// steps follow the system's own contract: a failure returns its errno value (0 for success).
#ifndef STRINGLOADER_POSIX_SUPPORT_H
#define STRINGLOADER_POSIX_SUPPORT_H

#include <cstddef>
#include <cstdint>

#include "platform.h"

namespace stringloader {
namespace platform {
namespace posix {

constexpr size_t kNativePathBytes = 8192;
// The most one read or write is handed: neither may take a count past SSIZE_MAX.
constexpr uint32_t kChunkBytes = 1u << 30;

// The status of a step that failed with this errno value (EIO for none).
SStatus StatusOfErrno(int error);

// Reads the code point at pUnits[0], pairing a high surrogate with the next unit when nAvailable
// (at least 1) allows. False for a lone surrogate. *pConsumed is the number of units used.
bool NextCodePoint(const SLWCHAR* pUnits, size_t nAvailable, uint32_t* pCodePoint, size_t* pConsumed);
// Writes the UTF-8 form of a code point; returns its length (1 to 4).
size_t EncodeUtf8(uint32_t codePoint, unsigned char (&aBytes)[4]);
// The UTF-8 form of the terminated UTF-16 units, terminated: EINVAL for a lone surrogate,
// ENAMETOOLONG when it does not fit.
int Utf8FromWide(const SLWCHAR* pWide, char* pOut, size_t nOutBytes);

// The native form of a UTF-16 name: UTF-8, backslashes as '/'. An ill-formed name (a lone
// surrogate), a name holding '?' or '*', and one too long for the buffer are refused.
int NativeNameFromWide(const SLWCHAR* pName, char (&aNative)[kNativePathBytes]);
// The same for a name in the ANSI code page (UTF-8 here): ill-formed UTF-8 is refused too.
int NativeNameFromNarrow(const char* pName, char (&aNative)[kNativePathBytes]);
// The one a transfer names, in whichever form it gives.
int NativeNameOf(const STransferName& name, char (&aNative)[kNativePathBytes]);

}  // namespace posix
}  // namespace platform
}  // namespace stringloader

#endif
