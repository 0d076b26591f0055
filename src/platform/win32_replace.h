// What the Windows replace tells the read: whether a 9x save of the target is between its two
// moves, its backup beside the target (win32_replace.cpp).
#ifndef STRINGLOADER_WIN32_REPLACE_H
#define STRINGLOADER_WIN32_REPLACE_H

#include <windows.h>

namespace stringloader {
namespace platform {
namespace win32 {

// Whether a backup a 9x save names after the target lies beside it. Keeps the last error.
bool HasBackup(const WCHAR* pTarget);
bool HasBackup(const char* pTarget);

}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
