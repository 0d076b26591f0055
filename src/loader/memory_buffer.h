// Buffers of SMemoryBufferInfo: nSize rounded up to four, plus four zero bytes, all zeroed.
#ifndef STRINGLOADER_MEMORY_BUFFER_H
#define STRINGLOADER_MEMORY_BUFFER_H

#include <cstdint>

namespace stringloader {

// Null when out of memory or when the padded size would not fit in 32 bits.
uint8_t* AllocateFileBuffer(uint32_t nSize);

}  // namespace stringloader

#endif
