// export -o replaces its output file as the library saves a table: never through a link another
// user plants in a shared directory, and never leaving a crashed export's temporary for good.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kAttacker = 65534;

// POSIX users and limits: not among the tests run against strtable.exe under Wine (ToolTest.*).
class PosixOutputTest : public ToolTest {
protected:
    std::vector<std::string> Entries(const std::string& directory) const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Another user plants and removes a link to the victim's file in a loop, in a sticky directory
// anyone may write, while the victim exports into that directory again and again. Each export
// either writes its own file there or refuses the link; the victim's file is never touched.
TEST_F(PosixOutputTest, ALinkRacedIntoASharedDirectoryNeverAimsTheExportElsewhere) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the attacker as another user";
    const std::string shared = Path("shared"), secret = Path("secret"), out = shared + "/out.json";
    ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    WriteBytes(secret, "root only\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const std::string source = Saved("t.txt", {u"a", u"b"});

    const pid_t attacker = fork();
    ASSERT_GE(attacker, 0);
    if (attacker == 0) {
        if (setgid(kAttacker) != 0 || setuid(kAttacker) != 0) _exit(125);
        for (unsigned i = 0; i < 50000000u; ++i) {  // ends with the test, or after a while on its own
            if (symlink(secret.c_str(), out.c_str()) == 0) unlink(out.c_str());
        }
        _exit(0);
    }
    int refused = 0;
    for (int run = 0; run < 200; ++run) {
        unlink(out.c_str());  // the victim's own file of the last run
        const RunResult r = Tool({"export", source, "--format", "json", "-o", out});
        ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
        if (r.status == 1) {
            ++refused;
            EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
        }
        ASSERT_EQ(ReadBytes(secret), "root only\n") << "after " << run + 1 << " exports";
    }
    kill(attacker, SIGKILL);
    waitpid(attacker, nullptr, 0);
    struct stat status;
    ASSERT_EQ(stat(secret.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_LT(refused, 200) << "no export got through";
    // Nothing but the output and the attacker's link: no temporary left behind.
    for (const std::string& name : Entries(shared)) EXPECT_EQ(name, "out.json");
}

// An export killed while it writes leaves its temporary beside the output; the next export of
// that output removes it, as the next save of a table removes a crashed save's.
TEST_F(PosixOutputTest, ACrashedExportsTemporaryGoesWithTheNextExport) {
    Table strings;
    for (int i = 0; i < 400; ++i) strings.push_back(u"string" + Utf16(std::to_string(i)));
    const std::string source = Saved("big.txt", strings), out = Path("out/big.json");
    ASSERT_EQ(mkdir(Path("out").c_str(), 0755), 0);
    WriteBytes(out, "old\n");
    // A file size limit of 512 bytes: the write of the temporary ends the process (SIGXFSZ).
    const RunResult crashed =
        Run({"sh", "-c", "ulimit -f 1; exec \"$0\" export \"$1\" --format json -o \"$2\"", STRTABLE_PATH, source, out});
    EXPECT_NE(crashed.status, 0);
    EXPECT_EQ(ReadBytes(out), "old\n");
    const std::vector<std::string> left = Entries(Path("out"));
    ASSERT_EQ(left.size(), 2u) << "the crashed export left no temporary";
    EXPECT_EQ(left[0].rfind(".big.json.", 0), 0u) << left[0];

    const RunResult r = Tool({"export", source, "--format", "json", "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Entries(Path("out")), std::vector<std::string>{"big.json"});
    EXPECT_EQ(ReadBytes(out).compare(0, 10, "[\"string0\""), 0) << ReadBytes(out).substr(0, 40);
}

}  // namespace
