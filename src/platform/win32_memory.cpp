#include "memory_advice.h"

namespace stringloader {
namespace platform {

// Large pages on Windows need a privilege hosts rarely hold and memory of their own allocation:
// the global allocator's blocks keep their pages.
void AdviseLargePages(void*, size_t) {}

}  // namespace platform
}  // namespace stringloader
