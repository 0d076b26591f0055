// The Windows platform's outcomes: last-error values, the family from the version query, and
// names in the ANSI code page. The read and the replace are in win32_transfer.cpp.
#include <windows.h>

#include "platform.h"
#include "win32_api.h"
#include "win32_results.h"
#include "win32_support.h"

static_assert(sizeof(SLWCHAR) == sizeof(WCHAR), "same wide unit");

namespace stringloader {
namespace platform {

namespace {

::DWORD ErrorOf(EReason reason) {
    switch (reason) {
    case EReason::kInvalidName: return ERROR_INVALID_NAME;
    case EReason::kNameTooLong: return ERROR_FILENAME_EXCED_RANGE;
    case EReason::kNoMemory: return ERROR_NOT_ENOUGH_MEMORY;
    case EReason::kTooLarge: return ERROR_FILE_TOO_LARGE;
    case EReason::kReadFault: return ERROR_READ_FAULT;
    case EReason::kWriteFault: return ERROR_WRITE_FAULT;
    }
    return ERROR_GEN_FAILURE;
}

}  // namespace

namespace win32 {

SStatus StatusOfError(::DWORD error) {
    if (error == ERROR_SUCCESS) error = ERROR_GEN_FAILURE;  // a failed call that left no reason
    return {ResultOfError(error), static_cast<uint32_t>(error)};
}

}  // namespace win32

SStatus Failure(EReason reason) { return win32::StatusOfError(ErrorOf(reason)); }

SStatus FailureOf(uint32_t error, EReason fallback) {
    return error == ERROR_SUCCESS ? Failure(fallback) : win32::StatusOfError(error);
}

void SetHostError(const SStatus& status) { ::SetLastError(status.Ok() ? ERROR_SUCCESS : status.nError); }

uint32_t PlatformId() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!win32::api::Table().GetVersionExW(&info)) return kPlatformUnknown;
    return info.dwPlatformId;
}

// Units the code page lacks become its default character; whether that happened is not asked,
// and the open refuses the name instead.
SStatus NarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]) {
    if (win32::api::Table().WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWCH>(pPath), -1,
                                                aNarrow, kNarrowPathBytes, nullptr, nullptr) != 0)
        return Success();
    return win32::StatusOfError(::GetLastError());
}

}  // namespace platform
}  // namespace stringloader
