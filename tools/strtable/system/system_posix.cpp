#include "system/system.h"

#include "table_format.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "sticky_rule.h"

namespace strtable {

std::string NoWriteReason(const std::string&) { return "permission denied"; }
std::string InUseReason(const std::string&) { return std::string(); }
std::string MissingSystemSupportReason() { return std::string(); }

bool WriteText(std::FILE* stream, const char* pData, size_t size) {
    return std::fwrite(pData, 1, size, stream) == size;
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

uint64_t ClockMilliseconds() {
    struct timespec now;
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

std::string SystemPath(std::string path) {
    for (char& c : path) c = stringloader::format::MapSeparator(c);
    return path;
}

namespace {

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Fixed storage: the handler may not allocate.
constexpr size_t kMaxTemporaries = 8;
constexpr size_t kMaxPath = 4096;
struct Temporary {
    volatile sig_atomic_t used;
    char path[kMaxPath];
};
Temporary g_temporaries[kMaxTemporaries];
char g_saying[kMaxPath];
volatile sig_atomic_t g_sayingLength = 0;

// Files were registered after their directories, so they go first.
void RemoveTemporaries(int signal) {
    for (size_t i = kMaxTemporaries; i-- > 0;)
        if (g_temporaries[i].used && ::unlink(g_temporaries[i].path) != 0) ::rmdir(g_temporaries[i].path);
    if (g_sayingLength > 0 && ::write(STDERR_FILENO, g_saying, static_cast<size_t>(g_sayingLength)) < 0) {
        // Nothing more can be said.
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    return set;
}

int g_held = 0;
sigset_t g_maskBefore;

bool g_heapPrepared = false;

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
    for (Temporary& t : g_temporaries) {
        if (t.used) continue;
        std::memcpy(t.path, path.c_str(), path.size() + 1);
        t.used = 1;
        return;
    }
}

void ForgetTemporary(const std::string& path) {
    HeldSignals held;
    for (Temporary& t : g_temporaries)
        if (t.used && path == t.path) t.used = 0;
}

void SayOnSignal(const std::string& line) {
    HeldSignals held;
    const size_t length = line.size() < kMaxPath ? line.size() : kMaxPath;
    std::memcpy(g_saying, line.data(), length);
    g_sayingLength = static_cast<sig_atomic_t>(length);
}

HeldSignals::HeldSignals() {
    if (g_held++ > 0) return;
    const sigset_t set = EndingSignals();
    ::sigprocmask(SIG_BLOCK, &set, &g_maskBefore);
}

HeldSignals::~HeldSignals() {
    if (--g_held > 0) return;
    ::sigprocmask(SIG_SETMASK, &g_maskBefore, nullptr);
}

TableLock::TableLock(const std::string& path) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return;
        struct stat locked, named;
        int result;
        while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result == 0 && ::fstat(fd, &locked) == 0 && !S_ISREG(locked.st_mode)) result = -1;
        if (result != 0) {
            ::close(fd);
            return;
        }
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
            m_fd = fd;
            return;
        }
        ::close(fd);  // replaced while this waited: lock what the name stands for now
    }
}

TableLock::~TableLock() {
    if (m_fd >= 0) ::close(m_fd);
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

std::string LastErrorWords() {
    if (errno == 0) return std::string();
    std::string words = std::strerror(errno);
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
    return words;
}

void PrepareHeap(uint64_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // Small heaps gain nothing; and a second table goes into what the first one left.
    if (g_heapPrepared || bytes < (16u << 20) || bytes > (uint64_t(1) << 34)) return;
    g_heapPrepared = true;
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
    static bool s_returned = false;
    if (g_heapPrepared && !s_returned) ::malloc_trim(0);
    s_returned = true;
#endif
}

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

namespace {

// Whether the rule of a shared directory lets a save by this process use the entry at path
// (followed when a link, replaced when a regular file); true when it cannot be told.
bool AllowedInItsDirectory(const std::string& path, const struct stat& entry,
                           bool (*rule)(uint64_t, uint64_t, uint32_t, uint64_t)) {
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat directory;
    return ::stat(parent.c_str(), &directory) != 0 || rule(entry.st_uid, directory.st_uid, directory.st_mode, ::geteuid());
}

}  // namespace

std::string RefusedInSharedDirectory(const std::string& path) {
    struct stat entry;
    if (::lstat(path.c_str(), &entry) != 0) return "";
    if (S_ISLNK(entry.st_mode)) {
        if (!AllowedInItsDirectory(path, entry, &stringloader::format::MayFollowLink))
            return "permission denied: the symbolic link is another user's, in a sticky directory that anyone may "
                   "write, so it is not followed";
        char* pReal = ::realpath(path.c_str(), nullptr);
        const std::string real = pReal == nullptr ? "" : pReal;
        std::free(pReal);
        return real.empty() ? "" : RefusedInSharedDirectory(real);
    }
    if (S_ISREG(entry.st_mode) && !AllowedInItsDirectory(path, entry, &stringloader::format::MayReplaceFile))
        return "permission denied: the file is another user's, in a sticky directory that anyone may write, so "
               "it is not replaced";
    return "";
}

std::FILE* OpenFile(const std::string& path, const char* pMode) { return std::fopen(path.c_str(), pMode); }

bool MakePrivateDirectory(const std::string& base, std::string* pPath) {
    std::string pattern = base + (base.empty() || base.back() != '/' ? "/" : "") + "strtable-XXXXXX";
    // Held: a signal between the two steps still finds the directory.
    HeldSignals held;
    if (::mkdtemp(&pattern[0]) == nullptr) return false;
    RegisterTemporary(pattern);
    *pPath = pattern;
    return true;
}

bool MakeTemporaryFile(std::string* pPath) {
    const char* pDirectory = std::getenv("TMPDIR");
    std::string pattern =
        std::string(pDirectory != nullptr && *pDirectory != '\0' ? pDirectory : "/tmp") + "/strtable-XXXXXX";
    // Held: a signal between the two steps still finds the file.
    HeldSignals held;
    const int fd = ::mkostemp(&pattern[0], O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    RegisterTemporary(pattern);
    *pPath = pattern;
    return true;
}

void RemoveTemporaryFile(const std::string& path) {
    HeldSignals held;
    ::unlink(path.c_str());
    ForgetTemporary(path);
}

std::FILE* CreateNewFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* pFile = ::fdopen(fd, "wb");
    if (pFile == nullptr) ::close(fd);
    return pFile;
}

}  // namespace strtable
