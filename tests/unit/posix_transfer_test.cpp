/*
 * Checks how whole-file reads and writes refuse or fail on real files: which errno they leave,
 * what stays in the caller's buffer record, and that the old file survives. Most tests call the
 * loader's read and write variants directly; the last goes through Load and Save, so that it
 * covers the whole path down to the system calls. Hooks on the system call table count calls or
 * make a chosen one fail, and last for the scope that declares them. What would limit the whole
 * test process runs in a forked child.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "posix_call_hook.h"
#include "posix_test_support.h"
#include "table_support.h"
#include "temp_directory.h"
#include "test_support.h"

using platform::posix::SCalls;

namespace {

// Member order matters: the working directory is entered after the temporary directory exists and,
// as members are destroyed in reverse, left before that directory is removed. Bare names such as
// "names.txt" therefore land inside it.
class PosixTransfer : public ::testing::Test {
protected:
    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CWorkingDirectory m_cwd{m_dir.Path()};
};

// The label goes into SCOPED_TRACE, so a failure inside a loop says which pair it came from. The
// read and the write of one pair take the name in different forms, so running both pairs covers
// each form in each direction.
const struct {
    const char* m_pLabel;
    bool (CProbeLoader::*m_pRead)(SMemoryBufferInfo*);
    bool (CProbeLoader::*m_pWrite)(SMemoryBufferInfo*);
} kVariants[] = {
    {"9x: narrow read, wide write", &CProbeLoader::ReadBufferFromFileInWin95, &CProbeLoader::WriteBufferToFileInWin95},
    {"NT: wide read, narrow write", &CProbeLoader::ReadBufferFromFileInWinNT, &CProbeLoader::WriteBufferToFileInWinNT},
};

}  // namespace

TEST_F(PosixTransfer, NamesThatCouldTurnIntoOthersOpenNothing) {
    // Decoys at the name each could become: '?' for a lost unit, U+FFFD, the wildcard's match.
    const char* kDecoys[] = {"a?b.txt", "a\xEF\xBF\xBD" "b.txt", "a*b.txt", "axb.txt"};
    for (const char* pDecoy : kDecoys) m_dir.Put(pDecoy, "decoy");
    // The first two hold half a surrogate pair on its own, a high one and then a low one, which
    // has no valid UTF-8 form. The other two are plain ASCII and are refused for the '?' and the
    // '*'.
    const WString names[] = {
        WString{'a', 0xD800, 'b', '.', 't', 'x', 't'},
        WString{'a', 0xDC00, 'b', '.', 't', 'x', 't'},
        W("a?b.txt"),
        W("a*b.txt"),
    };
    // Nothing is opened or looked up by any of them.
    hook::Override<&SCalls::Open> open;
    hook::Override<&SCalls::Lstat> lstat;
    hook::Override<&SCalls::Stat> stat;
    for (const auto& v : kVariants) {
        for (const WString& name : names) {
            SCOPED_TRACE(v.m_pLabel);
            CProbeLoader loader(name.c_str());
            SMemoryBufferInfo info = {0, 0, nullptr};
            // Cleared before each call, so an EINVAL left by the previous round cannot satisfy the
            // check below.
            errno = 0;
            EXPECT_FALSE((loader.*v.m_pRead)(&info));
            EXPECT_EQ(EINVAL, errno);
            EXPECT_EQ(nullptr, info.pBuffer);
            uint8_t bytes[] = {'n', 'e', 'w'};
            SMemoryBufferInfo out = {0, 3, bytes};
            errno = 0;
            EXPECT_FALSE((loader.*v.m_pWrite)(&out));
            EXPECT_EQ(EINVAL, errno);
        }
    }
    // The counts are unsigned, so a sum of zero means that each of them is zero.
    EXPECT_EQ(0u, open.Calls() + lstat.Calls() + stat.Calls());
    for (const char* pDecoy : kDecoys) EXPECT_EQ("decoy", m_dir.Get(pDecoy));
    // Just the four decoys: no write left a new file or a temporary behind.
    EXPECT_EQ(4u, m_dir.Entries().size());
}

TEST_F(PosixTransfer, FilesOfFourGibibytesOrMoreAreRefusedUnread) {
    const off_t kFourGiB = off_t(1) << 32;
    // Cut to 32 bits, the first two sizes would become 0 and 5 and pass for small files. The
    // third, 4294967295, still fits in 32 bits and is expected to be refused as well.
    for (off_t size : {kFourGiB, kFourGiB + 5, kFourGiB - 1}) {
        const int fd = ::open("huge.txt", O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // Extending with ftruncate stores no data, so the file has its full length without taking
        // up 4 GiB where sparse files are supported.
        const bool bSized = ::ftruncate(fd, size) == 0;
        ::close(fd);
        if (!bSized) GTEST_SKIP() << "no sparse files of 4 GiB here";
        for (const auto& v : kVariants) {
            SCOPED_TRACE(std::string(v.m_pLabel) + " " + std::to_string(size));
            hook::Override<&SCalls::Read> read;
            // One close per refused read shows that the descriptor is released on this path too.
            hook::Override<&SCalls::Close> close;
            CProbeLoader loader(W("huge.txt").c_str());
            // 77 is a marker: finding it afterwards shows that a refused read leaves the caller's
            // size alone.
            SMemoryBufferInfo info = {0, 77, nullptr};
            errno = 0;
            EXPECT_FALSE((loader.*v.m_pRead)(&info));
            EXPECT_EQ(EFBIG, errno);
            EXPECT_EQ(0u, read.Calls());
            EXPECT_EQ(1u, close.Calls());
            EXPECT_EQ(77u, info.nSize);
            EXPECT_EQ(nullptr, info.pBuffer);
        }
    }
}

// The path comes to 3 * 81 + 9 = 252 units but 3 * 241 + 9 = 732 bytes. Each folder name is 240
// bytes, so no single component breaks the 255-byte limit and only the total length is at stake.
TEST_F(PosixTransfer, LongNonAsciiPathNeedsTheWideNameOnly) {
    // Three folders of 80 units, three bytes each in UTF-8: far below 511 units, past 512 bytes.
    std::string relative;
    WString name;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 80; ++k) {
            relative += "\xE4\xB8\xAD";
            name.push_back(0x4E2D);
        }
        relative += "/";
        name.push_back('\\');
    }
    relative += "names.txt";
    name += W("names.txt");
    m_dir.Put(relative, "far away");
    CProbeLoader loader(name.c_str());
    uint8_t bytes[] = {'n', 'e', 'w'};
    SMemoryBufferInfo out = {0, 3, bytes};

    SMemoryBufferInfo info = {0, 0, nullptr};
    EXPECT_TRUE(loader.ReadBufferFromFileInWinNT(&info));
    // The buffer of a successful read belongs to the caller.
    delete[] info.pBuffer;
    EXPECT_TRUE(loader.WriteBufferToFileInWinNT(&out));
    EXPECT_EQ("new", m_dir.Get(relative));
    // Puts the old bytes back after the successful write, so that the last check can tell whether
    // the refused one touched the file.
    m_dir.Put(relative, "far away");

    info = {0, 0, nullptr};
    errno = 0;
    EXPECT_FALSE(loader.ReadBufferFromFileInWin95(&info));
    EXPECT_EQ(ENAMETOOLONG, errno);
    EXPECT_EQ(nullptr, info.pBuffer);
    // The 9x family's write would reach the file by the wide name, but writes no name its read
    // could not open.
    errno = 0;
    EXPECT_FALSE(loader.WriteBufferToFileInWin95(&out));
    EXPECT_EQ(ENAMETOOLONG, errno);
    EXPECT_EQ("far away", m_dir.Get(relative));
}

TEST_F(PosixTransfer, FifoIsNeitherReadNorReplaced) {
    ASSERT_EQ(0, ::mkfifo("names.txt", 0666));
    for (const auto& v : kVariants) {
        SCOPED_TRACE(v.m_pLabel);
        CProbeLoader loader(W("names.txt").c_str());
        SMemoryBufferInfo info = {0, 77, nullptr};
        EXPECT_FALSE((loader.*v.m_pRead)(&info));  // returns: no writer is waited for
        EXPECT_EQ(77u, info.nSize);
        EXPECT_EQ(nullptr, info.pBuffer);
        uint8_t bytes[] = {'n', 'e', 'w'};
        SMemoryBufferInfo out = {0, 3, bytes};
        errno = 0;
        EXPECT_FALSE((loader.*v.m_pWrite)(&out));
        EXPECT_EQ(EACCES, errno);
        // ModeOf uses lstat, so this looks at the entry itself: it is still the FIFO, not a
        // regular file moved over it.
        EXPECT_TRUE(S_ISFIFO(ModeOf("names.txt")));
    }
    EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
}

TEST_F(PosixTransfer, SaveCutShortByTheFileSizeLimitKeepsTheOldFile) {
    m_dir.Put("names.txt", "old");
    for (const auto& v : kVariants) {
        SCOPED_TRACE(v.m_pLabel);
        // A lowered hard limit cannot be raised again without privilege, hence the child. Its exit
        // status names the step that went wrong: 10 for the limit, 11 for a write that succeeded,
        // 12 for another errno.
        const int status = RunInChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            // Of the 20 bytes at most 8 fit, and writing past them fails with EFBIG. With SIGXFSZ
            // not ignored, the signal would kill the child before it could report that.
            const struct rlimit limit = {8, 8};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
            CProbeLoader loader(W("names.txt").c_str());
            uint8_t bytes[20] = {'n', 'e', 'w'};
            SMemoryBufferInfo out = {0, sizeof bytes, bytes};
            errno = 0;
            if ((loader.*v.m_pWrite)(&out)) return 11;
            return errno == EFBIG ? 0 : 12;
        });
        EXPECT_EQ(0, status);
        EXPECT_EQ("old", m_dir.Get("names.txt"));
        EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
    }
}

// A caller of Load or Save reads why it failed in errno: the failed call's, whatever the
// clean-up after it met (a second failure among them).
TEST_F(PosixTransfer, FailedLoadOrSaveLeavesTheFailedCallsErrno) {
    const struct SCase {
        bool m_bSave;
        const char* m_pCall;  // fails on its nth call with m_error
        unsigned m_n;
        int m_error;
        const char* m_pCleanUp;  // then fails on every call with EBUSY (none above does), or null
    } cases[] = {
        {false, "open", 1, EACCES, nullptr},
        {false, "open", 1, EMFILE, nullptr},
        {false, "fstat", 1, EIO, "close"},
        {false, "read", 1, EIO, nullptr},
        {false, "read", 1, EIO, "close"},
        {true, "lstat", 1, ELOOP, nullptr},
        {true, "open", 1, EACCES, nullptr},  // the old file, opened to check it may be written
        {true, "open", 2, ENOSPC, "close"},   // the temporary file
        {true, "fcntl", 1, EMFILE, "unlink"},
        {true, "fsetxattr", 1, EDQUOT, "unlink"},
        {true, "write", 1, ENOSPC, "unlink"},
        {true, "write", 1, EDQUOT, "close"},
        {true, "fsync", 1, EIO, "close"},
        {true, "close", 2, ENOSPC, "unlink"},  // the temporary's, after the old file's
        {true, "rename", 1, EXDEV, "unlink"},
    };
    CStringLoader::SetDefaultDirectory(m_dir.Name().c_str());
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_bSave ? "Save: " : "Load: ") + c.m_pCall + " #" + std::to_string(c.m_n) + " " +
                     std::strerror(c.m_error) + (c.m_pCleanUp ? std::string(", then ") + c.m_pCleanUp : ""));
        m_dir.Put("names.txt", TableBytes({W("old")}, false));
        // Gives the old file an attribute for the save to carry over, without which fsetxattr
        // might never be called. Put truncates the file in place, so the attribute stays for the
        // later cases.
        if (std::string(c.m_pCall) == "fsetxattr") {
            ASSERT_EQ(0, ::setxattr((m_dir / "names.txt").c_str(), "user.origin", "editor", 6, 0));
        }
        CLoaderHandle loader(W("names.txt"));
        loader.SetStrings({W("new")});
        uint32_t result;
        int cause;
        {
            hook::CFailSystemCallByName failure(c.m_pCall, c.m_n, c.m_error);
            // Declared after the main fault and so destroyed before it. The 0 makes every call of
            // the clean-up function fail, not just one.
            std::unique_ptr<hook::CFailSystemCallByName> cleanUp(
                c.m_pCleanUp ? new hook::CFailSystemCallByName(c.m_pCleanUp, 0, EBUSY) : nullptr);
            errno = 0;
            result = c.m_bSave ? loader->Save(1) : loader->Load(1);
            // Copied at once, while the hooks are still in place: their destructors and the checks
            // below may change errno.
            cause = errno;
            // Fewer calls than m_n would mean that the fault never struck and the case proved
            // nothing.
            EXPECT_LE(c.m_n, failure.Calls());
        }
        EXPECT_EQ(0u, result);
        EXPECT_EQ(c.m_error, cause) << std::strerror(cause);
        EXPECT_EQ(TableBytes({W("old")}, false), m_dir.Get("names.txt"));
    }
}
