// The tables the C interface hands out, and whether one is open. A table's memory is never
// returned to the heap, so a call on a closed table finds it closed rather than reading freed
// memory; its state is one atomic, so readers of an open table take no lock, and open and close
// take none either (nothing a fork could inherit held).
#ifndef STRINGLOADER_C_API_TABLE_REGISTRY_H
#define STRINGLOADER_C_API_TABLE_REGISTRY_H

#include <atomic>
#include <cstdint>

#include "stringloader_c.h"
#include "table_loader.h"

struct sl_table {
    std::atomic<uint32_t> m_nState{0};  // one of ETableState
    stringloader::c_api::CTableLoader* m_pLoader = nullptr;
};

namespace stringloader {
namespace c_api {

enum ETableState : uint32_t { kFree = 0, kClaimed = 1, kOpen = 2 };

// A free table, now claimed by the caller, who fills it and then publishes it with
// PublishTable or gives it back with ReleaseTable; null when out of memory.
sl_table* ClaimTable();
void PublishTable(sl_table* pTable);
void ReleaseTable(sl_table* pTable);

// True for an open table; false for null and for a closed one.
inline bool IsOpen(const sl_table* pTable) {
    return pTable != nullptr && pTable->m_nState.load(std::memory_order_acquire) == kOpen;
}

// Takes an open table back for closing (true), once: a second close, or one racing it, gets false.
bool TakeForClosing(sl_table* pTable);

}  // namespace c_api
}  // namespace stringloader

#endif
