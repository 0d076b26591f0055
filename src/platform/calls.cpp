#include "platform.h"

namespace stringloader {
namespace platform {

SCalls& Table() {
    static SCalls s_calls = {
#define X(name) {#name, &Default##name, &Default##name},
        STRINGLOADER_PLATFORM_CALLS(X)
#undef X
    };
    return s_calls;
}

// Each entry as one more argument: ", calls.Name".
#define X(name) , calls.name

bool Restore(const char* pName) {
    SCalls& calls = Table();
    return pName != nullptr && RestoreEntries(pName STRINGLOADER_PLATFORM_CALLS(X));
}

void RestoreAll() {
    SCalls& calls = Table();
    RestoreEntries(nullptr STRINGLOADER_PLATFORM_CALLS(X));
}

#undef X

}  // namespace platform
}  // namespace stringloader
