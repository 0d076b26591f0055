#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/memory_buffer.h"
#include "loader/loader_list.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

typedef std::vector<uint8_t> Bytes;

// A descriptor owning a buffer made by the buffer rule.
struct Buffer {
    // The allocation follows the buffer rule, so zero bytes stand behind the data; the cases with
    // an odd last byte rely on them. An empty vector skips the copy because its data() may be
    // null.
    explicit Buffer(const Bytes& bytes) : info() {
        info.nSize = static_cast<uint32_t>(bytes.size());
        info.pBuffer = stringloader::AllocateFileBuffer(info.nSize);
        if (!bytes.empty()) std::memcpy(info.pBuffer, bytes.data(), bytes.size());
    }
    // The buffer stays owned here, so a read must neither free it nor keep a pointer into it.
    ~Buffer() { delete[] info.pBuffer; }
    SMemoryBufferInfo info;
};

// Widens every char (embedded zeros included) into a unit.
WString Units(const std::string& text) {
    WString out;
    // Going through unsigned char keeps a char above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (char c : text) out.push_back(static_cast<SLWCHAR>(static_cast<unsigned char>(c)));
    return out;
}

// Gives the bytes a write should produce for this text: the mark, then each unit low byte first,
// so 0x4E00 becomes 00 4E. No terminator is added.
Bytes Plain(const WString& text) {
    Bytes out = {0xFF, 0xFE};
    for (SLWCHAR unit : text) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return out;
}

Bytes Plain(const std::string& text) { return Plain(Units(text)); }

std::vector<WString> Ws(std::initializer_list<const char*> texts) {
    std::vector<WString> out;
    for (const char* p : texts) out.push_back(W(p));
    return out;
}

// Fills the loader's list; a null text makes a null element.
void Fill(CProbeLoader& loader, const std::vector<const SLWCHAR*>& texts) {
    // Inserting at the end keeps the list in the order of the texts, which the expected bytes
    // depend on.
    for (const SLWCHAR* p : texts) {
        loader.m_pStringList->Insert(p == nullptr ? nullptr : new CFixedString(p), POSITION_END);
    }
}

void Fill(CProbeLoader& loader, const std::vector<WString>& texts) {
    for (const WString& s : texts) {
        loader.m_pStringList->Insert(new CFixedString(s.c_str()), POSITION_END);
    }
}

// Copies just the nSize bytes of data; the zero padding behind them is not part of the comparison.
Bytes Data(const SMemoryBufferInfo& info) {
    return Bytes(info.pBuffer, info.pBuffer + info.nSize);
}

// Descriptor contents a step must leave alone.
uint8_t gSentinel;
// The size of 99 does not match the one-byte sentinel, so this descriptor suits only calls that
// must neither read, free nor replace its buffer.
SMemoryBufferInfo Untouched() { return SMemoryBufferInfo{7u, 99u, &gSentinel}; }

void ExpectUntouched(const SMemoryBufferInfo& info) {
    EXPECT_EQ(7u, info.nParam);
    EXPECT_EQ(99u, info.nSize);
    EXPECT_EQ(&gSentinel, info.pBuffer);
}

}  // namespace

TEST(Codec, IsBufferContainUnicode) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool expected;
    };
    // The mark counts only when at least one byte follows it: FF FE alone is refused, FF FE 61 is
    // accepted even though it holds no whole unit.
    const Case cases[] = {
        {"empty", {}, false},
        {"one byte", {0xFF}, false},
        {"mark alone", {0xFF, 0xFE}, false},
        {"mark and one byte", {0xFF, 0xFE, 0x61}, true},
        {"mark and a zero unit", {0xFF, 0xFE, 0x00, 0x00}, true},
        {"big-endian mark", {0xFE, 0xFF, 0x00, 0x61}, false},
        {"UTF-8 mark", {0xEF, 0xBB, 0xBF, 0x61}, false},
        {"no mark", {0x61, 0x00, 0x62, 0x00}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buffer(c.bytes);
        EXPECT_EQ(c.expected, CStringLoader::IsBufferContainUnicode(&buffer.info));
    }
    EXPECT_FALSE(CStringLoader::IsBufferContainUnicode(nullptr));
}

