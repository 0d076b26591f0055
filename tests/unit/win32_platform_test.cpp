// The Windows platform calls themselves, on the family the system reports (NT under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "call_table_checks.h"
#include "platform/platform.h"
#include "platform/win32_api.h"
#include "platform/win32_unicode_layer.h"
#include "test_thread.h"
#include "win32_scratch_directory.h"

namespace {

const platform::DWORD kWriteShare = platform::kFileShareRead | platform::kFileShareWrite;

std::wstring TemporaryRoot() {
    wchar_t aPath[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, aPath);
    std::wstring path(aPath, length);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

bool WriteThroughTable(HANDLE hFile, const std::string& bytes) {
    platform::DWORD written = 0;
    return platform::DefaultWriteFile(hFile, bytes.data(), static_cast<platform::DWORD>(bytes.size()),
                                      &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

// Drive-letter paths with backslashes on two drives: the working directory (Z: under Wine) and
// the temporary directory (C:). Written through the wide open, read back through the narrow one.
TEST(Win32Files, DriveLetterAndBackslashPathsOpenForReal) {
    for (const std::wstring& root : {std::wstring(), TemporaryRoot()}) {
        CScratchDirectory scratch;
        const std::wstring base = root.empty() ? scratch.Path() : root;
        ASSERT_EQ(L':', base[1]);
        const std::wstring directory = base + L"\\sl-sub-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        const std::wstring path = directory + L"\\data.bin";
        SCOPED_TRACE(Narrow(path));

        HANDLE hWrite = platform::DefaultCreateFileW(path.c_str(), platform::kGenericWrite, kWriteShare,
                                                     nullptr, platform::kCreateAlways,
                                                     platform::kFileAttributeNormal, nullptr);
        ASSERT_NE(platform::InvalidHandle(), hWrite);
        EXPECT_TRUE(WriteThroughTable(hWrite, "hello"));
        EXPECT_TRUE(platform::DefaultFlushFileBuffers(hWrite));
        EXPECT_TRUE(platform::DefaultCloseHandle(hWrite));

        HANDLE hRead = platform::DefaultCreateFileA(Narrow(path).c_str(), platform::kGenericRead,
                                                    platform::kFileShareRead, nullptr,
                                                    platform::kOpenExisting,
                                                    platform::kFileAttributeNormal, nullptr);
        ASSERT_NE(platform::InvalidHandle(), hRead);
        platform::DWORD high = 0xDEADu;
        EXPECT_EQ(5u, platform::DefaultGetFileSize(hRead, &high));
        EXPECT_EQ(0u, high);
        char aBuffer[8] = {0};
        platform::DWORD read = 0;
        EXPECT_TRUE(platform::DefaultReadFile(hRead, aBuffer, sizeof(aBuffer), &read, nullptr));
        EXPECT_EQ(5u, read);
        EXPECT_STREQ("hello", aBuffer);
        EXPECT_TRUE(platform::DefaultCloseHandle(hRead));

        DeleteFileW(path.c_str());
        RemoveDirectoryW(directory.c_str());
    }
}

TEST(Win32Files, FailuresReportTheSystemsLastError) {
    CScratchDirectory scratch;
    struct Case {
        std::wstring path;
        platform::DWORD error;
    } cases[] = {
        {scratch.File(L"missing.txt"), platform::kErrorFileNotFound},
        {scratch.File(L"no-such-directory\\missing.txt"), platform::kErrorPathNotFound},
    };
    for (const Case& c : cases) {
        platform::SetLastError(0);
        EXPECT_EQ(platform::InvalidHandle(),
                  platform::DefaultCreateFileW(c.path.c_str(), platform::kGenericRead,
                                               platform::kFileShareRead, nullptr,
                                               platform::kOpenExisting,
                                               platform::kFileAttributeNormal, nullptr));
        EXPECT_EQ(c.error, platform::GetLastError());
        platform::SetLastError(0);
        EXPECT_EQ(platform::InvalidHandle(),
                  platform::DefaultCreateFileA(Narrow(c.path).c_str(), platform::kGenericRead,
                                               platform::kFileShareRead, nullptr,
                                               platform::kOpenExisting,
                                               platform::kFileAttributeNormal, nullptr));
        EXPECT_EQ(c.error, platform::GetLastError());
    }
    platform::SetLastError(platform::kErrorDiskFull);
    EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), ::GetLastError());
}

// A unit the ANSI code page cannot hold becomes its default character, which no file name
// may contain: the narrow open fails and creates nothing.
TEST(Win32Files, NameOutsideTheAnsiCodePageDoesNotOpenOnTheNarrowPath) {
    CScratchDirectory scratch;
    const std::wstring path = scratch.File(L"rune-\x16A0.txt");
    char aNarrow[MAX_PATH];
    BOOL usedDefault = FALSE;
    ASSERT_GT(platform::DefaultWideCharToMultiByte(platform::kCodePageAnsi, platform::kNoBestFitChars,
                                                   path.c_str(), -1, aNarrow, sizeof(aNarrow),
                                                   nullptr, &usedDefault),
              0);
    EXPECT_TRUE(usedDefault);
    EXPECT_NE(nullptr, std::strchr(aNarrow, '?'));

    EXPECT_EQ(platform::InvalidHandle(),
              platform::DefaultCreateFileA(aNarrow, platform::kGenericWrite, kWriteShare, nullptr,
                                           platform::kCreateAlways, platform::kFileAttributeNormal,
                                           nullptr));
    EXPECT_EQ(platform::kErrorInvalidName, platform::GetLastError());
    platform::SReplacement replacement;
    EXPECT_FALSE(platform::DefaultBeginReplaceA(aNarrow, platform::kGenericWrite, kWriteShare,
                                                platform::kFileAttributeNormal, &replacement));
    EXPECT_TRUE(scratch.Entries().empty());

    // The wide name reaches the file.
    HANDLE hFile = platform::DefaultCreateFileW(path.c_str(), platform::kGenericWrite, kWriteShare,
                                                nullptr, platform::kCreateAlways,
                                                platform::kFileAttributeNormal, nullptr);
    ASSERT_NE(platform::InvalidHandle(), hFile);
    platform::DefaultCloseHandle(hFile);
    EXPECT_EQ(std::vector<std::wstring>{L"rune-\x16A0.txt"}, scratch.Entries());
}

TEST(Win32UnicodeLayer, NtFamilyUsesKernel32FromEveryThread) {
    platform::win32::test::Reset();
    std::atomic<bool> go{false};
    std::atomic<int> nt{0};
    std::vector<TestThread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            while (!go.load()) YieldThread();
            platform::SOsVersionInfo info = {};
            info.dwOSVersionInfoSize = sizeof(info);
            if (platform::DefaultGetVersionExW(&info) && info.dwPlatformId == platform::kPlatformNT) ++nt;
        });
    }
    go = true;
    for (TestThread& t : threads) t.join();
    EXPECT_EQ(8, nt.load());
    EXPECT_EQ(nullptr, platform::win32::test::LoadedLayer());
    EXPECT_EQ(reinterpret_cast<void*>(&::CreateFileW),
              reinterpret_cast<void*>(platform::win32::ResolvedCreateFileW()));
}

