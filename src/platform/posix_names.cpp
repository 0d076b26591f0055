// File names: UTF-16 or UTF-8 in, the native UTF-8 form out.
#include <string>

#include "posix_support.h"
#include "table_format.h"

namespace stringloader {
namespace platform {
namespace posix {

namespace {

// Maps backslashes and refuses wildcards.
bool FinishNativeName(char* pNative, size_t nBytes) {
    if (nBytes == 0) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    for (size_t i = 0; i < nBytes; ++i) {
        if (format::IsWildcard(pNative[i])) {
            SetLastError(kErrorInvalidName);
            return false;
        }
        pNative[i] = format::MapSeparator(pNative[i]);
    }
    return true;
}

// Length of the well-formed UTF-8 sequence at p, 0 when it is not one.
size_t Utf8SequenceLength(const unsigned char* p) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    size_t nTrail;
    uint32_t codePoint;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        nTrail = 1, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        nTrail = 2, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        nTrail = 3, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    for (size_t k = 1; k <= nTrail; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;  // also stops at the terminator
        codePoint = (codePoint << 6) | (p[k] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return nTrail + 1;
}

}  // namespace

bool NextCodePoint(const SLWCHAR* pUnits, size_t nAvailable, uint32_t* pCodePoint, size_t* pConsumed) {
    const uint32_t unit = static_cast<uint16_t>(pUnits[0]);
    *pCodePoint = unit;
    *pConsumed = 1;
    if (unit < 0xD800 || unit > 0xDFFF) return true;
    if (unit > 0xDBFF || nAvailable < 2) return false;
    const uint32_t next = static_cast<uint16_t>(pUnits[1]);
    if (next < 0xDC00 || next > 0xDFFF) return false;
    *pCodePoint = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
    *pConsumed = 2;
    return true;
}

size_t EncodeUtf8(uint32_t codePoint, unsigned char (&aBytes)[4]) {
    if (codePoint < 0x80) {
        aBytes[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        aBytes[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        aBytes[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        aBytes[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        aBytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        aBytes[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    aBytes[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
    aBytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    aBytes[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    aBytes[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

bool NativeNameFromWide(const SLWCHAR* pName, char (&aNative)[kNativePathBytes]) {
    if (pName == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    size_t nOut = 0;
    const size_t nUnits = std::char_traits<SLWCHAR>::length(pName);
    for (size_t i = 0; i < nUnits;) {
        uint32_t codePoint;
        size_t nConsumed;
        if (!NextCodePoint(pName + i, nUnits - i, &codePoint, &nConsumed)) {
            SetLastError(kErrorInvalidName);
            return false;
        }
        i += nConsumed;
        unsigned char bytes[4];
        const size_t nBytes = EncodeUtf8(codePoint, bytes);
        if (nOut + nBytes >= kNativePathBytes) {
            SetLastError(kErrorFilenameExcedRange);
            return false;
        }
        for (size_t k = 0; k < nBytes; ++k) aNative[nOut++] = static_cast<char>(bytes[k]);
    }
    aNative[nOut] = 0;
    return FinishNativeName(aNative, nOut);
}

bool NativeNameFromNarrow(const char* pName, char (&aNative)[kNativePathBytes]) {
    if (pName == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pName);
    size_t nOut = 0;
    while (p[nOut] != 0) {
        const size_t nBytes = Utf8SequenceLength(p + nOut);
        if (nBytes == 0) {
            SetLastError(kErrorInvalidName);
            return false;
        }
        if (nOut + nBytes >= kNativePathBytes) {
            SetLastError(kErrorFilenameExcedRange);
            return false;
        }
        for (size_t k = 0; k < nBytes; ++k, ++nOut) aNative[nOut] = pName[nOut];
    }
    aNative[nOut] = 0;
    return FinishNativeName(aNative, nOut);
}

}  // namespace posix

// POSIX names have no short aliases: there is no long name to give.
DWORD DefaultGetLongPathNameW(const SLWCHAR*, SLWCHAR*, DWORD) {
    SetLastError(kErrorNotSupported);
    return 0;
}

}  // namespace platform
}  // namespace stringloader
