// The device names Windows reserves in every directory (CON, NUL, COM1, ...): a path whose last
// component is one opens the device, not a file, whatever directory it names and whatever
// extension follows ("C:\t\aux.txt" is AUX). For the Windows library and the tool on Windows; a
// fact of names, with no platform code.
#ifndef STRINGLOADER_DEVICE_NAMES_H
#define STRINGLOADER_DEVICE_NAMES_H

#include <cstddef>

namespace stringloader {
namespace format {

namespace device_detail {

template <class Unit>
constexpr bool IsLetter(Unit unit, char letter) {
    return unit == static_cast<Unit>(letter) || unit == static_cast<Unit>(letter - 'A' + 'a');
}

template <class Unit>
constexpr bool Spells(const Unit* p, const char* pWord) {
    return IsLetter(p[0], pWord[0]) && IsLetter(p[1], pWord[1]) && IsLetter(p[2], pWord[2]);
}

// COM and LPT take a digit from 1 to 9, or a superscript one, two or three (U+00B9, U+00B2,
// U+00B3), which the NT family counts as digits there. A narrow name, whose bytes mean what
// its code page makes of them, is taken by the digits of ASCII alone.
template <class Unit>
constexpr bool IsPortDigit(Unit unit) {
    return (unit >= static_cast<Unit>('1') && unit <= static_cast<Unit>('9')) ||
           (sizeof(Unit) > 1 && (unit == static_cast<Unit>(0xB9) || unit == static_cast<Unit>(0xB2) ||
                                 unit == static_cast<Unit>(0xB3)));
}

}  // namespace device_detail

// Whether the last component of the nUnits-long path names a reserved device: its part before
// the first full stop or colon, less the spaces that end that part, is CON, PRN, AUX, NUL, or
// COM or LPT with a digit, in either case. A path that begins with two separators ("\\?\",
// "\\.\", a server's share) is handed over whole and names no such device.
template <class Unit>
constexpr bool IsReservedDeviceName(const Unit* pPath, size_t nUnits) {
    using namespace device_detail;
    const auto isSeparator = [](Unit unit) { return unit == static_cast<Unit>('\\') || unit == static_cast<Unit>('/'); };
    if (nUnits >= 2 && isSeparator(pPath[0]) && isSeparator(pPath[1])) return false;
    size_t begin = nUnits;
    while (begin > 0 && !isSeparator(pPath[begin - 1]) && !(begin == 2 && pPath[1] == static_cast<Unit>(':'))) --begin;
    size_t end = begin;
    while (end < nUnits && pPath[end] != static_cast<Unit>('.') && pPath[end] != static_cast<Unit>(':')) ++end;
    while (end > begin && pPath[end - 1] == static_cast<Unit>(' ')) --end;
    const Unit* pBase = pPath + begin;
    const size_t nBase = end - begin;
    if (nBase == 3) {
        return Spells(pBase, "CON") || Spells(pBase, "PRN") || Spells(pBase, "AUX") || Spells(pBase, "NUL");
    }
    return nBase == 4 && (Spells(pBase, "COM") || Spells(pBase, "LPT")) && IsPortDigit(pBase[3]);
}

}  // namespace format
}  // namespace stringloader

#endif
