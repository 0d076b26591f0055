#include "thread_slot.h"

namespace stringloader {
namespace platform {

// Taken while the library loads, before any of its functions can run; never given back, since
// a thread may still read it while the process ends.
const DWORD g_nThreadSlot = TlsAlloc();

SThreadRecord* AttachThreadRecord(SThreadRecord* pRecord) {
    const DWORD nError = ::GetLastError();
    const BOOL bSet = g_nThreadSlot != TLS_OUT_OF_INDEXES && TlsSetValue(g_nThreadSlot, pRecord);
    ::SetLastError(nError);
    return bSet != FALSE ? pRecord : nullptr;
}

}  // namespace platform
}  // namespace stringloader
