// Failing a system call chosen by name on either platform, and the error a failed call leaves the
// host: errno on POSIX, the last error on Windows. A test states its calls and errors per platform.
#ifndef STRINGLOADER_SYSTEM_FAULTS_H
#define STRINGLOADER_SYSTEM_FAULTS_H

#include <cstdint>

#ifdef _WIN32
#include "win32_api_hook.h"
#else
#include <cerrno>

#include "posix_call_hook.h"
#endif

namespace hook {

// The nth call (from 1; 0 for every call) of the one named fails with error.
class CFailCallByName {
public:
    CFailCallByName(const char* pName, unsigned n, uint32_t error)
#ifdef _WIN32
        : m_fault(pName, n, error) {}
#else
        : m_fault(pName, n, static_cast<int>(error)) {}
#endif
    bool IsKnown() const { return m_fault.IsKnown(); }
    // Calls of the entry so far, the failed one included: fewer than n means it never failed.
    unsigned Calls() const { return m_fault.Calls(); }

private:
#ifdef _WIN32
    CFailApiNthByName m_fault;
#else
    CFailSystemCallByName m_fault;
#endif
};

inline uint32_t HostError() {
#ifdef _WIN32
    return ::GetLastError();
#else
    return static_cast<uint32_t>(errno);
#endif
}

inline void SetHostError(uint32_t error) {
#ifdef _WIN32
    ::SetLastError(error);
#else
    errno = static_cast<int>(error);
#endif
}

// The families a test may run the loader as: both on Windows (the version query answering
// for the one asked), the NT family alone on POSIX, where there is no other.
#ifdef _WIN32
constexpr uint32_t kTestFamilies[] = {platform::kPlatformNT, platform::kPlatformWindows};
inline auto AsFamily(uint32_t id) { return ReportPlatform(id); }
#else
constexpr uint32_t kTestFamilies[] = {platform::kPlatformNT};
struct SThisFamily {
    ~SThisFamily() {}  // a guard, as the override it stands for
};
inline SThisFamily AsFamily(uint32_t) { return {}; }
#endif

}  // namespace hook

#endif
