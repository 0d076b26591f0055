#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "platform_hook.h"
#include "temp_directory.h"
#include "test_support.h"

using platform::SCalls;
using platform::DWORD;

namespace {

std::string Bytes(const SMemoryBufferInfo& info) {
    return info.pBuffer == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(info.pBuffer), info.nSize);
}

// A descriptor that frees what a step put in it and tells whether a step touched it.
struct CDescriptor {
    uint8_t m_sentinel = 0;
    SMemoryBufferInfo m_info = {7, 99, &m_sentinel};
    CDescriptor() {}
    explicit CDescriptor(const std::string& bytes) {
        m_info.nSize = static_cast<uint32_t>(bytes.size());
        m_info.pBuffer = new uint8_t[bytes.size() + 4]();
        std::copy(bytes.begin(), bytes.end(), m_info.pBuffer);
    }
    ~CDescriptor() {
        if (m_info.pBuffer != &m_sentinel) delete[] m_info.pBuffer;
    }
    bool Untouched() const { return m_info.nParam == 7 && m_info.nSize == 99 && m_info.pBuffer == &m_sentinel; }
};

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

    hook::Override<&SCalls::CreateFileW> m_openW{[this](const SLWCHAR* p, DWORD a, DWORD s, void* sec, DWORD d, DWORD f,
                                                       platform::HANDLE t) {
        m_opens.push_back({"W", p, {}, a, s, d, f, sec == nullptr && t == nullptr});
        return m_openW.Previous(p, a, s, sec, d, f, t);
    }};
    hook::Override<&SCalls::CreateFileA> m_openA{[this](const char* p, DWORD a, DWORD s, void* sec, DWORD d, DWORD f,
                                                       platform::HANDLE t) {
        m_opens.push_back({"A", {}, p, a, s, d, f, sec == nullptr && t == nullptr});
        return m_openA.Previous(p, a, s, sec, d, f, t);
    }};
    hook::Override<&SCalls::BeginReplaceW> m_replaceW{[this](const SLWCHAR* p, DWORD a, DWORD s, DWORD f,
                                                            platform::SReplacement* r) {
        m_replaces.push_back({"W", p, {}, a, s, 0, f, true});
        return m_replaceW.Previous(p, a, s, f, r);
    }};
    hook::Override<&SCalls::BeginReplaceA> m_replaceA{[this](const char* p, DWORD a, DWORD s, DWORD f,
                                                            platform::SReplacement* r) {
        m_replaces.push_back({"A", {}, p, a, s, 0, f, true});
        return m_replaceA.Previous(p, a, s, f, r);
    }};
};

class FileTransfer : public ::testing::Test {
protected:
    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CWorkingDirectory m_cwd{m_dir.Path()};

    void UseDirectory(const std::string& relative = std::string()) {
        CStringLoader::SetDefaultDirectory(m_dir.Name(relative).c_str());
    }
};

}  // namespace

TEST_F(FileTransfer, VersionQueryGivesThePlatformIdOrAllBitsSet) {
    DWORD askedSize = 0;
    hook::Override<&SCalls::GetVersionExW> version([&](platform::SOsVersionInfo* p) {
        askedSize = p->dwOSVersionInfoSize;
        return version.Previous(p);
    });
    EXPECT_EQ(platform::kPlatformNT, CStringLoader::GetOSFlatformID());  // POSIX, and Windows under Wine
    EXPECT_EQ(276u, askedSize);
    for (DWORD id : {0u, 1u, 2u, 3u, 7u}) {
        auto reported = hook::ReportPlatform(id);
        EXPECT_EQ(id, CStringLoader::GetOSFlatformID());
    }
    auto failing = hook::FailVersionQuery();
    EXPECT_EQ(0xFFFFFFFFu, CStringLoader::GetOSFlatformID());
}

TEST(FileTransferNames, FullPathIsADriveLetterColonAndMore) {
    struct SCase {
        const char* m_pName;
        bool m_bFull;
    } cases[] = {
        {"", false},      {"C", false},        {"C:", false},          {"C:x", true},     {"C:\\x", true},
        {"1:x", true},    {"ab:c", false},     {"\\names.txt", false}, {"\\\\srv\\share\\x", false},
        {"names.txt", false},
    };
    for (const SCase& c : cases) EXPECT_EQ(c.m_bFull, CStringLoader::IsFileNameContainFullPath(W(c.m_pName).c_str())) << c.m_pName;
    EXPECT_FALSE(CStringLoader::IsFileNameContainFullPath(nullptr));
}

