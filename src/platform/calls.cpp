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

bool Restore(const char* pName) {
    SCalls& calls = Table();
#define X(name)                                   \
    if (std::strcmp(pName, #name) == 0) {         \
        calls.name.m_pCurrent = calls.name.m_pDefault; \
        return true;                              \
    }
    STRINGLOADER_PLATFORM_CALLS(X)
#undef X
    return false;
}

void RestoreAll() {
    SCalls& calls = Table();
#define X(name) calls.name.m_pCurrent = calls.name.m_pDefault;
    STRINGLOADER_PLATFORM_CALLS(X)
#undef X
}

}  // namespace platform
}  // namespace stringloader
