// The library end to end, as a host uses it: CreateStringLoader, Load, Save, DestroyStringLoader.
#include <gtest/gtest.h>

#include "loader/encoded_string_loader.h"
#include "loader/text_string_loader.h"
#include "platform/platform.h"
#include "system_faults.h"
#include "table_support.h"
#include "temp_directory.h"

namespace {

// Latin, Cyrillic, CJK and a character outside the BMP (a surrogate pair).
std::vector<WString> SampleStrings() {
    // The closing 0 ends each array, because WString is built from a bare pointer here.
    const SLWCHAR kCyrillic[] = {0x041F, 0x0440, 0x0438, 0x0432, 0x0435, 0x0442, 0};
    const SLWCHAR kCjk[] = {0x4F60, 0x597D, 0};
    const SLWCHAR kEmoji[] = {'o', 'k', 0xD83D, 0xDE00, 0};
    // The percent signs must come back as ordinary characters, not be taken for a format.
    return {W("alpha"), kCyrillic, kCjk, kEmoji, W("%s=%d")};
}

// Returns what Save returns: nParam on success and 0 on failure. The default of 1 therefore tells
// the two apart, while a caller passing 0 has to check the file itself.
uint32_t SaveStrings(const WString& name, const std::vector<WString>& texts, uint32_t nParam = 1) {
    CLoaderHandle loader(name);
    loader.SetStrings(texts);
    return loader->Save(nParam);
}

class LoadersTest : public ::testing::Test {
protected:
    void SetUp() override { CStringLoader::SetDefaultDirectory(m_dir.Name().c_str()); }

    // The plain bytes as STEM.txt, or under the key as STEM.dat; the name written.
    std::string PutTable(const char* pStem, std::string bytes, bool bEncoded) {
        // The key is applied to the whole file, the two mark bytes included. Writing the bytes
        // directly, without Save, allows malformed files that a loader would not produce.
        if (bEncoded) {
            for (char& b : bytes) b = static_cast<char>(b ^ CEncodedStringLoader::kKey);
        }
        const std::string name = std::string(pStem) + (bEncoded ? ".dat" : ".txt");
        m_dir.Put(name, bytes);
        return name;
    }

    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
};

}  // namespace

TEST(Factory, ChoosesTheFormByExtension) {
    struct Case {
        const char* name;
        bool text;
    };
    // Only what follows the last dot decides, so "a.b.Txt" is text and "names.txt.bak" is not. The
    // match must be exact apart from case: "names.tx" and "names.txtx" both get the encoded form,
    // as does a name with no extension.
    const Case cases[] = {
        {"names.txt", true},       {"NAMES.TXT", true},         {"a.b.Txt", true},
        {"names.txt.bak", false},  {"names.dat", false},        {"names.", false},
        {"D:\\data.old\\names", false}, {"names", false},       {"", false},
        {".txt", true},            {"names.txtx", false},       {"names.tx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStringLoader* loader = CStringLoader::CreateStringLoader(W(c.name).c_str());
        ASSERT_NE(nullptr, loader);
        EXPECT_EQ(c.text, dynamic_cast<CTextStringLoader*>(loader) != nullptr);
        EXPECT_EQ(!c.text, dynamic_cast<CEncodedStringLoader*>(loader) != nullptr);
        EXPECT_EQ(0u, loader->GetStringCount());
        // Takes the address of the pointer so that it can null the caller's copy, which leaves
        // nothing dangling.
        CStringLoader::DestroyStringLoader(&loader);
        EXPECT_EQ(nullptr, loader);
    }
    // Only A to Z fold: a non-ASCII capital is not a small letter.
    const SLWCHAR kOtherCapital[] = {'a', '.', 't', 0x0058 + 0x100, 't', 0};
    // 0x0058 + 0x100 is 0x0158, whose low byte is the code of X. A comparison that dropped the
    // high byte would read ".tXt" and choose the text form.
    CStringLoader* loader = CStringLoader::CreateStringLoader(kOtherCapital);
    EXPECT_NE(nullptr, dynamic_cast<CEncodedStringLoader*>(loader));
    CStringLoader::DestroyStringLoader(&loader);
}

TEST(Factory, NullNameAndNullDestroy) {
    EXPECT_EQ(nullptr, CStringLoader::CreateStringLoader(nullptr));
    // Two different nulls are accepted: no address at all, and the address of a pointer that is
    // already null.
    CStringLoader::DestroyStringLoader(nullptr);
    CStringLoader* none = nullptr;
    CStringLoader::DestroyStringLoader(&none);
    EXPECT_EQ(nullptr, none);
}

TEST_F(LoadersTest, RoundTripBothForms) {
    for (const char* name : {"table.txt", "table.dat"}) {
        SCOPED_TRACE(name);
        // Relative to the default directory, then by the full name with no directory set.
        EXPECT_EQ(1u, SaveStrings(W(name), SampleStrings()));
        CLoaderHandle relative(W(name));
        EXPECT_NE(0u, relative->Load(0));
        EXPECT_EQ(SampleStrings(), Strings(*relative.Get()));

        // With the directory cleared, only the full name can lead to the file. The "full-" prefix
        // keeps this file apart from the first one, so the second load cannot succeed on the
        // earlier data.
        DefaultDirectoryReset::Clear();
        const WString full = m_dir.Name(std::string("full-") + name);
        EXPECT_EQ(1u, SaveStrings(full, SampleStrings()));
        CLoaderHandle byFullName(full);
        EXPECT_NE(0u, byFullName->Load(0));
        EXPECT_EQ(SampleStrings(), Strings(*byFullName.Get()));
        // The next pass starts with a relative name again and needs the directory back.
        CStringLoader::SetDefaultDirectory(m_dir.Name().c_str());
    }
}

TEST_F(LoadersTest, EncodedFileIsPlainFileUnderOneKeyByte) {
    ASSERT_EQ(1u, SaveStrings(W("same.txt"), SampleStrings()));
    ASSERT_EQ(1u, SaveStrings(W("same.dat"), SampleStrings()));
    const std::string plain = m_dir.Get("same.txt");
    const std::string encoded = m_dir.Get("same.dat");
    ASSERT_EQ(plain.size(), encoded.size());
    // Guards the reads of byte 0 below and the comparison with the mark.
    ASSERT_GE(plain.size(), 2u);
    EXPECT_EQ("\xFF\xFE", plain.substr(0, 2));
    // The key is taken from the files, not from kKey: the first plain byte is 0xFF, so the key is
    // 0xFF ^ encoded[0]. The loop then requires that same value at every position.
    const uint8_t key = static_cast<uint8_t>(plain[0] ^ encoded[0]);
    EXPECT_NE(0, key);
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(key, static_cast<uint8_t>(plain[i] ^ encoded[i])) << "byte " << i;
    }
}

