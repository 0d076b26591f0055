// The calls that move a whole list at once, where a load stopped, and tables after their close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c_support.h"
#include "table_support.h"

namespace {

// Checks the calls that take or give a whole list as one array, in which a zero unit ends each
// string, and what calls answer for a table already closed. Packed builds such an array and AllOf
// reads one back from a table, so a test can put a list in, take it out and compare two plain
// strings. Some tests go through an open table, others straight between a file and an array.
// Outputs are often set to odd values beforehand, which shows whether a call wrote them or left
// them alone.
class CWholeList : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so this one outlives the temporary directory below
    // it.
    SlDirectoryReset m_directoryReset;
    CTempDirectory m_directory;
};

// The last string gets its zero too: "a" and "bc" become the five units a 0 b c 0. An empty list
// gives an empty array, an empty string a lone zero.
SlString Packed(const std::vector<SlString>& strings) {
    SlString units;
    for (const SlString& s : strings) units += s + SlString(1, 0);
    return units;
}

// Both outputs start neither null nor zero, so a call that left them unwritten would show. A table
// without strings must give null and length 0. The array is the caller's to release through
// sl_free, which is handed the null as well.
SlString AllOf(const sl_table* pTable) {
    sl_unit* pUnits = reinterpret_cast<sl_unit*>(1);
    uint32_t nLength = 7;
    EXPECT_EQ(ResultName(sl_get_all(pTable, &pUnits, &nLength)), "SL_OK");
    // The length has to be passed: built from the pointer alone, the string would end at the first
    // zero unit.
    const SlString all = pUnits == nullptr ? SlString() : SlString(pUnits, nLength);
    if (pUnits == nullptr) {
        EXPECT_EQ(nLength, 0u);
    }
    sl_free(pUnits);
    return all;
}

TEST_F(CWholeList, AllStringsComeInOneArrayAndAWholeListGoesInFromOne) {
    // The emoji takes two units, so the strings have 5, 4, 3 and 1 units and pack into 17 with
    // their zeros.
    const std::vector<SlString> strings = {Sl(u"alpha"), Sl(u"Grüß"), Sl(u"\U0001F600x"), Sl(u"b")};
    CTable table;
    ASSERT_EQ(sl_create(SlName(m_directory, "t.dat").c_str(), &table), SL_OK);
    EXPECT_EQ(AllOf(table.Get()), SlString());

    const SlString packed = Packed(strings);
    ASSERT_EQ(ResultName(sl_replace_all(table.Get(), packed.data(), static_cast<uint32_t>(packed.size()), nullptr)),
              "SL_OK");
    EXPECT_EQ(StringsOf(table.Get()), strings);
    EXPECT_EQ(AllOf(table.Get()), packed);
    ASSERT_EQ(sl_save(table.Get()), SL_OK);

    std::vector<WString> wide;
    // Copied unit by unit without conversion, so a surrogate pair stays two elements.
    for (const SlString& s : strings) wide.push_back(WString(s.begin(), s.end()));
    EXPECT_EQ(m_directory.Get("t.dat"), TableBytes(wide, true));
    CTable opened;
    ASSERT_EQ(sl_open(SlName(m_directory, "t.dat").c_str(), &opened), SL_OK);
    EXPECT_EQ(AllOf(opened.Get()), packed);
}

