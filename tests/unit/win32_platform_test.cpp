// The Windows side of the platform seam on the family the system reports (NT under Wine): the
// whole-file read and replace on real paths, the outcome of each failure (its cause and its last
// error), names in the ANSI code page, the family, and the last error handed to the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "call_table_checks.h"
#include "platform/platform.h"
#include "platform/win32_api.h"
#include "platform/win32_results.h"
#include "platform/win32_support.h"
#include "platform/win32_unicode_layer.h"
#include "test_thread.h"
#include "win32_api_hook.h"
#include "win32_loader_support.h"
#include "win32_scratch_directory.h"

namespace {

using platform::EReason;

std::wstring TemporaryRoot() {
    wchar_t aPath[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, aPath);
    std::wstring path(aPath, length);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::pair<int, uint32_t> Expected(int nCause, DWORD error) { return {nCause, static_cast<uint32_t>(error)}; }
std::pair<int, uint32_t> Ok() { return Expected(SL_OK, ERROR_SUCCESS); }

const char* FormLabel(bool bWide) { return bWide ? "wide" : "narrow"; }

// A replace whose source must never be asked for its bytes.
Maker NeverAsked(bool* pAsked) {
    return [pAsked](platform::FnWritePiece*, void*) {
        *pAsked = true;
        return true;
    };
}

}  // namespace

// Drive-letter paths with backslashes on two drives: the working directory (Z: under Wine) and
// the temporary directory (C:). Replaced by each name form, read back by the other.
TEST(Win32Seam, DriveLetterAndBackslashPathsReadAndReplaceForReal) {
    for (const std::wstring& root : {std::wstring(), TemporaryRoot()}) {
        CScratchDirectory scratch;
        const std::wstring base = root.empty() ? scratch.Path() : root;
        ASSERT_EQ(L':', base[1]);
        const std::wstring directory = base + L"\\sl-sub-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        const std::wstring path = directory + L"\\data.bin";
        for (bool bWide : {true, false}) {
            SCOPED_TRACE(Narrow(path) + ", replaced by the " + FormLabel(bWide) + " name");
            const std::string bytes = bWide ? "hello, wide" : "narrow";
            ASSERT_EQ(Ok(), Outcome(ReplaceWith(CSeamName(path, bWide), bytes)));
            std::string read;
            EXPECT_EQ(Ok(), Outcome(ReadWhole(CSeamName(path, !bWide), &read)));
            EXPECT_EQ(bytes, read);
            EXPECT_EQ(bytes, ReadWholeFile(path));
        }
        EXPECT_EQ(std::vector<std::wstring>{L"data.bin"}, CScratchDirectory::EntriesOf(directory));
        DeleteFileW(path.c_str());
        RemoveDirectoryW(directory.c_str());
    }
}

// What a file that does not open gives: the system's own last error, and its cause.
TEST(Win32Seam, FailedOpensGiveTheSystemsError) {
    CScratchDirectory scratch;
    struct SCase {
        std::wstring m_path;
        bool m_bReplace;
        DWORD m_error;
    } cases[] = {
        {scratch.File(L"missing.txt"), false, ERROR_FILE_NOT_FOUND},
        {scratch.File(L"no-such-directory\\missing.txt"), false, ERROR_PATH_NOT_FOUND},
        {scratch.File(L"no-such-directory\\missing.txt"), true, ERROR_PATH_NOT_FOUND},
    };
    for (const SCase& c : cases) {
        for (bool bWide : {true, false}) {
            SCOPED_TRACE(Narrow(c.m_path) + (c.m_bReplace ? ", replaced" : ", read") + " by the " + FormLabel(bWide) +
                         " name");
            const CSeamName name(c.m_path, bWide);
            if (c.m_bReplace) {
                bool bAsked = false;
                EXPECT_EQ(Expected(SL_NOT_FOUND, c.m_error), Outcome(ReplaceBy(name, NeverAsked(&bAsked))));
                EXPECT_FALSE(bAsked);
            } else {
                SMemoryBufferInfo info = {7, 99, nullptr};
                EXPECT_EQ(Expected(SL_NOT_FOUND, c.m_error), Outcome(platform::ReadWholeFile(name, &info)));
                EXPECT_EQ(7u, info.nParam);
                EXPECT_EQ(99u, info.nSize);
                EXPECT_EQ(nullptr, info.pBuffer);
            }
        }
    }
    EXPECT_TRUE(scratch.Entries().empty());
}

// The read's own outcomes once the file is open: each with its cause and the error behind it, the
// buffer left alone before it is allocated and zero past what a failed read filled.
TEST(Win32Seam, ReadOutcomes) {
    CScratchDirectory scratch;
    typedef std::function<hook::COverrideBase*()> Fault;
    // The size the system reports, not a file that large on disk.
    auto reportSize = [](DWORD high, DWORD low) -> Fault {
        return [=]() -> hook::COverrideBase* {
            return new hook::Override<&api::SCalls::GetFileSize>([=](HANDLE, LPDWORD pHigh) -> DWORD {
                *pHigh = high;
                ::SetLastError(NO_ERROR);
                return low;
            });
        };
    };
    struct SCase {
        const char* m_pLabel;
        std::string m_bytes;
        Fault m_fault;
        int m_nCause;
        DWORD m_error;
        const char* m_pLeft;  // what the buffer holds; null: no buffer was set
    } cases[] = {
        {"the whole file", "abcdef", nullptr, SL_OK, ERROR_SUCCESS, "abcdef"},
        // An empty file is no table, and no error of the system's.
        {"empty", "", nullptr, SL_NOT_A_TABLE, ERROR_SUCCESS, nullptr},
        {"4 GiB or more", "abcdef", reportSize(1, 6), SL_TOO_LARGE, ERROR_FILE_TOO_LARGE, nullptr},
        {"more than a buffer holds", "abcdef", reportSize(0, 0xFFFFFFF9u), SL_TOO_LARGE, ERROR_FILE_TOO_LARGE, nullptr},
        // INVALID_FILE_SIZE without an error is a size, not a failure.
        {"a size of all ones", "abcdef", reportSize(0, INVALID_FILE_SIZE), SL_TOO_LARGE, ERROR_FILE_TOO_LARGE, nullptr},
        {"the size query fails", "abcdef",
         [] { return new auto(hook::FailNth<&api::SCalls::GetFileSize>(1, ERROR_NOT_READY)); }, SL_IO_ERROR,
         ERROR_NOT_READY, nullptr},
        {"a short read", "abcdef", [] { return new auto(hook::ShortNth<&api::SCalls::ReadFile>(1, 2)); }, SL_IO_ERROR,
         ERROR_READ_FAULT, "abcd\0\0"},
        {"a failed read", "abcdef",
         [] { return new auto(hook::FailNth<&api::SCalls::ReadFile>(1, ERROR_LOCK_VIOLATION)); }, SL_IN_USE,
         ERROR_LOCK_VIOLATION, "\0\0\0\0\0\0"},
    };
    const std::wstring path = scratch.File(L"names.txt");
    for (const SCase& c : cases) {
        for (bool bWide : {true, false}) {
            SCOPED_TRACE(std::string(c.m_pLabel) + ", " + FormLabel(bWide));
            ASSERT_TRUE(WriteWholeFile(path, c.m_bytes));
            std::unique_ptr<hook::COverrideBase> pFault(c.m_fault ? c.m_fault() : nullptr);
            hook::Override<&api::SCalls::CloseHandle> closes;
            SMemoryBufferInfo info = {7, 99, nullptr};
            EXPECT_EQ(Expected(c.m_nCause, c.m_error),
                      Outcome(platform::ReadWholeFile(CSeamName(path, bWide), &info)));
            EXPECT_EQ(1u, closes.Calls());
            EXPECT_EQ(7u, info.nParam);
            if (c.m_pLeft == nullptr) {
                EXPECT_EQ(99u, info.nSize);
                EXPECT_EQ(nullptr, info.pBuffer);
                continue;
            }
            ASSERT_NE(nullptr, info.pBuffer);
            EXPECT_EQ(std::string(c.m_pLeft, c.m_bytes.size()),
                      std::string(reinterpret_cast<const char*>(info.pBuffer), info.nSize));
            delete[] info.pBuffer;
        }
    }
}

// A unit the ANSI code page cannot hold becomes its default character, which no file name may
// contain: the narrow name is refused, and by it the replace and the read both fail and create
// nothing.
TEST(Win32Seam, NameOutsideTheAnsiCodePageDoesNotOpenByTheNarrowName) {
    CScratchDirectory scratch;
    const std::wstring path = scratch.File(L"rune-\x16A0.txt");
    char aNarrow[platform::kNarrowPathBytes];
    ASSERT_EQ(Expected(SL_INVALID_NAME, ERROR_NO_UNICODE_TRANSLATION),
              Outcome(platform::NarrowPath(reinterpret_cast<const SLWCHAR*>(path.c_str()), aNarrow)));
    EXPECT_NE(nullptr, std::strchr(aNarrow, '?'));

    const platform::STransferName narrow = {nullptr, aNarrow, platform::kPlatformNT};
    bool bAsked = false;
    EXPECT_EQ(Expected(SL_INVALID_NAME, ERROR_INVALID_NAME),
              Outcome(ReplaceBy(narrow, NeverAsked(&bAsked))));
    EXPECT_FALSE(bAsked);
    SMemoryBufferInfo info = {0, 0, nullptr};
    EXPECT_EQ(Expected(SL_INVALID_NAME, ERROR_INVALID_NAME),
              Outcome(platform::ReadWholeFile(narrow, &info)));
    EXPECT_TRUE(scratch.Entries().empty());

    // The wide name reaches the file.
    ASSERT_EQ(Ok(), Outcome(ReplaceWith(CSeamName(path, true), "rune")));
    EXPECT_EQ(std::vector<std::wstring>{L"rune-\x16A0.txt"}, scratch.Entries());
}

// The narrow name is the ANSI code page's without best-fit look-alikes (which would name another
// file); a conversion that fails or does not fit gives its own error.
TEST(Win32Seam, NarrowPathIsTheAnsiCodePagesWithoutLookAlikes) {
    UINT codePage = 0xFFFF;
    DWORD flags = 0;
    hook::Override<&api::SCalls::WideCharToMultiByte> conversion([&](UINT page, DWORD f, auto... rest) {
        codePage = page;
        flags = f;
        return conversion.Previous(page, f, rest...);
    });
    char aNarrow[platform::kNarrowPathBytes];
    // A with a macron: best fit would make it a plain A.
    const SLWCHAR kLookAlike[] = {'C', ':', '\\', 0x0100, '.', 't', 'x', 't', 0};
    ASSERT_EQ(Expected(SL_INVALID_NAME, ERROR_NO_UNICODE_TRANSLATION), Outcome(platform::NarrowPath(kLookAlike, aNarrow)));
    EXPECT_STREQ("C:\\?.txt", aNarrow);
    EXPECT_EQ(static_cast<UINT>(CP_ACP), codePage);
    EXPECT_EQ(static_cast<DWORD>(WC_NO_BEST_FIT_CHARS), flags);

    // Room for the terminator included: a name of exactly the buffer's bytes does not fit.
    const WString longest(platform::kNarrowPathBytes - 1, SLWCHAR('a'));
    EXPECT_EQ(Ok(), Outcome(platform::NarrowPath(longest.c_str(), aNarrow)));
    EXPECT_EQ(longest.size(), std::strlen(aNarrow));
    const WString tooLong(platform::kNarrowPathBytes, SLWCHAR('a'));
    EXPECT_EQ(Expected(SL_INVALID_NAME, ERROR_INSUFFICIENT_BUFFER),
              Outcome(platform::NarrowPath(tooLong.c_str(), aNarrow)));

    auto failing = hook::FailNth<&api::SCalls::WideCharToMultiByte>(1, ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(Expected(SL_INVALID_NAME, ERROR_NO_UNICODE_TRANSLATION),
              Outcome(platform::NarrowPath(W("C:\\names.txt").c_str(), aNarrow)));
}

TEST(Win32Seam, NtFamilyUsesKernel32FromEveryThread) {
    platform::win32::test::Reset();
    std::atomic<bool> go{false};
    std::atomic<int> nt{0};
    std::vector<TestThread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            while (!go.load()) YieldThread();
            if (platform::PlatformId() == platform::kPlatformNT) ++nt;
        });
    }
    go = true;
    for (TestThread& t : threads) t.join();
    EXPECT_EQ(8, nt.load());
    EXPECT_EQ(nullptr, platform::win32::test::LoadedLayer());
    EXPECT_EQ(reinterpret_cast<void*>(&::CreateFileW),
              reinterpret_cast<void*>(platform::win32::ResolvedCreateFileW()));
}

