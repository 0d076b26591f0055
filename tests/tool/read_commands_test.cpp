// list, get, count and export over tables the library wrote.
#include "json_strings.h"
#include "tool_fixture.h"

namespace {

const Table kGreetings = {u"Hello", u"Grüß", u"Привет", u"こんにちは", u"😀smile"};

TEST_F(ToolTest, ReadCommandsShowWhatTheLibrarySavedInBothForms) {
    for (const char* name : {"greetings.txt", "greetings.dat"}) {
        SCOPED_TRACE(name);
        const std::string path = Saved(name, kGreetings);

        RunResult r = Tool({"list", path});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "0\tHello\n1\tGrüß\n2\tПривет\n3\tこんにちは\n4\t😀smile\n");

        r = Tool({"get", path, "4"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "😀smile\n");

        r = Tool({"count", path});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "5\n");

        r = Tool({"export", path});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Hello\nGrüß\nПривет\nこんにちは\n😀smile\n");
        EXPECT_EQ(r.err, "");

        r = Tool({"get", path, "5"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "strtable: " + path + ": no string at index 5 (the table holds 5 strings)\n");
    }
}

// Standard input holds one table: a second - must not read as an empty file.
TEST_F(ToolTest, StandardInputNamedTwiceIsSaidSo) {
    const std::string bytes = ReadBytes(Saved("greetings.txt", kGreetings));
    std::vector<std::vector<std::string>> cases = {
        {"diff", "-", "-"},
        {"check", "-", "-"},
        {"check", "--against", "-", "-"},
    };
    if (!ToolIsWindows()) cases.push_back({"export", "-", "--format", "po", "--reference", "-"});
    for (const std::vector<std::string>& args : cases) {
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const RunResult r = Tool(args, bytes);
        const std::string said = r.out + r.err;  // check reports on standard output
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(said.find("empty"), std::string::npos) << said;
        EXPECT_NE(said.find("standard input is read already"), std::string::npos) << said;
    }
}

// A POSIX file-size limit: not among the tests run against strtable.exe under Wine (ToolTest.*).
class PosixLimitTest : public ToolTest {};

// Output cut short by the file-size limit: the reason said, and no partial file left where
// there was none.
TEST_F(PosixLimitTest, AnExportThatCannotBeWrittenSaysWhyAndLeavesNoPartialFile) {
    const std::string table = Saved("many.txt", Table(400, u"string"));
    const std::string out = Path("out.txt");
    const RunResult r = Run({"bash", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" export \"$1\" -o \"$2\"",
                             STRTABLE_PATH, table, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(out + ": the file would be larger than this process may write"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(out));

    const RunResult printed = Run(
        {"bash", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" list \"$1\" > \"$2\"", STRTABLE_PATH, table, out});
    EXPECT_EQ(printed.status, 1);
    EXPECT_NE(printed.err.find("standard output: the file would be larger than this process may write"),
              std::string::npos) << printed.err;
}

TEST_F(ToolTest, ListJsonParsesBackToTheLibrarysStrings) {
    // Quotes, backslashes and control characters need escapes; a pair must stay a pair.
    const Table strings = {u"plain", u"say\"hi\"", u"back\\slash", u"bell\u0007", u"𝄞clef", u"ünï"};
    const std::string path = Saved("json.dat", strings);
    const RunResult r = Tool({"list", "--json", path});
    ASSERT_EQ(r.status, 0) << r.err;
    Table parsed;
    ASSERT_TRUE(ParseJsonStrings(r.out, &parsed)) << r.out;
    EXPECT_EQ(parsed, strings);
}

TEST_F(ToolTest, NoRawUtf16OrControlCharacterReachesTheTerminal) {
    // A lone surrogate cannot be UTF-8: list shows it, export refuses the table and says why.
    const std::string path = Path("odd.txt");
    WriteBytes(path, std::string("\xFF\xFE" "a\0\x3D\xD8" "b\0\r\0\n\0" "c\0\x1B\0", 16));
    RunResult r = Tool({"list", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\ta<U+D83D>b\n1\tc<U+001B>\n");
    // Nor a bidirectional control that would reorder what the terminal shows.
    EXPECT_EQ(Tool({"list", Saved("bidi.txt", {u"abc\u202Edef", u"no\u00A0break"})}).out,
              "0\tabc<U+202E>def\n1\tno<U+00A0>break\n");
    r = Tool({"export", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "strtable: " + path + ": string 0 holds a lone surrogate (U+D83D) at character 2, which UTF-8 "
                     "cannot hold\nstrtable: standard output: nothing written: lines hold only UTF-8, and string 0 "
                     "\"a<U+D83D>b\" of " + path + " holds a lone surrogate\n");
    r = Tool({"list", "--json", path});
    EXPECT_EQ(r.out, "[\"a\\uD83Db\",\"c\\u001B\"]\n");
}

}  // namespace
