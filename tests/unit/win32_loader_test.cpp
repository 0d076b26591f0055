// Loaders on real Windows paths, end to end through both families' variants: the NT family as
// the system reports it, the 9x family with the version query reporting 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32_api_hook.h"
#include "win32_loader_support.h"
#include "win32_scratch_directory.h"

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
// the unit becomes the code page's default character, so there only the write reaches the file.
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
            EXPECT_TRUE(LoadStrings(name).empty());
            EXPECT_TRUE(SaveStrings(name, {"nine"}));
        }
        EXPECT_EQ(std::vector<WString>{W("nine")}, LoadStrings(name));
        EXPECT_EQ(std::vector<std::wstring>{leaf}, scratch.Entries());
    }
}
