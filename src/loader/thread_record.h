// What GetAt's hot path reads of the thread's block, kept where one load of the thread's own
// storage reaches it (platform/thread_slot.h).
#ifndef STRINGLOADER_THREAD_RECORD_H
#define STRINGLOADER_THREAD_RECORD_H

#include <cstdint>

#include "StringLoader.h"

namespace stringloader {

struct SThreadRecord {
    const CStringList* m_pCurrentList;  // null: none
    const SLWCHAR* const* m_ppCurrent;
    uint32_t m_nCurrentStrings;
    uint64_t m_nChecked;  // the process-wide count at which every held index was true
    void* m_pState;       // the rest of the thread's block; null before its first read
};

}  // namespace stringloader

#endif
