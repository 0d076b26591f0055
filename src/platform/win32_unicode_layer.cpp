#include "win32_unicode_layer.h"

#include "win32_api.h"

#include <atomic>
#include <cstring>

namespace stringloader {
namespace platform {
namespace win32 {

namespace {

const char kLayerFileName[] = "unicows.dll";

// Resolving twice is harmless (both threads find the same function), so a compare-exchange
// that keeps the first result is all the locking needed.
std::atomic<PfnCreateFileW> g_createFileW{nullptr};
std::atomic<PfnGetVersionExW> g_getVersionExW{nullptr};
std::atomic<PfnWideCharToMultiByte> g_wideCharToMultiByte{nullptr};
std::atomic<PfnMoveFileW> g_moveFileW{nullptr};
std::atomic<PfnDeleteFileW> g_deleteFileW{nullptr};
std::atomic<PfnGetFileAttributesW> g_getFileAttributesW{nullptr};
std::atomic<PfnSetFileAttributesW> g_setFileAttributesW{nullptr};

// Kept apart from g_layer so that a failed search is remembered too: true with a null g_layer
// means no layer was found, and the disk is not searched again.
std::atomic<bool> g_layerLookedFor{false};
std::atomic<HMODULE> g_layer{nullptr};

// A plain variable, read without synchronization, so it must be set while no other thread is
// resolving.
test::EFamily g_forcedFamily = test::EFamily::kAsReported;

struct SDirectoryOverride {
    bool m_bSet;
    char m_aPath[MAX_PATH];
};
SDirectoryOverride g_applicationDirectory = {false, {0}};
SDirectoryOverride g_systemDirectory = {false, {0}};

HANDLE WINAPI MissingCreateFileW(LPCWSTR, ::DWORD, ::DWORD, LPSECURITY_ATTRIBUTES, ::DWORD, ::DWORD, HANDLE) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
}

BOOL WINAPI MissingGetVersionExW(LPOSVERSIONINFOW) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL WINAPI MissingMoveFileW(LPCWSTR, LPCWSTR) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL WINAPI MissingDeleteFileW(LPCWSTR) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

::DWORD WINAPI MissingGetFileAttributesW(LPCWSTR) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    // Zero would read as a valid set of attributes. The error code also differs from
    // ERROR_FILE_NOT_FOUND, so a caller testing for that does not take the file for absent.
    return INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI MissingSetFileAttributesW(LPCWSTR, ::DWORD) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

// Read without the wide version query, which is what the 9x family may lack.
bool IsWindows9xFamily() {
    switch (g_forcedFamily) {
        case test::EFamily::kWindows9x: return true;
        case test::EFamily::kNT: return false;
        case test::EFamily::kAsReported: break;
    }
    // GetVersion sets the top bit on the 9x family and leaves it clear on NT.
    return (::GetVersion() & 0x80000000u) != 0;
}

// The directory part of a path, its last backslash kept. Walks by character, since a trail byte
// of a double-byte character may have the backslash's value.
size_t DirectoryLength(const char* pPath) {
    size_t length = 0;
    for (const char* p = pPath; *p != 0;) {
        if (*p == '\\') length = static_cast<size_t>(p - pPath) + 1;
        // The test of p[1] keeps a lone lead byte at the end from carrying the walk past the
        // terminator.
        p += (::IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != 0) ? 2 : 1;
    }
    return length;
}

// Writes the directory (ending in a backslash) into aDirectory; false when there is none.
bool ApplicationDirectory(char (&aDirectory)[MAX_PATH]) {
    if (g_applicationDirectory.m_bSet) {
        std::memcpy(aDirectory, g_applicationDirectory.m_aPath, MAX_PATH);
    } else {
        // The wide query is not there on the 9x family.
        ::DWORD length = api::Table().GetModuleFileNameA(nullptr, aDirectory, MAX_PATH);
        // A truncated path is reported as the full buffer size, so a length of MAX_PATH is a
        // failure too.
        if (length == 0 || length >= MAX_PATH) return false;
        // Cuts off the program's name: "C:\App\tool.exe" gives 7, which leaves "C:\App\".
        aDirectory[DirectoryLength(aDirectory)] = 0;
    }
    return aDirectory[0] != 0;
}

bool SystemDirectory(char (&aDirectory)[MAX_PATH]) {
    if (g_systemDirectory.m_bSet) {
        std::memcpy(aDirectory, g_systemDirectory.m_aPath, MAX_PATH);
    } else {
        UINT length = api::Table().GetSystemDirectoryA(aDirectory, MAX_PATH);
        // When the buffer is too small the call returns the size it needs, which the second test
        // catches.
        if (length == 0 || length >= MAX_PATH) return false;
    }
    return aDirectory[0] != 0;
}

HMODULE LoadLayerFrom(const char (&aDirectory)[MAX_PATH]) {
    char aPath[MAX_PATH];
    size_t length = std::strlen(aDirectory);
    // Only a real backslash at the end counts. A final trail byte with the same value leaves the
    // two lengths unequal, and a separator is added.
    bool separated = length > 0 && DirectoryLength(aDirectory) == length;
    // sizeof counts the terminator, so the name takes 12 bytes. A directory of 247 bytes without a
    // separator just fits: 247 + 1 + 12 = 260.
    if (length + (separated ? 0 : 1) + sizeof(kLayerFileName) > MAX_PATH) return nullptr;
    std::memcpy(aPath, aDirectory, length);
    if (!separated) aPath[length++] = '\\';
    std::memcpy(aPath + length, kLayerFileName, sizeof(kLayerFileName));
    // A full path is never searched for; the layer's own imports are looked for beside it first.
    return api::Table().LoadLibraryExA(aPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE Layer() {
    if (g_layerLookedFor.load(std::memory_order_acquire)) return g_layer.load(std::memory_order_acquire);
    char aDirectory[MAX_PATH];
    HMODULE found = nullptr;
    if (ApplicationDirectory(aDirectory)) found = LoadLayerFrom(aDirectory);
    if (found == nullptr && SystemDirectory(aDirectory)) found = LoadLayerFrom(aDirectory);
    HMODULE none = nullptr;
    // Threads may search at the same time. The first to store its handle wins, and each load added
    // its own reference to the module.
    if (found != nullptr && !g_layer.compare_exchange_strong(none, found, std::memory_order_acq_rel)) {
        ::FreeLibrary(found);  // another thread loaded it first: drop the extra reference
    }
    // Set after g_layer, with release order, so a thread that sees true also sees the handle.
    g_layerLookedFor.store(true, std::memory_order_release);
    return g_layer.load(std::memory_order_acquire);
}

template <class Pfn>
Pfn Resolve(std::atomic<Pfn>& slot, const char* pName, Pfn system, Pfn missing) {
    Pfn resolved = slot.load(std::memory_order_acquire);
    if (resolved != nullptr) return resolved;
    Pfn found = system;
    if (IsWindows9xFamily()) {
        HMODULE layer = Layer();
        FARPROC proc = layer == nullptr ? nullptr : api::Table().GetProcAddress(layer, pName);
        found = proc == nullptr ? missing : reinterpret_cast<Pfn>(reinterpret_cast<void*>(proc));
    }
    Pfn none = nullptr;
    if (slot.compare_exchange_strong(none, found, std::memory_order_acq_rel)) return found;
    // The failed exchange has put the other thread's function into none, so all callers get the
    // same one.
    return none;
}

// Null returns to asking the system, while an empty path counts as set and makes that directory be
// skipped.
void SetOverride(SDirectoryOverride& directory, const char* pPath) {
    directory.m_bSet = pPath != nullptr;
    directory.m_aPath[0] = 0;
    if (pPath == nullptr) return;
    size_t length = std::strlen(pPath);
    // A path cut to 259 bytes leaves no room for the file name, so LoadLayerFrom refuses it
    // instead of loading from a shortened directory.
    if (length >= MAX_PATH) length = MAX_PATH - 1;
    std::memcpy(directory.m_aPath, pPath, length);
    directory.m_aPath[length] = 0;
}

}  // namespace

PfnCreateFileW ResolvedCreateFileW() {
    return Resolve<PfnCreateFileW>(g_createFileW, "CreateFileW", &::CreateFileW, &MissingCreateFileW);
}

PfnGetVersionExW ResolvedGetVersionExW() {
    return Resolve<PfnGetVersionExW>(g_getVersionExW, "GetVersionExW", &::GetVersionExW,
                                     &MissingGetVersionExW);
}

PfnWideCharToMultiByte ResolvedWideCharToMultiByte() {
    // The system's function serves as its own fallback, since the 9x family implements this
    // conversion without the layer.
    return Resolve<PfnWideCharToMultiByte>(g_wideCharToMultiByte, "WideCharToMultiByte",
                                           &::WideCharToMultiByte, &::WideCharToMultiByte);
}

PfnMoveFileW ResolvedMoveFileW() {
    return Resolve<PfnMoveFileW>(g_moveFileW, "MoveFileW", &::MoveFileW, &MissingMoveFileW);
}

PfnDeleteFileW ResolvedDeleteFileW() {
    return Resolve<PfnDeleteFileW>(g_deleteFileW, "DeleteFileW", &::DeleteFileW, &MissingDeleteFileW);
}

PfnGetFileAttributesW ResolvedGetFileAttributesW() {
    return Resolve<PfnGetFileAttributesW>(g_getFileAttributesW, "GetFileAttributesW", &::GetFileAttributesW,
                                          &MissingGetFileAttributesW);
}

PfnSetFileAttributesW ResolvedSetFileAttributesW() {
    return Resolve<PfnSetFileAttributesW>(g_setFileAttributesW, "SetFileAttributesW", &::SetFileAttributesW,
                                          &MissingSetFileAttributesW);
}

namespace test {

void ForceFamily(EFamily family) { g_forcedFamily = family; }

void SetLayerDirectories(const char* pApplicationDirectory, const char* pSystemDirectory) {
    SetOverride(g_applicationDirectory, pApplicationDirectory);
    SetOverride(g_systemDirectory, pSystemDirectory);
}

// Empties the slots before freeing the layer, so none is left pointing into an unloaded module.
// Functions handed out earlier may still point there, so no thread may be resolving or using them.
void Reset() {
    g_createFileW.store(nullptr);
    g_getVersionExW.store(nullptr);
    g_wideCharToMultiByte.store(nullptr);
    g_moveFileW.store(nullptr);
    g_deleteFileW.store(nullptr);
    g_getFileAttributesW.store(nullptr);
    g_setFileAttributesW.store(nullptr);
    HMODULE layer = g_layer.exchange(nullptr);
    if (layer != nullptr) ::FreeLibrary(layer);
    g_layerLookedFor.store(false);
}

HMODULE LoadedLayer() { return g_layer.load(); }

}  // namespace test

}  // namespace win32
}  // namespace platform
}  // namespace stringloader
