// The POSIX side of the platform seam: the family, names in the code page, outcomes and the
// errno a host reads, and the whole-file read and replace the transfers go through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "call_table_checks.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_results.h"
#include "platform/posix_support.h"
#include "posix_call_hook.h"
#include "posix_test_support.h"
#include "posix_write_variants.h"
#include "temp_directory.h"
#include "test_support.h"

using namespace platform;
using platform::posix::SCalls;

namespace {

::testing::AssertionResult IsStatus(const SStatus& expected, const SStatus& actual) {
    // Both halves must agree, since several errno values share one cause: EIO and EXDEV are both
    // SL_IO_ERROR.
    if (expected.nCause == actual.nCause && expected.nError == actual.nError) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cause " << actual.nCause << ", errno " << actual.nError << " ("
                                         << std::strerror(static_cast<int>(actual.nError)) << "); expected cause "
                                         << expected.nCause << ", errno " << expected.nError;
}

// Pairs an errno with the cause the library's own table gives it, so a test using this checks that
// the error is passed on, not that its cause is right. The causes are checked against literals in
// the outcome test.
SStatus Errno(int error) { return {posix::ResultOfErrno(error), static_cast<uint32_t>(error)}; }

// The name only points into the string, which must outlive it. A temporary passed in the same call
// expression lives long enough.
STransferName Wide(const WString& name) { return {name.c_str(), nullptr, kPlatformNT}; }
STransferName Narrow(const std::string& name) { return {nullptr, name.c_str(), kPlatformWindows}; }

// Reads the file whole; *pBytes is what the buffer holds, "<unchanged>" when the read left the
// buffer description as it was.
SStatus Read(const STransferName& name, std::string* pBytes) {
    // A null buffer with the odd size 77 marks a description nobody has touched; a read that sets
    // either field no longer matches it.
    SMemoryBufferInfo info = {0, 77, nullptr};
    const SStatus status = ReadWholeFile(name, &info);
    if (info.pBuffer == nullptr && info.nSize == 77) {
        *pBytes = "<unchanged>";
    } else {
        pBytes->assign(reinterpret_cast<const char*>(info.pBuffer), info.nSize);
    }
    // The buffer belongs to the caller even when the read failed, and deleting a null one does
    // nothing.
    delete[] info.pBuffer;
    return status;
}

SStatus Replace(const STransferName& name, const std::string& bytes) {
    // The callback runs before any byte is written and returns true to let the replace go on; one
    // that returns false makes it give up.
    CFileMaker maker([] { return true; }, bytes);
    return maker.Replace(name);
}

class PosixPlatform : public ::testing::Test {
protected:
    // Puts the system call table back after each test, so that no replaced call reaches the next
    // one.
    void TearDown() override { posix::RestoreAll(); }

    CTempDirectory m_dir;
    // Declared after m_dir because its initialiser uses m_dir, and members are built in the order
    // of their declaration.
    CWorkingDirectory m_cwd{m_dir.Path()};
};

}  // namespace

TEST(PosixPlatformFamily, IsTheNTFamily) { EXPECT_EQ(kPlatformNT, PlatformId()); }

// The library's own reasons and the system's errors, as the outcome carries them and the host
// reads them in errno.
TEST(PosixPlatformOutcome, CarriesItsErrnoAndHandsItToTheHost) {
    const struct {
        const char* m_pLabel;
        EReason m_reason;
        SStatus m_status;
    } reasons[] = {
        {"invalid name", EReason::kInvalidName, {SL_INVALID_NAME, EINVAL}},
        {"name too long", EReason::kNameTooLong, {SL_INVALID_NAME, ENAMETOOLONG}},
        {"no memory", EReason::kNoMemory, {SL_NO_MEMORY, ENOMEM}},
        {"too large", EReason::kTooLarge, {SL_TOO_LARGE, EFBIG}},
        {"read fault", EReason::kReadFault, {SL_IO_ERROR, EIO}},
        {"write fault", EReason::kWriteFault, {SL_IO_ERROR, EIO}},
    };
    for (const auto& c : reasons) {
        SCOPED_TRACE(c.m_pLabel);
        EXPECT_TRUE(IsStatus(c.m_status, Failure(c.m_reason)));
        EXPECT_TRUE(IsStatus(c.m_status, FailureOf(0, c.m_reason))) << "no error of the system's: the reason's";
        EXPECT_TRUE(IsStatus(Errno(EXDEV), FailureOf(EXDEV, c.m_reason))) << "the system's error wins";
        // A value that none of the reasons yields, so a SetHostError that did nothing could not
        // pass.
        errno = EXDEV;
        SetHostError(c.m_reason);
        EXPECT_EQ(static_cast<int>(c.m_status.nError), errno);
    }
    // Each errno its cause, by the one table the C interface reads errno by as well.
    const struct {
        int m_error;
        int m_cause;
    } errors[] = {
        {ENOENT, SL_NOT_FOUND},     {ENOTDIR, SL_NOT_FOUND},      {EACCES, SL_ACCESS_DENIED},
        {EISDIR, SL_ACCESS_DENIED}, {EBUSY, SL_IN_USE},           {EWOULDBLOCK, SL_IN_USE},
        {ENOSPC, SL_NO_SPACE},      {EDQUOT, SL_NO_SPACE},        {ELOOP, SL_INVALID_NAME},
        {EOVERFLOW, SL_TOO_LARGE},  {ENOMEM, SL_NO_MEMORY},       {EXDEV, SL_IO_ERROR},
        {EMFILE, SL_IO_ERROR},      {ENOTSUP, SL_IO_ERROR},
    };
    // Each errno goes in as a bare number and must come back beside its cause, then reach errno
    // unchanged. EXDEV, EMFILE and ENOTSUP have no cause of their own and share SL_IO_ERROR.
    for (const auto& c : errors) {
        SCOPED_TRACE(std::strerror(c.m_error));
        const SStatus status = posix::StatusOfErrno(c.m_error);
        EXPECT_TRUE(IsStatus({c.m_cause, static_cast<uint32_t>(c.m_error)}, status));
        errno = 0;
        SetHostError(status);
        EXPECT_EQ(c.m_error, errno);
    }
    EXPECT_TRUE(IsStatus({SL_IO_ERROR, EIO}, posix::StatusOfErrno(0))) << "a failed call that left no reason";
    // Nothing to hand over: errno stays.
    for (const SStatus& quiet : {Success(), FailureWithout(SL_NOT_A_TABLE)}) {
        errno = EXDEV;
        SetHostError(quiet);
        EXPECT_EQ(EXDEV, errno);
    }
}

// UTF-8, and never a lossy stand-in for a unit: a name that cannot be said is refused.
TEST(PosixPlatformNarrowPath, IsUtf8AndRefusesWhatItCannotSay) {
    const SLWCHAR kLoneHigh = 0xD800, kLoneLow = 0xDC00;
    const size_t kRoom = static_cast<size_t>(kNarrowPathBytes) - 1;  // bytes before the terminator
    // The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8. The
    // length limit counts bytes and not units: kRoom - 1 letters followed by E9 are kRoom units
    // but kRoom + 1 bytes, one too many.
    const struct {
        const char* m_pLabel;
        WString m_wide;
        SStatus m_status;
        std::string m_narrow;
    } cases[] = {
        {"ascii", W("C:\\dir\\abc.txt"), Success(), "C:\\dir\\abc.txt"},
        {"empty", W(""), Success(), ""},
        {"two and three bytes", WString{0xE9, 0x4E2D}, Success(), "\xC3\xA9\xE4\xB8\xAD"},
        {"surrogate pair", WString{0xD83D, 0xDE00}, Success(), "\xF0\x9F\x98\x80"},
        {"lone high surrogate", WString{'a', kLoneHigh, 'b'}, {SL_INVALID_NAME, EINVAL}, ""},
        {"high surrogate at the end", WString{'a', kLoneHigh}, {SL_INVALID_NAME, EINVAL}, ""},
        {"lone low surrogate", WString{kLoneLow, 'b'}, {SL_INVALID_NAME, EINVAL}, ""},
        {"exact fit", W(std::string(kRoom, 'x').c_str()), Success(), std::string(kRoom, 'x')},
        {"one byte over", W(std::string(kRoom + 1, 'x').c_str()), {SL_INVALID_NAME, ENAMETOOLONG}, ""},
        {"two bytes where one fits", W(std::string(kRoom - 1, 'x').c_str()) + WString{0xE9},
         {SL_INVALID_NAME, ENAMETOOLONG}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        char narrow[kNarrowPathBytes];
        // With no zero byte left in the buffer by chance, the terminator has to come from
        // NarrowPath itself.
        std::memset(narrow, '#', sizeof narrow);
        const SStatus status = NarrowPath(c.m_wide.c_str(), narrow);
        EXPECT_TRUE(IsStatus(c.m_status, status));
        // After a refusal the content of the buffer is not compared, so the empty m_narrow of
        // those rows is only a filler.
        if (status.Ok()) {
            EXPECT_EQ(c.m_narrow, std::string(narrow));
        }
    }
    char narrow[kNarrowPathBytes];
    EXPECT_TRUE(IsStatus({SL_INVALID_NAME, EINVAL}, NarrowPath(nullptr, narrow)));
}

TEST_F(PosixPlatform, NamesMapBackslashesAndKeepDrivePrefixes) {
    m_dir.Put("sub/a.txt", "sub");
    // Here "C:" is an ordinary folder inside the test directory: the drive prefix stays part of
    // the relative path and is not stripped.
    m_dir.Put("C:/x/a.txt", "drive");
    m_dir.Put("\xE4\xB8\xAD.txt", "wide");
    const WString wide[] = {W("sub\\a.txt"), W("sub/a.txt"), W("C:\\x\\a.txt"), WString{0x4E2D, '.', 't', 'x', 't'}};
    const std::string narrow[] = {"sub\\a.txt", "C:\\x\\a.txt", "\xE4\xB8\xAD.txt"};
    const char* kContents[] = {"sub", "sub", "drive", "wide"};
    for (size_t i = 0; i < 4; ++i) {
        std::string bytes;
        EXPECT_TRUE(Read(Wide(wide[i]), &bytes).Ok());
        EXPECT_EQ(kContents[i], bytes);
    }
    // The narrow list leaves out the spelling with a forward slash, so its entry i matches content
    // i + 1: "C:\\x\\a.txt" is narrow[1] and reads kContents[2], "drive".
    for (size_t i = 0; i < 3; ++i) {
        std::string bytes;
        EXPECT_TRUE(Read(Narrow(narrow[i]), &bytes).Ok());
        EXPECT_EQ(kContents[i + 1], bytes);
    }
    EXPECT_TRUE(Replace(Wide(W("C:\\x\\a.txt")), "new").Ok());
    EXPECT_EQ("new", m_dir.Get("C:/x/a.txt"));
}

TEST_F(PosixPlatform, RefusedNamesOpenNothing) {
    // Decoys at every name a lossy conversion or a wildcard could reach.
    for (const char* pDecoy : {"a?b", "a*b", "axb", "a\xEF\xBF\xBD" "b"}) m_dir.Put(pDecoy, "decoy");
    const SStatus kInvalid = {SL_INVALID_NAME, EINVAL};
    // An empty field skips that kind of name, which is why the empty name itself is checked apart
    // from the table. The literals are split before the final b because b is a hexadecimal digit
    // and would otherwise be taken into the escape.
    const struct {
        const char* m_pLabel;
        WString m_wide;        // empty: the narrow name only
        std::string m_narrow;  // empty: the wide name only
        SStatus m_status;
    } cases[] = {
        {"question mark", W("a?b"), "a?b", kInvalid},
        {"asterisk", W("a*b"), "a*b", kInvalid},
        {"lone high surrogate", WString{'a', 0xD800, 'b'}, "", kInvalid},
        {"lone low surrogate", WString{'a', 0xDC00, 'b'}, "", kInvalid},
        {"ill-formed UTF-8", WString(), "a\xFF" "b", kInvalid},
        {"encoded surrogate", WString(), "a\xED\xA0\x80" "b", kInvalid},
        {"overlong", WString(), "a\xC0\xAF" "b", kInvalid},
        {"longer than a native path", W(std::string(posix::kNativePathBytes, 'a').c_str()),
         std::string(posix::kNativePathBytes, 'a'), {SL_INVALID_NAME, ENAMETOOLONG}},
    };
    // Overrides without a callback serve to count the calls made through the table.
    hook::Override<&SCalls::Open> open;
    hook::Override<&SCalls::Lstat> lstat;
    hook::Override<&SCalls::Stat> stat;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        std::string bytes;
        if (!c.m_wide.empty()) {
            EXPECT_TRUE(IsStatus(c.m_status, Read(Wide(c.m_wide), &bytes)));
            EXPECT_EQ("<unchanged>", bytes);
            EXPECT_TRUE(IsStatus(c.m_status, Replace(Wide(c.m_wide), "never")));
        }
        if (!c.m_narrow.empty()) {
            EXPECT_TRUE(IsStatus(c.m_status, Read(Narrow(c.m_narrow), &bytes)));
            EXPECT_EQ("<unchanged>", bytes);
            EXPECT_TRUE(IsStatus(c.m_status, Replace(Narrow(c.m_narrow), "never")));
        }
    }
    // Counted before the empty names are tried, so the zero covers just the names in the table:
    // each was refused before any of these three calls was made.
    EXPECT_EQ(0u, open.Calls() + lstat.Calls() + stat.Calls());
    std::string bytes;
    EXPECT_TRUE(IsStatus({SL_NOT_FOUND, ENOENT}, Read(Wide(W("")), &bytes))) << "the empty name";
    EXPECT_TRUE(IsStatus({SL_NOT_FOUND, ENOENT}, Read(Narrow(""), &bytes))) << "the empty name";
    // U+FFFD, the usual replacement character, is EF BF BD in UTF-8, so the last decoy is where a
    // lossy conversion of the surrogate rows would end up. Unchanged contents show that no replace
    // reached a decoy either.
    for (const char* pDecoy : {"a?b", "a*b", "axb", "a\xEF\xBF\xBD" "b"}) EXPECT_EQ("decoy", m_dir.Get(pDecoy));
    // The four decoys and nothing else: no refused replace created a file.
    EXPECT_EQ(4u, m_dir.Entries().size());
}

// A read that cannot start leaves the buffer description as it was.
TEST_F(PosixPlatform, ReadsThatCannotStartCarryTheirErrno) {
    m_dir.Put("file.txt", "x");
    m_dir.Put("empty.txt", "");
    fs::create_directory(m_dir / "folder");
    // A folder reports EACCES rather than EISDIR. An empty file is no failure of the system's, so
    // its outcome carries a cause without an errno.
    const struct {
        const char* m_pName;
        SStatus m_status;
    } cases[] = {
        {"missing.txt", {SL_NOT_FOUND, ENOENT}},
        {"file.txt\\x", {SL_NOT_FOUND, ENOTDIR}},
        {"folder", {SL_ACCESS_DENIED, EACCES}},
        {"empty.txt", FailureWithout(SL_NOT_A_TABLE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pName);
        std::string bytes;
        EXPECT_TRUE(IsStatus(c.m_status, Read(Narrow(c.m_pName), &bytes)));
        EXPECT_EQ("<unchanged>", bytes);
        EXPECT_TRUE(IsStatus(c.m_status, Read(Wide(W(c.m_pName)), &bytes)));
        EXPECT_EQ("<unchanged>", bytes);
    }
    ASSERT_EQ(0, ::chmod((m_dir / "file.txt").c_str(), 0));
    // An absolute path, so that the name does not depend on the working directory.
    const std::string path = (m_dir / "file.txt").string();
    // Root may read a file whatever its mode, so the denial shows only under an ordinary user. The
    // checks are folded into one number because that is what RunUnprivileged hands back.
    const int status = RunUnprivileged([&] {
        std::string bytes;
        const SStatus denied = Read(Narrow(path), &bytes);
        return denied.nCause == SL_ACCESS_DENIED && denied.nError == EACCES && bytes == "<unchanged>" ? 0 : 1;
    });
    EXPECT_EQ(0, status) << "an unreadable file opens or reports another error";
}

// Nothing a read or a replace opens reaches a program the host starts, nor outlives the call.
TEST_F(PosixPlatform, DescriptorsAreCloseOnExecAndEveryOneIsClosed) {
    m_dir.Put("names.txt", "old");
    m_dir.Put("empty.txt", "");
    std::vector<int> opened, closed;
    unsigned nInherited = 0;
    // Looks at the flag as soon as the descriptor exists, before the caller gets it. Setting
    // close-on-exec with a later fcntl would be counted as inherited, as another thread could
    // start a program in between.
    const auto take = [&](int fd) {
        if (fd < 0) return;
        opened.push_back(fd);
        if ((::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) ++nInherited;
    };
    // The callback uses the very object being built here, which works because it captures a
    // reference and runs only once a call is made.
    hook::Override<&SCalls::Open> open([&](const char* pPath, int flags, mode_t mode) {
        const int fd = open.Previous(pPath, flags, mode);
        take(fd);
        return fd;
    });
    hook::Override<&SCalls::Fcntl> fcntl([&](int fd, int command, int argument) {
        const int result = fcntl.Previous(fd, command, argument);
        // Duplicating is the other way to gain a descriptor through this call. For other commands
        // the result is no new descriptor and must not be recorded.
        if (command == F_DUPFD || command == F_DUPFD_CLOEXEC) take(result);
        return result;
    });
    hook::Override<&SCalls::Close> close([&](int fd) {
        closed.push_back(fd);
        return close.Previous(fd);
    });
    // Fails after the target has been looked at but before a byte is written, so the early way out
    // has to close its descriptors too.
    CFileMaker givesUp([] { return false; });
    const struct {
        const char* m_pLabel;
        std::function<SStatus()> m_step;
        bool m_bOk;
    } cases[] = {
        {"read", [] { std::string bytes; return Read(Narrow("names.txt"), &bytes); }, true},
        {"read of an empty file", [] { std::string bytes; return Read(Narrow("empty.txt"), &bytes); }, false},
        {"replace", [] { return Replace(Narrow("names.txt"), "new"); }, true},
        {"replace of a new file", [] { return Replace(Narrow("fresh.txt"), "new"); }, true},
        {"replace given up", [&] { return givesUp.Replace(Narrow("names.txt")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        opened.clear();
        closed.clear();
        nInherited = 0;
        EXPECT_EQ(c.m_bOk, c.m_step().Ok());
        // Two empty lists would be equal, so this makes sure that the overrides really saw the
        // step.
        EXPECT_FALSE(opened.empty());
        EXPECT_EQ(0u, nInherited);
        // Descriptors may be closed in another order than they were opened, so the lists are
        // compared sorted. A number the system hands out twice appears twice in both: opened 5, 6,
        // 5 needs closed 5, 5, 6.
        std::sort(opened.begin(), opened.end());
        std::sort(closed.begin(), closed.end());
        EXPECT_EQ(opened, closed);
    }
}

// A file's size past what one buffer holds is never taken for a smaller one, nor read.
TEST_F(PosixPlatform, SizesPastOneBufferAreRefusedUnread) {
    m_dir.Put("names.txt", "12345");
    const off_t kFourGiB = off_t(1) << 32;
    // 4 GiB + 5 cut to 32 bits is 5, exactly the real length of names.txt, so a truncated size
    // would read without complaint. 4 GiB - 1 is the largest value 32 bits hold, and the last size
    // is the first one past the library's own limit.
    for (off_t size : {kFourGiB + 5, kFourGiB - 1, static_cast<off_t>(stringloader::format::kMaxFileBytes) + 1}) {
        SCOPED_TRACE(size);
        // The real call fills in the status first and only the size is changed, so the file still
        // counts as a regular one.
        hook::Override<&SCalls::Fstat> large([&](int fd, struct stat* pStatus) {
            const int result = large.Previous(fd, pStatus);
            pStatus->st_size = size;
            return result;
        });
        hook::Override<&SCalls::Read> read;
        hook::Override<&SCalls::Close> close;
        std::string bytes;
        EXPECT_TRUE(IsStatus({SL_TOO_LARGE, EFBIG}, Read(Narrow("names.txt"), &bytes)));
        EXPECT_EQ("<unchanged>", bytes);
        EXPECT_EQ(0u, read.Calls());
        // A refused file has still been opened, and must be closed exactly once.
        EXPECT_EQ(1u, close.Calls());
    }
}

// What a read meets on its way through the file: interrupted and short reads are carried on, a
// failure or an early end fails the read, and whatever it did not fill is zero.
TEST_F(PosixPlatform, ReadsAreWholeOrFailAndZeroTheRest) {
    const std::string kBytes = "0123456789";
    m_dir.Put("names.txt", kBytes);
    enum EAct { kPass, kFail, kEnd };
    struct SAct {
        EAct m_act;
        size_t m_nMost;  // kPass: at most this many bytes
        int m_error;     // kFail
    };
    // The cap is far above the ten bytes of the file, so such a read is limited only by the size
    // asked for.
    const SAct kWhole = {kPass, 1u << 30, 0};
    // In "a failure midway" the first call moves "0123" and the second fails, which leaves those
    // four bytes and six zeros. In "an end before the size" the file claims 13 bytes, the first
    // call yields 10 and the next reports the end, so three zeros follow and the outcome is EIO.
    const struct {
        const char* m_pLabel;
        std::vector<SAct> m_acts;  // one for each read call, then whole reads
        off_t m_nExtra;            // the size reported beyond the file's
        SStatus m_status;
        std::string m_bytes;
    } cases[] = {
        {"whole", {}, 0, Success(), kBytes},
        {"interrupted, then carried on", {{kFail, 0, EINTR}, {kFail, 0, EINTR}}, 0, Success(), kBytes},
        {"a few bytes at a time", {{kPass, 3, 0}, {kPass, 3, 0}, {kPass, 3, 0}}, 0, Success(), kBytes},
        {"a failure midway", {{kPass, 4, 0}, {kFail, 0, EIO}}, 0, {SL_IO_ERROR, EIO}, "0123" + std::string(6, '\0')},
        {"a failure of its own", {{kFail, 0, EBUSY}}, 0, {SL_IN_USE, EBUSY}, std::string(10, '\0')},
        {"an end at once", {{kEnd, 0, 0}}, 0, {SL_IO_ERROR, EIO}, std::string(10, '\0')},
        {"an end before the size", {kWhole, {kEnd, 0, 0}}, 3, {SL_IO_ERROR, EIO}, kBytes + std::string(3, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        hook::Override<&SCalls::Fstat> size([&](int fd, struct stat* pStatus) {
            const int result = size.Previous(fd, pStatus);
            pStatus->st_size += c.m_nExtra;
            return result;
        });
        size_t nCall = 0;
        hook::Override<&SCalls::Read> read([&](int fd, void* pBuffer, size_t nBytes) -> ssize_t {
            const SAct act = nCall < c.m_acts.size() ? c.m_acts[nCall] : kWhole;
            ++nCall;
            // A real read then overwrites as many bytes as it returns and leaves 0xAA in the rest,
            // so the zeros expected after a failure must be put there once the read has failed;
            // zeroing the buffer beforehand is not enough.
            std::memset(pBuffer, 0xAA, nBytes);  // what a read may leave past its count
            switch (act.m_act) {
            case kPass: return read.Previous(fd, pBuffer, std::min(nBytes, act.m_nMost));
            case kFail: errno = act.m_error; return -1;
            case kEnd: return 0;
            }
            return -1;
        });
        std::string bytes;
        EXPECT_TRUE(IsStatus(c.m_status, Read(Narrow("names.txt"), &bytes)));
        // Unlike a read that cannot start, one that fails midway still hands over its buffer, so
        // the bytes are compared for failures as well.
        EXPECT_EQ(c.m_bytes, bytes);
    }
}

// A FIFO or a device is opened without waiting for its other end and never read: a read could
// block for ever.
TEST_F(PosixPlatform, NonRegularFilesAreNeverRead) {
    // Nobody opens the other end, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(0, ::mkfifo("fifo", 0600));
    for (const char* pName : {"fifo", "/dev/null"}) {
        SCOPED_TRACE(pName);
        hook::Override<&SCalls::Read> read;
        std::string bytes;
        // Both names report a size of zero and so end like an empty file.
        EXPECT_TRUE(IsStatus(FailureWithout(SL_NOT_A_TABLE), Read(Narrow(pName), &bytes)));  // no size
        EXPECT_EQ("<unchanged>", bytes);
        // One that reports a size.
        hook::Override<&SCalls::Fstat> sized([&](int fd, struct stat* pStatus) {
            const int result = sized.Previous(fd, pStatus);
            pStatus->st_size = 5;
            return result;
        });
        EXPECT_TRUE(IsStatus(Errno(ENOTSUP), Read(Narrow(pName), &bytes)));
        EXPECT_EQ(std::string(5, '\0'), bytes);
        // Counts since the top of the loop body, so it covers the read without a size and the one
        // with it.
        EXPECT_EQ(0u, read.Calls());
    }
}

// What a replace meets on its way: interrupted and short writes are carried on; a failure at
// any step keeps the old file and leaves no temporary file.
TEST_F(PosixPlatform, ReplacesAreWholeOrKeepTheOldFile) {
    // Thirteen bytes, so "a few bytes at a time" moves 2 + 5 + 1 = 8 and leaves 5 for a final
    // whole write.
    const std::string kNew = "the new table";
    enum EAct { kPass, kFail, kNothing };
    struct SAct {
        EAct m_act;
        size_t m_nMost;  // kPass: at most this many bytes
        int m_error;     // kFail
    };
    const struct {
        const char* m_pLabel;
        std::vector<SAct> m_writes;  // one for each write call, then whole writes
        SStatus m_status;
    } writes[] = {
        {"interrupted, then carried on", {{kFail, 0, EINTR}, {kFail, 0, EINTR}}, Success()},
        {"a few bytes at a time", {{kPass, 2, 0}, {kPass, 5, 0}, {kPass, 1, 0}}, Success()},
        {"a full device", {{kFail, 0, ENOSPC}}, {SL_NO_SPACE, ENOSPC}},
        {"part moved, then past the size limit", {{kPass, 4, 0}, {kFail, 0, EFBIG}}, {SL_TOO_LARGE, EFBIG}},
        {"a write that moves nothing", {{kNothing, 0, 0}}, {SL_IO_ERROR, EIO}},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.m_pLabel);
        // Each row starts from the old content again, since the row before may have replaced it.
        m_dir.Put("names.txt", "old");
        size_t nCall = 0;
        hook::Override<&SCalls::Write> write([&](int fd, const void* pBuffer, size_t nBytes) -> ssize_t {
            const SAct act = nCall < c.m_writes.size() ? c.m_writes[nCall] : SAct{kPass, nBytes, 0};
            ++nCall;
            switch (act.m_act) {
            case kPass: return write.Previous(fd, pBuffer, std::min(nBytes, act.m_nMost));
            case kFail: errno = act.m_error; return -1;
            // A write that returns zero sets no errno and makes no progress. Trying again could go
            // on for ever, so the replace has to fail, with EIO.
            case kNothing: return 0;
            }
            return -1;
        });
        EXPECT_TRUE(IsStatus(c.m_status, Replace(Narrow("names.txt"), kNew)));
        // A failure after part of the data has moved must still leave "old" whole, which holds
        // only if the bytes go to another file until the last step.
        EXPECT_EQ(c.m_status.Ok() ? kNew : "old", m_dir.Get("names.txt"));
        EXPECT_EQ(std::vector<std::string>{"names.txt"}, m_dir.Entries());
    }
    // The steps after the last byte, each failed once (an interrupted one is not tried again, but
    // for close, whose descriptor is gone either way).
    const struct {
        // The row's error is given to call number m_n of that name. The second close is that of
        // the newly written file, where a late write error can still appear, so EIO there must
        // stop the replace before the rename.
        const char* m_pCall;
        unsigned m_n;  // close #1 is the old file's
        int m_error;
        SStatus m_status;
    } steps[] = {
        {"fsync", 1, EIO, {SL_IO_ERROR, EIO}},
        {"fsync", 1, EINTR, {SL_IO_ERROR, EINTR}},
        {"fsync", 1, ENOSPC, {SL_NO_SPACE, ENOSPC}},
        {"close", 2, EIO, {SL_IO_ERROR, EIO}},
        {"close", 2, EINTR, Success()},
        {"rename", 1, EXDEV, {SL_IO_ERROR, EXDEV}},
        {"rename", 1, EBUSY, {SL_IN_USE, EBUSY}},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(std::string(c.m_pCall) + " " + std::strerror(c.m_error));
        m_dir.Put("names.txt", "old");
        hook::CFailSystemCallByName failure(c.m_pCall, c.m_n, c.m_error);
        EXPECT_TRUE(IsStatus(c.m_status, Replace(Narrow("names.txt"), kNew)));
        // Shows that the failing call was reached. Without it the interrupted close, whose outcome
        // is success, would also pass if nothing had failed at all.
        EXPECT_LE(c.m_n, failure.Calls());
        EXPECT_EQ(c.m_status.Ok() ? kNew : "old", m_dir.Get("names.txt"));
        EXPECT_EQ(std::vector<std::string>{"names.txt"}, m_dir.Entries());
    }
}

namespace {
int FsyncNothing(int) { return 0; }
int StatNothing(const char*, struct stat*) { return 0; }
}  // namespace

TEST(PosixSystemCallTable, ReplacesAndRestoresByNameAndRefusesUnknownNames) {
    // The checks are shared and take the table, one sample entry, the two replacements and the two
    // restore functions.
    ExpectTableMachinery(platform::posix::Table(), &platform::posix::SCalls::Fsync, &FsyncNothing, &StatNothing,
                         &platform::posix::Restore, &platform::posix::RestoreAll);
}
