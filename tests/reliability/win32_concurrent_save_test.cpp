// Two processes (win32_racing_saver) each saving and loading one table, round after round, on
// each family: no save and no load fails for the other's, every load gives a whole table, and
// nothing is left beside the table. Processes, not threads: the sharing of a file is between
// handles, and each process's own library waits out the other's.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_support.h"
#include "win32_scratch_directory.h"

namespace {

constexpr int kRounds = 100;

std::wstring RacerPath() {
    wchar_t aPath[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, aPath, MAX_PATH);
    std::wstring path(aPath, length);
    const std::string racer = STRINGLOADER_RACING_SAVER;
    return path.substr(0, path.rfind(L'\\') + 1) + std::wstring(racer.begin(), racer.end());
}

struct SRacer {
    PROCESS_INFORMATION process = {};
    std::wstring output;
};

}  // namespace

TEST(Win32ConcurrentSaves, TwoProcessesSavingAndLoadingOneTableNeverFail) {
    for (DWORD id : kFamilies) {
        SCOPED_TRACE(FamilyLabel(id));
        CScratchDirectory scratch;
        CScratchDirectory outputs;
        std::vector<SRacer> racers(2);
        // Both start suspended and are let go together.
        for (size_t i = 0; i < racers.size(); ++i) {
            racers[i].output = outputs.File(L"racer" + std::to_wstring(i) + L".txt");
            SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
            HANDLE hOut = CreateFileW(racers[i].output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                      CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, hOut);
            STARTUPINFOW startup = {};
            startup.cb = sizeof startup;
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = hOut;
            startup.hStdError = hOut;
            std::wstring command = L"\"" + RacerPath() + L"\" \"" + scratch.Path() + L"\" names.txt " +
                                   std::to_wstring(id) + L" " + std::to_wstring(kRounds) + L" " + std::to_wstring(i);
            const BOOL bStarted = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                                 nullptr, nullptr, &startup, &racers[i].process);
            CloseHandle(hOut);
            ASSERT_TRUE(bStarted);
        }
        for (SRacer& racer : racers) ResumeThread(racer.process.hThread);
        for (size_t i = 0; i < racers.size(); ++i) {
            SRacer& racer = racers[i];
            WaitForSingleObject(racer.process.hProcess, INFINITE);
            DWORD status = 0;
            GetExitCodeProcess(racer.process.hProcess, &status);
            CloseHandle(racer.process.hThread);
            CloseHandle(racer.process.hProcess);
            EXPECT_EQ(0u, status) << "racer " << i << " failed:\n" << ReadWholeFile(racer.output);
        }
        EXPECT_EQ(std::vector<std::wstring>{L"names.txt"}, scratch.Entries());
    }
}
