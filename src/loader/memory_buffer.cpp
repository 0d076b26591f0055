#include "memory_buffer.h"

#include <cstring>
#include <new>

#include "memory/allocation.h"

namespace stringloader {

uint8_t* AllocateFileBuffer(uint32_t nSize) {
    // Sizes from 7 bytes short of 4 GiB up would wrap once padded.
    if (nSize > 0xFFFFFFFFu - 7u) return nullptr;
    const uint32_t nPadded = ((nSize + 3u) & ~3u) + 4u;
    uint8_t* pBuffer = memory::NewArray<uint8_t>(nPadded);
    if (pBuffer != nullptr) std::memset(pBuffer, 0, nPadded);
    return pBuffer;
}

}  // namespace stringloader
