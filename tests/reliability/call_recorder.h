// Records every platform call in order, by entry name, and passes it on.
#ifndef STRINGLOADER_CALL_RECORDER_H
#define STRINGLOADER_CALL_RECORDER_H

#include <string>
#include <vector>

#include "platform_hook.h"

struct SPlatformCall {
    std::string m_name;
    platform::HANDLE m_hFile;  // the handle the call was given, if any
};

namespace recorder_detail {
template <class... A>
platform::HANDLE HandleOf(platform::HANDLE hFile, A...) {
    return hFile;
}
template <class F, class... A>
platform::HANDLE HandleOf(F, A...) {
    return nullptr;
}
}  // namespace recorder_detail

class CCallRecorder {
public:
    std::vector<SPlatformCall> m_calls;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const SPlatformCall& call : m_calls) names.push_back(call.m_name);
        return names;
    }
    // Position of the nth call (from 1) of an entry; -1 when there is none.
    int IndexOf(const std::string& name, unsigned n = 1) const {
        for (size_t i = 0; i < m_calls.size(); ++i) {
            if (m_calls[i].m_name == name && --n == 0) return static_cast<int>(i);
        }
        return -1;
    }

private:
#define X(name)                                                                     \
    hook::Override<&platform::SCalls::name> m_##name{[this](auto... args) {          \
        m_calls.push_back({#name, recorder_detail::HandleOf(args...)});             \
        return m_##name.Previous(args...);                                          \
    }};
    STRINGLOADER_PLATFORM_CALLS(X)
#undef X
};

// The occurrence of the kth call among the calls of its own entry, from 1: what FailNth takes.
inline unsigned OccurrenceOf(const std::vector<std::string>& calls, size_t k) {
    unsigned n = 0;
    for (size_t i = 0; i <= k; ++i) n += calls[i] == calls[k] ? 1 : 0;
    return n;
}

#endif