namespace {

struct ReplaceNames {
    const char* m_pLabel;
    bool m_bWide;
};

class Win32Replace : public ::testing::TestWithParam<ReplaceNames> {
protected:
    BOOL Begin(const std::wstring& target, platform::SReplacement* pReplacement) {
        if (GetParam().m_bWide) {
            return platform::DefaultBeginReplaceW(target.c_str(), platform::kGenericWrite, kWriteShare,
                                                  platform::kFileAttributeNormal, pReplacement);
        }
        return platform::DefaultBeginReplaceA(Narrow(target).c_str(), platform::kGenericWrite,
                                              kWriteShare, platform::kFileAttributeNormal,
                                              pReplacement);
    }

    // Begin, write, close, move: what a save does.
    bool Replace(const std::wstring& target, const std::string& bytes) {
        platform::SReplacement replacement;
        if (!Begin(target, &replacement)) return false;
        bool ok = WriteThroughTable(replacement.hFile, bytes);
        ok = platform::DefaultFlushFileBuffers(replacement.hFile) && ok;
        platform::DefaultCloseHandle(replacement.hFile);
        ok = ok && platform::DefaultMoveReplacement(&replacement) &&
             platform::DefaultFlushDirectory(&replacement);
        if (!ok) platform::DefaultDeleteReplacement(&replacement);
        return ok;
    }

