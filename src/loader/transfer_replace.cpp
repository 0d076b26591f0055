#include <cerrno>
#include <new>

#include "platform/platform.h"
#include "transfer_steps.h"
#include "memory/allocation.h"

namespace stringloader {

namespace {

using namespace platform;

// Runs a clean-up step without losing the last error of the step that failed, nor the errno
// a POSIX caller reads the cause in.
template <class Step>
void KeepingError(Step step) {
    const DWORD error = GetLastError();
    const int cause = errno;
    step();
    SetLastError(error);
    errno = cause;
}

// A write that stopped short without a reason: a full disk when the volume has no room for
// the rest, otherwise a write fault.
DWORD ShortWriteError(const SReplacement& replacement, DWORD nMissing) {
    uint64_t nFree = 0;
    if (Table().GetReplacementFreeSpace(&replacement, &nFree) != 0 && nFree < nMissing) return kErrorDiskFull;
    return kErrorWriteFault;
}

struct SPieceWriter {
    SReplacement* pReplacement;
};

bool WritePiece(void* pWriter, const uint8_t* pBytes, uint32_t nBytes) {
    SReplacement& replacement = *static_cast<SPieceWriter*>(pWriter)->pReplacement;
    DWORD nWritten = 0;
    SetLastError(kErrorSuccess);  // a short write that reports no error is given one below
    if (Table().WriteFile(replacement.hFile, pBytes, nBytes, &nWritten, nullptr) != 0 && nWritten == nBytes) return true;
    if (GetLastError() == kErrorSuccess) {
        SetLastError(ShortWriteError(replacement, nBytes - (nWritten < nBytes ? nWritten : nBytes)));
    }
    return false;
}

bool MakeFromBuffer(void* pSource, FnWritePiece* pWrite, void* pWriter) {
    const SMemoryBufferInfo* const pInfo = static_cast<const SMemoryBufferInfo*>(pSource);
    return pWrite(pWriter, pInfo->pBuffer, pInfo->nSize);
}

}  // namespace

bool ReplaceWholeFile(const STransferName& name, const SMemoryBufferInfo* pInfo) {
    if (pInfo == nullptr || (pInfo->pBuffer == nullptr && pInfo->nSize != 0)) return false;
    return ReplaceFileFrom(name, &MakeFromBuffer, const_cast<SMemoryBufferInfo*>(pInfo));
}

bool ReplaceFileFrom(const STransferName& name, FnMakeFile* pMake, void* pSource) {
    // Two native paths: too large for a small thread stack.
    SReplacement* pReplacement = memory::New<SReplacement>();
    if (pReplacement == nullptr) {
        SetLastError(kErrorNotEnoughMemory);
        return false;
    }
    pReplacement->nPlatformId = name.nPlatformId;
    SCalls& calls = Table();
    const DWORD share = kFileShareRead | kFileShareWrite;
    const BOOL bBegun =
        name.pWide != nullptr
            ? calls.BeginReplaceW(name.pWide, kGenericWrite, share, kFileAttributeNormal, pReplacement)
            : calls.BeginReplaceA(name.pNarrow, kGenericWrite, share, kFileAttributeNormal, pReplacement);
    if (!bBegun) {
        delete pReplacement;
        return false;
    }

    SPieceWriter writer = {pReplacement};
    bool bDone = pMake(pSource, &WritePiece, &writer);
    // Never retried: a second flush can report success for data the first one lost.
    if (bDone) bDone = calls.FlushFileBuffers(pReplacement->hFile) != 0;
    if (bDone) {
        bDone = calls.CloseHandle(pReplacement->hFile) != 0;
    } else {
        KeepingError([&] { calls.CloseHandle(pReplacement->hFile); });
    }
    if (bDone) bDone = calls.MoveReplacement(pReplacement) != 0;

    if (bDone) {
        // The new name is in place; a directory that cannot be flushed does not undo that.
        calls.FlushDirectory(pReplacement);
        SetLastError(kErrorSuccess);
    } else {
        KeepingError([&] { calls.DeleteReplacement(pReplacement); });
    }
    delete pReplacement;
    return bDone;
}

}  // namespace stringloader
