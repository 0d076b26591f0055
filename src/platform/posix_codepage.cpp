// WideCharToMultiByte with UTF-8 as the ANSI code page and '?' as its default character.
#include <string>

#include "posix_support.h"

namespace stringloader {
namespace platform {

namespace {
// WC_DISCARDNS, WC_SEPCHARS, WC_DEFAULTCHAR, WC_COMPOSITECHECK, WC_NO_BEST_FIT_CHARS: UTF-8 holds
// every composed character, so the composition flags change nothing.
constexpr DWORD kKnownFlags = 0x10u | 0x20u | 0x40u | 0x200u | kNoBestFitChars;
constexpr int kMaxResult = 0x7FFFFFFF;
}  // namespace

int DefaultWideCharToMultiByte(unsigned codePage, DWORD flags, const SLWCHAR* pWide, int wideUnits,
                               char* pNarrow, int narrowBytes, const char* pDefaultChar,
                               BOOL* pUsedDefaultChar) {
    if (codePage != kCodePageAnsi || pWide == nullptr || wideUnits == 0 || wideUnits < -1 ||
        narrowBytes < 0 || (narrowBytes > 0 && pNarrow == nullptr)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    if ((flags & ~kKnownFlags) != 0) {
        SetLastError(kErrorInvalidFlags);
        return 0;
    }
    // The default character must be one character of the code page that keeps the output
    // well-formed: a single ASCII byte other than the terminator.
    char defaultChar = '?';
    if (pDefaultChar != nullptr) {
        const unsigned char c = static_cast<unsigned char>(pDefaultChar[0]);
        if (c == 0 || c >= 0x80 || pDefaultChar[1] != 0) {
            SetLastError(kErrorInvalidParameter);
            return 0;
        }
        defaultChar = pDefaultChar[0];
    }

    size_t nUnits = static_cast<size_t>(wideUnits);
    if (wideUnits == -1) {
        // The terminator is converted and counted too.
        nUnits = std::char_traits<SLWCHAR>::length(pWide) + 1;
    }

    bool bUsedDefault = false;
    size_t nOut = 0;
    for (size_t i = 0; i < nUnits;) {
        uint32_t codePoint;
        size_t nConsumed;
        unsigned char bytes[4];
        size_t nBytes;
        if (posix::NextCodePoint(pWide + i, nUnits - i, &codePoint, &nConsumed)) {
            nBytes = posix::EncodeUtf8(codePoint, bytes);
        } else {
            bytes[0] = static_cast<unsigned char>(defaultChar);
            nBytes = 1;
            bUsedDefault = true;
        }
        i += nConsumed;
        if (nOut + nBytes > static_cast<size_t>(kMaxResult)) {
            SetLastError(kErrorInvalidParameter);
            return 0;
        }
        if (narrowBytes > 0) {
            if (nOut + nBytes > static_cast<size_t>(narrowBytes)) {
                SetLastError(kErrorInsufficientBuffer);
                return 0;
            }
            for (size_t k = 0; k < nBytes; ++k) pNarrow[nOut + k] = static_cast<char>(bytes[k]);
        }
        nOut += nBytes;
    }
    if (pUsedDefaultChar != nullptr) *pUsedDefaultChar = bUsedDefault ? 1 : 0;
    return static_cast<int>(nOut);
}

}  // namespace platform
}  // namespace stringloader
