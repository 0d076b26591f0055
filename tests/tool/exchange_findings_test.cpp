// What trying the exchange formats with real clients turned up, one row a finding: the command,
// what it must print, and the table it leaves.
#include <cstdlib>

#include "tool_fixture.h"

namespace {

const SLWCHAR kLead = static_cast<SLWCHAR>(0xD800);
const SLWCHAR kBom = static_cast<SLWCHAR>(0xFEFF);

struct Finding {
    std::vector<std::string> args;  // "@name" stands for that file in the test's directory
    std::string input;
    int status;
    std::string out;         // a part of standard output ("" for none at all)
    std::string err;         // a part of standard error ("" for none at all)
    Table strings = {};      // what @t.txt holds afterwards; empty: it does not exist
    std::string notErr = "";  // not in standard error
};

class ExchangeFindingsTest : public ToolTest {
protected:
    std::vector<std::string> Expand(const std::vector<std::string>& args) const {
        std::vector<std::string> out;
        for (const std::string& a : args) out.push_back(a.size() > 1 && a[0] == '@' ? Path(a.substr(1)) : a);
        return out;
    }

    void Check(const Finding& f) {
        std::string joined;
        for (const std::string& a : f.args) joined += " " + a;
        SCOPED_TRACE(joined);
        std::remove(Path("t.txt").c_str());
        std::remove(Path("out.csv").c_str());
        const RunResult r = Tool(Expand(f.args), f.input);
        EXPECT_EQ(r.status, f.status) << r.err;
        if (f.out.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_NE(r.out.find(f.out), std::string::npos) << r.out;
        if (f.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(f.err), std::string::npos) << r.err;
        if (!f.notErr.empty()) {
            EXPECT_EQ(r.err.find(f.notErr), std::string::npos) << r.err;
        }
        Table loaded;
        if (f.strings.empty()) {
            EXPECT_FALSE(FileExists(Path("t.txt")));
        } else {
            EXPECT_TRUE(LoadWithLibrary(Path("t.txt"), &loaded));
            EXPECT_EQ(loaded, f.strings);
        }
    }
};

TEST_F(ExchangeFindingsTest, EachFinding) {
    Saved("one.txt", {u"a"});
    Saved("long.txt", {u"A", u"B", u"C"});
    Saved("lone.txt", {u"ok", U16(u"a") + kLead});
    Saved("sheet.txt", {u"007", u"=SUM(A1:A2)", u"+1", u"1/2", u"12345678901234567890", u"-x", u"@x", u"plain",
                        u"0", u"1.5", u"1/2/3/4", u"2024-12-24"});
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const Finding findings[] = {
        // A number past a double's range: refused, naming it; no codec lets its library's exception out.
        {{"import", "@t.txt", "--format", "json"}, "[\"a\", 1e400]", 1,
         "", "standard input:1: element 1 is a number out of range (1e400)"},
        {{"import", "@t.txt", "--format", "json"}, "-1e400", 1, "", "is a number out of range (-1e400)"},
        {{"import", "@t.txt", "--format", "json"}, deep, 1, "", "element 0 is an array, not a string"},
        // Bytes after the JSON value, a zero byte among them.
        {{"import", "@t.txt", "--format", "json"}, std::string("[\"a\"]\0[\"b\",\"c\"]", 15), 1, "",
         "standard input:1: bytes after the JSON value, from byte 6 (a zero byte)"},
        {{"import", "@t.txt", "--format", "json"}, "[\"a\"] [\"b\"]", 1, "", "not valid JSON"},
        // CSV with a reference covers the reference's every index, as PO does; its empty strings
        // read back as the reference's.
        {{"export", "@one.txt", "--format", "csv", "--reference", "@long.txt"}, "", 0,
         "index,string,reference\r\n0,a,A\r\n1,,B\r\n2,,C\r\n", "the reference"},
        {{"import", "@t.txt", "--format", "csv"}, "index,string,reference\r\n0,a,A\r\n1,,B\r\n", 0, "", "",
         {u"a", u"B"}},
        {{"import", "@t.txt", "--format", "csv"}, "index,string,reference\r\n0,a,A\r\n1,,\r\n", 1, "",
         "record 3: the string is empty"},
        // A header naming a column twice is ambiguous.
        {{"import", "@t.txt", "--format", "csv"}, "index,string,string\n0,a,b\n", 1, "",
         "standard input:1: the header row names two string columns (2 and 3): which one to read is ambiguous"},
        {{"import", "@t.txt", "--format", "csv"}, "Index,string,index\n0,a,1\n", 1, "",
         "names two index columns (1 and 3)"},
        // Strings a spreadsheet changes are named, the export made all the same.
        {{"export", "@sheet.txt", "--format", "csv"}, "", 0, "0,007\r\n1,=SUM(A1:A2)\r\n",
         "strtable: standard output: warning: string 0 \"007\": a spreadsheet drops a number's leading zeros\n"
         "strtable: standard output: warning: string 1 \"=SUM(A1:A2)\": a spreadsheet takes text starting with = "
         "for a formula or a number\n"
         "strtable: standard output: warning: string 2 \"+1\": a spreadsheet takes text starting with + for a "
         "formula or a number\n"
         "strtable: standard output: warning: string 3 \"1/2\": a spreadsheet reads it as a date\n"
         "strtable: standard output: warning: string 4 \"12345678901234567890\": a spreadsheet keeps only 15 digits "
         "of a number\n"
         "strtable: standard output: warning: string 5 \"-x\": a spreadsheet takes text starting with - for a "
         "formula or a number\n"
         "strtable: standard output: warning: string 6 \"@x\": a spreadsheet takes text starting with @ for a "
         "formula or a number\n"
         "strtable: standard output: warning: string 11 \"2024-12-24\": a spreadsheet reads it as a date\n"
         "strtable: standard output: warning: open it in a spreadsheet with every column as text"},
        {{"export", "@sheet.txt", "--format", "json"}, "", 0, "[\"007\",", ""},
        // A byte order mark encoded twice is a charset error, in any format.
        {{"import", "@t.txt", "--format", "csv"}, "\xC3\xAF\xC2\xBB\xC2\xBFindex,string\n0,a\n", 1, "",
         "standard input: a charset error: the file starts with a UTF-8 byte order mark encoded twice (C3 AF C2 BB "
         "C2 BF)"},
        {{"import", "@t.txt"}, "\xC3\xAF\xC2\xBB\xC2\xBF" "a\n", 1, "", "a charset error"},
        // CR LF line ends are line ends; a CR anywhere else is still refused.
        {{"import", "@t.txt"}, "a\r\nb\r\n", 0, "", "", {u"a", u"b"}},
        {{"import", "@t.txt"}, "\xEF\xBB\xBF" "a\r\nb", 0, "", "", {u"a", u"b"}},
        {{"import", "@t.txt"}, "a\rb\r\n", 1, "", "standard input:1: holds a carriage return (CR) at character 2"},
        // UTF-16 input is named as such.
        {{"import", "@t.txt"}, std::string("\xFF\xFE" "a\0\n\0", 6), 1, "",
         "standard input: UTF-16 text (it starts with the UTF-16LE byte order mark, FF FE), not UTF-8"},
        {{"import", "@t.txt", "--format", "json"}, std::string("\xFE\xFF\0[\0]", 6), 1, "", "UTF-16BE byte order mark"},
        {{"import", "@t.txt"}, std::string("a\0b\0\n\0", 6), 1, "",
         "UTF-16LE text without a byte order mark (every other byte is zero)"},
        // Nothing written names the output and the string.
        {{"export", "@lone.txt", "--format", "csv"}, "", 1, "",
         "strtable: standard output: nothing written: csv holds only UTF-8, and string 1 \"a<U+D800>\" of " +
             Path("lone.txt") + " holds a lone surrogate\n"},
        {{"export", "@lone.txt", "--format", "po", "-o", "@out.csv"}, "", 1, "",
         "strtable: " + Path("out.csv") + ": nothing written: po holds only UTF-8, and string 1 \"a<U+D800>\""},
        {{"export", "@one.txt", "--format", "po", "--reference", "@lone.txt"}, "", 1, "",
         "and string 1 \"a<U+D800>\" of " + Path("lone.txt") + " holds a lone surrogate"},
    };
    for (const Finding& f : findings) Check(f);
    EXPECT_FALSE(FileExists(Path("out.csv")));
}

// The README tells how to keep a CSV's strings as text in a spreadsheet, and export's help
// points there.
TEST_F(ExchangeFindingsTest, SpreadsheetAdviceInTheReadmeAndHelp) {
    const std::string readme = ReadBytes(STRINGLOADER_EXAMPLES_DIR "/../README.md");
    for (const char* part : {"Spreadsheets change strings", "Column type to Text", "\"Detect special numbers\"",
                             "--infilter=\"Text - txt - csv (StarCalc):44,34,76,1,1/2/2/2/3/2,1033,true,false\""})
        EXPECT_NE(readme.find(part), std::string::npos) << part;
    EXPECT_NE(Tool({"export", "--help"}).out.find("a spreadsheet would change"), std::string::npos);
}

// A first string that starts with U+FEFF comes back from lines, where a mark at the start is skipped.
TEST_F(ExchangeFindingsTest, LinesKeepALeadingByteOrderMarkCharacter) {
    for (const Table& table : {Table{U16(1, kBom) + u"x", u"y"}, Table{U16(2, kBom), u"y"}, Table{u"x", U16(1, kBom)}}) {
        SCOPED_TRACE(Utf8(table[0]));
        const std::string source = Saved("bom.txt", table);
        for (const std::string& out : {std::string("-"), Path("lines.txt")}) {
            const RunResult exported = Tool({"export", source, "-o", out});
            ASSERT_EQ(exported.status, 0) << exported.err;
            const std::string lines = out == "-" ? exported.out : ReadBytes(out);
            const RunResult imported = out == "-" ? Tool({"import", Path("t.txt")}, lines)
                                                  : Tool({"import", Path("t.txt"), out});
            ASSERT_EQ(imported.status, 0) << imported.err;
            Table loaded;
            ASSERT_TRUE(LoadWithLibrary(Path("t.txt"), &loaded));
            EXPECT_EQ(loaded, table);
        }
    }
}

// PO entries carry their index as a location; msgctxt only tells equal sources apart.
TEST_F(ExchangeFindingsTest, PoLocationsNameTheIndex) {
    const std::string table = Saved("menu.txt", {u"Open", u"Close", u"Open"});
    const RunResult po = Tool({"export", table, "--format", "po"});
    EXPECT_NE(po.out.find("#: menu.txt:0\nmsgid \"Open\""), std::string::npos) << po.out;
    EXPECT_NE(po.out.find("#: menu.txt:1\nmsgid \"Close\""), std::string::npos) << po.out;
    EXPECT_NE(po.out.find("#: menu.txt:2\nmsgctxt \"copy 2\"\nmsgid \"Open\""), std::string::npos) << po.out;
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const struct {
        std::string po;
        int status;
        Table strings;
        std::string err;
    } kCases[] = {
        // Equal msgids merged into one entry fill each index; msgctxt wins where it is there.
        {header + "#: menu.txt:1\nmsgid \"b\"\nmsgstr \"\"\n\n#: menu.txt:0 menu.txt:2\nmsgid \"a\"\nmsgstr \"A\"\n",
         0, {u"A", u"b", u"A"}, ""},
        {header + "#: menu.txt:7\nmsgctxt \"0\"\nmsgid \"a\"\nmsgstr \"\"\n", 0, {u"a"}, ""},
        {header + "#: menu.txt:0\nmsgid \"a\"\nmsgstr \"\"\n\n#: menu.txt:0\nmsgid \"b\"\nmsgstr \"\"\n", 1, {},
         "index 0 comes twice"},
        // translate-toolkit's msgctxt for equal msgids: a location.
        {header + "#: menu.txt:1\nmsgctxt \"menu.txt:1\"\nmsgid \"a\"\nmsgstr \"\"\n\n#: menu.txt:0\nmsgid \"b\"\nmsgstr \"\"\n",
         0, {u"b", u"a"}, ""},
        // Any other msgctxt tells equal msgids apart; the location still decides.
        {header + "#: menu.txt:1\nmsgctxt \"menu.txt:2\"\nmsgid \"a\"\nmsgstr \"\"\n", 1, {}, "no entry for index 0"},
        {header + "#: menu.txt:0\nmsgid \"a\"\nmsgstr \"\"\n\n#: menu.txt:1\nmsgctxt \"copy 2\"\nmsgid \"a\"\nmsgstr \"b\"\n", 0,
         {u"a", u"b"}, ""},
        {header + "msgctxt \"copy 2\"\nmsgid \"a\"\nmsgstr \"\"\n", 1, {}, "\"copy 2\" is not an index"},
        {header + "#: menu.txt\nmsgid \"a\"\nmsgstr \"\"\n", 1, {}, "an entry without a #: location"},
        {header + "msgid \"a\"\nmsgstr \"\"\n", 1, {}, "an entry without a #: location"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.po);
        std::remove(Path("t.txt").c_str());
        const RunResult r = Tool({"import", Path("t.txt"), "--format", "po"}, c.po);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        Table loaded;
        EXPECT_EQ(LoadWithLibrary(Path("t.txt"), &loaded), c.status == 0);
        EXPECT_EQ(loaded, c.strings);
    }
}

// Through translate-toolkit and back: its CSV and XLIFF keep the locations, not msgctxt.
TEST_F(ExchangeFindingsTest, PoThroughTranslateToolkit) {
    for (const char* program : {"po2csv", "csv2po", "po2xliff", "xliff2po"}) {
        if (HaveProgram(program)) continue;
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") FAIL() << "no " << program;
        GTEST_SKIP() << "no " << program << " (Debian: translate-toolkit)";
    }
    const Table strings = {u"Open", u"Close", u"Open", u"Grüß😀", u"%d_files"};
    const std::string table = Saved("menu.txt", strings);
    ASSERT_EQ(Tool({"export", table, "--format", "po", "-o", Path("menu.po")}).status, 0);
    const struct {
        const char* there;
        const char* back;
        const char* middle;
    } kTrips[] = {{"po2csv", "csv2po", "menu.csv"}, {"po2xliff", "xliff2po", "menu.xlf"}};
    for (const auto& trip : kTrips) {
        SCOPED_TRACE(trip.there);
        std::remove(Path("t.txt").c_str());
        RunResult r = Run({trip.there, "--progress=none", Path("menu.po"), Path(trip.middle)});
        ASSERT_EQ(r.status, 0) << r.err;
        r = Run({trip.back, "--progress=none", Path(trip.middle), Path("back.po")});
        ASSERT_EQ(r.status, 0) << r.err;
        r = Tool({"import", Path("t.txt"), Path("back.po"), "--format", "po"});
        EXPECT_EQ(r.status, 0) << r.err << ReadBytes(Path("back.po"));
        Table loaded;
        EXPECT_TRUE(LoadWithLibrary(Path("t.txt"), &loaded));
        EXPECT_EQ(loaded, strings);
    }
}

}  // namespace
