// PO: written and read through libgettextpo, checked with msgfmt, msgmerge and Python's polib.
#include <algorithm>

#include "exchange/po_format.h"
#include "exchange_support.h"

namespace {

using strtable::Problems;

// Longer than kReference, so indices 3 to 7 have no reference string, while "Welt" and the quoted
// string equal theirs. "#~" and "msgid" look like PO syntax, and "%d%%" calls for a c-format flag.
const Table kTable = {u"Hallo", u"Welt", u"\"quoted\"\\back", u"%d%%", u"Grüß😀", u"#~", u"msgid", u"\x01"};
const Table kReference = {u"Hello", u"Welt", u"\"quoted\"\\back"};

// What polib sees: the header's name and charset, then an entry a line.
const char* const kPrintEntries =
    "import polib, sys\n"
    "po = polib.pofile(sys.argv[1])\n"
    "print(po.metadata['Project-Id-Version'], '|', po.metadata['Content-Type'])\n"
    "for e in po: print(e.occurrences, e.msgctxt, '|', e.msgid, '|', e.msgstr, '|', e.flags, '|', e.comment)\n";

// Builds the text kPrintEntries should print. The msgid is the reference's string where there is
// one, else the table's own; a msgstr equal to the msgid is left empty. Against kReference, index
// 0 gives "Hello | Hallo" and index 1 "Welt | " with nothing after it. The index stands in the
// location, and msgctxt is None.
std::string ExpectedEntries(const Table& strings, const Table* pReference) {
    std::string out = "de.txt | text/plain; charset=UTF-8\n";
    const size_t count = pReference != nullptr ? std::max(strings.size(), pReference->size()) : strings.size();
    for (size_t i = 0; i < count; ++i) {
        const bool referenced = pReference != nullptr && i < pReference->size();
        // Without a reference string at i, i is below strings.size(), because count is the larger
        // of the two sizes; strings[i] is therefore in range.
        const std::string id = Utf8(referenced ? (*pReference)[i] : strings[i]);
        const std::string text = i < strings.size() ? Utf8(strings[i]) : "";
        const std::string flags = id.find('%') != std::string::npos ? "['c-format']" : "[]";
        out += "[('de.txt', '" + std::to_string(i) + "')] None | " + id + " | " + (text == id ? "" : text) + " | " + flags + " | " +
               (pReference != nullptr && !referenced ? "not in the reference table" : "") + "\n";
    }
    return out;
}

struct Read {
    bool ok;
    Table strings;
    std::string problems;
    std::string notes;
};

// Problems go with a refusal, while notes can come with a reading that succeeds, as for a fuzzy
// entry that is kept.
Read ReadPoText(const std::string& po, strtable::Fuzzy fuzzy = strtable::Fuzzy::Keep) {
    Read read;
    Problems problems, notes;
    read.ok = strtable::ReadPo(po, fuzzy, &read.strings, &problems, &notes);
    read.problems = Describe(problems);
    read.notes = Describe(notes);
    return read;
}

TEST_F(ExchangeTest, PoPassesMsgfmtPolibSeesTheTableAndItReadsBack) {
    // Two strings longer than kTable, to cover entries only the reference has. At index 3 "%d"
    // meets "%d%%", which takes the same arguments, since %% takes none.
    const Table kLonger = {u"Hello", u"World", u"quoted", u"%d", u"Grüß", u"#", u"id", u"?", u"new", u"newer"};
    // The cast gives the list's elements one type; a bare nullptr beside the pointers would not
    // compile.
    for (const Table* pReference : {static_cast<const Table*>(nullptr), &kReference, &kLonger}) {
        SCOPED_TRACE(pReference == nullptr ? 0 : pReference->size());
        std::string po;
        Problems problems;
        ASSERT_TRUE(strtable::WritePo(kTable, pReference, "de.txt", &po, &problems)) << Describe(problems);
        const std::string path = Written("de.po", po);
        const RunResult check = Run({"msgfmt", "--check", "-o", "/dev/null", path});
        EXPECT_EQ(check.status, 0) << check.err << po;
        EXPECT_EQ(Python(kPrintEntries, {path}), ExpectedEntries(kTable, pReference));

        // Past the table's end the reference's strings stand untranslated.
        Table expected = kTable;
        // With kLonger this adds "new" and "newer" at 8 and 9: their msgstr is empty, so the
        // reader takes the msgid. With kReference, shorter than the table, nothing is added.
        for (size_t i = kTable.size(); pReference != nullptr && i < pReference->size(); ++i)
            expected.push_back((*pReference)[i]);
        const Read read = ReadPoText(po);
        EXPECT_TRUE(read.ok) << read.problems;
        EXPECT_EQ(read.strings, expected);
    }
}

// These entries have no location, so the index comes from msgctxt, and the strings must land by
// index although the file has them as 2, 0, 1. The long strings use underscores because a string
// with a space is refused.
TEST_F(ExchangeTest, PoWrittenByPolibReads) {
    // A translator's tool: entries in another order, one translated, a comment and a flag.
    Python("import polib, sys\n"
           "po = polib.POFile(wrapwidth=20)\n"
           "po.metadata = {'Content-Type': 'text/plain; charset=UTF-8'}\n"
           "po.append(polib.POEntry(msgctxt='2', msgid='Bye', msgstr='Tschüss', tcomment='checked'))\n"
           "po.append(polib.POEntry(msgctxt='0', msgid='Hello', msgstr=''))\n"
           "po.append(polib.POEntry(msgctxt='1', msgid='A_long_source_string_for_wrapping', "
           "msgstr='Ein_langer_Satz_der_umbrochen_wird', flags=['c-format']))\n"
           "po.save(sys.argv[1])\n",
           {Path("polib.po")});
    const Read read = ReadPoText(ReadBytes(Path("polib.po")));
    EXPECT_TRUE(read.ok) << read.problems;
    // Index 0 has an empty msgstr and so reads as its msgid, "Hello".
    EXPECT_EQ(read.strings, (Table{u"Hello", u"Ein_langer_Satz_der_umbrochen_wird", u"Tschüss"}));
}

TEST_F(ExchangeTest, PoMergedByMsgmergeReadsWithFuzzyEntriesNamed) {
    // The source table changes under a translation; msgmerge carries the translation over.
    const Table source = {u"Hello", u"World", u"Bye"};
    // The old file translates "World" as "Welt"; the template has "Worlds" in its place and a new
    // fourth string. msgmerge matches the similar msgid, keeps "Welt" and marks it fuzzy, while
    // "New" stays untranslated and reads as itself.
    std::string old, templ;
    Problems problems;
    ASSERT_TRUE(strtable::WritePo({u"Hallo", u"Welt", u"Tschüss"}, &source, "de.txt", &old, &problems));
    ASSERT_TRUE(strtable::WritePo(Table{u"Hello", u"Worlds", u"Bye", u"New"}, nullptr, "en.txt", &templ, &problems));
    const RunResult merged =
        Run({"msgmerge", "--quiet", "--previous", "-o", Path("merged.po"), Written("de.po", old), Written("en.pot", templ)});
    ASSERT_EQ(merged.status, 0) << merged.err;
    const std::string po = ReadBytes(Path("merged.po"));
    Read read = ReadPoText(po);
    EXPECT_TRUE(read.ok) << read.problems << po;
    EXPECT_EQ(read.strings, (Table{u"Hallo", u"Welt", u"Tschüss", u"New"})) << po;
    EXPECT_EQ(read.notes, "19: index 1: marked fuzzy; its msgstr is taken\n") << po;
    // The same text under the other policy: what was a note becomes a problem, and the reading
    // fails.
    read = ReadPoText(po, strtable::Fuzzy::Refuse);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.problems, "19: index 1: marked fuzzy (a translation to check)\n") << po;
}

