// The temporary file of a replace: named after its target, locked while a save writes it, so
// that the next save of the target can tell a crashed save's file from one still in progress.
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "digest.h"
#include "posix_calls.h"
#include "posix_replace.h"
#include "posix_support.h"

namespace stringloader {
namespace platform {
namespace posix {

namespace {

constexpr int kMaxNameAttempts = 64;

// ".NAME.stringloader-XXXXXXXXXXXXXXXX.tmp": the library's name, not a host program's (every
// host saves through here), and the target's, so that the clean-up finds a target's own
// temporaries and no one else's. A name too long for that is cut, and a digest of the whole
// name follows the marker: ".CUT.stringloader-DDDDDDDDDDDDDDDD-XXXXXXXXXXXXXXXX.tmp". The
// two forms never match each other's prefix (the long one is always NAME_MAX bytes, and its
// digest is where a short one has ".stringloader-").
const char kMarker[] = ".stringloader-";
const char kSuffix[] = ".tmp";
constexpr size_t kRandomDigits = 16;
constexpr size_t kDigestDigits = 16;
constexpr size_t kMaxNameBytes = 255;  // NAME_MAX
constexpr size_t kMaxTargetPart = kMaxNameBytes - 1 - (sizeof kMarker - 1) - kRandomDigits - (sizeof kSuffix - 1);
constexpr size_t kCutTargetPart = kMaxTargetPart - kDigestDigits - 1;

// The digest only tells targets that share their first bytes apart.
uint64_t DigestOf(const char* pName, size_t nName) {
    return format::DigestBytes(reinterpret_cast<const unsigned char*>(pName), nName);
}

void RandomBytes(uint8_t (&aBytes)[kRandomDigits / 2]) {
    if (Getentropy(aBytes, sizeof aBytes) == 0) return;
    // No entropy source: still unique within the process (threads save at once) and unlikely
    // to be guessed.
    static std::atomic<unsigned> s_counter{0};
    struct timespec now = {};
    if (ClockGettime(CLOCK_REALTIME, &now) != 0) now = {};
    uint64_t value = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                     (static_cast<uint64_t>(Getpid()) << 44) ^ reinterpret_cast<uintptr_t>(&now) ^
                     (static_cast<uint64_t>(s_counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull);
    for (uint8_t& byte : aBytes) {
        value ^= value >> 33;
        value *= 0xFF51AFD7ED558CCDull;
        byte = static_cast<uint8_t>(value >> 56);
    }
}

// The part of a temporary's name before its random digits: ".NAME.stringloader-", or for a
// long name ".CUT.stringloader-DIGEST-".
size_t NamePrefix(const char* pTarget, char* pPrefix) {
    const char* pName = pTarget + DirectoryPartLength(pTarget);
    const size_t nName = std::strlen(pName);
    const bool bCut = nName > kMaxTargetPart;
    const size_t nKept = bCut ? kCutTargetPart : nName;
    pPrefix[0] = '.';
    std::memcpy(pPrefix + 1, pName, nKept);
    std::memcpy(pPrefix + 1 + nKept, kMarker, sizeof kMarker);
    size_t nPrefix = 1 + nKept + sizeof kMarker - 1;
    if (bCut) {
        nPrefix += static_cast<size_t>(std::snprintf(pPrefix + nPrefix, kDigestDigits + 2, "%016llx-",
                                                     static_cast<unsigned long long>(DigestOf(pName, nName))));
    }
    return nPrefix;
}

bool IsTemporaryName(const char* pEntry, const char* pPrefix, size_t nPrefix) {
    if (std::strncmp(pEntry, pPrefix, nPrefix) != 0) return false;
    const char* p = pEntry + nPrefix;
    for (size_t i = 0; i < kRandomDigits; ++i, ++p) {
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    }
    return std::strcmp(p, kSuffix) == 0;
}

bool LocksUnsupported(int error) { return error == ENOLCK || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP; }

// Deletes the file at pPath when no save holds its lock. A save that crashed holds none.
void RemoveIfUnlocked(const char* pPath) {
    const int fd = Open(pPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status;
    if (Flock(fd, LOCK_EX | LOCK_NB) == 0 && Fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        Unlink(pPath);
    }
    Close(fd);
}

}  // namespace

int CreateTemporary(const char* pTarget, int access, mode_t mode, char (&aTemporary)[kNativePathBytes], int* pError) {
    const size_t nDirectory = DirectoryPartLength(pTarget);
    char aName[kMaxNameBytes + 1];
    const size_t nPrefix = NamePrefix(pTarget, aName);
    const size_t nName = nPrefix + kRandomDigits + sizeof kSuffix - 1;
    if (nDirectory + nName >= kNativePathBytes) {
        *pError = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(aTemporary, pTarget, nDirectory);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        uint8_t aRandom[kRandomDigits / 2];
        RandomBytes(aRandom);
        char* p = aName + nPrefix;
        for (uint8_t byte : aRandom) p += std::snprintf(p, 3, "%02x", byte);
        std::memcpy(p, kSuffix, sizeof kSuffix);
        std::memcpy(aTemporary + nDirectory, aName, nName + 1);

        const int fd = Open(aTemporary, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *pError = errno;
            aTemporary[0] = 0;
            return -1;
        }
        // Between the create and the lock another save's clean-up may take the file for a
        // crashed one: then it holds the lock (and unlinks the file, as may we), or has
        // already unlinked it. Either way the file is lost to us, and a fresh one is made. A
        // file system without locks keeps every clean-up from taking the file as well.
        const bool bLocked = Flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!bLocked && errno == EWOULDBLOCK) {
            Close(fd);
            Unlink(aTemporary);
            continue;
        }
        struct stat status;
        if ((bLocked || LocksUnsupported(errno)) && Fstat(fd, &status) == 0) {
            if (status.st_nlink > 0) return fd;
            Close(fd);
            continue;
        }
        const int error = errno;
        Close(fd);
        Unlink(aTemporary);
        *pError = error;
        aTemporary[0] = 0;
        return -1;
    }
    *pError = EEXIST;
    aTemporary[0] = 0;
    return -1;
}

void RemoveStaleTemporaries(const char* pTarget) {
    char aDirectory[kNativePathBytes];
    DirectoryOf(pTarget, aDirectory);
    char aPrefix[kMaxNameBytes + 1];
    const size_t nPrefix = NamePrefix(pTarget, aPrefix);
    const size_t nDirectory = DirectoryPartLength(pTarget);
    DIR* pDirectory = Opendir(aDirectory);
    if (pDirectory == nullptr) return;
    char aPath[kNativePathBytes];
    std::memcpy(aPath, pTarget, nDirectory);
    while (const struct dirent* pEntry = Readdir(pDirectory)) {
        if (!IsTemporaryName(pEntry->d_name, aPrefix, nPrefix)) continue;
        const size_t nName = std::strlen(pEntry->d_name);
        if (nDirectory + nName >= kNativePathBytes) continue;
        std::memcpy(aPath + nDirectory, pEntry->d_name, nName + 1);
        RemoveIfUnlocked(aPath);
    }
    Closedir(pDirectory);
}

}  // namespace posix
}  // namespace platform
}  // namespace stringloader
