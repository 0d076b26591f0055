#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "system_faults.h"
#include "temp_directory.h"
#include "transfer_descriptor.h"
#include "test_support.h"

namespace {

#ifdef _WIN32
// The calls each step makes on this platform, and errors they may fail with.
const char* const kReadCall = "ReadFile";
const char* const kWriteCall = "WriteFile";
const char* const kFlushCall = "FlushFileBuffers";
const char* const kCloseCall = "CloseHandle";
#else
const char* const kReadCall = "read";
const char* const kWriteCall = "write";
const char* const kFlushCall = "fsync";
const char* const kCloseCall = "close";
#endif

// Counts the calls of the one named, failing none.
struct CCallCounter : hook::CFailCallByName {
    explicit CCallCounter(const char* pName) : hook::CFailCallByName(pName, 0xFFFFFFFFu, 0) {}
};

// The path as the system is handed it: backslashes are POSIX's separators too.
WString Native(WString path) {
#ifndef _WIN32
    std::replace(path.begin(), path.end(), SLWCHAR('\\'), SLWCHAR('/'));
#endif
    return path;
}

// The test's names are ASCII: a byte is a unit.
WString Widened(const char* pNarrow) { return W(pNarrow); }


// The name each open of a file for reading was given, as the system was handed it.
struct COpenRecorder {
    std::vector<WString> m_opens;
    unsigned m_nAnyOpens = 0;  // reads, writes and directories

#ifdef _WIN32
    hook::Override<&api::SCalls::CreateFileW> m_openW{[this](LPCWSTR p, ::DWORD a, auto... rest) {
        Note(WString(reinterpret_cast<const SLWCHAR*>(p)), a == GENERIC_READ);
        return m_openW.Previous(p, a, rest...);
    }};
    hook::Override<&api::SCalls::CreateFileA> m_openA{[this](LPCSTR p, ::DWORD a, auto... rest) {
        Note(Widened(p), a == GENERIC_READ);
        return m_openA.Previous(p, a, rest...);
    }};
#else
    hook::Override<&platform::posix::SCalls::Open> m_open{[this](const char* p, int flags, mode_t mode) {
        Note(Widened(p), (flags & (O_WRONLY | O_RDWR | O_DIRECTORY)) == 0);
        return m_open.Previous(p, flags, mode);
    }};
#endif

private:
    void Note(const WString& name, bool bRead) {
        ++m_nAnyOpens;
        if (bRead) m_opens.push_back(name);
    }
};

class FileTransfer : public ::testing::Test {
protected:
    // Declaration order matters here: m_cwd needs the path of m_dir, and on destruction the
    // working directory is given up before the temporary directory, with m_reset last.
    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CWorkingDirectory m_cwd{m_dir.Path()};

    void UseDirectory(const std::string& relative = std::string()) {
        CStringLoader::SetDefaultDirectory(m_dir.Name(relative).c_str());
    }
};

}  // namespace

TEST(FileTransferFamily, TheNTFamilyOnPosixAndUnderWine) {
    EXPECT_EQ(platform::kPlatformNT, CStringLoader::GetOSFlatformID());
}

TEST(FileTransferNames, FullPathIsADriveLetterColonAndMore) {
    struct SCase {
        const char* m_pName;
        bool m_bFull;
    } cases[] = {
        {"", false},      {"C", false},        {"C:", false},          {"C:x", true},     {"C:\\x", true},
        {"1:x", true},    {"ab:c", false},     {"\\names.txt", false}, {"\\\\srv\\share\\x", false},
        {"names.txt", false},
        // The drive-letter test alone, as specified: composition takes these whole all the same.
        {"\\\\?\\C:\\x", false}, {"\\\\.\\C:\\x", false}, {"//srv/share/x", false},
    };
    for (const SCase& c : cases) EXPECT_EQ(c.m_bFull, CStringLoader::IsFileNameContainFullPath(W(c.m_pName).c_str())) << c.m_pName;
    EXPECT_FALSE(CStringLoader::IsFileNameContainFullPath(nullptr));
}

