/*
 * Builds the new content under a temporary name in the target's own directory, then renames it
 * over the target. ReplaceFileFrom first settles which file is meant and whether it may be
 * replaced, so these refusals come before anything is created. The temporary stays registered with
 * the signal code until it has been renamed or unlinked. Reasons come from errno, so each is taken
 * before a later call can change it.
 */
#include "system/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/system.h"

namespace strtable {

namespace {

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".", so the result can be opened as a
// directory.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string Cause() {
    std::string cause = LastErrorCause();
    if (cause.empty()) cause = LastErrorWords();
    return cause.empty() ? "could not be written" : cause;
}

bool WriteAll(int fd, const char* pBytes, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, pBytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno; without this, Cause() would report some older
            // error.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file a chain of links ends at (the path itself when it is none); false when the chain
// does not end.
bool FollowLinks(std::string* pPath, std::string* pReason) {
    // Links that point at each other would go round forever; after 40 steps the chain counts as
    // endless.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status;
        // A name that does not exist also ends the chain, so a dangling link leads to creating the
        // file it names.
        if (::lstat(pPath->c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        // One byte more than the reported length: a result that fills the buffer may have been cut
        // short, and is refused below.
        std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(pPath->c_str(), &target[0], target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size()) {
            *pReason = Cause();
            return false;
        }
        // A relative link counts from the directory that holds it: "/a/link" to "t" becomes
        // "/a/t".
        target.resize(static_cast<size_t>(length));
        *pPath = target[0] == '/' ? target : ParentOf(*pPath) + "/" + target;
    }
    *pReason = "too many symbolic links";
    return false;
}

bool WriteFrom(int fd, const ByteSource& source) {
    return source([fd](const char* pBytes, size_t size) { return WriteAll(fd, pBytes, size); });
}

bool WriteInPlace(const std::string& path, const ByteSource& source, std::string* pReason) {
    // Neither created nor truncated here: the device or pipe was found to exist just before.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    bool written = fd >= 0 && WriteFrom(fd, source);
    if (!written) *pReason = Cause();
    // A failed close can be the first sign of a lost write, but it does not replace an earlier
    // reason.
    if (fd >= 0 && ::close(fd) != 0 && written) {
        written = false;
        *pReason = Cause();
    }
    return written;
}

}  // namespace

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string* pReason) {
    return ReplaceFileFrom(path, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); },
                           pReason);
}

bool ReplaceFileFrom(const std::string& path, const ByteSource& source, std::string* pReason) {
    *pReason = RefusedInSharedDirectory(path);
    if (!pReason->empty()) return false;
    std::string target = path;
    if (!FollowLinks(&target, pReason)) return false;
    const std::string parent = ParentOf(target);
    struct stat old, directory;
    if (::stat(parent.c_str(), &directory) != 0) {
        *pReason = errno == ENOENT ? "the directory " + parent + " does not exist" : Cause();
        return false;
    }
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        *pReason = "is a directory";
        return false;
    }
    if (existed && !S_ISREG(old.st_mode)) return WriteInPlace(target, source, pReason);
    // A rename asks for write permission on the directory, not on the file, so without this check
    // a read-only file would be replaced.
    if (existed && ::access(target.c_str(), W_OK) != 0) {
        *pReason = "permission denied";
        return false;
    }
    // For "/a/t" the pattern is "/a/.t.strtable-XXXXXX"; sharing the directory keeps the rename
    // within one file system.
    const size_t slash = target.rfind('/');
    std::string temporary = parent + "/." + (slash == std::string::npos ? target : target.substr(slash + 1)) +
                            ".strtable-XXXXXX";
    int fd = -1;
    {
        // Registered at once: a signal between the two steps still finds it.
        HeldSignals held;
        fd = ::mkostemp(&temporary[0], O_CLOEXEC);
        if (fd < 0) {
            *pReason = Cause();
            return false;
        }
        RegisterTemporary(temporary);
    }
    // The mask can be read only by setting it, so the second call puts it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The bytes are flushed before the rename, or a crash could leave the name on an incomplete
    // file. A new file under mask 022 gets 0644.
    bool ok = WriteFrom(fd, source) && ::fsync(fd) == 0 &&
              ::fchmod(fd, existed ? old.st_mode & 07777 : 0666 & ~mask) == 0;
    if (ok && existed && ::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // The owner stays root's; the content is what was asked for.
    }
    if (!ok) *pReason = Cause();
    if (::close(fd) != 0 && ok) {
        ok = false;
        *pReason = Cause();
    }
    // Held until the return, so a signal cannot fall between the rename or removal and the
    // forgetting of the name.
    HeldSignals held;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        *pReason = Cause();
    }
    if (!ok) ::unlink(temporary.c_str());
    ForgetTemporary(temporary);
    if (!ok) return false;
    // The rename itself reaches the disk; a file system that cannot flush a directory is no error.
    const int directoryFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

}  // namespace strtable
