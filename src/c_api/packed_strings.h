// Strings packed in one array of units, each followed by a zero unit: how the C interface moves
// a whole list at once.
#ifndef STRINGLOADER_C_API_PACKED_STRINGS_H
#define STRINGLOADER_C_API_PACKED_STRINGS_H

#include <cstdint>
#include <cstring>

#include "stringloader_c.h"
#include "table_format.h"

namespace stringloader {
namespace c_api {

// The zero unit that ends the string at p; *pReadsBack says whether the string reads back as
// given: not empty, no separator. One pass, as a table's whole list goes through it.
inline const sl_unit* ScanString(const sl_unit* p, bool* pReadsBack) {
    const sl_unit* const pBegin = p;
    bool bSeparator = false;
    for (; *p != 0; ++p) {
        if (*p <= format::kSpace && format::IsSeparator(*p)) bSeparator = true;
    }
    *pReadsBack = p != pBegin && !bSeparator;
    return p;
}

// Visits the strings of m_nLength units whose last unit is zero: visit(index, units, length,
// reads back), in order, until it returns false.
struct SPackedStrings {
    const sl_unit* m_pUnits;
    uint32_t m_nLength;

    template <class FnVisit>
    bool VisitAll(FnVisit&& visit) const {
        const sl_unit* p = m_pUnits;
        const sl_unit* const pEnd = m_pUnits + m_nLength;
        for (uint32_t nIndex = 0; p != pEnd; ++nIndex) {
            bool bReadsBack = false;
            const sl_unit* const pZero = ScanString(p, &bReadsBack);
            if (!visit(nIndex, p, static_cast<uint32_t>(pZero - p), bReadsBack)) return false;
            p = pZero + 1;
        }
        return true;
    }
};

// The first zero unit from p on, before pEnd (there is one). Four units a step while four
// remain: a whole list's strings go through it.
inline const sl_unit* FindZeroUnit(const sl_unit* p, const sl_unit* pEnd) {
    constexpr uint64_t kLow = 0x0001000100010001u;
    constexpr uint64_t kHigh = 0x8000800080008000u;
    for (; pEnd - p >= 4; p += 4) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (((word - kLow) & ~word & kHigh) != 0) break;  // a zero unit among these four
    }
    while (*p != 0) ++p;
    return p;
}

// The strings of packed units in turn, as a layout walks a list: *it is a string's units and
// its length.
class CPackedIterator {
public:
    struct SString {
        const sl_unit* pUnits;
        uint32_t nLength;
    };

    CPackedIterator(const sl_unit* p, const sl_unit* pEnd) : m_pEnd(pEnd) { MoveTo(p); }
    const SString& operator*() const { return m_string; }
    CPackedIterator& operator++() {
        MoveTo(m_string.pUnits + m_string.nLength + 1);
        return *this;
    }
    bool operator==(const CPackedIterator& other) const { return m_string.pUnits == other.m_string.pUnits; }
    bool operator!=(const CPackedIterator& other) const { return !(*this == other); }

private:
    void MoveTo(const sl_unit* p) {
        m_string.pUnits = p;
        m_string.nLength = 0;
        if (p != m_pEnd) m_string.nLength = static_cast<uint32_t>(FindZeroUnit(p, m_pEnd) - p);
    }

