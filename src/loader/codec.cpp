// The string table text in memory: the mark FF FE, then UTF-16LE strings joined by CR LF.
#include <cstring>
#include <new>

#include "StringLoader.h"
#include "loader/loader_list.h"
#include "platform/memory_buffer.h"
#include "table_format.h"
#include "text_layout.h"
#include "text_scan.h"
#include "memory/allocation.h"
#include "platform/platform.h"

namespace stringloader {
namespace {

using format::EndsString;
using format::kMarkBytes;
using format::kMarkHigh;
using format::kMarkLow;


// Units are read byte by byte, so the text need not be aligned or typed as units.
inline uint32_t UnitAt(const uint8_t* pText, uint32_t index) {
    const uint8_t* const pUnit = pText + 2 * static_cast<size_t>(index);
    return static_cast<uint32_t>(pUnit[0]) | (static_cast<uint32_t>(pUnit[1]) << 8);
}

// The first index from j on, below nEnd, whose unit ends a string; nEnd when none does. Four
// units are tested at once: a word none of whose units lies at or below space holds no end (the
// test may also flag a unit above space after one at or below it, never miss one). The units'
// order in the word is the host's, little-endian on every target, as the strings' copies assume.
inline uint32_t StringEnd(const uint8_t* pText, uint32_t j, uint32_t nEnd) {
    const uint64_t kLanes = 0x0001000100010001ull;
    while (nEnd - j >= 4) {
        uint64_t word;
        std::memcpy(&word, pText + 2 * static_cast<size_t>(j), sizeof word);
        if (((word - (format::kSpace + 1) * kLanes) & ~word & (0x8000 * kLanes)) != 0) {
            for (uint32_t k = j; k < j + 4; ++k) {
                if (EndsString(UnitAt(pText, k))) return k;
            }
        }
        j += 4;
    }
    while (j < nEnd && !EndsString(UnitAt(pText, j))) ++j;
    return j;
}

// A null element and one that holds nothing are both written as an empty string.
inline uint32_t WrittenLength(const CFixedString* pElement) {
    return pElement == nullptr || pElement->m_pString == nullptr ? 0 : pElement->m_nLength;
}

void DestroyAll(CStringList::Chain& chain) {
    for (CFixedString* pElement : chain) delete pElement;
    chain.clear();
}

// False when out of memory; the chain is then as it was.
bool AppendCopy(CStringList::Chain& chain, const uint8_t* pUnits, uint32_t nLength) {
    // Text and strings share the host's unit order, little-endian on every target.
    CFixedString* pString =
        memory::New<CFixedString>(reinterpret_cast<const SLWCHAR*>(pUnits), nLength);
    if (pString == nullptr) return false;
    if (pString->m_pString == nullptr) {
        delete pString;
        return false;
    }
    if (!memory::SetAsideNode()) {
        delete pString;
        return false;
    }
    try {
        chain.push_back(pString);
    } catch (...) {  // outside the DLLs the node is the throwing operator new's
        delete pString;
        return false;
    }
    return true;
}

}  // namespace
}  // namespace stringloader

using namespace stringloader;

bool CStringLoader::IsBufferContainUnicode(SMemoryBufferInfo* pInfo) {
    if (pInfo == nullptr || pInfo->pBuffer == nullptr || pInfo->nSize <= kMarkBytes) return false;
    return pInfo->pBuffer[0] == kMarkLow && pInfo->pBuffer[1] == kMarkHigh;
}

uint32_t CStringLoader::ReadStringFromBuffer(SMemoryBufferInfo* pInfo) {
    if (m_pStringList == nullptr || m_pStringList->m_pChain == nullptr) return 0;
    if (!IsBufferContainUnicode(pInfo)) return 0;
    uint8_t* const pText = pInfo->pBuffer + kMarkBytes;
    const uint32_t nBound = (pInfo->nSize - kMarkBytes) / 2;
    if (nBound == 0) return 0;
    // Units that hold data: an odd last byte is one more unit, whose high byte is the first
    // padding byte (zero by the buffer rule). The scan never goes past them.
    const uint32_t nEnd = static_cast<uint32_t>(format::UnitCount(pInfo->nSize - kMarkBytes));

    // Strings gather on a chain of their own and join the list only once all are made, so a
    // failure leaves the list as it was.
    CStringList::Chain parsed;
    uint32_t nAdded = 0;
    bool bFailed = false;
    format::ScanStringsWith(
        [pText](uint32_t i) { return UnitAt(pText, i); }, 0u, nEnd,
        [&](uint32_t i, uint32_t j, bool bLast) {
            if (!bLast) {
                pText[2 * static_cast<size_t>(j)] = 0;  // split in place: the string is now terminated
                pText[2 * static_cast<size_t>(j) + 1] = 0;
            }
            if (!AppendCopy(parsed, pText + 2 * static_cast<size_t>(i), j - i)) {
                bFailed = true;
                return false;
            }
            ++nAdded;
            return true;
        },
        [pText](uint32_t j, uint32_t nLimit) { return StringEnd(pText, j, nLimit); });
    if (bFailed) {
        DestroyAll(parsed);
        platform::SetHostError(platform::EReason::kNoMemory);
        return 0;
    }

    CStringList::Chain& chain = *m_pStringList->m_pChain;
    chain.splice(chain.end(), parsed);
    m_pStringList->m_nCount += nAdded;
    CLoaderList::Of(m_pStringList)->Appended();
    return nBound + nAdded;
}

uint32_t CStringLoader::WriteStringToBuffer(SMemoryBufferInfo* pInfo) {
    if (pInfo == nullptr || m_pStringList == nullptr) return 0;
    if (m_pStringList->m_pChain == nullptr) return 0;
    const CStringList::Chain& chain = *m_pStringList->m_pChain;
    // An empty list has no text, not even an empty one: nothing is laid out.
    if (chain.empty()) return 0;

    const uint64_t nSize = format::LaidOutBytes(chain.begin(), chain.end(), WrittenLength);
    // Each refusal leaves its reason for the host, as a failed transfer step does.
    if (nSize > format::kMaxFileBytes) {
        platform::SetHostError(platform::EReason::kTooLarge);
        return 0;
    }
    uint8_t* const pBuffer = AllocateFileBufferToFill(static_cast<uint32_t>(nSize));  // every byte written below
    if (pBuffer == nullptr) {
        platform::SetHostError(platform::EReason::kNoMemory);
        return 0;
    }
    format::LayOut(chain.begin(), chain.end(), WrittenLength,
                   [](const CFixedString* pElement) { return pElement->m_pString; }, pBuffer);
    pInfo->nSize = static_cast<uint32_t>(nSize);
    pInfo->pBuffer = pBuffer;
    return static_cast<uint32_t>((nSize - kMarkBytes) / 2);
}
