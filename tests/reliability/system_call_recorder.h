// Records every POSIX system call in order, with the descriptor and the names it was given (a
// path's last part, an attribute's name), and passes it on.
#ifndef STRINGLOADER_SYSTEM_CALL_RECORDER_H
#define STRINGLOADER_SYSTEM_CALL_RECORDER_H

#include <string>
#include <vector>

#include "call_recorder.h"
#include "posix_call_hook.h"

struct SSystemCall {
    std::string m_name;     // "open", "fsetxattr", ...
    int m_fd;               // the descriptor it was given first; -1 for none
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
int DescriptorOf(int fd, A...) {
    return fd;
}
template <class F, class... A>
int DescriptorOf(F, A...) {
    return -1;
}
inline int DescriptorOf() { return -1; }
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

    // Position of the nth call (from 1) of a system call; -1 when there is none.
    int IndexOf(const std::string& name, unsigned n = 1) const {
        for (size_t i = 0; i < m_calls.size(); ++i) {
            if (m_calls[i].m_name == name && --n == 0) return static_cast<int>(i);
        }
        return -1;
    }

private:
#define X(member, name)                                                                         \
    hook::Override<&platform::posix::SCalls::member> m_##member{[this](auto... args) {          \
        m_calls.push_back({name, recorder_detail::DescriptorOf(args...),                        \
                           recorder_detail::SubjectOf(args...)});                               \
        return m_##member.Previous(args...);                                                    \
    }};
    STRINGLOADER_POSIX_CALLS(X)
#undef X
};

#endif
