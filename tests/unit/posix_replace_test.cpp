/*
 * Checks what replacing a file preserves and what it leaves behind: content, permission bits,
 * owner, links and the list of names in the folder. Most tests run every write variant in kWrites
 * over files in the fixture's directory and then inspect the result from outside. The rounds of a
 * loop share that directory, so each has to end in, or set up again, the state the next one
 * expects. Checks that depend on being refused by permission bits run as an ordinary user, because
 * root is not bound by them. The test of the temporary file uses CFileMaker directly, as its
 * callback runs in the middle of a replace.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "posix_test_support.h"
#include "posix_write_variants.h"
#include "temp_directory.h"
#include "test_support.h"

namespace {

// Yields an empty string when the path is not a link, instead of throwing, so a link that was
// replaced by a file shows up as a failed comparison.
std::string LinkOf(const fs::path& path) {
    std::error_code error;
    return fs::read_symlink(path, error).string();
}

class PosixReplace : public CReplaceTest {};

}  // namespace

TEST_F(PosixReplace, KeepsPermissionBitsAndOwner) {
    for (const auto& v : kWrites) {
        // The last mode gives not even the owner the right to write, so the write fails for an
        // ordinary user and succeeds for root.
        for (mode_t mode : {0640, 0604, 0400}) {
            // The mode appears in decimal in the trace: 0640 is printed as 416.
            SCOPED_TRACE(std::string(v.m_pLabel) + " " + std::to_string(mode));
            m_dir.Put("names.txt", "old");
            ASSERT_EQ(0, ::chmod("names.txt", mode));
            const bool bRoot = ::geteuid() == 0;
            if (bRoot) {
                ASSERT_EQ(0, ::chown("names.txt", 65534, 65534));
            }
            // A file only root may write is replaced only when the process is root.
            EXPECT_EQ(bRoot || (mode & 0200) != 0, Write(v.m_pWrite, "names.txt", "new"));
            struct stat status;
            ASSERT_EQ(0, ::stat("names.txt", &status));
            // Holds whether or not the write went through; the mask drops the file type that
            // st_mode also carries.
            EXPECT_EQ(mode, status.st_mode & 07777);
            if (bRoot) {
                EXPECT_EQ(65534u, status.st_uid);
                EXPECT_EQ(65534u, status.st_gid);
            }
            EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
        }
    }
}

TEST_F(PosixReplace, NewFileGetsTheUmaskedDefault) {
    for (mode_t mask : {022, 027, 0}) {
        // The mask is set before the file is created and applies to the loop over the variants.
        CUmask umask(mask);
        for (const auto& v : kWrites) {
            SCOPED_TRACE(std::string(v.m_pLabel) + " " + std::to_string(mask));
            ASSERT_TRUE(Write(v.m_pWrite, "fresh.txt", "new"));
            // For the mask 027 this is 0666 & ~027 = 0640, for 022 it is 0644, and for 0 the full
            // 0666.
            EXPECT_EQ(0666 & ~mask, ModeOf("fresh.txt") & 07777);
            // The next variant must create the file anew; over an existing file it would keep the
            // old bits and the test would prove nothing.
            fs::remove("fresh.txt");
        }
    }
}

TEST_F(PosixReplace, SymbolicLinksStayAndTheFileTheyNameIsReplaced) {
    for (const auto& v : kWrites) {
        SCOPED_TRACE(v.m_pLabel);
        m_dir.Put("real/names.txt", "old");
        fs::create_directories("links");
        fs::create_symlink("../real/names.txt", "links/first");  // relative to its own folder
        fs::create_symlink("first", "links/second");             // a chain
        fs::create_symlink(m_dir / "real/names.txt", "absolute");
        // Goes from second to first and on to ../real/names.txt, each text resolved from the
        // folder "links". Resolved from the working directory, "first" would name nothing.
        ASSERT_TRUE(Write(v.m_pWrite, "links\\second", "through a chain"));
        EXPECT_EQ("through a chain", m_dir.Get("real/names.txt"));
        ASSERT_TRUE(Write(v.m_pWrite, "absolute", "through an absolute link"));
        EXPECT_EQ("through an absolute link", m_dir.Get("real/names.txt"));
        EXPECT_EQ("first", LinkOf("links/second"));
        EXPECT_EQ("../real/names.txt", LinkOf("links/first"));
        EXPECT_EQ((m_dir / "real/names.txt").string(), LinkOf("absolute"));
        // Neither a temporary file nor a new regular file may appear beside the links; the work
        // belongs in the folder of the real file.
        EXPECT_EQ((std::vector<std::string>{"first", "second"}), m_dir.Entries("links"));
        EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries("real"));
        // Creating a link over an existing name throws, so all three links have to go before the
        // next variant.
        fs::remove_all("links");
        fs::remove_all("real");
        fs::remove("absolute");
    }
}

TEST_F(PosixReplace, DanglingLinkCreatesTheFileItNamesAndLoopsFail) {
    for (const auto& v : kWrites) {
        SCOPED_TRACE(v.m_pLabel);
        fs::create_symlink("made.txt", "dangling");
        ASSERT_TRUE(Write(v.m_pWrite, "dangling", "created"));
        EXPECT_EQ("made.txt", LinkOf("dangling"));
        EXPECT_EQ("created", m_dir.Get("made.txt"));

        fs::create_symlink("loop-b", "loop-a");
        fs::create_symlink("loop-a", "loop-b");
        int error = 0;
        EXPECT_FALSE(Write(v.m_pWrite, "loop-a", "never", &error));
        // The error must be ELOOP: two links that name each other have to end in a refusal, not in
        // an endless walk or in a new file.
        EXPECT_EQ(ELOOP, error);
        EXPECT_EQ((std::vector<std::string>{"dangling", "loop-a", "loop-b", "made.txt"}), m_dir.Entries());
        for (const char* p : {"dangling", "made.txt", "loop-a", "loop-b"}) fs::remove(p);
    }
}

TEST_F(PosixReplace, TargetsThatAreNotWritableFilesAreNotReplaced) {
    fs::create_directory("folder");
    m_dir.Put("folder/inside.txt", "kept");
    ASSERT_EQ(0, ::mkfifo("fifo", 0666));
    fs::create_symlink("folder", "link-to-folder");
    // What exists but is no regular file gives EACCES, a folder included, whether named directly
    // or through a link. A missing folder and a file used as a folder keep their own errors.
    struct SCase {
        const char* m_pName;
        int m_error;
    } cases[] = {
        {"folder", EACCES},
        {"link-to-folder", EACCES},
        {"fifo", EACCES},
        {"missing\\names.txt", ENOENT},
        {"folder\\inside.txt\\x", ENOTDIR},
    };
    for (const auto& v : kWrites) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(v.m_pLabel) + ": " + c.m_pName);
            int error = 0;
            EXPECT_FALSE(Write(v.m_pWrite, c.m_pName, "never", &error));
            EXPECT_EQ(c.m_error, error) << std::strerror(error);
        }
    }
    // A replace that renamed over the FIFO would have turned it into a regular file.
    EXPECT_TRUE(S_ISFIFO(ModeOf("fifo")));
    EXPECT_EQ((std::vector<std::string>{"fifo", "folder", "link-to-folder"}), m_dir.Entries());
    EXPECT_EQ((std::vector<std::string>{"inside.txt"}), m_dir.Entries("folder"));
}

TEST_F(PosixReplace, FilePermissionIsCheckedNotJustTheDirectorys) {
    // Everyone may write the directory, so only the open for writing can refuse.
    ASSERT_EQ(0, ::chmod(m_dir.Path().c_str(), 0777));
    m_dir.Put("readonly.txt", "kept");
    ASSERT_EQ(0, ::chmod("readonly.txt", 0444));
    fs::create_directory("closed");
    m_dir.Put("closed/open.txt", "kept");
    ASSERT_EQ(0, ::chmod("closed/open.txt", 0666));
    // Closed only after the file is inside, as an ordinary user could not create it afterwards.
    ASSERT_EQ(0, ::chmod("closed", 0555));
    for (const auto& v : kWrites) {
        SCOPED_TRACE(v.m_pLabel);
        const std::string dir = m_dir.Path().string();
        // Each return value names the check that failed, since only this number comes back: 1 and
        // 2 are for the read-only file, 3 and 4 for the closed folder.
        const int status = RunUnprivileged([&] {
            int error = 0;
            if (Write(v.m_pWrite, dir + "/readonly.txt", "never", &error)) return 1;
            if (error != EACCES) return 2;
            // A writable file in a folder the user may not write: no temporary file can be made.
            if (Write(v.m_pWrite, dir + "/closed/open.txt", "never", &error)) return 3;
            if (error != EACCES) return 4;
            return 0;
        });
        EXPECT_EQ(0, status);
        EXPECT_EQ("kept", m_dir.Get("readonly.txt"));
        EXPECT_EQ("kept", m_dir.Get("closed/open.txt"));
        EXPECT_EQ((std::vector<std::string>{"closed", "readonly.txt"}), m_dir.Entries());
    }
    ::chmod("closed", 0755);
}

TEST_F(PosixReplace, TemporaryIsAFreshSiblingOfTheRealFile) {
    m_dir.Put("real/names.txt", "old");
    ASSERT_EQ(0, ::chmod("real/names.txt", 0604));
    fs::create_symlink("real/names.txt", "link");
    // The first replace, by the narrow name, looks on while a second one, by the wide name,
    // makes its file; both give up before a byte is written.
    std::vector<std::string> whileFirst, whileSecond;
    mode_t mode = 0;
    const WString wide = W("link");
    // Built before the first maker, whose callback captures it and runs it.
    CFileMaker second([&] {
        whileSecond = m_dir.Entries("real");
        return false;
    });
    CFileMaker first([&] {
        whileFirst = m_dir.Entries("real");
        // While the first replace is under way the folder holds its temporary file and names.txt,
        // and the temporary one sorts first, so entry 0 is the file whose mode is wanted.
        if (!whileFirst.empty()) mode = ModeOf("real/" + whileFirst[0]) & 07777;
        const platform::SStatus status = second.Replace({wide.c_str(), nullptr, platform::kPlatformNT});
        EXPECT_EQ(SL_IO_ERROR, status.nCause);
        EXPECT_EQ(0u, status.nError) << "a source that gives up is no error of the system's";
        return false;
    });
    const platform::SStatus status = first.Replace({nullptr, "link", platform::kPlatformWindows});
    EXPECT_EQ(SL_IO_ERROR, status.nCause);
    EXPECT_EQ(0u, status.nError);

    ASSERT_EQ(2u, whileFirst.size());  // beside the real file, not beside the link
    EXPECT_EQ("names.txt", whileFirst[1]);
    EXPECT_EQ(0604u, mode) << "the old file's bits before a byte is written";
    // '.' sorts first: the two temporaries, then the file.
    ASSERT_EQ(3u, whileSecond.size());
    // The first temporary file is still there while the second exists under another name, so two
    // replaces of one file at the same time do not share a temporary.
    EXPECT_TRUE(whileSecond[0] == whileFirst[0] || whileSecond[1] == whileFirst[0]);
    EXPECT_EQ("names.txt", whileSecond[2]);
    // Both gave up, and each has removed its own temporary file.
    EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries("real"));
    EXPECT_EQ("old", m_dir.Get("real/names.txt"));
}

TEST_F(PosixReplace, HardLinksKeepTheOldContent) {
    m_dir.Put("names.txt", "old");
    fs::create_hard_link("names.txt", "other");
    // The new content arrives as a new file renamed over "names.txt", so "other" goes on naming
    // the old one. Writing in place would have changed both.
    ASSERT_TRUE(Write(&CProbeLoader::WriteBufferToFileInWinNT, "names.txt", "new"));
    EXPECT_EQ("new", m_dir.Get("names.txt"));
    EXPECT_EQ("old", m_dir.Get("other"));
}
