// Loaders on real Windows paths, end to end through both families' variants: the NT family as
// the system reports it, the 9x family with the version query reporting 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "table_support.h"
#include "win32_api_hook.h"
#include "win32_loader_support.h"
#include "win32_scratch_directory.h"
#include "win32_short_alias.h"

namespace {

const char kMarkAndX[] = "\xFF\xFE" "x\0";  // the mark, then "x"

}  // namespace

TEST(Win32Loader, DriveLetterAndBackslashPaths) {
    CScratchDirectory scratch;  // on Z:, the Unix root under Wine
    DefaultDirectoryReset reset;
    const std::wstring data = scratch.Directory(L"data");
    scratch.Directory(L"data\\sub");
    const std::wstring other = scratch.Directory(L"other");
    struct Case {
        std::wstring directory;
        std::wstring name;
        std::wstring file;
    } cases[] = {
        {data, L"names.txt", data + L"\\names.txt"},
        {data, L"sub\\names.tbl", data + L"\\sub\\names.tbl"},
        // The doubled separator is one to Windows.
        {data + L"\\", L"trailing.txt", data + L"\\trailing.txt"},
        {other, data + L"\\full.txt", data + L"\\full.txt"},
        {L"", data + L"\\sub\\..\\dots.txt", data + L"\\dots.txt"},
    };
    for (DWORD id : {platform::kPlatformWindows, platform::kPlatformNT}) {
        auto family = hook::ReportPlatform(id);
        for (const Case& c : cases) {
            SCOPED_TRACE(Narrow(c.directory + L" | " + c.name) + " | id " + std::to_string(id));
            ASSERT_TRUE(CStringLoader::SetDefaultDirectory(c.directory.c_str()));
            ASSERT_TRUE(SaveStrings(c.name, {"alpha", "beta"}));
            EXPECT_NE("<missing>", ReadWholeFile(c.file));
            EXPECT_EQ((std::vector<WString>{W("alpha"), W("beta")}), LoadStrings(c.name));
            EXPECT_TRUE(DeleteFileW(c.file.c_str()));
        }
    }
    EXPECT_TRUE(scratch.Entries(L"data\\sub").empty());
    EXPECT_EQ(std::vector<std::wstring>{L"sub"}, scratch.Entries(L"data"));
    EXPECT_TRUE(scratch.Entries(L"other").empty());
}

// Names the ANSI code page (1252 under Wine) cannot hold: the NT family saves them by their
// wide name, as it loads them, in either form. The 9x family reads by the narrow name, in which
// the unit would become the code page's default character: it refuses both the load and the
// save, which could write a table no load of that family reads.
TEST(Win32Loader, NamesOutsideTheAnsiCodePageSaveAndLoadOnTheNtFamily) {
    const std::wstring names[] = {L"rune-\x16A0.txt", L"\x0447\x0438\x0442\x0430\x0442\x044C.txt",
                                  L"\x83DC\x5355.tbl"};
    for (const std::wstring& leaf : names) {
        SCOPED_TRACE(Narrow(leaf));
        CScratchDirectory scratch;
        DefaultDirectoryReset reset;
        const std::wstring name = scratch.File(leaf);
        const bool bPlain = leaf.back() == L't';
        if (bPlain) {
            // An existing table, loaded first.
            ASSERT_TRUE(WriteWholeFile(name, std::string(kMarkAndX, sizeof(kMarkAndX) - 1)));
            EXPECT_EQ(std::vector<WString>{W("x")}, LoadStrings(name));
        }
        DWORD error = 0;
        EXPECT_TRUE(SaveStrings(name, {"new", "table"}, &error));
        EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), error);
        EXPECT_EQ((std::vector<WString>{W("new"), W("table")}), LoadStrings(name));
        {
            auto windows9x = hook::ReportPlatform(platform::kPlatformWindows);
            LoaderPtr loader = Loader(name);
            ::SetLastError(static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(0u, loader->Load(1));
            EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), ::GetLastError());
            EXPECT_FALSE(SaveStrings(name, {"nine"}, &error));
            EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), error);
        }
        EXPECT_EQ((std::vector<WString>{W("new"), W("table")}), LoadStrings(name));
        EXPECT_EQ(std::vector<std::wstring>{leaf}, scratch.Entries());
    }
}

