// convert, set and append: every file they write is the library's own save.
#include <sys/stat.h>
#include <unistd.h>

#include "tool_fixture.h"

namespace {

// Runs the command-line tool on small tables and judges it by exit status, standard error and the
// file left on disk. Saved writes a table through the library, Tool runs a command on it, and
// ReadBytes or LoadWithLibrary checks the result, so the tool is held against the library and not
// against itself. A refused edit must leave the old strings in place. The tests that plant another
// user's link or file need root and are skipped without it.
const Table kStrings = {u"Hello", u"Grüß", u"😀"};

TEST_F(ToolTest, ConvertBothWaysIsByteExactAgainstTheLibrarysSave) {
    const std::string plain = Saved("t.txt", kStrings);
    const std::string encoded = Saved("t.dat", kStrings);
    // If both names gave the same bytes, the comparisons below would pass without any conversion,
    // so the test stops here.
    ASSERT_NE(ReadBytes(plain), ReadBytes(encoded));

    EXPECT_EQ(Tool({"convert", plain, Path("out.dat")}).status, 0);
    EXPECT_EQ(ReadBytes(Path("out.dat")), ReadBytes(encoded));
    EXPECT_EQ(Tool({"convert", Path("out.dat"), Path("back.txt")}).status, 0);
    EXPECT_EQ(ReadBytes(Path("back.txt")), ReadBytes(plain));

    // The form follows the name as the library decides it.
    for (const char* name : {"UPPER.TXT", "a.b.Txt"}) {
        // The source is encoded, so merely copying the file could not pass. Letter case in the
        // extension does not matter, and of a.b.Txt the last part decides.
        EXPECT_EQ(Tool({"convert", encoded, Path(name)}).status, 0);
        EXPECT_EQ(ReadBytes(Path(name)), ReadBytes(plain)) << name;
    }
    for (const char* name : {"t.txt.bak", "noextension", "t.tx"}) {
        // Here the source is plain and the result must be encoded: .txt in the middle of a name
        // does not ask for text.
        EXPECT_EQ(Tool({"convert", plain, Path(name)}).status, 0);
        EXPECT_EQ(ReadBytes(Path(name)), ReadBytes(encoded)) << name;
    }
}

TEST_F(ToolTest, ConvertNamesTheFileThatFailed) {
    RunResult r = Tool({"convert", Path("missing.txt"), Path("out.dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "strtable: " + Path("missing.txt") + ": not found\n");
    EXPECT_FALSE(FileExists(Path("out.dat")));

    const std::string plain = Saved("t.txt", kStrings);
    r = Tool({"convert", plain, Path("no-such-dir/out.dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "strtable: " + Path("no-such-dir/out.dat") + ": the directory " + Path("no-such-dir") +
                         " does not exist\n");
}

TEST_F(ToolTest, SetAndAppendEditTheTable) {
    const std::string path = Saved("t.dat", kStrings);
    RunResult r = Tool({"set", path, "1", "Grüezi"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Both texts go after the last string, in the order given. The second lies outside the 16-bit
    // range, so its UTF-8 argument has to become a surrogate pair.
    r = Tool({"append", path, "Ciao", "𝄞"});
    EXPECT_EQ(r.status, 0) << r.err;
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(path, &loaded));
    EXPECT_EQ(loaded, (Table{u"Hello", u"Grüezi", u"😀", u"Ciao", u"𝄞"}));
}

TEST_F(ToolTest, SetAndAppendRefuseTextThatWouldNotSurviveAndWriteNothing) {
    const std::string path = Saved("t.txt", kStrings);
    const std::string before = ReadBytes(path);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Positions in a text count from 1 and string indices from 0: the space in "two words" is
    // character 4, while index 3 is one past the last of three strings. In the append row the
    // first text is acceptable, yet it must not be written either.
    const Case cases[] = {
        {{"set", path, "0", "two words"}, "the text \"two words\" holds a space at character 4"},
        {{"set", path, "0", ""}, "the text \"\" is empty"},
        {{"set", path, "0", "line\nfeed"}, "holds a line feed at character 5"},
        {{"set", path, "0", "bad\xFF"}, "invalid UTF-8 at byte 4"},
        {{"append", path, "fine", "tab\there"}, "the text \"tab<U+0009>here\" holds a tab at character 4"},
        {{"set", path, "3", "x"}, "no string at index 3 (the table holds 3 strings)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = Tool(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("strtable: " + path + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The cases share one file that is not saved anew, so each relies on the earlier ones
        // having left it alone.
        EXPECT_EQ(ReadBytes(path), before);
    }
    // Appending to a table that does not exist yet is an error, not a new file.
    EXPECT_EQ(Tool({"append", Path("new.txt"), "x"}).status, 1);
    EXPECT_FALSE(FileExists(Path("new.txt")));
}

}  // namespace

namespace {

// POSIX links and users: not among the tests run against strtable.exe under Wine (ToolTest.*).
class PosixLinkTest : public ToolTest {};

// The library will not follow another user's link in a sticky directory anyone may write; the
// refusal is said as such, not as a save that merely "could not be written".
TEST_F(PosixLinkTest, ASaveThroughAnotherUsersPlantedLinkSaysWhyItIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    const std::string target = Saved("target.txt", kStrings);
    const std::string shared = Path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // The umask can take write permission away from mkdir's mode, so chmod sets the open
    // permissions and the sticky bit afterwards.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string link = shared + "/menu.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away the target, leaving the
    // link root's own.
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", link, "0", "X"}, {"append", link, "X"}, {"convert", Saved("other.dat", {u"other"}), link}}) {
        SCOPED_TRACE(args[0]);
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(link + ": permission denied: the symbolic link is another user's"), std::string::npos)
            << r.err;
        Table loaded;
        EXPECT_TRUE(LoadWithLibrary(target, &loaded));
        EXPECT_EQ(loaded, kStrings);
    }
}

// Nor replace another user's file there: the save is refused, and says so.
TEST_F(PosixLinkTest, ASaveOverAnotherUsersPlantedFileSaysWhyItIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string shared = Path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string planted = Saved("shared/prefs.txt", kStrings);
    ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
    // Mode 0666 lets any user write the file, so its permission bits are not what the refusal
    // rests on.
    ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
    ASSERT_EQ(symlink(planted.c_str(), Path("mine.txt").c_str()), 0);  // the saver's own link in front of it
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", planted, "0", "X"}, {"append", Path("mine.txt"), "X"},
          {"convert", Saved("other.dat", {u"other"}), planted}}) {
        SCOPED_TRACE(args[0]);
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(": permission denied: the file is another user's, in a sticky directory"), std::string::npos)
            << r.err;
        Table loaded;
        EXPECT_TRUE(LoadWithLibrary(planted, &loaded));
        EXPECT_EQ(loaded, kStrings);
    }
}

TEST_F(ToolTest, InsertAndDeleteEditByPosition) {
    const Table five = {u"a", u"b", u"c", u"d", u"e"};
    struct Case {
        std::vector<std::string> args;  // after the file
        int status;
        Table after;        // the table afterwards (unchanged when the edit is refused)
        std::string error;  // a part of standard error
    };
    // Insert positions run up to the string count: 5 puts x at the end, 6 is refused. Delete takes
    // indices as they were before the command: 1-3, 2 and 3-4 join to 1-4 and leave a, whereas
    // removing 1-3 first would leave two strings and no index 2. A request the table cannot meet
    // exits with 1, a backwards range with 2.
    const Case cases[] = {
        {{"insert", "0", "x"}, 0, {u"x", u"a", u"b", u"c", u"d", u"e"}, ""},
        {{"insert", "2", "x", "y"}, 0, {u"a", u"b", u"x", u"y", u"c", u"d", u"e"}, ""},
        {{"insert", "5", "x"}, 0, {u"a", u"b", u"c", u"d", u"e", u"x"}, ""},
        {{"insert", "6", "x"}, 1, five, "no position 6 to insert at (the table holds 5 strings; positions are 0 to 5)"},
        {{"insert", "1", "x y"}, 1, five, "the text \"x y\" holds a space at character 2"},
        {{"delete", "0"}, 0, {u"b", u"c", u"d", u"e"}, ""},
        {{"delete", "4", "1-2"}, 0, {u"a", u"d"}, ""},
        {{"delete", "1-3", "2", "3-4"}, 0, {u"a"}, ""},  // overlapping ranges join
        {{"delete", "5"}, 1, five, "no string at index 5 (the table holds 5 strings)"},
        {{"delete", "0-4"}, 1, five, "that removes every string, and an empty table cannot be saved"},
        {{"delete", "3-1"}, 2, five, "the range \"3-1\" ends before it starts"},
    };
    for (const char* name : {"t.txt", "t.dat"}) {
        for (const Case& c : cases) {
            // Saved anew for each case, since edits overwrite it. The file goes between the
            // command word and its other arguments.
            std::vector<std::string> args = {c.args[0], Saved(name, five)};
            args.insert(args.end(), c.args.begin() + 1, c.args.end());
            SCOPED_TRACE(std::string(name) + " " + c.args[0] + " " + c.args[1]);
            const RunResult r = Tool(args);
            EXPECT_EQ(r.status, c.status) << r.err;
            // An empty string is found in any text, so a case without an error is compared for
            // silence instead.
            if (c.error.empty())
                EXPECT_EQ(r.err, "");
            else
                EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            Table loaded;
            ASSERT_TRUE(LoadWithLibrary(Path(name), &loaded));
            EXPECT_EQ(loaded, c.after);
        }
    }
}

}  // namespace
