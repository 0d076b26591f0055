// The Windows calls each transfer variant makes: the family the version query reports picks
// the variant, each variant its name form, and each open the access, sharing, disposition and
// attributes of the transfer's table.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "temp_directory.h"
#include "transfer_descriptor.h"
#include "test_support.h"
#include "win32_api_hook.h"

namespace {


// Records which of the four variants the virtual table reached.
class CVariantProbe : public CProbeLoader {
public:
    using CProbeLoader::CProbeLoader;
    std::vector<std::string> m_calls;
    bool ReadBufferFromFileInWin95(SMemoryBufferInfo* p) override { return Note("Read95", CProbeLoader::ReadBufferFromFileInWin95(p)); }
    bool ReadBufferFromFileInWinNT(SMemoryBufferInfo* p) override { return Note("ReadNT", CProbeLoader::ReadBufferFromFileInWinNT(p)); }
    bool WriteBufferToFileInWin95(SMemoryBufferInfo* p) override { return Note("Write95", CProbeLoader::WriteBufferToFileInWin95(p)); }
    bool WriteBufferToFileInWinNT(SMemoryBufferInfo* p) override { return Note("WriteNT", CProbeLoader::WriteBufferToFileInWinNT(p)); }

private:
    bool Note(const char* pName, bool result) {
        m_calls.push_back(pName);
        return result;
    }
};

// How each open and each replace was asked for, passed on to the platform.
struct COpenRecorder {
    struct SOpen {
        std::string m_form;  // "W" or "A"
        WString m_wide;
        std::string m_narrow;
        DWORD m_access, m_share, m_disposition, m_attributes;
        bool m_bNullExtras;
    };
    std::vector<SOpen> m_opens, m_replaces;

    // The first open of the target for writing is the replace's; reads open it for reading.
    hook::Override<&api::SCalls::CreateFileW> m_openW{[this](LPCWSTR p, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sec,
                                                            DWORD d, DWORD f, HANDLE t) {
        Note({"W", reinterpret_cast<const SLWCHAR*>(p), {}, a, s, d, f, sec == nullptr && t == nullptr});
        return m_openW.Previous(p, a, s, sec, d, f, t);
    }};
    hook::Override<&api::SCalls::CreateFileA> m_openA{[this](LPCSTR p, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sec,
                                                            DWORD d, DWORD f, HANDLE t) {
        Note({"A", {}, p, a, s, d, f, sec == nullptr && t == nullptr});
        return m_openA.Previous(p, a, s, sec, d, f, t);
    }};

private:
    void Note(const SOpen& open) {
        const WString name = open.m_form == "W" ? open.m_wide : W(open.m_narrow.c_str());
        if (name.size() > 4 && name.compare(name.size() - 4, 4, W(".tmp")) == 0) return;  // the temporary
        if (open.m_access == GENERIC_READ) m_opens.push_back(open);
        else if (m_replaces.empty()) m_replaces.push_back(open);
    }
};

class Win32TransferCalls : public ::testing::Test {
protected:
    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CWorkingDirectory m_cwd{m_dir.Path()};

    void UseDirectory() { CStringLoader::SetDefaultDirectory(m_dir.Name().c_str()); }
};

}  // namespace

TEST_F(Win32TransferCalls, VersionQueryGivesThePlatformIdOrAllBitsSet) {
    DWORD askedSize = 0;
    hook::Override<&api::SCalls::GetVersionExW> version([&](LPOSVERSIONINFOW p) {
        askedSize = p->dwOSVersionInfoSize;
        return version.Previous(p);
    });
    EXPECT_EQ(platform::kPlatformNT, CStringLoader::GetOSFlatformID());  // Wine
    EXPECT_EQ(276u, askedSize);
    for (DWORD id : {0u, 1u, 2u, 3u, 7u}) {
        auto reported = hook::ReportPlatform(id);
        EXPECT_EQ(id, CStringLoader::GetOSFlatformID());
    }
    auto failing = hook::FailVersionQuery();
    EXPECT_EQ(0xFFFFFFFFu, CStringLoader::GetOSFlatformID());
}

