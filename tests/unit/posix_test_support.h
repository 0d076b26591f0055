// Helpers for the tests of the POSIX platform layer.
#ifndef STRINGLOADER_POSIX_TEST_SUPPORT_H
#define STRINGLOADER_POSIX_TEST_SUPPORT_H

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Runs body in a child process and returns its exit status; -1 when the child could not run
// or was killed. For what must not touch the test process: limits, a user of its own.
inline int RunInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The same as an unprivileged user (nobody when the tests run as root).
inline int RunUnprivileged(const std::function<int()>& body) {
    return RunInChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 125;
        return body();
    });
}

inline mode_t ModeOf(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// Sets the umask for a scope.
class CUmask {
public:
    explicit CUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~CUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

#endif
