// The causes on POSIX: errno of the failing step, as the C++ class leaves it and as the C
// interface names it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "c_cause_test.h"
#include "c_support.h"
#include "memory/allocation.h"
#include "platform/host_error.h"
#include "posix_call_hook.h"
#include "system_call_recorder.h"
#include "table_support.h"

namespace {

// Checks that a failed load or save reports the cause of the step that failed, and that C++ class
// and C interface agree on it. The first test pins the mapping from errno to result. The others
// make a transfer fail through hooked system calls, refused memory or a bad name, once through the
// class, where errno is read, and once through the C interface, where the result is read. Hooks
// live in a scope around the transfer, so each of the two gets fresh ones. Where the table's file
// is compared afterwards, it must still hold its old string.
TEST(PosixCResult, ErrnoValuesNameTheirResults) {
    struct SCase {
        int m_errno;
        const char* m_pResult;
    };
    // Several errno values share a result, so the way back from a result to one errno is not
    // unique.
    for (const SCase& c : {SCase{0, "SL_OK"}, SCase{ENOENT, "SL_NOT_FOUND"}, SCase{ENOTDIR, "SL_NOT_FOUND"},
                           SCase{ENXIO, "SL_NOT_FOUND"}, SCase{EACCES, "SL_ACCESS_DENIED"},
                           SCase{EPERM, "SL_ACCESS_DENIED"}, SCase{EROFS, "SL_ACCESS_DENIED"},
                           SCase{EISDIR, "SL_ACCESS_DENIED"}, SCase{EBUSY, "SL_IN_USE"}, SCase{ETXTBSY, "SL_IN_USE"},
                           SCase{EWOULDBLOCK, "SL_IN_USE"}, SCase{ENOSPC, "SL_NO_SPACE"},
                           SCase{EDQUOT, "SL_NO_SPACE"}, SCase{ENAMETOOLONG, "SL_INVALID_NAME"},
                           SCase{EILSEQ, "SL_INVALID_NAME"}, SCase{EINVAL, "SL_INVALID_NAME"},
                           SCase{ELOOP, "SL_INVALID_NAME"}, SCase{EFBIG, "SL_TOO_LARGE"},
                           SCase{EOVERFLOW, "SL_TOO_LARGE"}, SCase{ENOMEM, "SL_NO_MEMORY"},
                           SCase{EIO, "SL_IO_ERROR"}, SCase{EXDEV, "SL_IO_ERROR"}, SCase{ESTALE, "SL_IO_ERROR"}}) {
        SCOPED_TRACE(std::strerror(c.m_errno));
        EXPECT_EQ(ResultName(stringloader::platform::ResultFromHostError(static_cast<unsigned long>(c.m_errno))),
                  c.m_pResult);
    }
}

// Adds the reading of errno to the shared fixture, whose ClassFails and CResult run the same
// transfer through the class and through the C interface.
class PosixCCause : public CCauseTest {
protected:
    // errno after a failure through the C++ class (-1 on success).
    int ClassErrno(bool bSave) {
        // errno is cleared by the callback, so a value from earlier work cannot pass for the
        // cause, and read straight after the failure, before another call can change it. As -1 is
        // no errno value, a success stays distinct from a failure that left errno at 0.
        return ClassFails(bSave, [] { errno = 0; }) ? errno : -1;
    }
};

TEST_F(PosixCCause, InjectedSystemCallErrorsAreTheCauseOfTheFailure) {
    struct SCase {
        const char* m_pCall;
        unsigned m_nth;  // 0: every call
        int m_errno;
        bool m_bSave;
        const char* m_pResult;
    };
    // With 0 the call fails each time it is made, so no later attempt within the save can succeed
    // in its place.
    for (const SCase& c : {SCase{"open", 1, ENOENT, false, "SL_NOT_FOUND"},
                           SCase{"open", 1, EACCES, false, "SL_ACCESS_DENIED"},
                           SCase{"open", 1, ELOOP, false, "SL_INVALID_NAME"},
                           SCase{"fstat", 1, EOVERFLOW, false, "SL_TOO_LARGE"},
                           SCase{"read", 1, EIO, false, "SL_IO_ERROR"},
                           SCase{"read", 1, ENOMEM, false, "SL_NO_MEMORY"},
                           SCase{"open", 0, EROFS, true, "SL_ACCESS_DENIED"},
                           SCase{"open", 0, ENOSPC, true, "SL_NO_SPACE"},
                           SCase{"write", 0, ENOSPC, true, "SL_NO_SPACE"},
                           SCase{"write", 0, EDQUOT, true, "SL_NO_SPACE"},
                           SCase{"write", 0, EFBIG, true, "SL_TOO_LARGE"},
                           SCase{"fsync", 1, EIO, true, "SL_IO_ERROR"},
                           SCase{"rename", 0, EBUSY, true, "SL_IN_USE"},
                           SCase{"rename", 0, EACCES, true, "SL_ACCESS_DENIED"}}) {
        SCOPED_TRACE(std::string(c.m_pCall) + " " + std::strerror(c.m_errno) + (c.m_bSave ? ", save" : ", load"));
        {
            hook::CFailSystemCallByName failure(c.m_pCall, c.m_nth, c.m_errno);
            // A name the hook does not know would inject nothing, and the case would test an
            // undisturbed transfer.
            ASSERT_TRUE(failure.IsKnown());
            EXPECT_EQ(ClassErrno(c.m_bSave), c.m_errno);
        }
        {
            // Installed anew, because the first hook has already spent its nth call.
            hook::CFailSystemCallByName failure(c.m_pCall, c.m_nth, c.m_errno);
            EXPECT_EQ(ResultName(CResult(c.m_bSave)), c.m_pResult);
        }
        EXPECT_EQ(m_directory.Get("t.txt"), TableBytes({W("old")}, false));
    }
}

// Refuses a request of any size while g_pRefuse points to it.
bool RefuseAll(size_t) { return true; }

// The failures the library finds itself, not a system call: each has its errno, and the C
// interface names it.
TEST_F(PosixCCause, ReasonsTheLibraryGivesItselfReachErrno) {
    // Owns the hooks of one case. They stay installed while the vector lives, so its scope decides
    // which calls they affect.
    typedef std::vector<std::unique_ptr<hook::COverrideBase>> Provocation;
    struct SCase {
        const char* m_pLabel;
        bool m_bSave;
        // A plain function pointer, so the lambdas below cannot capture. It is called once for
        // each transfer to build new hooks.
        Provocation (*m_pProvoke)();
        const char* m_pName;  // the table's, in its directory
        int m_errno;
        const char* m_pResult;
    };
    // 604 characters with its ending. The case keeps just the pointer from c_str, so this string
    // must outlive the array.
    const std::string longName = std::string(600, 'n') + ".txt";
    const SCase cases[] = {
        {"a read that ends before the file's size", false,
         [] {
             Provocation p;
             // Reading 0 bytes is the end of the file and sets no errno, so the EIO expected here
             // must come from the library.
             p.emplace_back(
                 new hook::Override<&platform::posix::SCalls::Read>([](int, void*, size_t) -> ssize_t { return 0; }));
             return p;
         },
         "t.txt", EIO, "SL_IO_ERROR"},
        {"no memory for the file's bytes", false,
         [] {
             // Refused from the size on up to the close: the one request between is the buffer's.
             Provocation p;
             p.emplace_back(new hook::Override<&platform::posix::SCalls::Fstat>([](int fd, struct stat* pStatus) {
                 stringloader::memory::g_pRefuse = &RefuseAll;
                 return ::fstat(fd, pStatus);
             }));
             p.emplace_back(new hook::Override<&platform::posix::SCalls::Close>([](int fd) {
                 // Lifted before the real close, so that requests made after the transfer are
                 // granted again.
                 stringloader::memory::g_pRefuse = nullptr;
                 return ::close(fd);
             }));
             return p;
         },
         "t.txt", ENOMEM, "SL_NO_MEMORY"},
        {"a write that moves nothing", true,
         [] {
             Provocation p;
             // Writing 0 bytes is no error to the system either; the library has to give up with
             // EIO of its own.
             p.emplace_back(new hook::Override<&platform::posix::SCalls::Write>(
                 [](int, const void*, size_t) -> ssize_t { return 0; }));
             return p;
         },
         "t.txt", EIO, "SL_IO_ERROR"},
        {"a wildcard in the name, read", false, [] { return Provocation(); }, "t?.txt", EINVAL, "SL_INVALID_NAME"},
        {"a wildcard in the name, saved", true, [] { return Provocation(); }, "t*.txt", EINVAL, "SL_INVALID_NAME"},
        {"a name too long once composed", false, [] { return Provocation(); }, longName.c_str(), ENAMETOOLONG,
         "SL_INVALID_NAME"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        // The name both transfers use. The file compared at the end stays t.txt, which a wildcard
        // must not have matched.
        m_name = m_directory.Name(c.m_pName);
        {
            const Provocation provocation = c.m_pProvoke();
            EXPECT_EQ(ClassErrno(c.m_bSave), c.m_errno);
        }
        const Provocation provocation = c.m_pProvoke();
        EXPECT_EQ(ResultName(CResult(c.m_bSave)), c.m_pResult);
        // Set back here too, in case a transfer ended without the close that lifts it; the refusal
        // would otherwise reach the next case.
        stringloader::memory::g_pRefuse = nullptr;
        EXPECT_EQ(m_directory.Get("t.txt"), TableBytes({W("old")}, false));
    }
}

TEST_F(PosixCCause, FileOfFourGibibytesIsTooLarge) {
    // The size the system reports, not a file that large on disk.
    hook::Override<&platform::posix::SCalls::Fstat> large([&](int fd, struct stat* pStatus) {
        const int result = large.Previous(fd, pStatus);
        // 4 << 30 is 4294967296, one more than 32 bits hold, so the cast comes before the shift.
        // Other kinds of file, such as directories, keep their real status.
        if (result == 0 && S_ISREG(pStatus->st_mode)) pStatus->st_size = static_cast<off_t>(4) << 30;
        return result;
    });
    EXPECT_EQ(ClassErrno(false), EFBIG);
    EXPECT_EQ(ResultName(CResult(false)), "SL_TOO_LARGE");
}

// Every system call of a load and of a save, failed in turn: the failure is reported with the
// cause of the call that failed (the class's errno is that call's, the C interface's result
// stands for it), or the call was one whose failure does not stop the transfer.
TEST_F(PosixCCause, EverySystemCallOfALoadAndASaveFailedInTurnIsItsOwnCause) {
    unsigned nRuns = 0;
    for (bool bSave : {false, true}) {
        std::vector<std::string> names;
        {
            // An undisturbed transfer is recorded first; its calls, in order, are the ones to
            // fail.
            CSystemCallRecorder recorder;
            ASSERT_EQ(ResultName(CResult(bSave)), "SL_OK");
            names = recorder.Names();
        }
        for (size_t k = 0; k < names.size(); ++k) {
            // Turns position k into "the nth call of this name" by counting the name up to and
            // including k. Were the calls open, fstat, read, read, k = 3 would give read and 2.
            const unsigned n = static_cast<unsigned>(std::count(names.begin(), names.begin() + k + 1, names[k]));
            for (int error : {EACCES, ENOSPC, EIO, EBUSY}) {
                SCOPED_TRACE(names[k] + " #" + std::to_string(n) + " " + std::strerror(error) +
                             (bSave ? ", save" : ", load"));
                // Put back before both transfers, since a save that succeeds despite the failed
                // call replaces the table.
                m_directory.Put("t.txt", TableBytes({W("old")}, false));
                {
                    hook::CFailSystemCallByName failure(names[k].c_str(), n, error);
                    const int classErrno = ClassErrno(bSave);
                    // -1 is a success: the call's failure did not stop the transfer, which is
                    // allowed.
                    if (classErrno != -1) {
                        // Compared as text, so that a mismatch prints messages instead of numbers.
                        EXPECT_EQ(std::strerror(classErrno), std::string(std::strerror(error)));
                    }
                }
                m_directory.Put("t.txt", TableBytes({W("old")}, false));
                hook::CFailSystemCallByName failure(names[k].c_str(), n, error);
                const int result = CResult(bSave);
                ++nRuns;
                // After a success the file is not compared, as a save has then rightly written a
                // new one.
                if (result == SL_OK) continue;
                // The expected result goes through the mapping that the first test pins value by
                // value.
                EXPECT_EQ(ResultName(result),
                          ResultName(stringloader::platform::ResultFromHostError(static_cast<unsigned long>(error))));
                EXPECT_EQ(m_directory.Get("t.txt"), TableBytes({W("old")}, false));
            }
        }
    }
    // The count is printed for the reader and not checked; it depends on how many calls were
    // recorded, times four errors.
    std::printf("C interface sweep: %u runs\n", nRuns);
}

}  // namespace