namespace {

// A name of exactly nUnits units below the directory: folders of 200 units, then the file.
std::string LongRelativeName(size_t nUnits) {
    std::string name;
    while (nUnits - name.size() > 201) name += std::string(200, 'd') + "\\";
    name += std::string(nUnits - name.size(), 'f');
    return name;
}

}  // namespace

TEST_F(FileTransfer, PathCompositionOpensTheFileItNames) {
    const std::string dir = "dir";
    const WString dirName = m_dir.Name(dir);
    std::string fullAt;
    const WString fullName = DriveLetterName(m_dir, "x/names.txt", &fullAt);
    // Composed paths of 511 and 512 units, terminator excluded.
    const std::string fits = LongRelativeName(511 - dirName.size() - 1);
    const std::string tooLong = fits + "f";

    enum EDirectory { kSet, kEmpty, kHeldThenCleared, kHeldThenNull, kTrailingBackslash };
    struct SCase {
        const char* m_pLabel;
        EDirectory m_directory;
        WString m_name;
        WString m_composed;    // empty: nothing is opened
        std::string m_opens;   // file read, relative to the temporary directory; empty: none
        bool m_bEverywhere;    // false: a name Windows itself refuses
    };
    const WString bs = W("\\");
    const SCase cases[] = {
        {"directory set", kSet, W("names.txt"), dirName + bs + W("names.txt"), "dir/names.txt", true},
        {"directory empty", kEmpty, W("names.txt"), W("names.txt"), "names.txt", true},
        {"held then cleared", kHeldThenCleared, W("names.txt"), W("names.txt"), "names.txt", true},
        {"held then null", kHeldThenNull, W("names.txt"), W("names.txt"), "names.txt", true},
        {"full path", kSet, fullName, fullName, fullAt, true},
        {"two-unit drive name", kSet, W("C:"), dirName + bs + W("C:"), "dir/C:", false},
        {"directory ending in a backslash", kTrailingBackslash, W("names.txt"), dirName + bs + bs + W("names.txt"),
         "dir/names.txt", true},
        {"name starting with a backslash", kSet, W("\\names.txt"), dirName + bs + bs + W("names.txt"), "dir/names.txt",
         true},
        {"511 units", kSet, W(fits.c_str()), dirName + bs + W(fits.c_str()), "dir/" + fits, false},
        {"512 units", kSet, W(tooLong.c_str()), WString(), "", true},
    };
    m_dir.Put("names.txt", "in the working directory");
    m_dir.Put("dir/names.txt", "in the default directory");
    m_dir.Put(fullAt, "by full path");
    if (kAnyNameOpens) {
        m_dir.Put("dir/C:", "named C:");
        std::string fitsPath = fits;
        std::replace(fitsPath.begin(), fitsPath.end(), '\\', '/');
        m_dir.Put("dir/" + fitsPath, "long name");
    }

    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        switch (c.m_directory) {
        case kSet: CStringLoader::SetDefaultDirectory(dirName.c_str()); break;
        case kEmpty: CStringLoader::SetDefaultDirectory(W("").c_str()); break;
        case kHeldThenCleared:
            CStringLoader::SetDefaultDirectory(dirName.c_str());
            CStringLoader::SetDefaultDirectory(W("").c_str());
            break;
        case kHeldThenNull:
            CStringLoader::SetDefaultDirectory(dirName.c_str());
            CStringLoader::SetDefaultDirectory(nullptr);
            break;
        case kTrailingBackslash: CStringLoader::SetDefaultDirectory((dirName + bs).c_str()); break;
        }
        COpenRecorder recorder;
        CProbeLoader loader(c.m_name.c_str());
        CDescriptor descriptor;
        const bool bRead = loader.ReadBufferFromFileInWinNT(&descriptor.m_info);
        if (c.m_composed.empty()) {
            EXPECT_FALSE(bRead);
            EXPECT_FALSE(loader.ReadBufferFromFileInWin95(&descriptor.m_info));
            EXPECT_TRUE(recorder.m_opens.empty());
            EXPECT_TRUE(descriptor.Untouched());
            continue;
        }
        // The narrow form of the same path fits its 512 bytes, 511 units included.
        CDescriptor narrow;
        const bool bNarrowRead = loader.ReadBufferFromFileInWin95(&narrow.m_info);
        ASSERT_EQ(2u, recorder.m_opens.size());
        EXPECT_EQ(c.m_composed, recorder.m_opens[0].m_wide);
        EXPECT_EQ(c.m_composed, W(recorder.m_opens[1].m_narrow.c_str()));
        EXPECT_EQ(bRead, bNarrowRead);
        if (!c.m_bEverywhere && !kAnyNameOpens) continue;
        ASSERT_TRUE(bRead);
        std::string opens = c.m_opens;
        std::replace(opens.begin(), opens.end(), '\\', '/');
        EXPECT_EQ(m_dir.Get(opens), Bytes(descriptor.m_info));
    }
}

