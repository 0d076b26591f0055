// What trying the tool on tables of every kind turned up, one row a finding: the command, and
// what it must print and leave on disk.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "table/table_form.h"
#include "tool_fixture.h"

namespace {

const Table kTwelve = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l"};
const Table kGreetings = {u"Hello", u"Grüß", u"😀"};

std::string Xor(std::string bytes, unsigned key) {
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    return bytes;
}

// one two <0> three four, then a table of an odd byte count.
const std::string kZeroInside("\xFF\xFE" "o\0n\0e\0 \0t\0w\0o\0\0\0t\0h\0r\0e\0e\0 \0f\0o\0u\0r\0", 38);
const std::string kOddCount("\xFF\xFE" "o\0k\0" "b", 7);

struct Finding {
    int row;
    std::vector<std::string> args;  // "@name" stands for that file in the test's directory
    std::string input;
    int status;
    std::string out;        // exactly; "~..." a part of it; "*" anything
    std::string err;        // a part of standard error ("" for none at all)
    std::string file = "";  // afterwards holds...
    Table strings = {};     // ...these strings, or when empty...
    std::string bytesOf = "";  // ...the bytes it had before ("same") or none: it does not exist ("none")
};

class FindingsTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Prepare();
    }

    // The same files before every row, and nothing else.
    void Prepare() {
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) std::filesystem::remove_all(entry);
        Table hi = kTwelve;
        hi[1] = u"Hi";
        Saved("z-hi.txt", hi);
        Saved("z.txt", kTwelve);
        Saved("m.txt", kGreetings);
        Saved("m.dat", kGreetings);
        WriteBytes(Path("zero.txt"), kZeroInside);
        WriteBytes(Path("zero.dat"), Xor(kZeroInside, strtable::kEncodedKey));
        WriteBytes(Path("odd.txt"), kOddCount);
        WriteBytes(Path("g.txt"), ReadBytes(Path("m.dat")));
        WriteBytes(Path("other-key.dat"), Xor(Xor(ReadBytes(Path("m.dat")), strtable::kEncodedKey), 0x5A));
        WriteBytes(Path("notes.txt"), "Hello\nWorld\n");
        WriteBytes(Path("xyzzy.txt"), "XYZZY\n");  // starts with the encoded mark
        WriteBytes(Path("photo.dat"), std::string("\x89PNG\r\n\x1A\n\0\0\xFF", 11));
        Saved("en.txt", {u"Hello%s", u"%d_items"});
        Saved("wide.txt", {u"Hello%S", u"%d_items"});
        link(Path("m.txt").c_str(), Path("hard.txt").c_str());
        symlink(Path("m.txt").c_str(), Path("soft.dat").c_str());
    }

    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) names.insert(entry.path().filename());
        return names;
    }

    std::vector<std::string> Expand(const std::vector<std::string>& args) const {
        std::vector<std::string> out;
        for (const std::string& a : args) out.push_back(a.size() > 1 && a[0] == '@' ? Path(a.substr(1)) : a);
        return out;
    }
    std::string Expand(std::string text) const {
        for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, m_dir + "/");
        return text;
    }
};

