// A host whose address space runs out while it loads a table, started by the out-of-memory tests.
// On a thread of its own that has thrown nothing yet, it makes its loader, fills its address
// space but for a region that holds the table's bytes and not its list, and loads, inside a try
// with a terminate handler of its own. It writes one line of what it saw and ends with 0; an
// exception out of the library, a terminate or an abort ends it otherwise.
// Usage: out_of_memory_host class|c TABLE LEFT_BYTES
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "StringLoader.h"
#include "address_space.h"
#include "stringloader_c.h"

namespace {

const DWORD kEscaped = 20, kTerminated = 21, kNoRoom = 22, kUsage = 23;

const char* g_pMode = "";
const char* g_pTable = "";
size_t g_nLeft = 0;

// Straight to the handle: nothing here needs memory.
void WriteLine(const char* pLine) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), pLine, static_cast<DWORD>(std::strlen(pLine)), &written, nullptr);
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "\n", 1, &written, nullptr);
}

void OnTerminate() {
    WriteLine("terminate");
    ExitProcess(kTerminated);
}

// The region left holds the table's whole buffer, so the load fails later, building its list.
bool LeaveRoomForTheBytes() {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(g_pTable, GetFileExInfoStandard, &data)) return false;
    address_space::ReserveAllBut(GetCurrentProcess(), g_nLeft);
    void* const pBytes = std::malloc(data.nFileSizeLow + 8);
    std::free(pBytes);
    return pBytes != nullptr;
}

DWORD LoadThroughTheClass() {
    std::wstring name(std::strlen(g_pTable), L'\0');
    for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<wchar_t>(g_pTable[i]);
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(name.c_str());
    if (pLoader == nullptr) return kUsage;
    CStringList kept;
    kept.Insert(new CFixedString(L"kept"), POSITION_END);
    pLoader->SetStringList(&kept);
    if (!LeaveRoomForTheBytes()) return kNoRoom;
    uint32_t nResult = 0;
    DWORD error = 0;
    try {
        nResult = pLoader->Load(1);
        error = GetLastError();
    } catch (...) {
        WriteLine("exception");
        return kEscaped;
    }
    const SLWCHAR* pFirst = pLoader->GetAt(0);
    char line[128];
    std::snprintf(line, sizeof line, "load %lu error %lu strings %lu first %s", static_cast<unsigned long>(nResult),
                  static_cast<unsigned long>(error), static_cast<unsigned long>(pLoader->GetStringCount()),
                  pFirst != nullptr && std::wcscmp(pFirst, L"kept") == 0 ? "kept" : "other");
    WriteLine(line);
    return 0;
}

DWORD OpenThroughTheCInterface() {
    if (!LeaveRoomForTheBytes()) return kNoRoom;
    sl_table* pTable = nullptr;
    int result = SL_OK;
    try {
        result = sl_open_utf8(g_pTable, &pTable);
    } catch (...) {
        WriteLine("exception");
        return kEscaped;
    }
    char line[128];
    std::snprintf(line, sizeof line, "open %s table %s", sl_result_name(result), pTable != nullptr ? "made" : "none");
    WriteLine(line);
    return 0;
}

DWORD WINAPI Run(void*) {
    if (std::strcmp(g_pMode, "class") == 0) return LoadThroughTheClass();
    if (std::strcmp(g_pMode, "c") == 0) return OpenThroughTheCInterface();
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return kUsage;
    std::set_terminate(OnTerminate);
    g_pMode = argv[1];
    g_pTable = argv[2];
    g_nLeft = std::strtoul(argv[3], nullptr, 10);
    HANDLE hThread = CreateThread(nullptr, 0, Run, nullptr, 0, nullptr);
    if (hThread == nullptr) return kUsage;
    WaitForSingleObject(hThread, INFINITE);
    DWORD status = kUsage;
    GetExitCodeThread(hThread, &status);
    return static_cast<int>(status);
}
