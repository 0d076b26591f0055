#include <cerrno>
#include <cstring>

#include "memory_buffer.h"
#include "platform/platform.h"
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
    const HANDLE hFile =
        name.pWide != nullptr
            ? calls.CreateFileW(name.pWide, kGenericRead, kFileShareRead, nullptr, kOpenExisting,
                                kFileAttributeNormal, nullptr)
            : calls.CreateFileA(name.pNarrow, kGenericRead, kFileShareRead, nullptr, kOpenExisting,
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
    uint8_t* pBuffer = high == 0 ? AllocateFileBufferToFill(low) : nullptr;
    if (pBuffer == nullptr) {  // more than one buffer can hold
        SetLastError(kErrorNotEnoughMemory);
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
