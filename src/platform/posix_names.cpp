// File names: UTF-16 or UTF-8 in, the native UTF-8 form out.
#include <cerrno>
#include <string>

#include "posix_support.h"
#include "table_format.h"

namespace stringloader {
namespace platform {
namespace posix {

namespace {

// Maps backslashes and refuses wildcards.
int FinishNativeName(char* pNative, size_t nBytes) {
    // An empty name gets the error that opening an empty path gives on POSIX.
    if (nBytes == 0) return ENOENT;
    for (size_t i = 0; i < nBytes; ++i) {
        // Testing single bytes is enough for the backslash: every byte of a multi-byte UTF-8
        // sequence is 0x80 or above, so none can be taken for an ASCII character. A refusal leaves
        // the buffer partly mapped.
        if (format::IsWildcard(pNative[i])) return EINVAL;
        pNative[i] = format::MapSeparator(pNative[i]);
    }
    return 0;
}

// Length of the well-formed UTF-8 sequence at p, 0 when it is not one.
size_t Utf8SequenceLength(const unsigned char* p) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    size_t nTrail;
    uint32_t codePoint;
    uint32_t minimum;
    // The lead byte gives the trail count, its payload bits and the smallest code point that needs
    // this length.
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
    // Refuses overlong forms, values past Unicode and surrogates: C0 AF decodes to 0x2F, a slash,
    // but is below the two-byte minimum of 0x80.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return nTrail + 1;
}

}  // namespace

// Reads the first unit unchecked, so nAvailable must be at least 1. D83D DE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600 with two units consumed. On false the outputs hold the unpaired
// unit and a count of 1.
bool NextCodePoint(const SLWCHAR* pUnits, size_t nAvailable, uint32_t* pCodePoint, size_t* pConsumed) {
    const uint32_t unit = static_cast<uint16_t>(pUnits[0]);
    *pCodePoint = unit;
    *pConsumed = 1;
    if (unit < 0xD800 || unit > 0xDFFF) return true;
    // A low surrogate cannot come first, and a high one needs a unit after it.
    if (unit > 0xDBFF || nAvailable < 2) return false;
    const uint32_t next = static_cast<uint16_t>(pUnits[1]);
    if (next < 0xDC00 || next > 0xDFFF) return false;
    *pCodePoint = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
    *pConsumed = 2;
    return true;
}

// Expects a valid code point, as NextCodePoint yields on success; nothing is checked here and no
// terminator is written. 0x20AC becomes E2 82 AC.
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

// pWide must not be null and nOutBytes must be at least 1. On failure pOut may hold a partial name
// without a terminator.
int Utf8FromWide(const SLWCHAR* pWide, char* pOut, size_t nOutBytes) {
    size_t nOut = 0;
    const size_t nUnits = std::char_traits<SLWCHAR>::length(pWide);
    for (size_t i = 0; i < nUnits;) {
        uint32_t codePoint;
        size_t nConsumed;
        if (!NextCodePoint(pWide + i, nUnits - i, &codePoint, &nConsumed)) return EINVAL;
        i += nConsumed;
        unsigned char bytes[4];
        const size_t nBytes = EncodeUtf8(codePoint, bytes);
        // The equal case is refused to keep a byte for the terminator: a buffer of 4 holds three
        // bytes of text.
        if (nOut + nBytes >= nOutBytes) return ENAMETOOLONG;
        for (size_t k = 0; k < nBytes; ++k) pOut[nOut++] = static_cast<char>(bytes[k]);
    }
    pOut[nOut] = 0;
    return 0;
}

// Adds to the conversion the wildcard, separator and empty-name rules, which NarrowPath does not
// apply.
int NativeNameFromWide(const SLWCHAR* pName, char (&aNative)[kNativePathBytes]) {
    if (pName == nullptr) return EINVAL;
    const int error = Utf8FromWide(pName, aNative, kNativePathBytes);
    return error != 0 ? error : FinishNativeName(aNative, std::char_traits<char>::length(aNative));
}

// The bytes are already UTF-8, so they are validated and copied one whole sequence at a time.
int NativeNameFromNarrow(const char* pName, char (&aNative)[kNativePathBytes]) {
    if (pName == nullptr) return EINVAL;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pName);
    size_t nOut = 0;
    while (p[nOut] != 0) {
        const size_t nBytes = Utf8SequenceLength(p + nOut);
        if (nBytes == 0) return EINVAL;
        if (nOut + nBytes >= kNativePathBytes) return ENAMETOOLONG;
        for (size_t k = 0; k < nBytes; ++k, ++nOut) aNative[nOut] = pName[nOut];
    }
    aNative[nOut] = 0;
    return FinishNativeName(aNative, nOut);
}

// With neither form set, the narrow branch returns EINVAL.
int NativeNameOf(const STransferName& name, char (&aNative)[kNativePathBytes]) {
    return name.pWide != nullptr ? NativeNameFromWide(name.pWide, aNative) : NativeNameFromNarrow(name.pNarrow, aNative);
}

}  // namespace posix

// POSIX names have no short aliases.
SStatus CheckShortAlias(const SLWCHAR*, size_t) { return Success(); }

}  // namespace platform
}  // namespace stringloader