TEST(Codec, WriteLaysOutTheList) {
    const SLWCHAR kNonBmp[] = {0xD83D, 0xDE00, 0};  // one character, two units
    struct Case {
        const char* name;
        std::vector<const SLWCHAR*> elements;
        Bytes expected;
        uint32_t result;
    };
    const WString alpha = W("alpha"), beta = W("beta"), ab = W("ab"), a = W("a"), b = W("b");
    const WString empty;
    // The result counts units without the mark but with the separators: alpha and beta give 5 + 2
    // + 4 = 11. Null and empty elements write no units yet keep their separators, so a, null,
    // empty, b gives 1 + 3 * 2 + 1 = 8.
    const Case cases[] = {
        {"alpha, beta",
         {alpha.c_str(), beta.c_str()},
         {0xFF, 0xFE, 'a', 0, 'l', 0, 'p', 0, 'h', 0, 'a', 0, 0x0D, 0, 0x0A, 0,
          'b', 0, 'e', 0, 't', 0, 'a', 0},
         11},
        {"single string", {ab.c_str()}, {0xFF, 0xFE, 'a', 0, 'b', 0}, 2},
        {"surrogate pair", {kNonBmp}, {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, 2},
        {"one empty string: the mark alone", {empty.c_str()}, {0xFF, 0xFE}, 0},
        {"one null element: the mark alone", {nullptr}, {0xFF, 0xFE}, 0},
        {"null and empty elements in between", {a.c_str(), nullptr, empty.c_str(), b.c_str()},
         Plain("a\r\n\r\n\r\nb"s), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeLoader loader(nullptr);
        Fill(loader, c.elements);
        SMemoryBufferInfo info = {5u, 0u, nullptr};
        EXPECT_EQ(c.result, loader.WriteStringToBuffer(&info));
        ASSERT_NE(nullptr, info.pBuffer);
        EXPECT_EQ(c.expected, Data(info));
        // A write sets the size and the pointer and leaves nParam as the caller had it.
        EXPECT_EQ(5u, info.nParam);
        // The buffer rule: at least four zero bytes after the data.
        for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(0, info.pBuffer[info.nSize + k]);
        delete[] info.pBuffer;
    }
}

// An empty list returns 0 without making a buffer, whereas a list with one empty string also
// returns 0 but does make one. The result alone therefore does not tell whether there is a buffer
// to free.
TEST(Codec, WriteOfAnEmptyListLeavesTheDescriptor) {
    CProbeLoader loader(nullptr);
    SMemoryBufferInfo info = Untouched();
    EXPECT_EQ(0u, loader.WriteStringToBuffer(&info));
    ExpectUntouched(info);
}

TEST(Codec, WriteRefusesATextPastThirtyTwoBits) {
    // Cached lengths faked huge over a short text: the size is refused before anything is copied,
    // so the short text is never read past its end.
    const uint32_t kMaxUnits = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        std::vector<uint32_t> lengths;
    };
    // The size in bytes is 2 + 2 * units, plus 4 of padding. 0x80000000 units wrap to a size of 2;
    // 0xFFFFFFFF + 2 + 3 units wrap to 4; four times 0x40000000 plus three separators wrap to 6.
    // 0x7FFFFFFE units give 0xFFFFFFFE bytes, which fits until the padding is added.
    const Case cases[] = {
        {"size wraps to the mark alone", {0x80000000u}},
        {"text length wraps to 4", {kMaxUnits, 3}},
        {"many elements wrap together", {0x40000000u, 0x40000000u, 0x40000000u, 0x40000000u}},
        {"size fits but its padding does not", {0x7FFFFFFEu}},
    };
    const WString text = W("abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeLoader loader(nullptr);
        for (uint32_t length : c.lengths) {
            CFixedString* element = new CFixedString(text.c_str());
            // The length is overwritten after construction, so it no longer agrees with the three
            // units really held.
            element->m_nLength = length;
            loader.m_pStringList->Insert(element, POSITION_END);
        }
        SMemoryBufferInfo info = Untouched();
        EXPECT_EQ(0u, loader.WriteStringToBuffer(&info));
        ExpectUntouched(info);
    }
}

TEST(Codec, ReadSplitsOnSeparatorRuns) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<WString> added;
        uint32_t result;
    };
    // Each result is written as units plus strings. The units are the whole ones after the mark,
    // including separators and whatever follows a zero unit: "ab", zero, "cd ef" counts 8 although
    // reading stops after "ab". An odd last byte is not counted but is still read, completed by
    // the zero padding: 61 00 62 gives "ab" and 1 + 1, and a last 0x20 acts as a separator.
    const Case cases[] = {
        {"the three-string example", Plain("  one\ttwo\r\n\r\nthree  "s),
         Ws({"one", "two", "three"}), 20 + 3},
        {"single string", Plain("x"s), Ws({"x"}), 1 + 1},
        {"leading separators of every kind", Plain(" \t\r\nab"s), Ws({"ab"}), 6 + 1},
        {"trailing separators of every kind", Plain("ab\n\r\t "s), Ws({"ab"}), 6 + 1},
        {"repeated separators of every kind", Plain("a \t\r\n\n\r\t b"s), Ws({"a", "b"}), 10 + 2},
        {"tab", Plain("a\tb"s), Ws({"a", "b"}), 3 + 2},
        {"CR LF", Plain("a\r\nb"s), Ws({"a", "b"}), 4 + 2},
        {"CR LF at the end", Plain("a\r\nb\r\n"s), Ws({"a", "b"}), 6 + 2},
        {"an empty string between two separators disappears", Plain("a\r\n\r\nb"s), Ws({"a", "b"}),
         6 + 2},
        {"only separators", Plain(" \t\r\n"s), {}, 4},
        {"zero unit first", Plain("\0ab"s), {}, 3},
        {"zero unit in the middle", Plain("ab\0cd ef"s), Ws({"ab"}), 8 + 1},
        {"zero unit right after a separator", Plain("ab \0cd"s), Ws({"ab"}), 6 + 1},
        {"mark and one byte", {0xFF, 0xFE, 0x61}, {}, 0},
        {"odd last byte", {0xFF, 0xFE, 0x61, 0x00, 0x62}, Ws({"ab"}), 1 + 1},
        {"odd last byte is a space", {0xFF, 0xFE, 0x61, 0x00, 0x20}, Ws({"a"}), 1 + 1},
        {"mark alone", {0xFF, 0xFE}, {}, 0},
        {"no mark", {0x61, 0x00, 0x62, 0x00}, {}, 0},
        {"big-endian mark", {0xFE, 0xFF, 0x00, 0x61}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeLoader loader(nullptr);
        // An element already in the list shows that a read appends, even when it finds nothing,
        // and that the result leaves earlier elements out.
        Fill(loader, Ws({"kept"}));
        Buffer buffer(c.bytes);
        EXPECT_EQ(c.result, loader.ReadStringFromBuffer(&buffer.info));
        std::vector<WString> expected = Ws({"kept"});
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(expected, Strings(loader));
        // The list's own count must keep in step with its chain after the inserts.
        EXPECT_EQ(loader.m_pStringList->m_pChain->size(), loader.m_pStringList->m_nCount);
    }
}