// The host reads a failure's own last error; a success clears it, and so does a failure that
// has no error of the system's to give (an empty file).
TEST(Win32Seam, HostErrorIsTheFailuresLastError) {
    struct SCase {
        const char* m_pLabel;
        platform::SStatus m_status;
        DWORD m_error;
    } cases[] = {
        {"a failed call", platform::FailureOf(ERROR_SHARING_VIOLATION, EReason::kReadFault), ERROR_SHARING_VIOLATION},
        {"a reason", platform::Failure(EReason::kNoMemory), ERROR_NOT_ENOUGH_MEMORY},
        {"a success", platform::Success(), ERROR_SUCCESS},
        {"a failure without an error", platform::FailureWithout(SL_NOT_A_TABLE), ERROR_SUCCESS},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        ::SetLastError(ERROR_INVALID_DATA);
        platform::SetHostError(c.m_status);
        EXPECT_EQ(c.m_error, ::GetLastError());
    }
    ::SetLastError(ERROR_SUCCESS);
    platform::SetHostError(EReason::kNameTooLong);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), ::GetLastError());
}

// Each failure the library finds itself has the error its hosts have always read for it.
TEST(Win32Seam, EachReasonHasItsOwnError) {
    struct SCase {
        EReason m_reason;
        int m_nCause;
        DWORD m_error;
    } cases[] = {
        {EReason::kInvalidName, SL_INVALID_NAME, ERROR_INVALID_NAME},
        {EReason::kNameTooLong, SL_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE},
        {EReason::kNoMemory, SL_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY},
        {EReason::kTooLarge, SL_TOO_LARGE, ERROR_FILE_TOO_LARGE},
        {EReason::kReadFault, SL_IO_ERROR, ERROR_READ_FAULT},
        {EReason::kWriteFault, SL_IO_ERROR, ERROR_WRITE_FAULT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_error);
        const std::pair<int, uint32_t> expected = Expected(c.m_nCause, c.m_error);
        EXPECT_EQ(expected, Outcome(platform::Failure(c.m_reason)));
        // A call that failed without an error takes the reason's; one with an error keeps its own.
        EXPECT_EQ(expected, Outcome(platform::FailureOf(ERROR_SUCCESS, c.m_reason)));
        EXPECT_EQ(Expected(SL_IN_USE, ERROR_LOCK_VIOLATION),
                  Outcome(platform::FailureOf(ERROR_LOCK_VIOLATION, c.m_reason)));
    }
}

