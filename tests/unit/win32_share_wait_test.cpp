// Another process holding a table for a moment, as its own load or save does: the step the hold
// refuses is tried again after a pause, for a bounded number of tries, and a table that stays
// held fails as one in use (ERROR_SHARING_VIOLATION). The pauses are counted here, not slept.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32_retry.h"
#include "table_support.h"
#include "win32_api_hook.h"
#include "win32_loader_support.h"
#include "win32_scratch_directory.h"

namespace {

const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};

// The pauses between tries, none of them slept; at the pause numbered m_nAt (from 1) the action
// runs, as another process's step would meanwhile.
class CPauses {
public:
    CPauses(unsigned nAt, std::function<void()> action)
        : m_nAt(nAt), m_action(std::move(action)), m_sleep([this](::DWORD, BOOL) -> ::DWORD {
              if (++m_nCount == m_nAt && m_action) m_action();
              return 0;
          }) {}
    unsigned Count() const { return m_nCount; }

private:
    unsigned m_nAt;
    std::function<void()> m_action;
    unsigned m_nCount = 0;
    hook::Override<&api::SCalls::SleepEx> m_sleep;
};

class CFamilySurface {
public:
    explicit CFamilySurface(DWORD id) {
        if (id == platform::kPlatformWindows) m_p.reset(new CWindows9xSurface);
    }

private:
    std::unique_ptr<CWindows9xSurface> m_p;
};

}  // namespace

// The holds another process's transfer makes, each let go after three pauses or kept: the old
// load's open (no sharing but reading), a load now (deletion shared too), a holder sharing
// everything (which only the move meets), and a save's look at its target (the load meets it).
TEST(Win32ShareWait, HoldIsWaitedOutOrFailsAsInUse) {
    const struct SCase {
        const char* m_pLabel;
        DWORD m_family;
        bool m_bSave;
        DWORD m_access;  // the holder's
        DWORD m_share;
    } cases[] = {
        {"NT save, a load that shares reading", platform::kPlatformNT, true, GENERIC_READ, FILE_SHARE_READ},
        {"NT save, a load that shares deletion", platform::kPlatformNT, true, GENERIC_READ,
         FILE_SHARE_READ | FILE_SHARE_DELETE},
        {"NT save, a holder sharing everything", platform::kPlatformNT, true, GENERIC_READ,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
        {"NT load, a save's look at its target", platform::kPlatformNT, false, GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"9x save, a load", platform::kPlatformWindows, true, GENERIC_READ, FILE_SHARE_READ},
        {"9x load, a save's look at its target", platform::kPlatformWindows, false, GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const SCase& c : cases) {
        for (bool bLetGo : {true, false}) {
            SCOPED_TRACE(std::string(c.m_pLabel) + (bLetGo ? ", let go" : ", kept"));
            CScratchDirectory scratch;
            const std::wstring path = scratch.File(L"names.txt");
            ASSERT_TRUE(WriteWholeFile(path, TableBytes(kOld, false)));
            HANDLE hHolder = CreateFileW(path.c_str(), c.m_access, c.m_share, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, hHolder);
            CFamilySurface family(c.m_family);
            bool bDone;
            DWORD error = 0;
            std::vector<WString> loaded;
            unsigned nPauses;
            {
                CPauses pauses(bLetGo ? 3 : 0, [&] {
                    CloseHandle(hHolder);
                    hHolder = INVALID_HANDLE_VALUE;
                });
                if (c.m_bSave) {
                    bDone = SaveStrings(path, {"alpha", "beta", "gamma"}, &error);
                } else {
                    LoaderPtr loader = Loader(path);
                    ::SetLastError(0);
                    bDone = loader->Load(1) != 0;
                    error = ::GetLastError();
                    loaded = Strings(*loader);
                }
                nPauses = pauses.Count();
            }
            if (hHolder != INVALID_HANDLE_VALUE) CloseHandle(hHolder);
            EXPECT_EQ(bLetGo, bDone);
            if (bLetGo) {
                EXPECT_EQ(3u, nPauses);
                if (!c.m_bSave) {
                    EXPECT_EQ(kOld, loaded);
                }
            } else {
                EXPECT_EQ(stringloader::platform::win32::kRetryTries, nPauses);
                EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), error);
            }
            EXPECT_EQ(bDone && c.m_bSave ? TableBytes(kNew, false) : TableBytes(kOld, false), ReadWholeFile(path));
            EXPECT_EQ(std::vector<std::wstring>{L"names.txt"}, scratch.Entries());
        }
    }
}

