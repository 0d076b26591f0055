// The system calls the POSIX platform files make, one table entry each: tests put their own
// function in an entry (by the call's name) to fail any one of them. Every entry keeps the system's contract: -1 (or null) with errno set on failure.
//
// The platform files never call an entry directly: they call the helper of the same name
// below, which retries a call interrupted by a signal wherever a second attempt is harmless.
#ifndef STRINGLOADER_POSIX_CALLS_H
#define STRINGLOADER_POSIX_CALLS_H

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include "call_table.h"

namespace stringloader {
namespace platform {
namespace posix {

typedef int FnOpen(const char* pPath, int flags, mode_t mode);
typedef int FnClose(int fd);
typedef ssize_t FnRead(int fd, void* pBuffer, size_t nBytes);
typedef ssize_t FnWrite(int fd, const void* pBuffer, size_t nBytes);
typedef int FnFstat(int fd, struct stat* pStatus);
typedef int FnLstat(const char* pPath, struct stat* pStatus);
typedef int FnStat(const char* pPath, struct stat* pStatus);
typedef ssize_t FnReadlink(const char* pPath, char* pBuffer, size_t nBytes);
typedef int FnFchown(int fd, uid_t owner, gid_t group);
typedef int FnFchmod(int fd, mode_t mode);
typedef int FnFsync(int fd);
typedef int FnRename(const char* pFrom, const char* pTo);
typedef int FnUnlink(const char* pPath);
typedef ssize_t FnFlistxattr(int fd, char* pNames, size_t nBytes);
typedef ssize_t FnFgetxattr(int fd, const char* pName, void* pValue, size_t nBytes);
typedef int FnFsetxattr(int fd, const char* pName, const void* pValue, size_t nBytes, int flags);
typedef int FnFremovexattr(int fd, const char* pName);
typedef int FnFlock(int fd, int operation);
typedef DIR* FnOpendir(const char* pPath);
typedef struct dirent* FnReaddir(DIR* pDirectory);
typedef int FnClosedir(DIR* pDirectory);
typedef int FnFcntl(int fd, int command, int argument);
typedef uid_t FnGeteuid();
typedef pid_t FnGetpid();
typedef int FnGetentropy(void* pBuffer, size_t nBytes);
typedef int FnClockGettime(clockid_t clock, struct timespec* pTime);

// X(member, the call's name)
#define STRINGLOADER_POSIX_CALLS(X)  \
    X(Open, "open")                  \
    X(Close, "close")                \
    X(Read, "read")                  \
    X(Write, "write")                \
    X(Fstat, "fstat")                \
    X(Lstat, "lstat")                \
    X(Stat, "stat")                  \
    X(Readlink, "readlink")          \
    X(Fchown, "fchown")              \
    X(Fchmod, "fchmod")              \
    X(Fsync, "fsync")                \
    X(Rename, "rename")              \
    X(Unlink, "unlink")              \
    X(Flistxattr, "flistxattr")      \
    X(Fgetxattr, "fgetxattr")        \
    X(Fsetxattr, "fsetxattr")        \
    X(Fremovexattr, "fremovexattr")  \
    X(Flock, "flock")                \
    X(Opendir, "opendir")            \
    X(Readdir, "readdir")            \
    X(Closedir, "closedir")          \
    X(Fcntl, "fcntl")                \
    X(Geteuid, "geteuid")            \
    X(Getpid, "getpid")              \
    X(Getentropy, "getentropy")      \
    X(ClockGettime, "clock_gettime")

#define X(member, name) Fn##member System##member;
STRINGLOADER_POSIX_CALLS(X)
#undef X

struct SCalls {
#define X(member, name) SEntry<Fn##member> member;
    STRINGLOADER_POSIX_CALLS(X)
#undef X

    template <class Visit>
    static void ForEach(SCalls& calls, Visit visit) {
#define X(member, name) visit(calls.member);
        STRINGLOADER_POSIX_CALLS(X)
#undef X
    }
};

// The process-wide table of system calls.
SCalls& Table();
// As the platform table's, by the call's name ("open", "fsync", ...): replace, restore one or
// all; a null or unknown name is refused.
template <class Fn>
bool Replace(const char* pName, Fn* pFunction) {
    return ReplaceEntry(Table(), pName, pFunction);
}
bool Restore(const char* pName);
void RestoreAll();

// The helpers. Retried on EINTR: everything but the four below.
int Open(const char* pPath, int flags, mode_t mode = 0);
// Not retried: the descriptor is released even when close is interrupted, and a second close
// could release one another thread has just been given.
int Close(int fd);
ssize_t Read(int fd, void* pBuffer, size_t nBytes);
ssize_t Write(int fd, const void* pBuffer, size_t nBytes);
int Fstat(int fd, struct stat* pStatus);
int Lstat(const char* pPath, struct stat* pStatus);
int Stat(const char* pPath, struct stat* pStatus);
ssize_t Readlink(const char* pPath, char* pBuffer, size_t nBytes);
int Fchown(int fd, uid_t owner, gid_t group);
int Fchmod(int fd, mode_t mode);
// Not retried: after a failed fsync the kernel may have dropped the dirty pages, and a second
// call would report success for data that never reached the disk.
int Fsync(int fd);
// Not retried, as unlink: an interrupted call that took effect would fail the second time.
int Rename(const char* pFrom, const char* pTo);
int Unlink(const char* pPath);
ssize_t Flistxattr(int fd, char* pNames, size_t nBytes);
ssize_t Fgetxattr(int fd, const char* pName, void* pValue, size_t nBytes);
int Fsetxattr(int fd, const char* pName, const void* pValue, size_t nBytes, int flags);
int Fremovexattr(int fd, const char* pName);
int Flock(int fd, int operation);
DIR* Opendir(const char* pPath);
// Null at the end and on failure; errno tells which (0 at the end).
struct dirent* Readdir(DIR* pDirectory);
int Closedir(DIR* pDirectory);
// A second descriptor of the same open file, close-on-exec: it shares the first one's lock.
int Duplicate(int fd);
uid_t Geteuid();
pid_t Getpid();
// Not retried: its one caller falls back to the clock on any failure.
int Getentropy(void* pBuffer, size_t nBytes);
int ClockGettime(clockid_t clock, struct timespec* pTime);

}  // namespace posix
}  // namespace platform
}  // namespace stringloader

#endif
