/*
 * Decides whether two names are one file name to Windows, and whether a directory entry is a
 * temporary or backup named after a target. The narrow form widens its arguments and hands over to
 * the wide one, which checks length, tilde, digits and extension before it compares the name. That
 * comparison tries CompareStringOrdinal, then LCMapStringW, then A to Z alone, with both calls
 * made through the api table.
 */
#include "win32_names.h"

#include <cstring>
#include <cwchar>

#include "win32_api.h"

namespace stringloader {
namespace platform {
namespace win32 {

namespace {

constexpr LCID kLocaleInvariant = 0x007F;  // LOCALE_INVARIANT
constexpr size_t kDigits = 8;
// A directory entry's name: MAX_PATH units at most, its terminator included.
constexpr size_t kEntryUnits = MAX_PATH;

WCHAR FoldedAscii(WCHAR unit) { return unit >= 'A' && unit <= 'Z' ? static_cast<WCHAR>(unit - 'A' + 'a') : unit; }

bool IsSameAscii(const WCHAR* pFirst, const WCHAR* pSecond, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (FoldedAscii(pFirst[i]) != FoldedAscii(pSecond[i])) return false;
    }
    return true;
}

// Both names in capitals, as LCMapStringW makes them; *pMapped false when it cannot.
bool IsSameInCapitals(const WCHAR* pFirst, const WCHAR* pSecond, size_t n, bool* pMapped) {
    WCHAR aFirst[kEntryUnits];
    WCHAR aSecond[kEntryUnits];
    *pMapped = false;
    // Too long for the buffers: *pMapped stays false, so IsSameName falls back to IsSameAscii.
    if (n > kEntryUnits) return false;
    api::SCalls& calls = api::Table();
    const int units = static_cast<int>(n);
    if (calls.LCMapStringW(kLocaleInvariant, LCMAP_UPPERCASE, pFirst, units, aFirst, units) != units ||
        calls.LCMapStringW(kLocaleInvariant, LCMAP_UPPERCASE, pSecond, units, aSecond, units) != units) {
        return false;
    }
    *pMapped = true;
    return std::wmemcmp(aFirst, aSecond, n) == 0;
}

}  // namespace

bool IsSameName(const WCHAR* pFirst, const WCHAR* pSecond, size_t n) {
    // LCMapStringW refuses a count of zero, so empty names are settled here.
    if (n == 0) return true;
    const int units = static_cast<int>(n);
    const int order = api::Table().CompareStringOrdinal(pFirst, units, pSecond, units, TRUE);
    bool bSame = order == CSTR_EQUAL;
    // Zero means the call failed or is missing, not that the names differ: less, equal and greater
    // are 1, 2 and 3.
    if (order == 0) {
        bool bMapped = false;
        bSame = IsSameInCapitals(pFirst, pSecond, n, &bMapped);
        if (!bMapped) bSame = IsSameAscii(pFirst, pSecond, n);
    }
    return bSame;
}

bool IsSiblingOf(const WCHAR* pEntry, const WCHAR* pName, size_t nName, const char* pExtension) {
    const size_t nEntry = std::wcslen(pEntry);
    const size_t nExtension = std::strlen(pExtension);
    // For menu.txt and .tmp the entry must have 8 + 1 + 8 + 4 = 21 units, as menu.txt~0a1b2c3d.tmp
    // has. With the length checked first, the indexing here and below stays inside the entry.
    if (nEntry != nName + 1 + kDigits + nExtension || pEntry[nName] != '~') return false;
    const WCHAR* p = pEntry + nName + 1;
    for (size_t i = 0; i < kDigits; ++i, ++p) {
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    }
    for (size_t i = 0; i < nExtension; ++i) {
        if (p[i] != static_cast<WCHAR>(pExtension[i])) return false;
    }
    return IsSameName(pEntry, pName, nName);
}

bool IsSiblingOf(const char* pEntry, const char* pName, size_t nName, const char* pExtension) {
    WCHAR aEntry[kEntryUnits];
    WCHAR aName[kEntryUnits];
    api::SCalls& calls = api::Table();
    const int nWideEntry = calls.MultiByteToWideChar(CP_ACP, 0, pEntry, -1, aEntry, kEntryUnits);
    // MultiByteToWideChar fails on a length of zero, so an empty name skips it. One unit is held
    // back for the terminator.
    const int nWideName = nName == 0 ? 0
                                     : calls.MultiByteToWideChar(CP_ACP, 0, pName, static_cast<int>(nName), aName,
                                                                 kEntryUnits - 1);
    if (nWideEntry == 0 || (nName != 0 && nWideName == 0)) return false;
    aName[nWideName] = 0;
    // The wide count replaces nName, since in a double-byte code page six bytes may be three
    // units.
    return IsSiblingOf(aEntry, aName, static_cast<size_t>(nWideName), pExtension);
}

}  // namespace win32
}  // namespace platform
}  // namespace stringloader
