// Damaged and hostile files given to Load: each has its defined result, and a failed load
// leaves the list as it was. (Three bytes, the mark alone, separators only and a zero unit
// first are in the loader tests.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "posix_test_support.h"
#include "table_support.h"
#include "temp_directory.h"

namespace {

// Writes damaged, unreadable and oddly named files into a temporary directory and checks what Load
// makes of them. Units builds contents with the low byte of a unit first, and Encoded turns them
// into the second file form. The fixture makes the temporary directory the default one, so tests
// pass bare names. Its Load helper starts from a list holding "kept", which shows whether a load
// appended or left the list alone.
std::string Units(std::initializer_list<unsigned> units) {
    std::string out;
    for (unsigned unit : units) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

// XORs the whole contents, mark included, with the loader's key, so one table of damaged contents
// serves both forms.
std::string Encoded(std::string bytes, bool bEncoded) {
    if (bEncoded) {
        for (char& byte : bytes) byte = static_cast<char>(byte ^ CEncodedStringLoader::kKey);
    }
    return bytes;
}

class BadInput : public ::testing::Test {
protected:
    void SetUp() override { CStringLoader::SetDefaultDirectory(m_dir.Name().c_str()); }

    // Loads into a list that holds "kept"; returns Load's result and the strings after it.
    static uint32_t Load(const std::string& name, std::vector<WString>* pStrings) {
        CLoaderHandle loader(W(name.c_str()));
        loader.SetStrings({W("kept")});
        const uint32_t result = loader->Load(1);
        *pStrings = Strings(*loader.Get());
        return result;
    }

    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
};

}  // namespace

TEST_F(BadInput, DamagedContentsLoadAsDefined) {
    const std::string kMark = "\xFF\xFE";
    struct SCase {
        const char* m_pLabel;
        // Literals with a zero byte carry their length, or the string would end at that zero. The
        // UTF-8 literal is split because a, b and c are hex digits and would join the last escape.
        std::string m_bytes;           // plain form
        // Odd size keeps its last byte: 61 00 62 after the mark gives "ab", the missing high byte
        // counting as zero. Lone surrogates stay as they are, and only the space and the line
        // break part them, hence three strings.
        std::vector<WString> m_added;  // empty: Load returns 0
    } cases[] = {
        {"empty", "", {}},
        {"one byte", "\xFF", {}},
        {"two bytes, not the mark", std::string("a\0", 2), {}},
        {"odd size", kMark + std::string("a\0b", 3), {W("ab")}},
        {"no mark", Units({'a', ' ', 'b'}), {}},
        {"big-endian mark", std::string("\xFE\xFF\x00\x61", 4), {}},
        {"UTF-8 mark", "\xEF\xBB\xBF" "abc", {}},
        {"lone surrogates", kMark + Units({0xD800, ' ', 0xDC00, 'a', '\r', '\n', 0xDBFF}),
         {WString{0xD800}, WString{0xDC00, 'a'}, WString{0xDBFF}}},
        {"second mark", kMark + Units({0xFEFF, 'a'}), {WString{0xFEFF, 'a'}}},
        {"zero unit midway", kMark + Units({'a', 0, 'b'}), {W("a")}},
    };
    for (const SForm& form : kForms) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(form.m_pName) + ": " + c.m_pLabel);
            m_dir.Put(form.m_pName, Encoded(c.m_bytes, form.m_bEncoded));
            std::vector<WString> strings;
            const uint32_t result = Load(form.m_pName, &strings);
            std::vector<WString> expected = {W("kept")};
            expected.insert(expected.end(), c.m_added.begin(), c.m_added.end());
            EXPECT_EQ(c.m_added.empty(), result == 0);
            EXPECT_EQ(expected, strings);
        }
    }
}

