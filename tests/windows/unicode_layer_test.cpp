// The 9x family, forced through the test hook: the wide calls come from unicows.dll, here a
// stand-in of the tests' own that forwards to kernel32 and counts its calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_unicode_layer.h"
#include "test_thread.h"
#include "win32_api_hook.h"
#include "win32_loader_support.h"
#include "win32_scratch_directory.h"

namespace layer = platform::win32::test;

namespace {

std::wstring ApplicationDirectory() {
    wchar_t aPath[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, aPath, MAX_PATH);
    std::wstring path(aPath, length);
    return path.substr(0, path.rfind(L'\\'));
}

std::wstring ModulePath(HMODULE hModule) {
    wchar_t aPath[MAX_PATH];
    DWORD length = GetModuleFileNameW(hModule, aPath, MAX_PATH);
    return std::wstring(aPath, length);
}

// Copies a stand-in into the directory under the layer's name.
std::wstring PlaceLayer(const std::wstring& directory, const wchar_t* pStandIn = L"test_unicode_layer.dll") {
    const std::wstring path = directory + L"\\unicows.dll";
    const std::wstring source = ApplicationDirectory() + L"\\" + pStandIn;
    EXPECT_TRUE(CopyFileW(source.c_str(), path.c_str(), FALSE)) << GetLastError();
    return path;
}

// Calls the loaded layer has served for the function named; -1 without a layer.
long LayerCalls(const char* pName) {
    HMODULE hLayer = layer::LoadedLayer();
    if (hLayer == nullptr) return -1;
    typedef LONG(WINAPI * Count)(LPCSTR);
    Count count = reinterpret_cast<Count>(reinterpret_cast<void*>(GetProcAddress(hLayer, "LayerCallCount")));
    return count == nullptr ? -1 : count(pName);
}

// The wide open as the library makes it, through the Windows API table.
HANDLE OpenWide(const std::wstring& path, DWORD access, DWORD disposition) {
    return api::Table().CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The version query's outcome and the last error it left.
BOOL QueryVersion(OSVERSIONINFOW* pInfo) {
    *pInfo = {};
    pInfo->dwOSVersionInfoSize = sizeof *pInfo;
    ::SetLastError(0);
    return api::Table().GetVersionExW(pInfo);
}

// A missing file read by its wide name: the error the open gave.
DWORD ReadMissing(const std::wstring& path) {
    SMemoryBufferInfo info = {0, 0, nullptr};
    const platform::SStatus status = platform::ReadWholeFile(CSeamName(path, true), &info);
    return status.Ok() ? ERROR_SUCCESS : status.nError;
}

class Windows9xFamily : public ::testing::Test {
protected:
    void SetUp() override {
        m_empty = m_scratch.Directory(L"empty");
        layer::Reset();
        layer::ForceFamily(layer::EFamily::kWindows9x);
        SetDirectories(m_empty, m_empty);
    }

    void TearDown() override {
        layer::Reset();
        layer::ForceFamily(layer::EFamily::kAsReported);
        layer::SetLayerDirectories(nullptr, nullptr);
        if (!m_placedBesideApplication.empty()) DeleteFileW(m_placedBesideApplication.c_str());
        api::RestoreAll();
    }

    // An empty name means the real directory.
    void SetDirectories(const std::wstring& application, const std::wstring& system) {
        m_application = Narrow(application);
        m_system = Narrow(system);
        layer::SetLayerDirectories(application.empty() ? nullptr : m_application.c_str(),
                                   system.empty() ? nullptr : m_system.c_str());
    }

    void PlaceLayerBesideApplication() { m_placedBesideApplication = PlaceLayer(ApplicationDirectory()); }

    CScratchDirectory m_scratch;
    std::wstring m_empty;
    std::wstring m_placedBesideApplication;
    std::string m_application;
    std::string m_system;
};

}  // namespace

TEST_F(Windows9xFamily, WithoutLayerWideCallsFailAndConversionFallsBack) {
    const std::wstring path = m_scratch.File(L"names.txt");
    ASSERT_TRUE(WriteWholeFile(path, "data"));

    ::SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenWide(path, GENERIC_READ, OPEN_EXISTING));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), ::GetLastError());

    OSVERSIONINFOW info;
    EXPECT_FALSE(QueryVersion(&info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), ::GetLastError());
    EXPECT_EQ(platform::kPlatformUnknown, platform::PlatformId());

    // A write hands the wide name over on this family, so it cannot start.
    bool bAsked = false;
    EXPECT_EQ(static_cast<uint32_t>(ERROR_CALL_NOT_IMPLEMENTED),
              ReplaceBy(CSeamName(path, true, platform::kPlatformWindows), [&](platform::FnWritePiece*, void*) {
                  bAsked = true;
                  return true;
              }).nError);
    EXPECT_FALSE(bAsked);

    // A read converts with the system's own conversion and opens the narrow name.
    char aNarrow[platform::kNarrowPathBytes];
    ASSERT_TRUE(platform::NarrowPath(reinterpret_cast<const SLWCHAR*>(path.c_str()), aNarrow).Ok());
    const platform::STransferName narrow = {nullptr, aNarrow, platform::kPlatformWindows};
    SMemoryBufferInfo read = {0, 0, nullptr};
    ASSERT_TRUE(platform::ReadWholeFile(narrow, &read).Ok());
    EXPECT_EQ("data", std::string(reinterpret_cast<const char*>(read.pBuffer), read.nSize));
    delete[] read.pBuffer;

    EXPECT_EQ(nullptr, layer::LoadedLayer());
    EXPECT_EQ((std::vector<std::wstring>{L"empty", L"names.txt"}), m_scratch.Entries());
}

