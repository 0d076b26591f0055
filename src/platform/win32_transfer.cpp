// Reading and replacing a whole file on Windows, with the calls of the family the transfer names:
// a wide name through the resolved CreateFileW, a narrow one through CreateFileA. The steps keep
// the Windows contract; the outcome is taken from the last error at the step that failed, before
// any clean-up can change it.
#include <windows.h>

#include <cstring>
#include <new>

#include "memory/allocation.h"
#include "memory_buffer.h"
#include "platform.h"
#include "win32_api.h"
#include "win32_read.h"
#include "win32_replace.h"
#include "win32_support.h"

namespace stringloader {
namespace platform {

namespace {

using win32::StatusOfError;

SStatus LastStatus() { return StatusOfError(::GetLastError()); }

SStatus ReadOpen(HANDLE hFile, SMemoryBufferInfo* pInfo) {
    win32::api::SCalls& calls = win32::api::Table();
    // The high part is asked so that a file of 4 GiB or more is never taken for a small one.
    ::DWORD high = 0;
    ::SetLastError(NO_ERROR);
    const ::DWORD low = calls.GetFileSize(hFile, &high);
    if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return LastStatus();
    if (low == 0 && high == 0) return FailureWithout(SL_NOT_A_TABLE);
    if (high != 0 || low > format::kMaxFileBytes) return Failure(EReason::kTooLarge);  // not one buffer
    uint8_t* const pBuffer = AllocateFileBufferToFill(low);
    if (pBuffer == nullptr) return Failure(EReason::kNoMemory);
    pInfo->nSize = low;
    pInfo->pBuffer = pBuffer;

    ::DWORD nRead = 0;
    ::SetLastError(NO_ERROR);  // a short read that reports no error is given one below
    // A short read is a failure: the file changed under us or the device gave up.
    if (calls.ReadFile(hFile, pBuffer, low, &nRead, nullptr) && nRead == low) return Success();
    const SStatus status = FailureOf(::GetLastError(), EReason::kReadFault);
    // What the read did not fill is zero, as in a buffer zeroed before the read.
    const ::DWORD nFilled = nRead < low ? nRead : low;
    std::memset(pBuffer + nFilled, 0, low - nFilled);
    return status;
}

// A write that stopped short without a reason: a full disk when the volume has no room for the
// rest, otherwise a write fault.
SStatus ShortWrite(const win32::SReplacement& replacement, ::DWORD nMissing) {
    uint64_t nFree = 0;
    if (win32::GetReplacementFreeSpace(&replacement, &nFree) && nFree < nMissing) return StatusOfError(ERROR_DISK_FULL);
    return Failure(EReason::kWriteFault);
}

struct SWriter {
    win32::SReplacement* pReplacement;
    SStatus status;
};

bool WritePiece(void* pWriter, const uint8_t* pBytes, uint32_t nBytes) {
    SWriter& writer = *static_cast<SWriter*>(pWriter);
    ::DWORD nWritten = 0;
    ::SetLastError(NO_ERROR);  // a short write that reports no error is given one below
    if (win32::api::Table().WriteFile(writer.pReplacement->hFile, pBytes, nBytes, &nWritten, nullptr) &&
        nWritten == nBytes)
        return true;
    const ::DWORD error = ::GetLastError();
    writer.status = error != NO_ERROR ? StatusOfError(error)
                                      : ShortWrite(*writer.pReplacement, nBytes - (nWritten < nBytes ? nWritten : nBytes));
    return false;
}

// Writes, flushes, closes and moves; the temporary file is still there on failure.
SStatus Finish(win32::SReplacement& replacement, FnMakeFile* pMake, void* pSource) {
    win32::api::SCalls& calls = win32::api::Table();
    // A source that could not make its bytes gives no error of the system's.
    SWriter writer = {&replacement, FailureWithout(SL_IO_ERROR)};
    SStatus status = pMake(pSource, &WritePiece, &writer) ? Success() : writer.status;
    // Never retried: a second flush can report success for data the first one lost.
    if (status.Ok() && !calls.FlushFileBuffers(replacement.hFile)) status = LastStatus();
    const BOOL bClosed = calls.CloseHandle(replacement.hFile);
    if (status.Ok() && !bClosed) status = LastStatus();
    if (status.Ok() && !win32::MoveReplacement(&replacement)) status = LastStatus();
    return status;
}

}  // namespace

SStatus ReadWholeFile(const STransferName& name, SMemoryBufferInfo* pInfo) {
    // A load lets a save replace the file under it; the 9x family's CreateFile refuses that share.
    const ::DWORD share = name.nPlatformId == kPlatformNT ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ;
    const HANDLE hFile = name.pWide != nullptr ? win32::OpenToRead(reinterpret_cast<const WCHAR*>(name.pWide), share)
                                               : win32::OpenToRead(name.pNarrow, share);
    if (hFile == INVALID_HANDLE_VALUE) return LastStatus();
    const SStatus status = ReadOpen(hFile, pInfo);
    win32::api::Table().CloseHandle(hFile);  // nothing was written: a failed close loses nothing
    return status;
}

SStatus ReplaceFileFrom(const STransferName& name, FnMakeFile* pMake, void* pSource) {
    // Two native paths: too large for a small thread stack.
    win32::SReplacement* pReplacement = memory::New<win32::SReplacement>();
    if (pReplacement == nullptr) return Failure(EReason::kNoMemory);
    pReplacement->nPlatformId = name.nPlatformId;
    const ::DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const BOOL bBegun =
        name.pWide != nullptr
            ? win32::BeginReplaceW(reinterpret_cast<const WCHAR*>(name.pWide), GENERIC_WRITE, share,
                                   FILE_ATTRIBUTE_NORMAL, pReplacement)
            : win32::BeginReplaceA(name.pNarrow, GENERIC_WRITE, share, FILE_ATTRIBUTE_NORMAL, pReplacement);
    if (!bBegun) {
        const SStatus status = LastStatus();
        delete pReplacement;
        return status;
    }
    // MOVEFILE_WRITE_THROUGH puts the directory entry on disk; the 9x family's moves leave it to
    // the system.
    const SStatus status = Finish(*pReplacement, pMake, pSource);
    if (!status.Ok()) win32::DeleteReplacement(pReplacement);
    delete pReplacement;
    return status;
}

}  // namespace platform
}  // namespace stringloader
