// Where GetAt finds what the thread keeps: the thread's record (loader/thread_record.h). Read on
// every GetAt, so a load or two and never a call: on POSIX the record itself is thread-local
// (initial-exec in the shared library, see src/CMakeLists.txt), so its fields are one load each;
// on Windows a TLS index read straight from the thread's environment block holds a pointer to
// it, since mingw-w64's thread_local costs a call to __emutls_get_address, and with it three
// kernel32 calls, on every read.
//
// Not in the call table: nothing a test could fail once the library is loaded. Without a TLS
// index (TlsAlloc failed at load) the slot stays null and AttachThreadRecord fails.
#ifndef STRINGLOADER_THREAD_SLOT_H
#define STRINGLOADER_THREAD_SLOT_H

#ifdef _WIN32
#include <windows.h>
#include <winternl.h>
#endif

#include "loader/thread_record.h"

namespace stringloader {
namespace platform {

#ifdef _WIN32

// The library's TLS index, taken at load for the life of the process.
extern const DWORD g_nThreadSlot;

// The thread's record; null until AttachThreadRecord.
// GCC 12 takes the header's read of the segment register for an access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
inline SThreadRecord* ThreadRecord() {
    const DWORD nSlot = g_nThreadSlot;
    const TEB* const pTeb = NtCurrentTeb();
    const DWORD nInBlock = sizeof pTeb->TlsSlots / sizeof pTeb->TlsSlots[0];
    if (nSlot < nInBlock) return static_cast<SThreadRecord*>(pTeb->TlsSlots[nSlot]);
    // The slots past the block's own, in an array the system allocates for each thread that
    // sets one; TLS_OUT_OF_INDEXES is never set.
    void* const* const pExpansion = static_cast<void* const*>(pTeb->TlsExpansionSlots);
    if (nSlot == TLS_OUT_OF_INDEXES || pExpansion == nullptr) return nullptr;
    return static_cast<SThreadRecord*>(pExpansion[nSlot - nInBlock]);
}
#pragma GCC diagnostic pop

// Makes pRecord the thread's record and returns it; null when it could not be set. The
// thread's last error is left as it was.
SThreadRecord* AttachThreadRecord(SThreadRecord* pRecord);

#else

inline thread_local SThreadRecord t_record = {};

// Never null: every thread has its record, zero until the thread's first read.
inline SThreadRecord* ThreadRecord() { return &t_record; }

// The thread's own record serves: pRecord (a spare for platforms that need one) goes unused.
inline SThreadRecord* AttachThreadRecord(SThreadRecord*) { return &t_record; }

#endif

}  // namespace platform
}  // namespace stringloader

#endif