TEST_F(Windows9xFamily, FunctionsTheLayerLacksFailOrFallBack) {
    const std::wstring system = m_scratch.Directory(L"system");
    PlaceLayer(system, L"test_empty_layer.dll");
    SetDirectories(m_empty, system);

    ::SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenWide(m_scratch.File(L"any.txt"), GENERIC_WRITE, CREATE_ALWAYS));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), ::GetLastError());
    OSVERSIONINFOW info;
    EXPECT_FALSE(QueryVersion(&info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), ::GetLastError());
    char aNarrow[platform::kNarrowPathBytes] = {0};
    EXPECT_TRUE(platform::NarrowPath(W("abc").c_str(), aNarrow).Ok());
    EXPECT_STREQ("abc", aNarrow);

    ASSERT_NE(nullptr, layer::LoadedLayer());
    EXPECT_EQ(system + L"\\unicows.dll", ModulePath(layer::LoadedLayer()));
    EXPECT_EQ((std::vector<std::wstring>{L"empty", L"system"}), m_scratch.Entries());
}

TEST_F(Windows9xFamily, LayerBesideTheApplicationServesTheWideCalls) {
    PlaceLayerBesideApplication();
    SetDirectories(L"", m_empty);
    const std::wstring path = m_scratch.File(L"names.txt");

    EXPECT_EQ(platform::kPlatformWindows, platform::PlatformId());
    ASSERT_NE(nullptr, layer::LoadedLayer());
    EXPECT_EQ(m_placedBesideApplication, ModulePath(layer::LoadedLayer()));

    // The 9x family's replace by the wide name, as its write makes it; then the read by it.
    ASSERT_TRUE(ReplaceWith(CSeamName(path, true, platform::kPlatformWindows), "layer").Ok());
    SMemoryBufferInfo read = {0, 0, nullptr};
    ASSERT_TRUE(platform::ReadWholeFile(CSeamName(path, true, platform::kPlatformWindows), &read).Ok());
    EXPECT_EQ("layer", std::string(reinterpret_cast<const char*>(read.pBuffer), read.nSize));
    delete[] read.pBuffer;

    char aNarrow[platform::kNarrowPathBytes];
    EXPECT_TRUE(platform::NarrowPath(reinterpret_cast<const SLWCHAR*>(path.c_str()), aNarrow).Ok());

    EXPECT_EQ(1, LayerCalls("GetVersionExW"));
    EXPECT_EQ(1, LayerCalls("WideCharToMultiByte"));
    // The replace's target check and its temporary file, then the read's open.
    EXPECT_EQ(3, LayerCalls("CreateFileW"));
}

TEST_F(Windows9xFamily, LayerIsLookedForInTheApplicationThenTheSystemDirectory) {
    const std::wstring application = m_scratch.Directory(L"application");
    const std::wstring system = m_scratch.Directory(L"system");
    const std::wstring inApplication = PlaceLayer(application);
    const std::wstring inSystem = PlaceLayer(system);
    struct Case {
        std::wstring application;
        std::wstring system;
        std::wstring loaded;
    } cases[] = {
        {application, system, inApplication},
        {m_empty, system, inSystem},
        {application, m_empty, inApplication},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.loaded));
        layer::Reset();
        SetDirectories(c.application, c.system);
        EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ReadMissing(m_scratch.File(L"missing.txt")));
        ASSERT_NE(nullptr, layer::LoadedLayer());
        EXPECT_EQ(c.loaded, ModulePath(layer::LoadedLayer()));
        EXPECT_EQ(1, LayerCalls("CreateFileW"));
    }
}

