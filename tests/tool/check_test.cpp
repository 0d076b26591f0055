// check: one line a file saying its form and count or what is wrong, then warnings.
#include <unistd.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "table/table_form.h"
#include "tool_fixture.h"

namespace {

// Runs the check subcommand on files and compares its output and exit status with exact text.
// Damaged files are built byte by byte with WriteBytes, and Xor supplies their encoded form. Sound
// tables come from Saved instead, so what a case feeds the tool is either raw bytes or a real
// table. The byte offsets in the expected text count from the start of the file, mark included, so
// changing an input string moves the offsets after it. The last tests cover the quiet and JSON
// forms of the same findings.
std::string Xor(std::string bytes, unsigned key) {
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    return bytes;
}

// The length is passed because the text holds zero bytes, at which a plain C string would end: 2
// bytes of mark plus 4 of text make 6. The literal is split after \xFE because a hex escape takes
// as many hex digits as follow it, and the letter a is one.
const std::string kPlainAb("\xFF\xFE" "a\0b\0", 6);

// One file per case, so a verdict cannot come from a neighbour. The file name matters as much as
// the bytes: the ending picks the form the tool expects, and the same bytes "hi" get a different
// message as nomark.txt and as nomark.dat.
TEST_F(ToolTest, CheckNamesWhatIsWrongWithEachKindOfBadFile) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string verdict;
        int offset;  // where an editor jumps to; -1: the file as a whole
    };
    // Offsets follow from the bytes. In zero.txt the mark fills bytes 0 and 1 and the letter a
    // bytes 2 and 3, so the zero unit is at 4 and the 2 bytes of b remain after it. For nomark.dat
    // the message also shows the decoded bytes: 68 ^ A7 = CF and 69 ^ A7 = CE. The texts
    // hidden.txt and XYZ.txt are traps for key detection: 68 ^ FF and 69 ^ FE both give 97, while
    // 58 ^ FF and 59 ^ FE both give A7, the library's own key.
    const Case cases[] = {
        {"empty.txt", "", "empty file", -1},
        {"one.txt", "x", "a single byte: too short for a byte order mark", 0},
        {"nomark.txt", "hi", "no byte order mark: the file starts with 68 69 instead of FF FE; it looks like UTF-8 text", 0},
        {"nomark16.txt", std::string("h\0i\0", 4),
         "no byte order mark: the file starts with 68 00 instead of FF FE; it looks like UTF-16LE text without a mark", 0},
        {"nomark.dat", "hi",
         "no byte order mark: the file starts with 68 69, which decodes to CF CE instead of FF FE; it looks like UTF-8 text", 0},
        {"utf8.txt", "\xEF\xBB\xBFhi", "a UTF-8 byte order mark (EF BB BF) instead of the UTF-16LE mark FF FE, at byte 0", 0},
        {"utf8.dat", "\xEF\xBB\xBFhi", "a UTF-8 byte order mark (EF BB BF) at byte 0: a text file, not an encoded table", 0},
        {"be.txt", std::string("\xFE\xFF\0h", 4),
         "a big-endian UTF-16 byte order mark (FE FF) instead of the UTF-16LE mark FF FE, at byte 0", 0},
        {"markonly.txt", "\xFF\xFE", "a byte order mark and no text", -1},
        {"three.txt", "\xFF\xFE" "a", "a byte order mark and one stray byte at byte 2: no whole text unit", 2},
        {"odd.txt", "\xFF\xFE" "a" + std::string(1, '\0') + "b",
         "an odd byte count (5 bytes): the last byte, at byte 4, is half a unit", 4},
        {"zero.txt", std::string("\xFF\xFE" "a\0\0\0b\0", 8),
         "a zero unit at byte 4 ends the text early: the 2 bytes after it are ignored", 4},
        {"lead.txt", std::string("\xFF\xFE\x3D\xD8" "a\0", 6), "a lone surrogate (U+D83D) at byte 2: not valid UTF-16", 2},
        {"trail.dat", Xor(std::string("\xFF\xFE" "a\0\x00\xDC", 6), strtable::kEncodedKey),
         "a lone surrogate (U+DC00) at byte 4: not valid UTF-16", 4},
        {"plain.dat", kPlainAb, "a plain table named as an encoded one (names ending in .txt hold the plain form)", -1},
        {"encoded.txt", Xor(kPlainAb, strtable::kEncodedKey),
         "an encoded table named as a plain one (only names ending in .txt hold the plain form)", -1},
        {"otherkey.dat", Xor(kPlainAb, 0x5A), "a table encoded with another key, 0x5A (this library's key is 0xA7)", -1},
        {"otherkey.txt", Xor(kPlainAb, 0x33), "a table encoded with another key, 0x33 (this library's key is 0xA7)", -1},
        // Text that merely starts with two bytes a key turns into the mark.
        {"hidden.txt", "hidden\nfile\n",
         "no byte order mark: the file starts with 68 69 instead of FF FE; it looks like UTF-8 text", 0},
        {"XYZ.txt", "XYZZY\n", "no byte order mark: the file starts with 58 59 instead of FF FE; it looks like UTF-8 text", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        WriteBytes(path, c.bytes);
        const RunResult r = Tool({"check", path});
        EXPECT_EQ(r.status, 1) << r.err;
        // A finding with an offset reads path:offset: error, one for the whole file reads path:
        // error. Comparing the whole output also proves that no second finding follows the first.
        EXPECT_EQ(r.out, path + (c.offset < 0 ? "" : ":" + std::to_string(c.offset)) + ": error: " + c.verdict + "\n");
    }

    mkdir(Path("dir.txt").c_str(), 0700);
    // Three bad arguments in one run: a failure on one must not stop the others, and the findings
    // come in argument order.
    const RunResult r = Tool({"check", Path("missing.txt"), Path("dir.txt"), Path("wild?.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, Path("missing.txt") + ": error: not found\n" + Path("dir.txt") + ": error: is a directory\n" +
                         Path("wild?.txt") + ": error: the library refuses names holding ? or *\n");
}

TEST_F(ToolTest, CheckSaysPermissionDenied) {
    // Root passes the permission check, so the open would succeed and the expected error would
    // never appear.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = Saved("locked.txt", {u"x"});
    // The mode is taken away after the save, so the content is a sound table and permission is the
    // sole thing that can fail.
    chmod(path.c_str(), 0);
    const RunResult r = Tool({"check", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, path + ": error: permission denied\n");
}

// Sound tables give status 0, and a warning alone is enough to make it 1. The strings and the
// expected offsets belong together: string 0 starts at byte 2 after the mark, and its two letters
// put U+00A0 at 6. It has 8 units, so it ends at 18, and string 1 starts at 22 after a 4-byte
// separator, which puts U+200B at 22 + 8 = 30.
TEST_F(ToolTest, CheckReportsFormAndCountOfSoundTablesAndWarnsOfInvisibleCharacters) {
    const std::string plain = Saved("t.txt", {u"one", u"two", u"three"});
    const std::string encoded = Saved("t.dat", {u"one"});
    RunResult r = Tool({"check", plain, encoded});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain + ": plain table, 3 strings\n" + encoded + ": encoded table, 1 string\n");

    // A joiner inside an emoji sequence is meant; one between letters is not.
    const std::string w = Saved("w.txt", {u"no\u00A0break", u"zero\u200Bwidth", u"bidi\u202Eoverride", u"stray\uFEFFmark",
                                          u"family👨‍👩‍👧", u"a\u200Db", u"clean"});
    r = Tool({"check", w});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, w + ": plain table, 7 strings\n" +
                         w + ": warning: string 0: a no-break space (U+00A0) at byte 6\n" +
                         w + ": warning: string 1: a zero-width space (U+200B) at byte 30\n" +
                         w + ": warning: string 2: a bidirectional embedding or override control (U+202E) at byte 54\n" +
                         w + ": warning: string 3: a stray byte order mark (U+FEFF) at byte 86\n" +
                         w + ": warning: string 5: a zero-width joiner (U+200D) at byte 134\n");
}

// In printf, %lf takes the same double as %f, while %Lf takes a long double. So string 2 is the
// one mismatch, though the three texts all differ from the reference and none counts as identical.
TEST_F(ToolTest, CheckAgainstTakesLfForF) {
    const std::string reference = Saved("en.txt", {u"%f", u"%.1f", u"%f"});
    const std::string table = Saved("fr.txt", {u"%lf", u"%.1lf", u"%Lf"});
    const RunResult r = Tool({"check", "--against", reference, table});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.out, table + ": plain table, 3 strings\n" +
                         table + ": error: string 2: placeholders %Lf, " + reference + " has %f\n" +
                         table + ": 3 strings against 3 strings in " + reference +
                         ": 0 identical (likely untranslated), 1 placeholder mismatch\n");
}

