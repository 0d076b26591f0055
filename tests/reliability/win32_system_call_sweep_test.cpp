// Every Windows API call of a Load and of a Save, on both families, failed in turn with each
// error a disk or a share gives, and the write and the read cut short: the old file keeps its
// bytes, no temporary file is left, and the caller reads the failed call's error. A share's
// refusal of the open that reads, of the look at the target and of the move is another
// process's moment of holding the file: it is waited out, and one such failure is outlived.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "call_recorder.h"
#include "table_support.h"
#include "win32_api_hook.h"
#include "win32_scratch_directory.h"

namespace {

const DWORD kErrors[] = {ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_INVALID_NAME};
const DWORD kMissing[] = {1, 0xFFFFFFFFu};  // bytes a short transfer leaves out

const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};

std::wstring Wide(const char* p) { return std::wstring(p, p + std::strlen(p)); }

bool IsShareError(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; }

// Whether one failure of the nth call of entry is waited out: the load's open and the save's
// look at the target refused by a share; the NT family's move, or the 9x family's move of the
// old file aside, refused by a share or as a file held open.
bool IsWaitedOut(const std::string& entry, unsigned n, DWORD error, DWORD family, bool bExists) {
    if (entry.compare(0, 10, "CreateFile") == 0) return n == 1 && error == ERROR_SHARING_VIOLATION;
    if (entry.compare(0, 10, "MoveFileEx") == 0) return family == platform::kPlatformNT && IsShareError(error);
    if (entry.compare(0, 8, "MoveFile") == 0) return bExists && n == 1 && IsShareError(error);
    return false;
}

// The family a run sees: NT as Wine reports it, or the modelled 9x family.
class CFamily {
public:
    explicit CFamily(uint32_t id) {
        if (id == platform::kPlatformWindows) m_pWindows9x.reset(new CWindows9xSurface);
    }
    unsigned MissingCalls() const { return m_pWindows9x ? m_pWindows9x->MissingCalls() : 0; }

private:
    std::unique_ptr<CWindows9xSurface> m_pWindows9x;
};

class Win32SystemCallSweep : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CStringLoader::SetDefaultDirectory(reinterpret_cast<const SLWCHAR*>(m_scratch.Path().c_str())));
    }
    void TearDown() override { api::RestoreAll(); }

    std::wstring Path(const SForm& form) const { return m_scratch.File(Wide(form.m_pName)); }
    void Prepare(const SForm& form, bool bExists) const {
        for (const std::wstring& entry : m_scratch.Entries()) DeleteFileW(m_scratch.File(entry).c_str());
        if (bExists) {
            ASSERT_TRUE(WriteWholeFile(Path(form), TableBytes(kOld, form.m_bEncoded)));
        }
    }
    // What the folder holds besides the target.
    std::vector<std::wstring> Others(const SForm& form) const {
        std::vector<std::wstring> others;
        for (const std::wstring& entry : m_scratch.Entries()) {
            if (entry != Wide(form.m_pName)) others.push_back(entry);
        }
        return others;
    }
    void ExpectOld(const SForm& form, bool bExists) const {
        EXPECT_EQ(bExists ? TableBytes(kOld, form.m_bEncoded) : "<missing>", ReadWholeFile(Path(form)));
        EXPECT_TRUE(Others(form).empty());
    }
    static uint32_t Save(const SForm& form) {
        CLoaderHandle loader(W(form.m_pName));
        loader.SetStrings(kNew);
        return loader->Save(5);
    }
    // The calls of a save that succeeds, each advapi32 look-up included.
    static std::vector<std::string> SaveCalls(const SForm& form) {
        api::ClearCallCache();
        CApiRecorder recorder;
        EXPECT_EQ(5u, Save(form));
        return recorder.m_names;
    }

    DefaultDirectoryReset m_reset;
    CScratchDirectory m_scratch;
};

}  // namespace