// A load on the 9x family between another save's two moves finds no table under its name, only
// the save's backup beside it, or, when the save has finished by the time it looks, the name
// back: it waits for the new table. With neither the name is simply missing, which fails at
// once; a backup a crashed save left fails in bounded time.
TEST(Win32ShareWait, LoadBetweenTheTwoMovesOf9xSaveWaitsForTheNewTable) {
    const struct SCase {
        const char* m_pLabel;
        bool m_bBackup;
        bool m_bMovedIn;  // the other save's table arrives: at the first pause, or just after the open
        unsigned m_nPauses;
    } cases[] = {
        {"between the moves", true, true, 1},
        {"a crashed save's backup", true, false, stringloader::platform::win32::kRetryTries},
        {"no backup", false, false, 0},
        {"the save done before the look", false, true, 1},
    };
    for (DWORD family : kFamilies) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(FamilyLabel(family)) + ", " + c.m_pLabel);
            CScratchDirectory scratch;
            const std::wstring path = scratch.File(L"names.txt");
            const std::wstring backup = scratch.File(L"NAMES.TXT~0123abcd.bak");
            if (c.m_bBackup) {
                ASSERT_TRUE(WriteWholeFile(backup, TableBytes(kOld, false)));
            }
            CFamilySurface surface(family);
            CPauses pauses(c.m_bMovedIn && c.m_bBackup ? 1 : 0, [&] {
                WriteWholeFile(path, TableBytes(kNew, false));
                DeleteFileW(backup.c_str());
            });
            // The new table arrives just after the open found no name.
            bool bArrived = false;
            auto arrive = [&](HANDLE hFile) {
                const DWORD error = ::GetLastError();
                if (hFile == INVALID_HANDLE_VALUE && c.m_bMovedIn && !c.m_bBackup && !bArrived) {
                    bArrived = true;
                    WriteWholeFile(path, TableBytes(kNew, false));
                }
                ::SetLastError(error);
                return hFile;
            };
            hook::Override<&api::SCalls::CreateFileW> wideOpens(
                [&](LPCWSTR p, ::DWORD a, ::DWORD sh, LPSECURITY_ATTRIBUTES sa, ::DWORD d, ::DWORD f, HANDLE t) {
                    return arrive(wideOpens.Previous(p, a, sh, sa, d, f, t));
                });
            hook::Override<&api::SCalls::CreateFileA> narrowOpens(
                [&](LPCSTR p, ::DWORD a, ::DWORD sh, LPSECURITY_ATTRIBUTES sa, ::DWORD d, ::DWORD f, HANDLE t) {
                    return arrive(narrowOpens.Previous(p, a, sh, sa, d, f, t));
                });
            LoaderPtr loader = Loader(path);
            ::SetLastError(0);
            const bool bLoaded = loader->Load(1) != 0;
            EXPECT_EQ(c.m_bMovedIn, bLoaded);
            if (bLoaded) {
                EXPECT_EQ(kNew, Strings(*loader));
            } else {
                EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ::GetLastError());
            }
            EXPECT_EQ(c.m_nPauses, pauses.Count());
        }
    }
}

// The 9x family's save when another save's table takes the name between its two moves: the
// backup is older than that table and goes, and the save moves that table aside in turn, as a
// later save would; a name taken every time fails in bounded time, with no backup left.
TEST(Win32ShareWait, NineXSaveMeetingAnotherSavesTableLeavesNoBackup) {
    for (bool bEveryTime : {false, true}) {
        SCOPED_TRACE(bEveryTime ? "every time" : "once");
        CScratchDirectory scratch;
        const std::wstring path = scratch.File(L"names.txt");
        const std::string other = TableBytes({W("other")}, false);
        ASSERT_TRUE(WriteWholeFile(path, TableBytes(kOld, false)));
        CWindows9xSurface windows9x;
        unsigned nLanded = 0;
        // The moves of a temporary into place: another save's table lands just before.
        hook::Override<&api::SCalls::MoveFileW> moves([&](LPCWSTR pFrom, LPCWSTR pTo) -> BOOL {
            const std::wstring from(pFrom);
            if (from.size() > 4 && from.compare(from.size() - 4, 4, L".tmp") == 0 && (bEveryTime || nLanded == 0)) {
                ++nLanded;
                WriteWholeFile(path, other);
            }
            return moves.Previous(pFrom, pTo);
        });
        CPauses pauses(0, nullptr);
        DWORD error = 0;
        const bool bSaved = SaveStrings(path, {"alpha", "beta", "gamma"}, &error);
        EXPECT_EQ(!bEveryTime, bSaved);
        if (bEveryTime) {
            EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), error);
            EXPECT_EQ(other, ReadWholeFile(path));
            EXPECT_EQ(stringloader::platform::win32::kRetryTries, pauses.Count());
        } else {
            EXPECT_EQ(TableBytes(kNew, false), ReadWholeFile(path));
            EXPECT_EQ(1u, pauses.Count());
        }
        EXPECT_EQ(std::vector<std::wstring>{L"names.txt"}, scratch.Entries());
    }
}
