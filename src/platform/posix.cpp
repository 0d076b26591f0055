// POSIX implementation of the platform calls.
#include "platform.h"

namespace platform {

namespace {
thread_local DWORD t_lastError = kErrorSuccess;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

BOOL DefaultGetVersionExW(OsVersionInfo*) { SetLastError(kErrorCallNotImplemented); return 0; }
HANDLE DefaultCreateFileW(const SLWCHAR*, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) { return InvalidHandle(); }
HANDLE DefaultCreateFileA(const char*, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) { return InvalidHandle(); }
DWORD DefaultGetFileSize(HANDLE, DWORD*) { return kInvalidFileSize; }
BOOL DefaultReadFile(HANDLE, void*, DWORD, DWORD*, void*) { return 0; }
BOOL DefaultWriteFile(HANDLE, const void*, DWORD, DWORD*, void*) { return 0; }
BOOL DefaultCloseHandle(HANDLE) { return 0; }
int DefaultWideCharToMultiByte(unsigned, DWORD, const SLWCHAR*, int, char*, int, const char*, BOOL*) { return 0; }
BOOL DefaultFlushFileBuffers(HANDLE) { return 0; }
BOOL DefaultBeginReplaceW(const SLWCHAR*, DWORD, DWORD, DWORD, Replacement*) { return 0; }
BOOL DefaultBeginReplaceA(const char*, DWORD, DWORD, DWORD, Replacement*) { return 0; }
BOOL DefaultMoveReplacement(Replacement*) { return 0; }
BOOL DefaultFlushDirectory(Replacement*) { return 0; }
BOOL DefaultDeleteReplacement(Replacement*) { return 0; }

}  // namespace platform
