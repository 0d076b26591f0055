// The hooks of platform_hook.h for the Windows API table, a recorder of its calls, and a model
// of the 9x family's call surface:
//
//   hook::Override<&api::SCalls::MoveFileA> moves;
//   CFailApiNthByName fault("MoveFileA", 2, ERROR_DISK_FULL);
//   CWindows9xSurface windows9x;   // id 1, and the calls that family lacks fail
#ifndef STRINGLOADER_WIN32_API_HOOK_H
#define STRINGLOADER_WIN32_API_HOOK_H

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32_api.h"
#include "platform_hook.h"

namespace api = stringloader::platform::win32::api;

namespace hook {

template <>
inline api::SCalls& TableOf<api::SCalls>() {
    return api::Table();
}

template <>
inline unsigned long FailureValue<unsigned long>() { return 0xFFFFFFFFul; }  // INVALID_FILE_SIZE, _ATTRIBUTES
template <>
inline HMODULE FailureValue<HMODULE>() { return nullptr; }
template <>
inline FARPROC FailureValue<FARPROC>() { return nullptr; }

// Calls whose failure is not the one their return type suggests.
template <>
struct SFailCall<api::FnReadFile> {
    static BOOL Call(api::FnReadFile*, platform::DWORD error, HANDLE, LPVOID, ::DWORD, LPDWORD pRead, LPOVERLAPPED) {
        if (pRead != nullptr) *pRead = 0;
        ::SetLastError(error);
        return FALSE;
    }
};
template <>
struct SFailCall<api::FnWriteFile> {
    static BOOL Call(api::FnWriteFile*, platform::DWORD error, HANDLE, LPCVOID, ::DWORD, LPDWORD pWritten,
                     LPOVERLAPPED) {
        if (pWritten != nullptr) *pWritten = 0;
        ::SetLastError(error);
        return FALSE;
    }
};
template <>
struct SFailCall<api::FnGetFileType> {
    static ::DWORD Call(api::FnGetFileType*, platform::DWORD error, HANDLE) {
        ::SetLastError(error);
        return FILE_TYPE_UNKNOWN;
    }
};
template <>
struct SFailCall<api::FnGetModuleFileNameA> {
    static ::DWORD Call(api::FnGetModuleFileNameA*, platform::DWORD error, HMODULE, LPSTR, ::DWORD) {
        ::SetLastError(error);
        return 0;
    }
};
template <>
struct SFailCall<api::FnGetLongPathNameW> {
    static ::DWORD Call(api::FnGetLongPathNameW*, platform::DWORD error, LPCWSTR, LPWSTR, ::DWORD) {
        ::SetLastError(error);
        return 0;
    }
};
template <>
struct SFailCall<api::FnGetSystemDirectoryA> {
    static UINT Call(api::FnGetSystemDirectoryA*, platform::DWORD error, LPSTR, UINT) {
        ::SetLastError(error);
        return 0;
    }
};

}  // namespace hook

// FailNth for a Windows API entry chosen by name at run time.
class CFailApiNthByName {
public:
    CFailApiNthByName(const std::string& name, unsigned n, platform::DWORD error) {
#define X(entry)                                                                      \
    if (name == #entry)                                                               \
        m_pOverride.reset(new hook::Override<&api::SCalls::entry>(                    \
            hook::FailNthFunction<&api::SCalls::entry>(n, error)));
        STRINGLOADER_WINDOWS_API_CALLS(X)
#undef X
    }
    bool IsKnown() const { return m_pOverride != nullptr; }
    unsigned Calls() const { return m_pOverride == nullptr ? 0 : m_pOverride->Calls(); }

private:
    std::unique_ptr<hook::COverrideBase> m_pOverride;
};

// Every Windows API call in order, by entry name, passed on.
class CApiRecorder {
public:
    std::vector<std::string> m_names;

private:
#define X(entry)                                                          \
    hook::Override<&api::SCalls::entry> m_##entry{[this](auto... args) {  \
        m_names.push_back(#entry);                                        \
        return m_##entry.Previous(args...);                               \
    }};
    STRINGLOADER_WINDOWS_API_CALLS(X)
#undef X
};

// The calls that the 9x family's kernel32 and advapi32 have only as stubs, failing with
// ERROR_CALL_NOT_IMPLEMENTED as those do.
class CWindows9xStubs {
public:
    // Calls made to what the family lacks.
    unsigned MissingCalls() const {
        return m_moveExW.Calls() + m_moveExA.Calls() + m_getSecurityW.Calls() + m_getSecurityA.Calls() +
               m_setSecurityW.Calls() + m_setSecurityA.Calls();
    }

private:
    hook::Override<&api::SCalls::MoveFileExW> m_moveExW{
        hook::FailNthFunction<&api::SCalls::MoveFileExW>(0, ERROR_CALL_NOT_IMPLEMENTED)};
    hook::Override<&api::SCalls::MoveFileExA> m_moveExA{
        hook::FailNthFunction<&api::SCalls::MoveFileExA>(0, ERROR_CALL_NOT_IMPLEMENTED)};
    hook::Override<&api::SCalls::GetFileSecurityW> m_getSecurityW{
        hook::FailNthFunction<&api::SCalls::GetFileSecurityW>(0, ERROR_CALL_NOT_IMPLEMENTED)};
    hook::Override<&api::SCalls::GetFileSecurityA> m_getSecurityA{
        hook::FailNthFunction<&api::SCalls::GetFileSecurityA>(0, ERROR_CALL_NOT_IMPLEMENTED)};
    hook::Override<&api::SCalls::SetFileSecurityW> m_setSecurityW{
        hook::FailNthFunction<&api::SCalls::SetFileSecurityW>(0, ERROR_CALL_NOT_IMPLEMENTED)};
    hook::Override<&api::SCalls::SetFileSecurityA> m_setSecurityA{
        hook::FailNthFunction<&api::SCalls::SetFileSecurityA>(0, ERROR_CALL_NOT_IMPLEMENTED)};
};

// The 9x family as the library meets it with the Unicode layer installed: the version query
// reports id 1, the wide calls come from the layer (here the system's own), and the stubs fail.
class CWindows9xSurface : public CWindows9xStubs {
public:
    CWindows9xSurface() : m_version(hook::ReportPlatform(platform::kPlatformWindows)) {}

private:
    hook::Override<&platform::SCalls::GetVersionExW> m_version;
};

#endif
