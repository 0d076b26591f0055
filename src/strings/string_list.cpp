/*
 * Keeps an ordered chain of string pointers and a count beside it. The list owns what it still
 * holds: its destructor deletes the elements first and the chain after them. If the chain could
 * not be allocated, reads give nothing and Insert returns false.
 */
#include <new>

#include "StringLoader.h"
#include "memory/allocation.h"

using namespace stringloader;

CStringList::CStringList() : m_pChain(memory::New<Chain>()), m_pCursor(), m_nCount(0) {
    if (m_pChain != nullptr) m_pCursor = m_pChain->end();
}

CStringList::~CStringList() {
    RemoveAll(true);
    delete m_pChain;
}

CFixedString* CStringList::GetAt(uint32_t index) const {
    if (m_pChain == nullptr) return nullptr;
    // Clamped to the count, so an index past the end stops at end() and gives null.
    uint32_t n = index < m_nCount ? index : m_nCount;
    Chain::const_iterator it = m_pChain->begin();
    while (n-- != 0 && it != m_pChain->end()) ++it;
    return it == m_pChain->end() ? nullptr : *it;
}

bool CStringList::Insert(CFixedString* pElement, uint32_t position) {
    if (m_pChain == nullptr) return false;
    Chain::iterator where;
    // With 3 elements, positions 3 and 7 both append, while 1 goes before the second element.
    if (position == POSITION_END || position >= m_nCount) {
        where = m_pChain->end();
    } else {
        where = m_pChain->begin();
        for (uint32_t i = 0; i < position; ++i) ++where;
    }
    // Comes before the insertion, so that a refusal leaves both chain and count as they were.
    if (!memory::SetAsideNode()) return false;
    try {
        m_pChain->insert(where, pElement);
    } catch (...) {
        return false;  // outside the DLLs the node is the throwing operator new's: the list is unchanged
    }
    ++m_nCount;
    return true;
}

void CStringList::RemoveAll(bool destroyElements) {
    if (m_pChain == nullptr) {
        m_nCount = 0;
        return;
    }
    if (destroyElements) {
        for (m_pCursor = m_pChain->begin(); m_pCursor != m_pChain->end(); ++m_pCursor) {
            delete *m_pCursor;
        }
    }
    m_pChain->clear();
    m_nCount = 0;
}

void CStringList::VisitAll(void (*visit)(const CFixedString* pElement, void* pContext),
                           void* pContext) const {
    if (m_pChain == nullptr) return;
    for (const CFixedString* pElement : *m_pChain) visit(pElement, pContext);
}
