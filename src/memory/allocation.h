// Every allocation the library makes itself goes through New and NewArray: always to the global
// operators (nothrow), as hosts and subclasses rely on (a buffer a step hands over is freed with
// delete[]), past one seam a test can fill with a function that refuses chosen requests. The
// seam reaches every out-of-memory path in any build, those whose sanitizers keep a test from
// replacing the global operators included. In the Windows DLLs the global operators are the
// DLL's own (platform/dll_operators.cpp), which never throw to fail.
#ifndef STRINGLOADER_ALLOCATION_H
#define STRINGLOADER_ALLOCATION_H

#include <atomic>
#include <cstddef>
#include <new>
#include <utility>

namespace stringloader {
namespace memory {

// True refuses a request of nBytes. Null, the default, refuses nothing.
typedef bool FnRefuse(size_t nBytes);
extern std::atomic<FnRefuse*> g_pRefuse;

inline bool IsRefused(size_t nBytes) {
    FnRefuse* const pRefuse = g_pRefuse.load(std::memory_order_relaxed);
    return pRefuse != nullptr && pRefuse(nBytes);
}

template <class T, class... Args>
T* New(Args&&... args) {
    return IsRefused(sizeof(T)) ? nullptr : new (std::nothrow) T(std::forward<Args>(args)...);
}

// Elements left uninitialised, as new T[n] leaves them.
template <class T>
T* NewArray(size_t n) {
    return IsRefused(n * sizeof(T)) ? nullptr : new (std::nothrow) T[n];
}

// A node of CStringList's chain comes from std::allocator, inside a type of the public header
// that no seam can reach, and a failed one is an exception. So a node's memory is set aside
// before the chain is asked for one: where the module's operator new takes it from there (the
// Windows DLLs, where an exception could need memory the process no longer has), the insert
// cannot fail; elsewhere the seam alone is asked. False when out of memory: nothing may be
// inserted then. Each true is followed by exactly one node's allocation.
const size_t kNodeBytes = 3 * sizeof(void*);
typedef bool FnSetAsideNode();
extern std::atomic<FnSetAsideNode*> g_pSetAsideNode;

inline bool SetAsideNode() {
    if (IsRefused(kNodeBytes)) return false;
    FnSetAsideNode* const pSetAside = g_pSetAsideNode.load(std::memory_order_relaxed);
    return pSetAside == nullptr || pSetAside();
}

}  // namespace memory
}  // namespace stringloader

#endif