// A name that begins with two separators is a whole path of its own, whatever the default
// directory: a name handed over as written, a device path, a share. Each family opens it and
// replaces it as given (the share is one Wine cannot reach).
TEST(Win32Loader, NamesBeginningWithTwoSeparatorsAreTakenWhole) {
    CScratchDirectory scratch;
    DefaultDirectoryReset reset;
    const std::wstring elsewhere = scratch.Directory(L"elsewhere");
    const std::wstring other = scratch.Directory(L"other");
    struct Case {
        std::wstring name;
        std::wstring file;  // empty: no file can be written there
    } cases[] = {
        {L"\\\\?\\" + other + L"\\q.txt", other + L"\\q.txt"},
        {L"\\\\.\\" + other + L"\\q.tbl", other + L"\\q.tbl"},
        {L"\\\\server\\share\\q.txt", L""},
    };
    ASSERT_TRUE(CStringLoader::SetDefaultDirectory(elsewhere.c_str()));
    for (DWORD id : {platform::kPlatformWindows, platform::kPlatformNT}) {
        auto family = hook::ReportPlatform(id);
        for (const Case& c : cases) {
            SCOPED_TRACE(Narrow(c.name) + " | id " + std::to_string(id));
            std::vector<std::wstring> opened;
            // The names the read opens and the replace checks, temporaries aside.
            bool bReplaceSeen = false;
            const auto note = [&](const std::wstring& name, DWORD access) {
                if (name.size() > 4 && name.compare(name.size() - 4, 4, L".tmp") == 0) return;
                if (access == GENERIC_READ || !bReplaceSeen) opened.push_back(name);
                if (access != GENERIC_READ) bReplaceSeen = true;
            };
            hook::Override<&api::SCalls::CreateFileW> openW([&](LPCWSTR p, DWORD a, auto... rest) {
                note(p, a);
                return openW.Previous(p, a, rest...);
            });
            hook::Override<&api::SCalls::CreateFileA> openA([&](LPCSTR p, DWORD a, auto... rest) {
                const std::string narrow(p);
                note(std::wstring(narrow.begin(), narrow.end()), a);
                return openA.Previous(p, a, rest...);
            });
            DWORD error = 0;
            const bool saved = SaveStrings(c.name, {"whole", "path"}, &error);
            const std::vector<WString> loaded = LoadStrings(c.name);
            EXPECT_EQ((std::vector<std::wstring>{c.name, c.name}), opened);
            if (c.file.empty()) {
                EXPECT_FALSE(saved);
                EXPECT_TRUE(loaded.empty());
                continue;
            }
            EXPECT_TRUE(saved) << error;
            EXPECT_EQ((std::vector<WString>{W("whole"), W("path")}), loaded);
            EXPECT_EQ(TableBytes({W("whole"), W("path")}, c.file.back() != L't'), ReadWholeFile(c.file));
            EXPECT_TRUE(DeleteFileW(c.file.c_str()));
        }
    }
    EXPECT_TRUE(scratch.Entries(L"elsewhere").empty());
    EXPECT_TRUE(scratch.Entries(L"other").empty());
}

