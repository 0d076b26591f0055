// CSV: written and read through libcsv, checked both ways against Python's csv module.
#include "exchange/csv_format.h"
#include "exchange_support.h"

namespace {

using strtable::Problems;

// Checks the CSV writer and reader against each other and against Python's csv module, so a
// mistake shared by both directions would still show. Tables go out through WriteCsv and are read
// by ReadCsv and by a Python script, then Python writes files for ReadCsv. Failures are checked as
// text: Describe turns the collected problems into lines, and these must match exactly. The sample
// strings hold commas, quotes, a leading equals sign, a lone apostrophe and a control character,
// and the reference is shorter than the table.
const Table kTable = {u"Hello", u"a,b", u"\"quoted\"", u"x\"y", u"Grüß", u"😀", u"=1+2", u"'", u"\x01"};
const Table kReference = {u"Hallo", u"c,d", u"e\"f"};

// The rows Python's csv reader sees in a file, one a line, fields joined by " | ".
const char* const kPrintRows =
    "import csv, sys\n"
    "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
    "    for row in csv.reader(f, strict=True): print(' | '.join(row))\n";

// Builds the text kPrintRows should print for the table. Where the reference has run out the last
// field is empty but its separator stays: row 2 ends in the reference's e"f, row 3 in a bare " |
// ".
std::string ExpectedRows(const Table& strings, const Table* pReference) {
    std::string out = pReference != nullptr ? "index | string | reference\n" : "index | string\n";
    for (size_t i = 0; i < strings.size(); ++i) {
        out += std::to_string(i) + " | " + Utf8(strings[i]);
        if (pReference != nullptr) out += " | " + (i < pReference->size() ? Utf8((*pReference)[i]) : std::string());
        out += "\n";
    }
    return out;
}

TEST_F(ExchangeTest, CsvRoundTripsAndPythonReadsTheSameRows) {
    for (const Table* pReference : {static_cast<const Table*>(nullptr), &kReference})
        for (bool mark : {false, true}) {
            SCOPED_TRACE(std::string(pReference ? "reference" : "no reference") + (mark ? ", mark" : ""));
            std::string csv;
            Problems problems;
            ASSERT_TRUE(strtable::WriteCsv(kTable, pReference, mark, &csv, &problems)) << Describe(problems);
            // The mark must be there when asked for and absent otherwise; compare on the first
            // three bytes tells which.
            EXPECT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF") == 0, mark);
            Table read;
            EXPECT_TRUE(strtable::ReadCsv(csv, &read, &problems)) << Describe(problems);
            // The same strings come back in all four combinations, so the reader must skip the
            // mark and not take the reference column for strings.
            EXPECT_EQ(read, kTable);
            // utf-8-sig takes the mark away; plain utf-8 would leave it in the first field.
            EXPECT_EQ(Python(kPrintRows, {Written("t.csv", csv), mark ? "utf-8-sig" : "utf-8"}),
                      ExpectedRows(kTable, pReference));
        }
}

TEST_F(ExchangeTest, CsvIsQuotedOnlyWhereNeeded) {
    std::string csv;
    Problems problems;
    ASSERT_TRUE(strtable::WriteCsv(Table{u"plain", u"a,b", u"say \"hi\""}, nullptr, false, &csv, &problems));
    // A comma or a quote puts the field in quotes, and a quote inside is doubled, so say "hi" ends
    // in three: two for the inner quote and one that closes the field. Records end in CR LF, the
    // last one too.
    EXPECT_EQ(csv, "index,string\r\n0,plain\r\n1,\"a,b\"\r\n2,\"say \"\"hi\"\"\"\r\n");
}

TEST_F(ExchangeTest, CsvFromPythonReads) {
    // Python writes the table in its dialects: every field quoted, LF line ends, a spreadsheet's
    // mark, columns in another order with one more.
    const struct {
        const char* name;
        const char* script;
    } kWriters[] = {
        {"minimal", "w = csv.writer(out); w.writerow(['index', 'string'])\n"
                    "for i, s in enumerate(strings): w.writerow([i, s])\n"},
        {"all quoted, LF", "w = csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator='\\n')\n"
                           "w.writerow(['index', 'string'])\nfor i, s in enumerate(strings): w.writerow([i, s])\n"},
        {"mark", "out.write('\\ufeff'); w = csv.writer(out); w.writerow(['Index', 'String'])\n"
                 "for i, s in enumerate(strings): w.writerow([i, s])\n"},
        {"reordered", "w = csv.writer(out); w.writerow(['note', 'string', 'index'])\n"
                      "for i, s in reversed(list(enumerate(strings))): w.writerow(['n, ' + str(i), s, i])\n"},
    };
    for (const auto& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        // The strings reach Python as hex of their UTF-16LE units on standard input, so neither
        // the shell nor a locale can change them. Opening with newline='' keeps the line ends as
        // the csv writer made them. The reordered writer also reverses the rows, so the reader
        // must place strings by index and not by row.
        Python(std::string("import csv, sys\n"
                           "strings = [bytes.fromhex(h).decode('utf-16-le') for h in sys.stdin.read().split()]\n"
                           "out = open(sys.argv[1], 'w', newline='', encoding='utf-8')\n") +
                   writer.script + "out.close()\n",
               {Path("py.csv")}, UnitsHex(kTable));
        Table read;
        Problems problems;
        EXPECT_TRUE(strtable::ReadCsv(ReadBytes(Path("py.csv")), &read, &problems)) << Describe(problems);
        EXPECT_EQ(read, kTable);
    }
    // A line break in a field is good CSV but no table's string.
    Python("import csv, sys\nwith open(sys.argv[1], 'w', newline='') as out:\n"
           "    csv.writer(out).writerows([['index', 'string'], [0, 'a'], [1, 'two\\nlines'], [2, 'b']])\n",
           {Path("py.csv")});
    Table read;
    Problems problems;
    EXPECT_FALSE(strtable::ReadCsv(ReadBytes(Path("py.csv")), &read, &problems));
    EXPECT_EQ(Describe(problems), "3: record 3: the string holds a line feed at character 4\n");
}

TEST_F(ExchangeTest, CsvThatIsNotATableIsRefusedByRecord) {
    const struct {
        const char* csv;
        const char* problems;
    } kCases[] = {
        {"index,string\r\n0,a\r\n1,\"two\r\nlines\"\r\n2,\" b\"\r\n3,c d\r\n4,\r\n",
         "3: record 3: the string holds a carriage return (CR) at character 4\n"
         "5: record 4: the string holds a space at character 1\n"
         "6: record 5: the string holds a space at character 2\n"
         "7: record 6: the string is empty\n"},
        {"index,string\n0,a\n\n2,b\n", "no entry for index 1 (the next is 2, on line 4)\n"},
        {"index,string\n0,a\n1,b\n0,c\n", "4: record 4: index 0 comes twice (first on line 2)\n"},
        {"index,string\n0,a\n01,b\nx,c\n4294967296,d\n",
         "4: record 4: \"x\" is not an index: indices are decimal numbers from 0 (digits only)\n"
         "5: record 5: \"4294967296\" is past the largest index, 4294967295\n"},
        {"index,string\n0,a,b\n1\n", "2: record 2: 3 fields where the header has 2\n3: record 3: 1 field where the header has 2\n"},
        {"index,text\n0,a\n", "1: the header row names no string column (it should start index,string)\n"},
        {"", "no header row (index,string)\n"},
        {"index,string\n0,a\"b\n1,c\n", "2: not valid CSV: a quote inside an unquoted field, or text after a closing quote\n"},
        {"index,string\n0,a\n1,\"b\nc\n", "3: not valid CSV: a quoted field is never closed\n"},
        {"index,string\n0,\xC3\x28\n", "2: record 2: the string holds invalid UTF-8 at byte 1\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.csv);
        Table read;
        Problems problems;
        EXPECT_FALSE(strtable::ReadCsv(c.csv, &read, &problems));
        EXPECT_EQ(Describe(problems), c.problems);
    }
}

TEST_F(ExchangeTest, CsvRefusesToWriteALoneSurrogate) {
    // A value to recognise afterwards: a failed write must leave the caller's string alone, not
    // empty or half written.
    std::string csv = "untouched";
    Problems problems;
    // 0xDC00 is the second half of a surrogate pair, with no first half before it here.
    EXPECT_FALSE(strtable::WriteCsv(Table{u"a", U16(1, static_cast<SLWCHAR>(0xDC00))}, nullptr, false, &csv, &problems));
    EXPECT_EQ(Describe(problems), "string 1 holds a lone surrogate (U+DC00) at character 1, which UTF-8 cannot hold\n");
    EXPECT_EQ(csv, "untouched");
}

}  // namespace
