// The edit lock: who can hold it, how long an edit waits for it, and what a killed editor leaves.
// The lock is the file ".NAME.lock" beside the table, held with a POSIX write lock; the tests
// hold it as another strtable would.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tool_fixture.h"

namespace {

class EditLockTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        if (ToolIsWindows()) GTEST_SKIP() << "the Windows build locks with the system's own byte locks";
    }

    std::string LockPath(const std::string& table) const { return Path("." + table + ".lock"); }

    // Takes the table's lock as another editor would: the lock file's descriptor, or -1.
    int HoldLock(const std::string& table) const {
        const int fd = open(LockPath(table).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fd >= 0 && fcntl(fd, F_SETLK, &whole) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // Lets it go as an editor does: the file first, so that a waiting editor locks anew.
    void ReleaseLock(const std::string& table, int fd) const {
        unlink(LockPath(table).c_str());
        close(fd);
    }

    std::vector<std::vector<std::string>> Edits(const std::string& t) const {
        WriteBytes(Path("in.lines"), "x\ny\n");
        const std::string source = Saved("source.dat", {u"p", u"q"});
        return {{"set", t, "0", "s"}, {"append", t, "a"},           {"insert", t, "0", "i"},
                {"delete", t, "0"},   {"import", t, Path("in.lines")}, {"convert", source, t}};
    }
};

// A user who may only read the table holds every lock of it that a reader can take: every edit
// goes on at once, and the lock file is not theirs to open.
TEST_F(EditLockTest, AReaderOfTheTableCannotHoldItsEditLock) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to read the table as another user";
    chmod(m_dir.c_str(), 0755);
    const std::string table = Saved("t.txt", {u"one", u"two"});
    chmod(table.c_str(), 0644);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
        const int fd = open(table.c_str(), O_RDONLY);
        struct flock whole = {};
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        const bool held = fd >= 0 && flock(fd, LOCK_SH) == 0 && fcntl(fd, F_SETLK, &whole) == 0;
        // Nor can it make or open the lock file itself.
        const bool lockFile = open(LockPath("t.txt").c_str(), O_RDWR | O_CREAT, 0666) >= 0;
        const char said = held && !lockFile ? 'y' : 'n';
        if (write(ready[1], &said, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    EXPECT_EQ(said, 'y');
    for (const std::vector<std::string>& edit : Edits(table)) {
        SCOPED_TRACE(edit[0]);
        std::vector<std::string> args = {"--wait", "0"};
        args.insert(args.end(), edit.begin(), edit.end());
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(FileExists(LockPath("t.txt")));
    }
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(table, &loaded));
    EXPECT_EQ(loaded, (Table{u"p", u"q"}));
}

// While another editor holds the lock, an edit waits as long as --wait says, names that
// editor, and leaves the table as it was.
TEST_F(EditLockTest, AnEditWaitsAsLongAsItIsToldAndNamesTheEditor) {
    const std::string table = Saved("t.txt", {u"one"});
    const int fd = HoldLock("t.txt");
    ASSERT_GE(fd, 0);
    const std::string holder = "another strtable (pid " + std::to_string(getpid()) + ") is editing it";
    for (const std::vector<std::string>& edit : Edits(table)) {
        SCOPED_TRACE(edit[0]);
        std::vector<std::string> args = {"--wait", "0"};
        args.insert(args.end(), edit.begin(), edit.end());
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "strtable: " + table + ": " + holder + "\n");
    }
    const auto start = std::chrono::steady_clock::now();
    const RunResult waited = Tool({"--wait", "1", "append", table, "late"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(waited.status, 1);
    EXPECT_EQ(waited.err, "strtable: " + table + ": " + holder + " (waited 1 s; see --wait)\n");
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(table, &loaded));
    EXPECT_EQ(loaded, Table{u"one"});
    ReleaseLock("t.txt", fd);
}

// On a terminal a wait of more than a second says what it waits for, and the edit lands once
// the other editor is done.
TEST_F(EditLockTest, AWaitOnATerminalSaysWhatItWaitsFor) {
    if (!HaveProgram("script")) GTEST_SKIP() << "no script(1) to give the tool a terminal";
    const std::string table = Saved("t.txt", {u"one"});
    const int fd = HoldLock("t.txt");
    ASSERT_GE(fd, 0);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        ReleaseLock("t.txt", fd);
    });
    const RunResult r = Run({"script", "-qec", std::string(STRTABLE_PATH) + " --wait 20 append " + table + " two",
                             "/dev/null"});
    release.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("strtable: waiting for " + table + ": another strtable (pid " + std::to_string(getpid()) +
                         ") is editing it"),
              std::string::npos)
        << r.out;
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(table, &loaded));
    EXPECT_EQ(loaded, (Table{u"one", u"two"}));
    EXPECT_FALSE(FileExists(LockPath("t.txt")));
}

// An editor killed while it holds the lock leaves the lock file, which the next edit takes
// over at once and removes.
TEST_F(EditLockTest, AKilledEditorsLockIsTakenOver) {
    const std::string table = Saved("t.txt", {u"one"});
    const pid_t editor = fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        if (HoldLock("t.txt") < 0) _exit(1);
        pause();
        _exit(0);
    }
    while (!FileExists(LockPath("t.txt"))) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(editor, SIGKILL);
    waitpid(editor, nullptr, 0);
    ASSERT_TRUE(FileExists(LockPath("t.txt")));
    const RunResult r = Tool({"--wait", "0", "append", table, "two"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(FileExists(LockPath("t.txt")));
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(table, &loaded));
    EXPECT_EQ(loaded, (Table{u"one", u"two"}));
}

}  // namespace