// Texts of every length built from units at and around the separators (control units, space,
// the units just above it, high units, zero now and then), against a split written one unit at a
// time: wherever a string ends in the text, the read finds the same strings.
TEST(Codec, ReadFindsEveryEndWhereverItFalls) {
    // 0x2000, 0x2020 and 0x8020 contain the byte 0x20 but are not separators, so a comparison of
    // single bytes would split in the wrong place. Units from 0x8000 up would go wrong in a signed
    // comparison.
    const SLWCHAR kUnits[] = {0x0001, 0x0008, 0x0009, 0x000A, 0x000B, 0x000D, 0x001F, 0x0020,
                              0x0021, 0x0041, 0x2000, 0x2020, 0x4E00, 0x8000, 0x8020, 0xD800, 0xFFFF};
    // The fixed seed gives the same texts on every run, so the round number in a failure is enough
    // to find its text again.
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        WString text(random() % 40, 0);
        for (SLWCHAR& unit : text) unit = kUnits[random() % (sizeof kUnits / sizeof kUnits[0])];
        if (round % 10 == 0 && !text.empty()) text[random() % text.size()] = 0;

        std::vector<WString> expected = Ws({"kept"});
        WString current;
        for (SLWCHAR unit : text) {
            const bool bEnds = unit == 0 || unit == 0x20 || unit == 0x09 || unit == 0x0D || unit == 0x0A;
            if (!bEnds) current.push_back(unit);
            // The string is stored before it is cleared, and an empty one is skipped, so a run of
            // separators ends one string and adds no empty ones.
            if (bEnds && !current.empty()) expected.push_back(current);
            if (bEnds) current.clear();
            if (unit == 0) break;
        }
        // A text may end without a separator, which leaves its last string still to be stored.
        // After a zero unit, current is already empty and nothing is added twice.
        if (!current.empty()) expected.push_back(current);

        CProbeLoader loader(nullptr);
        Fill(loader, Ws({"kept"}));
        Buffer buffer(Plain(text));
        loader.ReadStringFromBuffer(&buffer.info);
        ASSERT_EQ(expected, Strings(loader)) << "round " << round;
    }
}