    CScratchDirectory m_scratch;
};

}  // namespace

TEST_P(Win32Replace, CreatesOrReplacesTheWholeFile) {
    const std::wstring target = m_scratch.File(L"names.txt");
    ASSERT_TRUE(Replace(target, "first, longer content"));
    EXPECT_EQ("first, longer content", ReadWholeFile(target));
    ASSERT_TRUE(Replace(target, "second"));
    EXPECT_EQ("second", ReadWholeFile(target));
    EXPECT_EQ(std::vector<std::wstring>{L"names.txt"}, m_scratch.Entries());
}

TEST_P(Win32Replace, TemporarySiblingIsNewAndDeletedOnRequest) {
    const std::wstring target = m_scratch.File(L"names.txt");
    ASSERT_TRUE(WriteWholeFile(target, "old"));
    platform::SReplacement first;
    platform::SReplacement second;
    ASSERT_TRUE(Begin(target, &first));
    ASSERT_TRUE(Begin(target, &second));
    EXPECT_NE(platform::InvalidHandle(), first.hFile);
    EXPECT_TRUE(WriteThroughTable(first.hFile, "abandoned"));
    EXPECT_EQ(3u, m_scratch.Entries().size());
    platform::DefaultCloseHandle(first.hFile);
    platform::DefaultCloseHandle(second.hFile);
    EXPECT_TRUE(platform::DefaultDeleteReplacement(&first));
    EXPECT_TRUE(platform::DefaultDeleteReplacement(&second));
    EXPECT_EQ(std::vector<std::wstring>{L"names.txt"}, m_scratch.Entries());
    EXPECT_EQ("old", ReadWholeFile(target));
}

TEST_P(Win32Replace, RefusesTargetsTheWriteCouldNotOpen) {
    const std::wstring directory = m_scratch.Directory(L"folder.txt");
    const std::wstring readOnly = m_scratch.File(L"read-only.txt");
    const std::wstring locked = m_scratch.File(L"locked.txt");
    ASSERT_TRUE(WriteWholeFile(readOnly, "keep"));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteWholeFile(locked, "keep"));
    HANDLE hLock = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);

    struct Case {
        std::wstring target;
        platform::DWORD error;
    } cases[] = {
        {directory, platform::kErrorAccessDenied},
        {readOnly, platform::kErrorAccessDenied},
        {locked, platform::kErrorSharingViolation},
        {m_scratch.File(L"missing\\names.txt"), platform::kErrorPathNotFound},
        {L"NUL", ERROR_BAD_DEVICE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.target));
        platform::SReplacement replacement;
        platform::SetLastError(0);
        EXPECT_FALSE(Begin(c.target, &replacement));
        EXPECT_EQ(c.error, platform::GetLastError());
        EXPECT_EQ(platform::InvalidHandle(), replacement.hFile);
    }
    CloseHandle(hLock);
    EXPECT_EQ((std::vector<std::wstring>{L"folder.txt", L"locked.txt", L"read-only.txt"}),
              m_scratch.Entries());
    EXPECT_TRUE(m_scratch.Entries(L"folder.txt").empty());
    EXPECT_EQ("keep", ReadWholeFile(readOnly));
    EXPECT_EQ("keep", ReadWholeFile(locked));
}

INSTANTIATE_TEST_SUITE_P(NameForms, Win32Replace,
                         ::testing::Values(ReplaceNames{"Wide", true}, ReplaceNames{"Narrow", false}),
                         [](const ::testing::TestParamInfo<ReplaceNames>& info) {
                             return std::string(info.param.m_pLabel);
                         });

namespace {
::DWORD TickNothing() { return 0; }
BOOL DeleteNothing(LPCWSTR) { return TRUE; }
}  // namespace

TEST(Win32ApiCallTable, ReplacesAndRestoresByNameAndRefusesUnknownNames) {
    namespace api = platform::win32::api;
    ExpectTableMachinery(api::Table(), &api::SCalls::GetTickCount, &TickNothing, &DeleteNothing, &api::Restore,
                         &api::RestoreAll);
}
