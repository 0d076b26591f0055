/*
 * Routes POSIX calls through a table of replaceable entries. A wrapper such as Open looks up its
 * entry in Table(), which starts out pointing at the System function that makes the real call, and
 * many wrappers do so inside a loop that absorbs EINTR. Close, Fsync, Rename and Unlink go through
 * once, so an interruption reaches their callers. Failures are left in errno; the last error is
 * not set here.
 */
#include "posix_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace stringloader {
namespace platform {
namespace posix {

namespace {

// Calls f until it is not interrupted; failure is -1 (or null) with errno set.
template <class F>
auto Retrying(F f) -> decltype(f()) {
    for (;;) {
        const auto result = f();
        // errno is looked at only after a -1, since a successful call may leave an old EINTR
        // there. The cast gives -1 the type f returns, int or ssize_t.
        if (result != decltype(result)(-1) || errno != EINTR) return result;
    }
}

template <class F>
auto RetryingPointer(F f) -> decltype(f()) {
    for (;;) {
        const auto result = f();
        // Null takes the place of -1 here; a null with any errno but EINTR ends the loop.
        if (result != nullptr || errno != EINTR) return result;
    }
}

}  // namespace

// open is variadic; this fixed signature gives the table a plain function pointer to hold.
int SystemOpen(const char* pPath, int flags, mode_t mode) { return ::open(pPath, flags, mode); }
int SystemClose(int fd) { return ::close(fd); }
ssize_t SystemRead(int fd, void* pBuffer, size_t nBytes) { return ::read(fd, pBuffer, nBytes); }
ssize_t SystemWrite(int fd, const void* pBuffer, size_t nBytes) { return ::write(fd, pBuffer, nBytes); }
int SystemFstat(int fd, struct stat* pStatus) { return ::fstat(fd, pStatus); }
int SystemLstat(const char* pPath, struct stat* pStatus) { return ::lstat(pPath, pStatus); }
int SystemStat(const char* pPath, struct stat* pStatus) { return ::stat(pPath, pStatus); }
ssize_t SystemReadlink(const char* pPath, char* pBuffer, size_t nBytes) { return ::readlink(pPath, pBuffer, nBytes); }
int SystemFchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int SystemFchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int SystemFsync(int fd) { return ::fsync(fd); }
int SystemRename(const char* pFrom, const char* pTo) { return ::rename(pFrom, pTo); }
int SystemUnlink(const char* pPath) { return ::unlink(pPath); }
ssize_t SystemFlistxattr(int fd, char* pNames, size_t nBytes) { return ::flistxattr(fd, pNames, nBytes); }
ssize_t SystemFgetxattr(int fd, const char* pName, void* pValue, size_t nBytes) {
    return ::fgetxattr(fd, pName, pValue, nBytes);
}
int SystemFsetxattr(int fd, const char* pName, const void* pValue, size_t nBytes, int flags) {
    return ::fsetxattr(fd, pName, pValue, nBytes, flags);
}
int SystemFremovexattr(int fd, const char* pName) { return ::fremovexattr(fd, pName); }
int SystemFlock(int fd, int operation) { return ::flock(fd, operation); }
DIR* SystemOpendir(const char* pPath) { return ::opendir(pPath); }
struct dirent* SystemReaddir(DIR* pDirectory) { return ::readdir(pDirectory); }
int SystemClosedir(DIR* pDirectory) { return ::closedir(pDirectory); }
int SystemFcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
uid_t SystemGeteuid() { return ::geteuid(); }
pid_t SystemGetpid() { return ::getpid(); }
int SystemGetentropy(void* pBuffer, size_t nBytes) { return ::getentropy(pBuffer, nBytes); }
int SystemClockGettime(clockid_t clock, struct timespec* pTime) { return ::clock_gettime(clock, pTime); }

// Swapping an entry later takes no lock. The name string comes from the list separately from the
// member, and it is the string that Restore matches.
SCalls& Table() {
    static SCalls s_calls = {
#define X(member, name) {name, &System##member, &System##member},
        STRINGLOADER_POSIX_CALLS(X)
#undef X
    };
    return s_calls;
}

bool Restore(const char* pName) { return RestoreEntry(Table(), pName); }
void RestoreAll() { RestoreEveryEntry(Table()); }

int Open(const char* pPath, int flags, mode_t mode) {
    return Retrying([&] { return Table().Open(pPath, flags, mode); });
}
// Not repeated on EINTR: Linux has already released the descriptor by then, and a second close
// could hit a file another thread has just opened under the same number.
int Close(int fd) { return Table().Close(fd); }
ssize_t Read(int fd, void* pBuffer, size_t nBytes) {
    return Retrying([&] { return Table().Read(fd, pBuffer, nBytes); });
}
// A write interrupted partway returns its count, not -1, so it is not repeated: 100 bytes stopped
// after 40 return 40, and the caller must send the other 60.
ssize_t Write(int fd, const void* pBuffer, size_t nBytes) {
    return Retrying([&] { return Table().Write(fd, pBuffer, nBytes); });
}
int Fstat(int fd, struct stat* pStatus) {
    return Retrying([&] { return Table().Fstat(fd, pStatus); });
}
int Lstat(const char* pPath, struct stat* pStatus) {
    return Retrying([&] { return Table().Lstat(pPath, pStatus); });
}
int Stat(const char* pPath, struct stat* pStatus) {
    return Retrying([&] { return Table().Stat(pPath, pStatus); });
}
ssize_t Readlink(const char* pPath, char* pBuffer, size_t nBytes) {
    return Retrying([&] { return Table().Readlink(pPath, pBuffer, nBytes); });
}
int Fchown(int fd, uid_t owner, gid_t group) {
    return Retrying([&] { return Table().Fchown(fd, owner, group); });
}
int Fchmod(int fd, mode_t mode) {
    return Retrying([&] { return Table().Fchmod(fd, mode); });
}
int Fsync(int fd) { return Table().Fsync(fd); }
// If an interrupted attempt had taken effect, a repeat would find the old name gone and report
// ENOENT.
int Rename(const char* pFrom, const char* pTo) { return Table().Rename(pFrom, pTo); }
int Unlink(const char* pPath) { return Table().Unlink(pPath); }
ssize_t Flistxattr(int fd, char* pNames, size_t nBytes) {
    return Retrying([&] { return Table().Flistxattr(fd, pNames, nBytes); });
}
ssize_t Fgetxattr(int fd, const char* pName, void* pValue, size_t nBytes) {
    return Retrying([&] { return Table().Fgetxattr(fd, pName, pValue, nBytes); });
}
int Fsetxattr(int fd, const char* pName, const void* pValue, size_t nBytes, int flags) {
    return Retrying([&] { return Table().Fsetxattr(fd, pName, pValue, nBytes, flags); });
}
int Fremovexattr(int fd, const char* pName) {
    return Retrying([&] { return Table().Fremovexattr(fd, pName); });
}
// A blocking request that a signal interrupts goes back to waiting, so a signal cannot be used to
// give up on the lock.
int Flock(int fd, int operation) {
    return Retrying([&] { return Table().Flock(fd, operation); });
}
DIR* Opendir(const char* pPath) {
    return RetryingPointer([&] { return Table().Opendir(pPath); });
}
struct dirent* Readdir(DIR* pDirectory) {
    // readdir returns null both at the end and on failure, but sets errno only on failure;
    // clearing it first lets the caller tell the two apart.
    errno = 0;
    return Table().Readdir(pDirectory);
}
int Closedir(DIR* pDirectory) { return Table().Closedir(pDirectory); }
// Close-on-exec is set in the same step, so a program another thread starts meanwhile does not
// inherit the copy. Both descriptors share one open file, so a flock lock outlives the closing of
// either one.
int Duplicate(int fd) {
    return Retrying([&] { return Table().Fcntl(fd, F_DUPFD_CLOEXEC, 0); });
}
uid_t Geteuid() { return Table().Geteuid(); }
pid_t Getpid() { return Table().Getpid(); }
int Getentropy(void* pBuffer, size_t nBytes) { return Table().Getentropy(pBuffer, nBytes); }
int ClockGettime(clockid_t clock, struct timespec* pTime) { return Table().ClockGettime(clock, pTime); }

}  // namespace posix
}  // namespace platform
}  // namespace stringloader