TEST_F(LoadersTest, EachFormRefusesTheOther) {
    ASSERT_EQ(1u, SaveStrings(W("plain.txt"), {W("a")}));
    ASSERT_EQ(1u, SaveStrings(W("coded.dat"), {W("a")}));
    // The bytes are copied unchanged under the other extension, so the loader chosen by name meets
    // the wrong form. Decoding with a nonzero key turns the mark into something other than FF FE.
    m_dir.Put("plain.dat", m_dir.Get("plain.txt"));
    m_dir.Put("coded.txt", m_dir.Get("coded.dat"));
    for (const char* name : {"plain.dat", "coded.txt"}) {
        SCOPED_TRACE(name);
        CLoaderHandle loader(W(name));
        // The list is filled beforehand to show that a refused load neither clears it nor adds to
        // it.
        loader.SetStrings({W("kept")});
        EXPECT_EQ(0u, loader->Load(0));
        EXPECT_EQ(std::vector<WString>{W("kept")}, Strings(*loader.Get()));
    }
}

TEST_F(LoadersTest, ShortAndSeparatorOnlyFiles) {
    struct Case {
        const char* name;
        std::string plain;
        bool loads;
    };
    // A load needs the mark plus at least one whole 16-bit unit: "three" has only half a unit
    // after the mark, and "mark" has none. In "zero-first" the zero unit ends the text before the
    // letter, so the load succeeds with no strings.
    const Case cases[] = {
        {"three", std::string("\xFF\xFE\x61", 3), false},
        {"mark", std::string("\xFF\xFE", 2), false},
        {"separators", TableBytes({W(" \t\r\n ")}, false), true},
        {"zero-first", std::string("\xFF\xFE\x00\x00\x61\x00", 6), true},
    };
    for (const Case& c : cases) {
        for (bool encoded : {false, true}) {
            const std::string name = PutTable(c.name, c.plain, encoded);
            SCOPED_TRACE(name);
            CLoaderHandle loader(W(name.c_str()));
            EXPECT_EQ(c.loads, loader->Load(0) != 0);
            EXPECT_EQ(0u, loader->GetStringCount());
        }
    }
}

