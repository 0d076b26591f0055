#include <cerrno>
#include <cstring>

#include "memory_buffer.h"
#include "platform/platform.h"
#include "table_format.h"
#include "transfer_steps.h"

namespace stringloader {

namespace {

// Closes without losing the last error of the step that failed, nor the errno a POSIX
// caller reads the cause in.
void CloseKeepingError(platform::HANDLE hFile) {
    const platform::DWORD error = platform::GetLastError();
    const int cause = errno;
    platform::Table().CloseHandle(hFile);
    platform::SetLastError(error);
    errno = cause;
}

}  // namespace

bool ReadWholeFile(const STransferName& name, SMemoryBufferInfo* pInfo) {
    using namespace platform;
    if (pInfo == nullptr) return false;
    SCalls& calls = Table();
    // A load lets a save replace the file under it; the 9x family's CreateFile refuses that share.
    const DWORD share = name.nPlatformId == kPlatformNT ? kFileShareRead | kFileShareDelete : kFileShareRead;
    const HANDLE hFile =
        name.pWide != nullptr
            ? calls.CreateFileW(name.pWide, kGenericRead, share, nullptr, kOpenExisting,
                                kFileAttributeNormal, nullptr)
            : calls.CreateFileA(name.pNarrow, kGenericRead, share, nullptr, kOpenExisting,
                                kFileAttributeNormal, nullptr);
    if (hFile == InvalidHandle()) return false;

    // The high part is asked so that a file of 4 GiB or more is never taken for a small one.
    DWORD high = 0;
    SetLastError(kErrorSuccess);
    const DWORD low = calls.GetFileSize(hFile, &high);
    if ((low == kInvalidFileSize && GetLastError() != kErrorSuccess) || (low == 0 && high == 0)) {
        CloseKeepingError(hFile);
        return false;
    }
    const bool bFits = high == 0 && low <= format::kMaxFileBytes;  // in one buffer
    uint8_t* pBuffer = bFits ? AllocateFileBufferToFill(low) : nullptr;
    if (pBuffer == nullptr) {
        SetLastError(bFits ? kErrorNotEnoughMemory : kErrorFileTooLarge);
        CloseKeepingError(hFile);
        return false;
    }
    pInfo->nSize = low;
    pInfo->pBuffer = pBuffer;

    DWORD nRead = 0;
    // A short read is a failure: the file changed under us or the device gave up.
    const bool bRead = calls.ReadFile(hFile, pBuffer, low, &nRead, nullptr) != 0 && nRead == low;
    if (!bRead) {
        // What the read did not fill is zero, as in a buffer zeroed before the read.
        const DWORD nFilled = nRead < low ? nRead : low;
        std::memset(pBuffer + nFilled, 0, low - nFilled);
        if (GetLastError() == kErrorSuccess) SetLastError(kErrorReadFault);
    }
    CloseKeepingError(hFile);
    return bRead;
}

}  // namespace stringloader
