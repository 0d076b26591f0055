// Records every POSIX system call in order, with the platform step that made it and the names
// it was given (a path's last part, an attribute's name), and passes it on.
#ifndef STRINGLOADER_SYSTEM_CALL_RECORDER_H
#define STRINGLOADER_SYSTEM_CALL_RECORDER_H

#include <string>
#include <vector>

#include "posix_call_hook.h"

struct SSystemCall {
    std::string m_name;     // "open", "fsetxattr", ...
    std::string m_step;     // the platform entry running it: "BeginReplaceW", "WriteFile", ...
    std::string m_subject;  // the names it was given, blank-separated
};

namespace recorder_detail {
template <class T>
void AddSubject(std::string&, T) {}
inline void AddSubject(std::string& subject, const char* p) {
    if (p == nullptr) return;
    const char* pSlash = std::strrchr(p, '/');
    if (!subject.empty()) subject += ' ';
    subject += pSlash == nullptr ? p : pSlash + 1;
}
template <class... A>
std::string SubjectOf(A... args) {
    std::string subject;
    (AddSubject(subject, args), ...);
    return subject;
}
}  // namespace recorder_detail

class CSystemCallRecorder {
public:
    std::vector<SSystemCall> m_calls;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const SSystemCall& call : m_calls) names.push_back(call.m_name);
        return names;
    }

private:
    struct CStep {
        std::string& m_step;
        CStep(std::string& step, const char* pName) : m_step(step) { m_step = pName; }
        ~CStep() { m_step.clear(); }
    };
    std::string m_step;

#define X(name)                                                                  \
    hook::Override<&platform::SCalls::name> m_step##name{[this](auto... args) {   \
        const CStep step(m_step, #name);                                         \
        return m_step##name.Previous(args...);                                   \
    }};
    STRINGLOADER_PLATFORM_CALLS(X)
#undef X
#define X(member, name)                                                                         \
    hook::Override<&platform::posix::SCalls::member> m_##member{[this](auto... args) {          \
        m_calls.push_back({name, m_step, recorder_detail::SubjectOf(args...)});                 \
        return m_##member.Previous(args...);                                                    \
    }};
    STRINGLOADER_POSIX_CALLS(X)
#undef X
};

#endif
