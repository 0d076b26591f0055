// Buffers of SMemoryBufferInfo: nSize rounded up to four, plus four zero bytes.
#ifndef STRINGLOADER_MEMORY_BUFFER_H
#define STRINGLOADER_MEMORY_BUFFER_H

#include <cstdint>

namespace stringloader {

// Every byte zeroed. Null when out of memory or when the padded size would not fit in 32 bits.
uint8_t* AllocateFileBuffer(uint32_t nSize);

// The same for a caller that writes all nSize data bytes next (a whole read, a whole layout):
// only the padding is zeroed here, since zeroing the rest would be overwritten at once. A large
// buffer is advised to large pages before any of it is touched, so that the fill takes fewer
// page faults.
uint8_t* AllocateFileBufferToFill(uint32_t nSize);

}  // namespace stringloader

#endif