TEST_F(FindingsTest, EachFinding) {
    const std::string encodedGreetings = ReadBytes(Path("m.dat"));
    const Finding findings[] = {
        // 1: indices are decimal only.
        {1, {"set", "@z.txt", "010", "X"}, "", 0, "", "", "z.txt",
         {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"X", u"l"}},
        {1, {"set", "@z.txt", "0x0a", "X"}, "", 2, "", "\"0x0a\" is not an index", "z.txt", {}, "same"},
        {1, {"get", "@z.txt", "09"}, "", 0, "j\n", ""},
        {1, {"get", "@z.txt", "+1"}, "", 2, "", "\"+1\" is not an index"},
        {1, {"delete", "@z.txt", "1-0x2"}, "", 2, "", "\"1-0x2\" is not an index or a range", "z.txt", {}, "same"},
        // 2: textconv never fails: a table as its strings, text unchanged, anything else one note.
        {2, {"textconv", "@g.txt"}, "", 0,
         "(strtable: an encoded table named as a plain one (only names ending in .txt hold the plain form))\n"
         "Hello\nGrüß\n😀\n", ""},
        {2, {"textconv", "@other-key.dat"}, "", 0, "(strtable: 32 bytes, digest 80e0bff5d720981f: a "
                                                  "table encoded with another key, 0x5A (this library's key is 0xA7))\n", ""},
        {2, {"textconv", "@notes.txt"}, "", 0, "Hello\nWorld\n", ""},
        {2, {"textconv", "@xyzzy.txt"}, "", 0, "XYZZY\n", ""},
        {2, {"textconv", "@m.dat"}, "", 0, "Hello\nGrüß\n😀\n", ""},
        {2, {"textconv", "@photo.dat"}, "", 0,
         "(strtable: 11 bytes, digest cba199818f30ed69, neither a string table nor UTF-8 text: no byte order mark: "
         "the file starts with 89 50, "
         "which decodes to 2E F7 instead of FF FE)\n", ""},
        // 3: a table that does not read back as stored is never written, unless --force.
        {3, {"append", "@zero.txt", "five"}, "", 1, "",
         "zero.txt: nothing written: a zero unit at byte 16 ends the text early: the 20 bytes after it are ignored, "
         "so the table does not read back as stored (saving drops the 2 strings after it: \"three\" \"four\"; --force "
         "saves anyway)", "zero.txt", {}, "same"},
        {3, {"set", "@zero.dat", "0", "ONE"}, "", 1, "", "a zero unit at byte 16", "zero.dat", {}, "same"},
        {3, {"convert", "@zero.txt", "@out.dat"}, "", 1, "", "a zero unit at byte 16", "out.dat", {}, "none"},
        {3, {"delete", "@odd.txt", "0"}, "", 1, "",
         "odd.txt: nothing written: an odd byte count (7 bytes): the last byte, at byte 6, is half a unit, so the "
         "table does not read back as stored (saving saves the last byte as the whole unit U+0062; --force",
         "odd.txt", {}, "same"},
        {3, {"append", "--force", "@zero.txt", "five"}, "", 0, "",
         "warning: a zero unit at byte 16 ends the text early: the 20 bytes after it are ignored; --force: the save "
         "drops the 2 strings after it: \"three\" \"four\"", "zero.txt", {u"one", u"two", u"five"}},
        // 4: a table with a pair, under the library's key or another, named as it must not be.
        {4, {"check", "@g.txt"}, "", 1,
         "~an encoded table named as a plain one (only names ending in .txt hold the plain form)", "", "g.txt", {},
         "same"},
        {4, {"check", "@other-key.dat"}, "", 1, "~a table encoded with another key, 0x5A (this library's key is 0xA7)",
         ""},
        // 6: - is standard output for a table written and standard input for one read.
        {6, {"convert", "@m.txt", "-"}, "", 0, encodedGreetings, "", "-", {}, "none"},
        {6, {"list", "-"}, encodedGreetings, 0, "0\tHello\n1\tGrüß\n2\t😀\n", "", "-", {}, "none"},
        {6, {"set", "-", "1", "Hi"}, ReadBytes(Path("z.txt")), 0, ReadBytes(Path("z-hi.txt")), ""},
        {6, {"import", "@in.txt", "-"}, "x\ny\n", 0, "", "", "in.txt", {u"x", u"y"}},
        // 8: the refused text shown escaped, in a sentence.
        {8, {"set", "@z.txt", "0", "ab\xFF" "cd"}, "", 1, "",
         "strtable: @z.txt: nothing written: the text \"ab\\xFFcd\" holds invalid UTF-8 at byte 3\n", "z.txt", {},
         "same"},
        // 10: every usage error in the tool's voice, and a hint for text that starts with -.
        {10, {"bogus"}, "", 2, "", "strtable: unknown command bogus\n"},
        {10, {"list"}, "", 2, "", "strtable: list: FILE is required\n"},
        {10, {"set", "@z.txt", "0", "-x"}, "", 2, "", "put -- before text that starts with -", "z.txt", {}, "same"},
        {10, {"set", "@z.txt", "0", "--", "-x"}, "", 0, "", "", "z.txt",
         {u"-x", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l"}},
        // 11: diff exits 2 for trouble, 1 only when the tables differ.
        {11, {"diff", "@m.txt", "@missing.txt"}, "", 2, "", "missing.txt: not found"},
        {11, {"diff", "@m.txt", "@z.txt"}, "", 1, "*", ""},
        // 12: input and output the same file, by a hard or a symbolic link.
        {12, {"convert", "@m.txt", "@hard.txt"}, "", 1, "", "input and output are the same file", "m.txt", {}, "same"},
        {12, {"convert", "@m.txt", "@soft.dat"}, "", 1, "", "input and output are the same file", "m.txt", {}, "same"},
        // 13: %S and %s take different arguments in the wide printf family.
        {13, {"check", "--against", "@en.txt", "@wide.txt"}, "", 1, "~string 0: placeholders %S, ", ""},
    };
    for (const Finding& f : findings) {
        std::string joined;
        for (const std::string& a : f.args) joined += " " + a;
        SCOPED_TRACE("finding " + std::to_string(f.row) + ":" + joined);
        Prepare();
        const std::set<std::string> names = Listing();
        const std::string before = f.file.empty() ? "" : ReadBytes(Path(f.file));
        const RunResult r = Tool(Expand(f.args), f.input);
        EXPECT_EQ(r.status, f.status) << r.err;
        if (f.out.compare(0, 1, "~") == 0) {
            EXPECT_NE(r.out.find(Expand(f.out.substr(1))), std::string::npos) << r.out;
        } else if (f.out != "*") {
            EXPECT_EQ(r.out, f.out);
        }
        if (f.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(Expand(f.err)), std::string::npos) << r.err;
        if (!f.strings.empty()) {
            Table loaded;
            EXPECT_TRUE(LoadWithLibrary(Path(f.file), &loaded));
            EXPECT_EQ(loaded, f.strings);
        } else if (f.bytesOf == "same") {
            EXPECT_EQ(ReadBytes(Path(f.file)), before);
        } else if (f.bytesOf == "none") {
            EXPECT_FALSE(FileExists(Path(f.file)));
        }
        // A usage error or failure says so in the tool's voice on every line.
        for (size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1)
            EXPECT_EQ(r.err.compare(at, 10, "strtable: "), 0) << r.err;
        // Nothing but the file written is left behind, a temporary least of all.
        for (const std::string& name : Listing())
            EXPECT_TRUE(names.count(name) == 1 || name == f.file) << "left behind: " << name;
    }
}

// 2: git set up as the README says shows tables as strings and every other file as it is.
// The file is read back in pieces of 64 KiB: a string that ends where one piece does, one that
// runs on into the next, a separator that starts a piece, and a piece of separators alone.
TEST_F(FindingsTest, StringsDroppedAfterAZeroAreCountedAcrossTheReadsPieces) {
    std::u16string text = u"a";
    text += u'\0';
    text += u"b c";
    text += u'\0';
    text += u"d ";
    text += std::u16string(32766 - text.size() + 1, u'e');  // to the piece's last unit
    text += u' ';                                            // the next piece's first
    text += std::u16string(65540 - text.size() + 1, u'f');  // across the second piece's end
    text += u" g ";
    text += std::u16string(98302 - text.size() + 1, u'i');  // to the third piece's last unit
    text += std::u16string(131070 - text.size() + 1, u' ');  // the whole fourth piece
    text += u"j";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    WriteBytes(Path("dropped.txt"), bytes);
    const RunResult r = Tool({"append", Path("dropped.txt"), "h"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a zero unit at byte 4 ends the text early: the " + std::to_string(bytes.size() - 6) +
                         " bytes after it are ignored, so the table does not read back as stored (saving drops "
                         "the 8 strings after it: \"b\" \"c\" \"d\" and 5 more;"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes(Path("dropped.txt")), bytes);
}

TEST_F(FindingsTest, GitDiffOfTablesAndOrdinaryTextThroughTextconv) {
    if (!HaveProgram("git")) GTEST_SKIP() << "no git";
    const std::string repo = Path("repo");
    mkdir(repo.c_str(), 0700);
    auto git = [&](const std::vector<std::string>& args) { return Git(repo, args); };
    ASSERT_EQ(git({"init", "-q"}).status, 0);
    ASSERT_EQ(git({"config", "diff.strtable.textconv", std::string(STRTABLE_PATH) + " textconv"}).status, 0);
    WriteBytes(repo + "/.gitattributes", "*.txt diff=strtable\n*.dat -text diff=strtable\n");
    WriteBytes(repo + "/notes.txt", "Hello\nWorld\n");
    ASSERT_TRUE(SaveWithLibrary(repo + "/menu.txt", {u"Open", u"Close"}));
    ASSERT_EQ(git({"add", "."}).status, 0);
    ASSERT_EQ(git({"commit", "-q", "-m", "first"}).status, 0);
    WriteBytes(repo + "/notes.txt", "Hello\nWelt\n");
    ASSERT_TRUE(SaveWithLibrary(repo + "/menu.txt", {u"Open", u"Schließen"}));
    RunResult r = git({"diff"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n-World\n+Welt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n-Close\n+Schließen\n"), std::string::npos) << r.out;
    ASSERT_EQ(git({"commit", "-q", "-am", "second"}).status, 0);
    r = git({"log", "-p"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("+Schließen\n"), std::string::npos) << r.out;
}

// 5: an interrupted save leaves the old table or the new one, and no temporary beside it.
TEST_F(FindingsTest, NoTemporaryLeftWhenASaveIsInterrupted) {
    Table big;
    for (int i = 0; i < 300000; ++i) big.push_back(u"string" + Utf16(std::to_string(i)));
    const std::string original = ReadBytes(Saved("big-original.txt", big));
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Prepare();
        WriteBytes(Path("big.txt"), original);
        const std::set<std::string> names = Listing();
        const std::string path = Path("big.txt");
        const char* argv[] = {STRTABLE_PATH, "set", path.c_str(), "0", "changed", nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, STRTABLE_PATH, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        // The signal goes the moment the save's temporary file shows.
        bool seen = false;
        int status = 0;
        while (!seen && waitpid(pid, &status, WNOHANG) == 0) seen = Listing().size() > names.size();
        if (seen) {
            kill(pid, signal);
            waitpid(pid, &status, 0);
        }
        EXPECT_EQ(Listing(), names);
        Table loaded;
        ASSERT_TRUE(LoadWithLibrary(path, &loaded));
        ASSERT_EQ(loaded.size(), big.size());
        EXPECT_TRUE(loaded[0] == big[0] || loaded[0] == u"changed");
        EXPECT_EQ(loaded[1], big[1]);
    }
}

// 7: a pipe is input like any file, for lines and for tables.
TEST_F(FindingsTest, PipesAreInput) {
    const std::string fifo = Path("in.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string written;
        std::string out;
    };
    const Case cases[] = {
        {{"import", Path("out.txt"), fifo}, "x\ny\n", ""},
        {{"list", fifo}, ReadBytes(Path("m.dat")), "0\tHello\n1\tGrüß\n2\t😀\n"},
        {{"count", fifo}, ReadBytes(Path("m.txt")), "3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << c.written; });
        const RunResult r = Tool(c.args);
        writer.join();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    Table loaded;
    EXPECT_TRUE(LoadWithLibrary(Path("out.txt"), &loaded));
    EXPECT_EQ(loaded, (Table{u"x", u"y"}));
}

// 9: a save that fails says why: no space left, a file over the size limit.
TEST_F(FindingsTest, AFailedSaveSaysWhy) {
    Table many(20000, u"abcdefgh");
    const std::string source = Saved("many.txt", many);
    // Within 511 characters, but not within 511 bytes of UTF-8.
    std::string component, deep = m_dir;
    for (int k = 0; k < 120; ++k) component += "é";
    for (int i = 0; i < 3; ++i) mkdir((deep += "/" + component).c_str(), 0700);
    struct Case {
        std::vector<std::string> argv;
        std::string reason;
    };
    const std::string tool = STRTABLE_PATH;
    const std::string mount = Path("small");
    mkdir(mount.c_str(), 0700);
    // The library writes by the wide name, so a name within 511 characters is written too.
    EXPECT_EQ(0, Run({tool, "convert", source, deep + "/t.dat"}).status);
    Table converted;
    EXPECT_TRUE(LoadWithLibrary(deep + "/t.dat", &converted));
    EXPECT_EQ(many, converted);
    std::vector<Case> cases = {
        {{"sh", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" convert \"$1\" \"$2\"", tool, source, Path("big.dat")},
         "the file would be larger than this process may write"},
    };
    if (HaveProgram("unshare") && Run({"unshare", "-rm", "true"}).status == 0)
        cases.push_back({{"unshare", "-rm", "sh", "-c",
                          "mount -t tmpfs -o size=64k tmpfs \"$3\" && exec \"$0\" convert \"$1\" \"$3/t.dat\"", tool,
                          source, "", mount},
                         "no space left on the device"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const RunResult r = Run(c.argv);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_FALSE(FileExists(Path("big.dat")));
}

}  // namespace
