// What a save leaves behind on Windows and what it reports: crashed saves' temporaries, names
// Windows would change, a full volume, and the error a failed step leaves for the caller when
// its clean-up fails too.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32_replace.h"
#include "table_support.h"
#include "win32_api_hook.h"
#include "win32_loader_support.h"
#include "win32_scratch_directory.h"

namespace {

const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};
const std::string kCrashed = "half a table";

namespace win32 = platform::win32;

// The first step of a save on the NT family, with the access, sharing and attributes of a save.
bool BeginReplace(const std::wstring& target, win32::SReplacement* pReplacement) {
    pReplacement->nPlatformId = platform::kPlatformNT;
    return win32::BeginReplaceW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                FILE_ATTRIBUTE_NORMAL, pReplacement) != 0;
}

// Several Windows API calls failing at once, each its own nth call with its own error. Faults
// of one entry are given in the order of their calls: the later one is the inner override, and
// every call up to the earlier one's still reaches that one.
class CFaults {
public:
    struct SFault {
        const char* m_pCall;
        unsigned m_n;
        DWORD m_error;
    };
    explicit CFaults(const std::vector<SFault>& faults) {
        for (const SFault& f : faults) {
            m_faults.emplace_back(new CFailApiNthByName(f.m_pCall, f.m_n, f.m_error));
            EXPECT_TRUE(m_faults.back()->IsKnown()) << f.m_pCall;
        }
    }
    ~CFaults() {
        while (!m_faults.empty()) m_faults.pop_back();  // innermost first
    }

private:
    std::vector<std::unique_ptr<CFailApiNthByName>> m_faults;
};

}  // namespace

// A save killed halfway leaves NAME~XXXXXXXX.tmp closed; the next save of NAME on the NT
// family removes it. A temporary a save in progress still holds, by its file handle or by the
// lock handle it keeps until its move, stays, and so does every name that is not the target's own.
TEST(Win32SaveOutcome, CrashedTemporariesGoAndLiveOnesStay) {
    CScratchDirectory scratch;
    DefaultDirectoryReset reset;
    ASSERT_TRUE(CStringLoader::SetDefaultDirectory(reinterpret_cast<const SLWCHAR*>(scratch.Path().c_str())));
    const std::wstring target = scratch.File(L"names.txt");
    ASSERT_TRUE(WriteWholeFile(target, TableBytes(kOld, false)));
    const std::vector<std::wstring> crashed = {L"names.txt~0123abcd.tmp", L"NAMES.TXT~89abcdef.tmp"};
    const std::vector<std::wstring> others = {
        L"names.txt~0123abcd.bak",   // a 9x save's backup: it may hold the only old table
        L"names.txt~4567CDEF.tmp",   // digits no save writes
        L"names.txt~0123abc.tmp",    // seven digits
        L"names.txt~0123abcd.tmp.x", L"other.txt~0123abcd.tmp", L"xnames.txt~0123abcd.tmp",
    };
    for (const std::wstring& name : crashed) ASSERT_TRUE(WriteWholeFile(scratch.File(name), kCrashed));
    for (const std::wstring& name : others) ASSERT_TRUE(WriteWholeFile(scratch.File(name), kCrashed));
    CreateDirectoryW(scratch.File(L"names.txt~00000000.tmp").c_str(), nullptr);

    // One save writing, one with its file closed and about to move.
    win32::SReplacement writing;
    win32::SReplacement moving;
    ASSERT_TRUE(BeginReplace(target, &writing));
    ASSERT_TRUE(BeginReplace(target, &moving));
    ASSERT_TRUE(CloseHandle(moving.hFile));

    {
        // The 9x family cannot keep a closed temporary from being deleted, so it removes none.
        auto windows9x = hook::ReportPlatform(platform::kPlatformWindows);
        ASSERT_TRUE(SaveStrings(L"names.txt", {"nine"}));
        for (const std::wstring& name : crashed) EXPECT_EQ(kCrashed, ReadWholeFile(scratch.File(name)));
    }
    ASSERT_TRUE(SaveStrings(L"names.txt", {"alpha", "beta", "gamma"}));
    EXPECT_EQ(TableBytes(kNew, false), ReadWholeFile(target));
    for (const std::wstring& name : crashed) EXPECT_EQ("<missing>", ReadWholeFile(scratch.File(name)));
    for (const std::wstring& name : others) EXPECT_EQ(kCrashed, ReadWholeFile(scratch.File(name)));
    EXPECT_EQ(others.size() + 4, scratch.Entries().size());  // the target, the folder, the live two

    // Both live saves finish as they would have.
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(writing.hFile, "w", 1, &written, nullptr));
    EXPECT_TRUE(CloseHandle(writing.hFile));
    EXPECT_TRUE(win32::MoveReplacement(&writing));
    EXPECT_EQ("w", ReadWholeFile(target));
    EXPECT_TRUE(win32::MoveReplacement(&moving));
    EXPECT_EQ("", ReadWholeFile(target));
    EXPECT_EQ(others.size() + 2, scratch.Entries().size());
}

