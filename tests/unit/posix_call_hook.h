// Test helpers that fail calls of the table of POSIX system calls, on platform_hook.h's overrides:
//
//   auto sync = hook::FailSystemCallNth<&platform::posix::SCalls::Fsync>(1, EIO);
//   hook::CFailSystemCallByName fault("fsetxattr", 2, ENOSPC);   // for sweeps
#ifndef STRINGLOADER_POSIX_CALL_HOOK_H
#define STRINGLOADER_POSIX_CALL_HOOK_H

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/posix_calls.h"
#include "platform_hook.h"

namespace hook {

template <>
inline platform::posix::SCalls& TableOf<platform::posix::SCalls>() {
    return platform::posix::Table();
}

// What a failing system call returns, beside errno: -1, or null for the directory calls.
template <class R>
R SystemFailureValue() {
    return static_cast<R>(-1);
}
template <>
inline DIR* SystemFailureValue<DIR*>() {
    return nullptr;
}
template <>
inline struct dirent* SystemFailureValue<struct dirent*>() {
    return nullptr;
}

// A failed close still releases what it was given, as the systems do.
template <auto Member>
constexpr bool kReleasesOnFailure = false;
template <>
constexpr bool kReleasesOnFailure<&platform::posix::SCalls::Close> = true;
template <>
constexpr bool kReleasesOnFailure<&platform::posix::SCalls::Closedir> = true;

template <auto Member>
auto FailSystemCallFunction(unsigned n, int error) {
    auto* pPrevious = (platform::posix::Table().*Member).m_pCurrent;
    unsigned count = 0;
    return [=](auto... args) mutable {
        ++count;
        if (n == 0 || count == n) {
            if constexpr (kReleasesOnFailure<Member>) pPrevious(args...);
            errno = error;
            return SystemFailureValue<decltype(pPrevious(args...))>();
        }
        return pPrevious(args...);
    };
}

// The nth call (from 1; 0 for every call) fails with errno set to error; the others go through.
template <auto Member>
Override<Member> FailSystemCallNth(unsigned n, int error) {
    return Override<Member>(FailSystemCallFunction<Member>(n, error));
}

// FailSystemCallNth for an entry chosen by its call's name at run time.
class CFailSystemCallByName : public COverrideByName {
public:
    CFailSystemCallByName(const char* pName, unsigned n, int error) {
#define X(member, name)                                                            \
    if (std::strcmp(pName, name) == 0)                                             \
        m_pOverride.reset(new Override<&platform::posix::SCalls::member>(          \
            FailSystemCallFunction<&platform::posix::SCalls::member>(n, error)));
        STRINGLOADER_POSIX_CALLS(X)
#undef X
    }
};

}  // namespace hook

#endif
