// Every platform call of a Load and of a Save, failed in turn with each error a disk gives, or
// cut short; and a save's write cut at every byte by the file size limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "call_recorder.h"
#include "posix_test_support.h"
#include "table_support.h"
#include "temp_directory.h"

using platform::SCalls;
using platform::DWORD;

namespace {

// Each sweep first records the call names of a Load or Save that succeeds, then repeats the
// operation once per recorded call and error with a hook failing that call. The list is thus taken
// from the running code, and a new platform call joins the sweep by itself. Prepare sets the
// folder up before a save, and ExpectOld or ExpectNew judges the folder afterwards. The last test
// uses no fault hook: a child process saves under a real file size limit while the parent checks
// the result.
struct SFault {
    const char* m_pLabel;
    DWORD m_error;
};
// The I/O error is the one the POSIX layer gives for EIO on each side.
const SFault kLoadFaults[] = {{"not found", platform::kErrorFileNotFound},
                              {"access denied", platform::kErrorAccessDenied},
                              {"disk full", platform::kErrorDiskFull},
                              {"I/O error", platform::kErrorReadFault}};
const SFault kSaveFaults[] = {{"not found", platform::kErrorFileNotFound},
                              {"access denied", platform::kErrorAccessDenied},
                              {"disk full", platform::kErrorDiskFull},
                              {"I/O error", platform::kErrorWriteFault}};
// Bytes missing from a short transfer: one, or all of them.
const DWORD kMissing[] = {1, 0xFFFFFFFFu};


const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};
// Differs from 0644, which a file created with 0666 gets under the fixture's umask of 022, so a
// save that lost the old file's mode that way would show.
constexpr mode_t kMode = 0640;

