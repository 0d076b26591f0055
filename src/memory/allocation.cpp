#include "memory/allocation.h"

namespace stringloader {
namespace memory {

std::atomic<FnRefuse*> g_pRefuse{nullptr};
std::atomic<FnSetAsideNode*> g_pSetAsideNode{nullptr};

}  // namespace memory
}  // namespace stringloader