    const sl_unit* m_pEnd;
    SString m_string;
};

// SL_OK when every string reads back and there is one at least; otherwise SL_INVALID_STRING with
// *pIndex (when not null) the first that does not (0 for none), and *pCount the strings seen.
template <class Strings>
int CheckStrings(const Strings& strings, uint32_t* pIndex, uint32_t* pCount) {
    uint32_t nBad = 0;
    uint32_t nCount = 0;
    const bool bAllReadBack = strings.VisitAll([&](uint32_t nIndex, const sl_unit*, uint32_t, bool bReadsBack) {
        nBad = nIndex;
        ++nCount;
        return bReadsBack;
    });
    if (pCount != nullptr) *pCount = nCount;
    if (bAllReadBack && nCount != 0) return SL_OK;
    if (pIndex != nullptr) *pIndex = nCount == 0 ? 0 : nBad;
    return SL_INVALID_STRING;
}

// As CheckStrings for packed units, in one pass over the whole array that needs no string's
// end (a separator or two zero units in a row anywhere is a fault); the strings are walked
// only to name the first that does not read back.
inline int CheckPackedStrings(const sl_unit* pUnits, uint32_t nLength, uint32_t* pIndex, uint32_t* pCount) {
    uint32_t nZeros = 0;
    bool bBad = nLength == 0;
    unsigned previous = 0;  // a zero before the first unit: an empty first string is a fault
    for (uint32_t i = 0; i < nLength; ++i) {
        const unsigned unit = pUnits[i];
        if (unit <= format::kSpace) {  // rare but for the terminators
            if (unit == 0) {
                ++nZeros;
                bBad |= previous == 0;
            } else {
                bBad |= format::IsSeparator(unit);
            }
        }
        previous = unit;
    }
    if (!bBad) {
        if (pCount != nullptr) *pCount = nZeros;
        return SL_OK;
    }
    return CheckStrings(SPackedStrings{pUnits, nLength}, pIndex, pCount);
}

// SL_OK when the units are a plain table's text as a save lays it out: the mark, then nCount
// strings that read back, joined by CR LF. Said unit by unit: the first and the last unit are
// above space; a unit at or below space is a CR with an LF after it or an LF with a CR before
// it; no LF has a CR right after it (that would be an empty string); and the joins number
// nCount - 1. One pass, eight units a step where the compiler has vectors of them.
inline int CheckTableText(const sl_unit* pText, uint32_t nLength, uint32_t nCount) {
    if (nLength < 2 || nCount == 0 || pText[0] != 0xFEFF) return SL_INVALID_STRING;
    if (pText[1] <= format::kSpace || pText[nLength - 1] <= format::kSpace) return SL_INVALID_STRING;
    const unsigned kCr = format::kCarriageReturn, kLf = format::kLineFeed, kSpace = format::kSpace;
    uint64_t nJoins = 0;
    bool bBad = false;
    uint32_t i = 1;
#if defined(__GNUC__)
    typedef uint16_t SLanes __attribute__((vector_size(16)));
    const uint32_t kLanes = 8;
    // Lane counts of joins are kept in 16 bits: added up into nJoins before they can wrap.
    const uint32_t kStepsABatch = 4096;
    SLanes bad = {};
    while (nLength - i > kLanes) {  // the unit after the eight is read too
        SLanes joins = {};
        for (uint32_t nStep = 0; nStep < kStepsABatch && nLength - i > kLanes; ++nStep, i += kLanes) {
            SLanes before, units, after;
            std::memcpy(&before, pText + i - 1, sizeof before);
            std::memcpy(&units, pText + i, sizeof units);
            std::memcpy(&after, pText + i + 1, sizeof after);
            const SLanes low = units <= kSpace;
            const SLanes join = (units == kCr) & (after == kLf);
            const SLanes joined = (units == kLf) & (before == kCr);
            bad |= (low & ~(join | joined)) | ((units == kLf) & (after == kCr));
            joins -= join;  // a true lane is all ones: minus one is plus one
        }
        for (uint32_t k = 0; k < kLanes; ++k) nJoins += joins[k];
    }
    for (uint32_t k = 0; k < kLanes; ++k) bBad |= bad[k] != 0;
#endif
    for (; i < nLength; ++i) {
        const unsigned unit = pText[i];
        if (unit > kSpace) continue;
        const unsigned before = pText[i - 1], after = i + 1 < nLength ? pText[i + 1] : 0;
        if (unit == kCr && after == kLf) ++nJoins;
        else if (!(unit == kLf && before == kCr)) bBad = true;
        if (unit == kLf && after == kCr) bBad = true;
    }
    return !bBad && nJoins == static_cast<uint64_t>(nCount) - 1 ? SL_OK : SL_INVALID_STRING;
}

// SL_INVALID_ARGUMENT unless the units are there and end with a zero unit.
inline int CheckPacked(const sl_unit* pUnits, uint32_t nLength) {
    if (pUnits == nullptr && nLength != 0) return SL_INVALID_ARGUMENT;
    if (nLength != 0 && pUnits[nLength - 1] != 0) return SL_INVALID_ARGUMENT;
    return SL_OK;
}

}  // namespace c_api
}  // namespace stringloader

#endif