TEST_F(Win32SystemCallSweep, FailedLoadReportsItAndKeepsTheList) {
    for (const SForm& form : kForms) {
        for (uint32_t id : kFamilies) {
            const std::string label = std::string(form.m_pName) + " " + FamilyLabel(id);
            SCOPED_TRACE(label);
            Prepare(form, false);
            ASSERT_TRUE(WriteWholeFile(Path(form), TableBytes(kNew, form.m_bEncoded)));
            CFamily family(id);
            std::vector<std::string> calls;
            {
                CApiRecorder recorder;
                CLoaderHandle loader(W(form.m_pName));
                ASSERT_NE(0u, loader->Load(1));
                calls = recorder.m_names;
            }
            unsigned nRuns = 0;
            for (size_t k = 0; k < calls.size(); ++k) {
                const unsigned n = OccurrenceOf(calls, k);
                for (DWORD error : kErrors) {
                    SCOPED_TRACE(calls[k] + " #" + std::to_string(n) + " fails with " + std::to_string(error));
                    CLoaderHandle loader(W(form.m_pName));
                    loader.SetStrings({W("kept")});
                    CFailApiNthByName fault(calls[k], n, error);
                    ASSERT_TRUE(fault.IsKnown());
                    const uint32_t result = loader->Load(1);
                    const DWORD reported = ::GetLastError();
                    ++nRuns;
                    if (IsWaitedOut(calls[k], n, error, id, true)) {
                        EXPECT_NE(0u, result);
                        EXPECT_EQ((std::vector<WString>{W("kept"), W("alpha"), W("beta"), W("gamma")}),
                                  Strings(*loader.Get()));
                        continue;
                    }
                    EXPECT_EQ(n, fault.Calls());
                    if (calls[k] == "CloseHandle") {
                        // The file was read whole before its close failed: the load stands.
                        EXPECT_NE(0u, result);
                        continue;
                    }
                    EXPECT_EQ(0u, result);
                    EXPECT_EQ(error, reported);
                    EXPECT_EQ(std::vector<WString>{W("kept")}, Strings(*loader.Get()));
                }
                if (calls[k] != "ReadFile") continue;
                for (DWORD missing : kMissing) {
                    SCOPED_TRACE("short read, missing " + std::to_string(missing));
                    CLoaderHandle loader(W(form.m_pName));
                    auto shortRead = hook::ShortNth<&api::SCalls::ReadFile>(n, missing);
                    EXPECT_EQ(0u, loader->Load(1));
                    EXPECT_EQ(static_cast<DWORD>(ERROR_READ_FAULT), ::GetLastError());
                    ++nRuns;
                }
            }
            EXPECT_EQ(0u, family.MissingCalls());
            EXPECT_TRUE(Others(form).empty());
            std::printf("Windows system-call sweep: Load %s: %zu calls, %u runs\n", label.c_str(), calls.size(), nRuns);
        }
    }
}

TEST_F(Win32SystemCallSweep, FailedSaveKeepsTheOldFileAtEveryCall) {
    unsigned nTotal = 0;
    for (const SForm& form : kForms) {
        for (uint32_t id : kFamilies) {
            for (bool bExists : {true, false}) {
                const std::string label = std::string(form.m_pName) + " " + FamilyLabel(id) +
                                          (bExists ? " over an old file" : " as a new file");
                SCOPED_TRACE(label);
                CFamily family(id);
                Prepare(form, bExists);
                const std::vector<std::string> calls = SaveCalls(form);
                EXPECT_EQ(TableBytes(kNew, form.m_bEncoded), ReadWholeFile(Path(form)));
                unsigned nRuns = 0;
                // The move that puts the new table in place.
                size_t nMove = 0;
                for (size_t k = 0; k < calls.size(); ++k) {
                    if (calls[k].compare(0, 8, "MoveFile") == 0) nMove = k;
                }
                for (size_t k = 0; k < calls.size(); ++k) {
                    const unsigned n = OccurrenceOf(calls, k);
                    // Failures a save outlives: the close of the target it only looked at, and
                    // every call once the new file is in place (the close of the NT family's
                    // lock handle, its clean-up of crashed saves, the 9x family's deletion of the backup).
                    const bool bLookedAt = bExists && calls[k] == "CloseHandle" && n == 1;
                    const bool bAfterMove = k > nMove;
                    const bool bBackup = id == platform::kPlatformWindows && bExists && k + 1 == calls.size();
                    // Only the temporary's name comes from these, and they cannot fail.
                    if (calls[k] == "GetCurrentProcessId" || calls[k] == "GetTickCount") continue;
                    for (DWORD error : kErrors) {
                        SCOPED_TRACE(calls[k] + " #" + std::to_string(n) + " fails with " + std::to_string(error));
                        Prepare(form, bExists);
                        api::ClearCallCache();
                        uint32_t result;
                        DWORD reported;
                        {
                            CFailApiNthByName fault(calls[k], n, error);
                            ::SetLastError(0);
                            result = Save(form);
                            reported = ::GetLastError();
                            EXPECT_LE(n, fault.Calls());  // a later call of it may follow: a close, a move back
                        }
                        ++nRuns;
                        if (bLookedAt || bAfterMove || IsWaitedOut(calls[k], n, error, id, bExists)) {
                            EXPECT_EQ(5u, result);
                            EXPECT_EQ(TableBytes(kNew, form.m_bEncoded), ReadWholeFile(Path(form)));
                            EXPECT_EQ(bBackup ? 1u : 0u, Others(form).size());
                            continue;
                        }
                        EXPECT_EQ(0u, result);
                        EXPECT_EQ(error, reported);
                        ExpectOld(form, bExists);
                    }
                    if (calls[k] != "WriteFile") continue;
                    for (DWORD missing : kMissing) {
                        SCOPED_TRACE("short write, missing " + std::to_string(missing));
                        Prepare(form, bExists);
                        {
                            auto shortWrite = hook::ShortNth<&api::SCalls::WriteFile>(n, missing);
                            EXPECT_EQ(0u, Save(form));
                            EXPECT_EQ(static_cast<DWORD>(ERROR_WRITE_FAULT), ::GetLastError());
                        }
                        ExpectOld(form, bExists);
                        ++nRuns;
                    }
                }
                EXPECT_EQ(0u, family.MissingCalls());
                nTotal += nRuns;
                std::printf("Windows system-call sweep: Save %s: %zu calls, %u runs\n", label.c_str(), calls.size(),
                            nRuns);
            }
        }
    }
    std::printf("Windows system-call sweep: %u failed saves\n", nTotal);
}
