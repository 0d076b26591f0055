// Test helpers that put functions of their own in the platform table, restored on scope exit.
//
//   hook::Override<&platform::SCalls::CreateFileW> open([&](const SLWCHAR* p, auto... rest) {
//       names.push_back(p);
//       return open.Previous(p, rest...);
//   });
//   hook::Override<&platform::SCalls::CloseHandle> closes;   // counts, passes every call on
//   auto flush = hook::FailNth<&platform::SCalls::FlushFileBuffers>(1, platform::kErrorWriteFault);
//   auto read = hook::ShortNth<&platform::SCalls::ReadFile>(1, 3);   // three bytes short
//   hook::CFailNthByName fault("WriteFile", 2, platform::kErrorDiskFull);   // for sweeps
//
// Overrides of one entry nest: each restores what it replaced, innermost first.
#ifndef STRINGLOADER_PLATFORM_HOOK_H
#define STRINGLOADER_PLATFORM_HOOK_H

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace hook {

template <class T>
struct EntryFunction;
template <class Fn, class Table>
struct EntryFunction<platform::SEntry<Fn> Table::*> {
    typedef Fn Type;
    typedef Table Owner;
};

// The process-wide table that holds an entry: the platform's, or the POSIX or Windows system calls'.
template <class Table>
Table& TableOf();
template <>
inline platform::SCalls& TableOf<platform::SCalls>() {
    return platform::Table();
}

// The entry a member pointer names, in its own table.
template <auto Member>
auto& SlotOf() {
    return TableOf<typename EntryFunction<decltype(Member)>::Owner>().*Member;
}

class COverrideBase {
public:
    virtual ~COverrideBase() {}
    // Calls that reached this override so far.
    virtual unsigned Calls() const = 0;
};

template <auto Member, class Fn = typename EntryFunction<decltype(Member)>::Type>
class Override;

template <auto Member, class R, class... A>
class Override<Member, R(A...)> : public COverrideBase {
public:
    typedef R Function(A...);

    // Without a function the override only counts the calls it passes on.
    Override() : Override(std::function<R(A...)>()) {}
    explicit Override(std::function<R(A...)> function)
        : m_function(std::move(function)), m_pSaved(Slot().m_pCurrent), m_pOuter(s_pActive), m_nCalls(0) {
        s_pActive = this;
        Slot().m_pCurrent = &Trampoline;
    }
    ~Override() override {
        Slot().m_pCurrent = m_pSaved;
        s_pActive = m_pOuter;
    }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

    // Whatever the entry held before: the platform's own function or an outer override.
    R Previous(A... args) const { return m_pSaved(args...); }
    unsigned Calls() const override { return m_nCalls; }

private:
    static platform::SEntry<R(A...)>& Slot() { return SlotOf<Member>(); }

    static R Trampoline(A... args) {
        Override* pSelf = s_pActive;
        ++pSelf->m_nCalls;
        // While this one runs, a call it passes on reaches the override it replaced.
        struct Reactivate {
            Override* m_p;
            ~Reactivate() { s_pActive = m_p; }
        } reactivate{pSelf};
        s_pActive = pSelf->m_pOuter;
        if (!pSelf->m_function) return pSelf->m_pSaved(args...);
        return pSelf->m_function(args...);
    }

    inline static Override* s_pActive = nullptr;

    std::function<R(A...)> m_function;
    Function* m_pSaved;
    Override* m_pOuter;
    unsigned m_nCalls;
};

// What a failing call returns: the invalid handle, INVALID_FILE_SIZE, or 0 (FALSE, no units).
template <class R>
R FailureValue();
template <>
inline platform::HANDLE FailureValue<platform::HANDLE>() { return platform::InvalidHandle(); }
template <>
inline platform::DWORD FailureValue<platform::DWORD>() { return platform::kInvalidFileSize; }
template <>
inline int FailureValue<int>() { return 0; }

// A failed call: it does nothing, sets the last error and returns its failure value...
template <class R, class... A>
R FailCall(R (*)(A...), platform::DWORD error, A...) {
    platform::SetLastError(error);
    return FailureValue<R>();
}
// ...reports no bytes moved...
inline platform::BOOL FailCall(platform::FnReadFile*, platform::DWORD error, platform::HANDLE, void*,
                               platform::DWORD, platform::DWORD* pRead, void*) {
    if (pRead != nullptr) *pRead = 0;
    platform::SetLastError(error);
    return 0;
}
inline platform::BOOL FailCall(platform::FnWriteFile*, platform::DWORD error, platform::HANDLE, const void*,
                               platform::DWORD, platform::DWORD* pWritten, void*) {
    if (pWritten != nullptr) *pWritten = 0;
    platform::SetLastError(error);
    return 0;
}
// ...gives no long name...
inline platform::DWORD FailCall(platform::FnGetLongPathNameW*, platform::DWORD error, const SLWCHAR*, SLWCHAR*,
                                platform::DWORD) {
    platform::SetLastError(error);
    return 0;
}
// ...and a failed close still releases the handle, as the systems do.
inline platform::BOOL FailCall(platform::FnCloseHandle* pPrevious, platform::DWORD error, platform::HANDLE hFile) {
    pPrevious(hFile);
    platform::SetLastError(error);
    return 0;
}

// How a call of that function type fails; a call whose failure differs from FailCall's is given
// a specialisation beside its table.
template <class Fn>
struct SFailCall;
template <class R, class... A>
struct SFailCall<R(A...)> {
    static R Call(R (*pPrevious)(A...), platform::DWORD error, A... args) {
        return FailCall(pPrevious, error, args...);
    }
};

template <class R, class... A>
std::function<R(A...)> FailNthFunctionOf(R (*pPrevious)(A...), unsigned n, platform::DWORD error) {
    unsigned count = 0;
    return [=](A... args) mutable -> R {
        ++count;
        if (n == 0 || count == n) return SFailCall<R(A...)>::Call(pPrevious, error, args...);
        return pPrevious(args...);
    };
}

// The function FailNth installs, for callers that manage the override themselves.
template <auto Member>
auto FailNthFunction(unsigned n, platform::DWORD error) {
    return FailNthFunctionOf(SlotOf<Member>().m_pCurrent, n, error);
}

// The nth call (counted from 1; 0 for every call) fails with error; the others go through.
template <auto Member>
Override<Member> FailNth(unsigned n, platform::DWORD error) {
    return Override<Member>(FailNthFunction<Member>(n, error));
}

inline platform::BOOL ShortCall(platform::FnReadFile* pPrevious, platform::DWORD missing, platform::HANDLE hFile,
                                void* pBuffer, platform::DWORD n, platform::DWORD* pRead, void* pOverlapped) {
    return pPrevious(hFile, pBuffer, n > missing ? n - missing : 0, pRead, pOverlapped);
}
inline platform::BOOL ShortCall(platform::FnWriteFile* pPrevious, platform::DWORD missing, platform::HANDLE hFile,
                                const void* pBuffer, platform::DWORD n, platform::DWORD* pWritten,
                                void* pOverlapped) {
    return pPrevious(hFile, pBuffer, n > missing ? n - missing : 0, pWritten, pOverlapped);
}

// The nth ReadFile or WriteFile (0: every one) moves `missing` bytes fewer than asked and
// reports success with the real count.
template <auto Member>
Override<Member> ShortNth(unsigned n, platform::DWORD missing) {
    auto* pPrevious = SlotOf<Member>().m_pCurrent;
    unsigned count = 0;
    return Override<Member>([=](auto... args) mutable {
        ++count;
        if (n == 0 || count == n) return ShortCall(pPrevious, missing, args...);
        return pPrevious(args...);
    });
}

// The version query succeeds and reports this platform id.
inline Override<&platform::SCalls::GetVersionExW> ReportPlatform(platform::DWORD id) {
    return Override<&platform::SCalls::GetVersionExW>([id](platform::SOsVersionInfo* pInfo) -> platform::BOOL {
        const platform::DWORD size = pInfo->dwOSVersionInfoSize;
        std::memset(pInfo, 0, sizeof *pInfo);
        pInfo->dwOSVersionInfoSize = size;
        pInfo->dwMajorVersion = id == platform::kPlatformNT ? 5 : 4;
        pInfo->dwPlatformId = id;
        return 1;
    });
}

// The version query fails, as it does on the 9x family without the Unicode layer.
inline Override<&platform::SCalls::GetVersionExW> FailVersionQuery() {
    return FailNth<&platform::SCalls::GetVersionExW>(0, platform::kErrorCallNotImplemented);
}

// The names of every entry, in table order.
inline std::vector<std::string> EntryNames() {
    std::vector<std::string> names;
#define X(name) names.push_back(#name);
    STRINGLOADER_PLATFORM_CALLS(X)
#undef X
    return names;
}

// An override chosen by an entry's name at run time, for sweeps.
class COverrideByName {
public:
    bool IsKnown() const { return m_pOverride != nullptr; }
    // Calls of the entry so far, the failed one included: fewer than n means it never failed.
    unsigned Calls() const { return m_pOverride == nullptr ? 0 : m_pOverride->Calls(); }

protected:
    std::unique_ptr<COverrideBase> m_pOverride;
};

// FailNth for an entry chosen by name at run time.
class CFailNthByName : public COverrideByName {
public:
    CFailNthByName(const char* pName, unsigned n, platform::DWORD error) {
#define X(name)                                                                  \
    if (std::strcmp(pName, #name) == 0)                                          \
        m_pOverride.reset(new Override<&platform::SCalls::name>(                 \
            FailNthFunction<&platform::SCalls::name>(n, error)));
        STRINGLOADER_PLATFORM_CALLS(X)
#undef X
    }
};

}  // namespace hook

#endif