TEST_F(FileTransfer, EachPlatformIdPicksItsVariantAndNameForm) {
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
        {"Win32s", 0, false, "Read95", "Write95", "A", "W", platform::kFileShareRead},
        {"9x family", 1, false, "Read95", "Write95", "A", "W", platform::kFileShareRead},
        {"NT family", 2, false, "ReadNT", "WriteNT", "W", "W", platform::kFileShareRead | platform::kFileShareDelete},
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
        EXPECT_EQ(platform::kGenericRead, open.m_access);
        EXPECT_EQ(c.m_readShare, open.m_share);
        EXPECT_EQ(platform::kOpenExisting, open.m_disposition);
        EXPECT_EQ(platform::kFileAttributeNormal, open.m_attributes);
        EXPECT_TRUE(open.m_bNullExtras);
        ASSERT_EQ(1u, recorder.m_replaces.size());
        const COpenRecorder::SOpen& replace = recorder.m_replaces[0];
        EXPECT_EQ(c.m_pReplaceForm, replace.m_form);
        EXPECT_EQ(platform::kGenericWrite, replace.m_access);
        EXPECT_EQ(platform::kFileShareRead | platform::kFileShareWrite, replace.m_share);
        EXPECT_EQ(platform::kFileAttributeNormal, replace.m_attributes);
        // Both forms name the same composed path.
        const WString composed = m_dir.Name() + W("\\names.txt");
        EXPECT_EQ(composed, open.m_form == std::string("W") ? open.m_wide : W(open.m_narrow.c_str()));
        EXPECT_EQ(composed, replace.m_form == std::string("W") ? replace.m_wide : W(replace.m_narrow.c_str()));
    }
}

namespace {

// Each read variant, then each write variant, by its platform id.
struct SVariant {
    const char* m_pLabel;
    bool (CProbeLoader::*m_pRead)(SMemoryBufferInfo*);
    bool (CProbeLoader::*m_pWrite)(SMemoryBufferInfo*);
};
const SVariant kVariants[] = {
    {"9x variants", &CProbeLoader::ReadBufferFromFileInWin95, &CProbeLoader::WriteBufferToFileInWin95},
    {"NT variants", &CProbeLoader::ReadBufferFromFileInWinNT, &CProbeLoader::WriteBufferToFileInWinNT},
};

}  // namespace

TEST_F(FileTransfer, ReadFillsAZeroPaddedBuffer) {
    UseDirectory();
    m_dir.Put("five.txt", "12345");
    for (const SVariant& v : kVariants) {
        SCOPED_TRACE(v.m_pLabel);
        CProbeLoader loader(W("five.txt").c_str());
        SMemoryBufferInfo info = {3, 0, nullptr};
        ASSERT_TRUE((loader.*v.m_pRead)(&info));
        EXPECT_EQ(3u, info.nParam);
        ASSERT_EQ(5u, info.nSize);
        // Five bytes take a buffer of twelve: eight rounded, four more, the rest all zero.
        EXPECT_EQ(std::string("12345\0\0\0\0\0\0\0", 12), std::string(reinterpret_cast<char*>(info.pBuffer), 12));
        delete[] info.pBuffer;
    }
}

TEST_F(FileTransfer, UnreadableFilesLeaveTheDescriptorUnchanged) {
    UseDirectory();
    m_dir.Put("empty.txt", "");
    fs::create_directory(m_dir / "folder");
    struct SCase {
        const char* m_pName;
        DWORD m_error;
    } cases[] = {
        {"empty.txt", platform::kErrorSuccess},
        {"missing.txt", platform::kErrorFileNotFound},
        {"folder", platform::kErrorAccessDenied},
    };
    for (const SVariant& v : kVariants) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(v.m_pLabel) + ": " + c.m_pName);
            CProbeLoader loader(W(c.m_pName).c_str());
            CDescriptor descriptor;
            auto read = hook::Override<&SCalls::ReadFile>([](platform::HANDLE, void*, DWORD, DWORD*, void*) { return 0; });
            platform::SetLastError(0xBAD);
            EXPECT_FALSE((loader.*v.m_pRead)(&descriptor.m_info));
            EXPECT_TRUE(descriptor.Untouched());
            EXPECT_EQ(0u, read.Calls());
            EXPECT_EQ(c.m_error, platform::GetLastError());
        }
    }
}

