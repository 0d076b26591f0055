// Waiting out another process's brief hold of a file: a save's look at its target, a load's
// read, the moment of a move. A step the hold refused is tried again after a pause that grows
// from 1 ms to 16 ms, for about a second in all and never more than a fixed number of tries, so
// that a file another program keeps open still fails in bounded time.
#ifndef STRINGLOADER_WIN32_RETRY_H
#define STRINGLOADER_WIN32_RETRY_H

#include <windows.h>

namespace stringloader {
namespace platform {
namespace win32 {

constexpr ::DWORD kRetryMilliseconds = 1000;
constexpr unsigned kRetryTries = 64;

class CRetry {
public:
    // Pauses before the next try and says true; false, without pausing, once the bound is
    // reached. Keeps the last error.
    bool Pause();

private:
    unsigned m_nTries = 0;
    ::DWORD m_nStart = 0;  // the tick of the first pause
};

// The errors another process's open of the file gives a step that needs it unshared: a sharing
// violation, or the access denied of a move or rename over a file that is open or whose
// deletion is pending.
constexpr bool IsHoldError(::DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; }

}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
