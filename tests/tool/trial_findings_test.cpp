// What trials of the tool by a new user and a translator turned up: each case the command, what
// it must print, and what it must leave on disk.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "table/table_form.h"
#include "tool_fixture.h"

namespace {

// Each byte goes through unsigned char first, so a byte above 0x7F is not sign-extended before the
// XOR. Applying the same key twice gives the bytes back, which is how a test below takes one key
// off and puts another on.
std::string Xor(std::string bytes, unsigned key) {
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    return bytes;
}

// One run of the tool and what it must produce. The tests fill these in as tables, and Check reads
// out and err by the small notation given beside them.
struct Case {
    std::string what;
    std::vector<std::string> args;  // "@name" stands for that file in the test's directory
    // In the cases below 0 is success, 1 a job refused or a check that found something, and 2 a
    // command line the tool does not accept.
    int status;
    std::string out;  // exactly; "~..." a part of it; "*" anything
    std::string err;  // a part of standard error ("" for none at all)
};

// Adds two ways of working to ToolTest. Finished runs go through RunCases, which expands the
// arguments, runs the tool and hands the result to Check. Tests that must look at or signal a tool
// still running use Start for the process and Under to see what it has put in its temporary
// directory.
class TrialTest : public ToolTest {
protected:
    // Turns "@shared/link.csv" into that path under the test's directory. Arguments without a
    // leading @ pass unchanged, and so does a lone "@", since a name must follow it.
    std::vector<std::string> Expand(const std::vector<std::string>& args) const {
        std::vector<std::string> out;
        for (const std::string& a : args) out.push_back(a.size() > 1 && a[0] == '@' ? Path(a.substr(1)) : a);
        return out;
    }

    // Uses EXPECT throughout, so one run that differs in status, output and error text reports all
    // of them, and the remaining cases still run.
    void Check(const Case& c, const RunResult& r) const {
        EXPECT_EQ(r.status, c.status) << r.err;
        // An empty out does not match "~" here and falls to the exact comparison, so a case with
        // "" demands that standard output stay empty.
        if (c.out.compare(0, 1, "~") == 0) {
            EXPECT_NE(r.out.find(c.out.substr(1)), std::string::npos) << r.out;
        } else if (c.out != "*") {
            EXPECT_EQ(r.out, c.out);
        }
        // An empty err cannot be left to the search below: find("") succeeds in any text, so
        // silence has to be compared for itself.
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
        // One voice: every line of standard error is the tool's.
        for (size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1)
            EXPECT_EQ(r.err.compare(at, 10, "strtable: "), 0) << r.err;
    }