// The good table passes although its placeholders are spelled differently. Its one identical
// string is 100%%, which is reported but does not affect the status.
TEST_F(ToolTest, CheckAgainstComparesCountAndPlaceholders) {
    const std::string reference = Saved("en.txt", {u"Hello%s", u"%d_items", u"%2$s/%1$d", u"100%%", u"%f"});
    // %i takes what %d takes, positions may be reordered, flags and widths do not matter.
    const std::string good = Saved("fr.dat", {u"Bonjour%s", u"%i_articles", u"%1$d/%2$s", u"100%%", u"%-5.2f"});
    RunResult r = Tool({"check", "--against", reference, good});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, good + ": encoded table, 5 strings\n" + good + ": 5 strings against 5 strings in " + reference +
                         ": 1 identical (likely untranslated), 0 placeholder mismatches\n");

    // Too short and wrong in each string: the count error comes first, then the three strings both
    // tables have are still compared. In string 2 the star of %*d takes an argument of its own, so
    // it cannot match a plain %d.
    const std::string bad = Saved("de.dat", {u"Hallo", u"%s_Dinge", u"%*d/%s"});
    r = Tool({"check", "--against", reference, bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, bad + ": encoded table, 3 strings\n" +
                         bad + ": error: 3 strings, " + reference + " holds 5 strings\n" +
                         bad + ": error: string 0: placeholders none, " + reference + " has %s\n" +
                         bad + ": error: string 1: placeholders %s, " + reference + " has %d\n" +
                         bad + ": error: string 2: placeholders %*d %s, " + reference + " has %2$s %1$d\n" +
                         bad + ": 3 strings against 5 strings in " + reference +
                         ": 0 identical (likely untranslated), 3 placeholder mismatches\n");

    // A reference that cannot be read is a failure of the run, so it goes to standard error with
    // the tool's name in front and not among the findings on standard output.
    r = Tool({"check", "--against", Path("missing.txt"), good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "strtable: " + Path("missing.txt") + ": not found\n");
}

}  // namespace