class SystemCallSweep : public ::testing::Test {
protected:
    void SetUp() override { CStringLoader::SetDefaultDirectory(m_dir.Name().c_str()); }
    // Runs even when an ASSERT ends a test early, so no override reaches the next test.
    void TearDown() override { platform::RestoreAll(); }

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
        // Written once per form, because a load must not change the file; the listing check after
        // each sweep relies on the same rule.
        m_dir.Put(form.m_pName, TableBytes(kNew, form.m_bEncoded));
        for (DWORD family : kFamilies) {
            const std::string label = std::string(form.m_pName) + " " + FamilyLabel(family);
            SCOPED_TRACE(label);
            // Must stay a named variable: the reported family has to hold for the recording and
            // for every faulted run below.
            auto version = hook::ReportPlatform(family);
            std::vector<std::string> calls;
            {
                // The names are copied while the loader is still alive, so the list holds nothing
                // its destructor might call. The block then ends the recording before the first
                // fault is installed.
                CCallRecorder recorder;
                CLoaderHandle loader(W(form.m_pName));
                ASSERT_NE(0u, loader->Load(1));
                calls = recorder.Names();
            }
            unsigned nRuns = 0;
            for (size_t k = 0; k < calls.size(); ++k) {
                // Faults are aimed by name and occurrence, not by position. On NT, k = 3 is
                // ReadFile and n is 1, as that name appears once in the sequence expected below.
                const unsigned n = OccurrenceOf(calls, k);
                for (const SFault& fault : kLoadFaults) {
                    SCOPED_TRACE(calls[k] + " #" + std::to_string(n) + ": " + fault.m_pLabel);
                    CLoaderHandle loader(W(form.m_pName));
                    // An existing entry shows both outcomes: a failed load must leave it alone,
                    // and a load that stands adds the file's strings after it.
                    loader.SetStrings({W("kept")});
                    hook::CFailNthByName failure(calls[k].c_str(), n, fault.m_error);
                    const uint32_t result = loader->Load(1);
                    // Read straight after the load, before the checks and string work below can
                    // disturb it.
                    const DWORD error = platform::GetLastError();
                    // Fewer calls than n would mean the fault was never reached, more that the
                    // call was made again after failing.
                    EXPECT_EQ(n, failure.Calls());
                    ++nRuns;
                    if (calls[k] == "CloseHandle") {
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
                if (calls[k] != "ReadFile") continue;
                for (DWORD missing : kMissing) {
                    SCOPED_TRACE("short read, missing " + std::to_string(missing));
                    CLoaderHandle loader(W(form.m_pName));
                    loader.SetStrings({W("kept")});
                    // Only a missing byte count is given here, no error code, so the expected
                    // error is the fixed read fault and not one from the table.
                    auto shortRead = hook::ShortNth<&SCalls::ReadFile>(n, missing);
                    EXPECT_EQ(0u, loader->Load(1));
                    EXPECT_EQ(platform::kErrorReadFault, platform::GetLastError());
                    EXPECT_EQ(std::vector<WString>{W("kept")}, Strings(*loader.Get()));
                    ++nRuns;
                }
            }
            // Pins the exact order of calls. The sweep would adapt silently to a changed sequence,
            // so this list has to be updated along with any change to Load's calls.
            const std::vector<std::string> expected =
                family == platform::kPlatformNT
                    ? std::vector<std::string>{"GetVersionExW", "CreateFileW", "GetFileSize", "ReadFile", "CloseHandle"}
                    : std::vector<std::string>{"GetVersionExW", "WideCharToMultiByte", "CreateFileA",
                                               "GetFileSize",   "ReadFile",            "CloseHandle"};
            EXPECT_EQ(expected, calls);
            EXPECT_EQ(std::vector<std::string>{form.m_pName}, m_dir.Entries());
            // With four faults per call and two short reads, NT's five calls make 22 runs and the
            // other family's six make 26.
            std::printf("system-call sweep: Load %s: %zu calls, %u runs\n", label.c_str(), calls.size(), nRuns);
        }
        // The next form's listing check expects its own file alone.
        fs::remove(m_dir / form.m_pName);
    }
}

TEST_F(SystemCallSweep, FailedSaveKeepsTheOldFileAtEveryCall) {
    for (const SForm& form : kForms) {
        for (DWORD family : kFamilies) {
            for (bool bExists : {true, false}) {
                const std::string label = std::string(form.m_pName) + " " + FamilyLabel(family) +
                                          (bExists ? " over an old file" : " as a new file");
                SCOPED_TRACE(label);
                auto version = hook::ReportPlatform(family);
                std::vector<std::string> calls;
                Prepare(form, bExists);
                {
                    // Save creates and destroys its handle inside this block, so the recording
                    // covers the handle's whole life.
                    CCallRecorder recorder;
                    ASSERT_EQ(5u, Save(form));
                    calls = recorder.Names();
                }
                // Confirms that the recorded save really replaced the table before its calls are
                // used as the list to fail.
                ExpectNew(form, bExists);
                unsigned nRuns = 0;
                for (size_t k = 0; k < calls.size(); ++k) {
                    const unsigned n = OccurrenceOf(calls, k);
                    for (const SFault& fault : kSaveFaults) {
                        SCOPED_TRACE(calls[k] + " #" + std::to_string(n) + ": " + fault.m_pLabel);
                        // Needed before every run: a save that survives its fault leaves the new
                        // table behind, which would spoil the next comparison.
                        Prepare(form, bExists);
                        uint32_t result;
                        DWORD error;
                        {
                            // The block takes the fault away before the folder is inspected, while
                            // the result, the error and the call count are read with it still in
                            // place.
                            hook::CFailNthByName failure(calls[k].c_str(), n, fault.m_error);
                            result = Save(form);
                            error = platform::GetLastError();
                            EXPECT_EQ(n, failure.Calls());
                        }
                        ++nRuns;
                        if (calls[k] == "FlushDirectory") {
                            // After the move the new file is in place; the directory's flush is
                            // best effort and does not undo it.
                            EXPECT_EQ(5u, result);
                            ExpectNew(form, bExists);
                            continue;
                        }
                        EXPECT_EQ(0u, result);
                        EXPECT_EQ(fault.m_error, error);
                        ExpectOld(form, bExists);
                    }
                    if (calls[k] != "WriteFile") continue;
                    for (DWORD missing : kMissing) {
                        SCOPED_TRACE("short write, missing " + std::to_string(missing));
                        Prepare(form, bExists);
                        {
                            // One byte missing and a wholly missing transfer must both count as
                            // failures, even though the first leaves a nearly complete table.
                            auto shortWrite = hook::ShortNth<&SCalls::WriteFile>(n, missing);
                            EXPECT_EQ(0u, Save(form));
                            EXPECT_EQ(platform::kErrorWriteFault, platform::GetLastError());
                        }
                        ExpectOld(form, bExists);
                        ++nRuns;
                    }
                }
                std::printf("system-call sweep: Save %s: %zu calls, %u runs\n", label.c_str(), calls.size(), nRuns);
            }
        }
    }
}

TEST_F(SystemCallSweep, SaveCutAtEveryByteByTheFileSizeLimitKeepsTheOldFile) {
    for (const SForm& form : kForms) {
        const size_t nBytes = TableBytes(kNew, form.m_bEncoded).size();
        for (DWORD family : kFamilies) {
            SCOPED_TRACE(std::string(form.m_pName) + " " + FamilyLabel(family));
            // The upper bound is inclusive: a 10-byte table would be tried with limits 0 to 10,
            // where 0 to 9 must fail and 10 must succeed.
            for (size_t cut = 0; cut <= nBytes; ++cut) {
                SCOPED_TRACE("limit " + std::to_string(cut));
                Prepare(form, true);
                // A child takes the limit because an unprivileged process cannot raise a lowered
                // hard limit again. SIGXFSZ is ignored there, since its default action would end
                // the process instead of letting the write fail with an error. Codes 10 to 13 tell
                // which step went wrong.
                const int status = RunInChild([&] {
                    ::signal(SIGXFSZ, SIG_IGN);
                    const struct rlimit limit = {cut, cut};
                    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
                    auto version = hook::ReportPlatform(family);
                    const uint32_t result = Save(form);
                    if (cut == nBytes) return result == 5 ? 0 : 11;  // the whole table fits
                    if (result != 0) return 12;
                    return platform::GetLastError() == platform::kErrorDiskFull ? 0 : 13;
                });
                EXPECT_EQ(0, status);
                if (cut == nBytes) {
                    ExpectNew(form, true);
                } else {
                    // Checked in the parent, which has no limit, once the child's save is over; a
                    // partly written temporary would show up in the listing.
                    ExpectOld(form, true);
                }
            }
            // Counts the limits that must fail the save; the loop also ran the one that fits.
            std::printf("file size cut: Save %s %s: %zu offsets\n", form.m_pName, FamilyLabel(family), nBytes);
        }
    }
}