TEST_F(FileTransfer, WriteReplacesTheWholeFileOrCreatesIt) {
    UseDirectory();
    for (const SVariant& v : kVariants) {
        SCOPED_TRACE(v.m_pLabel);
        m_dir.Put("long.txt", std::string(1000, 'x'));
        CProbeLoader longer(W("long.txt").c_str());
        CDescriptor bytes("short");
        EXPECT_TRUE((longer.*v.m_pWrite)(&bytes.m_info));
        EXPECT_EQ("short", m_dir.Get("long.txt"));
        EXPECT_EQ(7u, bytes.m_info.nParam);  // a write leaves the descriptor as it was
        EXPECT_EQ(5u, bytes.m_info.nSize);

        CProbeLoader fresh(W("new.txt").c_str());
        EXPECT_TRUE((fresh.*v.m_pWrite)(&bytes.m_info));
        EXPECT_EQ("short", m_dir.Get("new.txt"));
        EXPECT_EQ((std::vector<std::string>{"long.txt", "new.txt"}), m_dir.Entries());
        fs::remove(m_dir / "new.txt");
    }
}

TEST_F(FileTransfer, FailedReplaceKeepsTheOldFileAndLeavesNoTemporary) {
    UseDirectory();
    struct SCase {
        const char* m_pEntry;
        DWORD m_error;
    } cases[] = {
        {"BeginReplaceW", platform::kErrorSharingViolation}, {"BeginReplaceA", platform::kErrorAccessDenied},
        {"WriteFile", platform::kErrorDiskFull},             {"FlushFileBuffers", platform::kErrorWriteFault},
        {"CloseHandle", platform::kErrorWriteFault},         {"MoveReplacement", platform::kErrorAccessDenied},
    };
    for (const SVariant& v : kVariants) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(v.m_pLabel) + ": " + c.m_pEntry);
            m_dir.Put("names.txt", "old contents, longer than the new");
            CProbeLoader loader(W("names.txt").c_str());
            CDescriptor bytes("new");
            hook::CFailNthByName fault(c.m_pEntry, 1, c.m_error);
            hook::Override<&SCalls::FlushFileBuffers> flush;
            const bool bWritten = (loader.*v.m_pWrite)(&bytes.m_info);
            if (fault.Calls() == 0) {  // the other variant's name form
                EXPECT_TRUE(bWritten);
                continue;
            }
            EXPECT_FALSE(bWritten);
            EXPECT_EQ(c.m_error, platform::GetLastError());
            EXPECT_EQ("old contents, longer than the new", m_dir.Get("names.txt"));
            EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
            EXPECT_LE(flush.Calls(), 1u);  // a failed flush is never retried
        }
    }
}

TEST_F(FileTransfer, ShortTransfersFail) {
    UseDirectory();
    m_dir.Put("names.txt", "old contents");
    for (const SVariant& v : kVariants) {
        SCOPED_TRACE(v.m_pLabel);
        CProbeLoader loader(W("names.txt").c_str());
        {
            auto shortWrite = hook::ShortNth<&SCalls::WriteFile>(1, 1);
            CDescriptor bytes("new contents");
            EXPECT_FALSE((loader.*v.m_pWrite)(&bytes.m_info));
            EXPECT_EQ("old contents", m_dir.Get("names.txt"));
            EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
        }
        {
            auto shortRead = hook::ShortNth<&SCalls::ReadFile>(1, 3);
            SMemoryBufferInfo info = {0, 0, nullptr};
            EXPECT_FALSE((loader.*v.m_pRead)(&info));
            // The buffer was allocated before the read: it is the caller's to free.
            EXPECT_EQ(12u, info.nSize);
            ASSERT_NE(nullptr, info.pBuffer);
            delete[] info.pBuffer;
        }
    }
}

TEST_F(FileTransfer, AShortReadLeavesZerosPastWhatItRead) {
    UseDirectory();
    m_dir.Put("names.txt", std::string(5000, 'x'));
    CProbeLoader loader(W("names.txt").c_str());
    for (const SVariant& v : kVariants) {
        SCOPED_TRACE(v.m_pLabel);
        // Memory the allocator has handed out before, all ones, where the buffer will likely be.
        std::vector<uint8_t*> used;
        for (int i = 0; i < 8; ++i) used.push_back(new uint8_t[5004]);
        for (uint8_t* p : used) {
            std::memset(p, 0xFF, 5004);
            delete[] p;
        }
        auto shortRead = hook::ShortNth<&SCalls::ReadFile>(1, 1000);
        SMemoryBufferInfo info = {0, 0, nullptr};
        EXPECT_FALSE((loader.*v.m_pRead)(&info));
        ASSERT_NE(nullptr, info.pBuffer);
        EXPECT_EQ(std::string(4000, 'x') + std::string(1004, '\0'),
                  std::string(reinterpret_cast<const char*>(info.pBuffer), 5004));
        delete[] info.pBuffer;
    }
}