    // The tool started with TMPDIR set to tmp, standard input from the descriptor in and
    // standard error to a file; its pid.
    pid_t Start(const std::vector<std::string>& args, const std::string& tmp, int in, const std::string& err) const {
        // The new TMPDIR goes in first and the loop leaves out an inherited one. With two entries
        // of the same name it would be unclear which one the tool reads.
        std::vector<std::string> env = {"TMPDIR=" + tmp};
        for (char** p = environ; *p != nullptr; ++p)
            if (std::string(*p).compare(0, 7, "TMPDIR=") != 0) env.push_back(*p);
        std::vector<char*> envp, argv = {const_cast<char*>(STRTABLE_PATH)};
        // The pointers are taken once env is complete. Adding to env after this could move its
        // strings and leave envp pointing at freed memory.
        for (std::string& e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        // posix_spawn takes pointers to non-const char but does not change the arguments, so the
        // cast is enough and no copy is needed. The strings belong to args, which outlives the
        // call.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copy made at descriptor 0 does not carry the close-on-exec flag. Callers can
        // therefore open in with O_CLOEXEC: the child keeps it as standard input and loses the
        // original descriptor.
        posix_spawn_file_actions_adddup2(&actions, in, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        // posix_spawn returns an error number and leaves pid unspecified on failure, so it is set
        // to 0 for callers to test. They must do so before using it: kill and waitpid given 0
        // address a whole process group, the test's own included.
        if (posix_spawn(&pid, STRTABLE_PATH, &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Lists files and directories at any depth below dir, without dir itself. The tool may create
    // and remove entries during the walk, so errors end the walk and return what was found so far
    // instead of throwing.
    static std::vector<std::filesystem::path> Under(const std::string& dir) {
        std::vector<std::filesystem::path> paths;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            paths.push_back(it->path());
        return paths;
    }

    // The cases share the test's directory and run in the order given, so a file one case writes
    // is there for the next. Standard input is empty; a test that needs some calls Check itself.
    void RunCases(const std::vector<Case>& cases) const {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Check(c, Tool(Expand(c.args)));
        }
    }
};

// Control characters are shown as escapes no literal text can pass for, in list and textconv
// alike; textconv tells apart what git would otherwise show the same.
TEST_F(TrialTest, ControlCharactersAreShownEscaped) {
    // The second string is literal text that looks like an escape. Its "<" has to come out as
    // <U+003C>, or it could not be told from the real bell in the first string. The last string
    // shows that "<U+" is enough for this, even where no full escape follows.
    Saved("bell.txt", {u"bell\u0007", u"lit<U+0007>", u"esc\u001B[2J", u"sep\u2028x", u"a<U+b"});
    // This also leaves bell.dat in the directory, which the next statement reads to make the table
    // under another key.
    WriteBytes(Path("bell-encoded.txt"), ReadBytes(Saved("bell.dat", {u"bell\u0007", u"x"})));
    // The inner Xor takes the library's key off and the outer one puts 0x5A on, the key the
    // messages below must name.
    WriteBytes(Path("bell-key.dat"),
               Xor(Xor(ReadBytes(Path("bell.dat")), strtable::kEncodedKey), 0x5A));
    // The length is given because the text holds zero bytes. Bytes 0 and 1 are the byte order
    // mark, 2 and 3 the "a", 4 and 5 the zero unit and 6 and 7 the "b", hence "byte 4" and "2
    // bytes after it" in the message.
    WriteBytes(Path("zero.txt"), std::string("\xFF\xFE" "a\0\0\0b\0", 8));
    // Two bytes of mark, four for "ok" and half a unit for "b" make the 7 bytes the message
    // counts.
    WriteBytes(Path("odd.txt"), std::string("\xFF\xFE" "o\0k\0" "b", 7));
    // An array rather than a pointer, so that sizeof sees past the zero byte inside the text; the
    // 1 taken off below is the terminator. Tab, carriage return and line feed are the control
    // characters expected to pass through unescaped.
    const char notes[] = "nul\0 esc\x1B[31m tab\tcr\r\nsep\xE2\x80\xA8.\n";
    WriteBytes(Path("notes.txt"), std::string(notes, sizeof notes - 1));
    const std::string shown = "bell<U+0007>\nlit<U+003C>U+0007>\nesc<U+001B>[2J\nsep<U+2028>x\na<U+003C>U+b\n";
    RunCases({
        {"list", {"list", "@bell.txt"}, 0,
         "0\tbell<U+0007>\n1\tlit<U+003C>U+0007>\n2\tesc<U+001B>[2J\n3\tsep<U+2028>x\n4\ta<U+003C>U+b\n", ""},
        {"textconv of a table", {"textconv", "@bell.txt"}, 0, shown, ""},
        {"textconv of text", {"textconv", "@notes.txt"}, 0, "nul<U+0000> esc<U+001B>[31m tab\tcr\r\nsep<U+2028>.\n",
         ""},
        {"textconv of a table that does not read back",
         {"textconv", "@zero.txt"}, 0,
         "(strtable: a damaged table: a zero unit at byte 4 ends the text early: the 2 bytes after it are "
         "ignored)\na\n", ""},
        {"textconv of a table of an odd byte count", {"textconv", "@odd.txt"}, 0,
         "~(strtable: a damaged table: an odd byte count (7 bytes)", ""},
        {"check of an encoded table under a plain name", {"check", "@bell-encoded.txt"}, 1,
         "~an encoded table named as a plain one", ""},
        {"textconv of an encoded table under a plain name", {"textconv", "@bell-encoded.txt"}, 0,
         "(strtable: an encoded table named as a plain one (only names ending in .txt hold the plain form))\n"
         "bell<U+0007>\nx\n", ""},
        {"check of a table under another key", {"check", "@bell-key.dat"}, 1,
         "~a table encoded with another key, 0x5A", ""},
        {"textconv of a table under another key", {"textconv", "@bell-key.dat"}, 0,
         "~: a table encoded with another key, 0x5A", ""},
    });
}

// The one line shown for a file that is neither table nor text changes with any byte of it.
TEST_F(TrialTest, TextconvSummaryOfOtherFilesChangesWithTheirContent) {
    // Thirteen bytes with zeros and invalid UTF-8 among them, so they pass for neither a table nor
    // text.
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\xFF\xFE\xFD", 13);
    std::set<std::string> shown;
    // Changes the bytes at 0, 4, 8 and 12 in turn, each time from a fresh copy. The size stays 13,
    // so the digest is what has to differ from one run to the next.
    for (size_t i = 0; i < bytes.size(); i += 4) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 1);
        WriteBytes(Path("photo.dat"), changed);
        const RunResult r = Tool({"textconv", Path("photo.dat")});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("(strtable: 13 bytes, digest "), std::string::npos) << r.out;
        shown.insert(r.out);
    }
    // A set drops equal lines, so four entries mean that the four changed files gave four
    // different summaries.
    EXPECT_EQ(shown.size(), 4u);
}

// Usage errors and counts in the tool's own words: no parser's raw message, plurals right.
TEST_F(TrialTest, MessagesSpeakInOneVoice) {
    // The two tables differ in length on purpose: exporting one.txt with t.txt as its reference
    // gives the case of 1 string against 2.
    Saved("t.txt", {u"a", u"b"});
    Saved("one.txt", {u"a"});
    // Valid JSON of the wrong shape. It passes the parser and must be refused for what element 0
    // is, with status 1 rather than the 2 of a usage error.
    WriteBytes(Path("nested.json"), "[[\"a\"]]");
    // The expected texts run to the end of the line where they can, so extra words after a message
    // would fail too. "--ref" is there to show that a shortened option is not taken for the full
    // one but answered with a suggestion.
    RunCases({
        {"a misspelt option", {"export", "@t.txt", "--formt", "po"}, 2, "",
         "strtable: export: unknown option --formt (did you mean --format?)\n"},
        {"another command's option", {"list", "@t.txt", "--formt", "po"}, 2, "",
         "strtable: list: unknown option --formt (export, import take --format)\n"},
        {"an unknown command", {"bogus"}, 2, "", "strtable: unknown command bogus\nstrtable: see 'strtable --help'\n"},
        {"a misspelt command", {"lst", "@t.txt"}, 2, "", "strtable: unknown command lst (did you mean list?)\n"},
        {"the start of an option", {"export", "@t.txt", "--ref", "@t.txt"}, 2, "",
         "strtable: export: unknown option --ref (did you mean --reference?)\n"},
        {"one text too many", {"set", "@t.txt", "0", "a", "b"}, 2, "", "strtable: set: TEXT takes one value; 2 were given\n"},
        {"an argument too many", {"count", "@t.txt", "x"}, 2, "", "strtable: count: one argument too many: x\n"},
        {"an option without its value", {"export", "@t.txt", "--reference"}, 2, "",
         "strtable: export: --reference needs a value\n"},
        {"a value not among the choices", {"export", "@t.txt", "--format", "xml"}, 2, "",
         "strtable: export: --format: xml is not one of lines, json, csv, po\n"},
        {"a value for a flag", {"list", "--json=x", "@t.txt"}, 2, "",
         "strtable: list: --json: \"x\" is not a value it takes\n"},
        {"a missing positional", {"diff", "@t.txt"}, 2, "", "strtable: diff: B is required\n"},
        {"textconv without a file", {"textconv"}, 2, "", "strtable: textconv: FILE is required\n"},
        {"an array in an array", {"import", "@j.txt", "@nested.json", "--format", "json"}, 1, "",
         "element 0 is an array, not a string"},
        {"one string against a reference of two", {"export", "@one.txt", "--format", "po", "--reference", "@t.txt"},
         0, "*", "one.txt: holds 1 string, the reference"},
    });
}

// Output that cannot be written is a failure with its cause, help and version included; and
// a save that fails says why.
TEST_F(TrialTest, OutputThatCannotBeWrittenFailsWithItsCause) {
    Saved("t.txt", {u"a", u"b"});
    // With sh -c the word after the script becomes $0, here the tool, and the rest become "$@".
    // exec puts the tool in the shell's place, so the status seen is the tool's own. Writes to
    // /dev/full fail as on a full disk.
    const std::string full = "exec \"$0\" \"$@\" >/dev/full";
    const std::string tool = STRTABLE_PATH;
    struct FullCase {
        std::vector<std::string> args;
        std::string err;
    };
    // Help and version are included because their text can be lost like any other output, and
    // success must not be reported then. convert names its output "-" in its message, where the
    // others say only standard output.
    const FullCase cases[] = {
        {{"--help"}, "strtable: standard output: no space left on the device\n"},
        {{"--version"}, "strtable: standard output: no space left on the device\n"},
        {{"list", "--help"}, "strtable: standard output: no space left on the device\n"},
        {{"convert", Path("t.txt"), "-"}, "-: standard output could not be written: no space left on the device\n"},
        {{"list", Path("t.txt")}, "strtable: standard output: no space left on the device\n"},
        {{"textconv", Path("t.txt")}, "strtable: standard output: no space left on the device\n"},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> argv = {"sh", "-c", full, tool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = Run(argv);
        // Status 1, not 2: the command line was right and the writing failed.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // A directory that takes no new file: the system's words for it.
    WriteBytes(Path("lines"), "a\n");
    // /proc refuses new files even to root, so this fails whoever runs the test. Its error is "no
    // such file or directory", which is why the expected text says so.
    RunCases({{"import into /proc", {"import", "/proc/x.txt", "@lines"}, 1, "",
               "strtable: /proc/x.txt: could not be written: no such file or directory\n"}});
}

// A signal that waited for a save to complete says that the table was saved.
TEST_F(TrialTest, ASignalAfterTheSaveSaysTheTableWasSaved) {
    // The table is this large so that saving it takes long enough for the loop below to catch the
    // temporary file.
    Table big;
    for (int i = 0; i < 300000; ++i) big.push_back(u"string" + Utf16(std::to_string(i)));
    // The table has a directory to itself. The error file lies outside it, or the loop below would
    // take that for the save's temporary file.
    const std::string tables = Path("tables"), path = tables + "/big.txt", err = Path("err");
    mkdir(tables.c_str(), 0700);
    ASSERT_TRUE(SaveWithLibrary(path, big));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* argv[] = {STRTABLE_PATH, "set", path.c_str(), "0", "changed", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, STRTABLE_PATH, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The signal goes the moment the save's temporary file shows (beside the table and its
    // edit lock): the save holds it.
    int status = 0;
    // waitpid with WNOHANG returns 0 while the tool runs, so the loop ends when a file other than
    // the table and its lock shows, or when the tool has ended. Once seen is true waitpid is not
    // called again, so the process is still there to be waited for.
    bool seen = false;
    while (!seen && waitpid(pid, &status, WNOHANG) == 0)
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(tables))
            seen = seen || (entry.path().filename() != "big.txt" && entry.path().filename() != ".big.txt.lock");
    // Here the loop has already collected the process, so its pid may belong to another by now.
    // Skipping returns from the test before the kill.
    if (!seen) GTEST_SKIP() << "the save ended before its temporary file was seen";
    // The tool has not been waited for yet, so the pid is still its own even if it has just ended.
    kill(pid, SIGINT);
    waitpid(pid, &status, 0);
    // The tool must end by the signal itself, not by an exit status, so that a shell that started
    // it sees an interrupt. The checks after this one show that the save was completed first.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(path, &loaded));
    EXPECT_EQ(loaded[0], u"changed");
    EXPECT_EQ(ReadBytes(err), "strtable: " + path + ": the table was saved before the interrupt\n");
}

// Standard input is spooled in a directory private from the start, into a file only the user
// may read, whatever the umask.
TEST_F(TrialTest, TheSpoolIsPrivateUnderAnyUmask) {
    const std::string tmp = Path("tmp");
    mkdir(tmp.c_str(), 0777);
    int pipeEnds[2];
    // Close-on-exec keeps the write end out of the tool. If the tool held a copy, its own standard
    // input would not end when the test closes the pipe.
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    // The child takes over the umask in force when it is started. With 0 no bits are masked, so
    // the modes seen below are those the tool asks for. The old value is put back at once, because
    // the umask belongs to the whole test process.
    const mode_t umaskBefore = umask(0);
    const pid_t pid = Start({"count", "-"}, tmp, pipeEnds[0], Path("err"));
    umask(umaskBefore);
    // Leaves the tool as the one reader of the pipe.
    close(pipeEnds[0]);
    ASSERT_NE(pid, 0);
    // Saved in the test's directory, not in tmp, which must hold nothing but the tool's own files
    // for the count below.
    const std::string table = ReadBytes(Saved("t.txt", {u"a", u"b"}));
    {
        // Two bytes, the byte order mark, and then a pause. The tool has to wait for the rest,
        // which keeps the spool on disk while its modes are looked at.
        ASSERT_EQ(write(pipeEnds[1], table.data(), 2), 2);
        // The spool file shows once the first bytes are in.
        std::vector<std::filesystem::path> paths;
        // Waits for two entries, the private directory and the file in it, looking up to 5000
        // times a millisecond apart, so about five seconds at least before giving up.
        for (int i = 0; i < 5000 && (paths = Under(tmp)).size() < 2; ++i) usleep(1000);
        ASSERT_EQ(paths.size(), 2u);
        for (const std::filesystem::path& path : paths) {
            // lstat reports on the entry itself, so a link in place of the spool would show its
            // own mode and not that of its target.
            struct stat status;
            ASSERT_EQ(lstat(path.c_str(), &status), 0);
            SCOPED_TRACE(path);
            // Both have no bits for group and others. The directory also needs the execute bit,
            // without which its owner could not reach the file inside.
            EXPECT_EQ(status.st_mode & 0777, S_ISDIR(status.st_mode) ? 0700u : 0600u);
        }
        // write returns a signed count, hence the cast. A short write would hand the tool a cut
        // table and fail the test for the wrong reason.
        ASSERT_EQ(write(pipeEnds[1], table.data() + 2, table.size() - 2), static_cast<ssize_t>(table.size() - 2));
        // The end of input, without which count would go on waiting and the waitpid below would
        // not return.
        close(pipeEnds[1]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadBytes(Path("err"));
    // The directory has to go as well as the file: Under lists both.
    EXPECT_TRUE(Under(tmp).empty());
}

// An interrupted PO import or export leaves nothing in the temporary directory.
TEST_F(TrialTest, AnInterruptedPoJobLeavesNoScratchFile) {
    // Asks the tool itself whether it has PO, by an import from empty standard input. How that
    // import ends does not matter, only whether its message says "not built".
    if (Tool({"import", Path("probe.txt"), "--format", "po"}, "").err.find("not built") != std::string::npos)
        GTEST_SKIP() << "built without PO";
    Table big;
    // Enough strings to keep each job busy while the loop below looks for its scratch file.
    for (int i = 0; i < 200000; ++i) big.push_back(u"string" + Utf16(std::to_string(i)));
    const std::string source = Saved("big.txt", big), po = Path("big.po"), tmp = Path("tmp");
    const RunResult exported = Tool({"export", source, "--format", "po", "-o", po});
    // An ASSERT, since the first job reads the file this export writes.
    ASSERT_EQ(exported.status, 0) << exported.err;
    mkdir(tmp.c_str(), 0700);
    // The import reads big.po from the export above, and the export writes to out.po, so neither
    // job touches the other's files.
    const std::vector<std::string> jobs[] = {
        {"import", Path("out.txt"), po, "--format", "po"},
        {"export", source, "--format", "po", "-o", Path("out.po")},
    };
    for (const std::vector<std::string>& job : jobs) {
        SCOPED_TRACE(job[0]);
        // Start needs a descriptor for standard input. These jobs read files, so an empty one will
        // do, and the test's own copy can be closed once the child is started.
        const int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t pid = Start(job, tmp, none, Path("err"));
        close(none);
        ASSERT_NE(pid, 0);
        int status = 0;
        bool seen = false;
        while (!seen && waitpid(pid, &status, WNOHANG) == 0) seen = !Under(tmp).empty();
        // The tool has ended and been waited for, so there is no process left to signal. The
        // failure is recorded and the loop goes on to the next job.
        if (!seen) {
            ADD_FAILURE() << "the job ended before its scratch file was seen";
            continue;
        }
        kill(pid, SIGINT);
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << ReadBytes(Path("err"));
        // Both jobs use the same directory. A file left by the first would also make the second
        // look as if its scratch file had shown at once.
        EXPECT_TRUE(Under(tmp).empty());
    }
}

// Edits of one table follow one another: a dozen at once all land, some through a link, and
// nothing is left beside the table.
TEST_F(TrialTest, ParallelEditsOfOneTableAllLand) {
    const std::string path = Saved("par.txt", {u"first"});
    // The link stands beside the table, so the two entries counted at the end are par.txt and
    // link.txt. A lock or temporary file left behind would make a third.
    symlink(path.c_str(), Path("link.txt").c_str());
    std::vector<pid_t> pids;
    for (int i = 0; i < 12; ++i) {
        const std::string text = "p" + std::to_string(i);
        // Edits 1, 4, 7 and 10 go through the link and the other eight name the table. Both names
        // have to lead to the same lock, or two edits could read the same old table and one would
        // be lost.
        const std::string name = i % 3 == 1 ? Path("link.txt") : path;
        // The array points into text and name, which last only for this turn of the loop. That is
        // long enough, as the child has its own copy of the arguments once posix_spawn has
        // returned.
        const char* argv[] = {STRTABLE_PATH, "append", name.c_str(), text.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, STRTABLE_PATH, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        pids.push_back(pid);
    }
    // Waiting starts after all twelve are running, so that the edits can overlap.
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(path, &loaded));
    // The one string from before and twelve appended ones. An edit overwritten by another would
    // leave fewer.
    ASSERT_EQ(loaded.size(), 13u);
    EXPECT_EQ(loaded[0], u"first");
    // The edits may land in any order, so they are compared as a set. With the size checked above,
    // finding each text here means that each landed exactly once.
    std::set<U16> appended(loaded.begin() + 1, loaded.end());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(appended.count(Utf16("p" + std::to_string(i))), 1u) << i;
    // Nothing is left beside the table.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 2);
}

// export -o replaces its output as a table save does: a failure leaves the old file whole and
// nothing beside it, and a success keeps its permission bits.
TEST_F(TrialTest, ExportOutputIsReplacedWholeOrNotAtAll) {
    // 20,000 strings of 8 characters come to more than 160,000 bytes of CSV, well over the 64k
    // file system used further down.
    const std::string source = Saved("many.txt", Table(20000, u"abcdefgh"));
    WriteBytes(Path("kept.csv"), "old\n");
    // Set by chmod after the file is written, so that the umask has no say in the bits the export
    // must keep.
    chmod(Path("kept.csv").c_str(), 0640);
    const RunResult r = Tool({"export", source, "--format", "csv", "-o", Path("kept.csv")});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat status;
    ASSERT_EQ(stat(Path("kept.csv").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // The 15 characters are the 12 of the header, its line end and the first index. They show that
    // the new content replaced "old".
    EXPECT_EQ(ReadBytes(Path("kept.csv")).compare(0, 15, "index,string\r\n0"), 0);

    // Tries an empty command first, because a system may have unshare and still forbid new
    // namespaces. The checks above have run by then; the skip concerns the full file system alone.
    if (!HaveProgram("unshare") || Run({"unshare", "-rm", "true"}).status != 0)
        GTEST_SKIP() << "no mount namespace for a small file system";
    const std::string mount = Path("small");
    mkdir(mount.c_str(), 0700);
    // The tool, the table and the mount point arrive as $0, $1 and $2. The file system goes away
    // with the namespace, so the same shell must also print what is left in it: the status, the
    // old file's content, and a listing in which ls -A would show hidden leftovers too.
    const RunResult full = Run({"unshare", "-rm", "sh", "-c",
                                "mount -t tmpfs -o size=64k tmpfs \"$2\" && echo old > \"$2/out\" && "
                                "\"$0\" export \"$1\" -o \"$2/out\"; echo \"status $?\"; cat \"$2/out\"; ls -A \"$2\"",
                                STRTABLE_PATH, source, mount});
    EXPECT_EQ(full.out, "status 1\nold\nout\n");
    EXPECT_NE(full.err.find("out: no space left on the device"), std::string::npos) << full.err;
}

// In a sticky directory anyone may write, export -o follows no other user's link and replaces
// no other user's file, as a table save does.
TEST_F(TrialTest, ExportOutputObeysTheSharedDirectoryRule) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
    const std::string shared = Path("shared"), secret = Path("secret");
    mkdir(shared.c_str(), 0777);
    // The mode given to mkdir is cut by the umask, so chmod sets it in full: writable by all, with
    // the sticky bit.
    chmod(shared.c_str(), 01777);
    // Others may pass through the test's directory but not write there, which leaves shared as the
    // directory where the rule applies.
    chmod(m_dir.c_str(), 0755);
    WriteBytes(secret, "root only\n");
    chmod(secret.c_str(), 0600);
    // Following this link would write over a file that root alone may read, which is the harm the
    // first case looks for.
    ASSERT_EQ(symlink(secret.c_str(), (shared + "/link.csv").c_str()), 0);
    // lchown changes the owner of the link itself. chown would follow it and give away the secret
    // file instead.
    ASSERT_EQ(lchown((shared + "/link.csv").c_str(), 65534, 65534), 0);
    WriteBytes(shared + "/theirs.csv", "theirs\n");
    ASSERT_EQ(chown((shared + "/theirs.csv").c_str(), 65534, 65534), 0);
    const std::string source = Saved("t.txt", {u"a"});
    RunCases({
        {"another user's link", {"export", "@t.txt", "--format", "csv", "-o", "@shared/link.csv"}, 1, "",
         "link.csv: permission denied: the symbolic link is another user's"},
        {"another user's file", {"export", "@t.txt", "--format", "csv", "-o", "@shared/theirs.csv"}, 1, "",
         "theirs.csv: permission denied: the file is another user's"},
    });
    // Root could have written both files, so their unchanged content shows that the tool itself
    // held back.
    EXPECT_EQ(ReadBytes(secret), "root only\n");
    EXPECT_EQ(ReadBytes(shared + "/theirs.csv"), "theirs\n");
    // The link and the other user's file. A third entry would be a temporary file left by a
    // refused export.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), std::filesystem::directory_iterator()), 2);
}

// The git set-up the README gives, the same as export's and textconv's help give, shows a
// table under an upper-case name as its strings, and a change of one byte in a file that is
// neither table nor text.
TEST_F(TrialTest, GitSetUpTakesNamesOfAnyCaseAndShowsEveryChange) {
    if (!HaveProgram("git")) GTEST_SKIP() << "no git";
    const std::regex line("echo '([^']*)' >> \\.gitattributes");
    // Collects the quoted part of each matching echo command. As a set, so the order of the lines
    // and repeats of one do not matter in the comparisons.
    const auto patterns = [&](const std::string& text) {
        std::set<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) found.insert((*it)[1]);
        return found;
    };
    const std::set<std::string> readme = patterns(ReadBytes(STRINGLOADER_EXAMPLES_DIR "/../README.md"));
    // Git may match attribute patterns by case, hence a bracket for each letter of the extension.
    // -text keeps git from converting line ends in the encoded tables.
    EXPECT_EQ(readme, (std::set<std::string>{"*.[dD][aA][tT] -text diff=strtable", "*.[tT][xX][tT] diff=strtable"}));
    EXPECT_EQ(patterns(Tool({"export", "--help"}).out), readme);
    EXPECT_EQ(patterns(Tool({"textconv", "--help"}).out), readme);

    const std::string repo = Path("repo");
    mkdir(repo.c_str(), 0700);
    auto git = [&](const std::vector<std::string>& args) { return Git(repo, args); };
    ASSERT_EQ(git({"init", "-q"}).status, 0);
    // Git runs this command with a file's name added at the end and compares what it prints for
    // the two versions.
    ASSERT_EQ(git({"config", "diff.strtable.textconv", std::string(STRTABLE_PATH) + " textconv"}).status, 0);
    // The patterns go in as read from the README, so the set-up under test is the documented one
    // and not a copy of it.
    std::string attributes;
    for (const std::string& pattern : readme) attributes += pattern + "\n";
    WriteBytes(repo + "/.gitattributes", attributes);
    // Upper-case names, which a plain "*.txt" or "*.dat" could miss. One table is in the plain
    // form and the other in the encoded one.
    ASSERT_TRUE(SaveWithLibrary(repo + "/UPPER.TXT", {u"Open", u"Close"}));
    ASSERT_TRUE(SaveWithLibrary(repo + "/MENU.DAT", {u"Open", u"Close"}));
    WriteBytes(repo + "/notes.txt", "caf\xE9 au lait\n");  // Latin-1, no UTF-8
    ASSERT_EQ(git({"add", "."}).status, 0);
    ASSERT_EQ(git({"commit", "-q", "-m", "first"}).status, 0);
    ASSERT_TRUE(SaveWithLibrary(repo + "/UPPER.TXT", {u"Open", u"Schließen"}));
    ASSERT_TRUE(SaveWithLibrary(repo + "/MENU.DAT", {u"Open", u"Fermer"}));
    // One byte differs and the length does not, so the 13 bytes in the summary are equal on both
    // sides and the digest alone makes a difference for git to show.
    WriteBytes(repo + "/notes.txt", "caf\xE8 au lait\n");
    const RunResult r = git({"diff"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n-Close\n+Schließen\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n-Close\n+Fermer\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n-(strtable: 13 bytes, digest "), std::string::npos) << r.out;
    // Git falls back to this phrase for content it takes as binary. Its absence shows that
    // textconv was used for the three changed files.
    EXPECT_EQ(r.out.find("Binary files"), std::string::npos) << r.out;
}

// A lone surrogate: export refuses it in UTF-8 lines as csv does, naming each string, and check
// names every one (the first ten, then how many more) and still counts the strings.
TEST_F(TrialTest, LoneSurrogatesAreNamedEveryOne) {
    // Counted from the byte order mark, "ok" and its line end fill bytes 2 to 9, "a" is at 10 and
    // the first surrogate at 12. The others follow at 20 and 28, the positions the check cases
    // expect. The literal is split so that a hex escape does not take in the letter after it.
    WriteBytes(Path("s.txt"), std::string("\xFF\xFE" "o\0k\0\r\0\n\0" "a\0\x00\xD8" "b\0\r\0\n\0" "\x00\xDC\r\0\n\0"
                                          "x\0\xFF\xDB" "y\0", 32));
    std::string many = "\xFF\xFE";
    // The separator goes before each string but the first, and lengths are given because of the
    // zero bytes. String i starts at byte 2 + 8i and its surrogate is at 4 + 8i, so the tenth,
    // with i = 9, is at byte 76. Of 13, ten are named and 3 are left for the closing line.
    for (int i = 0; i < 13; ++i) many += std::string(i == 0 ? "" : "\r\0\n\0", i == 0 ? 0 : 4) + std::string("a\0\x00\xD8", 4);
    WriteBytes(Path("many.txt"), many);
    RunCases({
        {"lines to a file", {"export", "@s.txt", "-o", "@s.lines"}, 1, "",
         "s.lines: nothing written: lines hold only UTF-8, and string 1 \"a<U+D800>b\" of "},
        {"lines to standard output", {"export", "@s.txt"}, 1, "",
         "string 3 holds a lone surrogate (U+DBFF) at character 2, which UTF-8 cannot hold\n"},
        {"json keeps them", {"export", "@s.txt", "--format", "json"}, 0,
         "[\"ok\",\"a\\uD800b\",\"\\uDC00\",\"x\\uDBFFy\"]\n", ""},
        {"check, the first", {"check", "@s.txt"}, 1, "~s.txt:12: error: a lone surrogate (U+D800) at byte 12", ""},
        {"check, the second", {"check", "@s.txt"}, 1, "~s.txt:20: error: a lone surrogate (U+DC00) at byte 20", ""},
        {"check, the last", {"check", "@s.txt"}, 1, "~s.txt:28: error: a lone surrogate (U+DBFF) at byte 28", ""},
        {"check of many, the tenth", {"check", "@many.txt"}, 1, "~many.txt:76: error: a lone surrogate", ""},
        {"check of many, the rest", {"check", "@many.txt"}, 1, "~many.txt: error: 3 more lone surrogates\n", ""},
        {"check --json", {"check", "--json", "@s.txt"}, 1, "~\"strings\": 4", ""},
    });
    // The refused export to a file must not leave an empty or partial one.
    EXPECT_FALSE(FileExists(Path("s.lines")));
    const RunResult r = Tool({"check", Path("s.txt")});
    // One line for each of the three surrogates and nothing more, so no summary line is added when
    // all of them are named.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
}

// A table the library stops reading early is exported with a warning; under a name of the
// other form textconv says so before the strings.
TEST_F(TrialTest, ExportAndTextconvSayWhatTheTableIs) {
    // The zero unit is at byte 10, after the mark, "a", a line end and "b". Bytes 12 to 19 follow
    // it, the 8 that the warning counts.
    WriteBytes(Path("z.txt"), std::string("\xFF\xFE" "a\0\r\0\n\0" "b\0\0\0" "c\0\r\0\n\0" "d\0", 20));
    WriteBytes(Path("p.dat"), ReadBytes(Saved("p.txt", {u"a", u"b"})));
    // export keeps its warning on standard error, so the data can still be piped on. textconv puts
    // its remark on standard output, before the strings, since that is the text git shows.
    RunCases({
        {"export of a table with text after a zero unit", {"export", "@z.txt"}, 0, "a\nb\n",
         "z.txt: warning: a damaged table: a zero unit at byte 10 ends the text early: the 8 bytes after it "
         "are ignored\n"},
        {"json export of it", {"export", "@z.txt", "--format", "json"}, 0, "[\"a\",\"b\"]\n", "at byte 10"},
        {"textconv of a plain table under an encoded name", {"textconv", "@p.dat"}, 0,
         "(strtable: a plain table named as an encoded one (names ending in .txt hold the plain form))\na\nb\n",
         ""},
        {"export of a sound table", {"export", "@p.txt"}, 0, "a\nb\n", ""},
    });
}

// Strings a spreadsheet reads as numbers and shows another way are warned of; numbers it shows
// as written are not.
TEST_F(TrialTest, CsvExportWarnsOfNumbersASpreadsheetRewrites) {
    // A comma counts as a thousands mark where three digits follow it: "1,000" is warned of, "1,5"
    // and "1,0000" are not. "e5", "1e" and "." look like parts of numbers but are text.
    const struct {
        const char16_t* text;
        const char* shown;  // "" for no warning
    } kCases[] = {
        {u"3.10", "shows 3.1"}, {u"1.50", "shows 1.5"}, {u"0.10", "shows 0.1"}, {u"1e5", "shows 100000"},
        {u"1,000", "shows 1000"}, {u".5", "shows 0.5"}, {u"5.", "shows 5"}, {u"2.5E-3", "shows 0.0025"},
        {u"1,000,000.50", "shows 1000000.5"}, {u"1e400", "in scientific notation"},
        {u"007", "drops a number's leading zeros"},
        {u"1.5", ""}, {u"0.5", ""}, {u"10", ""}, {u"0", ""}, {u"1,5", ""}, {u"1,0000", ""}, {u"e5", ""},
        {u"1e", ""}, {u".", ""}, {u"v1.50", ""},
    };
    for (const auto& c : kCases) {
        const std::string text = Utf8(reinterpret_cast<const SLWCHAR*>(c.text));
        SCOPED_TRACE(text);
        // Each case writes n.txt anew with one string, so the warning is expected for string 0
        // each time.
        const RunResult r = Tool({"export", Saved("n.txt", {Utf16(text)}), "--format", "csv"});
        // A warning does not make the export fail.
        EXPECT_EQ(r.status, 0);
        if (*c.shown == '\0') {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find("warning: string 0 \"" + text + "\": a spreadsheet "), std::string::npos) << r.err;
        }
        // For a case with no warning shown is "", which find meets at once, so this line tests
        // something only where a warning is due.
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    }
}

// CSV as spreadsheets save it: empty rows at the end are skipped (others are refused), and a
// file separated by semicolons is named as such.
TEST_F(TrialTest, CsvAsSpreadsheetsSaveIt) {
    // strings is the table expected where status is 0. For a refused file it stays empty and the
    // test checks instead that nothing was written.
    struct CsvCase {
        const char* what;
        std::string csv;
        int status;
        std::string err;
        Table strings;
    };
    // Records are counted with the header as the first, so the empty rows after "0,a" begin at
    // record 3. A row with an index and no string is a fault of its own and not an empty row.
    const CsvCase cases[] = {
        {"empty rows at the end", "index,string\r\n0,a\r\n1,b\r\n,\r\n,\r\n", 0, "", {u"a", u"b"}},
        {"blank lines at the end", "index,string\n0,a\n\n\n", 0, "", {u"a"}},
        {"empty rows before others", "index,string\r\n0,a\r\n,\r\n,\r\n1,b\r\n", 1,
         "standard input:3: record 3: 2 empty rows before other records (only those at the end are skipped)", {}},
        {"a string missing", "index,string\r\n0,a\r\n1,\r\n", 1, "record 3: the string is empty", {}},
        {"semicolons", "index;string\n0;a\n", 1,
         "standard input:1: the header row is separated by semicolons (as spreadsheets save CSV where the decimal "
         "mark is a comma)", {}},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the table of the case before, which could otherwise pass for this one's. In
        // the first case there is none, and the failure of remove does not matter.
        std::remove(Path("t.txt").c_str());
        const RunResult r = Tool({"import", Path("t.txt"), "--format", "csv"}, c.csv);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        }
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        Table loaded;
        if (c.status == 0) {
            EXPECT_TRUE(LoadWithLibrary(Path("t.txt"), &loaded));
            EXPECT_EQ(loaded, c.strings);
        } else {
            EXPECT_FALSE(FileExists(Path("t.txt")));
        }
    }
    // The way the message gives reads the file.
    if (!HaveProgram("python3")) return;
    // The second string holds a semicolon inside quotes. Replacing semicolons by commas would
    // spoil it, so the file has to be read by a real CSV parser.
    WriteBytes(Path("semi.csv"), "index;string\n0;a\n1;\"b;c\"\n");
    // The script's one argument arrives as $0 and is opened by the shell, so python reads it from
    // standard input. What it prints is handed to import as is.
    const RunResult converted = Run({"sh", "-c",
                                     "python3 -c 'import csv,sys; csv.writer(sys.stdout).writerows(csv.reader("
                                     "sys.stdin, delimiter=\";\"))' < \"$0\"",
                                     Path("semi.csv")});
    ASSERT_EQ(converted.status, 0) << converted.err;
    const RunResult r = Tool({"import", Path("t.txt"), "--format", "csv"}, converted.out);
    EXPECT_EQ(r.status, 0) << r.err;
    Table loaded;
    EXPECT_TRUE(LoadWithLibrary(Path("t.txt"), &loaded));
    EXPECT_EQ(loaded, (Table{u"a", u"b;c"}));
}

// import writes standard output in the form asked for, as convert does.
TEST_F(TrialTest, ImportToStandardOutputTakesItsForm) {
    // The library's own bytes for the same one-string table in each form. Cases below compare
    // standard output with them in full, so a byte order mark or key that differed would show.
    const std::string plain = ReadBytes(Saved("a.txt", {u"a"})), encoded = ReadBytes(Saved("a.dat", {u"a"}));
    WriteBytes(Path("one.json"), "[\"a\"]");
    // Without an option, standard output gets the encoded form. A file's name already decides its
    // form, so --plain beside a name is a usage error and not an override.
    const Case cases[] = {
        {"--plain", {"import", "--plain", "-"}, 0, plain, ""},
        {"--encoded", {"import", "--encoded", "-"}, 0, encoded, ""},
        {"neither", {"import", "-"}, 0, encoded, ""},
        {"json, --plain", {"import", "-", "@one.json", "--format", "json", "--plain"}, 0, plain, ""},
        {"convert --encoded", {"convert", "@a.txt", "-", "--encoded"}, 0, encoded, ""},
        {"--plain with a name", {"import", "--plain", "@b.txt"}, 2, "",
         "--plain: only with FILE - (standard output): a name's extension chooses its form"},
        {"both", {"import", "--plain", "--encoded", "-"}, 2, "", "--plain excludes --encoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls Check directly, because the imports without a source file need a line on standard
        // input and RunCases gives none.
        Check(c, Tool(Expand(c.args), "a\n"));
    }
    // The refused command line must stop before its output file is created.
    EXPECT_FALSE(FileExists(Path("b.txt")));
}

// Usage errors that name the slip, and counts with their nouns.
TEST_F(TrialTest, UsageErrorsNameTheSlip) {
    Saved("p.txt", {u"a", u"b"});
    Saved("one.txt", {u"a"});
    // The first case puts the tool's own option before the command; the answer still speaks for
    // list and points to its help. "--dri" and "--jsno" have two letters swapped, a slip the
    // suggestions must see through. The tables of one and two strings test both "1 string" and "2
    // strings".
    RunCases({
        {"a slip in the tool's option", {"--dri", ".", "list", "@p.txt"}, 2, "",
         "strtable: list: unknown option --dri (did you mean --dir?)\nstrtable: see 'strtable list --help'\n"},
        {"a swap in a command's option", {"list", "@p.txt", "--jsno"}, 2, "", "unknown option --jsno (did you mean --json?)"},
        {"a missing argument", {"convert", "take"}, 2, "",
         "strtable: convert: OUT is required\nstrtable: hint: usage: strtable convert [OPTIONS] IN OUT\n"},
        {"a missing list of arguments", {"delete", "@p.txt"}, 2, "", "hint: usage: strtable delete [OPTIONS] FILE INDEX...\n"},
        {"an index past the end", {"delete", "@p.txt", "5"}, 1, "", "no string at index 5 (the table holds 2 strings)"},
        {"past the end of one", {"get", "@one.txt", "1"}, 1, "", "no string at index 1 (the table holds 1 string)"},
        {"a position past the end", {"insert", "@one.txt", "3", "x"}, 1, "", "(the table holds 1 string; positions"},
    });
}

// A JSON parse error quotes the input, a byte that is no UTF-8 escaped.
TEST_F(TrialTest, JsonErrorsEchoNoRawByte) {
    // 0xFF occurs nowhere in UTF-8. The message has to show it as the four characters \xFF, which
    // the first search looks for, while the second makes sure that the byte itself is not there.
    const RunResult r = Tool({"import", Path("t.txt"), "--format", "json"}, "[\"a\xFF\"]");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("last read: '\"a\\xFF'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\xFF'), std::string::npos) << r.err;
}

// A directory named as a table is called one by every command.
TEST_F(TrialTest, ADirectoryIsCalledOne) {
    ASSERT_EQ(mkdir(Path("d.txt").c_str(), 0755), 0);
    // A directory without any permission bits: it still has to be called a directory, and not be
    // reported as a file that may not be read.
    ASSERT_EQ(mkdir(Path("d.dat").c_str(), 0000), 0);
    Saved("p.txt", {u"a"});
    WriteBytes(Path("one.json"), "[\"a\"]");
    // Directories stand here as table to read, table to edit, source and target, since each of
    // these is opened in its own way. Those that write must see the directory before they try to
    // replace it.
    const std::vector<std::vector<std::string>> commands = {
        {"count", "@d.txt"}, {"count", "@d.dat"}, {"list", "@d.txt"}, {"export", "@d.txt"}, {"set", "@d.txt", "0", "x"},
        {"append", "@d.dat", "x"}, {"convert", "@d.txt", "@x.dat"}, {"convert", "@p.txt", "@d.dat"},
        {"export", "@p.txt", "-o", "@d.txt"}, {"import", "@d.txt", "@one.json", "--format", "json"},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const RunResult r = Tool(Expand(args));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(": is a directory"), std::string::npos) << r.err;
    }
    // check stands apart from the list because it reports on standard output, and its whole output
    // is compared.
    const RunResult r = Tool({"check", Path("d.txt")});
    EXPECT_EQ(r.out, Path("d.txt") + ": error: is a directory\n");
}

// The demo builds every target the README's install step installs.
TEST_F(TrialTest, TheDemoBuildsWhatTheInstallNeeds) {
    const std::string demo = ReadBytes(STRTABLE_SOURCE_DIR "/../../scripts/demo");
    const std::string install = ReadBytes(STRTABLE_SOURCE_DIR "/../../cmake/install.cmake");
    std::smatch built;
    // Takes the first --target in the script and the run of lower-case names after it. The match
    // points into demo, so demo has to stay alive while built is used.
    ASSERT_TRUE(std::regex_search(demo, built, std::regex("--target ([a-z_ ]+)")));
    std::set<std::string> targets;
    std::istringstream words(built[1].str());
    for (std::string word; words >> word;) targets.insert(word);
    // The names are matched as briefly as possible up to the next keyword or the closing bracket.
    // Keywords are in capitals, so they cannot be taken for targets, and one install command may
    // list several.
    const std::regex installed("install\\(TARGETS ([a-z_ ]+?) *(EXPORT|RUNTIME|LIBRARY|ARCHIVE|\\))");
    // Counts the names tested. If the pattern stopped matching, the loop would run over nothing
    // and pass, which the minimum of 4 after it prevents.
    size_t found = 0;
    for (std::sregex_iterator it(install.begin(), install.end(), installed), end; it != end; ++it) {
        std::istringstream names((*it)[1].str());
        for (std::string name; names >> name; ++found) EXPECT_EQ(targets.count(name), 1u) << name;
    }
    EXPECT_GE(found, 4u);
}

// A long job shows how far it has come on a terminal's standard error, and clears the line at
// the end; a pipe or a file gets nothing, nor does a job that ends within the second.
TEST_F(TrialTest, ProgressShowsOnATerminalOnly) {
    if (!HaveProgram("python3")) GTEST_SKIP() << "no python3";
    Table strings;
    // 5000 strings pass several of the steps at which progress is shown: 1024 of 5000 is 20.48%,
    // shown as 20%, and 4096 is 81.92%, shown as 81%.
    for (int i = 0; i < 5000; ++i) strings.push_back(Utf16("s" + std::to_string(i)));
    Saved("big.txt", strings);
    // The tool on a terminal of its own; prints what the terminal got.
    const std::string onTerminal =
        "import os, pty, sys\n"
        "pid, fd = pty.fork()\n"
        "if pid == 0:\n"
        "    os.execv(sys.argv[1], sys.argv[1:])\n"
        "out = b''\n"
        "while True:\n"
        "    try:\n"
        "        data = os.read(fd, 65536)\n"
        "    except OSError:\n"
        "        break\n"
        "    if not data:\n"
        "        break\n"
        "    out += data\n"
        "_, status = os.waitpid(pid, 0)\n"
        "sys.stdout.write(out.decode())\n"
        "sys.exit(os.waitstatus_to_exitcode(status))\n";
    // The order matters: the two imports read big.json and big.lines, which exports before them
    // write.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string shown;
    } kCases[] = {
        {"export", {"export", "@big.txt", "-o", "@big.lines"}, "strtable: export: 1024 of 5000 strings (20%)"},
        {"export to po", {"export", "@big.txt", "--format", "po", "-o", "@big.po"}, " bytes written"},
        {"export to json", {"export", "@big.txt", "--format", "json", "-o", "@big.json"},
         "strtable: export: 4096 of 5000 strings (81%)"},
        {"import of json", {"import", "@json.txt", "@big.json", "--format", "json"}, " strings read"},
        {"import", {"import", "@back.txt", "@big.lines"}, "strtable: import: 1024 of 5000 lines (20%)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The variable set to 0 makes progress show from the start, however short the job. It
        // takes the first two words of the command, so that they can be dropped for the second
        // run. Python sees the tool's path as sys.argv[1] and runs it with what follows.
        std::vector<std::string> argv = {"env", "STRTABLE_PROGRESS_AFTER=0", "python3", "-c", onTerminal, STRTABLE_PATH};
        for (const std::string& a : Expand(c.args)) argv.push_back(a);
        RunResult r = Run(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        // The line starts with a carriage return, so that each state is written over the one
        // before.
        EXPECT_EQ(r.out.compare(0, 11, "\rstrtable: "), 0) << r.out;
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        // An ASSERT, because substr two characters before the end would throw on shorter output.
        ASSERT_GE(r.out.size(), 2u);
        EXPECT_EQ(r.out.substr(r.out.size() - 2), " \r") << r.out;  // the line cleared
        // Within the second, nothing.
        argv.erase(argv.begin(), argv.begin() + 2);
        // The same terminal without the variable, so the usual delay applies and the job has to be
        // over before it.
        r = Run(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        // Nor to a file, however long the job.
        std::vector<std::string> plain = {"env", "STRTABLE_PROGRESS_AFTER=0", STRTABLE_PATH};
        for (const std::string& a : Expand(c.args)) plain.push_back(a);
        // The variable is set again but there is no terminal, so silence here comes from where
        // standard error goes and not from the speed of the job.
        r = Run(plain);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
    Table back;
    ASSERT_TRUE(LoadWithLibrary(Path("back.txt"), &back));
    // The strings have gone from table to lines and back, so showing progress has not disturbed
    // the data.
    EXPECT_EQ(back, strings);
}

}  // namespace
