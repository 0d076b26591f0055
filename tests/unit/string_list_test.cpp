/*
 * Checks a list of string pointers by filling it, reading it back by index or by visitor, and
 * emptying it. The helpers turn its contents into plain vectors, so that a whole order can be
 * compared at once. Some tests also look at the chain, the count and the cursor behind the list,
 * which have to agree with one another.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Allocated with new and not deleted by the tests, which leave that to the list.
CFixedString* Make(const char* pText) { return new CFixedString(W(pText).c_str()); }

std::vector<WString> Texts(const CStringList& list) {
    std::vector<WString> out;
    for (uint32_t i = 0; i < list.m_nCount; ++i) {
        const CFixedString* p = list.GetAt(i);
        out.push_back(p == nullptr ? W("<null>") : WString(p->m_pString));
    }
    return out;
}

std::vector<WString> Ws(std::initializer_list<const char*> texts) {
    std::vector<WString> out;
    for (const char* p : texts) out.push_back(W(p));
    return out;
}

}  // namespace

TEST(StringList, EmptyAndOutOfRangeReadsAreNull) {
    CStringList list;
    EXPECT_EQ(0u, list.m_nCount);
    EXPECT_EQ(nullptr, list.GetAt(0));
    list.Insert(Make("a"), POSITION_END);
    list.Insert(Make("b"), POSITION_END);
    list.Insert(Make("c"), POSITION_END);
    EXPECT_EQ(nullptr, list.GetAt(3));
    EXPECT_EQ(nullptr, list.GetAt(0xFFFFFFFFu));
    // Index 3 is the first past three elements and 0xFFFFFFFF the largest there is. After such a
    // read the cursor stands at the end of the chain.
    EXPECT_EQ(list.m_pChain->end(), list.m_pCursor);
}

TEST(StringList, InsertPositions) {
    struct Step {
        const char* text;
        uint32_t position;
        std::vector<WString> expected;
    };
    // The steps build on one list, so each expected order depends on the rows before it. F asks
    // for 99 among 5 elements and is appended; H asks for 6 among 7 and goes in front of G.
    const Step steps[] = {
        {"A", POSITION_END, Ws({"A"})},
        {"B", POSITION_END, Ws({"A", "B"})},
        {"C", POSITION_END, Ws({"A", "B", "C"})},
        {"D", 1, Ws({"A", "D", "B", "C"})},
        {"E", 0, Ws({"E", "A", "D", "B", "C"})},
        {"F", 99, Ws({"E", "A", "D", "B", "C", "F"})},
        {"G", 6, Ws({"E", "A", "D", "B", "C", "F", "G"})},  // at m_nCount: appends
        {"H", 6, Ws({"E", "A", "D", "B", "C", "F", "H", "G"})},
    };
    CStringList list;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        EXPECT_TRUE(list.Insert(Make(step.text), step.position));
        EXPECT_EQ(step.expected, Texts(list));
        // The count is kept apart from the chain, so it is compared after each insert.
        EXPECT_EQ(list.m_pChain->size(), list.m_nCount);
    }
}

TEST(StringList, RemoveAllKeepsOrDestroysElements) {
    // Elements the list does not own: RemoveAll(false) must leave them alone.
    CFixedString a(W("a").c_str()), b(W("b").c_str());
    {
        // The inner scope destroys the list before a and b are read again, so its destructor is
        // covered by the check as well.
        CStringList list;
        list.Insert(&a, POSITION_END);
        list.Insert(&b, POSITION_END);
        list.RemoveAll(false);
        EXPECT_EQ(0u, list.m_nCount);
        EXPECT_TRUE(list.m_pChain->empty());
        EXPECT_EQ(nullptr, list.GetAt(0));
    }
    EXPECT_EQ(W("a"), WString(a.m_pString));
    EXPECT_EQ(W("b"), WString(b.m_pString));

    // Owned elements, a null one among them: destroyed (the leak checks see any left).
    CStringList list;
    list.Insert(Make("x"), POSITION_END);
    list.Insert(nullptr, POSITION_END);
    list.Insert(Make("y"), POSITION_END);
    list.RemoveAll(true);
    EXPECT_EQ(0u, list.m_nCount);
    EXPECT_EQ(list.m_pChain->end(), list.m_pCursor);
}

TEST(StringList, NullElementIsCountedAndReadAsNull) {
    CStringList list;
    list.Insert(Make("a"), POSITION_END);
    list.Insert(nullptr, POSITION_END);
    list.Insert(Make("c"), POSITION_END);
    EXPECT_EQ(3u, list.m_nCount);
    // A null here looks the same as an index out of range; only m_nCount tells the two apart.
    EXPECT_EQ(nullptr, list.GetAt(1));
    EXPECT_EQ(W("c"), WString(list.GetAt(2)->m_pString));
}

TEST(StringList, VisitAllWalksInOrder) {
    CStringList list;
    list.Insert(Make("b"), POSITION_END);
    list.Insert(nullptr, POSITION_END);
    list.Insert(Make("a"), 0);
    std::vector<WString> seen;
    // The lambda captures nothing, so what it collects travels through the context pointer, which
    // it must cast back to the type passed in. The order seen is that of the list, not of the
    // inserts: "a" came last but went in at 0.
    list.VisitAll(
        [](const CFixedString* p, void* pContext) {
            static_cast<std::vector<WString>*>(pContext)->push_back(p == nullptr ? W("<null>")
                                                                                 : WString(p->m_pString));
        },
        &seen);
    EXPECT_EQ(Ws({"a", "b", "<null>"}), seen);
}