TEST_F(CWholeList, AWholeListThatWouldNotReadBackNamesItsFirstBadStringAndKeepsTheTable) {
    CTable table;
    ASSERT_EQ(sl_create(SlName(m_directory, "t.txt").c_str(), &table), SL_OK);
    const SlString kept = Packed({Sl(u"kept")});
    ASSERT_EQ(sl_replace_all(table.Get(), kept.data(), static_cast<uint32_t>(kept.size()), nullptr), SL_OK);
    struct SCase {
        SlString m_units;
        const char* m_pResult;
        uint32_t m_nIndex;
    };
    const SlString zero(1, 0);
    // An index counts strings, not units, and names the first bad one. With a, zero, zero the
    // second string is empty, hence 1; "a\tb" before an empty string gives 0, although both are
    // bad. An array whose last string lacks its zero is a wrong argument rather than a bad string,
    // so the index keeps its 99.
    for (const SCase& c : {SCase{SlString(), "SL_INVALID_STRING", 0}, SCase{zero, "SL_INVALID_STRING", 0},
                           SCase{Sl(u"a") + zero + zero, "SL_INVALID_STRING", 1},
                           SCase{Packed({Sl(u"a"), Sl(u"b"), Sl(u"c d")}), "SL_INVALID_STRING", 2},
                           SCase{Packed({Sl(u"a\tb"), Sl(u"")}), "SL_INVALID_STRING", 0},
                           SCase{Packed({Sl(u"a"), Sl(u"\r"), Sl(u"\n")}), "SL_INVALID_STRING", 1},
                           SCase{Sl(u"a") + zero + Sl(u"b"), "SL_INVALID_ARGUMENT", 99}}) {
        SCOPED_TRACE(c.m_units.size());
        uint32_t nIndex = 99;
        EXPECT_EQ(ResultName(sl_replace_all(table.Get(), c.m_units.data(), static_cast<uint32_t>(c.m_units.size()),
                                            &nIndex)),
                  c.m_pResult);
        EXPECT_EQ(nIndex, c.m_nIndex);
        // Checked after each refusal: a bad string late in the array must not leave the earlier
        // ones in the table.
        EXPECT_EQ(AllOf(table.Get()), kept);
    }
    EXPECT_EQ(ResultName(sl_replace_all(table.Get(), nullptr, 1, nullptr)), "SL_INVALID_ARGUMENT");
    EXPECT_EQ(ResultName(sl_get_all(table.Get(), nullptr, nullptr)), "SL_INVALID_ARGUMENT");
}

TEST_F(CWholeList, ALoadTellsWhereAZeroUnitEndedItsTextBeforeTheLastByte) {
    struct SCase {
        std::string m_bytes;
        uint32_t m_nStop;
    };
    // The stop is the byte offset of the zero unit, mark included: after the mark (0-1) and a
    // (2-3) it is 4. It is 0 when no zero unit occurs, or when nothing follows it, as in the 6
    // bytes. Of the 9 bytes, one is left after the zero unit at 6, so the stop is 6. The literals
    // are split because \xFE would take the a as another hex digit, and lengths are given because
    // of the embedded zeros.
    for (const SCase& c : {SCase{std::string("\xFF\xFE" "a\0\0\0b\0", 8), 4}, SCase{std::string("\xFF\xFE" "a\0", 4), 0},
                           SCase{std::string("\xFF\xFE" "a\0\0\0", 6), 0}, SCase{std::string("\xFF\xFE" "a\0\0", 5), 0},
                           SCase{std::string("\xFF\xFE" "a\0b\0\0\0\0", 9), 6}}) {
        SCOPED_TRACE(c.m_bytes.size());
        for (const char* pName : {"t.txt", "t.dat"}) {
            std::string bytes = c.m_bytes;
            if (std::string(pName) == "t.dat") {
                // The .dat form differs byte for byte but not in length, so both names must give
                // the same offset.
                for (char& b : bytes) b = static_cast<char>(b ^ 0xA7);
            }
            m_directory.Put(pName, bytes);
            CTable table;
            ASSERT_EQ(ResultName(sl_open(SlName(m_directory, pName).c_str(), &table)), "SL_OK");
            EXPECT_EQ(sl_text_stop(table.Get()), c.m_nStop) << pName;
        }
    }
}

