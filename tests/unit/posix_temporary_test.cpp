// The temporary file of a save: named for the library and its target, locked while written,
// and removed by the next save of that target once its save has crashed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "posix_call_hook.h"
#include "posix_test_support.h"
#include "posix_write_variants.h"
#include "temp_directory.h"
#include "test_support.h"

namespace {

const char kStale[] = ".names.txt.stringloader-0123456789abcdef.tmp";

// The entries of a directory that were not in before.
std::vector<std::string> Added(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    return added;
}

class PosixTemporary : public CReplaceTest {
protected:
    void TearDown() override { platform::posix::RestoreAll(); }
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
        const std::string folder = fs::path(c.m_target).parent_path().string();
        const std::vector<std::string> before = m_dir.Entries(folder);
        std::vector<std::string> added;
        CFileMaker maker([&] {
            added = Added(before, m_dir.Entries(folder));
            return false;
        });
        maker.Replace({nullptr, c.m_target.c_str(), platform::kPlatformWindows});
        ASSERT_EQ(1u, added.size());  // beside its target
        EXPECT_TRUE(std::regex_match(added[0], std::regex(c.m_pattern))) << added[0];
        EXPECT_EQ(before, m_dir.Entries(folder));
    }
}

TEST_F(PosixTemporary, ACrashedSavesTemporaryGoesWithTheNextSaveOfItsTarget) {
    m_dir.Put("names.txt", "old");
    // The save is killed halfway through its write.
    const int status = RunInChild([] {
        hook::Override<&platform::posix::SCalls::Write> write([&](int fd, const void* pBuffer, size_t n) {
            write.Previous(fd, pBuffer, n / 2);
            ::kill(::getpid(), SIGKILL);
            return ssize_t(-1);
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
        hook::Override<&platform::posix::SCalls::Write> write([&](int, const void*, size_t) {
            ::kill(::getpid(), SIGKILL);
            return ssize_t(-1);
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
    // One in another process and one in this, each holding its lock until it is done, while a
    // third save runs its clean-up.
    int toParent[2], toChild[2];
    ASSERT_EQ(0, ::pipe(toParent));
    ASSERT_EQ(0, ::pipe(toChild));
    const pid_t child = ::fork();
    if (child == 0) {
        const std::vector<std::string> before = m_dir.Entries();
        CFileMaker theirs([&] {
            const std::vector<std::string> added = Added(before, m_dir.Entries());
            char name[256] = {};
            if (added.size() == 1) added[0].copy(name, sizeof name - 1);
            char go = 0;
            return ::write(toParent[1], name, sizeof name) == static_cast<ssize_t>(sizeof name) &&
                   ::read(toChild[0], &go, 1) == 1;
        }, "theirs");
        ::_exit(theirs.Replace({nullptr, "names.txt", platform::kPlatformWindows}).Ok() ? 0 : 3);
    }
    ASSERT_GT(child, 0);
    char theirs[256] = {};
    ASSERT_EQ(static_cast<ssize_t>(sizeof theirs), ::read(toParent[0], theirs, sizeof theirs));
    ASSERT_NE(0, theirs[0]);

    std::string mine;
    int status = 0;
    CFileMaker maker([&] {
        const std::vector<std::string> added = Added({theirs, "names.txt"}, m_dir.Entries());
        if (added.size() == 1) mine = added[0];
        EXPECT_TRUE(Write(&CProbeLoader::WriteBufferToFileInWinNT, "names.txt", "saved meanwhile"));
        EXPECT_EQ("saved meanwhile", m_dir.Get("names.txt"));
        EXPECT_TRUE(fs::exists(theirs));
        EXPECT_EQ(3u, m_dir.Entries().size());

        // Theirs moves over the target; mine is still there, and goes as its save gives up.
        EXPECT_EQ(1, ::write(toChild[1], "g", 1));
        EXPECT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_EQ((std::vector<std::string>{mine, "names.txt"}), m_dir.Entries());
        return false;
    });
    EXPECT_FALSE(maker.Replace({nullptr, "names.txt", platform::kPlatformWindows}).Ok());
    EXPECT_FALSE(mine.empty());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ("theirs", m_dir.Get("names.txt"));
    EXPECT_EQ(std::vector<std::string>{"names.txt"}, m_dir.Entries());
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}
