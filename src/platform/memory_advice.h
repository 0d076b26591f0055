// Hints to the kernel about the library's own large blocks. A hint changes no content and no
// result, so it has nothing a test could fail and stays out of the call table; where the
// platform has no such hint it does nothing.
#ifndef STRINGLOADER_MEMORY_ADVICE_H
#define STRINGLOADER_MEMORY_ADVICE_H

#include <cstddef>

namespace stringloader {
namespace platform {

// The block will be filled soon and then read at random: back it with large pages where the
// platform can, so that its first touch takes fewer faults and its reads fewer address
// translations. Only the whole large pages inside the block are advised; call it before the
// block is first written, since pages already touched keep their size. Blocks under
// kLargePagesWorthBytes are left alone: the few faults they save do not pay for the call.
const size_t kLargePagesWorthBytes = size_t(4) << 20;
void AdviseLargePages(void* pBlock, size_t nBytes);

}  // namespace platform
}  // namespace stringloader

#endif
