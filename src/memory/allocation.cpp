#include "memory/allocation.h"

namespace stringloader {
namespace memory {

std::atomic<FnRefuse*> g_pRefuse{nullptr};

}  // namespace memory
}  // namespace stringloader
