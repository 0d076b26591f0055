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
        // An insertion at 1 shifts 1..3 up by one.
        {{u"a", u"b", u"c", u"d"},
         {u"a", u"x", u"b", u"c", u"d"},
         "changed 1: b -> x\nchanged 2: c -> b\nchanged 3: d -> c\nadded 4: d\n"
         "hint: B's indices 2 to 4 hold A's indices 1 to 3: one string inserted at index 1 shifts them by one\n"},
        // A removal at 0 shifts the rest down by one.
        {{u"a", u"b", u"c"},
         {u"b", u"c"},
         "changed 0: a -> b\nchanged 1: b -> c\nremoved 2: c\n"
         "hint: B's indices 0 to 1 hold A's indices 1 to 2: one string removed at index 0 shifts them by one\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const RunResult r = Tool({"diff", Saved("a.txt", c.a), Saved("b.dat", c.b)});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