TEST(Codec, ReadingTwiceAppendsTwice) {
    CProbeLoader loader(nullptr);
    const Bytes bytes = Plain("one two"s);
    for (int round = 0; round < 2; ++round) {
        Buffer buffer(bytes);
        // The result counts the two strings added by this call, not the four in the list after the
        // second round.
        EXPECT_EQ(7u + 2u, loader.ReadStringFromBuffer(&buffer.info));
    }
    EXPECT_EQ(Ws({"one", "two", "one", "two"}), Strings(loader));
}

TEST(Codec, RoundTrip) {
    WString longString;
    for (uint32_t i = 0; i < 100000; ++i) {
        // The values run from 0x4E00 to 0x9DFF, so the long string contains no separator, zero or
        // surrogate that could split or end it.
        longString.push_back(static_cast<SLWCHAR>(0x4E00 + i % 0x5000));
    }
    const std::vector<WString> strings = {
        W("alpha"),
        WString({0xD83D, 0xDE00, 0x0061, 0xD801, 0xDC37}),  // non-BMP around a Latin letter
        WString({0x041F, 0x0440, 0x0438, 0x0432, 0x0435, 0x0442}),  // Cyrillic
        longString,
        W("z"),
    };
    CProbeLoader writer(nullptr);
    Fill(writer, strings);
    SMemoryBufferInfo info = {0u, 0u, nullptr};
    uint32_t nUnits = 0;
    // Two units of CR LF are counted for each string, then the pair after the last one is taken
    // off, since a write puts separators only between strings.
    for (const WString& s : strings) nUnits += static_cast<uint32_t>(s.size()) + 2;
    nUnits -= 2;
    ASSERT_EQ(nUnits, writer.WriteStringToBuffer(&info));
    EXPECT_EQ(2u + 2u * nUnits, info.nSize);

    CProbeLoader reader(nullptr);
    // The reader takes the writer's descriptor directly, so the buffer is freed only after both
    // are done with it.
    EXPECT_EQ(nUnits + static_cast<uint32_t>(strings.size()), reader.ReadStringFromBuffer(&info));
    EXPECT_EQ(strings, Strings(reader));
    for (uint32_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(strings[i].size(), reader.GetStringList()->GetAt(i)->m_nLength);
    }
    delete[] info.pBuffer;
}

TEST(Codec, AStringHoldingASpaceComesBackAsTwo) {
    CProbeLoader writer(nullptr);
    Fill(writer, Ws({"two words"}));
    SMemoryBufferInfo info = {0u, 0u, nullptr};
    EXPECT_EQ(9u, writer.WriteStringToBuffer(&info));
    EXPECT_EQ(Plain("two words"s), Data(info));

    CProbeLoader reader(nullptr);
    // The format does not mark which separators belonged to a string, so the space splits it: 9
    // units as written, now with 2 strings.
    EXPECT_EQ(9u + 2u, reader.ReadStringFromBuffer(&info));
    EXPECT_EQ(Ws({"two", "words"}), Strings(reader));
    delete[] info.pBuffer;
}

TEST(Codec, LoaderWithoutAListTouchesNothing) {
    CProbeLoader loader(nullptr);
    // The list is deleted before the pointer is cleared, as nothing would reach it afterwards.
    stringloader::CLoaderList::Delete(loader.m_pStringList);
    loader.m_pStringList = nullptr;  // as after a failed allocation

    SMemoryBufferInfo info = Untouched();
    EXPECT_EQ(0u, loader.WriteStringToBuffer(&info));
    ExpectUntouched(info);

    const Bytes bytes = Plain("a b"s);
    Buffer buffer(bytes);
    // Without a list the result is 0, not the 3 units of the text, and the input bytes stay as
    // they were.
    EXPECT_EQ(0u, loader.ReadStringFromBuffer(&buffer.info));
    EXPECT_EQ(bytes, Data(buffer.info));
}