// A failed step's cause is the one table's result for its last error, the error kept with it.
TEST(Win32Seam, LastErrorsStandForTheTablesResults) {
    using platform::win32::kErrorDiskQuotaExceeded;
#define X(error, result)                                                                                    \
    EXPECT_EQ(Expected(result, error), Outcome(platform::FailureOf(error, EReason::kReadFault))) << #error; \
    EXPECT_EQ(Expected(result, error), Outcome(platform::win32::StatusOfError(error))) << #error;
    STRINGLOADER_WIN32_RESULTS(X)
#undef X
    // Any other error is an input/output error, and is kept.
    const DWORD kOthers[] = {ERROR_CRC, ERROR_IO_DEVICE, ERROR_CALL_NOT_IMPLEMENTED, ERROR_INVALID_HANDLE, 0xFFFFFFFF};
    for (DWORD error : kOthers) {
        SCOPED_TRACE(error);
        EXPECT_EQ(Expected(SL_IO_ERROR, error), Outcome(platform::win32::StatusOfError(error)));
    }
    // A call that failed and left no error.
    EXPECT_EQ(Expected(SL_IO_ERROR, ERROR_GEN_FAILURE), Outcome(platform::win32::StatusOfError(ERROR_SUCCESS)));
}

namespace {

class Win32SeamReplace : public ::testing::TestWithParam<bool> {
protected:
    bool Wide() const { return GetParam(); }

