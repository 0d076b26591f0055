/*
 * Reads a file or standard input whole into memory, and puts system errors into short phrases. A
 * path is checked before it is opened, so that a directory or a device gets a reason of its own,
 * and both readers share one loop. The reason for a failed write is worked out afterwards by
 * probing the parent directory and then the target.
 */
#include "file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strtable {

namespace {

std::string ErrnoReason(int error) {
    switch (error) {
        case ENOENT: return "not found";
        case ENOTDIR: return "not found (a part of the path is not a directory)";
        case EACCES:
        case EPERM: return "permission denied";
        case EISDIR: return "is a directory";
        case ENAMETOOLONG: return "the name is too long";
        case ELOOP: return "too many symbolic links";
        default: return std::strerror(error);
    }
}

// After an error the buffer holds what was read up to then, so a caller must go by the return
// value.
bool ReadAll(int fd, Bytes* pBytes, std::string* pReason) {
    pBytes->clear();
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) return true;
        if (n < 0) {
            // A signal broke in before any byte was read, so trying again loses nothing.
            if (errno == EINTR) continue;
            *pReason = ErrnoReason(errno);
            return false;
        }
        pBytes->insert(pBytes->end(), chunk, chunk + n);
    }
}

std::string ParentOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    // t.dat gives ., /t.dat gives / and a/b.dat gives a.
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool ReadFileBytes(const std::string& path, Bytes* pBytes, std::string* pReason) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        *pReason = ErrnoReason(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *pReason = "is a directory";
        return false;
    }
    // Opening a named pipe could block until something writes to it, so this has to come before
    // the open.
    if (!S_ISREG(info.st_mode)) {
        *pReason = "not a regular file";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        *pReason = ErrnoReason(errno);
        return false;
    }
    const bool ok = ReadAll(fd, pBytes, pReason);
    ::close(fd);
    return ok;
}

bool ReadStandardInput(Bytes* pBytes, std::string* pReason) { return ReadAll(0, pBytes, pReason); }

// Does not depend on errno from the failed write, since each probe makes its own call.
std::string WriteFailureReason(const std::string& path) {
    struct stat info;
    const std::string parent = ParentOf(path);
    if (::stat(parent.c_str(), &info) != 0) {
        if (errno == ENOENT) return "the directory " + parent + " does not exist";
        return "the directory " + parent + ": " + ErrnoReason(errno);
    }
    if (!S_ISDIR(info.st_mode)) return parent + " is not a directory";
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "is a directory";
        if (!S_ISREG(info.st_mode)) return "not a regular file";
        if (::access(path.c_str(), W_OK) != 0) return "permission denied";
    }
    // Asked even when the target itself is writable, because creating a file or renaming one over
    // it needs a writable directory.
    if (::access(parent.c_str(), W_OK) != 0) return "permission denied (the directory " + parent + ")";
    return "could not be written";
}

}  // namespace strtable
