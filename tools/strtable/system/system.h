// The few things the tool needs from the operating system that the C++ library does not give:
// signals, the last error of a failed call, and write permission. One file for each system.
#ifndef STRTABLE_SYSTEM_H
#define STRTABLE_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace strtable {

// A file's new bytes made piece by piece, so that they need not be held whole: the source hands
// each piece to the writer, and fails when it could not make them or the writer refused a piece.
typedef std::function<bool(const char* pBytes, size_t size)> ByteWriter;
typedef std::function<bool(const ByteWriter& write)> ByteSource;

// From now on, a signal that ends the process (interrupt, terminate, hang-up, broken pipe) first
// removes the temporary files and directories registered below.
void RemoveTemporariesOnSignals();
void RegisterTemporary(const std::string& path);
void ForgetTemporary(const std::string& path);
// What such a signal says before the process ends, from now on: a save that completed while
// the signal waited is not lost, and the user is told so.
void SayOnSignal(const std::string& line);
// Removes the temporaries registered above and ends the process at once, with status.
[[noreturn]] void ExitRemovingTemporaries(int status);

// While one lives, those signals wait; one that came meanwhile acts when the last one ends. A
// save in progress then ends with the old table or the new one, and no temporary beside it.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();

private:
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

// While one lives, no other editor's lock of the same table is granted: edits of one table,
// each a load and a save, follow one another instead of losing all but the last. The lock is
// a file of its own beside the table (beside the file a link leads to, where every name of the
// table meets), ".NAME.lock", which only those who may write the table's directory can open
// for writing: a user who may only read the table cannot hold it. It is removed when released;
// one a killed editor left is taken over. A table that is not there is not locked: its load or
// save says why.
class TableLock {
public:
    // Waits at most EditWaitSeconds() for another editor; after a second of waiting, calls
    // onLongWait once with that editor's process id (0 when not known).
    TableLock(const std::string& path, void (*onLongWait)(const std::string& subject, long holder),
              const std::string& subject);
    ~TableLock();
    // Whether the wait ended with the lock still another editor's, and whose it was.
    bool TimedOut() const { return m_bTimedOut; }
    long Holder() const { return m_holder; }

private:
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool m_bTimedOut = false;
    long m_holder = 0;
    std::string m_lockPath;  // empty unless this lock removes the file when released
#if defined(_WIN32)
    void* m_handle;
#else
    int m_fd = -1;
#endif
};
// How long an edit waits for another editor of its table (--wait); 0 fails at once.
constexpr unsigned kDefaultEditWaitSeconds = 30;
void SetEditWaitSeconds(unsigned seconds);
unsigned EditWaitSeconds();
// Whether standard error is a terminal, where a wait is worth telling about.
bool ErrorIsTerminal();

// Clears the system's last error, so that the one a failed call leaves can be told apart.
void ClearLastError();
// The last error in words when it names a cause a person can act on (no space left, the name
// too long, ...); empty otherwise.
std::string LastErrorCause();
// Whether the last error says that memory ran out.
bool LastErrorIsOutOfMemory();
// The last error in the system's own words, whatever it is; empty when there is none.
std::string LastErrorWords();

// Before a load that will fill about this many bytes of heap: asks for them at once, in huge
// pages where the system has them, so the list's many small allocations do not each meet a
// fresh page. Nothing is touched: memory counts only once used.
void PrepareHeap(uint64_t bytes);
// After that load: the file's buffer came from that heap too, and is given back to the system
// with the rest of what is free, so a save's buffer does not come on top of it.
void ReturnFreeHeap();

// Whether this process may write the file or directory at path.
bool MayWrite(const std::string& path);
// Why it may not write the existing file at path: "permission denied", with "(read-only)" where
// the system marks the file so.
std::string NoWriteReason(const std::string& path);
// "another program has the file open" when another process holds the file at path in a way that
// keeps it from being read or replaced; empty otherwise (and always on POSIX, whose locks are
// advisory). Keeps errno.
std::string InUseReason(const std::string& path);
// Why every load and save fails when the library cannot tell the system's version (on the
// Windows 9x family: no Unicode layer); empty while it can.
std::string MissingSystemSupportReason();
// "a device name Windows reserves" when the last component of path names one of the devices
// Windows reserves in every directory (CON, NUL, COM1, aux.txt), which no table can be; empty
// otherwise, and always on POSIX.
std::string ReservedNameReason(const std::string& path);

// A composed path in the form this system's calls take and its messages show: a backslash is
// a directory separator on both, mapped to a slash on POSIX and kept as written on Windows.
std::string SystemPath(std::string path);
// Whether "\\?\" before a path hands it over as written (Windows), its '?' no wildcard.
bool TakesVerbatimPrefix();
// The path of the existing file at path with every short (8.3) alias in it replaced by its long
// name; empty when there is no such file or the system has no aliases (POSIX).
std::string LongPathOf(const std::string& path);
// Why a save refuses the symbolic link or the file at path (another user's, in a shared sticky
// directory, as the kernel's fs.protected_symlinks and fs.protected_regular rules have it);
// empty when it is none such.
std::string RefusedInSharedDirectory(const std::string& path);

// Writes bytes in place to the existing file at path when it is not a regular file (a device, a
// pipe), which has nothing to replace; *pWritten then says so. A regular file, a directory,
// nothing at all or anything that does not open for writing is left to the replace, which says
// why it fails. In a sticky directory anyone may write no link is followed here. False with the
// system's last error set when the write itself fails.
bool WriteInPlaceUnlessRegular(const std::string& path, const ByteSource& source, bool* pWritten);

// A new directory only this user may enter, under a fresh name in base, made in one step so
// that no one can take the name first; registered as a temporary. False with the system's
// last error set.
bool MakePrivateDirectory(const std::string& base, std::string* pPath);
// An empty new file in the temporary directory, only this user's, registered as a temporary;
// and its removal. False with the system's last error set.
bool MakeTemporaryFile(std::string* pPath);
void RemoveTemporaryFile(const std::string& path);
// A new file at path, open for writing in binary; null when anything is there already, a
// symbolic link included.
std::FILE* CreateNewFile(const std::string& path);
// Writes UTF-8 text to standard output or standard error; false when it could not. A Windows
// console is given the text as UTF-16 (WriteConsoleW), which shows every character whatever its
// code page; a pipe, a file and every POSIX stream get the bytes.
bool WriteText(std::FILE* stream, const char* pData, size_t size);
// Whether the stream is a terminal (a console on Windows), where a person watches.
bool IsTerminal(std::FILE* stream);
// Milliseconds on a clock that only goes forward, from some fixed start.
uint64_t ClockMilliseconds();

// Standard input when it is a console: read as UTF-16 (ReadConsoleW), since the console's code
// page cannot hold every character a person types, up to a Ctrl-Z, and given as UTF-8.
// NoConsole when standard input is none (always on POSIX): its bytes are the input then.
// Interrupted when the reading stopped before a Ctrl-Z (Ctrl-C, the console closed): what came
// until then is not the whole input.
enum class ConsoleInput { NoConsole, Read, Interrupted };
ConsoleInput ReadConsoleText(std::string* pText);

// std::fopen of a UTF-8 path: on Windows through the wide name, since the narrow one is taken in
// the ANSI code page there and a name outside it would never open.
std::FILE* OpenFile(const std::string& path, const char* pMode);

}  // namespace strtable

#endif
