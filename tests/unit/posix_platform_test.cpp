/*
 * Drives the POSIX implementation of the platform table with Windows-style arguments and checks
 * the results, the last error and what is left on disk. Small wrappers fill in the arguments the
 * tests do not vary, and the handles they return go back to the same table to be read, written and
 * closed. Tests on the fixture run inside a temporary directory that is also the current one, so
 * relative names reach its files. The last error has to be read before another table call can
 * change it. Checks that need another user or a process limit run through helpers that hand back a
 * number, 0 for success.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "call_table_checks.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "posix_test_support.h"
#include "temp_directory.h"
#include "test_support.h"

using namespace platform;

namespace {

// One conversion and its outcome. The error counts only when the result is 0; the output bytes and
// the used-default flag are compared only when it is not.
struct SConversion {
    const char* m_pLabel;
    WString m_wide;
    int m_nUnits;       // -1: up to and with the terminator
    int m_nBytes;       // output room; 0 asks for the size
    int m_result;
    std::string m_out;
    DWORD m_error;      // when m_result is 0
    BOOL m_bUsedDefault;
};

// A count of -1 relies on the terminator that c_str() supplies. With no default given, the tests
// expect "?" for a unit that can't be converted.
int Convert(const WString& wide, int nUnits, char* pOut, int nBytes, BOOL* pUsed, const char* pDefault = nullptr) {
    return Table().WideCharToMultiByte(kCodePageAnsi, kNoBestFitChars, wide.c_str(), nUnits, pOut, nBytes, pDefault,
                                       pUsed);
}

HANDLE OpenW(const WString& name, DWORD access = kGenericRead, DWORD disposition = kOpenExisting) {
    return Table().CreateFileW(name.c_str(), access, kFileShareRead, nullptr, disposition, kFileAttributeNormal, nullptr);
}
HANDLE OpenA(const std::string& name, DWORD access = kGenericRead, DWORD disposition = kOpenExisting) {
    return Table().CreateFileA(name.c_str(), access, kFileShareRead, nullptr, disposition, kFileAttributeNormal, nullptr);
}

// One read of at most 256 bytes, enough for the short contents used here. A failure comes back as
// text, so it shows up in the comparison.
std::string ReadAll(HANDLE h) {
    char buffer[256];
    DWORD n = 0;
    if (!Table().ReadFile(h, buffer, sizeof buffer, &n, nullptr)) return "<failed>";
    return std::string(buffer, n);
}

class PosixPlatform : public ::testing::Test {
protected:
    CTempDirectory m_dir;
    // Has to stay below m_dir: members are built in order, and this one needs the directory's
    // path. It is also destroyed first, before the directory object.
    CWorkingDirectory m_cwd{m_dir.Path()};
};

}  // namespace

TEST(PosixPlatformVersion, ReportsTheNTFamily) {
    SOsVersionInfo info = {};
    // The size field tells the call which layout it was handed, so it must be filled in before the
    // call.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(Table().GetVersionExW(&info));
    EXPECT_EQ(kPlatformNT, info.dwPlatformId);
    EXPECT_EQ(sizeof info, info.dwOSVersionInfoSize);

    // A plain byte array holds the longer layout; only the size written into its first field sets
    // it apart from the short one.
    uint8_t extended[284] = {};
    reinterpret_cast<SOsVersionInfo*>(extended)->dwOSVersionInfoSize = sizeof extended;
    EXPECT_TRUE(Table().GetVersionExW(reinterpret_cast<SOsVersionInfo*>(extended)));
    EXPECT_EQ(1, extended[282]);  // a workstation

    // Matches neither of the two sizes accepted above, so the call must refuse instead of filling
    // in part of the structure.
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(Table().GetVersionExW(&info));
    EXPECT_EQ(kErrorInsufficientBuffer, GetLastError());
}

TEST(PosixPlatformCodePage, ConvertsToUtf8TheWindowsWay) {
    const SLWCHAR kLoneHigh = 0xD800, kLoneLow = 0xDC00;
    const WString pair = {0xD83D, 0xDE00};  // U+1F600
    // U+00E9 takes two bytes and U+4E2D three, hence the result 5. The pair D83D DE00 is one
    // character of four bytes, but with a count of 1 only its first half is seen and it becomes
    // "?". "abc" with its terminator needs 4 bytes: room for 4 is enough, while room for 3 gives 0
    // and an error, not a shortened text.
    const SConversion cases[] = {
        {"ascii with terminator", W("abc"), -1, 16, 4, std::string("abc\0", 4), 0, 0},
        {"counted, no terminator", W("abc"), 2, 16, 2, "ab", 0, 0},
        {"size query", W("abc"), -1, 0, 4, "", 0, 0},
        {"two and three bytes", WString{0xE9, 0x4E2D}, 2, 16, 5, "\xC3\xA9\xE4\xB8\xAD", 0, 0},
        {"surrogate pair", pair, 2, 16, 4, "\xF0\x9F\x98\x80", 0, 0},
        {"lone high surrogate", WString{'a', kLoneHigh, 'b'}, 3, 16, 3, "a?b", 0, 1},
        {"lone low surrogate", WString{kLoneLow, 'b'}, 2, 16, 2, "?b", 0, 1},
        {"pair cut by the count", pair, 1, 16, 1, "?", 0, 1},
        {"exact fit", W("abc"), -1, 4, 4, std::string("abc\0", 4), 0, 0},
        {"one byte short", W("abc"), -1, 3, 0, "", kErrorInsufficientBuffer, 0},
        {"no units", W("abc"), 0, 16, 0, "", kErrorInvalidParameter, 0},
        {"count below -1", W("abc"), -2, 16, 0, "", kErrorInvalidParameter, 0},
    };
    for (const SConversion& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        char out[16] = {};
        // Neither 0 nor 1, so a call that forgets to set the flag is noticed.
        BOOL used = 7;
        SetLastError(0);
        // Room for 0 bytes goes with a null buffer: the call then only reports the size needed.
        const int result = Convert(c.m_wide, c.m_nUnits, c.m_nBytes == 0 ? nullptr : out, c.m_nBytes, &used);
        EXPECT_EQ(c.m_result, result);
        if (result == 0) {
            EXPECT_EQ(c.m_error, GetLastError());
            // After a failure neither the buffer nor the flag is compared.
            continue;
        }
        if (c.m_nBytes != 0) {
            // Built with the returned length, so a terminator that was converted is compared as
            // well.
            EXPECT_EQ(c.m_out, std::string(out, result));
        }
        EXPECT_EQ(c.m_bUsedDefault, used);
    }
}

TEST(PosixPlatformCodePage, RefusesWhatWindowsRefuses) {
    const WString text = W("abc");
    char out[16];
    struct SCase {
        const char* m_pLabel;
        unsigned m_codePage;
        DWORD m_flags;
        const char* m_pOut;
        int m_nBytes;
        const char* m_pDefault;
        DWORD m_error;
    } cases[] = {
        {"other code page", 437, 0, out, 16, nullptr, kErrorInvalidParameter},
        {"unknown flag", kCodePageAnsi, 0x1, out, 16, nullptr, kErrorInvalidFlags},
        {"negative room", kCodePageAnsi, 0, out, -1, nullptr, kErrorInvalidParameter},
        {"room without buffer", kCodePageAnsi, 0, nullptr, 16, nullptr, kErrorInvalidParameter},
        {"two-byte default", kCodePageAnsi, 0, out, 16, "ab", kErrorInvalidParameter},
        {"non-ASCII default", kCodePageAnsi, 0, out, 16, "\xC3", kErrorInvalidParameter},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        // The cast only takes away the const that the table's field added; the buffer behind it is
        // an ordinary writable array.
        EXPECT_EQ(0, Table().WideCharToMultiByte(c.m_codePage, c.m_flags, text.c_str(), -1, const_cast<char*>(c.m_pOut),
                                                 c.m_nBytes, c.m_pDefault, nullptr));
        EXPECT_EQ(c.m_error, GetLastError());
    }
    BOOL used = 0;
    // The lone low surrogate becomes the caller's own default character instead of "?", so two
    // units give the two bytes "_x".
    EXPECT_EQ(2, Convert(WString{0xDFFF, 'x'}, 2, out, 16, &used, "_"));
    EXPECT_EQ("_x", std::string(out, 2));
}

TEST_F(PosixPlatform, NamesMapBackslashesAndKeepDrivePrefixes) {
    m_dir.Put("sub/a.txt", "sub");
    // Makes a folder literally named "C:" in the temporary directory. The drive prefix stays part
    // of the path, so C:\x\a.txt is found as the relative name C:/x/a.txt.
    m_dir.Put("C:/x/a.txt", "drive");
    // These bytes are U+4E2D in UTF-8, the name the wide call below has to arrive at.
    m_dir.Put("\xE4\xB8\xAD.txt", "wide");
    struct SCase {
        WString m_name;
        std::string m_expect;
    } cases[] = {
        {W("sub\\a.txt"), "sub"},
        {W("sub/a.txt"), "sub"},
        {W("C:\\x\\a.txt"), "drive"},
        {WString{0x4E2D, '.', 't', 'x', 't'}, "wide"},
    };
    for (const SCase& c : cases) {
        HANDLE h = OpenW(c.m_name);
        ASSERT_NE(InvalidHandle(), h) << c.m_expect;
        EXPECT_EQ(c.m_expect, ReadAll(h));
        EXPECT_TRUE(Table().CloseHandle(h));
    }
    HANDLE h = OpenA("C:\\x\\a.txt");
    ASSERT_NE(InvalidHandle(), h);
    EXPECT_EQ("drive", ReadAll(h));
    Table().CloseHandle(h);
}

TEST_F(PosixPlatform, RefusedNamesOpenNothing) {
    // Decoys at every name a lossy conversion or a wildcard could reach.
    for (const char* pDecoy : {"a?b", "a*b", "axb", "a\xEF\xBF\xBD" "b"}) m_dir.Put(pDecoy, "decoy");
    struct SCase {
        const char* m_pLabel;
        WString m_wide;
        std::string m_narrow;  // empty: the wide name only
        DWORD m_error;
    } cases[] = {
        {"question mark", W("a?b"), "a?b", kErrorInvalidName},
        {"asterisk", W("a*b"), "a*b", kErrorInvalidName},
        {"lone high surrogate", WString{'a', 0xD800, 'b'}, "", kErrorInvalidName},
        {"lone low surrogate", WString{'a', 0xDC00, 'b'}, "", kErrorInvalidName},
        {"ill-formed UTF-8", WString(), "a\xFF" "b", kErrorInvalidName},
        {"encoded surrogate", WString(), "a\xED\xA0\x80" "b", kErrorInvalidName},
        {"overlong", WString(), "a\xC0\xAF" "b", kErrorInvalidName},
        {"empty", W(""), "", kErrorPathNotFound},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        // Opening would reveal a decoy, while creating would empty one or add a file, so both ways
        // are tried for each name.
        for (DWORD disposition : {kOpenExisting, kCreateAlways}) {
            // An empty wide name normally means the case has only a narrow form. The case labelled
            // "empty" is the exception: there the empty name is itself the input.
            if (!c.m_wide.empty() || std::string(c.m_pLabel) == "empty") {
                EXPECT_EQ(InvalidHandle(), OpenW(c.m_wide, kGenericRead | kGenericWrite, disposition));
                EXPECT_EQ(c.m_error, GetLastError());
            }
            if (!c.m_narrow.empty()) {
                EXPECT_EQ(InvalidHandle(), OpenA(c.m_narrow, kGenericRead | kGenericWrite, disposition));
                EXPECT_EQ(c.m_error, GetLastError());
            }
        }
    }
    // The last decoy holds U+FFFD, the usual replacement for ill-formed input. A converter that
    // substituted it instead of refusing would have reached that file.
    for (const char* pDecoy : {"a?b", "a*b", "axb", "a\xEF\xBF\xBD" "b"}) EXPECT_EQ("decoy", m_dir.Get(pDecoy));
    // Still just the four decoys: no refused name created a file.
    EXPECT_EQ(4u, m_dir.Entries().size());
}

TEST_F(PosixPlatform, OpenFailuresCarryWindowsErrors) {
    m_dir.Put("file.txt", "x");
    fs::create_directory(m_dir / "folder");
    // The same failure has to give the code a Windows caller tests for: a missing last part is
    // "file not found", while a file used as a folder is "path not found".
    struct SCase {
        const char* m_pLabel;
        const char* m_pName;
        DWORD m_access;
        DWORD m_disposition;
        DWORD m_error;
    } cases[] = {
        {"missing file", "missing.txt", kGenericRead, kOpenExisting, kErrorFileNotFound},
        {"file as a folder", "file.txt\\x", kGenericRead, kOpenExisting, kErrorPathNotFound},
        {"folder for reading", "folder", kGenericRead, kOpenExisting, kErrorAccessDenied},
        {"folder for writing", "folder", kGenericWrite, kCreateAlways, kErrorAccessDenied},
        {"new file that exists", "file.txt", kGenericWrite, kCreateNew, kErrorFileExists},
        {"unknown disposition", "file.txt", kGenericRead, 9, kErrorInvalidParameter},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        EXPECT_EQ(InvalidHandle(), OpenA(c.m_pName, c.m_access, c.m_disposition));
        EXPECT_EQ(c.m_error, GetLastError());
    }
    // CREATE_ALWAYS truncates and says so.
    HANDLE h = OpenA("file.txt", kGenericWrite, kCreateAlways);
    ASSERT_NE(InvalidHandle(), h);
    EXPECT_EQ(kErrorAlreadyExists, GetLastError());
    Table().CloseHandle(h);
    EXPECT_EQ("", m_dir.Get("file.txt"));
    h = OpenA("fresh.txt", kGenericWrite, kCreateAlways);
    ASSERT_NE(InvalidHandle(), h);
    // A file that is really new must report success, so the "already exists" of the open before
    // must not show through.
    EXPECT_EQ(kErrorSuccess, GetLastError());
    Table().CloseHandle(h);

    // Mode 0 does not stop root, so the open is tried as an unprivileged user; otherwise the check
    // would mean nothing in a run as root.
    ASSERT_EQ(0, ::chmod((m_dir / "fresh.txt").c_str(), 0));
    const std::string path = (m_dir / "fresh.txt").string();
    const int status = RunUnprivileged([&] {
        const HANDLE hDenied = OpenA(path);
        return hDenied == InvalidHandle() && GetLastError() == kErrorAccessDenied ? 0 : 1;
    });
    EXPECT_EQ(0, status) << "an unreadable file opens or reports another error";
}

TEST_F(PosixPlatform, HandlesAreCloseOnExecAndNeverNull) {
    m_dir.Put("file.txt", "x");
    HANDLE h = OpenA("file.txt");
    ASSERT_NE(InvalidHandle(), h);
    EXPECT_NE(nullptr, h);
    // A handle is the descriptor plus one. Descriptor 0 thus becomes 1 and not null, and the tests
    // subtract one to get back to the descriptor.
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(h) - 1);
    EXPECT_NE(0, ::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(Table().CloseHandle(h));

    // Nothing may be opened between the close above and this loop: the system could give out the
    // same descriptor number again, and the old handle would then name a live file.
    for (HANDLE bad : {InvalidHandle(), h}) {  // h is closed by now
        // The counts start at 5 so that the zero expected after the failed read must have been
        // written by the call.
        DWORD n = 5, high = 5;
        char byte = 0;
        EXPECT_EQ(kInvalidFileSize, Table().GetFileSize(bad, &high));
        EXPECT_EQ(kErrorInvalidHandle, GetLastError());
        EXPECT_FALSE(Table().ReadFile(bad, &byte, 1, &n, nullptr));
        EXPECT_EQ(0u, n);
        EXPECT_FALSE(Table().WriteFile(bad, &byte, 1, &n, nullptr));
        EXPECT_FALSE(Table().CloseHandle(bad));
        EXPECT_EQ(kErrorInvalidHandle, GetLastError());
    }
}

TEST_F(PosixPlatform, SizesCarryTheirHighPartAndReadsTheRealCount) {
    m_dir.Put("five.txt", "12345");
    HANDLE h = OpenA("five.txt", kGenericRead | kGenericWrite);
    ASSERT_NE(InvalidHandle(), h);
    DWORD high = 9;
    EXPECT_EQ(5u, Table().GetFileSize(h, &high));
    EXPECT_EQ(0u, high);
    char buffer[16];
    DWORD n = 0;
    EXPECT_TRUE(Table().ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // end of file is success
    EXPECT_EQ(5u, n);
    // The last argument only has to be non-null to ask for overlapped reading; the buffer's
    // address does for that.
    EXPECT_FALSE(Table().ReadFile(h, buffer, 1, &n, buffer));  // overlapped is not offered
    EXPECT_EQ(kErrorInvalidParameter, GetLastError());

    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(h) - 1);
    // 2^32 + 5 splits into a low part of 5 and a high part of 1, so a size cut to 32 bits would
    // look just like the small file. A file system that refuses such a length skips the check.
    if (::ftruncate(fd, (off_t(1) << 32) + 5) == 0) {
        EXPECT_EQ(5u, Table().GetFileSize(h, &high));
        EXPECT_EQ(1u, high);
    }
    Table().CloseHandle(h);
}

TEST_F(PosixPlatform, NonRegularFilesNeverBlock) {
    ASSERT_EQ(0, ::mkfifo((m_dir / "fifo").c_str(), 0600));
    HANDLE h = OpenA("fifo");  // no writer: would block without O_NONBLOCK
    ASSERT_NE(InvalidHandle(), h);
    char byte;
    DWORD n = 9;
    // The open succeeds but the read is refused, and the count is still set to 0. Reading a pipe
    // without a writer would otherwise look like an empty file.
    EXPECT_FALSE(Table().ReadFile(h, &byte, 1, &n, nullptr));
    EXPECT_EQ(kErrorNotSupported, GetLastError());
    EXPECT_EQ(0u, n);
    Table().CloseHandle(h);
    // With no reader, a non-blocking open for writing fails at once instead of waiting.
    EXPECT_EQ(InvalidHandle(), OpenA("fifo", kGenericWrite));  // no reader
    EXPECT_EQ(kErrorFileNotFound, GetLastError());
}

TEST_F(PosixPlatform, WritesReportTheRealCountOnAFullDevice) {
    HANDLE h = OpenA("/dev/full", kGenericWrite);
    if (h == InvalidHandle()) GTEST_SKIP() << "no /dev/full";
    const char bytes[4] = {1, 2, 3, 4};
    DWORD n = 9;
    // This device fails each write as if the disk were full, so none of the four bytes may be
    // counted.
    EXPECT_FALSE(Table().WriteFile(h, bytes, sizeof bytes, &n, nullptr));
    EXPECT_EQ(kErrorDiskFull, GetLastError());
    EXPECT_EQ(0u, n);
    EXPECT_FALSE(Table().FlushFileBuffers(h));  // a device without fsync
    Table().CloseHandle(h);
}

TEST_F(PosixPlatform, PartialWritesAreCarriedOnAndTheRealCountReported) {
    // Past the file size limit write() first moves what fits, then fails with EFBIG.
    const int status = RunInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Set in the child, so the test process keeps its own limits. The signal is ignored first
        // because its default action would end the child before write() could report an error. Of
        // the ten bytes four fit; the attempt to write the other six fails, so the call returns
        // false with a count of 4 and "disk full".
        const struct rlimit limit = {4, 4};
        // Each step has its own exit code, so the number in the failed comparison tells which one
        // went wrong.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        const HANDLE h = OpenA("limited.txt", kGenericWrite, kCreateAlways);
        if (h == InvalidHandle()) return 11;
        DWORD n = 0;
        const BOOL bWritten = Table().WriteFile(h, "0123456789", 10, &n, nullptr);
        // Saved before CloseHandle, which could change the last error.
        const DWORD error = GetLastError();
        Table().CloseHandle(h);
        if (bWritten) return 12;
        if (n != 4) return 13;
        return error == kErrorDiskFull ? 0 : 14;
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ("0123", m_dir.Get("limited.txt"));
}

namespace {
// Replacements that do nothing and report success. Their signatures differ, so the table checks
// get one function of each type.
int FsyncNothing(int) { return 0; }
int StatNothing(const char*, struct stat*) { return 0; }
}  // namespace

TEST(PosixSystemCallTable, ReplacesAndRestoresByNameAndRefusesUnknownNames) {
    ExpectTableMachinery(platform::posix::Table(), &platform::posix::SCalls::Fsync, &FsyncNothing, &StatNothing,
                         &platform::posix::Restore, &platform::posix::RestoreAll);
}
