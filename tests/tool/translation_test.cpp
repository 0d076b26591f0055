// A translator's round with gettext's own tools: export a template, msgmerge, import.
#include <algorithm>

#include "exchange_support.h"

namespace {

Table Numbered(const std::u16string& stem, size_t count) {
    Table strings;
    for (size_t i = 0; i < count; ++i) strings.push_back(stem + Utf16(std::to_string(i)));
    return strings;
}

// 1,000 translated strings; the source gains and loses strings and moves one; msgmerge
// carries every unchanged translation over, not fuzzy, and import puts each at its new index.
TEST_F(ExchangeTest, TranslationsSurviveInsertionsDeletionsAndMoves) {
    Table en = Numbered(u"String_", 1000), de = Numbered(u"Zeichenkette_", 1000);
    // Equal sources keep their own translations.
    en[700] = en[800] = u"OK";
    de[700] = u"OK_700";
    de[800] = u"OK_800";
    const std::string enTable = Saved("en.txt", en), deTable = Saved("de.txt", de);
    ASSERT_EQ(Tool({"export", deTable, "--format", "po", "--reference", enTable, "-o", Path("de.po")}).status, 0);

    ASSERT_EQ(Tool({"insert", enTable, "10", "NEW"}).status, 0);
    ASSERT_EQ(Tool({"delete", enTable, "501"}).status, 0);
    ASSERT_EQ(Tool({"insert", enTable, "0", "String_990"}).status, 0);
    ASSERT_EQ(Tool({"delete", enTable, "991"}).status, 0);  // String_990 moved to the top
    ASSERT_EQ(Tool({"export", enTable, "--format", "po", "-o", Path("en.pot")}).status, 0);
    const RunResult merged = Run({"msgmerge", "--quiet", "-o", Path("merged.po"), Path("de.po"), Path("en.pot")});
    ASSERT_EQ(merged.status, 0) << merged.err;
    const std::string po = ReadBytes(Path("merged.po"));
    EXPECT_EQ(po.find("fuzzy"), std::string::npos);
    EXPECT_EQ(Run({"msgfmt", "--check", "-o", "/dev/null", Path("merged.po")}).status, 0);

    const RunResult imported = Tool({"import", Path("de2.txt"), Path("merged.po"), "--format", "po"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "");
    Table expected = de;
    expected.insert(expected.begin() + 10, u"NEW");
    expected.erase(expected.begin() + 501);
    expected.erase(std::find(expected.begin(), expected.end(), u"Zeichenkette_990"));
    expected.insert(expected.begin(), u"Zeichenkette_990");
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(Path("de2.txt"), &loaded));
    EXPECT_EQ(loaded, expected);
}

// A translation whose placeholders take other arguments is refused, as msgfmt --check refuses it.
TEST_F(ExchangeTest, PoExportMarksPlaceholdersAndImportChecksThem) {
    const std::string en = Saved("en.txt", {u"File_%s_saved", u"%d_of_%d", u"50%%"});
    const std::string de = Saved("de.txt", {u"Datei_gespeichert", u"%2$d_von_%1$d", u"50%%"});
    ASSERT_EQ(Tool({"export", de, "--format", "po", "--reference", en, "-o", Path("de.po")}).status, 0);
    const std::string po = ReadBytes(Path("de.po"));
    EXPECT_NE(po.find("#: de.txt:0\n#, c-format\nmsgid \"File_%s_saved\""), std::string::npos) << po;
    EXPECT_NE(po.find("#: de.txt:2\nmsgid \"50%%\""), std::string::npos) << po;
    EXPECT_NE(Run({"msgfmt", "--check", "-o", "/dev/null", Path("de.po")}).status, 0);
    const RunResult r = Tool({"import", Path("t.txt"), Path("de.po"), "--format", "po"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "strtable: " + Path("de.po") + ":14: index 0: the msgstr's placeholders (none) take other "
                     "arguments than the msgid's (%s)\nstrtable: " + Path("t.txt") +
                     ": nothing written: " + Path("de.po") + " refused\n");
}

}  // namespace