// A DLL planted in the working directory is never loaded, whatever its name.
TEST_F(Windows9xFamily, LayerOnlyInTheWorkingDirectoryIsIgnored) {
    const std::wstring working = m_scratch.Directory(L"working");
    PlaceLayer(working);
    wchar_t aPrevious[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, aPrevious);
    ASSERT_TRUE(SetCurrentDirectoryW(working.c_str()));
    SetDirectories(L"", m_empty);

    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), ReadMissing(L"unicows.dll"));
    EXPECT_EQ(nullptr, layer::LoadedLayer());
    EXPECT_EQ(nullptr, GetModuleHandleW(L"unicows.dll"));

    SetCurrentDirectoryW(aPrevious);
}

TEST_F(Windows9xFamily, NtFamilyNeverLoadsTheLayer) {
    PlaceLayerBesideApplication();
    SetDirectories(L"", L"");
    layer::ForceFamily(layer::EFamily::kNT);
    EXPECT_EQ(platform::kPlatformNT, platform::PlatformId());
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ReadMissing(m_scratch.File(L"missing.txt")));
    EXPECT_EQ(nullptr, layer::LoadedLayer());
    EXPECT_EQ(nullptr, GetModuleHandleW(L"unicows.dll"));
}

// Threads racing through the first calls all get the layer's functions, and the layer is held
// by one reference: after the reset's one release it is gone.
TEST_F(Windows9xFamily, FirstCallsFromManyThreadsLoadTheLayerOnce) {
    const std::wstring system = m_scratch.Directory(L"system");
    PlaceLayer(system);
    SetDirectories(m_empty, system);
    const int kThreads = 8;
    std::atomic<bool> go{false};
    std::atomic<int> windows9x{0};
    std::atomic<int> missing{0};
    const std::wstring absent = m_scratch.File(L"missing.txt");
    std::vector<TestThread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            while (!go.load()) YieldThread();
            if (platform::PlatformId() == platform::kPlatformWindows) ++windows9x;
            if (ReadMissing(absent) == ERROR_FILE_NOT_FOUND) ++missing;
        });
    }
    go = true;
    for (TestThread& t : threads) t.join();
    EXPECT_EQ(kThreads, windows9x.load());
    EXPECT_EQ(kThreads, missing.load());
    EXPECT_EQ(kThreads, LayerCalls("GetVersionExW"));
    EXPECT_EQ(kThreads, LayerCalls("CreateFileW"));
    layer::Reset();
    EXPECT_EQ(nullptr, GetModuleHandleW(L"unicows.dll"));
}

// Without the layer the version query fails, so both steps refuse. With the 9x variants picked
// all the same, a read opens the narrow name and a write cannot start.
TEST_F(Windows9xFamily, LoaderWithoutLayerReadsButCannotWrite) {
    const std::wstring name = m_scratch.File(L"names.txt");
    const std::string original("\xFF\xFE" "x\0", 4);
    ASSERT_TRUE(WriteWholeFile(name, original));

    EXPECT_EQ(0xFFFFFFFFu, CStringLoader::GetOSFlatformID());
    EXPECT_TRUE(LoadStrings(name).empty());
    EXPECT_FALSE(SaveStrings(name, {"new"}));
    {
        auto windows9x = hook::ReportPlatform(platform::kPlatformWindows);
        EXPECT_EQ(std::vector<WString>{W("x")}, LoadStrings(name));
        DWORD error = 0;
        EXPECT_FALSE(SaveStrings(name, {"new"}, &error));
        EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), error);
    }
    EXPECT_EQ(original, ReadWholeFile(name));
    EXPECT_EQ((std::vector<std::wstring>{L"empty", L"names.txt"}), m_scratch.Entries());
    EXPECT_EQ(nullptr, layer::LoadedLayer());
}

TEST_F(Windows9xFamily, LoaderGoesThroughTheLayer) {
    PlaceLayerBesideApplication();
    SetDirectories(L"", m_empty);
    const std::wstring name = m_scratch.File(L"names.tbl");

    EXPECT_EQ(platform::kPlatformWindows, CStringLoader::GetOSFlatformID());
    ASSERT_TRUE(SaveStrings(name, {"alpha", "beta"}));
    EXPECT_EQ((std::vector<WString>{W("alpha"), W("beta")}), LoadStrings(name));
    EXPECT_EQ((std::vector<std::wstring>{L"empty", L"names.tbl"}), m_scratch.Entries());

    EXPECT_EQ(3, LayerCalls("GetVersionExW"));
    // The write: the target check and the temporary file. The read opens the narrow name.
    EXPECT_EQ(2, LayerCalls("CreateFileW"));
    // The write's check that a read can open the name, and the read's own conversion.
    EXPECT_EQ(2, LayerCalls("WideCharToMultiByte"));
}

