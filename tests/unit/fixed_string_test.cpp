/*
 * Checks how a string holder copies, measures and frees its text, reading its pointer and length
 * directly. Holding nothing is a null pointer, while an empty string is a real buffer with only a
 * terminator; both have length 0, so the tests look at the pointer too.
 */
#include <gtest/gtest.h>

#include "test_support.h"

TEST(FixedString, NullHoldsNothingAndStaysSoOnNullAssign) {
    CFixedString s(nullptr);
    EXPECT_EQ(nullptr, s.m_pString);
    EXPECT_EQ(0u, s.m_nLength);
    s.Assign(nullptr);
    EXPECT_EQ(nullptr, s.m_pString);
    EXPECT_EQ(0u, s.m_nLength);

    const SLWCHAR kLoneZero[1] = {0};
    s.Assign(kLoneZero);
    ASSERT_NE(nullptr, s.m_pString);
    EXPECT_NE(kLoneZero, s.m_pString);
    EXPECT_EQ(0u, s.m_nLength);
    EXPECT_EQ(0, s.m_pString[0]);
}

TEST(FixedString, HeldStringBecomesEmptyOnNullAssignInFreshBuffer) {
    const WString abc = W("abc");
    CFixedString s(abc.c_str());
    ASSERT_NE(nullptr, s.m_pString);
    EXPECT_NE(abc.c_str(), s.m_pString);  // deep copy
    EXPECT_EQ(3u, s.m_nLength);
    EXPECT_EQ(abc, WString(s.m_pString));

    // Once a string was held, null gives an empty buffer, not a null pointer.
    s.Assign(nullptr);
    ASSERT_NE(nullptr, s.m_pString);
    EXPECT_EQ(0u, s.m_nLength);
    EXPECT_EQ(0, s.m_pString[0]);
}

TEST(FixedString, SelfAssignKeepsBufferAndLength) {
    const WString abc = W("abc");
    CFixedString s(abc.c_str());
    SLWCHAR* const pBefore = s.m_pString;
    s.Assign(s.m_pString);
    EXPECT_EQ(pBefore, s.m_pString);
    EXPECT_EQ(3u, s.m_nLength);
}

TEST(FixedString, AssignFromInsideOwnBufferCopiesFirst) {
    const WString text = W("abcdef");
    CFixedString s(text.c_str());
    // The source lies in the buffer being replaced, so it must be copied before that buffer is
    // freed. Skipping two of six units leaves four.
    s.Assign(s.m_pString + 2);
    EXPECT_EQ(4u, s.m_nLength);
    EXPECT_EQ(W("cdef"), WString(s.m_pString));
}

TEST(FixedString, CopiesOnlyUpToFirstZeroUnit) {
    const SLWCHAR kText[] = {'a', 'b', 0, 'c', 'd', 0};
    CFixedString s(kText);
    EXPECT_EQ(2u, s.m_nLength);
    EXPECT_EQ(W("ab"), WString(s.m_pString));
}

TEST(FixedString, CountedCopyAddsTerminator) {
    const WString text = W("abcdef");
    // The source goes on with 'd' after three units, so the terminator has to be added.
    CFixedString s(text.c_str(), 3);
    EXPECT_EQ(3u, s.m_nLength);
    EXPECT_EQ(W("abc"), WString(s.m_pString));
    CFixedString empty(text.c_str(), 0);
    ASSERT_NE(nullptr, empty.m_pString);
    EXPECT_EQ(0u, empty.m_nLength);
}

TEST(FixedString, ReleaseTwiceIsHarmless) {
    const WString abc = W("abc");
    CFixedString s(abc.c_str());
    s.Release();
    EXPECT_EQ(nullptr, s.m_pString);
    EXPECT_EQ(0u, s.m_nLength);
    s.Release();
    EXPECT_EQ(nullptr, s.m_pString);
    EXPECT_EQ(0u, s.m_nLength);
}