// Windows drops a name's trailing dots and spaces, so menu.txt. would put the encoded form
// into menu.txt: such names are not written, by either family. Under the \\?\ prefix the
// name is kept as written, and its own form with it.
TEST(Win32SaveOutcome, NamesEndingInADotOrASpaceAreNotWritten) {
    CScratchDirectory scratch;
    DefaultDirectoryReset reset;
    const std::wstring names[] = {L"menu.txt.", L"menu2.txt ", L"menu.tbl.", L"menu.txt. .", L"menu.txt.."};
    for (uint32_t id : kFamilies) {
        auto family = hook::ReportPlatform(id);
        for (const std::wstring& name : names) {
            SCOPED_TRACE(Narrow(name) + "| " + FamilyLabel(id));
            DWORD error = 0;
            EXPECT_FALSE(SaveStrings(scratch.File(name), {"a"}, &error));
            EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), error);
        }
    }
    EXPECT_TRUE(scratch.Entries().empty());

    const std::wstring verbatim = L"\\\\?\\" + scratch.File(L"menu.txt.");
    ASSERT_TRUE(SaveStrings(verbatim, {"kept"}));
    EXPECT_EQ(std::vector<WString>{W("kept")}, LoadStrings(verbatim));
    EXPECT_EQ(TableBytes({W("kept")}, true), ReadWholeFile(verbatim));
    DeleteFileW(verbatim.c_str());
}

