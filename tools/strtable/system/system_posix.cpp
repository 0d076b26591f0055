#include "system/system.h"

#include "table_format.h"

#include <cerrno>
#include <chrono>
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
std::string ReservedNameReason(const std::string&) { return std::string(); }

// True means the stream took every byte; some may still wait in its buffer.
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

bool TakesVerbatimPrefix() { return false; }

std::string LongPathOf(const std::string&) { return std::string(); }

namespace {

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Fixed storage: the handler may not allocate.
constexpr size_t kMaxTemporaries = 8;
constexpr size_t kMaxPath = 4096;
// A slot counts only while used is set; path then holds a zero-terminated name.
struct Temporary {
    volatile sig_atomic_t used;
    char path[kMaxPath];
};
Temporary g_temporaries[kMaxTemporaries];
// Not zero-terminated: g_sayingLength tells how much of it to write, and 0 means nothing is said.
char g_saying[kMaxPath];
volatile sig_atomic_t g_sayingLength = 0;

// Files were registered after their directories, so they go first.
void RemoveRegisteredTemporaries() {
    for (size_t i = kMaxTemporaries; i-- > 0;)
        if (g_temporaries[i].used && ::unlink(g_temporaries[i].path) != 0) ::rmdir(g_temporaries[i].path);
}

void RemoveTemporaries(int signal) {
    RemoveRegisteredTemporaries();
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

// Number of living HeldSignals. Only the step from 0 to 1 blocks the signals and only the step
// back to 0 restores them, so they may be nested. It is a plain int, so they belong on one thread.
int g_held = 0;
// The mask from before the outermost hold; it means something only while g_held is above 0.
sigset_t g_maskBefore;

// Set once PrepareHeap has acted: it keeps a second call from acting again and lets ReturnFreeHeap
// trim.
bool g_heapPrepared = false;

}  // namespace

void ExitRemovingTemporaries(int status) {
    const sigset_t set = EndingSignals();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    RemoveRegisteredTemporaries();
    std::_Exit(status);
}

void RemoveTemporariesOnSignals() {
    for (int s : kEndingSignals) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        // A signal may be ignored from the start, as nohup does with SIGHUP; a handler here would
        // undo that.
        if (::sigaction(s, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;  // kept ignored
        action.sa_handler = RemoveTemporaries;
        sigemptyset(&action.sa_mask);
        // The other ending signals wait while the handler runs, so a second one does not break
        // into the clean-up.
        for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = 0;
        ::sigaction(s, &action, nullptr);
    }
}

// A path of 4096 bytes or more, or a ninth one while eight slots are in use, is not recorded, and
// the caller is not told.
void RegisterTemporary(const std::string& path) {
    if (path.size() >= kMaxPath) return;
    HeldSignals held;
    for (Temporary& t : g_temporaries) {
        if (t.used) continue;
        std::memcpy(t.path, path.c_str(), path.size() + 1);
        // Set last, once the path and its terminating zero are in place.
        t.used = 1;
        return;
    }
}

// The path must be spelled as it was registered; one that is not in the table changes nothing.
void ForgetTemporary(const std::string& path) {
    HeldSignals held;
    for (Temporary& t : g_temporaries)
        if (t.used && path == t.path) t.used = 0;
}

void SayOnSignal(const std::string& line) {
    HeldSignals held;
    // A longer line is cut at 4096 bytes; an empty one turns the message off.
    const size_t length = line.size() < kMaxPath ? line.size() : kMaxPath;
    std::memcpy(g_saying, line.data(), length);
    g_sayingLength = static_cast<sig_atomic_t>(length);
}

HeldSignals::HeldSignals() {
    if (g_held++ > 0) return;
    const sigset_t set = EndingSignals();
    ::sigprocmask(SIG_BLOCK, &set, &g_maskBefore);
}

// Signals that came during the hold are still pending, so restoring the mask may run the handler
// here and end the process.
HeldSignals::~HeldSignals() {
    if (--g_held > 0) return;
    ::sigprocmask(SIG_SETMASK, &g_maskBefore, nullptr);
}

namespace {

unsigned g_editWaitSeconds = kDefaultEditWaitSeconds;

// The lock file's name for the table at path; empty when the table is not there.
std::string LockPathOf(const std::string& path) {
    char* const pReal = ::realpath(path.c_str(), nullptr);
    if (pReal == nullptr) return std::string();
    const std::string real = pReal;
    std::free(pReal);
    const size_t slash = real.rfind('/');
    return real.substr(0, slash + 1) + "." + real.substr(slash + 1) + ".lock";
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new lock file may be opened by those who may write the directory, as far as its mode bits
// can say so: the owner class always, the group and others where the directory lets them
// write and no sticky bit keeps them from replacing another's file.
void SetLockMode(int fd, const struct stat& directory) {
    mode_t mode = S_IRUSR | S_IWUSR;
    if ((directory.st_mode & S_ISVTX) == 0) {
        struct stat lock;
        if ((directory.st_mode & S_IWGRP) != 0 && (::fstat(fd, &lock) != 0 || lock.st_gid == directory.st_gid ||
                                                    ::fchown(fd, static_cast<uid_t>(-1), directory.st_gid) == 0))
            mode |= S_IRGRP | S_IWGRP;
        if ((directory.st_mode & S_IWOTH) != 0) mode |= S_IROTH | S_IWOTH;
    }
    ::fchmod(fd, mode);
}

// Whether an existing lock file may stand for the table: in a shared sticky directory anyone
// may create one, so only one of a user who may replace the table counts there.
bool MayLockWith(const struct stat& lock, const struct stat& directory, const std::string& table) {
    if (!S_ISREG(lock.st_mode)) return false;
    const uid_t me = ::geteuid();
    if (stringloader::format::MayReplaceFile(lock.st_uid, directory.st_uid, directory.st_mode, me) || lock.st_uid == 0)
        return true;
    struct stat owner;
    return ::stat(table.c_str(), &owner) == 0 && lock.st_uid == owner.st_uid;
}

}  // namespace

void SetEditWaitSeconds(unsigned seconds) { g_editWaitSeconds = seconds; }
unsigned EditWaitSeconds() { return g_editWaitSeconds; }
bool ErrorIsTerminal() { return ::isatty(2) == 1; }

TableLock::TableLock(const std::string& path, void (*onLongWait)(const std::string&, long),
                     const std::string& subject) {
    const std::string lockPath = LockPathOf(path);
    struct stat directory;
    if (lockPath.empty() || ::stat(DirectoryOf(lockPath).c_str(), &directory) != 0) return;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool said = false;
    for (;;) {
        // A signal between making the file and registering it would leave it behind.
        HeldSignals held;
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            SetLockMode(fd, directory);
        } else if (errno == EEXIST) {
            fd = ::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) continue;  // its holder removed it meanwhile
        }
        // Not ours to open (a user who may only read the table, a read-only file system): the
        // save says why it cannot replace the table.
        if (fd < 0) return;
        struct stat locked, named;
        if (::fstat(fd, &locked) != 0 || !MayLockWith(locked, directory, path)) {
            ::close(fd);
            return;
        }
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &whole) == 0) {
            // Its holder removes it before letting go: one that waited locks the name's file anew.
            if (::lstat(lockPath.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
                named.st_ino == locked.st_ino) {
                m_fd = fd;
                m_lockPath = lockPath;
                RegisterTemporary(lockPath);
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        struct flock holder = whole;
        if (::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK) m_holder = holder.l_pid;
        ::close(fd);
        if (error != EAGAIN && error != EACCES) return;
        const std::chrono::steady_clock::duration waited = std::chrono::steady_clock::now() - start;
        if (waited >= std::chrono::seconds(g_editWaitSeconds)) {
            m_bTimedOut = true;
            return;
        }
        if (!said && waited >= std::chrono::seconds(1) && onLongWait != nullptr) {
            said = true;
            onLongWait(subject, m_holder);
        }
        ::usleep(20000);
    }
}

TableLock::~TableLock() {
    if (m_fd < 0) return;
    HeldSignals held;
    ::unlink(m_lockPath.c_str());
    ForgetTemporary(m_lockPath);
    ::close(m_fd);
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

bool LastErrorIsOutOfMemory() { return errno == ENOMEM; }

// The first letter is lowered so that the words fit inside a message: "Permission denied" becomes
// "permission denied".
std::string LastErrorWords() {
    if (errno == 0) return std::string();
    std::string words = std::strerror(errno);
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
    return words;
}

// Acts once for each process, and only for sizes from 16 MiB to 16 GiB.
void PrepareHeap(uint64_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // Small heaps gain nothing; and a second table goes into what the first one left.
    if (g_heapPrepared || bytes < (16u << 20) || bytes > (uint64_t(1) << 34)) return;
    g_heapPrepared = true;
    const size_t size = static_cast<size_t>(bytes);
    // The heap grows by the whole size in one step and is never trimmed below it. A file's
    // buffer stays a mapping of its own, given back whole when freed.
    mallopt(M_TOP_PAD, static_cast<int>(size < (1u << 30) ? size : (1u << 30)));
    // Both settings stop at 1 GiB because mallopt takes an int.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(size < (1u << 30) ? size : (1u << 30)));
    // Small blocks (a large one would be a mapping of its own) until the heap has to grow, and
    // then grows by the whole pad. volatile: an unused allocation may be left out.
    void* volatile blocks[64] = {};
    // The program break shows when the heap has grown: the loop ends at the first block that moves
    // it. The 64 blocks of 32 KiB ask for 2 MiB at most.
    char* const before = static_cast<char*>(::sbrk(0));
    for (void* volatile& block : blocks)
        if ((block = std::malloc(32u << 10)) == nullptr || static_cast<char*>(::sbrk(0)) != before) break;
    char* const end = static_cast<char*>(::sbrk(0));
    constexpr uintptr_t kHuge = 2u << 20;
    // Rounded up to a 2 MiB boundary, where a huge page can begin: 0x1234567 becomes 0x1400000.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(end) - size + kHuge - 1) & ~(kHuge - 1);
    if (first < reinterpret_cast<uintptr_t>(end))
        ::madvise(reinterpret_cast<void*>(first), reinterpret_cast<uintptr_t>(end) - first, MADV_HUGEPAGE);
    // Slots the loop did not reach are null, which free accepts. The trim threshold set above
    // keeps the grown heap in place.
    for (void* block : blocks) std::free(block);
#else
    (void)bytes;
#endif
}

void ReturnFreeHeap() {
#if defined(__GLIBC__)
    static bool s_returned = false;
    // Only the first call can trim, and only when PrepareHeap has acted before it.
    if (g_heapPrepared && !s_returned) ::malloc_trim(0);
    s_returned = true;
#endif
}

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

namespace {

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the rule of a shared directory lets a save by this process use the entry at path
// (followed when a link, replaced when a regular file); true when it cannot be told.
bool AllowedInItsDirectory(const std::string& path, const struct stat& entry,
                           bool (*rule)(uint64_t, uint64_t, uint32_t, uint64_t)) {
    struct stat directory;
    return ::stat(ParentOf(path).c_str(), &directory) != 0 ||
           rule(entry.st_uid, directory.st_uid, directory.st_mode, ::geteuid());
}

bool WriteAll(int fd, const char* pBytes, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, pBytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteInPlaceUnlessRegular(const std::string& path, const ByteSource& source, bool* pWritten) {
    *pWritten = false;
    struct stat directory;
    const bool bShared = ::stat(ParentOf(path).c_str(), &directory) == 0 && (directory.st_mode & S_ISVTX) != 0 &&
                         (directory.st_mode & S_IWOTH) != 0;
    // Never created, never truncated: a regular file opened here is closed untouched.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (bShared ? O_NOFOLLOW : 0));
    if (fd < 0) return true;
    struct stat status;
    if (::fstat(fd, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return true;
    }
    *pWritten = true;
    bool bDone = source([fd](const char* pBytes, size_t size) { return WriteAll(fd, pBytes, size); });
    const int error = errno;
    if (::close(fd) != 0 && bDone && errno != EINTR) return false;
    errno = error;
    return bDone;
}

// Judges the entry itself first, by lstat, and then, for a link, the file it leads to. A path with
// nothing there gives no reason to refuse.
std::string RefusedInSharedDirectory(const std::string& path) {
    struct stat entry;
    if (::lstat(path.c_str(), &entry) != 0) return "";
    if (S_ISLNK(entry.st_mode)) {
        if (!AllowedInItsDirectory(path, entry, &stringloader::format::MayFollowLink))
            return "permission denied: the symbolic link is another user's, in a sticky directory that anyone may "
                   "write, so it is not followed";
        // realpath resolves the whole chain, so the call below gets a path that is no longer a
        // link. A link that leads nowhere gives null and is not refused.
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

ConsoleInput ReadConsoleText(std::string* pText) {
    pText->clear();
    return ConsoleInput::NoConsole;
}

std::FILE* OpenFile(const std::string& path, const char* pMode) { return std::fopen(path.c_str(), pMode); }

bool MakePrivateDirectory(const std::string& base, std::string* pPath) {
    std::string pattern = base + (base.empty() || base.back() != '/' ? "/" : "") + "strtable-XXXXXX";
    // Held: a signal between the two steps still finds the directory.
    HeldSignals held;
    // mkdtemp creates the directory with mode 0700 and writes its name over the X's, so pattern is
    // the real path from here on.
    if (::mkdtemp(&pattern[0]) == nullptr) return false;
    RegisterTemporary(pattern);
    *pPath = pattern;
    return true;
}

bool MakeTemporaryFile(std::string* pPath) {
    // An unset or empty TMPDIR means /tmp.
    const char* pDirectory = std::getenv("TMPDIR");
    std::string pattern =
        std::string(pDirectory != nullptr && *pDirectory != '\0' ? pDirectory : "/tmp") + "/strtable-XXXXXX";
    // Held: a signal between the two steps still finds the file.
    HeldSignals held;
    // mkostemp creates the file with mode 0600. Only its name is wanted, so the descriptor is
    // closed again.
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
    // O_EXCL makes the open fail when the name is taken, even by a link that leads nowhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* pFile = ::fdopen(fd, "wb");
    // Without a stream nothing else would close the descriptor; with one, fclose closes both.
    if (pFile == nullptr) ::close(fd);
    return pFile;
}

}  // namespace strtable
