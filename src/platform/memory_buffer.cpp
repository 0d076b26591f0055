#include "memory_buffer.h"

#include <cstring>
#include <new>

#include "memory/allocation.h"
#include "memory_advice.h"
#include "table_format.h"

namespace stringloader {

uint8_t* AllocateFileBufferToFill(uint32_t nSize) {
    // Larger sizes would wrap once padded.
    if (nSize > format::kMaxFileBytes) return nullptr;
    const uint32_t nPadded = static_cast<uint32_t>(format::PaddedBufferBytes(nSize));
    uint8_t* pBuffer = memory::NewArray<uint8_t>(nPadded);
    if (pBuffer == nullptr) return nullptr;
    platform::AdviseLargePages(pBuffer, nPadded);
    std::memset(pBuffer + nSize, 0, nPadded - nSize);
    return pBuffer;
}

uint8_t* AllocateFileBuffer(uint32_t nSize) {
    uint8_t* pBuffer = AllocateFileBufferToFill(nSize);
    if (pBuffer != nullptr) std::memset(pBuffer, 0, nSize);
    return pBuffer;
}

}  // namespace stringloader
