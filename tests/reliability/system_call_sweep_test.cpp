// Every system call of a Load, failed in turn with each error a disk gives, or cut short; and a
// save's write cut at every byte by the file size limit. (Every system call of a save is failed
// in turn by the POSIX system-call sweep.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "posix_test_support.h"
#include "system_call_recorder.h"
#include "table_support.h"
#include "temp_directory.h"

namespace {

namespace posix = platform::posix;

struct SFault {
    const char* m_pLabel;
    int m_error;
};
const SFault kLoadFaults[] = {{"not found", ENOENT}, {"access denied", EACCES}, {"disk full", ENOSPC}, {"I/O error", EIO}};

const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};
// Differs from 0644, which a file created with 0666 gets under the fixture's umask of 022, so a
// save that lost the old file's mode that way would show.
constexpr mode_t kMode = 0640;

class SystemCallSweep : public ::testing::Test {
protected:
    void SetUp() override { CStringLoader::SetDefaultDirectory(m_dir.Name().c_str()); }

    // The target as it is before each save: the old table with its mode, or no file.
    void Prepare(const SForm& form, bool bExists) const {
        // Removes the targets of all forms, since the checks compare the whole folder listing.
        // Files under other names stay, so a stray file from one save fails the later listings
        // too.
        for (const SForm& any : kForms) fs::remove(m_dir / any.m_pName);
        if (!bExists) return;
        m_dir.Put(form.m_pName, TableBytes(kOld, form.m_bEncoded));
        // A failed ASSERT here leaves only Prepare; the calling test goes on. The explicit chmod
        // makes the mode independent of the umask.
        ASSERT_EQ(0, ::chmod((m_dir / form.m_pName).c_str(), kMode));
    }
    // The target holds exactly what it held, with its mode, and nothing else is in the folder.
    void ExpectOld(const SForm& form, bool bExists) const {
        EXPECT_EQ(bExists ? TableBytes(kOld, form.m_bEncoded) : "<none>", m_dir.Get(form.m_pName));
        if (bExists) {
            // The mask keeps the permission, set-id and sticky bits and drops the file type.
            EXPECT_EQ(kMode, ModeOf((m_dir / form.m_pName).string()) & 07777);
        }
        EXPECT_EQ(bExists ? std::vector<std::string>{form.m_pName} : std::vector<std::string>(), m_dir.Entries());
    }
    // The mode is compared only when there was an old file to take it from; a new file's mode is
    // left unchecked. The listing must hold the target alone, so a leftover temporary fails here
    // as well.
    void ExpectNew(const SForm& form, bool bExists) const {
        EXPECT_EQ(TableBytes(kNew, form.m_bEncoded), m_dir.Get(form.m_pName));
        if (bExists) {
            EXPECT_EQ(kMode, ModeOf((m_dir / form.m_pName).string()) & 07777);
        }
        EXPECT_EQ(std::vector<std::string>{form.m_pName}, m_dir.Entries());
    }

    // A fresh handle per call keeps state from passing between runs. The handle is destroyed
    // before the caller reads GetLastError, so the save's error has to survive that destruction.
    // The tests expect 5 for success and 0 for failure.
    static uint32_t Save(const SForm& form) {
        CLoaderHandle loader(W(form.m_pName));
        loader.SetStrings(kNew);
        return loader->Save(5);
    }

    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CUmask m_umask{022};
};

}  // namespace

TEST_F(SystemCallSweep, FailedLoadReportsItAndKeepsTheList) {
    for (const SForm& form : kForms) {
        SCOPED_TRACE(form.m_pName);
        m_dir.Put(form.m_pName, TableBytes(kNew, form.m_bEncoded));
        std::vector<std::string> calls;
        {
            CSystemCallRecorder recorder;
            CLoaderHandle loader(W(form.m_pName));
            ASSERT_NE(0u, loader->Load(1));
            calls = recorder.Names();
        }
        EXPECT_EQ((std::vector<std::string>{"open", "fstat", "read", "close"}), calls);
        unsigned nRuns = 0;
        for (size_t k = 0; k < calls.size(); ++k) {
            const unsigned n = OccurrenceOf(calls, k);
            for (const SFault& fault : kLoadFaults) {
                SCOPED_TRACE(calls[k] + " #" + std::to_string(n) + ": " + fault.m_pLabel);
                CLoaderHandle loader(W(form.m_pName));
                loader.SetStrings({W("kept")});
                hook::CFailSystemCallByName failure(calls[k].c_str(), n, fault.m_error);
                errno = 0;
                const uint32_t result = loader->Load(1);
                const int error = errno;
                EXPECT_EQ(n, failure.Calls());
                ++nRuns;
                if (calls[k] == "close") {
                    // The file was read whole before its close failed: the load stands.
                    EXPECT_NE(0u, result);
                    EXPECT_EQ((std::vector<WString>{W("kept"), W("alpha"), W("beta"), W("gamma")}),
                              Strings(*loader.Get()));
                    continue;
                }
                EXPECT_EQ(0u, result);
                EXPECT_EQ(fault.m_error, error);
                EXPECT_EQ(std::vector<WString>{W("kept")}, Strings(*loader.Get()));
            }
            if (calls[k] != "read") continue;
            // A file that ends early, by one byte or by all of them.
            for (bool bAll : {false, true}) {
                SCOPED_TRACE(bAll ? "short read, nothing read" : "short read, one byte missing");
                CLoaderHandle loader(W(form.m_pName));
                loader.SetStrings({W("kept")});
                auto* pRead = posix::Table().Read.m_pCurrent;
                unsigned count = 0;
                hook::Override<&posix::SCalls::Read> shortRead([&](int fd, void* p, size_t nBytes) -> ssize_t {
                    if (++count > 1) return 0;
                    return bAll ? 0 : pRead(fd, p, nBytes - 1);
                });
                errno = 0;
                EXPECT_EQ(0u, loader->Load(1));
                EXPECT_EQ(EIO, errno);
                EXPECT_EQ(std::vector<WString>{W("kept")}, Strings(*loader.Get()));
                ++nRuns;
            }
        }
        EXPECT_EQ(std::vector<std::string>{form.m_pName}, m_dir.Entries());
        std::printf("system-call sweep: Load %s: %zu calls, %u runs\n", form.m_pName, calls.size(), nRuns);
        fs::remove(m_dir / form.m_pName);
    }
}

TEST_F(SystemCallSweep, SaveCutAtEveryByteByTheFileSizeLimitKeepsTheOldFile) {
    for (const SForm& form : kForms) {
        const size_t nBytes = TableBytes(kNew, form.m_bEncoded).size();
        SCOPED_TRACE(form.m_pName);
        for (size_t cut = 0; cut <= nBytes; ++cut) {
            SCOPED_TRACE("limit " + std::to_string(cut));
            Prepare(form, true);
            const int status = RunInChild([&] {
                ::signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit = {cut, cut};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
                const uint32_t result = Save(form);
                if (cut == nBytes) return result == 5 ? 0 : 11;  // the whole table fits
                if (result != 0) return 12;
                return errno == EFBIG ? 0 : 13;
            });
            EXPECT_EQ(0, status);
            if (cut == nBytes) {
                ExpectNew(form, true);
            } else {
                ExpectOld(form, true);
            }
        }
        std::printf("file size cut: Save %s: %zu offsets\n", form.m_pName, nBytes);
    }
}
