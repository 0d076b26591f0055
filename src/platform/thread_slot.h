// One pointer for each thread: where GetAt finds what the thread keeps. Read on every GetAt, so
// a load or two and never a call: on POSIX a thread-local variable (initial-exec in the shared
// library, see src/CMakeLists.txt); on Windows a TLS index read straight from the thread's
// environment block, since mingw-w64's thread_local costs a call to __emutls_get_address, and
// with it three kernel32 calls, on every read. Null until the thread sets it.
//
// Not in the call table: nothing a test could fail once the library is loaded. Without a TLS
// index (TlsAlloc failed at load) the slot stays null and SetThreadSlot fails.
#ifndef STRINGLOADER_THREAD_SLOT_H
#define STRINGLOADER_THREAD_SLOT_H

#ifdef _WIN32
#include <windows.h>
#include <winternl.h>
#endif

namespace stringloader {
namespace platform {

#ifdef _WIN32

// The library's TLS index, taken at load for the life of the process.
extern const DWORD g_nThreadSlot;

// GCC 12 takes the header's read of the segment register for an access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
inline void* ThreadSlot() {
    const DWORD nSlot = g_nThreadSlot;
    const TEB* const pTeb = NtCurrentTeb();
    const DWORD nInBlock = sizeof pTeb->TlsSlots / sizeof pTeb->TlsSlots[0];
    if (nSlot < nInBlock) return pTeb->TlsSlots[nSlot];
    // The slots past the block's own, in an array the system allocates for each thread that
    // sets one; TLS_OUT_OF_INDEXES is never set.
    void* const* const pExpansion = static_cast<void* const*>(pTeb->TlsExpansionSlots);
    if (nSlot == TLS_OUT_OF_INDEXES || pExpansion == nullptr) return nullptr;
    return pExpansion[nSlot - nInBlock];
}
#pragma GCC diagnostic pop

// False when it could not be set. The thread's last error is left as it was.
bool SetThreadSlot(void* pValue);

#else

inline thread_local void* t_pThreadSlot = nullptr;

inline void* ThreadSlot() { return t_pThreadSlot; }

inline bool SetThreadSlot(void* pValue) {
    t_pThreadSlot = pValue;
    return true;
}

#endif

}  // namespace platform
}  // namespace stringloader

#endif
