// The plan carried out on the shipped DLLs themselves: their imports of the C runtime's
// allocator are pointed here, so that every block a DLL takes (through its own operators, the
// C++ runtime linked into it, its unwinder and its emulated thread-local state) is counted and
// may be refused, while this program's own blocks are not.
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "allocation_plan.h"
#include "win32_import_allocator.h"

namespace allocation {

namespace {

typedef void* FnMalloc(size_t);
typedef void* FnCalloc(size_t, size_t);
typedef void* FnRealloc(void*, size_t);
typedef void FnFree(void*);

// The C runtime's own, which the DLLs import from msvcrt.dll as this program does.
FnMalloc* const g_pMalloc = &std::malloc;
FnCalloc* const g_pCalloc = &std::calloc;
FnRealloc* const g_pRealloc = &std::realloc;
FnFree* const g_pFree = &std::free;

void* Malloc(size_t nBytes) {
    if (Refuse()) return nullptr;
    void* const p = g_pMalloc(nBytes);
    if (p != nullptr) NoteTaken();
    return p;
}

void* Calloc(size_t nCount, size_t nBytes) {
    if (Refuse()) return nullptr;
    void* const p = g_pCalloc(nCount, nBytes);
    if (p != nullptr) NoteTaken();
    return p;
}

void Free(void* p) {
    if (p != nullptr) NoteGiven();
    g_pFree(p);
}

void* Realloc(void* p, size_t nBytes) {
    if (p == nullptr) return Malloc(nBytes);
    if (nBytes == 0) {
        Free(p);
        return nullptr;
    }
    return Refuse() ? nullptr : g_pRealloc(p, nBytes);
}

// The slot of the module's import address table that holds pFunction of msvcrt.dll.
void** ImportSlot(HMODULE hModule, const char* pFunction) {
    BYTE* const pBase = reinterpret_cast<BYTE*>(hModule);
    const IMAGE_DOS_HEADER* const pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* const pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (const IMAGE_IMPORT_DESCRIPTOR* pImport =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + imports.VirtualAddress);
         pImport->Name != 0; ++pImport) {
        if (_stricmp(reinterpret_cast<const char*>(pBase + pImport->Name), "msvcrt.dll") != 0) continue;
        const IMAGE_THUNK_DATA* pName = reinterpret_cast<const IMAGE_THUNK_DATA*>(pBase + pImport->OriginalFirstThunk);
        IMAGE_THUNK_DATA* pSlot = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->FirstThunk);
        for (; pName->u1.AddressOfData != 0; ++pName, ++pSlot) {
            if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME* const pByName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(pBase + pName->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(pByName->Name), pFunction) == 0) {
                return reinterpret_cast<void**>(&pSlot->u1.Function);
            }
        }
    }
    return nullptr;
}

bool Redirect(HMODULE hModule, const char* pFunction, void* pHook) {
    void** const pSlot = ImportSlot(hModule, pFunction);
    DWORD protection = 0;
    if (pSlot == nullptr || !VirtualProtect(pSlot, sizeof *pSlot, PAGE_READWRITE, &protection)) return false;
    *pSlot = pHook;
    VirtualProtect(pSlot, sizeof *pSlot, protection, &protection);
    return true;
}

bool RedirectModule(const char* pModule) {
    const HMODULE hModule = GetModuleHandleA(pModule);
    return hModule != nullptr && Redirect(hModule, "free", reinterpret_cast<void*>(&Free)) &&
           Redirect(hModule, "malloc", reinterpret_cast<void*>(&Malloc)) &&
           Redirect(hModule, "calloc", reinterpret_cast<void*>(&Calloc)) &&
           Redirect(hModule, "realloc", reinterpret_cast<void*>(&Realloc));
}

// The DLLs are loaded, and their statics made, before this program's statics.
const bool g_bRedirected = RedirectModule("stringloader.dll") && RedirectModule("stringloader_c.dll");

}  // namespace

bool DllImportsRedirected() { return g_bRedirected; }

}  // namespace allocation
