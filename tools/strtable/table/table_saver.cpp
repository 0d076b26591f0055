#include "table/table_saver.h"

#include <cstring>
#include <new>

#include "table_format.h"
#include "text_layout.h"

namespace strtable {

namespace format = stringloader::format;

namespace {

uint32_t LengthOf(const CFixedString* pElement) {
    return pElement == nullptr || pElement->m_pString == nullptr ? 0 : pElement->m_nLength;
}

const SLWCHAR* UnitsOf(const CFixedString* pElement) { return pElement->m_pString; }

const SLWCHAR* EndOf(const SLWCHAR* p) {
    while (*p != 0) ++p;
    return p;
}

}  // namespace

TableSaver::TableSaver(const SLWCHAR* pPath, const std::vector<const CFixedString*>& strings)
    : CStringLoader(pPath), m_strings(strings), m_plain(format::HasTextExtension(pPath, EndOf(pPath))) {}

TableSaver::~TableSaver() = default;

uint32_t TableSaver::WriteStringToBuffer(SMemoryBufferInfo* pInfo) {
    const uint64_t nSize = format::LaidOutBytes(m_strings.begin(), m_strings.end(), LengthOf);
    if (nSize > format::kMaxFileBytes) {
        m_refusal = "the table would be larger than a table file can be (4 GB)";
        return 0;
    }
    if (nSize == 0) return 0;
    const size_t nPadded = static_cast<size_t>(format::PaddedBufferBytes(nSize));
    uint8_t* const pBuffer = new (std::nothrow) uint8_t[nPadded];
    if (pBuffer == nullptr) {
        m_refusal = "out of memory";
        return 0;
    }
    std::memset(pBuffer + nSize, 0, nPadded - static_cast<size_t>(nSize));
    format::LayOut(m_strings.begin(), m_strings.end(), LengthOf, UnitsOf, pBuffer);
    pInfo->nSize = static_cast<uint32_t>(nSize);
    pInfo->pBuffer = pBuffer;
    return static_cast<uint32_t>((nSize - format::kMarkBytes) / 2);
}

uint32_t TableSaver::Save(uint32_t nParam) {
    m_refusal.clear();
    SMemoryBufferInfo info = {nParam, 0, nullptr};
    bool bSaved = false;
    if (WriteStringToBuffer(&info) != 0) {
        if (!m_plain) {
            format::ApplyEncodedKey(info.pBuffer, info.nSize);
        }
        bSaved = WriteBufferToFile(&info);
    }
    delete[] info.pBuffer;
    return bSaved ? nParam : 0;
}

}  // namespace strtable
