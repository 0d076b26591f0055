// Test helpers that put functions of their own in a table of system calls (the POSIX one of
// posix_call_hook.h, the Windows API's of win32_api_hook.h), restored on scope exit.
//
//   hook::Override<&api::SCalls::CreateFileW> open([&](LPCWSTR p, auto... rest) {
//       names.push_back(p);
//       return open.Previous(p, rest...);
//   });
//   hook::Override<&posix::SCalls::Close> closes;   // counts, passes every call on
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

// The process-wide table that holds an entry: the POSIX system calls' or the Windows API's.
template <class Table>
Table& TableOf();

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

    // Whatever the entry held before: the system's own function or an outer override.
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

// An override chosen by an entry's name at run time, for sweeps.
class COverrideByName {
public:
    bool IsKnown() const { return m_pOverride != nullptr; }
    // Calls of the entry so far, the failed one included: fewer than n means it never failed.
    unsigned Calls() const { return m_pOverride == nullptr ? 0 : m_pOverride->Calls(); }

protected:
    std::unique_ptr<COverrideBase> m_pOverride;
};

}  // namespace hook

#endif
