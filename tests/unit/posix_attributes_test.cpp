// The new file keeps the old one's extended attributes, its ACL above all: a replace that
// dropped the ACL would hand the whole owning group the mask's access.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "posix_call_hook.h"
#include "posix_test_support.h"
#include "posix_write_variants.h"
#include "temp_directory.h"
#include "test_support.h"

namespace {

// The text is gathered in chunks of up to 255 characters until the pipe ends. The command's exit
// status is dropped and a pipe that can't be opened gives an empty string, so a caller learns of a
// failure only from the text. That is why AclOf sends stderr into it too.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// The ACL as getfacl shows it, owner and group lines left out.
std::string AclOf(const std::string& path) { return Output("getfacl --omit-header --absolute-names '" + path + "' 2>&1"); }

// True only when setfacl exits with 0. The path goes between single quotes, so a name with a quote
// in it would break the command.
bool SetAcl(const std::string& options, const std::string& path) {
    return std::system(("setfacl " + options + " '" + path + "' 2>/dev/null").c_str()) == 0;
}

std::string AttributeOf(const std::string& path, const char* pName) {
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), pName, value, sizeof value);
    return n < 0 ? "<none>" : std::string(value, static_cast<size_t>(n));
}

class PosixAttributes : public CReplaceTest {
protected:
    void SetUp() override {
        // Without the tool a developer's run is skipped, but a run with CI set fails, so the suite
        // can't silently stop testing there.
        if (std::system("command -v setfacl >/dev/null 2>&1") != 0) {
            if (std::getenv("CI") != nullptr) FAIL() << "setfacl (Debian's acl) is missing";
            GTEST_SKIP() << "setfacl (Debian's acl) is missing: apt-get install acl";
        }
        m_dir.Put("probe", "");
        // The tool may be there while the file system refuses ACLs or user attributes, so both are
        // tried on a file first. The user is given by number, which needs no account.
        if (!SetAcl("-m u:65534:r--", "probe") || ::setxattr("probe", "user.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the file system of " << m_dir.Path() << " keeps no ACLs or user attributes";
        // The probe must go, as tests here compare the directory's whole list of entries.
        fs::remove("probe");
    }
    void TearDown() override { platform::posix::RestoreAll(); }

    // 0660 with an ACL whose mask lets one more user write, and a user attribute.
    void PutOld() const {
        m_dir.Put("names.txt", "old");
        // The order matters: once a file has an ACL mask, chmod's group bits change the mask and
        // not the owning group's entry. Set first, 0660 stays the visible mode, because the mask
        // rw- shows as the group bits while the group itself gets only r--.
        ASSERT_EQ(0, ::chmod("names.txt", 0660));
        ASSERT_TRUE(SetAcl("-m u:65534:rw-,g::r--,m::rw-", "names.txt"));
        ASSERT_EQ(0, ::setxattr("names.txt", "user.origin", "editor", 6, 0));
    }
};

}  // namespace

TEST_F(PosixAttributes, TheAclAndUserAttributesGoOverToTheNewFile) {
    for (const auto& v : kWrites) {
        SCOPED_TRACE(v.m_pLabel);
        PutOld();
        const std::string acl = AclOf("names.txt");
        // Makes sure the text to compare is a real ACL; otherwise two equal error messages from
        // getfacl would pass below.
        ASSERT_NE(std::string::npos, acl.find("user:nobody:rw-"));
        ASSERT_TRUE(Write(v.m_pWrite, "names.txt", "new"));
        EXPECT_EQ("new", m_dir.Get("names.txt"));
        EXPECT_EQ(acl, AclOf("names.txt"));
        EXPECT_EQ("editor", AttributeOf("names.txt", "user.origin"));
        EXPECT_EQ(0660u, ModeOf("names.txt") & 07777);
        EXPECT_EQ(std::vector<std::string>{"names.txt"}, m_dir.Entries());
    }
}

TEST_F(PosixAttributes, TheDirectorysDefaultAclReachesOnlyNewFiles) {
    m_dir.Put("folder/names.txt", "old");
    // Set after names.txt was made, so that file carries no entry from the default ACL and the
    // plain text taken next shows none.
    ASSERT_TRUE(SetAcl("-d -m u:65534:rwx", "folder"));
    const std::string plain = AclOf("folder/names.txt");
    for (const auto& v : kWrites) {
        SCOPED_TRACE(v.m_pLabel);
        ASSERT_TRUE(Write(v.m_pWrite, "folder\\names.txt", "new"));
        EXPECT_EQ(plain, AclOf("folder/names.txt"));  // as it was: no entry for another user
        EXPECT_EQ(0644u, ModeOf("folder/names.txt") & 07777);
        ASSERT_TRUE(Write(v.m_pWrite, "folder\\fresh.txt", "new"));
        // Only the start of the entry is searched for, since getfacl may add a note on the
        // effective rights when the mask is narrower than rwx.
        EXPECT_NE(std::string::npos, AclOf("folder/fresh.txt").find("user:nobody:rwx"));
        // Without this the next variant would replace a file that exists instead of creating one.
        fs::remove("folder/fresh.txt");
    }
}

TEST_F(PosixAttributes, AnAclThatCannotBeCarriedRefusesTheSave) {
    const struct {
        const char* m_pName;
        int m_errno;
        bool m_bSaved;  // else errno is m_errno
    } cases[] = {
        {"system.posix_acl_access", EPERM, false},
        {"system.posix_acl_access", ENOSPC, false},
        {"user.origin", EPERM, true},  // one the saver may not set: left
        {"user.origin", ENOSPC, false},
    };
    for (const auto& c : cases) {
        for (const auto& v : kWrites) {
            SCOPED_TRACE(std::string(c.m_pName) + " " + std::to_string(c.m_errno) + ", " + v.m_pLabel);
            PutOld();
            const std::string acl = AclOf("names.txt");
            bool bSaved;
            int error = 0;
            {
                hook::Override<&platform::posix::SCalls::Fsetxattr> set(
                    [&](int fd, const char* pName, const void* pValue, size_t nBytes, int flags) {
                        if (std::string(pName) != c.m_pName) return set.Previous(fd, pName, pValue, nBytes, flags);
                        errno = c.m_errno;
                        return -1;
                    });
                bSaved = Write(v.m_pWrite, "names.txt", "new", &error);
            }
            EXPECT_EQ(c.m_bSaved, bSaved);
            if (!bSaved) {
                EXPECT_EQ(c.m_errno, error) << std::strerror(error);
            }
            EXPECT_EQ(c.m_bSaved ? "new" : "old", m_dir.Get("names.txt"));
            EXPECT_EQ(acl, AclOf("names.txt"));
            EXPECT_EQ(c.m_bSaved ? "<none>" : "editor", AttributeOf("names.txt", "user.origin"));
            EXPECT_EQ(std::vector<std::string>{"names.txt"}, m_dir.Entries());
        }
    }
}
