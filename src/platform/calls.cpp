/*
 * Builds the transfer's call table on first use, with current and default functions equal, and
 * applies restore requests to it.
 */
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

bool Restore(const char* pName) { return RestoreEntry(Table(), pName); }
void RestoreAll() { RestoreEveryEntry(Table()); }

}  // namespace platform
}  // namespace stringloader