TEST_F(BadInput, FilesThatCannotBeReadFailAndKeepTheList) {
    const std::string table = TableBytes({W("never")}, false);
    // Cut to 32 bits this size is 6, which would pass for a small file. The 1 becomes an off_t
    // before the shift because a 32-bit int can't be shifted by 32.
    const off_t kBeyondFourGiB = (off_t(1) << 32) + 6;
    struct SCase {
        const char* m_pLabel;
        std::string m_name;
        std::function<bool()> m_make;  // false: the file system cannot make it
    } cases[] = {
        {"4 GiB and more, sparse", "huge.txt",
         [&] {
             m_dir.Put("huge.txt", table);
             return ::truncate((m_dir / "huge.txt").c_str(), kBeyondFourGiB) == 0;
         }},
        {"a directory", "folder.txt", [&] { return fs::create_directory(m_dir / "folder.txt"); }},
        {"a dangling link", "dangling.txt",
         [&] {
             fs::create_symlink("nowhere.txt", m_dir / "dangling.txt");
             return true;
         }},
        {"a looping link", "loop.txt",
         [&] {
             fs::create_symlink("loop.txt", m_dir / "loop.txt");
             return true;
         }},
        {"a name past the length limit", std::string(252, 'n') + ".txt", [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        if (!c.m_make()) {
            ADD_FAILURE() << "cannot make the file";
            continue;
        }
        std::vector<WString> strings;
        EXPECT_EQ(0u, Load(c.m_name, &strings));
        EXPECT_EQ(std::vector<WString>{W("kept")}, strings);
    }
    // Nor does a save make a file whose name is past the limit.
    CLoaderHandle loader(W((std::string(252, 'n') + ".txt").c_str()));
    loader.SetStrings({W("x")});
    EXPECT_EQ(0u, loader->Save(1));
    // These four come from the cases above, so the failed save left no temporary file either.
    EXPECT_EQ((std::vector<std::string>{"dangling.txt", "folder.txt", "huge.txt", "loop.txt"}), m_dir.Entries());
}

TEST_F(BadInput, NameAtTheLengthLimitLoads) {
    const std::string name = std::string(255 - 4, 'n') + ".txt";  // one component of NAME_MAX bytes
    ASSERT_EQ(255u, name.size());
    CLoaderHandle saver(W(name.c_str()));
    saver.SetStrings({W("at"), W("the"), W("limit")});
    // A save that named its temporary file by lengthening this name would go past 255 bytes and
    // fail here.
    ASSERT_EQ(1u, saver->Save(1));
    std::vector<WString> strings;
    EXPECT_NE(0u, Load(name, &strings));
    EXPECT_EQ((std::vector<WString>{W("kept"), W("at"), W("the"), W("limit")}), strings);
    EXPECT_EQ(std::vector<std::string>{name}, m_dir.Entries());
}

TEST_F(BadInput, UnprivilegedUserLoadsNothingItMayNotRead) {
    m_dir.Put("private.txt", TableBytes({W("secret")}, false));
    ASSERT_EQ(0, ::chmod((m_dir / "private.txt").c_str(), 0600));
    m_dir.Put("closed/inside.txt", TableBytes({W("secret")}, false));
    ASSERT_EQ(0, ::chmod((m_dir / "closed/inside.txt").c_str(), 0644));
    // The mode of inside.txt lets others read it, so only its directory, which they can't search,
    // keeps it from loading; private.txt is refused by its own mode.
    ASSERT_EQ(0, ::chmod((m_dir / "closed").c_str(), 0700));
    // The user must be able to pass through the temporary directory, or both loads would fail
    // there instead.
    ASSERT_EQ(0, ::chmod(m_dir.Path().c_str(), 0755));
    for (const char* pName : {"private.txt", "closed\\inside.txt"}) {
        SCOPED_TRACE(pName);
        const int status = RunUnprivileged([&] {
            std::vector<WString> strings;
            if (Load(pName, &strings) != 0) return 1;
            if (strings != std::vector<WString>{W("kept")}) return 2;
            // EACCES tells a refusal from a missing file: if the backslash were not taken as a
            // separator, the lookup would give ENOENT and status 3.
            return errno == EACCES ? 0 : 3;
        });
        EXPECT_EQ(0, status);
    }
}
