/*
 * Turns names given as UTF-16 or UTF-8 into bounded, zero-terminated UTF-16 arrays and tells
 * whether the resulting path fits. A UTF-8 name is decoded one code point at a time and appended
 * as one or two units; a UTF-16 name is copied unit by unit. Either way the path check comes after
 * a successful copy, since a failed one can leave the array without a terminator.
 */
#include "names.h"

namespace stringloader {
namespace c_api {

namespace {

// The terminator goes at index kMaxNameUnits when a name is this long, so Name needs one unit more
// than this.
constexpr uint32_t kMaxNameUnits = format::kMaxPathUnits;

// Appends one code point as one or two units; false when it does not fit.
bool AppendCodePoint(uint32_t codePoint, Name& aName, uint32_t& nUnits) {
    if (codePoint < 0x10000u) {
        if (nUnits + 1 > kMaxNameUnits) return false;
        aName[nUnits++] = static_cast<SLWCHAR>(codePoint);
        return true;
    }
    if (nUnits + 2 > kMaxNameUnits) return false;
    // U+1F600 leaves 0xF600 here: its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200, give
    // 0xDE00.
    codePoint -= 0x10000u;
    aName[nUnits++] = static_cast<SLWCHAR>(0xD800u + (codePoint >> 10));
    aName[nUnits++] = static_cast<SLWCHAR>(0xDC00u + (codePoint & 0x3FFu));
    return true;
}

// Decodes the sequence at p; 0 when it is ill-formed, else the bytes it takes.
unsigned DecodeUtf8(const unsigned char* p, uint32_t* pCodePoint) {
    const unsigned char lead = p[0];
    unsigned nLength;
    uint32_t codePoint;
    uint32_t nMinimum;
    if (lead < 0x80) {
        *pCodePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        nLength = 2, codePoint = lead & 0x1Fu, nMinimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        nLength = 3, codePoint = lead & 0x0Fu, nMinimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        nLength = 4, codePoint = lead & 0x07u, nMinimum = 0x10000;
    } else {
        return 0;
    }
    // A terminator is not a continuation byte, so a cut sequence stops here.
    for (unsigned i = 1; i < nLength; ++i) {
        if ((p[i] & 0xC0u) != 0x80u) return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3Fu);
    }
    // A well-shaped sequence can still be ill-formed: E0 80 AF decodes to 0x2F, below the
    // three-byte minimum of 0x800, and F4 90 80 80 to 0x110000.
    if (codePoint < nMinimum || codePoint > 0x10FFFFu || (codePoint >= 0xD800u && codePoint <= 0xDFFFu)) return 0;
    *pCodePoint = codePoint;
    return nLength;
}

}  // namespace

uint32_t LengthOf(const sl_unit* pString) {
    uint32_t n = 0;
    while (pString[n] != 0) ++n;
    return n;
}

int CopyName(const sl_unit* pName, Name& aName) {
    uint32_t n = 0;
    for (; pName[n] != 0; ++n) {
        // Tested before the write, so a name of exactly kMaxNameUnits units still fits and a
        // longer one stops the copy.
        if (n == kMaxNameUnits) return SL_INVALID_NAME;
        aName[n] = static_cast<SLWCHAR>(pName[n]);
    }
    aName[n] = 0;
    return n == 0 ? SL_INVALID_NAME : SL_OK;
}

int CopyNameFromUtf8(const char* pName, Name& aName) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pName);
    uint32_t nUnits = 0;
    while (*p != 0) {
        uint32_t codePoint = 0;
        const unsigned nBytes = DecodeUtf8(p, &codePoint);
        if (nBytes == 0 || !AppendCodePoint(codePoint, aName, nUnits)) return SL_INVALID_NAME;
        p += nBytes;
    }
    aName[nUnits] = 0;
    return nUnits == 0 ? SL_INVALID_NAME : SL_OK;
}

int CheckComposedPath(const Name& aName) {
    // Held until ComposePath returns, as the directory pointer is passed into it.
    const CDirectoryTurn turn;
    Name aPath;
    const size_t nPath = format::ComposePath(aName, CStringLoader::GetDefaultDirectory(), aPath,
                                             format::kComposedPathUnits);
    return nPath < format::kComposedPathUnits ? SL_OK : SL_INVALID_NAME;
}

int CopyTableName(const sl_unit* pName, Name& aName) {
    if (pName == nullptr) return SL_INVALID_ARGUMENT;
    const int result = CopyName(pName, aName);
    return result != SL_OK ? result : CheckComposedPath(aName);
}

}  // namespace c_api
}  // namespace stringloader
