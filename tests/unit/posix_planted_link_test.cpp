// A symbolic link planted by another user in a shared directory (sticky, anyone may write)
// must not aim a save at a file of that user's choice, nor a file planted there be handed the
// saver's data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "posix_test_support.h"
#include "posix_write_variants.h"
#include "temp_directory.h"
#include "test_support.h"

namespace {

constexpr uid_t kOther = 65534;  // the user RunUnprivileged becomes

class PosixPlantedLink : public CReplaceTest {};
class PosixPlantedFile : public CReplaceTest {};

}  // namespace

// Each row sets who owns the shared directory, its mode and who makes the links, while the saver
// is root throughout. In the first row (01777, owned by root, links made by kOther) the links
// belong neither to the saver nor to the directory's owner, so every write must fail. Each of the
// other four rows changes one of those conditions and must be followed.
TEST_F(PosixPlantedLink, IsFollowedOnlyWhereTheKernelWouldFollowIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
    const struct SCase {
        const char* m_pLabel;
        mode_t m_sharedMode;
        uid_t m_sharedOwner;
        gid_t m_sharedGroup;
        bool m_bPlantedByOther;  // else by the saver
        bool m_bFollowed;
    } cases[] = {
        {"another user's link in a sticky directory anyone may write", 01777, 0, 0, true, false},
        {"the saver's own link there", 01777, 0, 0, false, true},
        {"the link of the directory's owner", 01777, kOther, kOther, true, true},
        {"another user's link without the sticky bit", 0777, 0, 0, true, true},
        {"another user's link in a sticky directory only a group may write", 01775, 0, kOther, true, true},
    };
    for (const SCase& c : cases) {
        for (const auto& v : kWrites) {
            SCOPED_TRACE(std::string(c.m_pLabel) + ", " + v.m_pLabel);
            // All rows and write variants share one working directory, so each round first removes
            // what the round before left; create_symlink would throw if "mine" were still there.
            fs::remove_all("shared");
            fs::remove_all("private");
            fs::remove("mine");
            fs::create_directory("private");
            ASSERT_EQ(0, ::chmod("private", 0700));
            m_dir.Put("private/config", "secret");
            fs::create_directory("shared");
            ASSERT_EQ(0, ::chown("shared", c.m_sharedOwner, c.m_sharedGroup));
            // The mode is set by chmod because a created directory's bits pass through the umask,
            // which could drop the write bits that the row depends on.
            ASSERT_EQ(0, ::chmod("shared", c.m_sharedMode));
            // A link's target is resolved from the folder that holds the link, hence "../private".
            // The first link names an existing file and the second a file that does not exist yet,
            // so both overwriting and creating are tried. The result is 0 for success, like an
            // exit status.
            const auto plant = [] {
                const bool bDone = ::symlink("../private/config", "shared/menu.txt") == 0 &&
                                   ::symlink("../private/created.txt", "shared/fresh.txt") == 0;
                return bDone ? 0 : 1;
            };
            // A link belongs to the user who creates it, so the planting itself has to run as the
            // other user. In the last row it is the group kOther that lets that user write the
            // directory.
            ASSERT_EQ(0, c.m_bPlantedByOther ? RunUnprivileged(plant) : plant());
            // The saver's own link outside, in front of the planted one.
            fs::create_symlink("shared/menu.txt", "mine");

            // "mine" has an owner and a folder that raise no objection, but it leads on to the
            // planted link, so the rule has to hold at each link of a chain and not just at the
            // first.
            for (const char* pName : {"shared\\menu.txt", "shared\\fresh.txt", "mine"}) {
                SCOPED_TRACE(pName);
                int error = 0;
                EXPECT_EQ(c.m_bFollowed, Write(v.m_pWrite, pName, "new", &error));
                if (!c.m_bFollowed) {
                    EXPECT_EQ(EACCES, error);
                }
            }
            EXPECT_EQ(c.m_bFollowed ? "new" : "secret", m_dir.Get("private/config"));
            EXPECT_EQ(c.m_bFollowed ? "new" : "<none>", m_dir.Get("private/created.txt"));
            EXPECT_EQ((std::vector<std::string>{"fresh.txt", "menu.txt"}), m_dir.Entries("shared"));
            // The link must still be a link with its old text; a save that renamed its new file
            // over the link would fail here.
            EXPECT_EQ("../private/config", fs::read_symlink("shared/menu.txt").string());
            // Two entries are config and created.txt, one is config alone. A temporary file left
            // behind would raise either count.
            EXPECT_EQ(c.m_bFollowed ? 2u : 1u, m_dir.Entries("private").size());
        }
    }
}

TEST_F(PosixPlantedFile, IsReplacedOnlyWhereTheKernelWouldOpenIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const struct SCase {
        const char* m_pLabel;
        mode_t m_sharedMode;
        uid_t m_sharedOwner;
        gid_t m_sharedGroup;
        // Used as both the user and the group of the file.
        uid_t m_fileOwner;
        bool m_bReplaced;
    } cases[] = {
        {"another user's file in a sticky directory anyone may write", 01777, 0, 0, kOther, false},
        {"the saver's own file there", 01777, 0, 0, 0, true},
        {"the file of the directory's owner", 01777, kOther, kOther, kOther, true},
        {"another user's file without the sticky bit", 0777, 0, 0, kOther, true},
        {"another user's file in a sticky directory only a group may write", 01775, 0, kOther, kOther, true},
    };
    for (const SCase& c : cases) {
        for (const auto& v : kWrites) {
            SCOPED_TRACE(std::string(c.m_pLabel) + ", " + v.m_pLabel);
            fs::remove_all("shared");
            fs::create_directory("shared");
            ASSERT_EQ(0, ::chown("shared", c.m_sharedOwner, c.m_sharedGroup));
            ASSERT_EQ(0, ::chmod("shared", c.m_sharedMode));
            m_dir.Put("shared/prefs.txt", "planted");
            // The file is made by the test process, which is root here, and then given away.
            ASSERT_EQ(0, ::chown("shared/prefs.txt", c.m_fileOwner, c.m_fileOwner));
            // Everyone may write the file, so a refusal can only come from who owns the file and
            // the directory, not from its permission bits.
            ASSERT_EQ(0, ::chmod("shared/prefs.txt", 0666));

            int error = 0;
            EXPECT_EQ(c.m_bReplaced, Write(v.m_pWrite, "shared\\prefs.txt", "root's data", &error));
            if (!c.m_bReplaced) {
                EXPECT_EQ(EACCES, error);
            }
            EXPECT_EQ(c.m_bReplaced ? "root's data" : "planted", m_dir.Get("shared/prefs.txt"));
            struct stat status;
            ASSERT_EQ(0, ::stat("shared/prefs.txt", &status));
            // A replaced file keeps its old owner: in the third row root writes the data, yet the
            // file must still belong to kOther.
            EXPECT_EQ(c.m_fileOwner, status.st_uid);
            EXPECT_EQ(std::vector<std::string>{"prefs.txt"}, m_dir.Entries("shared"));
        }
    }
}