TEST_F(FileTransfer, FailedReadStepsAreReported) {
    UseDirectory();
    m_dir.Put("names.txt", "contents");
    struct SCase {
        const char* m_pEntry;
        DWORD m_error;
        bool m_bAllocated;  // the failure comes after the buffer was set
    } cases[] = {
        {"WideCharToMultiByte", platform::kErrorInsufficientBuffer, false},
        {"CreateFileA", platform::kErrorSharingViolation, false},
        {"CreateFileW", platform::kErrorSharingViolation, false},
        {"GetFileSize", platform::kErrorInvalidHandle, false},
        {"ReadFile", platform::kErrorReadFault, true},
    };
    for (const SVariant& v : kVariants) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(v.m_pLabel) + ": " + c.m_pEntry);
            CProbeLoader loader(W("names.txt").c_str());
            CDescriptor descriptor;
            hook::Override<&SCalls::CloseHandle> closes;
            hook::CFailNthByName fault(c.m_pEntry, 1, c.m_error);
            const bool bRead = (loader.*v.m_pRead)(&descriptor.m_info);
            if (fault.Calls() == 0) {  // the other variant's name form or conversion
                EXPECT_TRUE(bRead);
                continue;
            }
            EXPECT_FALSE(bRead);
            EXPECT_EQ(c.m_error, platform::GetLastError());
            EXPECT_EQ(c.m_bAllocated, !descriptor.Untouched());
            // Whatever was opened is closed once.
            const bool bOpened = std::string(c.m_pEntry) == "GetFileSize" || c.m_bAllocated;
            EXPECT_EQ(bOpened ? 1u : 0u, closes.Calls());
        }
    }
}

TEST_F(FileTransfer, FailedConversionOpensNothing) {
    UseDirectory();
    m_dir.Put("names.txt", "contents");
    COpenRecorder recorder;
    auto conversion = hook::FailNth<&SCalls::WideCharToMultiByte>(0, platform::kErrorInsufficientBuffer);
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

TEST_F(FileTransfer, DirectoryFlushIsBestEffort) {
    UseDirectory();
    m_dir.Put("names.txt", "old");
    auto flush = hook::FailNth<&SCalls::FlushDirectory>(0, platform::kErrorNotSupported);
    CProbeLoader loader(W("names.txt").c_str());
    CDescriptor bytes("new");
    EXPECT_TRUE(loader.WriteBufferToFileInWinNT(&bytes.m_info));
    EXPECT_EQ(1u, flush.Calls());
    EXPECT_EQ("new", m_dir.Get("names.txt"));
}

TEST_F(FileTransfer, LoaderWithoutANameFailsEveryTransfer) {
    UseDirectory();
    m_dir.Put("names.txt", "contents");
    CProbeLoader nullName(nullptr);
    CProbeLoader emptyName(W("").c_str());
    CProbeLoader lostName(W("names.txt").c_str());
    delete lostName.m_pFileName;
    lostName.m_pFileName = nullptr;
    COpenRecorder recorder;
    for (CProbeLoader* pLoader : {&nullName, &emptyName, &lostName}) {
        CDescriptor descriptor;
        CDescriptor bytes("new");
        EXPECT_FALSE(pLoader->ReadBufferFromFile(&descriptor.m_info));
        EXPECT_FALSE(pLoader->ReadBufferFromFileInWin95(&descriptor.m_info));
        EXPECT_FALSE(pLoader->ReadBufferFromFileInWinNT(&descriptor.m_info));
        EXPECT_FALSE(pLoader->WriteBufferToFile(&bytes.m_info));
        EXPECT_FALSE(pLoader->WriteBufferToFileInWin95(&bytes.m_info));
        EXPECT_FALSE(pLoader->WriteBufferToFileInWinNT(&bytes.m_info));
        EXPECT_TRUE(descriptor.Untouched());
    }
    EXPECT_TRUE(recorder.m_opens.empty());
    EXPECT_TRUE(recorder.m_replaces.empty());
    EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
}
