// Names compared as Windows compares them: a save finds its target's crashed temporaries and a
// 9x save's backup by the target's name in any case, as the file system matches it.
#ifndef STRINGLOADER_WIN32_NAMES_H
#define STRINGLOADER_WIN32_NAMES_H

#include <windows.h>

#include <cstddef>

namespace stringloader {
namespace platform {
namespace win32 {

// Whether the two names of n units each are one name to the file system: each unit folded to
// its capital as Windows folds names (CompareStringOrdinal ignoring case; before Windows Vista
// LCMapStringW's capitals, which follow the file system's rules; where neither is there, A to Z).
bool IsSameName(const WCHAR* pFirst, const WCHAR* pSecond, size_t n);

// Whether the directory entry is a sibling a save names after its target: the target's last
// component (nName units at pName), "~", eight small hexadecimal digits, and the extension
// (".tmp", ".bak"). A narrow entry and name are compared in their wide form, by the ANSI code page.
bool IsSiblingOf(const WCHAR* pEntry, const WCHAR* pName, size_t nName, const char* pExtension);
bool IsSiblingOf(const char* pEntry, const char* pName, size_t nName, const char* pExtension);

}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
