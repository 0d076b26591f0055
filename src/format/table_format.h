// The facts of the string table format and of the names that choose a table, in one place for
// the library and the strtable tool. Values and small inline functions only: no state, no
// platform code, nothing exported.
#ifndef STRINGLOADER_TABLE_FORMAT_H
#define STRINGLOADER_TABLE_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace stringloader {
namespace format {

// The plain form starts with the mark U+FEFF, little-endian.
constexpr uint8_t kMarkLow = 0xFF;
constexpr uint8_t kMarkHigh = 0xFE;
constexpr uint32_t kMarkBytes = 2;

// Every byte of the encoded form, the mark included, is the plain byte XORed with this key. Not
// 0, so an encoded file never starts with the mark.
constexpr uint8_t kEncodedKey = 0xA7;

// The encoded form's transform of nBytes at pBytes, its own inverse.
inline void ApplyEncodedKey(uint8_t* pBytes, size_t nBytes) {
    for (size_t i = 0; i < nBytes; ++i) pBytes[i] ^= kEncodedKey;
}

// Strings are written joined by CR LF; reading splits on any run of these four.
constexpr uint16_t kSpace = 0x0020;
constexpr uint16_t kTab = 0x0009;
constexpr uint16_t kCarriageReturn = 0x000D;
constexpr uint16_t kLineFeed = 0x000A;
constexpr uint32_t kWrittenSeparatorUnits = 2;  // CR LF

constexpr bool IsSeparator(uint32_t unit) {
    return unit == kSpace || unit == kTab || unit == kCarriageReturn || unit == kLineFeed;
}

// A zero unit ends the text. Separators and zero all lie at or below space, so the cheap first
// test passes every unit of a string.
constexpr bool EndsString(uint32_t unit) { return unit <= kSpace && (unit == 0 || IsSeparator(unit)); }

// A name keeps the plain form exactly when its extension (what follows the last full stop) is
// "txt" with A to Z taken as small; every other name keeps the encoded form. Works on UTF-16
// units and on UTF-8 bytes alike: the three units of "txt" are ASCII.
template <class Unit>
constexpr bool HasTextExtension(const Unit* pBegin, const Unit* pEnd) {
    const Unit* pDot = pEnd;
    while (pDot != pBegin && *(pDot - 1) != '.') --pDot;
    if (pDot == pBegin || pEnd - pDot != 3) return false;  // no full stop, or not three units
    const char kText[3] = {'t', 'x', 't'};
    for (int i = 0; i < 3; ++i) {
        Unit unit = pDot[i];
        if (unit >= 'A' && unit <= 'Z') unit = static_cast<Unit>(unit - 'A' + 'a');
        if (unit != static_cast<Unit>(kText[i])) return false;
    }
    return true;
}

// A name whose second unit is a colon, with more after it ("C:x"), is a full path and is used as
// it stands; any other name goes after the default directory.
template <class Unit>
constexpr bool IsDriveLetterPath(const Unit* pName) {
    return pName != nullptr && pName[0] != 0 && pName[1] == ':' && pName[2] != 0;
}

// Windows takes the slash for a directory separator as it takes the backslash.
template <class Unit>
constexpr bool IsDirectorySeparator(Unit unit) {
    return unit == '\\' || unit == '/';
}

// A name that begins with two separators names a whole path of its own: a share
// ("\\server\share\x"), a device ("\\.\C:\x") or a name handed over as written
// ("\\?\C:\x"). Put after a directory it would name nothing.
template <class Unit>
constexpr bool BeginsWithTwoSeparators(const Unit* pName) {
    return pName != nullptr && IsDirectorySeparator(pName[0]) && IsDirectorySeparator(pName[1]);
}

// The names a transfer uses as they stand, whatever the default directory.
template <class Unit>
constexpr bool IsWholePath(const Unit* pName) {
    return IsDriveLetterPath(pName) || BeginsWithTwoSeparators(pName);
}

// "\\?\" hands the rest of a path to Windows as written: its '?' is no wildcard there.
template <class Unit>
constexpr bool HasVerbatimPrefix(const Unit* pName) {
    return pName != nullptr && pName[0] == '\\' && pName[1] == '\\' && pName[2] == '?' && pName[3] == '\\';
}
constexpr size_t kVerbatimPrefixUnits = 4;

// Whether the last component of a path could be a short (8.3) alias of a longer name: the
// aliases Windows and Wine make ("RELEAS~1.TXT", "RELE~ZHH.TXT") hold a tilde and fit twelve
// units. Only such a name can stand for a file whose own name chooses the other form.
template <class Unit>
constexpr bool MayBeShortAlias(const Unit* pBegin, const Unit* pEnd) {
    bool bTilde = false;
    size_t nUnits = 0;
    for (const Unit* p = pEnd; p != pBegin && !IsDirectorySeparator(*(p - 1)) && *(p - 1) != ':'; --p) {
        bTilde = bTilde || *(p - 1) == '~';
        if (++nUnits > 12) return false;
    }
    return bTilde;
}

// A name holding a wildcard never opens, as on Windows, so that a name whose conversion lost a
// unit to '?' cannot open some other file.
template <class Unit>
constexpr bool IsWildcard(Unit unit) {
    return unit == '?' || unit == '*';
}

// Where the directory separator is the slash, a backslash in a name stands for it.
template <class Unit>
constexpr Unit MapSeparator(Unit unit) {
    return unit == '\\' ? static_cast<Unit>('/') : unit;
}

// The composed path of a transfer fits in 512 units, its terminator included.
constexpr uint32_t kComposedPathUnits = 512;
constexpr uint32_t kMaxPathUnits = kComposedPathUnits - 1;
// So does the narrow name a write hands over, in bytes.
constexpr int kNarrowPathBytes = 512;

// The largest file a load reads: its buffer, padded to four bytes and four more, fits 32 bits.
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFu - 7u;

// The bytes a buffer of nSize data bytes takes by the buffer rule: rounded up to four, and four
// zero bytes more.
constexpr uint64_t PaddedBufferBytes(uint64_t nSize) { return ((nSize + 3) & ~uint64_t(3)) + 4; }

// The path a transfer opens for pName: the default directory, one backslash and the name, unless
// the name is a whole path (IsWholePath) or no directory is set (null or empty); then the name
// alone.
// No separator is added or removed beyond that one backslash. Writes at most nCapacity units,
// terminated when the whole path fits, and returns the path's length, terminator excluded: the
// path fits when that is below nCapacity.
template <class Unit>
size_t ComposePath(const Unit* pName, const Unit* pDirectory, Unit* pOut, size_t nCapacity) {
    const size_t nName = std::char_traits<Unit>::length(pName);
    const bool bDirectory = !IsWholePath(pName) && pDirectory != nullptr && pDirectory[0] != 0;
    const size_t nDirectory = bDirectory ? std::char_traits<Unit>::length(pDirectory) : 0;
    const size_t nPath = bDirectory ? nDirectory + 1 + nName : nName;
    if (nPath >= nCapacity) return nPath;
    if (bDirectory) {
        std::char_traits<Unit>::copy(pOut, pDirectory, nDirectory);
        pOut[nDirectory] = '\\';
        std::char_traits<Unit>::copy(pOut + nDirectory + 1, pName, nName + 1);
    } else {
        std::char_traits<Unit>::copy(pOut, pName, nName + 1);
    }
    return nPath;
}

}  // namespace format
}  // namespace stringloader

#endif
