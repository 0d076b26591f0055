// export --format and import --format through the command line: round trips byte for byte,
// standard input and output, and imports that refuse and leave the old table alone.
#include "exchange_support.h"

namespace {

// Sends tables out through export and back in through import, and compares the saved files rather
// than just the strings. The round trips write to new names, while the failing imports aim at an
// existing table whose bytes are taken beforehand. Exit status separates a refused job, 1, from a
// wrongly put command line, 2. The strings here strain quoting and escaping: a comma with quotes,
// a percent sign, a control character, and Hello twice, which an exchange format must keep as two
// entries.
const Table kUtf8Table = {u"Hello", u"Grüß", u"😀", u"a,\"b\"", u"%s", u"\x01", u"Hello"};

TEST_F(ExchangeTest, EveryFormatRoundTripsTheTableByteForByte) {
    Table withLone = kUtf8Table;
    // A high surrogate with no low one after it has no UTF-8 form, so this string goes through
    // json alone, which can write it as an escape. Being last, it has no following unit to pair
    // with.
    withLone.push_back(U16(1, static_cast<SLWCHAR>(0xDBFF)));
    const struct {
        const char* format;
        const Table& table;
    } kFormats[] = {{"lines", kUtf8Table}, {"json", withLone}, {"csv", kUtf8Table}, {"po", kUtf8Table}};
    for (const auto& f : kFormats) {
        for (const char* name : {"t.txt", "t.dat"}) {
            SCOPED_TRACE(std::string(f.format) + " " + name);
            const std::string table = Saved(name, f.table);
            RunResult r = Tool({"export", table, "--format", f.format, "-o", Path("out")});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "");
            // The new name keeps the extension, so import saves in the same form as the source and
            // the bytes can be compared.
            r = Tool({"import", Path(std::string("back-") + name), "--format", f.format, Path("out")});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(ReadBytes(Path(std::string("back-") + name)), ReadBytes(table));

            // The same through standard output and standard input.
            r = Tool({"export", table, "--format", f.format});
            EXPECT_EQ(r.out, ReadBytes(Path("out")));
            r = Tool({"import", Path(std::string("piped-") + name), "--format", f.format, "-"}, r.out);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(ReadBytes(Path(std::string("piped-") + name)), ReadBytes(table));
        }
    }
}

TEST_F(ExchangeTest, ExportJsonIsWhatListJsonPrints) {
    const std::string table = Saved("t.dat", kUtf8Table);
    const RunResult list = Tool({"list", table, "--json"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(Tool({"export", table, "--format", "json"}).out, list.out);
}

TEST_F(ExchangeTest, ExportWithAReferenceAndExcelMark) {
    const std::string de = Saved("de.txt", {u"Hallo", u"OK"});
    const std::string en = Saved("en.txt", {u"Hello", u"OK", u"Bye"});
    RunResult r = Tool({"export", de, "--format", "po", "--reference", en, "-o", Path("de.po")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Differing lengths bring a warning, not a failure: the status above is still 0.
    EXPECT_EQ(r.err, "strtable: " + de + ": holds 2 strings, the reference " + en + " 3\n");
    EXPECT_EQ(Run({"msgfmt", "--check", "-o", "/dev/null", Path("de.po")}).status, 0);
    // OK equals its reference, so its msgstr is left empty, as if untranslated; Hallo differs and
    // is written out.
    EXPECT_NE(ReadBytes(Path("de.po")).find("#: de.txt:0\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
                                            "#: de.txt:1\nmsgid \"OK\"\nmsgstr \"\"\n"),
              std::string::npos);

    r = Tool({"export", de, "--format", "csv", "--reference", en, "--excel"});
    // The mark comes first, then a row for each reference index: 2 exists in the reference alone,
    // so its string is empty. Unlike po, csv writes OK in full.
    EXPECT_EQ(r.out, "\xEF\xBB\xBFindex,string,reference\r\n0,Hallo,Hello\r\n1,OK,OK\r\n2,,Bye\r\n");

    // An export never overwrites a table it reads.
    const std::string before = ReadBytes(en);
    for (const std::string& out : {de, en}) {
        r = Tool({"export", de, "--format", "po", "--reference", en, "-o", out});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(out + ": nothing written: it is a table being read"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(en), before);
    // The exported table is checked by its count, the reference by its bytes.
    EXPECT_EQ(Tool({"count", de}).out, "2\n");

    // Options that do not suit the format, and an unknown format, are usage errors.
    for (const std::vector<std::string>& usage :
         {std::vector<std::string>{"export", de, "--format", "json", "--reference", en},
          {"export", de, "--excel"},
          {"export", de, "--format", "xml"},
          {"import", de, "--format", "csv", "--refuse-fuzzy", Path("de.po")}}) {
        SCOPED_TRACE(usage.back());
        EXPECT_EQ(Tool(usage).status, 2);
    }
}

TEST_F(ExchangeTest, FailedImportsLeaveTheOldTable) {
    const std::string table = Saved("t.dat", {u"old"});
    const std::string before = ReadBytes(table);
    // The msgctxt values serve as indices. The fuzzy entry's msgid stands on the file's seventh
    // line, the one the messages name.
    const std::string fuzzy = Written("fuzzy.po", "msgctxt \"0\"\nmsgid \"a\"\nmsgstr \"b\"\n\n#, fuzzy\n"
                                                  "msgctxt \"1\"\nmsgid \"c\"\nmsgstr \"d\"\n");
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } kCases[] = {
        {{"--format", "json"}, "[\"a\", \"b c\"]", "strtable: standard input: element 1 holds a space at character 2\n"},
        {{"--format", "csv"}, "index,string\n0,a\n2,b\n",
         "strtable: standard input: no entry for index 1 (the next is 2, on line 3)\n"},
        {{"--format", "po", "--refuse-fuzzy", fuzzy}, "",
         "strtable: " + fuzzy + ":7: index 1: marked fuzzy (a translation to check)\n"},
        {{"--format", "json"}, "[]", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.input);
        std::vector<std::string> args = {"import", table};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Tool(args, c.input);
        EXPECT_EQ(r.status, 1);
        // Just the start is compared, since the "nothing written" part follows. The [] row expects
        // no particular start, so it rests on the checks below.
        EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << r.err;
        EXPECT_NE(r.err.find(table + ": nothing written"), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(table), before);
    }
    // Otherwise the fuzzy entry gives its msgid (as msgfmt leaves it out) or its msgstr, and is named.
    const struct {
        std::vector<std::string> args;
        const char* taken;
        Table strings;
    } kTaken[] = {
        {{}, "msgid", {u"b", u"c"}},
        {{"--fuzzy=source"}, "msgid", {u"b", u"c"}},
        {{"--fuzzy", "keep"}, "msgstr", {u"b", u"d"}},
    };
    for (const auto& c : kTaken) {
        std::vector<std::string> args = {"import", table, "--format", "po", fuzzy};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "strtable: " + fuzzy + ":7: index 1: marked fuzzy; its " + c.taken + " is taken\n");
        Table loaded;
        ASSERT_TRUE(LoadWithLibrary(table, &loaded));
        EXPECT_EQ(loaded, c.strings);
    }
    EXPECT_EQ(Tool({"import", table, "--format", "po", "--fuzzy=refuse", fuzzy}).status, 1);
    // Keeping and refusing fuzzy entries contradict each other, so this is a usage error, while
    // refuse alone fails on the entry with 1.
    EXPECT_EQ(Tool({"import", table, "--format", "po", "--fuzzy=keep", "--refuse-fuzzy", fuzzy}).status, 2);
}

}  // namespace
