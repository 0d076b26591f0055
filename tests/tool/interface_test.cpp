// The command line itself: usage errors, help, version, the default directory, the key byte.
#include <sys/stat.h>

#include "table/table_form.h"
#include "tool_fixture.h"

namespace {

TEST_F(ToolTest, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"list"},
        {"list", "a.txt", "b.txt"},
        {"get", "a.txt", "abc"},
        {"get", "a.txt", "-1"},
        {"set", "a.txt", "0"},
        {"check", "--bogus", "a.txt"},
        {"--dir"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

// The hint to put -- before text is for an argument the parser took for an option; a negative
// number it takes as a value, so there the hint would send the user the wrong way.
TEST_F(ToolTest, DashHintOnlyWhereTheArgumentWasTakenForAnOption) {
    const struct {
        std::vector<std::string> args;
        bool hint;
    } cases[] = {
        {{"set", "a.txt", "0", "-x"}, true},
        {{"get", "a.txt", "-x"}, true},
        {{"get", "a.txt", "-1"}, false},
        {{"set", "a.txt", "-1", "x"}, false},
        {{"delete", "a.txt", "-1"}, false},
        {{"insert", "a.txt", "-12", "x"}, false},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const RunResult r = Tool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.find("hint:") != std::string::npos, c.hint) << r.err;
    }
}

// -- ends the options wherever it stands, also after the first of several strings or indices.
TEST_F(ToolTest, PositionalMarkAnywhereAmongTheArguments) {
    const struct {
        std::vector<std::string> args;
        Table after;
    } cases[] = {
        {{"append", "@t.txt", "x", "--", "-y"}, {u"a", u"b", u"c", u"x", u"-y"}},
        {{"append", "@t.txt", "--", "x", "-y"}, {u"a", u"b", u"c", u"x", u"-y"}},
        {{"insert", "--force", "@t.txt", "1", "x", "--", "-y", "--force"}, {u"a", u"x", u"-y", u"--force", u"b", u"c"}},
        {{"insert", "@t.txt", "0", "--", "-y"}, {u"-y", u"a", u"b", u"c"}},
        {{"delete", "@t.txt", "0", "--", "2"}, {u"b"}},
        {{"set", "@t.txt", "2", "--", "-z"}, {u"a", u"b", u"-z"}},
        {{"--dir", "@", "append", "t.txt", "x", "--", "-y"}, {u"a", u"b", u"c", u"x", u"-y"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        std::string joined;
        for (const std::string& a : c.args) {
            args.push_back(a.compare(0, 1, "@") == 0 ? Path(a.substr(1)) : a);
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        const std::string table = Saved("t.txt", {u"a", u"b", u"c"});
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        Table loaded;
        EXPECT_TRUE(LoadWithLibrary(table, &loaded));
        EXPECT_EQ(loaded, c.after);
    }
}

TEST_F(ToolTest, HelpOnEveryLevelAndVersion) {
    RunResult r = Tool({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"list", "get", "count", "export", "textconv", "import", "convert", "set", "insert", "delete",
                                "append", "diff", "check"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(r.out.find(std::string("  ") + command + " "), std::string::npos) << r.out;
        const RunResult sub = Tool({command, "--help"});
        EXPECT_EQ(sub.status, 0);
        EXPECT_NE(sub.out.find(std::string("Usage: strtable ") + command + " [OPTIONS]"), std::string::npos) << sub.out;
    }
    EXPECT_NE(r.out.find("resolved as the library resolves them"), std::string::npos);
    r = Tool({"export", "--help"});
    EXPECT_NE(r.out.find("git config diff.strtable.textconv \"strtable textconv\""), std::string::npos) << r.out;

    r = Tool({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "strtable " STRTABLE_VERSION "\n");
}

TEST_F(ToolTest, DefaultDirectoryResolvesNamesAsTheLibraryDoes) {
    mkdir(Path("sub").c_str(), 0700);
    Saved("sub/t.txt", {u"inside"});
    // The library joins the directory and the name with a backslash, a separator on POSIX too.
    for (const char* name : {"sub/t.txt", "sub\\t.txt"}) {
        SCOPED_TRACE(name);
        const RunResult r = Tool({"--dir", m_dir, "export", name});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "inside\n");
    }
    // Options of the whole tool may follow the subcommand; failures name the path looked for.
    RunResult r = Tool({"check", "t.txt", "--dir", m_dir + "/sub"});
    EXPECT_EQ(r.out, "t.txt: plain table, 1 string\n");
    r = Tool({"--dir", m_dir, "check", "t.txt"});
    // The path as composed: on POSIX the backslash stands for a slash, on Windows it stays.
    EXPECT_EQ(r.out, "t.txt: error: not found (looked for " + m_dir + (ToolIsWindows() ? "\\" : "/") + "t.txt)\n");
    EXPECT_EQ(Tool({"--dir", m_dir, "convert", "sub\\t.txt", "t.dat"}).status, 0);
    Table loaded;
    EXPECT_TRUE(LoadWithLibrary(Path("t.dat"), &loaded));
    EXPECT_EQ(loaded, Table{u"inside"});
}

TEST_F(ToolTest, TheToolsKeyByteIsTheLibrarys) {
    const std::string bytes = ReadBytes(Saved("key.dat", {u"k"}));
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF ^ strtable::kEncodedKey);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE ^ strtable::kEncodedKey);
}

}  // namespace
