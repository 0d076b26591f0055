// update: a translation carried from one version of its source table to the next.
#include "tool_fixture.h"

namespace {

TEST_F(ToolTest, UpdateRealignsATranslationToTheNewSource) {
    const Table oldSource = {u"Open", u"Close", u"Save", u"Quit", u"Help"};
    const Table translation = {u"Öffnen", u"Schließen", u"Speichern", u"Beenden", u"Hilfe"};
    struct Case {
        const char* name;
        Table newSource;
        Table updated;
        std::string lines;
        std::string summary;
    };
    const Case cases[] = {
        {"inserted and removed",
         {u"New", u"Open", u"Close", u"Quit", u"Help"},
         {u"New", u"Öffnen", u"Schließen", u"Beenden", u"Hilfe"},
         "new 0: New\n", "4 translations kept, 1 string to translate (1 new, 0 changed), 1 removed\n"},
        {"changed",
         {u"Open", u"Close", u"Save_as", u"Quit", u"Help"},
         {u"Öffnen", u"Schließen", u"Save_as", u"Beenden", u"Hilfe"},
         "changed 2: Save \u2192 Save_as\n", "4 translations kept, 1 string to translate (0 new, 1 changed), 0 removed\n"},
        {"moved",
         {u"Help", u"Open", u"Close", u"Save", u"Quit"},
         {u"Hilfe", u"Öffnen", u"Schließen", u"Speichern", u"Beenden"},
         "", "5 translations kept (1 moved), 0 strings to translate (0 new, 0 changed), 0 removed\n"},
        {"the same", oldSource, translation,
         "", "5 translations kept, 0 strings to translate (0 new, 0 changed), 0 removed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = Saved("t.txt", translation);
        const RunResult r = Tool({"update", table, Saved("en1.dat", oldSource), Saved("en2.txt", c.newSource)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.lines + table + ": " + c.summary);
        Table loaded;
        ASSERT_TRUE(LoadWithLibrary(table, &loaded));
        EXPECT_EQ(loaded, c.updated);
    }
}

// Equal source strings keep their own translations, each following its place.
TEST_F(ToolTest, UpdateKeepsEqualSourcesApart) {
    const std::string table = Saved("t.txt", {u"Datei", u"OK_1", u"Ablage", u"OK_2"});
    const RunResult r = Tool({"update", table, Saved("a.txt", {u"File", u"OK", u"Tray", u"OK"}),
                              Saved("b.txt", {u"File", u"OK", u"New", u"Tray", u"OK"})});
    EXPECT_EQ(r.status, 0) << r.err;
    Table loaded;
    ASSERT_TRUE(LoadWithLibrary(table, &loaded));
    EXPECT_EQ(loaded, (Table{u"Datei", u"OK_1", u"New", u"Ablage", u"OK_2"}));
}

TEST_F(ToolTest, UpdateThatFailsLeavesTheTranslationWhole) {
    const std::string table = Saved("t.txt", {u"Eins", u"Zwei"});
    const std::string before = ReadBytes(table);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } kCases[] = {
        {{table, Saved("a.txt", {u"One"}), Saved("b.txt", {u"One", u"Two"})},
         "strtable: " + table + ": nothing written: it holds 2 strings, " + Path("a.txt") +
             " 1: a translation has the strings of its source, index by index\n"},
        {{table, Saved("c.txt", {u"One", u"Two"}), Path("missing.txt")}, "strtable: " + Path("missing.txt") + ": not found\n"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args = {"update"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ReadBytes(table), before);
    }
}

}  // namespace