TEST_F(CWholeList, AWholeFileGoesOutAndComesBackInOneArray) {
    const std::vector<SlString> strings = {Sl(u"alpha"), Sl(u"Grüß"), Sl(u"\U0001F600x")};
    std::vector<WString> wide;
    for (const SlString& s : strings) wide.push_back(WString(s.begin(), s.end()));
    const SlString packed = Packed(strings);
    for (const char* pName : {"t.txt", "t.dat"}) {
        SCOPED_TRACE(pName);
        const SlString name = SlName(m_directory, pName);
        ASSERT_EQ(ResultName(sl_save_all(name.c_str(), packed.data(), static_cast<uint32_t>(packed.size()), nullptr)),
                  "SL_OK");
        EXPECT_EQ(m_directory.Get(pName), TableBytes(wide, std::string(pName) == "t.dat"));
        sl_unit* pUnits = nullptr;
        uint32_t nLength = 0;
        // Not 0, so that the 0 expected for a text read to its end has to come from the call.
        uint32_t nStop = 7;
        ASSERT_EQ(ResultName(sl_load_all(name.c_str(), &pUnits, &nLength, &nStop)), "SL_OK");
        EXPECT_EQ(SlString(pUnits, nLength), packed);
        EXPECT_EQ(nStop, 0u);
        sl_free(pUnits);
    }

    // A text with strings in runs of every separator, cut short by a zero unit, and no strings.
    m_directory.Put("runs.txt", std::string("\xFF\xFE \0\t\0a\0\r\0\n\0b\0c\0 \0\0\0d\0", 22));
    m_directory.Put("blank.txt", std::string("\xFF\xFE \0\r\0\n\0", 8));
    sl_unit* pUnits = nullptr;
    uint32_t nLength = 0;
    uint32_t nStop = 0;
    ASSERT_EQ(sl_load_all(SlName(m_directory, "runs.txt").c_str(), &pUnits, &nLength, &nStop), SL_OK);
    // Space and tab lead, CR LF divide a from bc, and the zero unit at byte 18 ends the text: the
    // d behind it is dropped. Runs of separators yield no empty strings.
    EXPECT_EQ(SlString(pUnits, nLength), Packed({Sl(u"a"), Sl(u"bc")}));
    EXPECT_EQ(nStop, 18u);
    sl_free(pUnits);
    // The pointer still holds the freed address and the length is still 5, so null and 0 must be
    // written by this call. The stop may be left out.
    ASSERT_EQ(sl_load_all(SlName(m_directory, "blank.txt").c_str(), &pUnits, &nLength, nullptr), SL_OK);
    EXPECT_EQ(pUnits, nullptr);
    EXPECT_EQ(nLength, 0u);
}

TEST_F(CWholeList, AWholeFileSaysWhyNothingWasDone) {
    m_directory.Put("nomark.txt", std::string("a\0b\0", 4));
    m_directory.Put("three.txt", "\xFF\xFE\x61");
    struct SLoadCase {
        const char* m_pName;
        const char* m_pResult;
    };
    // three.txt has the mark but not one whole unit after it. A missing mark and a missing file
    // have results of their own.
    for (const SLoadCase& c : {SLoadCase{"missing.txt", "SL_NOT_FOUND"}, SLoadCase{"nomark.txt", "SL_NOT_A_TABLE"},
                               SLoadCase{"three.txt", "SL_NOT_A_TABLE"}, SLoadCase{"", "SL_INVALID_NAME"}}) {
        SCOPED_TRACE(c.m_pName);
        sl_unit* pUnits = reinterpret_cast<sl_unit*>(1);
        uint32_t nLength = 7;
        // An empty name is passed as it is; composed with the directory it would no longer be
        // empty.
        const SlString name = *c.m_pName == 0 ? SlString() : SlName(m_directory, c.m_pName);
        EXPECT_EQ(ResultName(sl_load_all(name.c_str(), &pUnits, &nLength, nullptr)), c.m_pResult);
        // A failed load resets both outputs, so a caller can free the pointer whatever the result.
        EXPECT_EQ(pUnits, nullptr);
        EXPECT_EQ(nLength, 0u);
    }
    EXPECT_EQ(ResultName(sl_load_all(nullptr, nullptr, nullptr, nullptr)), "SL_INVALID_ARGUMENT");

    // The content is no table, so any write to the file would change what is compared below.
    m_directory.Put("kept.txt", "kept");
    const SlString name = SlName(m_directory, "kept.txt");
    const SlString zero(1, 0);
    struct SSaveCase {
        SlString m_units;
        const char* m_pResult;
        uint32_t m_nIndex;
    };
    // The same rules as for replacing a table's list. In the fourth case the empty string at 1 is
    // named, not the "b\r" after it at 2.
    for (const SSaveCase& c : {SSaveCase{SlString(), "SL_INVALID_STRING", 0}, SSaveCase{zero, "SL_INVALID_STRING", 0},
                               SSaveCase{Packed({Sl(u"a"), Sl(u"b c")}), "SL_INVALID_STRING", 1},
                               SSaveCase{Sl(u"a") + zero + zero + Sl(u"b\r") + zero, "SL_INVALID_STRING", 1},
                               SSaveCase{Sl(u"a"), "SL_INVALID_ARGUMENT", 99}}) {
        SCOPED_TRACE(c.m_units.size());
        uint32_t nIndex = 99;
        EXPECT_EQ(ResultName(sl_save_all(name.c_str(), c.m_units.data(), static_cast<uint32_t>(c.m_units.size()),
                                         &nIndex)),
                  c.m_pResult);
        EXPECT_EQ(nIndex, c.m_nIndex);
        EXPECT_EQ(m_directory.Get("kept.txt"), "kept");
    }
    const SlString packed = Packed({Sl(u"x")});
    // The save does not create the directories in the name.
    EXPECT_EQ(ResultName(sl_save_all(SlName(m_directory, "no/such/t.txt").c_str(), packed.data(),
                                     static_cast<uint32_t>(packed.size()), nullptr)),
              "SL_NOT_FOUND");
}