    CScratchDirectory m_scratch;
};

}  // namespace

TEST_P(Win32SeamReplace, CreatesOrReplacesTheWholeFile) {
    const std::wstring target = m_scratch.File(L"names.txt");
    const CSeamName name(target, Wide());
    ASSERT_EQ(Ok(), Outcome(ReplaceWith(name, "first, longer content")));
    EXPECT_EQ("first, longer content", ReadWholeFile(target));
    ASSERT_EQ(Ok(), Outcome(ReplaceWith(name, "second")));
    EXPECT_EQ("second", ReadWholeFile(target));
    ASSERT_EQ(Ok(), Outcome(ReplaceWith(name, "")));
    EXPECT_EQ("", ReadWholeFile(target));
    EXPECT_EQ(std::vector<std::wstring>{L"names.txt"}, m_scratch.Entries());
}

// Each replace has a temporary file of its own beside the target while it writes; a source that
// cannot make its bytes fails the replace, with no error of the system's, and its temporary goes.
TEST_P(Win32SeamReplace, TemporariesAreNewAndAFailedSourceLeavesNone) {
    const std::wstring target = m_scratch.File(L"names.txt");
    ASSERT_TRUE(WriteWholeFile(target, "old"));
    const CSeamName name(target, Wide());
    std::vector<std::wstring> inner;
    std::vector<std::wstring> outer;
    platform::SStatus innerStatus = platform::Success();
    const platform::SStatus status = ReplaceBy(name, [&](platform::FnWritePiece* pWrite, void* pWriter) {
        EXPECT_TRUE(pWrite(pWriter, reinterpret_cast<const uint8_t*>("abandoned"), 9));
        innerStatus = ReplaceBy(name, [&](platform::FnWritePiece* pInnerWrite, void* pInnerWriter) {
            EXPECT_TRUE(pInnerWrite(pInnerWriter, reinterpret_cast<const uint8_t*>("x"), 1));
            inner = m_scratch.Entries();
            return false;
        });
        outer = m_scratch.Entries();
        return false;
    });
    EXPECT_EQ(Expected(SL_IO_ERROR, ERROR_SUCCESS), Outcome(innerStatus));
    EXPECT_EQ(Expected(SL_IO_ERROR, ERROR_SUCCESS), Outcome(status));
    ASSERT_EQ(3u, inner.size());
    ASSERT_EQ(2u, outer.size());
    EXPECT_EQ(L"names.txt", outer[0]);
    for (const std::wstring& entry : inner) {
        if (entry == L"names.txt") continue;
        EXPECT_EQ(L"names.txt~", entry.substr(0, 10));
        EXPECT_EQ(L".tmp", entry.substr(entry.size() - 4));
        EXPECT_EQ(22u, entry.size());  // "~", eight hexadecimal digits, ".tmp"
    }
    EXPECT_EQ(std::vector<std::wstring>{L"names.txt"}, m_scratch.Entries());
    EXPECT_EQ("old", ReadWholeFile(target));
}

