// The temporary file of a save: named for the library and its target, locked while written,
// and removed by the next save of that target once its save has crashed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "platform/platform.h"
#include "platform_hook.h"
#include "posix_test_support.h"
#include "posix_write_variants.h"
#include "temp_directory.h"
#include "test_support.h"

namespace {

using platform::Table;

const char kStale[] = ".names.txt.stringloader-0123456789abcdef.tmp";

class PosixTemporary : public CReplaceTest {
protected:
    void TearDown() override { platform::RestoreAll(); }
};

}  // namespace

// Not the tool's name nor a host's: every host saves through the library. The target's name
// is what the clean-up of crashed saves goes by, so it must stay in.
TEST_F(PosixTemporary, NameSaysWhoseTemporaryItIsAndForWhichTarget) {
    const std::string longName = std::string(246, 'a') + ".txt";
    const struct {
        std::string m_target;
        std::string m_pattern;
    } cases[] = {
        {"names.txt", "\\.names\\.txt\\.stringloader-[0-9a-f]{16}\\.tmp"},
        {"folder/Menu", "\\.Menu\\.stringloader-[0-9a-f]{16}\\.tmp"},
        // Cut to keep the whole name within the 255 bytes a name may have, and told apart from
        // the names that share those bytes by a digest of the whole name.
        {longName, "\\." + std::string(203, 'a') + "\\.stringloader-[0-9a-f]{16}-[0-9a-f]{16}\\.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_target);
        m_dir.Put(c.m_target, "old");
        platform::SReplacement replacement;
        ASSERT_TRUE(Table().BeginReplaceA(c.m_target.c_str(), platform::kGenericWrite, 0, 0, &replacement));
        const std::string name = fs::path(replacement.aTemporary).filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex(c.m_pattern))) << name;
        EXPECT_EQ(fs::path(c.m_target).parent_path(), fs::path(replacement.aTemporary).parent_path());
        EXPECT_TRUE(Table().CloseHandle(replacement.hFile));
        EXPECT_TRUE(Table().DeleteReplacement(&replacement));
    }
}

