// import: UTF-8 lines in, a table out, or nothing written at all.
#include "tool_fixture.h"

namespace {

// Both runs are compared byte for byte with a file saved from the same three strings, so equal
// strings in a different encoding would fail. The emoji needs a surrogate pair in UTF-16.
TEST_F(ToolTest, ImportSavesWhatTheLibraryWouldSave) {
    const Table strings = {u"Hello", u"Grüß", u"😀"};
    const std::string reference = Saved("reference.dat", strings);
    const std::string input = Path("lines.txt.in");
    WriteBytes(input, "Hello\nGrüß\n😀");  // no line feed after the last line

    EXPECT_EQ(Tool({"import", Path("from-file.dat"), input}).status, 0);
    EXPECT_EQ(ReadBytes(Path("from-file.dat")), ReadBytes(reference));

    // Standard input, with a UTF-8 byte order mark that is not part of the first string.
    const RunResult r = Tool({"import", Path("from-stdin.dat")}, "\xEF\xBB\xBFHello\nGrüß\n😀\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(Path("from-stdin.dat")), ReadBytes(reference));
}

TEST_F(ToolTest, ImportSplitReadsTheTextLooselyAsTheFormatDoes) {
    // Spaces, tabs, carriage returns and line feeds all separate here, and runs of them, the
    // leading spaces and the empty line yield no empty strings.
    const RunResult r = Tool({"import", "--split", Path("split.txt")}, "  one two\t\tthree\r\n\r\nfour\n");
    ASSERT_EQ(r.status, 0) << r.err;
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(Path("split.txt"), &loaded));
    EXPECT_EQ(loaded, (Table{u"one", u"two", u"three", u"four"}));
}

TEST_F(ToolTest, ImportRefusesLinesThatWouldNotSurviveAndWritesNothing) {
    struct Case {
        std::string input;
        std::string message;  // expected on standard error
    };
    const Case cases[] = {
        {"a\n\nb\n", "standard input:2: is empty"},
        {"ok\nhas space\n", "standard input:2: holds a space at character 4"},
        {"tab\there\n", "standard input:1: holds a tab at character 4"},
        {"mid\rline\r\n", "standard input:1: holds a carriage return (CR) at character 4"},
        {"ok\nbad\xC3(\n", "standard input:2: invalid UTF-8 at byte 4 of the line"},
        {"ok\n\xED\xA0\xBD\n", "standard input:2: invalid UTF-8 at byte 1 of the line"},  // an encoded surrogate
        {std::string("nul\0byte\n", 9), "standard input:1: holds a zero character at byte 4 of the line"},
        {"", "holds no strings"},
    };
    const std::string existing = Saved("existing.txt", {u"old"});
    const std::string before = ReadBytes(existing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each input goes to a table that exists and to a path that does not: a refusal must
        // neither change the first nor create the second.
        for (const std::string& target : {existing, Path("new.dat")}) {
            const RunResult r = Tool({"import", target}, c.input);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
        }
        EXPECT_EQ(ReadBytes(existing), before);
        EXPECT_FALSE(FileExists(Path("new.dat")));
    }
    // Every refused line is named in one run.
    const RunResult r = Tool({"import", Path("new.dat")}, "ok\nbad\xC3(\nhas space\n\n");
    EXPECT_EQ(r.err, "strtable: standard input:2: invalid UTF-8 at byte 4 of the line\n"
                     "strtable: standard input:3: holds a space at character 4; --split reads the text as the file "
                     "format does\n"
                     "strtable: standard input:4: is empty; --split reads the text as the file format does\n"
                     "strtable: " + Path("new.dat") + ": nothing written: 3 lines refused\n");
    // --split takes spaces and empty lines, never invalid UTF-8.
    EXPECT_EQ(Tool({"import", "--split", Path("new.dat")}, "ok\n\xC3(\n").status, 1);
    EXPECT_FALSE(FileExists(Path("new.dat")));
}

TEST_F(ToolTest, ImportSaysWhyItCannotReadItsInput) {
    const RunResult r = Tool({"import", Path("t.txt"), Path("missing.in")});
    EXPECT_EQ(r.status, 1);
    // The message names the input that is missing, not the target, and the target must not be
    // created.
    EXPECT_EQ(r.err, "strtable: " + Path("missing.in") + ": not found\n");
    EXPECT_FALSE(FileExists(Path("t.txt")));
}

}  // namespace
