// Loads that run out of address space halfway, in the processes that meet it: a host of the class,
// a host of the C interface and strtable.exe, each left a region that holds the table's bytes and
// not its list. The load fails as any out-of-memory failure does, and the process goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address_space.h"

namespace {

std::string Folder() {
    char aPath[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, aPath, MAX_PATH);
    const std::string path(aPath, length);
    return path.substr(0, path.find_last_of('\\'));
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return "<missing>";
    char aChunk[4096];
    DWORD read = 0;
    while (ReadFile(hFile, aChunk, sizeof aChunk, &read, nullptr) && read > 0) bytes.append(aChunk, read);
    CloseHandle(hFile);
    return bytes;
}

// Many short strings: the list takes several times the file's bytes (each string an object,
// its units and its link), so a region of twice the file holds the buffer and not the list.
const unsigned kStrings = 500000;

std::string TableBytes() {
    std::string bytes = "\xFF\xFE";
    for (unsigned i = 0; i < kStrings; ++i) {
        if (i != 0) bytes.append("\r\0\n\0", 4);
        bytes.append("a\0b\0", 4);
    }
    return bytes;
}

struct SRun {
    DWORD status;
    std::string out;
    std::string err;
};

// Waits for the process it debugs to end; at its first breakpoint (the system's, once its DLLs
// are loaded and before its own code runs), fills its address space but nLeft bytes.
DWORD SqueezeAtStart(const PROCESS_INFORMATION& process, size_t nLeft) {
    bool bSqueezed = false;
    for (;;) {
        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, INFINITE)) return 0xFFFFFFFFu;
        DWORD continuation = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case EXCEPTION_DEBUG_EVENT:
                if (!bSqueezed && event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
                    address_space::ReserveAllBut(process.hProcess, nLeft);
                    bSqueezed = true;
                } else {
                    continuation = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            case CREATE_PROCESS_DEBUG_EVENT:
                if (event.u.CreateProcessInfo.hFile != nullptr) CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
                return event.u.ExitProcess.dwExitCode;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continuation);
    }
}

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = Folder() + "\\out-of-memory-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_dir.c_str(), nullptr);
        m_table = m_dir + "\\short.txt";
        const std::string bytes = TableBytes();
        HANDLE hFile = CreateFileA(m_table.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
        WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(hFile);
        ASSERT_EQ(bytes.size(), written);
        m_nLeft = 2 * bytes.size() + (size_t(4) << 20);
    }
    void TearDown() override {
        for (const char* pName : {"short.txt", "stdout", "stderr"}) DeleteFileA((m_dir + "\\" + pName).c_str());
        RemoveDirectoryA(m_dir.c_str());
    }

    // The program beside this one with the arguments, its two outputs gathered in files;
    // squeezed from here at its start when bSqueeze.
    SRun Run(const std::string& program, const std::vector<std::string>& args, bool bSqueeze) const {
        const std::string exe = Folder() + "\\" + program;
        std::string command = "\"" + exe + "\"";
        for (const std::string& arg : args) command += " \"" + arg + "\"";
        const std::string out = m_dir + "\\stdout", err = m_dir + "\\stderr";
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE hOut = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE hErr = CreateFileA(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = hOut;
        startup.hStdError = hErr;
        PROCESS_INFORMATION process = {};
        SRun run = {0xFFFFFFFFu, "", ""};
        const DWORD flags = bSqueeze ? DEBUG_ONLY_THIS_PROCESS : 0;
        if (CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                           &process)) {
            if (bSqueeze) {
                run.status = SqueezeAtStart(process, m_nLeft);
            } else {
                WaitForSingleObject(process.hProcess, INFINITE);
                GetExitCodeProcess(process.hProcess, &run.status);
            }
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        CloseHandle(hOut);
        CloseHandle(hErr);
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    std::string m_dir;
    std::string m_table;
    size_t m_nLeft = 0;
};

TEST_F(OutOfMemory, AHostsLoadFailsAndKeepsItsList) {
    const SRun run = Run("out_of_memory_host.exe", {"class", m_table, std::to_string(m_nLeft)}, false);
    EXPECT_EQ("load 0 error 8 strings 1 first kept\n", run.out);  // ERROR_NOT_ENOUGH_MEMORY
    EXPECT_EQ(0u, run.status) << run.err;
}

TEST_F(OutOfMemory, TheCInterfaceSaysNoMemory) {
    const SRun run = Run("out_of_memory_host.exe", {"c", m_table, std::to_string(m_nLeft)}, false);
    EXPECT_EQ("open SL_NO_MEMORY table none\n", run.out);
    EXPECT_EQ(0u, run.status) << run.err;
}

#if defined(STRINGLOADER_TEST_STRTABLE)
TEST_F(OutOfMemory, StrtableSaysOutOfMemory) {
    const SRun run = Run("strtable.exe", {"count", m_table}, true);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("strtable: " + m_table + ": out of memory\n", run.err);
    EXPECT_EQ(1u, run.status);  // failed, not aborted
}
#endif

}  // namespace
