// Resolving the target of a replace: the symbolic links in front of the file it names, and the
// rule of shared directories for those links and for the file itself.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix_calls.h"
#include "posix_replace.h"
#include "posix_support.h"
#include "sticky_rule.h"

namespace stringloader {
namespace platform {
namespace posix {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// Applies a rule of sticky_rule.h to an entry of pPath's directory owned by `owner`; the
// directory is looked at only when the saver does not own the entry.
int IsAllowedInDirectory(const char* pPath, uid_t owner, bool (*pRule)(uint64_t, uint64_t, uint32_t, uint64_t)) {
    const uid_t saver = Geteuid();
    if (owner == saver) return 0;
    char aDirectory[kNativePathBytes];
    DirectoryOf(pPath, aDirectory);
    struct stat directory;
    if (Stat(aDirectory, &directory) != 0) return errno;
    if (pRule(owner, directory.st_uid, static_cast<uint32_t>(directory.st_mode), saver)) return 0;
    return EACCES;  // what the kernel says to such an open
}

}  // namespace

int MayReplaceRegularFile(const char* pPath, const struct stat& file) {
    return IsAllowedInDirectory(pPath, file.st_uid, &format::MayReplaceFile);
}

size_t DirectoryPartLength(const char* pPath) {
    const char* pSlash = std::strrchr(pPath, '/');
    return pSlash == nullptr ? 0 : static_cast<size_t>(pSlash - pPath) + 1;
}

void DirectoryOf(const char* pPath, char (&aDirectory)[kNativePathBytes]) {
    const size_t nDirectory = DirectoryPartLength(pPath);
    if (nDirectory == 0) {
        aDirectory[0] = '.';
        aDirectory[1] = 0;
        return;
    }
    std::memcpy(aDirectory, pPath, nDirectory);
    aDirectory[nDirectory] = 0;
}

int ResolveLinks(char (&aPath)[kNativePathBytes], bool* pExists) {
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat status;
        if (Lstat(aPath, &status) != 0) {
            if (errno != ENOENT) return errno;
            const size_t n = std::strlen(aPath);
            if (n > 0 && aPath[n - 1] == '/') return EINVAL;  // a directory's name, not a file's
            *pExists = false;
            return 0;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (!S_ISREG(status.st_mode)) return EACCES;  // a directory, FIFO, device or socket
            *pExists = true;
            return 0;
        }
        const int refused = IsAllowedInDirectory(aPath, status.st_uid, &format::MayFollowLink);
        if (refused != 0) return refused;
        char aLink[kNativePathBytes];
        const ssize_t nLink = Readlink(aPath, aLink, sizeof aLink);
        if (nLink < 0) return errno;
        if (static_cast<size_t>(nLink) >= sizeof aLink) return ENAMETOOLONG;
        aLink[nLink] = 0;
        // A relative link is relative to the directory that holds it.
        const size_t nDirectory = aLink[0] == '/' ? 0 : DirectoryPartLength(aPath);
        if (nDirectory + static_cast<size_t>(nLink) >= kNativePathBytes) return ENAMETOOLONG;
        std::memcpy(aPath + nDirectory, aLink, static_cast<size_t>(nLink) + 1);
    }
    return ELOOP;
}

}  // namespace posix
}  // namespace platform
}  // namespace stringloader
