// The hooks of platform_hook.h for the Windows API table, a recorder of its calls, and a model
// of the 9x family's call surface:
//
//   hook::Override<&api::SCalls::MoveFileA> moves;
//   CFailApiNthByName fault("MoveFileA", 2, ERROR_DISK_FULL);
//   CWindows9xSurface windows9x;   // id 1, and the calls that family lacks fail
#ifndef STRINGLOADER_WIN32_API_HOOK_H
#define STRINGLOADER_WIN32_API_HOOK_H

#include <windows.h>

#include <cstring>
#include <functional>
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

// What a failing call returns: the invalid handle, INVALID_FILE_SIZE, or 0 (FALSE, no units).
template <class R>
R FailureValue();
template <>
inline HANDLE FailureValue<HANDLE>() { return INVALID_HANDLE_VALUE; }
template <>
inline int FailureValue<int>() { return 0; }
template <>
inline unsigned long FailureValue<unsigned long>() { return 0xFFFFFFFFul; }  // INVALID_FILE_SIZE, _ATTRIBUTES
template <>
inline HMODULE FailureValue<HMODULE>() { return nullptr; }
template <>
inline FARPROC FailureValue<FARPROC>() { return nullptr; }

// A failed call: it does nothing, sets the last error and returns its failure value; a failed
// close still releases the handle, as the system does.
template <class Fn>
struct SFailCall;
template <class R, class... A>
struct SFailCall<R(A...)> {
    static R Call(R (*)(A...), ::DWORD error, A...) {
        ::SetLastError(error);
        return FailureValue<R>();
    }
};
template <>
struct SFailCall<api::FnCloseHandle> {
    static BOOL Call(api::FnCloseHandle* pPrevious, ::DWORD error, HANDLE hFile) {
        pPrevious(hFile);
        ::SetLastError(error);
        return FALSE;
    }
};

// Calls whose failure is not the one their return type suggests.
template <>
struct SFailCall<api::FnReadFile> {
    static BOOL Call(api::FnReadFile*, ::DWORD error, HANDLE, LPVOID, ::DWORD, LPDWORD pRead, LPOVERLAPPED) {
        if (pRead != nullptr) *pRead = 0;
        ::SetLastError(error);
        return FALSE;
    }
};
template <>
struct SFailCall<api::FnWriteFile> {
    static BOOL Call(api::FnWriteFile*, ::DWORD error, HANDLE, LPCVOID, ::DWORD, LPDWORD pWritten,
                     LPOVERLAPPED) {
        if (pWritten != nullptr) *pWritten = 0;
        ::SetLastError(error);
        return FALSE;
    }
};
template <>
struct SFailCall<api::FnGetFileType> {
    static ::DWORD Call(api::FnGetFileType*, ::DWORD error, HANDLE) {
        ::SetLastError(error);
        return FILE_TYPE_UNKNOWN;
    }
};
template <>
struct SFailCall<api::FnGetModuleFileNameA> {
    static ::DWORD Call(api::FnGetModuleFileNameA*, ::DWORD error, HMODULE, LPSTR, ::DWORD) {
        ::SetLastError(error);
        return 0;
    }
};
template <>
struct SFailCall<api::FnGetLongPathNameW> {
    static ::DWORD Call(api::FnGetLongPathNameW*, ::DWORD error, LPCWSTR, LPWSTR, ::DWORD) {
        ::SetLastError(error);
        return 0;
    }
};
template <>
struct SFailCall<api::FnGetSystemDirectoryA> {
    static UINT Call(api::FnGetSystemDirectoryA*, ::DWORD error, LPSTR, UINT) {
        ::SetLastError(error);
        return 0;
    }
};

template <class R, class... A>
std::function<R(A...)> FailNthFunctionOf(R (*pPrevious)(A...), unsigned n, ::DWORD error) {
    unsigned count = 0;
    return [=](A... args) mutable -> R {
        ++count;
        if (n == 0 || count == n) return SFailCall<R(A...)>::Call(pPrevious, error, args...);
        return pPrevious(args...);
    };
}

// The function FailNth installs, for callers that manage the override themselves.
template <auto Member>
auto FailNthFunction(unsigned n, ::DWORD error) {
    return FailNthFunctionOf(SlotOf<Member>().m_pCurrent, n, error);
}

// The nth call (counted from 1; 0 for every call) fails with error; the others go through.
template <auto Member>
Override<Member> FailNth(unsigned n, ::DWORD error) {
    return Override<Member>(FailNthFunction<Member>(n, error));
}

// The nth ReadFile or WriteFile (0: every one) moves `missing` bytes fewer than asked and
// reports success with the real count.
template <auto Member>
Override<Member> ShortNth(unsigned n, ::DWORD missing) {
    auto* pPrevious = SlotOf<Member>().m_pCurrent;
    unsigned count = 0;
    return Override<Member>([=](HANDLE hFile, auto pBuffer, ::DWORD nBytes, LPDWORD pDone, LPOVERLAPPED pOverlapped) mutable {
        ++count;
        if (n == 0 || count == n) return pPrevious(hFile, pBuffer, nBytes > missing ? nBytes - missing : 0, pDone, pOverlapped);
        return pPrevious(hFile, pBuffer, nBytes, pDone, pOverlapped);
    });
}

// The version query succeeds and reports this platform id.
inline Override<&api::SCalls::GetVersionExW> ReportPlatform(::DWORD id) {
    return Override<&api::SCalls::GetVersionExW>([id](LPOSVERSIONINFOW pInfo) -> BOOL {
        const ::DWORD size = pInfo->dwOSVersionInfoSize;
        std::memset(pInfo, 0, size);
        pInfo->dwOSVersionInfoSize = size;
        pInfo->dwMajorVersion = id == platform::kPlatformNT ? 5 : 4;
        pInfo->dwPlatformId = id;
        return TRUE;
    });
}

// The version query fails, as it does on the 9x family without the Unicode layer.
inline Override<&api::SCalls::GetVersionExW> FailVersionQuery() {
    return FailNth<&api::SCalls::GetVersionExW>(0, ERROR_CALL_NOT_IMPLEMENTED);
}

}  // namespace hook

// FailNth for a Windows API entry chosen by name at run time.
class CFailApiNthByName {
public:
    CFailApiNthByName(const std::string& name, unsigned n, ::DWORD error) {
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
    hook::Override<&api::SCalls::GetVersionExW> m_version;
};

#endif
