// Files from other programs, git's textconv, and the bundled samples.
#include <sys/stat.h>

#include "tool_fixture.h"

namespace {

// The last string is one character outside the BMP, U+1F600, so the table must hold it as the two
// units D83D DE00.
const Table kExpected = {u"Hello", u"Grüß", u"😀"};
// Spells kExpected one string a line. The tests use it both as input to other programs and as what
// export must print, so the two constants change together.
const char* const kUtf8Lines = "Hello\nGrüß\n😀\n";

TEST_F(ToolTest, TablesWrittenByIconvLoad) {
    if (!HaveProgram("iconv")) GTEST_SKIP() << "no iconv";
    WriteBytes(Path("lines.in"), kUtf8Lines);
    // With the mark iconv writes itself, and with a mark put before its UTF-16LE output.
    RunResult r = Run({"iconv", "-f", "UTF-8", "-t", "UTF-16", Path("lines.in")});
    ASSERT_EQ(r.status, 0) << r.err;
    WriteBytes(Path("iconv.txt"), r.out);
    // With the byte order named in the encoding, iconv writes no mark of its own.
    r = Run({"iconv", "-f", "UTF-8", "-t", "UTF-16LE", Path("lines.in")});
    ASSERT_EQ(r.status, 0) << r.err;
    WriteBytes(Path("iconv-le.txt"), "\xFF\xFE" + r.out);
    for (const char* name : {"iconv.txt", "iconv-le.txt"}) {
        SCOPED_TRACE(name);
        Table loaded;
        EXPECT_TRUE(LoadWithLibrary(Path(name), &loaded));
        EXPECT_EQ(loaded, kExpected);
        r = Tool({"check", Path(name)});
        // Three strings, not four: the newline at the end closes the last string and starts no
        // empty one.
        EXPECT_EQ(r.out, Path(name) + ": plain table, 3 strings\n");
        EXPECT_EQ(Tool({"export", Path(name)}).out, kUtf8Lines);
    }
}

TEST_F(ToolTest, TablesWrittenByPythonLoad) {
    if (!HaveProgram("python3")) GTEST_SKIP() << "no python3";
    // After -c, Python sees the two trailing arguments as sys.argv[1] and sys.argv[2]. Its utf-16
    // codec writes the mark itself.
    const RunResult r = Run({"python3", "-c",
                             "import sys\n"
                             "with open(sys.argv[1], 'w', encoding='utf-16') as f: f.write(sys.argv[2])\n",
                             Path("python.txt"), kUtf8Lines});
    ASSERT_EQ(r.status, 0) << r.err;
    Table loaded;
    EXPECT_TRUE(LoadWithLibrary(Path("python.txt"), &loaded));
    EXPECT_EQ(loaded, kExpected);
    EXPECT_EQ(Tool({"check", Path("python.txt")}).status, 0);
}

TEST_F(ToolTest, GitShowsReadableDiffsThroughExport) {
    if (!HaveProgram("git")) GTEST_SKIP() << "no git";
    const std::string repo = Path("repo");
    mkdir(repo.c_str(), 0700);
    auto git = [&](const std::vector<std::string>& args) { return Git(repo, args); };
    ASSERT_EQ(git({"init", "-q"}).status, 0);
    // Git appends a file's name to this command and diffs what it prints. The strtable in the key
    // is the driver name that .gitattributes has to repeat.
    ASSERT_EQ(git({"config", "diff.strtable.textconv", std::string(STRTABLE_PATH) + " export"}).status, 0);
    WriteBytes(repo + "/.gitattributes", "*.dat diff=strtable\n");
    ASSERT_TRUE(SaveWithLibrary(repo + "/greetings.dat", {u"Hello", u"Grüß"}));
    ASSERT_EQ(git({"add", "."}).status, 0);
    ASSERT_EQ(git({"commit", "-q", "-m", "first"}).status, 0);
    // Saved but not added, so a plain git diff finds the change between index and working tree.
    ASSERT_TRUE(SaveWithLibrary(repo + "/greetings.dat", {u"Hello", u"Grüezi"}));
    const RunResult r = git({"diff"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n-Grüß\n+Grüezi\n"), std::string::npos) << r.out;
}

TEST_F(ToolTest, SamplesHoldTheSameStringsInBothForms) {
    const std::string plain = STRINGLOADER_EXAMPLES_DIR "/greetings.txt";
    const std::string encoded = STRINGLOADER_EXAMPLES_DIR "/greetings.dat";
    RunResult r = Tool({"check", plain, encoded});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Tool({"diff", plain, encoded}).status, 0);
    EXPECT_EQ(Tool({"convert", plain, Path("greetings.dat")}).status, 0);
    // Stricter than the diff above: converting the plain sample must give the encoded one byte for
    // byte.
    EXPECT_EQ(ReadBytes(Path("greetings.dat")), ReadBytes(encoded));

    Table strings;
    ASSERT_TRUE(LoadWithLibrary(plain, &strings));
    // Keeps the samples worth comparing: if someone reduced them to ASCII, the checks above would
    // still pass but prove much less.
    bool nonAscii = false, pair = false;
    for (const U16& s : strings)
        for (SLWCHAR unit : s) {
            nonAscii = nonAscii || unit > 0x7F;
            pair = pair || (unit >= 0xD800 && unit <= 0xDBFF);
        }
    EXPECT_TRUE(nonAscii);
    EXPECT_TRUE(pair);
}

}  // namespace
