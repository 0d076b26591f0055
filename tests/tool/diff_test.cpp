// diff: index by index across forms, with hints for runs shifted by one.
#include "tool_fixture.h"

namespace {

TEST_F(ToolTest, DiffOfTheSameStringsInTwoFormsIsClean) {
    const Table strings = {u"a", u"b", u"c"};
    const RunResult r = Tool({"diff", Saved("a.txt", strings), Saved("b.dat", strings)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "same 3 strings\n");
}

TEST_F(ToolTest, DiffReportsChangedAddedAndRemovedIndices) {
    struct Case {
        Table a, b;
        std::string out;
    };
    const Case cases[] = {
        {{u"a", u"b", u"c"}, {u"a", u"B", u"c", u"d"}, "changed 1: b -> B\nadded 3: d\n"},
        {{u"a", u"b", u"c"}, {u"a"}, "removed 1: b\nremoved 2: c\n"},
        // An insertion at 1 shifts 1..3 up by one: the hint leads, the run is one line.
        {{u"a", u"b", u"c", u"d"},
         {u"a", u"x", u"b", u"c", u"d"},
         "hint: B's indices 2 to 4 hold A's indices 1 to 3: one string inserted at index 1 shifts them by one\n"
         "inserted 1: x\nshifted 2 to 4: A's 1 to 3, unchanged\n"},
        // A removal at 0 shifts the rest down by one.
        {{u"a", u"b", u"c"},
         {u"b", u"c"},
         "hint: B's indices 0 to 1 hold A's indices 1 to 2: one string removed at index 0 shifts them by one\n"
         "removed 0: a\nshifted 0 to 1: A's 1 to 2, unchanged\n"},
        // A run that ends before the tables do: the string after it is named, the rest compared.
        {{u"a", u"b", u"c", u"d", u"e", u"f"},
         {u"a", u"x", u"b", u"c", u"e", u"F"},
         "hint: B's indices 2 to 3 hold A's indices 1 to 2: one string inserted at index 1 shifts them by one\n"
         "inserted 1: x\nshifted 2 to 3: A's 1 to 2, unchanged\nremoved 3: d\nchanged 5: f -> F\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const RunResult r = Tool({"diff", Saved("a.txt", c.a), Saved("b.dat", c.b)});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// A million strings against the same less the first: three lines, not a million.
TEST_F(ToolTest, DiffOfALongShiftLeadsWithItAndCollapsesTheRun) {
    Table a;
    for (int i = 0; i < 1000000; ++i) a.push_back(u"s" + Utf16(std::to_string(i)));
    const Table b(a.begin() + 1, a.end());
    const RunResult r = Tool({"diff", Saved("a.txt", a), Saved("b.txt", b)});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "hint: B's indices 0 to 999998 hold A's indices 1 to 999999: one string removed at index 0 "
                     "shifts them by one\nremoved 0: s0\nshifted 0 to 999998: A's 1 to 999999, unchanged\n");
}

}  // namespace
