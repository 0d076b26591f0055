#include "system/system.h"

#include <csignal>
#include <string>

#include <windows.h>
#include <io.h>

namespace strtable {

namespace {

// A console interrupt arrives on a thread of its own; while a save is held it is ignored and
// remembered, then acted on.
volatile LONG gHeld = 0;
volatile LONG gPending = 0;

BOOL WINAPI OnConsoleEvent(DWORD) {
    if (gHeld > 0) {
        gPending = 1;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void RemoveTemporariesOnSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

// Temporary files on Windows are opened by the library alone; nothing is left to remove.
void RegisterTemporary(const std::string&) {}
void ForgetTemporary(const std::string&) {}

HeldSignals::HeldSignals() { InterlockedIncrement(&gHeld); }

HeldSignals::~HeldSignals() {
    if (InterlockedDecrement(&gHeld) == 0 && gPending) ExitProcess(STATUS_CONTROL_C_EXIT);
}

void ClearLastError() { SetLastError(0); }

std::string LastErrorCause() {
    switch (GetLastError()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "no space left on the device";
        case ERROR_FILENAME_EXCED_RANGE: return "the name is too long for the file system";
        case ERROR_WRITE_PROTECT: return "the device is write-protected";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return "out of memory";
        case ERROR_SHARING_VIOLATION: return "another program has the file open";
        default: return std::string();
    }
}

void PrepareHeap(uint64_t) {}
void ReturnFreeHeap() {}

namespace {

std::wstring Wide(const std::string& utf8) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}

}  // namespace

bool MayWrite(const std::string& path) { return _waccess(Wide(path).c_str(), 2) == 0; }

std::FILE* OpenFile(const std::string& path, const char* pMode) {
    return _wfopen(Wide(path).c_str(), Wide(pMode).c_str());
}

// A save replaces a link on Windows rather than following it.
std::string RefusedLinkReason(const std::string&) { return ""; }

}  // namespace strtable
