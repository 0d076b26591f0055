// diff: an alignment of two tables across forms.
#include "tool_fixture.h"

namespace {

TEST_F(ToolTest, DiffOfTheSameStringsInTwoFormsIsClean) {
    const Table strings = {u"a", u"b", u"c"};
    const RunResult r = Tool({"diff", Saved("a.txt", strings), Saved("b.dat", strings)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "same 3 strings\n");
}

TEST_F(ToolTest, DiffAlignsTheTwoTables) {
    struct Case {
        Table a, b;
        std::string out;
    };
    const Case cases[] = {
        {{u"a", u"b", u"c"}, {u"a", u"B", u"c", u"d"}, "changed 1: b \u2192 B\ninserted B's 3: d\n"},
        {{u"a", u"b", u"c"}, {u"a"}, "removed A's 1 to 2 (2 strings)\n"},
        {{u"a", u"b", u"c", u"d"},
         {u"a", u"x", u"b", u"c", u"d"},
         "inserted B's 1: x\nhint: A's 1 to 3 are B's 2 to 4, unchanged\n"},
        {{u"a", u"b", u"c"}, {u"b", u"c"}, "removed A's 0: a\nhint: A's 1 to 2 are B's 0 to 1, unchanged\n"},
        // A removal, then a change further on: each named where it happened.
        {{u"a", u"b", u"c", u"d", u"e"},
         {u"a", u"c", u"d", u"E"},
         "removed A's 1: b\nhint: A's 2 to 3 are B's 1 to 2, unchanged\nchanged A's 4, B's 3: e \u2192 E\n"},
        // A swap is one move, not an insertion, a shift and a removal.
        {{u"x", u"y", u"z"}, {u"y", u"x", u"z"}, "hint: A's 1 is B's 0, unchanged\nmoved A's 0 \u2192 B's 1: x\n"},
        // Two blocks apart, equal strings among them.
        {{u"a", u"a", u"b", u"a"},
         {u"n", u"a", u"a", u"b"},
         "inserted B's 0: n\nhint: A's 0 to 2 are B's 1 to 3, unchanged\nremoved A's 3: a\n"},
        {{u"a"}, {u"b", u"c", u"a"}, "inserted B's 0 to 1 (2 strings)\nhint: A's 0 is B's 2, unchanged\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const RunResult r = Tool({"diff", Saved("a.txt", c.a), Saved("b.dat", c.b)});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// Large tables with few differences: a line for each block, not one for each shifted string.
TEST_F(ToolTest, DiffOfLargeTablesNamesEachBlockOnce) {
    Table a;
    for (int i = 0; i < 1000000; ++i) a.push_back(u"s" + Utf16(std::to_string(i)));
    Table inserted = {u"n1", u"n2"};
    inserted.insert(inserted.end(), a.begin(), a.end());
    Table removed(a.begin(), a.begin() + 100);
    removed.insert(removed.end(), a.begin() + 200, a.end());
    const struct {
        const Table* pB;
        std::string out;
    } kCases[] = {
        {&inserted, "inserted B's 0 to 1 (2 strings)\nhint: A's 0 to 999999 are B's 2 to 1000001, unchanged\n"},
        {&removed, "removed A's 100 to 199 (100 strings)\nhint: A's 200 to 999999 are B's 100 to 999899, unchanged\n"},
    };
    const std::string aPath = Saved("a.txt", a);
    for (const auto& c : kCases) {
        const RunResult r = Tool({"diff", aPath, Saved("b.txt", *c.pB)});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
