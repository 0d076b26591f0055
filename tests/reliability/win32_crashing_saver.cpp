// A process that saves a table and ends itself, as a crash ends it, at one Windows API call of
// the save: just before it, just after it, or (a write) halfway through it. No clean-up runs.
//
//   win32_crashing_saver DIRECTORY NAME FAMILY ENTRY N before|after|midway
//
// FAMILY is the platform id (1: the 9x family as the tests model it). Exit status: 42 when the
// crash point was reached, 3 when the save completed without reaching it, 2 on a usage error.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "table_support.h"
#include "win32_api_hook.h"

namespace {

constexpr UINT kCrashed = 42;

void Crash() { ::TerminateProcess(::GetCurrentProcess(), kCrashed); }

template <auto Member>
hook::COverrideBase* NewCrash(unsigned n, bool bAfter) {
    auto* pPrevious = hook::SlotOf<Member>().m_pCurrent;
    unsigned count = 0;
    return new hook::Override<Member>([=](auto... args) mutable {
        const bool bHere = ++count == n;
        if (bHere && !bAfter) Crash();
        const auto result = pPrevious(args...);
        if (bHere) Crash();
        return result;
    });
}

hook::COverrideBase* NewCrashMidWrite(unsigned n) {
    auto* pPrevious = api::Table().WriteFile.m_pCurrent;
    unsigned count = 0;
    return new hook::Override<&api::SCalls::WriteFile>(
        [=](HANDLE hFile, LPCVOID pBuffer, ::DWORD nBytes, LPDWORD pWritten, LPOVERLAPPED pOverlapped) mutable {
            if (++count == n) {
                pPrevious(hFile, pBuffer, nBytes / 2, pWritten, pOverlapped);
                Crash();
            }
            return pPrevious(hFile, pBuffer, nBytes, pWritten, pOverlapped);
        });
}

hook::COverrideBase* NewCrashAt(const std::string& entry, unsigned n, const std::string& when) {
    if (when == "midway") return entry == "WriteFile" ? NewCrashMidWrite(n) : nullptr;
    const bool bAfter = when == "after";
#define X(name) \
    if (entry == #name) return NewCrash<&api::SCalls::name>(n, bAfter);
    STRINGLOADER_WINDOWS_API_CALLS(X)
#undef X
    return nullptr;
}

WString Widen(const char* p) {
    WString out;
    while (*p != 0) out.push_back(static_cast<SLWCHAR>(static_cast<unsigned char>(*p++)));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    const WString directory = Widen(argv[1]);
    if (!CStringLoader::SetDefaultDirectory(directory.c_str())) return 2;
    std::unique_ptr<CWindows9xSurface> pWindows9x;
    if (std::strcmp(argv[3], "1") == 0) pWindows9x.reset(new CWindows9xSurface);
    std::unique_ptr<hook::COverrideBase> pCrash(NewCrashAt(argv[4], static_cast<unsigned>(std::atoi(argv[5])), argv[6]));
    if (!pCrash) return 2;
    CLoaderHandle loader(Widen(argv[2]));
    loader.SetStrings({W("alpha"), W("beta"), W("gamma")});
    loader->Save(5);
    return 3;
}
