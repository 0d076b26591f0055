#include "list_watch.h"

#include <atomic>

namespace stringloader {
namespace list_watch {
namespace {

// Threads watch and change lists of their own side by side: the chain of watches is theirs in
// turn. Held for a few steps only, so a spin serves.
std::atomic<bool> g_bLocked(false);
SWatch* g_pFirst = nullptr;

class CChainLock {
public:
    CChainLock() {
        while (g_bLocked.exchange(true, std::memory_order_acquire)) {
        }
    }
    ~CChainLock() { g_bLocked.store(false, std::memory_order_release); }
};

}  // namespace

void Watch(SWatch* pWatch) {
    const CChainLock lock;
    pWatch->m_pPrevious = nullptr;
    pWatch->m_pNext = g_pFirst;
    if (g_pFirst != nullptr) g_pFirst->m_pPrevious = pWatch;
    g_pFirst = pWatch;
}

void Unwatch(SWatch* pWatch) {
    const CChainLock lock;
    if (pWatch->m_pPrevious != nullptr) pWatch->m_pPrevious->m_pNext = pWatch->m_pNext;
    else g_pFirst = pWatch->m_pNext;
    if (pWatch->m_pNext != nullptr) pWatch->m_pNext->m_pPrevious = pWatch->m_pPrevious;
}

void Changing(const CStringList* pList) {
    const CChainLock lock;
    for (SWatch* pWatch = g_pFirst; pWatch != nullptr; pWatch = pWatch->m_pNext) {
        if (pWatch->m_pList == pList) pWatch->m_pForget(pWatch);
    }
}

}  // namespace list_watch
}  // namespace stringloader