TEST_F(CWholeList, AClosedTableIsRefusedByEveryCallAndClosesOnce) {
    sl_table* pTable = nullptr;
    ASSERT_EQ(sl_create(SlName(m_directory, "t.txt").c_str(), &pTable), SL_OK);
    const SlString packed = Packed({Sl(u"a")});
    ASSERT_EQ(sl_replace_all(pTable, packed.data(), static_cast<uint32_t>(packed.size()), nullptr), SL_OK);
    sl_close(pTable);
    // The second close must do no harm, and the handle is used on below.
    sl_close(pTable);

    uint32_t nLength = 7;
    EXPECT_EQ(sl_count(pTable), 0u);
    EXPECT_EQ(sl_get(pTable, 0, &nLength), nullptr);
    EXPECT_EQ(nLength, 0u);
    EXPECT_EQ(sl_text_stop(pTable), 0u);
    EXPECT_EQ(ResultName(sl_save(pTable)), "SL_INVALID_ARGUMENT");
    EXPECT_EQ(ResultName(sl_replace_all(pTable, packed.data(), static_cast<uint32_t>(packed.size()), nullptr)),
              "SL_INVALID_ARGUMENT");
    // The packed array also serves as an ordinary zero-terminated string, since it holds just "a"
    // and its zero.
    const sl_unit* const pStrings[] = {packed.c_str()};
    EXPECT_EQ(ResultName(sl_replace(pTable, pStrings, 1)), "SL_INVALID_ARGUMENT");
    sl_unit* pUnits = nullptr;
    EXPECT_EQ(ResultName(sl_get_all(pTable, &pUnits, &nLength)), "SL_INVALID_ARGUMENT");
    // Neither creating the table nor replacing its list wrote a file, and the save after the close
    // was refused.
    EXPECT_EQ(m_directory.Get("t.txt"), "<none>");

    // Tables opened and closed in their thousands: a closed handle stays refused, and a table
    // open meanwhile keeps its strings.
    CTable open;
    ASSERT_EQ(sl_create(SlName(m_directory, "open.txt").c_str(), &open), SL_OK);
    ASSERT_EQ(sl_replace_all(open.Get(), packed.data(), static_cast<uint32_t>(packed.size()), nullptr), SL_OK);
    for (int i = 0; i < 5000; ++i) {
        sl_table* pOther = nullptr;
        ASSERT_EQ(sl_create(SlName(m_directory, "other.txt").c_str(), &pOther), SL_OK);
        sl_close(pOther);
        // A second close must not hit another table; the strings of the one left open are compared
        // after the loop.
        sl_close(pOther);
    }
    EXPECT_EQ(AllOf(open.Get()), packed);
}

}  // namespace
