#include "win32_retry.h"

#include "win32_api.h"

namespace stringloader {
namespace platform {
namespace win32 {

namespace {

constexpr ::DWORD kLongestPause = 16;

}  // namespace

bool CRetry::Pause() {
    const ::DWORD error = ::GetLastError();
    api::SCalls& calls = api::Table();
    // GetTickCount wraps after 49 days; the difference of two readings does not.
    if (m_nTries == 0) m_nStart = calls.GetTickCount();
    if (m_nTries >= kRetryTries || calls.GetTickCount() - m_nStart >= kRetryMilliseconds) return false;
    const ::DWORD pause = m_nTries < 5 ? ::DWORD{1} << m_nTries : kLongestPause;
    ++m_nTries;
    calls.SleepEx(pause, FALSE);
    ::SetLastError(error);
    return true;
}

}  // namespace win32
}  // namespace platform
}  // namespace stringloader