// A write that stops short without an error: ERROR_DISK_FULL when the volume has no room left
// for the rest (the caller's quota included), ERROR_WRITE_FAULT otherwise.
TEST(Win32SaveOutcome, ShortWriteOnAFullVolumeReportsDiskFull) {
    CScratchDirectory scratch;
    DefaultDirectoryReset reset;
    const std::wstring target = scratch.File(L"names.txt");
    const DWORD kMissing = 10;
    struct Case {
        const char* m_pLabel;
        uint64_t m_nAvailable;
        bool m_bQueryFails;
        DWORD m_error;
    } cases[] = {
        {"nothing left", 0, false, ERROR_DISK_FULL},
        {"less than the rest", kMissing - 1, false, ERROR_DISK_FULL},
        {"room for the rest", kMissing, false, ERROR_WRITE_FAULT},
        {"the query fails", 0, true, ERROR_WRITE_FAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        ASSERT_TRUE(WriteWholeFile(target, TableBytes(kOld, false)));
        std::wstring asked = L"<none>";
        hook::Override<&api::SCalls::GetDiskFreeSpaceExW> space(
            [&](LPCWSTR pDirectory, PULARGE_INTEGER pAvailable, PULARGE_INTEGER, PULARGE_INTEGER) -> BOOL {
                asked = pDirectory == nullptr ? L"<null>" : pDirectory;
                if (c.m_bQueryFails) {
                    ::SetLastError(ERROR_ACCESS_DENIED);
                    return FALSE;
                }
                pAvailable->QuadPart = c.m_nAvailable;
                return TRUE;
            });
        auto shortWrite = hook::ShortNth<&api::SCalls::WriteFile>(1, kMissing);
        DWORD error = 0;
        EXPECT_FALSE(SaveStrings(target, {"alpha", "beta", "gamma"}, &error));
        EXPECT_EQ(c.m_error, error);
        EXPECT_EQ(scratch.Path() + L"\\", asked);
        EXPECT_EQ(TableBytes(kOld, false), ReadWholeFile(target));
        EXPECT_EQ(std::vector<std::wstring>{L"names.txt"}, scratch.Entries());
    }
    // The 9x family does not ask: its first releases lack the call.
    CWindows9xSurface windows9x;
    hook::Override<&api::SCalls::GetDiskFreeSpaceExW> space;
    auto shortWrite = hook::ShortNth<&api::SCalls::WriteFile>(1, kMissing);
    DWORD error = 0;
    EXPECT_FALSE(SaveStrings(target, {"alpha"}, &error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_WRITE_FAULT), error);
    EXPECT_EQ(0u, space.Calls());
}

// After a failed Load or Save the caller's GetLastError() holds the cause: no clean-up step
// (a close, the deletion of the temporary, the move of a backup back) overwrites it, even when
// that step fails as well.
TEST(Win32SaveOutcome, CleanUpNeverOverwritesTheCause) {
    CScratchDirectory scratch;
    DefaultDirectoryReset reset;
    ASSERT_TRUE(CStringLoader::SetDefaultDirectory(reinterpret_cast<const SLWCHAR*>(scratch.Path().c_str())));
    const std::wstring target = scratch.File(L"names.txt");
    // CreateFileW #1 looks at the target, #2 creates the temporary, #3 opens its lock handle;
    // CloseHandle #1 closes the look, #2 the temporary, #3 the lock handle.
    struct Case {
        const char* m_pLabel;
        uint32_t m_family;
        bool m_bSave;
        std::vector<CFaults::SFault> m_faults;  // the first is the cause
    } cases[] = {
        {"write", platform::kPlatformNT, true,
         {{"WriteFile", 1, ERROR_DISK_FULL}, {"CloseHandle", 2, ERROR_INVALID_HANDLE},
          {"CloseHandle", 3, ERROR_INVALID_HANDLE}, {"DeleteFileW", 1, ERROR_ACCESS_DENIED}}},
        {"flush", platform::kPlatformNT, true,
         {{"FlushFileBuffers", 1, ERROR_IO_DEVICE}, {"DeleteFileW", 1, ERROR_ACCESS_DENIED}}},
        {"lock handle", platform::kPlatformNT, true,
         {{"CreateFileW", 3, ERROR_TOO_MANY_OPEN_FILES}, {"CloseHandle", 2, ERROR_INVALID_HANDLE},
          {"DeleteFileW", 1, ERROR_ACCESS_DENIED}}},
        {"move", platform::kPlatformNT, true,
         {{"MoveFileExW", 1, ERROR_WRITE_PROTECT}, {"CloseHandle", 3, ERROR_INVALID_HANDLE},
          {"DeleteFileW", 1, ERROR_ACCESS_DENIED}}},
        {"9x move into place", platform::kPlatformWindows, true,
         {{"MoveFileW", 2, ERROR_ACCESS_DENIED}, {"MoveFileW", 3, ERROR_SHARING_VIOLATION},
          {"DeleteFileW", 1, ERROR_LOCK_VIOLATION}}},
        {"read", platform::kPlatformNT, false,
         {{"ReadFile", 1, ERROR_IO_DEVICE}, {"CloseHandle", 1, ERROR_INVALID_HANDLE}}},
        {"9x read", platform::kPlatformWindows, false,
         {{"GetFileSize", 1, ERROR_NOT_READY}, {"CloseHandle", 1, ERROR_INVALID_HANDLE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        for (const std::wstring& entry : scratch.Entries()) DeleteFileW(scratch.File(entry).c_str());
        ASSERT_TRUE(WriteWholeFile(target, TableBytes(kOld, false)));
        std::unique_ptr<CWindows9xSurface> pWindows9x(c.m_family == platform::kPlatformWindows ? new CWindows9xSurface
                                                                                              : nullptr);
        uint32_t result;
        DWORD reported;
        {
            CFaults faults(c.m_faults);
            CLoaderHandle loader(W("names.txt"));
            loader.SetStrings(kNew);
            ::SetLastError(0);
            result = c.m_bSave ? loader->Save(5) : loader->Load(1);
            reported = ::GetLastError();
        }
        EXPECT_EQ(0u, result);
        EXPECT_EQ(c.m_faults[0].m_error, reported);
        // The old table is under its name, or, when moving it back failed too, under the backup's.
        bool bOld = ReadWholeFile(target) == TableBytes(kOld, false);
        for (const std::wstring& entry : scratch.Entries()) {
            if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, L".bak") == 0) {
                bOld = bOld || ReadWholeFile(scratch.File(entry)) == TableBytes(kOld, false);
            }
        }
        EXPECT_TRUE(bOld);
    }
}