TEST_F(ExchangeTest, PoThatIsNotATableIsRefusedWithTheLine) {
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";  // 3 lines
    const struct {
        std::string po;
        const char* problems;
    } kCases[] = {
        {header + "msgctxt \"0\"\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\n",
         "5: a plural entry; a table holds one string an index\n"},
        {header + "msgctxt \"0\"\nmsgid \"a\"\nmsgstr \"\"\n\nmsgid \"b\"\nmsgstr \"c\"\n",
         "8: an entry without a #: location, which holds the string's index\n"},
        {header + "msgctxt \"0\" msgid \"a\" msgstr \"\"\n# \"msgid\"\nmsgctxt \"0\"\n\n\"\"\nmsgid \"b\"\nmsgstr \"\"\n",
         "9: index 0 comes twice (first on line 4)\n"},
        {header + "msgctxt \"0\"\nmsgid \"a\"\nmsgstr \"b c\"\n\nmsgctxt \"1\"\nmsgid \"\\t\"\nmsgstr \"\"\n",
         "5: index 0: the msgstr holds a space at character 2\n9: index 1: the msgid holds a tab at character 1\n"},
        {header + "msgctxt \"0\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"2\"\nmsgid \"c\"\nmsgstr \"\"\n",
         "no entry for index 1 (the next is 2, on line 9)\n"},
        {header + "msgctxt \"0\"\nmsgid \"a\"\nmsgstr \"b\"\nmsgctxt \"1\"\nmsgid \"c\" bad\n",
         "8: keyword \"bad\" unknown\n8: missing 'msgstr' section\n8: syntax error\n"},
        {header + "msgctxt \"0\"\nmsgid \"a\"\nmsgstr \"\xC3\x28\"\n", "6: invalid multibyte sequence\n"},
        {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\nmsgctxt \"0\"\nmsgid \"a\"\nmsgstr \"\"\n",
         "1: the header declares charset ISO-8859-1; only UTF-8 is read (msgconv --to-code=UTF-8 converts it)\n"},
        {header + "msgctxt \"zero\"\nmsgid \"a\"\nmsgstr \"\"\n",
         "5: \"zero\" is not an index: indices are decimal numbers from 0 (digits only)\n"},
        // libgettextpo takes the header's first charset=, wherever it stands: two that differ
        // leave the file's charset in doubt.
        {"msgid \"\"\nmsgstr \"\"\n\"X-Note: charset=SHIFT_JIS\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "#: t.txt:0\nmsgid \"a\"\nmsgstr \"x\"\n",
         "1: the header names charset SHIFT_JIS and charset UTF-8; which one the file is in is unclear (keep only "
         "Content-Type's)\n"},
        {"msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=GB18030\\n\"\n\"X-Note: charset=UTF-8\\n\"\n\n"
         "#: t.txt:0\nmsgid \"a\"\nmsgstr \"x\"\n",
         "1: the header names charset GB18030 and charset UTF-8; which one the file is in is unclear (keep only "
         "Content-Type's)\n"},
        {header + "#: t.txt:0\nmsgid \"%s_saved\"\nmsgstr \"gespeichert_%d\"\n",
         "5: index 0: the msgstr's placeholders (%d) take other arguments than the msgid's (%s)\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.po);
        const Read read = ReadPoText(c.po);
        EXPECT_FALSE(read.ok);
        // The whole text is compared, so order counts, and one reading may report several
        // problems: the case with a space and a tab expects both. Some of the wording is
        // libgettextpo's own.
        EXPECT_EQ(read.problems, c.problems);
    }
}

// A file of many megabytes is read a piece at a time: every entry is there, and each problem
// still names its own line of the whole file.
TEST_F(ExchangeTest, PoLargerThanAPieceKeepsItsEntriesAndLines) {
    const size_t kEntries = 80000;  // about 6 MB
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    Table expected;
    for (size_t i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(i);
        po += "#: big.txt:" + n + "\nmsgctxt \"" + n + "\"\nmsgid \"string-" + n + "-Grüß\"\nmsgstr \"\"\n\n";
        expected.push_back(Utf16("string-" + n + "-Grüß"));
    }
    // One more than the line feeds before the offset. Taken from the edited text, it stays right
    // when an edit adds lines.
    const auto lineOf = [&](const std::string& text, size_t at) {
        return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    };
    Read read = ReadPoText(po);
    ASSERT_TRUE(read.ok) << read.problems;
    EXPECT_EQ(read.strings, expected);

    const std::string late = "msgctxt \"75000\"\n";
    std::string fuzzy = po;
    fuzzy.insert(fuzzy.find(late), "#, fuzzy\n");
    read = ReadPoText(fuzzy, strtable::Fuzzy::Refuse);
    // The problem names the msgid line, which begins just after the msgctxt line; hence
    // late.size() is added. With the flag line inserted, that is 4 + 375000 + 3 = 375007.
    EXPECT_EQ(read.problems, lineOf(fuzzy, fuzzy.find(late) + late.size()) + ": index 75000: marked fuzzy (a translation "
                                                                              "to check)\n");
    std::string broken = po;
    // Overwrites "msgid " with six other characters, making an unknown keyword without moving any
    // later text.
    broken.replace(broken.find("msgid \"string-70000-"), 6, "msgidx");
    read = ReadPoText(broken);
    EXPECT_FALSE(read.ok);
    // Checks only the line, here 4 + 350000 + 2, and not the library's wording. The 8 is the
    // length of "350006: "; an entry whose line has another number of digits needs another count.
    EXPECT_EQ(read.problems.compare(0, 8, lineOf(broken, broken.find("msgidx")) + ": "), 0) << read.problems;

    // A header of more lines before every piece, and a piece that is no UTF-8: the library's own
    // word, on the line of the whole file.
    const std::string longHeader = "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: big\\n\"\n\"Language: de\\n\"\n";
    std::string invalid = po;
    invalid.insert(invalid.find("\n") + 1, "msgstr \"\"\n\"Project-Id-Version: big\\n\"\n\"Language: de\\n\"\n");
    // Dropping the 7 characters of "msgstr " turns the Content-Type line into a continuation of
    // the msgstr inserted above it. The header grows from three lines to six, blank line included.
    invalid.erase(invalid.find("msgstr \"Content-Type"), 7);
    ASSERT_EQ(invalid.compare(0, longHeader.size(), longHeader), 0);
    read = ReadPoText(invalid);
    // The longer header alone must read well, so that the failures below come from the edits that
    // follow.
    ASSERT_TRUE(read.ok) << read.problems;
    broken = invalid;
    broken.replace(broken.find("msgid \"string-70000-"), 6, "msgidx");
    read = ReadPoText(broken);
    EXPECT_EQ(read.problems.compare(0, 8, lineOf(broken, broken.find("msgidx")) + ": "), 0) << read.problems;
    const std::string bad = "string-72000-Gr";
    // The two bytes replaced are the UTF-8 of "ü". 0xC3 opens a two-byte sequence that 0x28 cannot
    // continue, so the text is invalid while its length and lines stay as they were.
    invalid.replace(invalid.find(bad) + bad.size(), 2, "\xC3\x28");
    read = ReadPoText(invalid);
    EXPECT_EQ(read.problems, lineOf(invalid, invalid.find(bad)) + ": invalid multibyte sequence\n");
}

TEST_F(ExchangeTest, PoRefusesToWriteALoneSurrogate) {
    // Filled beforehand to show that a refused write leaves the caller's string alone.
    std::string po = "untouched";
    Problems problems;
    // The surrogate is in the reference and the table itself is sound, so the message must say
    // which of the two holds it.
    const Table reference = {u"a", U16(1, static_cast<SLWCHAR>(0xD800))};
    EXPECT_FALSE(strtable::WritePo({u"a", u"b"}, &reference, "t.txt", &po, &problems));
    EXPECT_EQ(Describe(problems),
              "reference string 1 holds a lone surrogate (U+D800) at character 1, which UTF-8 cannot hold\n");
    EXPECT_EQ(po, "untouched");
}

}  // namespace
