/*
 * Drives the C interface as a host would: tables are created, filled, saved and opened again, and
 * the results, strings and file bytes are compared with what the test expects. The file tests work
 * in a temporary directory, with the default directory cleared before and after. A refusal is
 * checked by its result and often also by the table or file it must leave alone. The last test
 * sets the allocation hook through CRefusal, so that allocations are refused one after another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "c_support.h"
#include "memory/allocation.h"
#include "table_support.h"
#include "test_thread.h"

namespace {

// Text easily lost on the way: letters beyond ASCII, U+1F600, which takes two 16-bit units, and a
// leading U+FEFF that must stay part of its string and not be dropped as a byte order mark.
const std::vector<SlString> kStrings = {Sl(u"alpha"), Sl(u"Grüß"), Sl(u"\U0001F600x"), Sl(u"\uFEFFmark")};

// The length is tested first: for a shorter name size() - 4 would wrap round, and compare would
// throw.
bool HasEncodedName(const std::string& name) { return name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0; }

class CInterface : public ::testing::Test {
protected:
    SlDirectoryReset m_directoryReset;
    CTempDirectory m_directory;
};

TEST_F(CInterface, SavedTableOpensWithItsStringsInTheFormItsNameChooses) {
    struct SCase {
        const char* m_pName;
        bool m_bEncoded;
    };
    // The ending .txt in any case gives the plain form; another ending, or none, gives the encoded
    // one.
    for (const SCase& c : {SCase{"t.txt", false}, SCase{"T.TxT", false}, SCase{"t.dat", true}, SCase{"t", true}}) {
        SCOPED_TRACE(c.m_pName);
        const SlString name = SlName(m_directory, c.m_pName);
        CTable created;
        ASSERT_EQ(ResultName(sl_create(name.c_str(), &created)), "SL_OK");
        EXPECT_EQ(sl_count(created.Get()), 0u);
        ASSERT_EQ(ResultName(Replace(created.Get(), kStrings)), "SL_OK");
        ASSERT_EQ(ResultName(sl_save(created.Get())), "SL_OK");

        std::vector<WString> wide;
        for (const SlString& s : kStrings) wide.push_back(WString(s.begin(), s.end()));
        // Comparing the bytes, and not only opening the file again, catches a mistake that save
        // and open share.
        EXPECT_EQ(m_directory.Get(c.m_pName), TableBytes(wide, c.m_bEncoded));

        CTable opened;
        ASSERT_EQ(ResultName(sl_open(name.c_str(), &opened)), "SL_OK");
        EXPECT_EQ(StringsOf(opened.Get()), kStrings);
    }
}

TEST_F(CInterface, OpenSaysWhyNothingWasLoaded) {
    // The length is given because the bytes hold zeros, at which a bare literal would end.
    m_directory.Put("nomark.txt", std::string("a\0b\0", 4));
    m_directory.Put("empty.txt", "");
    m_directory.Put("mark-only.txt", "\xFF\xFE");
    // The mark and half a unit: an odd number of bytes is refused.
    m_directory.Put("three.txt", "\xFF\xFE\x61");
    // Plain bytes under a name that calls for the encoded form.
    m_directory.Put("plain.dat", TableBytes({W("x")}, false));
    m_directory.Put("folder/inside.txt", TableBytes({W("x")}, false));
    struct SCase {
        const char* m_pName;
        const char* m_pResult;
    };
    for (const SCase& c : {SCase{"missing.txt", "SL_NOT_FOUND"}, SCase{"no/such/dir.txt", "SL_NOT_FOUND"},
                           SCase{"nomark.txt", "SL_NOT_A_TABLE"}, SCase{"empty.txt", "SL_NOT_A_TABLE"},
                           SCase{"mark-only.txt", "SL_NOT_A_TABLE"}, SCase{"three.txt", "SL_NOT_A_TABLE"},
                           SCase{"plain.dat", "SL_NOT_A_TABLE"}, SCase{"folder", "SL_ACCESS_DENIED"}}) {
        SCOPED_TRACE(c.m_pName);
        CTable table;
        // The address is taken once and kept: a second &table after the next line would hand
        // sl_close a pointer that is no table.
        sl_table** ppTable = &table;
        *ppTable = reinterpret_cast<sl_table*>(&table);  // overwritten on failure
        EXPECT_EQ(ResultName(sl_open(SlName(m_directory, c.m_pName).c_str(), ppTable)), c.m_pResult);
        EXPECT_EQ(table.Get(), nullptr);
    }
}

TEST_F(CInterface, ReplaceRefusesAListThatWouldNotReadBackAndKeepsTheTable) {
    CTable table;
    ASSERT_EQ(sl_create(SlName(m_directory, "t.txt").c_str(), &table), SL_OK);
    ASSERT_EQ(Replace(table.Get(), kStrings), SL_OK);
    // Refused are an empty list, an empty string, and a space, tab, carriage return or line feed
    // anywhere in a string. One bad string refuses the whole list, as with "ok" before "a\r".
    for (const std::vector<SlString>& list :
         std::vector<std::vector<SlString>>{{}, {Sl(u"")}, {Sl(u"a"), Sl(u"")}, {Sl(u"a b")}, {Sl(u"a\tb")},
                                            {Sl(u"ok"), Sl(u"a\r")}, {Sl(u"\nb")}, {Sl(u" ")}}) {
        SCOPED_TRACE(list.size());
        EXPECT_EQ(ResultName(Replace(table.Get(), list)), "SL_INVALID_STRING");
        EXPECT_EQ(StringsOf(table.Get()), kStrings);
    }
    const sl_unit* const withNull[] = {kStrings[0].c_str(), nullptr};
    EXPECT_EQ(ResultName(sl_replace(table.Get(), withNull, 2)), "SL_INVALID_ARGUMENT");
    EXPECT_EQ(ResultName(sl_replace(table.Get(), nullptr, 1)), "SL_INVALID_ARGUMENT");
    // A null array is a wrong argument only when the count promises elements; with a count of 0 it
    // is an empty list and refused as such.
    EXPECT_EQ(ResultName(sl_replace(table.Get(), nullptr, 0)), "SL_INVALID_STRING");
    EXPECT_EQ(StringsOf(table.Get()), kStrings);
    // The terminator ends a string: what follows a zero unit is not part of it.
    const sl_unit kZeroInside[] = {'a', 0, 'b', 0};
    const sl_unit* const zeroInside[] = {kZeroInside};
    ASSERT_EQ(sl_replace(table.Get(), zeroInside, 1), SL_OK);
    EXPECT_EQ(StringsOf(table.Get()), std::vector<SlString>{Sl(u"a")});
}

TEST_F(CInterface, NullArgumentsAreRefusedAndReadsPastTheEndGiveNull) {
    const SlString name = SlName(m_directory, "t.txt");
    // A non-null value that is only compared, never followed: it shows that a failed open writes
    // null.
    sl_table* pTable = reinterpret_cast<sl_table*>(this);
    EXPECT_EQ(sl_open(nullptr, &pTable), SL_INVALID_ARGUMENT);
    EXPECT_EQ(pTable, nullptr);
    EXPECT_EQ(sl_open_utf8(nullptr, &pTable), SL_INVALID_ARGUMENT);
    EXPECT_EQ(sl_open(name.c_str(), nullptr), SL_INVALID_ARGUMENT);
    EXPECT_EQ(sl_create(name.c_str(), nullptr), SL_INVALID_ARGUMENT);
    EXPECT_EQ(sl_create_utf8("t.txt", nullptr), SL_INVALID_ARGUMENT);
    EXPECT_EQ(sl_save(nullptr), SL_INVALID_ARGUMENT);
    // The null table decides the result here; the same empty list for a real table gives
    // SL_INVALID_STRING.
    EXPECT_EQ(sl_replace(nullptr, nullptr, 0), SL_INVALID_ARGUMENT);
    EXPECT_EQ(sl_count(nullptr), 0u);
    uint32_t nLength = 7;
    EXPECT_EQ(sl_get(nullptr, 0, &nLength), nullptr);
    EXPECT_EQ(nLength, 0u);
    sl_close(nullptr);

    CTable table;
    ASSERT_EQ(sl_create(name.c_str(), &table), SL_OK);
    ASSERT_EQ(Replace(table.Get(), {Sl(u"one"), Sl(u"two")}), SL_OK);
    // Two strings have the indices 0 and 1, so 2 is the first past the end. The length is set to 7
    // each time, so a 0 must come from the call.
    for (uint32_t index : {2u, 3u, 0xFFFFFFFFu}) {
        nLength = 7;
        EXPECT_EQ(sl_get(table.Get(), index, &nLength), nullptr);
        EXPECT_EQ(nLength, 0u);
    }
    EXPECT_EQ(SlString(sl_get(table.Get(), 1, nullptr)), Sl(u"two"));
}

TEST_F(CInterface, TableOfNoStringsIsNotSavedAndTheFileIsKept) {
    const std::string kOld = TableBytes({W("old")}, false);
    m_directory.Put("t.txt", kOld);
    // After the mark come two units, a space and a carriage return. Separators alone make a table
    // of no strings, whereas a file of the mark alone is no table.
    m_directory.Put("separators.txt", std::string("\xFF\xFE \0\r\0", 6));
    CTable created;
    // Created over a file, which is not read.
    ASSERT_EQ(sl_create(SlName(m_directory, "t.txt").c_str(), &created), SL_OK);
    EXPECT_EQ(sl_count(created.Get()), 0u);
    // An empty table can be created or opened but not saved, and the refusal must come before the
    // old file is touched.
    EXPECT_EQ(ResultName(sl_save(created.Get())), "SL_INVALID_ARGUMENT");
    EXPECT_EQ(m_directory.Get("t.txt"), kOld);

    CTable separators;
    ASSERT_EQ(ResultName(sl_open(SlName(m_directory, "separators.txt").c_str(), &separators)), "SL_OK");
    EXPECT_EQ(sl_count(separators.Get()), 0u);
    EXPECT_EQ(ResultName(sl_save(separators.Get())), "SL_INVALID_ARGUMENT");
}

TEST_F(CInterface, Utf8NamesNameTheSameFilesAndIllFormedOnesAreRefused) {
    for (const char* pName : {"таблица.txt", "\xF0\x9F\x98\x80.dat", "a\xC3\xA9.txt"}) {
        SCOPED_TRACE(pName);
        const std::string path = (m_directory / pName).u8string();
        // Written in the form the name calls for, since the opens below would otherwise fail with
        // SL_NOT_A_TABLE.
        m_directory.Put(pName, TableBytes({W("x")}, HasEncodedName(pName)));
        CTable created;
        ASSERT_EQ(ResultName(sl_create_utf8(path.c_str(), &created)), "SL_OK");
        EXPECT_EQ(sl_count(created.Get()), 0u);
        CTable opened;
        ASSERT_EQ(ResultName(sl_open(SlName(m_directory, pName).c_str(), &opened)), "SL_OK");
        CTable openedUtf8;
        ASSERT_EQ(ResultName(sl_open_utf8(path.c_str(), &openedUtf8)), "SL_OK");
        EXPECT_EQ(StringsOf(openedUtf8.Get()), std::vector<SlString>{Sl(u"x")});
    }
    // In order: an empty name, two overlong forms of the slash, a surrogate, a value above
    // U+10FFFF, a sequence cut short, a continuation byte without a lead, a byte UTF-8 never uses,
    // and a five-byte form.
    for (const char* pName : {"", "\xC0\xAF.txt", "\xE0\x80\xAF.txt", "\xED\xA0\x80.txt", "\xF4\x90\x80\x80.txt",
                              "a\xE2\x82", "\x80.txt", "\xFF.txt", "\xF8\x88\x80\x80\x80.txt"}) {
        SCOPED_TRACE(pName);
        CTable table;
        EXPECT_EQ(ResultName(sl_open_utf8(pName, &table)), "SL_INVALID_NAME");
        EXPECT_EQ(ResultName(sl_create_utf8(pName, &table)), "SL_INVALID_NAME");
    }
    CTable empty;
    const sl_unit kEmpty[1] = {0};
    EXPECT_EQ(ResultName(sl_create(kEmpty, &empty)), "SL_INVALID_NAME");
}

TEST_F(CInterface, NamesGoAfterTheDefaultDirectoryWhileOneIsSet) {
    m_directory.Put("in-dir.txt", TableBytes({W("dir")}, false));
    // Makes the relative names below resolve in the temporary directory, where in-dir.txt and
    // sub/in-dir.txt hold different strings and so tell which file was opened.
    CWorkingDirectory working(m_directory.Path());
    m_directory.Put("sub/in-dir.txt", TableBytes({W("sub")}, false));
    const SlString name = Sl(u"in-dir.txt");
    const SlString sub = Sl(u"sub");

    ASSERT_EQ(sl_set_default_directory(sub.c_str()), SL_OK);
    CTable table;
    ASSERT_EQ(sl_open(name.c_str(), &table), SL_OK);
    EXPECT_EQ(StringsOf(table.Get()), std::vector<SlString>{Sl(u"sub")});

    ASSERT_EQ(sl_set_default_directory(nullptr), SL_OK);
    ASSERT_EQ(sl_open(name.c_str(), &table), SL_OK);
    EXPECT_EQ(StringsOf(table.Get()), std::vector<SlString>{Sl(u"dir")});

    // A path of more than 511 units is refused as a name, before and at the transfer.
    const SlString longDirectory(400, 'd');
    ASSERT_EQ(sl_set_default_directory(longDirectory.c_str()), SL_OK);
    // 400 units, a separator and 110 units make 511, which just fits; one unit more makes 512.
    EXPECT_EQ(ResultName(sl_create(SlString(110, 'n').c_str(), &table)), "SL_OK");
    EXPECT_EQ(ResultName(sl_create(SlString(111, 'n').c_str(), &table)), "SL_INVALID_NAME");
    EXPECT_EQ(ResultName(sl_open(SlString(111, 'n').c_str(), &table)), "SL_INVALID_NAME");
    // With its separator this directory would take all 511 units and leave none for a name.
    EXPECT_EQ(ResultName(sl_set_default_directory(SlString(510, 'd').c_str())), "SL_INVALID_NAME");
    EXPECT_EQ(ResultName(sl_create(SlString(512, 'n').c_str(), &table)), "SL_INVALID_NAME");
    // A directory set later that leaves no room: the save says so.
    ASSERT_EQ(sl_create(SlString(110, 'n').c_str(), &table), SL_OK);
    ASSERT_EQ(Replace(table.Get(), {Sl(u"x")}), SL_OK);
    // Now 401 + 1 + 110 is 512. The table was created while its name still fitted, so the save has
    // to join and measure the path anew.
    ASSERT_EQ(sl_set_default_directory(SlString(401, 'd').c_str()), SL_OK);
    EXPECT_EQ(ResultName(sl_save(table.Get())), "SL_INVALID_NAME");
    // A name that begins with two separators is a whole path: the directory is not put before it.
    const SlString whole = Sl(TwoSeparatorName(m_directory, "in-dir.txt"));
    // The directory of 401 units is still set, so this open could not succeed if it were put
    // before the name.
    ASSERT_EQ(ResultName(sl_open(whole.c_str(), &table)), "SL_OK");
    EXPECT_EQ(StringsOf(table.Get()), std::vector<SlString>{Sl(u"dir")});
}

TEST_F(CInterface, ThreadsUseTablesOfTheirOwnAndTablesMoveBetweenThreads) {
    std::atomic<int> failures{0};
    {
        std::vector<TestThread> threads;
        for (int t = 0; t < 4; ++t) {
            // The number is captured by value because the loop changes it while threads run; the
            // rest is captured by reference and outlives the join below.
            threads.emplace_back([&, t] {
                // Each thread has a file of its own; odd numbers write the plain form and even
                // ones the encoded form, so both run side by side.
                const SlString name = SlName(m_directory, "thread" + std::to_string(t) + (t % 2 ? ".txt" : ".dat"));
                // The second string differs by thread, "c" for thread 2, so strings that strayed
                // from another thread's table would be noticed.
                const std::vector<SlString> strings = {Sl(u"thread"), SlString(1, static_cast<sl_unit>('a' + t))};
                for (int round = 0; round < 50; ++round) {
                    CTable created, opened;
                    if (sl_create(name.c_str(), &created) != SL_OK || Replace(created.Get(), strings) != SL_OK ||
                        sl_save(created.Get()) != SL_OK || sl_open(name.c_str(), &opened) != SL_OK ||
                        StringsOf(opened.Get()) != strings)
                        ++failures;
                }
            });
        }
        for (TestThread& thread : threads) thread.join();
    }
    EXPECT_EQ(failures.load(), 0);

    // Made in one thread, read and replaced in another, read again in the first.
    CTable table;
    ASSERT_EQ(sl_create(SlName(m_directory, "moved.txt").c_str(), &table), SL_OK);
    ASSERT_EQ(Replace(table.Get(), kStrings), SL_OK);
    std::vector<SlString> seen;
    TestThread([&] {
        seen = StringsOf(table.Get());
        // A failed replacement empties seen, so the comparison after the join reports it.
        if (Replace(table.Get(), {Sl(u"replaced")}) != SL_OK) seen.clear();
    }).join();
    EXPECT_EQ(seen, kStrings);
    EXPECT_EQ(StringsOf(table.Get()), std::vector<SlString>{Sl(u"replaced")});
}

TEST(CInterfaceText, EveryResultHasItsOwnText) {
    std::vector<std::string> texts;
    // Counts through the results, which relies on their being consecutive from SL_OK to
    // SL_IO_ERROR.
    for (int result = SL_OK; result <= SL_IO_ERROR; ++result) {
        ASSERT_NE(sl_result_text(result), nullptr);
        texts.push_back(sl_result_text(result));
        EXPECT_FALSE(texts.back().empty());
    }
    // unique drops only equal neighbours, so the texts are sorted to bring equal ones together.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
    for (int result : {-1, SL_IO_ERROR + 1, 1000}) EXPECT_STRNE(sl_result_text(result), "");
}

// Out of memory at any allocation: SL_NO_MEMORY and nothing changed, or success.
std::atomic<unsigned> g_nAllocation{0};
std::atomic<unsigned> g_nRefused{0};
// Counts from 1 and refuses exactly one allocation, whatever its size; those after it succeed
// again.
bool RefuseNth(size_t) { return ++g_nAllocation == g_nRefused; }

class CRefusal {
public:
    // The counters are set before the hook, so the first allocation it sees is number 1.
    explicit CRefusal(unsigned n) {
        g_nAllocation = 0;
        g_nRefused = n;
        stringloader::memory::g_pRefuse = &RefuseNth;
    }
    ~CRefusal() { stringloader::memory::g_pRefuse = nullptr; }
    // False when fewer than n allocations were asked for, which means that none was refused.
    bool Reached() const { return g_nAllocation >= g_nRefused; }
};

TEST_F(CInterface, OutOfMemoryAnywhereIsNoMemoryAndChangesNothing) {
    const SlString name = SlName(m_directory, "t.dat");
    {
        CTable table;
        ASSERT_EQ(sl_create(name.c_str(), &table), SL_OK);
        ASSERT_EQ(Replace(table.Get(), {Sl(u"old")}), SL_OK);
        ASSERT_EQ(sl_save(table.Get()), SL_OK);
    }
    const std::string kOld = m_directory.Get("t.dat");
    bool bDone = false;
    // If an open makes 5 allocations, rounds 1 to 5 refuse one each, and round 6 refuses none and
    // ends the loop.
    for (unsigned n = 1; !bDone; ++n) {
        SCOPED_TRACE(n);
        CTable table;
        int result;
        {
            CRefusal refusal(n);
            result = sl_open(name.c_str(), &table);
            // Read while the refusal still stands; the block then ends and removes the hook, so
            // the checks below allocate freely.
            bDone = !refusal.Reached();
        }
        if (result != SL_OK) {
            EXPECT_EQ(ResultName(result), "SL_NO_MEMORY");
            EXPECT_EQ(table.Get(), nullptr);
            continue;
        }
        // Reached also when a refusal was absorbed: success must then mean the whole table, not
        // part of it.
        ASSERT_EQ(StringsOf(table.Get()), std::vector<SlString>{Sl(u"old")});
    }
    bDone = false;
    for (unsigned n = 1; !bDone; ++n) {
        SCOPED_TRACE(n);
        CTable table;
        // Opened before the refusal starts, so that only the replacement and the save are counted.
        ASSERT_EQ(sl_open(name.c_str(), &table), SL_OK);
        int replaced, saved = SL_OK;
        {
            CRefusal refusal(n);
            replaced = Replace(table.Get(), kStrings);
            // Skipped after a failed replacement: saved then stays SL_OK, and the file check below
            // has to look at both results.
            if (replaced == SL_OK) saved = sl_save(table.Get());
            bDone = !refusal.Reached();
        }
        if (replaced != SL_OK) {
            EXPECT_EQ(ResultName(replaced), "SL_NO_MEMORY");
            EXPECT_EQ(StringsOf(table.Get()), std::vector<SlString>{Sl(u"old")});
        } else {
            EXPECT_EQ(StringsOf(table.Get()), kStrings);
        }
        if (saved != SL_OK) {
            EXPECT_EQ(ResultName(saved), "SL_NO_MEMORY");
        }
        // The file may hold the new strings only if both steps succeeded; after any failure it
        // must have its old bytes, never a part of the new ones.
        EXPECT_EQ(m_directory.Get("t.dat"), replaced == SL_OK && saved == SL_OK ? [] {
            std::vector<WString> wide;
            for (const SlString& s : kStrings) wide.push_back(WString(s.begin(), s.end()));
            return TableBytes(wide, true);
        }() : kOld);
        // The next round starts from the old file.
        if (m_directory.Get("t.dat") != kOld) m_directory.Put("t.dat", kOld);
    }
}

}  // namespace