// Every Windows API call of a save and of a load with the layer in use, its own resolution
// included, failed in turn: the old file keeps its bytes and no temporary file is left. The
// caller reads the failed call's error, or ERROR_CALL_NOT_IMPLEMENTED where the failure cost the
// layer. Only a failed first close, a failed deletion of the backup and a share's refusal that
// the transfer waits out are outlived.
TEST_F(Windows9xFamily, EveryCallWithTheLayerFailedKeepsTheOldFile) {
    PlaceLayerBesideApplication();
    SetDirectories(L"", m_empty);
    const std::wstring name = m_scratch.File(L"names.txt");
    const std::string original("\xFF\xFE" "x\0", 4);
    const std::string saved("\xFF\xFE" "n\0e\0w\0", 8);
    const DWORD kErrors[] = {ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_INVALID_NAME};
    const std::vector<std::string> kResolution = {"GetModuleFileNameA", "GetSystemDirectoryA", "LoadLibraryExA",
                                                  "GetProcAddress"};
    CWindows9xStubs stubs;
    unsigned nRuns = 0;
    for (bool bSave : {true, false}) {
        SCOPED_TRACE(bSave ? "save" : "load");
        auto run = [&]() -> bool {
            return bSave ? SaveStrings(name, {"new"}) : !LoadStrings(name).empty();
        };
        std::vector<std::string> calls;
        ASSERT_TRUE(WriteWholeFile(name, original));
        layer::Reset();
        {
            CApiRecorder recorder;
            ASSERT_TRUE(run());
            calls = recorder.m_names;
        }
        for (size_t k = 0; k < calls.size(); ++k) {
            unsigned n = 0;
            for (size_t i = 0; i <= k; ++i) n += calls[i] == calls[k] ? 1 : 0;
            const bool bResolution = std::find(kResolution.begin(), kResolution.end(), calls[k]) != kResolution.end();
            // The first close is of the file a load read whole, or of the target a save only
            // looked at; the deletion is of the backup, the new file already in place.
            const bool bOutlived = (calls[k] == "CloseHandle" && n == 1) || (bSave && calls[k] == "DeleteFileW");
            // Another process's moment of holding the file, as a share's refusal of the load's
            // open, of the save's look at the target or of its move of the old file aside, is
            // waited out.
            const bool bShareRefused = calls[k] == (bSave ? "CreateFileW" : "CreateFileA") ||
                                       (bSave && calls[k] == "MoveFileW");
            // Only the temporary's name comes from these, and they cannot fail.
            if (calls[k] == "GetCurrentProcessId" || calls[k] == "GetTickCount") continue;
            for (DWORD error : kErrors) {
                SCOPED_TRACE(calls[k] + " #" + std::to_string(n) + " fails with " + std::to_string(error));
                for (const std::wstring& entry : m_scratch.Entries()) DeleteFileW(m_scratch.File(entry).c_str());
                ASSERT_TRUE(WriteWholeFile(name, original));
                layer::Reset();
                bool bDone;
                DWORD reported;
                {
                    CFailApiNthByName fault(calls[k], n, error);
                    ::SetLastError(0);
                    bDone = run();
                    reported = ::GetLastError();
                }
                ++nRuns;
                std::vector<std::wstring> others;
                for (const std::wstring& entry : m_scratch.Entries()) {
                    if (entry != L"names.txt" && entry != L"empty") others.push_back(entry);
                }
                if (bDone) {
                    // A function the layer did not give falls back to kernel32's own (the
                    // conversion), or the new file was in place; at most the backup is left.
                    const bool bWaitedOut = bShareRefused && n == 1 &&
                                            (error == ERROR_SHARING_VIOLATION ||
                                             (error == ERROR_ACCESS_DENIED && calls[k] == "MoveFileW"));
                    EXPECT_TRUE(bResolution || bOutlived || bWaitedOut);
                    EXPECT_EQ(bSave ? saved : original, ReadWholeFile(name));
                    EXPECT_LE(others.size(), 1u);
                    if (!others.empty()) {
                        EXPECT_EQ(original, ReadWholeFile(m_scratch.File(others[0])));
                    }
                    continue;
                }
                if (bSave) {
                    EXPECT_TRUE(reported == error || (bResolution && reported == ERROR_CALL_NOT_IMPLEMENTED)) << reported;
                }
                EXPECT_EQ(original, ReadWholeFile(name));
                EXPECT_TRUE(others.empty());
            }
        }
    }
    EXPECT_EQ(0u, stubs.MissingCalls());
    std::printf("Windows system-call sweep with the layer: %u runs\n", nRuns);
}
