#include "system/system.h"

#include "table_format.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace strtable {

std::string NoWriteReason(const std::string&) { return "permission denied"; }
std::string InUseReason(const std::string&) { return std::string(); }
std::string MissingSystemSupportReason() { return std::string(); }

bool WriteText(std::FILE* stream, const char* pData, size_t size) {
    return std::fwrite(pData, 1, size, stream) == size;
}

std::string SystemPath(std::string path) {
    for (char& c : path) c = stringloader::format::MapSeparator(c);
    return path;
}

namespace {

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Fixed storage: the handler may not allocate.
constexpr size_t kMaxTemporaries = 4;
constexpr size_t kMaxPath = 4096;
struct Temporary {
    volatile sig_atomic_t used;
    char path[kMaxPath];
};
Temporary gTemporaries[kMaxTemporaries];

// Files were registered after their directories, so they go first.
void RemoveTemporaries(int signal) {
    for (size_t i = kMaxTemporaries; i-- > 0;)
        if (gTemporaries[i].used && ::unlink(gTemporaries[i].path) != 0) ::rmdir(gTemporaries[i].path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    return set;
}

int gHeld = 0;
sigset_t gMaskBefore;

bool gHeapPrepared = false;

}  // namespace

void RemoveTemporariesOnSignals() {
    for (int s : kEndingSignals) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        if (::sigaction(s, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;  // kept ignored
        action.sa_handler = RemoveTemporaries;
        sigemptyset(&action.sa_mask);
        for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = 0;
        ::sigaction(s, &action, nullptr);
    }
}

void RegisterTemporary(const std::string& path) {
    if (path.size() >= kMaxPath) return;
    HeldSignals held;
    for (Temporary& t : gTemporaries) {
        if (t.used) continue;
        std::memcpy(t.path, path.c_str(), path.size() + 1);
        t.used = 1;
        return;
    }
}

void ForgetTemporary(const std::string& path) {
    HeldSignals held;
    for (Temporary& t : gTemporaries)
        if (t.used && path == t.path) t.used = 0;
}

HeldSignals::HeldSignals() {
    if (gHeld++ > 0) return;
    const sigset_t set = EndingSignals();
    ::sigprocmask(SIG_BLOCK, &set, &gMaskBefore);
}

HeldSignals::~HeldSignals() {
    if (--gHeld > 0) return;
    ::sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr);
}

void ClearLastError() { errno = 0; }

std::string LastErrorCause() {
    switch (errno) {
        case ENOSPC: return "no space left on the device";
        case EDQUOT: return "the disk quota is exhausted";
        case EFBIG: return "the file would be larger than this process may write";
        case ENAMETOOLONG: return "the name is too long for the file system";
        case EROFS: return "the file system is read-only";
        case EIO: return "an input/output error on the device";
        case EMFILE:
        case ENFILE: return "too many open files";
        case ENOMEM: return "out of memory";
        case ELOOP: return "too many symbolic links";
        case EXDEV: return "the file and its temporary copy are on different devices";
        default: return std::string();
    }
}

void PrepareHeap(uint64_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // Small heaps gain nothing; and a second table goes into what the first one left.
    if (gHeapPrepared || bytes < (16u << 20) || bytes > (uint64_t(1) << 34)) return;
    gHeapPrepared = true;
    const size_t size = static_cast<size_t>(bytes);
    // The heap grows by the whole size in one step and is never trimmed below it. A file's
    // buffer stays a mapping of its own, given back whole when freed.
    mallopt(M_TOP_PAD, static_cast<int>(size < (1u << 30) ? size : (1u << 30)));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(size < (1u << 30) ? size : (1u << 30)));
    // Small blocks (a large one would be a mapping of its own) until the heap has to grow, and
    // then grows by the whole pad. volatile: an unused allocation may be left out.
    void* volatile blocks[64] = {};
    char* const before = static_cast<char*>(::sbrk(0));
    for (void* volatile& block : blocks)
        if ((block = std::malloc(32u << 10)) == nullptr || static_cast<char*>(::sbrk(0)) != before) break;
    char* const end = static_cast<char*>(::sbrk(0));
    constexpr uintptr_t kHuge = 2u << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(end) - size + kHuge - 1) & ~(kHuge - 1);
    if (first < reinterpret_cast<uintptr_t>(end))
        ::madvise(reinterpret_cast<void*>(first), reinterpret_cast<uintptr_t>(end) - first, MADV_HUGEPAGE);
    for (void* block : blocks) std::free(block);
#else
    (void)bytes;
#endif
}

void ReturnFreeHeap() {
#if defined(__GLIBC__)
    static bool returned = false;
    if (gHeapPrepared && !returned) ::malloc_trim(0);
    returned = true;
#endif
}

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

std::string RefusedLinkReason(const std::string& path) {
    struct stat link, directory;
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == ::geteuid()) return "";
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::stat(parent.c_str(), &directory) != 0) return "";
    const mode_t shared = S_ISVTX | S_IWOTH;
    if ((directory.st_mode & shared) != shared || link.st_uid == directory.st_uid) return "";
    return "permission denied: the symbolic link is another user's, in a sticky directory that anyone may "
           "write, so it is not followed";
}

std::FILE* OpenFile(const std::string& path, const char* pMode) { return std::fopen(path.c_str(), pMode); }

}  // namespace strtable
