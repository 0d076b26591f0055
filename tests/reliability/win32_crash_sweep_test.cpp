// A saving process (win32_crashing_saver) ended at each Windows API call of its save, before
// the call, after it, and halfway through the write, on both families. Afterwards the target
// holds the old table or the new one; on the 9x family, between its two moves, the old table is
// under the backup's name instead. The next save always succeeds.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "table_support.h"
#include "win32_api_hook.h"
#include "win32_scratch_directory.h"

namespace {

constexpr DWORD kCrashed = 42;
const std::vector<WString> kOld = {W("old"), W("table")};
const std::vector<WString> kNew = {W("alpha"), W("beta"), W("gamma")};
const std::vector<WString> kNext = {W("after"), W("the"), W("crash")};

std::wstring SaverPath() {
    wchar_t aPath[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, aPath, MAX_PATH);
    std::wstring path(aPath, length);
    const std::string saver = STRINGLOADER_CRASHING_SAVER;
    return path.substr(0, path.rfind(L'\\') + 1) + std::wstring(saver.begin(), saver.end());
}

// Runs the saver to its end; its exit status, or -1 when it could not be started.
long RunSaver(const std::wstring& arguments) {
    std::wstring command = L"\"" + SaverPath() + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // A start that fails is tried again: it says nothing of the save.
    bool bStarted = false;
    for (int attempt = 0; attempt < 3 && !bStarted; ++attempt) {
        bStarted = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process) != FALSE;
        if (!bStarted) Sleep(100);
    }
    if (!bStarted) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(status);
}

bool IsMove(const std::string& name) { return name.compare(0, 8, "MoveFile") == 0; }

}  // namespace

TEST(Win32CrashSweep, TargetHoldsTheOldOrTheNewTableAndTheNextSaveSucceeds) {
    const SForm& form = kForms[0];  // the form changes the bytes, not the calls
    const std::wstring name(form.m_pName, form.m_pName + std::strlen(form.m_pName));
    const std::string oldBytes = TableBytes(kOld, false);
    const std::string newBytes = TableBytes(kNew, false);
    unsigned nPoints = 0;
    unsigned nLeftBehind = 0;
    for (uint32_t id : kFamilies) {
        for (bool bExists : {true, false}) {
            SCOPED_TRACE(std::string(FamilyLabel(id)) + (bExists ? " over an old file" : " as a new file"));
            CScratchDirectory scratch;
            DefaultDirectoryReset reset;
            ASSERT_TRUE(CStringLoader::SetDefaultDirectory(reinterpret_cast<const SLWCHAR*>(scratch.Path().c_str())));
            std::unique_ptr<CWindows9xSurface> pWindows9x;
            if (id == platform::kPlatformWindows) pWindows9x.reset(new CWindows9xSurface);
            auto prepare = [&] {
                for (const std::wstring& entry : scratch.Entries()) DeleteFileW(scratch.File(entry).c_str());
                if (bExists) {
                    ASSERT_TRUE(WriteWholeFile(scratch.File(name), oldBytes));
                }
            };
            auto save = [&](const std::vector<WString>& strings) {
                CLoaderHandle loader(W(form.m_pName));
                loader.SetStrings(strings);
                return loader->Save(5);
            };

            prepare();
            std::vector<std::string> calls;
            {
                api::ClearCallCache();  // a fresh process looks advapi32 up again
                CApiRecorder recorder;
                ASSERT_EQ(5u, save(kNew));
                calls = recorder.m_names;
            }
            // The 9x family over an old file moves twice: the old file away, the new one in.
            std::vector<size_t> moves;
            for (size_t k = 0; k < calls.size(); ++k) {
                if (IsMove(calls[k])) moves.push_back(k);
            }
            ASSERT_EQ(id == platform::kPlatformWindows && bExists ? 2u : 1u, moves.size());
            const size_t into = moves.back();

            for (size_t k = 0; k < calls.size(); ++k) {
                unsigned n = 0;
                for (size_t i = 0; i <= k; ++i) n += calls[i] == calls[k] ? 1 : 0;
                for (const char* pWhen : {"before", "after", "midway"}) {
                    const std::string when = pWhen;
                    if (when == "midway" && calls[k] != "WriteFile") continue;
                    SCOPED_TRACE(when + " " + calls[k] + " #" + std::to_string(n));
                    prepare();
                    const std::wstring arguments = scratch.Path() + L" " + name + L" " + std::to_wstring(id) + L" " +
                                                   std::wstring(calls[k].begin(), calls[k].end()) + L" " +
                                                   std::to_wstring(n) + L" " + std::wstring(when.begin(), when.end());
                    ASSERT_EQ(static_cast<long>(kCrashed), RunSaver(arguments));
                    ++nPoints;

                    const bool bAfter = when == "after";
                    const bool bIn = k > into || (k == into && bAfter);
                    const bool bAway = moves.size() == 2 && !bIn && (k > moves[0] || (k == moves[0] && bAfter));
                    std::vector<std::wstring> others;
                    for (const std::wstring& entry : scratch.Entries()) {
                        if (entry != name) others.push_back(entry);
                    }
                    if (bIn) {
                        EXPECT_EQ(newBytes, ReadWholeFile(scratch.File(name)));
                    } else if (bAway) {
                        // Between the two moves: the old table as the backup, the new one beside it.
                        EXPECT_EQ("<missing>", ReadWholeFile(scratch.File(name)));
                        std::vector<std::string> held;
                        for (const std::wstring& entry : others) held.push_back(ReadWholeFile(scratch.File(entry)));
                        std::sort(held.begin(), held.end());
                        std::vector<std::string> expected = {oldBytes, newBytes};
                        std::sort(expected.begin(), expected.end());
                        EXPECT_EQ(expected, held);
                    } else {
                        EXPECT_EQ(bExists ? oldBytes : "<missing>", ReadWholeFile(scratch.File(name)));
                    }
                    EXPECT_LE(others.size(), 2u);  // at most the save's temporary and backup
                    nLeftBehind += others.empty() ? 0 : 1;

                    ASSERT_EQ(5u, save(kNext));
                    EXPECT_EQ(TableBytes(kNext, false), ReadWholeFile(scratch.File(name)));
                    // The NT family's next save removes what the crash left; the 9x family's
                    // files stay, since that family cannot tell them from a live save's.
                    const std::vector<std::wstring> after = scratch.Entries();
                    if (id == platform::kPlatformNT) {
                        EXPECT_EQ(std::vector<std::wstring>{name}, after);
                    } else {
                        EXPECT_EQ(others.size() + 1, after.size());
                    }
                }
            }
        }
    }
    std::printf("Windows crash sweep: %u crash points, %u left files beside the table\n", nPoints, nLeftBehind);
}
