// The platform as the loader sees it, in the library's own terms: which family's calls a transfer
// makes, a whole file read, a whole file replaced, and a name in the ANSI code page. Each
// platform implements them natively over its table of system calls (posix_calls.h on POSIX,
// win32_api.h on Windows), where the tests fail any one call. Every step returns its outcome as a
// value; the loader hands it to the host once, with SetHostError.
#ifndef STRINGLOADER_PLATFORM_H
#define STRINGLOADER_PLATFORM_H

#include <cstddef>
#include <cstdint>

#include "StringLoader.h"
#include "call_table.h"
#include "results.h"
#include "table_format.h"

namespace stringloader {
namespace platform {

// The families, numbered as Windows numbers them.
constexpr uint32_t kPlatformWin32s = 0;
constexpr uint32_t kPlatformWindows = 1;  // the 9x family
constexpr uint32_t kPlatformNT = 2;
constexpr uint32_t kPlatformUnknown = 0xFFFFFFFFu;  // both transfers refuse it

// Failures the library finds itself, rather than a system call: each platform gives each its
// own error, the one its hosts have always read for it.
enum class EReason {
    kInvalidName,   // no text, a wildcard, an ill-formed unit
    kNameTooLong,
    kNoMemory,
    kTooLarge,      // 4 GiB or more, or more than one buffer holds
    kReadFault,     // a read that stopped short without a reason
    kWriteFault,
};

// The outcome of a step: its cause (an sl_result) and the platform's own error behind it (errno,
// or the Windows last error); no error for a failure that has none to give (an empty file).
struct SStatus {
    int nCause;
    uint32_t nError;

    bool Ok() const { return nCause == SL_OK; }
};

inline SStatus Success() { return {SL_OK, 0}; }
SStatus Failure(EReason reason);
// The status a system error stands for; the reason's own when the system gave none.
SStatus FailureOf(uint32_t error, EReason fallback);
// A failure without an error of the system's: the cause alone.
inline SStatus FailureWithout(int nCause) { return {nCause, 0}; }

// Hands the outcome to the host, where it reads the reason of a failed Load or Save: errno on
// POSIX (a failure without an error leaves it), the thread's last error on Windows (a success
// clears it).
void SetHostError(const SStatus& status);
inline void SetHostError(EReason reason) { SetHostError(Failure(reason)); }

// The family this process runs on; kPlatformUnknown when it cannot tell.
uint32_t PlatformId();

using format::kNarrowPathBytes;  // terminator included

// The name a transfer hands over: exactly one of the two forms is set.
struct STransferName {
    const SLWCHAR* pWide;
    const char* pNarrow;
    uint32_t nPlatformId;  // the family whose calls the transfer may use
};

// The path in the ANSI code page; refused when the code page cannot hold one of its units, since
// no open by that name could find the file the wide name names.
SStatus NarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]);

// Refuses a short (8.3) alias of an existing file whose own name chooses the other form: the
// extension of an alias is that of its long name cut to three units ("RELE~ZHH.TXT" for
// release-notes.txt2), and a transfer by it would read or write the other form. A path whose
// long form cannot be had (no such file, no such call, no aliases on the platform) is taken as
// it stands.
SStatus CheckShortAlias(const SLWCHAR* pPath, size_t nPath);

// Opens the file for reading and reads it whole into a new buffer in pInfo. A file that does not
// open, is empty or cannot be held in one buffer leaves pInfo unchanged.
SStatus ReadWholeFile(const STransferName& name, SMemoryBufferInfo* pInfo);

// Replaces the file by new bytes through a temporary file beside it, moved over it; on failure
// the old file is left as it was and no temporary file remains. make(pSource, write, pWriter)
// hands each piece to write(pWriter, ...), which is false when the write failed; make is false
// when a write failed or it could not make the bytes.
typedef bool FnWritePiece(void* pWriter, const uint8_t* pBytes, uint32_t nBytes);
typedef bool FnMakeFile(void* pSource, FnWritePiece* pWrite, void* pWriter);
SStatus ReplaceFileFrom(const STransferName& name, FnMakeFile* pMake, void* pSource);

}  // namespace platform
}  // namespace stringloader

// The short name the tests and the public classes' member definitions (at global scope) use.
namespace platform = stringloader::platform;

#endif