// Wine, as Windows, gives a long name a short alias ("RELE~ZHH.TXT" for release-notes.txt2),
// whose extension is the long one's cut to three units: by the alias the name would choose the
// other form than the file's own name. Such an alias is refused for loading and saving
// (ERROR_INVALID_NAME), by both families; an alias whose form is the file's own, and an alias
// of a directory, work as the long names do. (The 9x family's save moves the old file away and
// the new one in under the alias, to which Windows' name tunnelling gives back the long name
// and Wine does not: there only its load is tried.)
TEST(Win32Loader, ShortAliasOfATableOfTheOtherFormIsRefused) {
    CScratchDirectory scratch;
    DefaultDirectoryReset reset;
    scratch.Directory(L"long-directory.txt2");
    struct Case {
        const wchar_t* pLong;     // in the scratch directory
        const wchar_t* pAliased;  // the part of it named by its short alias
        bool bEncoded;            // the form the long name chooses
        bool bRefused;
    } cases[] = {
        {L"release-notes.txt2", L"release-notes.txt2", true, true},
        {L"release-notes.txt.old", L"release-notes.txt.old", true, false},  // an alias ending in .OLD
        {L"release-notes-2024.txt", L"release-notes-2024.txt", false, false},
        {L"long-directory.txt2\\names.txt", L"long-directory.txt2", false, false},
    };
    const std::vector<WString> kOld = {W("old"), W("table")};
    for (const Case& c : cases) {
        const std::wstring path = scratch.File(c.pLong);
        ASSERT_TRUE(WriteWholeFile(path, TableBytes(kOld, c.bEncoded)));
        const std::wstring alias = ShortAliasOfLeaf(scratch.File(c.pAliased));
        ASSERT_FALSE(alias.empty()) << "no short name for " << Narrow(c.pAliased);
        const std::wstring name = alias + std::wstring(c.pLong).substr(std::wcslen(c.pAliased));
        for (DWORD id : kFamilies) {
            SCOPED_TRACE(Narrow(name) + " | " + FamilyLabel(id));
            auto family = hook::ReportPlatform(id);
            DWORD error = 0;
            LoaderPtr loader = Loader(name);
            ::SetLastError(static_cast<DWORD>(ERROR_SUCCESS));
            const bool loaded = loader->Load(1) != 0;
            const DWORD loadError = ::GetLastError();
            if (!c.bRefused && id == platform::kPlatformWindows) {
                EXPECT_TRUE(loaded);
                EXPECT_EQ(kOld, Strings(*loader));
                continue;
            }
            const bool saved = SaveStrings(name, {"new"}, &error);
            if (c.bRefused) {
                EXPECT_FALSE(loaded);
                EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), loadError);
                EXPECT_FALSE(saved);
                EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), error);
                EXPECT_EQ(TableBytes(kOld, c.bEncoded), ReadWholeFile(path));
            } else {
                EXPECT_TRUE(loaded);
                EXPECT_EQ(kOld, Strings(*loader));
                EXPECT_TRUE(saved) << error;
                EXPECT_EQ(TableBytes({W("new")}, c.bEncoded), ReadWholeFile(path));
                ASSERT_TRUE(WriteWholeFile(path, TableBytes(kOld, c.bEncoded)));
            }
        }
        // The table keeps its own name, and nothing is left beside it.
        EXPECT_EQ(TableBytes(kOld, c.bEncoded), ReadWholeFile(path));
        EXPECT_TRUE(DeleteFileW(path.c_str()));
    }
    EXPECT_EQ(std::vector<std::wstring>{L"long-directory.txt2"}, scratch.Entries());
    EXPECT_TRUE(scratch.Entries(L"long-directory.txt2").empty());
}

// GetLongPathNameW is looked up in kernel32, from the system directory, on its first use and
// then kept: Windows 95 and NT 4 lack it, and an import of it would keep the DLL from loading
// there. Where it is missing, a name that may be an alias is taken as it stands.
TEST(Win32Loader, LongNamesAreAskedOfKernel32WhereItHasTheCall) {
    CScratchDirectory scratch;
    DefaultDirectoryReset reset;
    const std::wstring name = scratch.File(L"names~1.txt");
    for (bool bMissing : {false, true}) {
        SCOPED_TRACE(bMissing ? "missing" : "there");
        api::ClearCallCache();
        unsigned nKernel = 0, nAsked = 0;
        hook::Override<&api::SCalls::LoadLibraryExA> load([&](LPCSTR pName, HANDLE hFile, ::DWORD flags) {
            const std::string path(pName);
            if (path.size() > 13 && path.compare(path.size() - 13, 13, "\\kernel32.dll") == 0) ++nKernel;
            return load.Previous(pName, hFile, flags);
        });
        hook::Override<&api::SCalls::GetProcAddress> find([&](HMODULE hModule, LPCSTR pName) -> FARPROC {
            if (std::strcmp(pName, "GetLongPathNameW") != 0) return find.Previous(hModule, pName);
            ++nAsked;
            if (!bMissing) return find.Previous(hModule, pName);
            ::SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        });
        EXPECT_TRUE(SaveStrings(name, {"tilde"}));
        EXPECT_EQ(std::vector<WString>{W("tilde")}, LoadStrings(name));
        EXPECT_TRUE(SaveStrings(name, {"again"}));
        // kernel32 is loaded once; a function it lacks is asked for again at each use.
        EXPECT_EQ(1u, nKernel);
        EXPECT_EQ(bMissing ? 3u : 1u, nAsked);
        EXPECT_EQ(std::vector<WString>{W("again")}, LoadStrings(name));
        EXPECT_EQ(std::vector<std::wstring>{L"names~1.txt"}, scratch.Entries());
        EXPECT_TRUE(DeleteFileW(name.c_str()));
    }
    api::ClearCallCache();
}