// Hosts test Load against 0, so a file of separators alone must load although it adds nothing:
// the result is the text's units plus the strings added, never the strings alone.
TEST_F(LoadersTest, LoadReturnsTheTextUnitsPlusTheStringsAdded) {
    struct Case {
        const char* name;
        std::string plain;
        uint32_t result;
        uint32_t added;
    };
    // The mark is not counted. "a" and "bc" make 3 units and the separator between them 2 more, so
    // 5 units plus 2 strings give 7. In "zero first" the units after the zero still count, giving
    // 2. In "odd last byte" three bytes make one whole unit, the spare byte is dropped, and "a"
    // adds 1.
    const Case cases[] = {
        {"two strings", TableBytes({W("a"), W("bc")}, false), 5 + 2, 2},
        {"separators alone", TableBytes({W(" \t")}, false), 2 + 0, 0},
        {"zero first", std::string("\xFF\xFE\x00\x00\x61\x00", 6), 2 + 0, 0},
        {"odd last byte", std::string("\xFF\xFE\x61\x00\x62", 5), 1 + 1, 1},
    };
    for (const Case& c : cases) {
        for (bool encoded : {false, true}) {
            const std::string name = PutTable(c.name, c.plain, encoded);
            SCOPED_TRACE(name);
            CLoaderHandle loader(W(name.c_str()));
            // One string is already present, so the result can be seen to count only what this
            // load added.
            loader.SetStrings({W("kept")});
            EXPECT_EQ(c.result, loader->Load(0));
            EXPECT_EQ(1 + c.added, loader->GetStringCount());
            EXPECT_EQ(c.result, loader->Load(0));  // the same again, not a running count
        }
    }
}

TEST_F(LoadersTest, TwoLoadsAppendTwice) {
    ASSERT_EQ(1u, SaveStrings(W("twice.dat"), {W("x"), W("y")}));
    CLoaderHandle loader(W("twice.dat"));
    EXPECT_NE(0u, loader->Load(0));
    EXPECT_NE(0u, loader->Load(0));
    // Load appends to the list and does not drop duplicates; a host that wants a fresh table has
    // to empty the list first.
    EXPECT_EQ((std::vector<WString>{W("x"), W("y"), W("x"), W("y")}), Strings(*loader.Get()));
}

TEST_F(LoadersTest, SaveReturnsTheCallersValue) {
    // A successful save returns 0 here because nParam is 0, so only the bytes in the file prove
    // that it was written.
    EXPECT_EQ(0u, SaveStrings(W("zero.txt"), {W("written")}, 0));
    EXPECT_EQ(TableBytes({W("written")}, false), m_dir.Get("zero.txt"));
    EXPECT_EQ(0xCAFEu, SaveStrings(W("value.txt"), {W("a"), W("b")}, 0xCAFE));
    EXPECT_EQ(TableBytes({W("a"), W("b")}, false), m_dir.Get("value.txt"));
}

TEST_F(LoadersTest, NothingToWriteLeavesTheFileUntouched) {
    const std::string old = TableBytes({W("old")}, false);
    for (const char* name : {"keep.txt", "keep.dat"}) {
        SCOPED_TRACE(name);
        m_dir.Put(name, old);
        // The result is 0 and not the 5 passed in, since nothing was written. A list whose only
        // string is empty counts as nothing too.
        EXPECT_EQ(0u, SaveStrings(W(name), {}, 5));         // empty list
        EXPECT_EQ(0u, SaveStrings(W(name), {WString()}, 5)); // one empty string
        EXPECT_EQ(old, m_dir.Get(name));
    }
}

TEST_F(LoadersTest, FailedSaveLeavesTheOldFile) {
    const std::string old = TableBytes({W("old"), W("table")}, false);
    m_dir.Put("old.txt", old);
#ifdef _WIN32
    hook::CFailCallByName flush("FlushFileBuffers", 1, ERROR_DISK_FULL);
#else
    hook::CFailCallByName flush("fsync", 1, ENOSPC);
#endif
    EXPECT_EQ(0u, SaveStrings(W("old.txt"), {W("new")}, 3));
    EXPECT_EQ(old, m_dir.Get("old.txt"));
    EXPECT_EQ(std::vector<std::string>{"old.txt"}, m_dir.Entries());  // no temporary file left
}

TEST_F(LoadersTest, LoaderWithoutNameFailsEveryTransfer) {
    // Constructed directly, because CreateStringLoader returns null for a null name.
    CTextStringLoader text(nullptr);
    CEncodedStringLoader encoded(nullptr);
    for (CStringLoader* loader : {static_cast<CStringLoader*>(&text), static_cast<CStringLoader*>(&encoded)}) {
        // The loader needs some text: with an empty list, Save would return 0 anyway and the
        // missing name would go untested.
        CStringList* list = MakeList({W("a")});
        loader->SetStringList(list);
        delete list;
        EXPECT_EQ(0u, loader->Load(1));
        EXPECT_EQ(0u, loader->Save(1));
    }
}

TEST_F(LoadersTest, MissingFileFailsAndKeepsTheList) {
    CLoaderHandle loader(W("missing.txt"));
    // A failed load returns 0, not the 1 passed in.
    EXPECT_EQ(0u, loader->Load(1));
    EXPECT_EQ(0u, loader->GetStringCount());
}
