// The descriptor one Load or Save call works on: freed with its buffer on every path.
#ifndef STRINGLOADER_BUFFER_DESCRIPTOR_H
#define STRINGLOADER_BUFFER_DESCRIPTOR_H

#include <new>

#include "StringLoader.h"
#include "memory/allocation.h"
#include "platform/platform.h"

namespace stringloader {

class CBufferDescriptor {
public:
    explicit CBufferDescriptor(uint32_t nParam) : m_pInfo(memory::New<SMemoryBufferInfo>()) {
        if (m_pInfo != nullptr) {
            m_pInfo->nParam = nParam;
        } else {
            platform::SetHostError(platform::EReason::kNoMemory);  // the reason Load or Save fails
        }
    }
    ~CBufferDescriptor() {
        if (m_pInfo == nullptr) return;
        delete[] m_pInfo->pBuffer;
        delete m_pInfo;
    }
    // Null when the descriptor could not be allocated.
    SMemoryBufferInfo* Get() const { return m_pInfo; }

private:
    CBufferDescriptor(const CBufferDescriptor&) = delete;
    CBufferDescriptor& operator=(const CBufferDescriptor&) = delete;

    SMemoryBufferInfo* m_pInfo;
};

}  // namespace stringloader

#endif