namespace {

// Quiet drops the form and count lines and the closing summary of --against, but keeps warnings as
// well as errors. The exit status stays as it would be without it, so a clean file gives 0 and no
// output at all.
TEST_F(ToolTest, CheckQuietPrintsTheProblemsAlone) {
    const std::string clean = Saved("clean.txt", {u"one", u"two"});
    const std::string warned = Saved("warned.txt", {u"no\u00A0break"});
    const std::string zero = Path("zero.txt");
    WriteBytes(zero, std::string("\xFF\xFE" "a\0\0\0b\0", 8));
    const std::string reference = Saved("en.txt", {u"one", u"%d"});
    RunResult r = Tool({"check", "-q", clean, warned, zero});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, warned + ": warning: string 0: a no-break space (U+00A0) at byte 6\n" + zero +
                         ":4: error: a zero unit at byte 4 ends the text early: the 2 bytes after it are ignored\n");
    r = Tool({"check", "--quiet", "--against", reference, clean});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, clean + ": error: string 1: placeholders none, " + reference + " has %d\n");
    r = Tool({"check", "-q", clean});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// The three files cover the shapes of an entry: a compared table has a count and an "against"
// object, while a damaged or missing file has null for its count and no "against". The form is
// given even for the missing file. Hallo puts the zero-width space at 2 + 5 * 2 = 12.
TEST_F(ToolTest, CheckJsonGivesEachFileItsFindings) {
    const std::string reference = Saved("en.txt", {u"Hello", u"%d_files", u"OK"});
    const std::string table = Saved("de.txt", {u"Hallo\u200B", u"%s_Dateien", u"OK"});
    const std::string zero = Path("zero.dat");
    WriteBytes(zero, Xor(std::string("\xFF\xFE" "a\0\0\0b\0", 8), strtable::kEncodedKey));
    const RunResult r = Tool({"check", "--json", "--against", reference, table, zero, Path("missing.txt")});
    EXPECT_EQ(r.status, 1);
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"file": "@de.txt", "form": "plain", "strings": 3,
         "errors": [{"offset": null, "message": "string 1: placeholders %s, @en.txt has %d"}],
         "warnings": [{"string": 0, "offset": 12, "message": "a zero-width space (U+200B) at byte 12"}],
         "against": {"reference": "@en.txt", "reference_strings": 3, "identical": 1, "placeholder_mismatches": 1}},
        {"file": "@zero.dat", "form": "encoded", "strings": null, "warnings": [],
         "errors": [{"offset": 4, "message": "a zero unit at byte 4 ends the text early: the 2 bytes after it are ignored"}]},
        {"file": "@missing.txt", "form": "plain", "strings": null, "warnings": [],
         "errors": [{"offset": null, "message": "not found"}]}
    ])");
    std::string text = expected.dump();
    // The @ marks stand for the test directory, known only at run time. The search restarts from
    // the beginning after each replacement, so it ends only if m_dir holds no @ itself. Both sides
    // are then compared as parsed JSON, which leaves key order and spacing free.
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, m_dir + "/");
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(text)) << r.out;
}

}  // namespace