TEST_P(Win32SeamReplace, RefusesTargetsTheWriteCouldNotOpen) {
    const std::wstring directory = m_scratch.Directory(L"folder.txt");
    const std::wstring readOnly = m_scratch.File(L"read-only.txt");
    const std::wstring locked = m_scratch.File(L"locked.txt");
    ASSERT_TRUE(WriteWholeFile(readOnly, "keep"));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteWholeFile(locked, "keep"));
    HANDLE hLock = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);

    struct SCase {
        std::wstring m_target;
        int m_nCause;
        DWORD m_error;
    } cases[] = {
        {directory, SL_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {readOnly, SL_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {locked, SL_IN_USE, ERROR_SHARING_VIOLATION},
        {m_scratch.File(L"missing\\names.txt"), SL_NOT_FOUND, ERROR_PATH_NOT_FOUND},
        {L"NUL", SL_INVALID_NAME, ERROR_BAD_DEVICE},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Narrow(c.m_target));
        bool bAsked = false;
        EXPECT_EQ(Expected(c.m_nCause, c.m_error),
                  Outcome(ReplaceBy(CSeamName(c.m_target, Wide()), NeverAsked(&bAsked))));
        EXPECT_FALSE(bAsked);
    }
    CloseHandle(hLock);
    EXPECT_EQ((std::vector<std::wstring>{L"folder.txt", L"locked.txt", L"read-only.txt"}), m_scratch.Entries());
    EXPECT_TRUE(m_scratch.Entries(L"folder.txt").empty());
    EXPECT_EQ("keep", ReadWholeFile(readOnly));
    EXPECT_EQ("keep", ReadWholeFile(locked));
}

INSTANTIATE_TEST_SUITE_P(NameForms, Win32SeamReplace, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Wide" : "Narrow");
                         });

namespace {
::DWORD TickNothing() { return 0; }
// Reports success without deleting anything, so calling it has no effect on files.
BOOL DeleteNothing(LPCWSTR) { return TRUE; }
}  // namespace

TEST(Win32ApiCallTable, ReplacesAndRestoresByNameAndRefusesUnknownNames) {
    ExpectTableMachinery(api::Table(), &api::SCalls::GetTickCount, &TickNothing, &DeleteNothing, &api::Restore,
                         &api::RestoreAll);
}
