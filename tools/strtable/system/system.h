// The few things the tool needs from the operating system that the C++ library does not give:
// signals, the last error of a failed call, and write permission. One file for each system.
#ifndef STRTABLE_SYSTEM_H
#define STRTABLE_SYSTEM_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace strtable {

// From now on, a signal that ends the process (interrupt, terminate, hang-up, broken pipe) first
// removes the temporary files and directories registered below.
void RemoveTemporariesOnSignals();
void RegisterTemporary(const std::string& path);
void ForgetTemporary(const std::string& path);
// What such a signal says before the process ends, from now on: a save that completed while
// the signal waited is not lost, and the user is told so.
void SayOnSignal(const std::string& line);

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

// While one lives, no other process's lock of the same table file is granted: edits of one
// table, each a load and a save, follow one another instead of losing all but the last. A save
// replaces the file under a new identity, so one that waited checks afterwards that the name
// still stands for the file it locked, and otherwise locks the new one. A table that is not
// there, or that cannot be opened, is not locked: its load or save says why.
class TableLock {
public:
    explicit TableLock(const std::string& path);
    ~TableLock();

private:
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
#if defined(_WIN32)
    void* m_handle;
#else
    int m_fd = -1;
#endif
};

// Clears the system's last error, so that the one a failed call leaves can be told apart.
void ClearLastError();
// The last error in words when it names a cause a person can act on (no space left, the name
// too long, ...); empty otherwise.
std::string LastErrorCause();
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

// A composed path in the form this system's calls take and its messages show: a backslash is
// a directory separator on both, mapped to a slash on POSIX and kept as written on Windows.
std::string SystemPath(std::string path);
// Why a save refuses the symbolic link or the file at path (another user's, in a shared sticky
// directory, as the kernel's fs.protected_symlinks and fs.protected_regular rules have it);
// empty when it is none such.
std::string RefusedInSharedDirectory(const std::string& path);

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

// std::fopen of a UTF-8 path: on Windows through the wide name, since the narrow one is taken in
// the ANSI code page there and a name outside it would never open.
std::FILE* OpenFile(const std::string& path, const char* pMode);

}  // namespace strtable

#endif
