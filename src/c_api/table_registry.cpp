#include "table_registry.h"

#include "memory/allocation.h"

namespace stringloader {
namespace c_api {

namespace {

// Blocks of tables, each twice the size of the one before; a block once made stays.
constexpr uint32_t kFirstBlockTables = 64;
constexpr int kBlocks = 24;

std::atomic<sl_table*> g_apBlocks[kBlocks];
// Where the next search for a free table starts: a closed table is handed out again only after
// the others, so a stale handle meets a closed table for as long as can be.
std::atomic<uint32_t> g_nNextTable{0};

constexpr uint32_t BlockTables(int nBlock) { return kFirstBlockTables << nBlock; }

// The block, made when it is missing; null when out of memory.
sl_table* GetBlock(int nBlock) {
    sl_table* pBlock = g_apBlocks[nBlock].load(std::memory_order_acquire);
    if (pBlock != nullptr) return pBlock;
    sl_table* pMade = memory::NewArray<sl_table>(BlockTables(nBlock));
    if (pMade == nullptr) return nullptr;
    if (g_apBlocks[nBlock].compare_exchange_strong(pBlock, pMade, std::memory_order_acq_rel)) return pMade;
    delete[] pMade;  // another thread made it first
    return pBlock;
}

bool TryClaim(sl_table& table) {
    uint32_t nState = kFree;
    return table.m_nState.compare_exchange_strong(nState, kClaimed, std::memory_order_acquire);
}

}  // namespace

sl_table* ClaimTable() {
    for (int nBlock = 0; nBlock < kBlocks; ++nBlock) {
        sl_table* const pBlock = GetBlock(nBlock);
        if (pBlock == nullptr) return nullptr;
        const uint32_t nTables = BlockTables(nBlock);
        const uint32_t nStart = g_nNextTable.fetch_add(1, std::memory_order_relaxed) % nTables;
        for (uint32_t n = 0; n < nTables; ++n) {
            sl_table& table = pBlock[(nStart + n) % nTables];
            if (TryClaim(table)) return &table;
        }
    }
    return nullptr;
}

void PublishTable(sl_table* pTable) { pTable->m_nState.store(kOpen, std::memory_order_release); }

void ReleaseTable(sl_table* pTable) {
    delete pTable->m_pLoader;
    pTable->m_pLoader = nullptr;
    pTable->m_nState.store(kFree, std::memory_order_release);
}

bool TakeForClosing(sl_table* pTable) {
    if (pTable == nullptr) return false;
    uint32_t nState = kOpen;
    return pTable->m_nState.compare_exchange_strong(nState, kClaimed, std::memory_order_acq_rel);
}

}  // namespace c_api
}  // namespace stringloader
