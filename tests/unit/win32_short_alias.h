// The short (8.3) alias of a file, for the tests of names given by it.
#ifndef STRINGLOADER_WIN32_SHORT_ALIAS_H
#define STRINGLOADER_WIN32_SHORT_ALIAS_H

#include <windows.h>

#include <string>

// The path with its last part replaced by the alias the system gives it, or "" when the last part
// has none. The directories above keep their long names: Wine makes an alias from a hash of the
// name, and a folder beside them (another test's, made at the same time) may have the same alias.
inline std::wstring ShortAliasOfLeaf(const std::wstring& path) {
    wchar_t aShort[MAX_PATH];
    const DWORD units = GetShortPathNameW(path.c_str(), aShort, MAX_PATH);
    if (units == 0 || units >= MAX_PATH) return std::wstring();
    const std::wstring shortPath(aShort, units);
    const size_t cut = path.find_last_of(L'\\') + 1;
    const std::wstring leaf = shortPath.substr(shortPath.find_last_of(L'\\') + 1);
    return leaf == path.substr(cut) ? std::wstring() : path.substr(0, cut) + leaf;
}

#endif