namespace {

// A name of exactly nUnits units below the directory: folders of 200 units, then the file.
std::string LongRelativeName(size_t nUnits) {
    // A folder is added only while more than 201 units are missing, so at least one is left for
    // the file name. For 450 units: two folders with their backslashes make 402, and the file gets
    // 48. No single component exceeds 201 units, which keeps each one below the usual limit of 255
    // so that only the total length is tested.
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
    const WString twoSeparators = TwoSeparatorName(m_dir, "names.txt");
    // Composed paths of 511 and 512 units, terminator excluded.
    const std::string fits = LongRelativeName(511 - dirName.size() - 1);
    const std::string tooLong = fits + "f";

    enum EDirectory { kSet, kEmpty, kHeldThenCleared, kHeldThenNull, kTrailingBackslash };
    struct SCase {
        const char* m_pLabel;
        EDirectory m_directory;
        WString m_name;
        WString m_composed;    // empty: nothing is opened
        std::string m_opens;   // file read, relative to the temporary directory; empty: none anywhere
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
        // Two separators begin a whole path: a share, a device, a name handed over as written.
        {"name starting with two separators", kSet, twoSeparators, twoSeparators, "names.txt", true},
        {"share name", kSet, W("\\\\srv\\share\\names.txt"), W("\\\\srv\\share\\names.txt"), "", false},
        {"slashes", kSet, W("//srv/share/names.txt"), W("//srv/share/names.txt"), "", false},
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
        EXPECT_EQ(Native(c.m_composed), recorder.m_opens[0]);
        EXPECT_EQ(Native(c.m_composed), recorder.m_opens[1]);
        EXPECT_EQ(bRead, bNarrowRead);
        if (c.m_opens.empty() || (!c.m_bEverywhere && !kAnyNameOpens)) continue;
        ASSERT_TRUE(bRead);
        std::string opens = c.m_opens;
        std::replace(opens.begin(), opens.end(), '\\', '/');
        EXPECT_EQ(m_dir.Get(opens), Bytes(descriptor.m_info));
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
        // A nonzero nParam shows that a read sets size and buffer but keeps this field.
        SMemoryBufferInfo info = {3, 0, nullptr};
        ASSERT_TRUE((loader.*v.m_pRead)(&info));
        EXPECT_EQ(3u, info.nParam);
        ASSERT_EQ(5u, info.nSize);
        // Five bytes take a buffer of twelve: eight rounded, four more, the rest all zero.
        EXPECT_EQ(std::string("12345\0\0\0\0\0\0\0", 12), std::string(reinterpret_cast<char*>(info.pBuffer), 12));
        // The buffer now belongs to the caller, and a plain descriptor has no destructor to free
        // it.
        delete[] info.pBuffer;
    }
}

TEST_F(FileTransfer, UnreadableFilesLeaveTheDescriptorUnchanged) {
    UseDirectory();
    m_dir.Put("empty.txt", "");
    fs::create_directory(m_dir / "folder");
    const uint32_t kBefore = 0xBAD;
    struct SCase {
        const char* m_pName;
        uint32_t m_error;
    } cases[] = {
#ifdef _WIN32
        {"empty.txt", ERROR_SUCCESS},
        {"missing.txt", ERROR_FILE_NOT_FOUND},
        {"folder", ERROR_ACCESS_DENIED},
#else
        {"empty.txt", kBefore},  // no reason of the system's: errno is left
        {"missing.txt", ENOENT},
        {"folder", EACCES},
#endif
    };
    for (const SVariant& v : kVariants) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(v.m_pLabel) + ": " + c.m_pName);
            CProbeLoader loader(W(c.m_pName).c_str());
            CDescriptor descriptor;
            hook::CFailCallByName read(kReadCall, 0, kBefore);
            hook::SetHostError(kBefore);
            EXPECT_FALSE((loader.*v.m_pRead)(&descriptor.m_info));
            EXPECT_TRUE(descriptor.Untouched());
            EXPECT_EQ(0u, read.Calls());
            EXPECT_EQ(c.m_error, hook::HostError());
        }
    }
}

TEST_F(FileTransfer, WriteReplacesTheWholeFileOrCreatesIt) {
    UseDirectory();
    for (const SVariant& v : kVariants) {
        SCOPED_TRACE(v.m_pLabel);
        // The old file is far longer than the new bytes: a save that only wrote over its beginning
        // would leave 995 of the x behind.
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
        // Removed so that the second variant also has to create the file instead of replacing it.
        fs::remove(m_dir / "new.txt");
    }
}

TEST_F(FileTransfer, FailedReplaceKeepsTheOldFileAndLeavesNoTemporary) {
    UseDirectory();
    struct SCase {
        const char* m_pCall;
        unsigned m_nth;
        uint32_t m_error;
    } cases[] = {
#ifdef _WIN32
        {"CreateFileW", 1, ERROR_ACCESS_DENIED},  // the target's check
        {"CreateFileW", 2, ERROR_ACCESS_DENIED},      // the temporary
        {"WriteFile", 1, ERROR_DISK_FULL},
        {"FlushFileBuffers", 1, ERROR_WRITE_FAULT},
        {"CloseHandle", 2, ERROR_WRITE_FAULT},  // the temporary's, after the target's check
        // A move another process's hold refuses (32 or 5) is tried again: these are not.
        {"MoveFileExW", 1, ERROR_WRITE_PROTECT},
        {"MoveFileW", 1, ERROR_WRITE_PROTECT},
#else
        {"open", 1, EACCES},  // the target, opened for writing
        {"open", 2, EACCES},  // the temporary
        {"write", 1, ENOSPC},
        {"fsync", 1, EIO},
        {"close", 2, EIO},  // the temporary's, after the old file's
        {"rename", 1, EACCES},
#endif
    };
    for (const SVariant& v : kVariants) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(v.m_pLabel) + ": " + c.m_pCall + " " + std::to_string(c.m_nth));
            m_dir.Put("names.txt", "old contents, longer than the new");
            CProbeLoader loader(W("names.txt").c_str());
            CDescriptor bytes("new");
            hook::CFailCallByName fault(c.m_pCall, c.m_nth, c.m_error);
            CCallCounter flushes(kFlushCall);
            const bool bWritten = (loader.*v.m_pWrite)(&bytes.m_info);
            if (fault.Calls() < c.m_nth) {  // a call the other family makes
                EXPECT_TRUE(bWritten);
                continue;
            }
            EXPECT_FALSE(bWritten);
            EXPECT_EQ(c.m_error, hook::HostError());
            EXPECT_EQ("old contents, longer than the new", m_dir.Get("names.txt"));
            EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
            EXPECT_LE(flushes.Calls(), 1u);  // a failed flush is never retried
        }
    }
}

