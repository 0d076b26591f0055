// The causes on Windows: the last error of the failing step, as the C++ class leaves it and as
// the C interface names it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "c_cause_test.h"
#include "c_support.h"
#include "platform/host_error.h"
#include "table_support.h"
#include "win32_api_hook.h"
#include "win32_short_alias.h"

namespace {

TEST(Win32CResult, SystemErrorsNameTheirResults) {
    struct SCase {
        unsigned long m_error;
        const char* m_pResult;
    };
    for (const SCase& c : {SCase{ERROR_SUCCESS, "SL_OK"}, SCase{ERROR_FILE_NOT_FOUND, "SL_NOT_FOUND"},
                           SCase{ERROR_PATH_NOT_FOUND, "SL_NOT_FOUND"}, SCase{ERROR_BAD_NETPATH, "SL_NOT_FOUND"},
                           SCase{ERROR_ACCESS_DENIED, "SL_ACCESS_DENIED"}, SCase{ERROR_WRITE_PROTECT, "SL_ACCESS_DENIED"},
                           SCase{ERROR_SHARING_VIOLATION, "SL_IN_USE"}, SCase{ERROR_LOCK_VIOLATION, "SL_IN_USE"},
                           SCase{ERROR_USER_MAPPED_FILE, "SL_IN_USE"}, SCase{ERROR_DISK_FULL, "SL_NO_SPACE"},
                           SCase{ERROR_HANDLE_DISK_FULL, "SL_NO_SPACE"}, SCase{1295, "SL_NO_SPACE"},
                           SCase{ERROR_INVALID_NAME, "SL_INVALID_NAME"}, SCase{ERROR_FILENAME_EXCED_RANGE, "SL_INVALID_NAME"},
                           SCase{ERROR_BAD_PATHNAME, "SL_INVALID_NAME"}, SCase{ERROR_BAD_DEVICE, "SL_INVALID_NAME"},
                           SCase{ERROR_FILE_TOO_LARGE, "SL_TOO_LARGE"},
                           SCase{ERROR_NOT_ENOUGH_MEMORY, "SL_NO_MEMORY"}, SCase{ERROR_OUTOFMEMORY, "SL_NO_MEMORY"},
                           SCase{ERROR_WRITE_FAULT, "SL_IO_ERROR"}, SCase{ERROR_READ_FAULT, "SL_IO_ERROR"},
                           SCase{ERROR_CRC, "SL_IO_ERROR"}, SCase{ERROR_CALL_NOT_IMPLEMENTED, "SL_IO_ERROR"}}) {
        SCOPED_TRACE(c.m_error);
        EXPECT_EQ(ResultName(stringloader::platform::ResultFromHostError(c.m_error)), c.m_pResult);
    }
}

class Win32CCause : public CCauseTest {
protected:
    // The last error after a failure through the C++ class (-1 on success).
    long long ClassError(bool bSave) {
        // The last error is taken straight after the failed transfer, since further API calls may
        // change it. Widening to long long keeps -1 apart from every DWORD: even 0xFFFFFFFF
        // becomes 4294967295, not -1.
        return ClassFails(bSave, [] { ::SetLastError(ERROR_SUCCESS); }) ? static_cast<long long>(::GetLastError()) : -1;
    }
};

TEST_F(Win32CCause, InjectedApiErrorsAreTheCauseOfTheFailure) {
    // A share's refusal is waited out for a bounded time; here without the pauses.
    hook::Override<&api::SCalls::SleepEx> noPause([](::DWORD, BOOL) -> ::DWORD { return 0; });
    struct SCase {
        const char* m_pCall;
        unsigned m_nth;  // 0: every call
        unsigned long m_error;
        bool m_bSave;
        const char* m_pResult;
    };
    for (const SCase& c : {SCase{"CreateFileW", 0, ERROR_FILE_NOT_FOUND, false, "SL_NOT_FOUND"},
                           SCase{"CreateFileW", 0, ERROR_SHARING_VIOLATION, false, "SL_IN_USE"},
                           SCase{"CreateFileW", 1, ERROR_ACCESS_DENIED, false, "SL_ACCESS_DENIED"},
                           SCase{"GetFileSize", 1, ERROR_INVALID_HANDLE, false, "SL_IO_ERROR"},
                           SCase{"ReadFile", 1, ERROR_LOCK_VIOLATION, false, "SL_IN_USE"},
                           SCase{"ReadFile", 1, ERROR_NOT_ENOUGH_MEMORY, false, "SL_NO_MEMORY"},
                           SCase{"WriteFile", 0, ERROR_DISK_FULL, true, "SL_NO_SPACE"},
                           SCase{"WriteFile", 0, ERROR_HANDLE_DISK_FULL, true, "SL_NO_SPACE"},
                           SCase{"FlushFileBuffers", 0, ERROR_WRITE_FAULT, true, "SL_IO_ERROR"},
                           SCase{"MoveFileExW", 0, ERROR_SHARING_VIOLATION, true, "SL_IN_USE"},
                           SCase{"MoveFileExA", 0, ERROR_SHARING_VIOLATION, true, "SL_IN_USE"},
                           SCase{"MoveFileExW", 0, ERROR_ACCESS_DENIED, true, "SL_ACCESS_DENIED"},
                           SCase{"MoveFileExA", 0, ERROR_ACCESS_DENIED, true, "SL_ACCESS_DENIED"}}) {
        SCOPED_TRACE(std::string(c.m_pCall) + " " + std::to_string(c.m_error) + (c.m_bSave ? ", save" : ", load"));
        m_directory.Put("t.txt", TableBytes({W("old")}, false));
        {
            CFailApiNthByName failure(c.m_pCall, c.m_nth, c.m_error);
            ASSERT_TRUE(failure.IsKnown());
            const long long error = ClassError(c.m_bSave);
            // A save goes through the wide or the narrow move, whichever its family's form uses.
            if (failure.Calls() == 0) continue;
            EXPECT_EQ(error, static_cast<long long>(c.m_error));
        }
        {
            CFailApiNthByName failure(c.m_pCall, c.m_nth, c.m_error);
            EXPECT_EQ(ResultName(CResult(c.m_bSave)), c.m_pResult);
        }
        EXPECT_EQ(m_directory.Get("t.txt"), TableBytes({W("old")}, false));
    }
}

// A short alias whose form is not the file's own (the .TXT alias of release-notes.txt2) names
// no table: loading and saving by it fail with SL_INVALID_NAME, and the table is untouched.
TEST_F(Win32CCause, ShortAliasOfATableOfTheOtherFormIsAnInvalidName) {
    const std::string encoded = TableBytes({W("old")}, true);
    m_directory.Put("release-notes.txt2", encoded);
    const WString path = m_directory.Name("release-notes.txt2");
    m_name = ShortAliasOfLeaf(path);
    ASSERT_NE(WString::npos, m_name.find(L'~'));
    for (bool bSave : {false, true}) {
        SCOPED_TRACE(bSave ? "save" : "load");
        EXPECT_EQ(ClassError(bSave), static_cast<long long>(ERROR_INVALID_NAME));
        EXPECT_EQ(ResultName(CResult(bSave)), "SL_INVALID_NAME");
    }
    EXPECT_EQ(m_directory.Get("release-notes.txt2"), encoded);
}

// Another program holds the table open, sharing even its deletion: a load reads it, but a save
// cannot move its new file over it while it is open, and after waiting a bounded time names the
// file as in use, not access denied.
TEST_F(Win32CCause, TableHeldOpenSharingDeletionIsInUse) {
    hook::Override<&api::SCalls::SleepEx> noPause([](::DWORD, BOOL) -> ::DWORD { return 0; });
    HANDLE hHolder = CreateFileW(m_name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHolder);
    EXPECT_EQ(ClassError(true), static_cast<long long>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ResultName(CResult(true)), "SL_IN_USE");
    EXPECT_EQ(ClassError(false), -1);
    EXPECT_EQ(ResultName(CResult(false)), "SL_OK");
    CloseHandle(hHolder);
    EXPECT_EQ(m_directory.Get("t.txt"), TableBytes({W("old")}, false));
    EXPECT_EQ(m_directory.Entries(), std::vector<std::string>{"t.txt"});
}

// The device names Windows reserves in every directory are no table: a load or save of one is
// refused before anything is opened, as a bad device name, which is not a valid file name.
TEST_F(Win32CCause, ReservedDeviceNamesAreNoValidFileName) {
    for (const char* pName : {"CON", "NUL", "COM1", "aux.txt", "Lpt2.dat", "nul.tar.gz"}) {
        for (bool bInDirectory : {false, true}) {
            SCOPED_TRACE(std::string(pName) + (bInDirectory ? " in the directory" : ""));
            m_name = bInDirectory ? m_directory.Name(pName) : W(pName);
            for (bool bSave : {false, true}) {
                EXPECT_EQ(ClassError(bSave), static_cast<long long>(ERROR_BAD_DEVICE));
                EXPECT_EQ(ResultName(CResult(bSave)), "SL_INVALID_NAME");
            }
        }
    }
    EXPECT_EQ(m_directory.Entries(), std::vector<std::string>{"t.txt"});
}

TEST_F(Win32CCause, FileOfFourGibibytesIsTooLarge) {
    // The size the system reports, not a file that large on disk.
    hook::Override<&api::SCalls::GetFileSize> large([&](HANDLE hFile, LPDWORD pHigh) -> ::DWORD {
        const ::DWORD low = large.Previous(hFile, pHigh);
        // The high half counts units of 4294967296 bytes, so 1 makes the size 4 GiB plus the real
        // low half. It is set after Previous, which would otherwise overwrite it, and only if the
        // caller passed a pointer for it.
        if (pHigh != nullptr) *pHigh = 1;
        return low;
    });
    EXPECT_EQ(ClassError(false), static_cast<long long>(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(ResultName(CResult(false)), "SL_TOO_LARGE");
}

// Every Windows API call of a load and of a save, failed in turn: the failure is reported with
// the cause of the call that failed (the class's last error is that call's, the C interface's
// result stands for it), or the call was one whose failure does not stop the transfer.
TEST_F(Win32CCause, EveryApiCallOfALoadAndASaveFailedInTurnIsItsOwnCause) {
    unsigned nRuns = 0;
    for (bool bSave : {false, true}) {
        std::vector<std::string> names;
        {
            // Recording ends with this block, before any failure is injected. The result must be
            // SL_OK, so that the list covers a whole transfer and not one cut short.
            CApiRecorder recorder;
            ASSERT_EQ(ResultName(CResult(bSave)), "SL_OK");
            names = recorder.m_names;
        }
        for (size_t k = 0; k < names.size(); ++k) {
            // Gives the occurrence of this name up to position k. For CreateFileW, ReadFile,
            // ReadFile, CloseHandle and k = 2, ReadFile has come twice, so n is 2 and the second
            // ReadFile is the one to fail.
            const unsigned n = static_cast<unsigned>(std::count(names.begin(), names.begin() + k + 1, names[k]));
            // Each of the four belongs to a different result, so reporting one in place of another
            // cannot pass the comparison of results below.
            for (unsigned long error : {ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_SHARING_VIOLATION, ERROR_CRC}) {
                SCOPED_TRACE(names[k] + " #" + std::to_string(n) + " " + std::to_string(error) +
                             (bSave ? ", save" : ", load"));
                // A save that got past its injected failure has replaced the table, so the old one
                // is put back before each transfer.
                m_directory.Put("t.txt", TableBytes({W("old")}, false));
                {
                    CFailApiNthByName failure(names[k], n, error);
                    const long long classError = ClassError(bSave);
                    // With -1 the class succeeded although the call failed, which the sweep
                    // allows; any other value has to be the injected error itself, not one left by
                    // a later cleanup call.
                    if (classError != -1) {
                        EXPECT_EQ(classError, static_cast<long long>(error));
                    }
                }
                m_directory.Put("t.txt", TableBytes({W("old")}, false));
                // This hook lasts to the end of the iteration, so it is gone before the next
                // iteration restores the table.
                CFailApiNthByName failure(names[k], n, error);
                const int result = CResult(bSave);
                ++nRuns;
                // A transfer that survived the failure has no cause to check, and a save that
                // succeeded has changed the table, so the comparison with the old contents applies
                // to failures alone.
                if (result == SL_OK) continue;
                EXPECT_EQ(ResultName(result), ResultName(stringloader::platform::ResultFromHostError(error)));
                EXPECT_EQ(m_directory.Get("t.txt"), TableBytes({W("old")}, false));
            }
        }
    }
    // The total covers successful and failed runs alike, four for each recorded call, and shows
    // how much the sweep tried.
    std::printf("C interface sweep: %u runs\n", nRuns);
}

}  // namespace