TEST_F(Win32TransferCalls, EachPlatformIdPicksItsVariantAndNameForm) {
    struct SCase {
        const char* m_pLabel;
        DWORD m_id;
        bool m_bFail;
        const char* m_pRead;   // variant reached, null: none
        const char* m_pWrite;
        const char* m_pOpenForm;     // entry the read opened by
        const char* m_pReplaceForm;  // entry the write replaced by
        DWORD m_readShare;
    } cases[] = {
        // The 9x family crosses the name forms between reading and writing; the NT family
        // hands over the wide name both ways, so every name that loads also saves. The NT
        // family's read shares deletion, so that a save may replace the file under it; the 9x
        // family's CreateFile refuses that share.
        {"Win32s", 0, false, "Read95", "Write95", "A", "W", FILE_SHARE_READ},
        {"9x family", 1, false, "Read95", "Write95", "A", "W", FILE_SHARE_READ},
        {"NT family", 2, false, "ReadNT", "WriteNT", "W", "W", FILE_SHARE_READ | FILE_SHARE_DELETE},
        {"unknown id", 3, false, nullptr, nullptr, nullptr, nullptr, 0},
        {"failing query", 0, true, nullptr, nullptr, nullptr, nullptr, 0},
    };
    UseDirectory();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        m_dir.Put("names.txt", "old bytes");
        auto version = c.m_bFail ? hook::FailVersionQuery() : hook::ReportPlatform(c.m_id);
        COpenRecorder recorder;
        CVariantProbe loader(W("names.txt").c_str());

        CDescriptor read;
        EXPECT_EQ(c.m_pRead != nullptr, loader.ReadBufferFromFile(&read.m_info));
        CDescriptor write("new");
        EXPECT_EQ(c.m_pWrite != nullptr, loader.WriteBufferToFile(&write.m_info));

        if (c.m_pRead == nullptr) {
            EXPECT_TRUE(loader.m_calls.empty());
            EXPECT_TRUE(recorder.m_opens.empty());
            EXPECT_TRUE(recorder.m_replaces.empty());
            EXPECT_TRUE(read.Untouched());
            EXPECT_EQ("old bytes", m_dir.Get("names.txt"));
            continue;
        }
        EXPECT_EQ((std::vector<std::string>{c.m_pRead, c.m_pWrite}), loader.m_calls);
        EXPECT_EQ("old bytes", Bytes(read.m_info));
        EXPECT_EQ("new", m_dir.Get("names.txt"));
        EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());

        ASSERT_EQ(1u, recorder.m_opens.size());
        const COpenRecorder::SOpen& open = recorder.m_opens[0];
        EXPECT_EQ(c.m_pOpenForm, open.m_form);
        EXPECT_EQ(GENERIC_READ, open.m_access);
        EXPECT_EQ(c.m_readShare, open.m_share);
        EXPECT_EQ(OPEN_EXISTING, open.m_disposition);
        EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, open.m_attributes);
        EXPECT_TRUE(open.m_bNullExtras);
        ASSERT_EQ(1u, recorder.m_replaces.size());
        const COpenRecorder::SOpen& replace = recorder.m_replaces[0];
        EXPECT_EQ(c.m_pReplaceForm, replace.m_form);
        EXPECT_EQ(GENERIC_WRITE, replace.m_access);
        EXPECT_EQ(FILE_SHARE_READ | FILE_SHARE_WRITE, replace.m_share);
        EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, replace.m_attributes);
        // Both forms name the same composed path.
        const WString composed = m_dir.Name() + W("\\names.txt");
        EXPECT_EQ(composed, open.m_form == std::string("W") ? open.m_wide : W(open.m_narrow.c_str()));
        EXPECT_EQ(composed, replace.m_form == std::string("W") ? replace.m_wide : W(replace.m_narrow.c_str()));
    }
}

TEST_F(Win32TransferCalls, FailedConversionOpensNothing) {
    UseDirectory();
    m_dir.Put("names.txt", "contents");
    COpenRecorder recorder;
    auto conversion = hook::FailNth<&api::SCalls::WideCharToMultiByte>(0, ERROR_INSUFFICIENT_BUFFER);
    CProbeLoader loader(W("names.txt").c_str());
    CDescriptor descriptor;
    EXPECT_FALSE(loader.ReadBufferFromFileInWin95(&descriptor.m_info));
    EXPECT_TRUE(descriptor.Untouched());
    EXPECT_TRUE(recorder.m_opens.empty());
    EXPECT_TRUE(recorder.m_replaces.empty());
    EXPECT_EQ("contents", m_dir.Get("names.txt"));
    // The NT family's write does not convert the name.
    const unsigned nConversions = conversion.Calls();
    CDescriptor bytes("new");
    EXPECT_TRUE(loader.WriteBufferToFileInWinNT(&bytes.m_info));
    EXPECT_EQ(nConversions, conversion.Calls());
    EXPECT_EQ("new", m_dir.Get("names.txt"));
}