namespace {

#ifdef _WIN32
// The nth read or write moves `missing` bytes fewer than asked and reports success.
auto ShortWrite(unsigned missing) { return hook::ShortNth<&api::SCalls::WriteFile>(1, missing); }
auto ShortRead(unsigned missing) { return hook::ShortNth<&api::SCalls::ReadFile>(1, missing); }
#else
// A write that makes no progress, and a file that ends `missing` bytes before its size.
auto ShortWrite(unsigned) {
    return hook::Override<&platform::posix::SCalls::Write>([](int, const void*, size_t) -> ssize_t { return 0; });
}
auto ShortRead(unsigned missing) {
    auto* pRead = platform::posix::Table().Read.m_pCurrent;
    unsigned count = 0;
    return hook::Override<&platform::posix::SCalls::Read>([=](int fd, void* p, size_t n) mutable -> ssize_t {
        return ++count == 1 ? pRead(fd, p, n > missing ? n - missing : 0) : 0;
    });
}
#endif

}  // namespace

TEST_F(FileTransfer, ShortTransfersFail) {
    UseDirectory();
    m_dir.Put("names.txt", "old contents");
    for (const SVariant& v : kVariants) {
        SCOPED_TRACE(v.m_pLabel);
        CProbeLoader loader(W("names.txt").c_str());
        {
            auto shortWrite = ShortWrite(1);
            CDescriptor bytes("new contents");
            EXPECT_FALSE((loader.*v.m_pWrite)(&bytes.m_info));
            EXPECT_EQ("old contents", m_dir.Get("names.txt"));
            EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
        }
        {
            auto shortRead = ShortRead(3);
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
        auto shortRead = ShortRead(1000);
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
        const char* m_pCall;
        uint32_t m_error;
        bool m_bOpened;     // the failure comes after the file was opened
        bool m_bAllocated;  // and after the buffer was set
    } cases[] = {
#ifdef _WIN32
        {"WideCharToMultiByte", ERROR_INSUFFICIENT_BUFFER, false, false},
        // A sharing violation is waited out: another process's hold.
        {"CreateFileA", ERROR_ACCESS_DENIED, false, false},
        {"CreateFileW", ERROR_ACCESS_DENIED, false, false},
        {"GetFileSize", ERROR_INVALID_HANDLE, true, false},
        {"ReadFile", ERROR_READ_FAULT, true, true},
#else
        {"open", EBUSY, false, false},
        {"fstat", EIO, true, false},
        {"read", EIO, true, true},
#endif
    };
    for (const SVariant& v : kVariants) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(v.m_pLabel) + ": " + c.m_pCall);
            CProbeLoader loader(W("names.txt").c_str());
            CDescriptor descriptor;
            CCallCounter closes(kCloseCall);
            hook::CFailCallByName fault(c.m_pCall, 1, c.m_error);
            const bool bRead = (loader.*v.m_pRead)(&descriptor.m_info);
            if (fault.Calls() == 0) {  // the other variant's name form or conversion
                EXPECT_TRUE(bRead);
                continue;
            }
            EXPECT_FALSE(bRead);
            EXPECT_EQ(c.m_error, hook::HostError());
            EXPECT_EQ(c.m_bAllocated, !descriptor.Untouched());
            // Whatever was opened is closed once.
            EXPECT_EQ(c.m_bOpened ? 1u : 0u, closes.Calls());
        }
    }
}

#ifndef _WIN32
TEST_F(FileTransfer, DirectoryFlushIsBestEffort) {
    UseDirectory();
    m_dir.Put("names.txt", "old");
    hook::CFailCallByName flush("fsync", 2, EINVAL);  // the file's, then its directory's
    CProbeLoader loader(W("names.txt").c_str());
    CDescriptor bytes("new");
    EXPECT_TRUE(loader.WriteBufferToFileInWinNT(&bytes.m_info));
    EXPECT_EQ(2u, flush.Calls());
    EXPECT_EQ("new", m_dir.Get("names.txt"));
}
#endif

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
    EXPECT_EQ(0u, recorder.m_nAnyOpens);
    EXPECT_EQ((std::vector<std::string>{"names.txt"}), m_dir.Entries());
}
