/*
 * Carries the tool's file, lock, console and error handling to the Windows API, converting UTF-8
 * paths to UTF-16 for the wide calls. Temporaries made here are entered in a fixed table, and the
 * exit paths here go through that table before they end the process. HeldSignals brackets work an
 * interrupt must not cut: meanwhile the console handler only sets a flag, and the last hold to end
 * acts on it. TableLock keeps two processes from editing one table at once. The functions that put
 * a failure into words read the thread's last error, so they must run before another API call
 * replaces it.
 */
#include "system/system.h"

#include "system/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "StringLoader.h"
#include "device_names.h"

namespace strtable {

namespace {

// Fixed storage: the console's handler thread may not allocate.
constexpr size_t kMaxTemporaries = 4;
constexpr size_t kMaxPathUnits = 4096;
// A nonzero used means path holds a complete, terminated name; a zero one marks a free slot,
// whatever text is left in it.
struct Temporary {
    volatile LONG used;
    wchar_t path[kMaxPathUnits];
};
Temporary g_temporaries[kMaxTemporaries];

// A console interrupt arrives on a thread of its own; while a save is held it is ignored and
// remembered, then acted on.
volatile LONG g_held = 0;
// Never reset, since the hold that finds it set ends the process.
volatile LONG g_pending = 0;

// What an interrupt says before the process ends.
std::string g_saying;

// A name the library refuses with ERROR_BAD_DEVICE, and the tool before it.
const char kReservedName[] = "a device name Windows reserves";

// Files were registered after their directories, so they go first.
void RemoveTemporaries() {
    // The test compares before it decrements, so the unsigned index runs 3, 2, 1, 0 and stops.
    for (size_t i = kMaxTemporaries; i-- > 0;) {
        // DeleteFileW fails on a directory, and the same entry is then tried as one.
        // RemoveDirectoryW takes only an empty directory, hence the order.
        if (g_temporaries[i].used && !DeleteFileW(g_temporaries[i].path)) RemoveDirectoryW(g_temporaries[i].path);
    }
}

// TRUE means the event is put off and the process lives on; FALSE means the temporaries have been
// dealt with and ending the process is left to the caller.
BOOL HandleEvent() {
    if (g_held > 0) {
        g_pending = 1;
        return TRUE;
    }
    RemoveTemporaries();
    return FALSE;
}

BOOL WINAPI OnConsoleEvent(DWORD) {
    if (HandleEvent()) return TRUE;
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The first call measures, the second fills. The length is passed explicitly, so no terminator is
// counted: the two bytes of "é" give one unit. Empty input makes the API return 0 and yields an
// empty string.
std::wstring Wide(const std::string& utf8) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes > 0 ? static_cast<size_t>(bytes) : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace

// ExitProcess does not unwind the stack: destructors of live locals do not run, and the system
// closes their handles.
void ExitRemovingTemporaries(int status) {
    RemoveTemporaries();
    ExitProcess(static_cast<UINT>(status));
}

void RemoveTemporariesOnSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

// Gives the handler's decision without ending the process; nonzero means the event was put off.
int HandleConsoleEvent(unsigned long) { return HandleEvent(); }

// A path that is too long, or that finds all four slots taken, is left out without a report, so an
// interrupt would not remove it.
void RegisterTemporary(const std::string& path) {
    const std::wstring wide = Wide(path);
    // The terminator needs a unit too: 4095 units fit, 4096 do not.
    if (wide.size() >= kMaxPathUnits) return;
    HeldSignals held;
    for (Temporary& t : g_temporaries) {
        if (t.used) continue;
        std::memcpy(t.path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        // Set after the copy, because a set flag vouches for the whole path.
        t.used = 1;
        return;
    }
}

// Frees the slot and leaves the file alone. The match is exact, unit by unit, so the path must be
// spelled as it was registered; duplicates are all freed.
void ForgetTemporary(const std::string& path) {
    const std::wstring wide = Wide(path);
    HeldSignals held;
    for (Temporary& t : g_temporaries)
        if (t.used && wide == t.path) t.used = 0;
}

// Only the end of a hold prints this line; an interrupt that arrives with nothing held ends the
// process without it.
void SayOnSignal(const std::string& line) { g_saying = line; }

HeldSignals::HeldSignals() { InterlockedIncrement(&g_held); }

HeldSignals::~HeldSignals() {
    // Holds nest: with two alive, the inner one takes the count from 2 to 1 and returns, and only
    // the outer one reaches 0 and looks at the flag.
    if (InterlockedDecrement(&g_held) != 0 || !g_pending) return;
    RemoveTemporaries();
    std::fputs(g_saying.c_str(), stderr);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

namespace {

unsigned g_editWaitSeconds = kDefaultEditWaitSeconds;

// Where the holder's process id stands in the lock file, outside the locked byte, which the
// system keeps from being read.
constexpr DWORD kHolderOffset = 16;

}  // namespace

void SetEditWaitSeconds(unsigned seconds) { g_editWaitSeconds = seconds; }
unsigned EditWaitSeconds() { return g_editWaitSeconds; }
// GetConsoleMode succeeds only on a console handle, so output redirected to a file or a pipe gives
// false.
bool ErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// A table that another handle holds open cannot be replaced here, so the lock is on a file of
// its own beside the table, which stays; opening it for writing takes the right to write there.
TableLock::TableLock(const std::string& path, void (*onLongWait)(const std::string&, long),
                     const std::string& subject)
    : m_handle(INVALID_HANDLE_VALUE) {
    // Either separator counts: "dir\a.bin" has its last one at 3 and gives "dir\.a.bin.lock"; a
    // bare "a.bin" gives ".a.bin.lock".
    const size_t slash = path.find_last_of("\\/");
    const std::string lockPath = slash == std::string::npos ? "." + path + ".lock"
                                                            : path.substr(0, slash + 1) + "." + path.substr(slash + 1) +
                                                                  ".lock";
    // Without a table there is nothing to lock, and returning here keeps a stray lock file from
    // being created.
    if (GetFileAttributesW(Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return;
    // Everything is shared so that waiting processes can open the file as well; the exclusion
    // comes from LockFileEx alone.
    HANDLE handle = CreateFileW(Wide(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    // GetTickCount wraps after 49 days; the difference of two readings does not.
    const DWORD start = GetTickCount();
    bool said = false;
    for (;;) {
        OVERLAPPED whole = {};
        // Locks the single byte at offset 0. Failing at once instead of blocking lets the loop
        // check the time limit and report the wait.
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) break;
        // Only a lock held elsewhere is worth waiting for. Other errors leave the object without a
        // lock and with m_bTimedOut untouched.
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            CloseHandle(handle);
            return;
        }
        DWORD pid = 0, got = 0;
        OVERLAPPED at = {};
        at.Offset = kHolderOffset;
        // A short read means no holder has written its id yet; m_holder then keeps its earlier
        // value.
        if (ReadFile(handle, &pid, sizeof pid, &got, &at) && got == sizeof pid) m_holder = static_cast<long>(pid);
        const DWORD waited = GetTickCount() - start;
        // With a limit of 0 the first refusal already times out. This test precedes the message,
        // so a limit of 1 second or less never calls onLongWait.
        if (waited >= 1000ull * g_editWaitSeconds) {
            m_bTimedOut = true;
            CloseHandle(handle);
            return;
        }
        if (!said && waited >= 1000 && onLongWait != nullptr) {
            said = true;
            onLongWait(subject, m_holder);
        }
        Sleep(20);
    }
    // Written only once the lock is won, for waiters to read. The result is not checked, as the
    // lock does not depend on it.
    const DWORD pid = GetCurrentProcessId();
    DWORD written = 0;
    OVERLAPPED at = {};
    at.Offset = kHolderOffset;
    WriteFile(handle, &pid, sizeof pid, &written, &at);
    // From here the destructor owns the handle; on the early returns the member stays
    // INVALID_HANDLE_VALUE.
    m_handle = handle;
}

TableLock::~TableLock() {
    // Closing the handle also releases the byte lock.
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(static_cast<HANDLE>(m_handle));
}

void ClearLastError() { SetLastError(0); }

// An empty result means the error has no wording of its own here.
std::string LastErrorCause() {
    switch (GetLastError()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "no space left on the device";
        case ERROR_FILENAME_EXCED_RANGE: return "the name is too long for the file system";
        case ERROR_WRITE_PROTECT: return "the device is write-protected";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return "out of memory";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return "another program has the file open";
        case ERROR_NO_UNICODE_TRANSLATION:
            return "the name holds a character outside the ANSI code page, by which Windows 95, 98 and Me open files";
        case ERROR_BAD_DEVICE: return kReservedName;
        default: return std::string();
    }
}

bool LastErrorIsOutOfMemory() {
    const DWORD error = GetLastError();
    return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
}

std::string LastErrorWords() {
    const DWORD error = GetLastError();
    if (error == 0) return std::string();
    char* pText = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer, so it must be released with LocalFree.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<char*>(&pText), 0, nullptr);
    // An error without a system message becomes its number, as in "error 1234". System messages
    // usually end in a period and a line break, which the loop below strips.
    std::string words = length > 0 && pText != nullptr ? std::string(pText, length) : "error " + std::to_string(error);
    if (pText != nullptr) LocalFree(pText);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
    return words;
}

void PrepareHeap(uint64_t) {}
void ReturnFreeHeap() {}

// Mode 2 asks for writing. The call looks at the read-only attribute and not at access lists, so
// true does not promise that an open will succeed.
bool MayWrite(const std::string& path) { return _waccess(Wide(path).c_str(), 2) == 0; }

std::FILE* OpenFile(const std::string& path, const char* pMode) {
    return _wfopen(Wide(path).c_str(), Wide(pMode).c_str());
}

bool MakePrivateDirectory(const std::string& base, std::string* pPath) {
    // The name need not be unguessable: CreateDirectoryW fails on a name that is taken.
    const unsigned seed = static_cast<unsigned>(GetTickCount() ^ (GetCurrentProcessId() << 20));
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "strtable-%08x", seed + attempt * 7919u);
        // Adds a separator only where base lacks one; an empty base gives a name relative to the
        // current directory.
        const std::string path = base + (base.empty() || base.back() == '\\' || base.back() == '/' ? "" : "\\") + name;
        if (CreateDirectoryW(Wide(path).c_str(), nullptr)) {
            *pPath = path;
            RegisterTemporary(path);
            return true;
        }
        // Only a taken name is worth another attempt; a missing base, for one, would fail under
        // every name.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool MakeTemporaryFile(std::string* pPath) {
    wchar_t directory[MAX_PATH + 1], name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
    // GetTempPathW returns the size it needs when the buffer is too small, hence the upper check.
    // GetTempFileNameW with 0 picks a unique name and creates the file, so the path handed back
    // already exists.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(directory, L"stt", 0, name) == 0) return false;
    const std::string utf8 = Utf8(name);
    *pPath = utf8;
    RegisterTemporary(utf8);
    return true;
}

// Deleted before it is forgotten, so an interrupt between the two steps still finds it registered.
void RemoveTemporaryFile(const std::string& path) {
    DeleteFileW(Wide(path).c_str());
    ForgetTemporary(path);
}

std::FILE* CreateNewFile(const std::string& path) {
    // _O_EXCL makes the open fail if the name exists, so an existing file is never truncated.
    const int fd = _wopen(Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* pFile = _fdopen(fd, "wb");
    // The stream owns the descriptor only once _fdopen succeeds; until then it must be closed
    // here.
    if (pFile == nullptr) _close(fd);
    return pFile;
}

std::string NoWriteReason(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the read-only test, so it is ruled
    // out first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return "permission denied (read-only)";
    return "permission denied";
}

// A replace needs the file's deletion, so an open without deletion sharing blocks it as surely
// as one without read sharing blocks a read: the probe asks for that and shares everything.
std::string InUseReason(const std::string& path) {
    // The probe is made while another failure is being explained, so errno is put back afterwards.
    const int savedErrno = errno;
    HANDLE hFile = CreateFileW(Wide(path).c_str(), GENERIC_READ | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read before CloseHandle, which may change the last error.
    const DWORD error = hFile == INVALID_HANDLE_VALUE ? GetLastError() : NO_ERROR;
    if (hFile != INVALID_HANDLE_VALUE) CloseHandle(hFile);
    errno = savedErrno;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return "another program has the file open";
    return std::string();
}

std::string MissingSystemSupportReason() {
    if (CStringLoader::GetOSFlatformID() != 0xFFFFFFFFu) return std::string();
    return "the library cannot ask the Windows version: on Windows 95, 98 and Me it needs the Microsoft "
           "Layer for Unicode (unicows.dll) beside the program or in the system folder";
}

std::string ReservedNameReason(const std::string& path) {
    const std::wstring wide = Wide(path);
    return stringloader::format::IsReservedDeviceName(wide.c_str(), wide.size()) ? kReservedName : std::string();
}

std::string SystemPath(std::string path) { return path; }

bool TakesVerbatimPrefix() { return true; }

std::string LongPathOf(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD units = GetLongPathNameW(wide.c_str(), nullptr, 0);
    if (units == 0) return std::string();
    std::wstring longPath(units, L'\0');
    const DWORD length = GetLongPathNameW(wide.c_str(), &longPath[0], units);
    // The measuring call counts the terminator and the filling call does not: a 10-unit path gives
    // 11, then 10. A length of units or more means the path grew in between.
    if (length == 0 || length >= units) return std::string();
    longPath.resize(length);
    return Utf8(longPath);
}

// A save replaces a link on Windows rather than following it.
std::string RefusedInSharedDirectory(const std::string&) { return ""; }

// A device name (NUL, CON) has no temporary sibling either, but Windows has never written one in
// place here: the replace says why it fails.
bool WriteInPlaceUnlessRegular(const std::string&, const ByteSource&, bool* pWritten) {
    *pWritten = false;
    // True with *pWritten false reports no failure and nothing written.
    return true;
}

bool IsTerminal(std::FILE* stream) {
    // _fileno gives a negative value for a stream with no file behind it.
    const int fd = _fileno(stream);
    const HANDLE handle = fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd)) : INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// GetTickCount wraps after 49 days: each wrap seen is carried (the tool has one thread).
uint64_t ClockMilliseconds() {
    static uint64_t s_wraps = 0;
    static DWORD s_last = 0;
    const DWORD now = GetTickCount();
    // A reading below the last one means a wrap: after 4294967290, a reading of 5 returns
    // 4294967301, 11 ms later. Two wraps between calls would count as one, so calls must come more
    // often than every 49 days.
    if (now < s_last) s_wraps += uint64_t{1} << 32;
    s_last = now;
    return s_wraps + now;
}

}  // namespace strtable