TEST_F(PosixTemporary, ACrashedSavesTemporaryGoesWithTheNextSaveOfItsTarget) {
    m_dir.Put("names.txt", "old");
    // The save is killed halfway through its write.
    const int status = RunInChild([] {
        hook::Override<&platform::SCalls::WriteFile> write(
            [&](platform::HANDLE hFile, const void* pBuffer, platform::DWORD n, platform::DWORD* pWritten, void* p) {
                write.Previous(hFile, pBuffer, n / 2, pWritten, p);
                ::kill(::getpid(), SIGKILL);
                return 0;
            });
        return Write(&CProbeLoader::WriteBufferToFileInWinNT, "names.txt", "the new table") ? 0 : 1;
    });
    ASSERT_EQ(-1, status);  // killed
    ASSERT_EQ(2u, m_dir.Entries().size());

    // What is not a crashed temporary of names.txt stays.
    const std::vector<std::string> others = {
        ".names.txt.stringloader-0123456789abcde.tmp",   // 15 digits
        ".names.txt.stringloader-0123456789abcdeg.tmp",  // not hexadecimal
        ".names.txt.strtable-0123456789abcdef.tmp",
        ".other.txt.stringloader-0123456789abcdef.tmp",  // another target's
        "names.txt.stringloader-0123456789abcdef.tmp",
    };
    for (const std::string& other : others) m_dir.Put(other, "someone's");
    fs::create_directory("folder");
    fs::create_symlink("folder", ".names.txt.stringloader-fedcba9876543210.tmp");  // never followed
    m_dir.Put(kStale, "stale");

    ASSERT_TRUE(Write(&CProbeLoader::WriteBufferToFileInWin95, "names.txt", "next"));
    EXPECT_EQ("next", m_dir.Get("names.txt"));
    std::vector<std::string> expected = others;
    expected.push_back(".names.txt.stringloader-fedcba9876543210.tmp");
    expected.push_back("folder");
    expected.push_back("names.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, m_dir.Entries());
}

// Names cut to fit share their cut part: the digest keeps each table's clean-up to its own.
TEST_F(PosixTemporary, CleanUpTellsTablesWhoseNamesShareTheirFirstBytesApart) {
    const std::string a = std::string(240, 'x') + "A.txt";
    const std::string b = std::string(240, 'x') + "B.txt";
    m_dir.Put(a, "a");
    m_dir.Put(b, "b");
    const int status = RunInChild([&] {  // a save of b killed halfway
        hook::Override<&platform::SCalls::WriteFile> write(
            [&](platform::HANDLE, const void*, platform::DWORD, platform::DWORD*, void*) -> platform::BOOL {
                ::kill(::getpid(), SIGKILL);
                return 0;
            });
        return Write(&CProbeLoader::WriteBufferToFileInWinNT, b, "new b") ? 0 : 1;
    });
    ASSERT_EQ(-1, status);
    std::vector<std::string> entries = m_dir.Entries();
    ASSERT_EQ(3u, entries.size());
    const std::string crashed = entries[0];  // '.' sorts first
    // What an older version left under the cut name alone: whose it is cannot be told.
    const std::string older = "." + std::string(220, 'x') + ".stringloader-0123456789abcdef.tmp";
    m_dir.Put(older, "older");

    ASSERT_TRUE(Write(&CProbeLoader::WriteBufferToFileInWinNT, a, "new a"));
    EXPECT_TRUE(fs::exists(crashed));
    ASSERT_TRUE(Write(&CProbeLoader::WriteBufferToFileInWin95, b, "next b"));
    EXPECT_FALSE(fs::exists(crashed));
    std::vector<std::string> expected = {older, a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, m_dir.Entries());
    EXPECT_EQ("new a", m_dir.Get(a));
    EXPECT_EQ("next b", m_dir.Get(b));
}

TEST_F(PosixTemporary, SavesInProgressKeepTheirTemporaries) {
    m_dir.Put("names.txt", "old");
    // One in this process, one in another: each holds its lock until it is done.
    platform::SReplacement mine;
    ASSERT_TRUE(Table().BeginReplaceA("names.txt", platform::kGenericWrite, 0, 0, &mine));
    int toParent[2], toChild[2];
    ASSERT_EQ(0, ::pipe(toParent));
    ASSERT_EQ(0, ::pipe(toChild));
    const pid_t child = ::fork();
    if (child == 0) {
        platform::SReplacement theirs;
        if (!Table().BeginReplaceA("names.txt", platform::kGenericWrite, 0, 0, &theirs)) ::_exit(1);
        char go = 0;
        if (::write(toParent[1], theirs.aTemporary, sizeof theirs.aTemporary) != sizeof theirs.aTemporary ||
            ::read(toChild[0], &go, 1) != 1) {
            ::_exit(2);
        }
        const bool bDone = Table().CloseHandle(theirs.hFile) && Table().MoveReplacement(&theirs);
        ::_exit(bDone ? 0 : 3);
    }
    ASSERT_GT(child, 0);
    char theirs[platform::kNativePathBytes] = {};
    ASSERT_EQ(static_cast<ssize_t>(sizeof theirs), ::read(toParent[0], theirs, sizeof theirs));

    EXPECT_TRUE(Write(&CProbeLoader::WriteBufferToFileInWinNT, "names.txt", "saved meanwhile"));
    EXPECT_EQ("saved meanwhile", m_dir.Get("names.txt"));
    EXPECT_TRUE(fs::exists(mine.aTemporary));
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_EQ(3u, m_dir.Entries().size());

    // Theirs moves over the target; mine is still there, and goes as its save gives up.
    ASSERT_EQ(1, ::write(toChild[1], "g", 1));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(mine.aTemporary));
    EXPECT_TRUE(Table().CloseHandle(mine.hFile));
    EXPECT_TRUE(Table().DeleteReplacement(&mine));
    EXPECT_EQ(std::vector<std::string>{"names.txt"}, m_dir.Entries());
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}
