// convert, set and append: every file they write is the library's own save.
#include "tool_fixture.h"

namespace {

const Table kStrings = {u"Hello", u"Grüß", u"😀"};

TEST_F(ToolTest, ConvertBothWaysIsByteExactAgainstTheLibrarysSave) {
    const std::string plain = Saved("t.txt", kStrings);
    const std::string encoded = Saved("t.dat", kStrings);
    ASSERT_NE(ReadBytes(plain), ReadBytes(encoded));

    EXPECT_EQ(Tool({"convert", plain, Path("out.dat")}).status, 0);
    EXPECT_EQ(ReadBytes(Path("out.dat")), ReadBytes(encoded));
    EXPECT_EQ(Tool({"convert", Path("out.dat"), Path("back.txt")}).status, 0);
    EXPECT_EQ(ReadBytes(Path("back.txt")), ReadBytes(plain));

    // The form follows the name as the library decides it.
    for (const char* name : {"UPPER.TXT", "a.b.Txt"}) {
        EXPECT_EQ(Tool({"convert", encoded, Path(name)}).status, 0);
        EXPECT_EQ(ReadBytes(Path(name)), ReadBytes(plain)) << name;
    }
    for (const char* name : {"t.txt.bak", "noextension", "t.tx"}) {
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
    const Case cases[] = {
        {{"set", path, "0", "two words"}, "the text \"two words\" holds a space at character 4"},
        {{"set", path, "0", ""}, "the text \"\" is empty"},
        {{"set", path, "0", "line\nfeed"}, "holds a line feed at character 5"},
        {{"set", path, "0", "bad\xFF"}, "invalid UTF-8 at byte 4"},
        {{"append", path, "fine", "tab\there"}, "the text \"tab<U+0009>here\" holds a tab at character 4"},
        {{"set", path, "3", "x"}, "no string at index 3 (the table holds 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = Tool(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("strtable: " + path + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(path), before);
    }
    // Appending to a table that does not exist yet is an error, not a new file.
    EXPECT_EQ(Tool({"append", Path("new.txt"), "x"}).status, 1);
    EXPECT_FALSE(FileExists(Path("new.txt")));
}

}  // namespace
