#include "table_loader.h"

#include <cstring>
#include <string>

#include "memory/allocation.h"
#include "packed_strings.h"
#include "platform/host_error.h"
#include "table_format.h"
#include "text_layout.h"
#include "text_scan.h"

namespace stringloader {
namespace c_api {

namespace {

// The encoded form's transform, its own inverse.
void XorBytes(SMemoryBufferInfo& info) {
    format::ApplyEncodedKey(info.pBuffer, info.nSize);
}

// Where the first zero unit after the mark sits, when bytes follow it; 0 otherwise.
uint32_t FindTextStop(const SMemoryBufferInfo& info) {
    const uint8_t* const pBytes = info.pBuffer;
    for (uint32_t i = format::kMarkBytes; i + 2 < info.nSize; i += 2) {
        if (pBytes[i] == 0 && pBytes[i + 1] == 0) return i;
    }
    return 0;
}

}  // namespace

CTableLoader::CTableLoader(const SLWCHAR* pFileName) : CStringLoader(pFileName), m_bEncoded(true), m_nTextStop(0) {
    if (m_pFileName == nullptr || m_pFileName->m_pString == nullptr) return;
    const SLWCHAR* const pName = m_pFileName->m_pString;
    m_bEncoded = !format::HasTextExtension(pName, pName + m_pFileName->m_nLength);
}

CTableLoader::~CTableLoader() {}

CTableLoader* CTableLoader::Create(const SLWCHAR* pFileName) {
    CTableLoader* pLoader = memory::New<CTableLoader>(pFileName);
    if (pLoader == nullptr) return nullptr;
    if (pLoader->m_pFileName == nullptr || pLoader->m_pFileName->m_pString == nullptr ||
        pLoader->m_pStringList == nullptr || pLoader->m_pStringList->m_pChain == nullptr) {
        delete pLoader;
        return nullptr;
    }
    return pLoader;
}

bool CTableLoader::ReadTable(SMemoryBufferInfo& info) {
    if (!ReadBufferFromFile(&info)) return false;
    if (m_bEncoded) XorBytes(info);
    if (!IsBufferContainUnicode(&info)) return false;
    m_nTextStop = FindTextStop(info);
    return true;
}

bool CTableLoader::WriteTable(SMemoryBufferInfo& info) {
    if (m_bEncoded) XorBytes(info);
    return WriteBufferToFile(&info);
}

// The descriptor lives on the stack: one allocation fewer, one failure fewer.
uint32_t CTableLoader::Load(uint32_t nParam) {
    SMemoryBufferInfo info = {nParam, 0, nullptr};
    const uint32_t nResult = ReadTable(info) ? ReadStringFromBuffer(&info) : 0;
    delete[] info.pBuffer;
    return nResult;
}

uint32_t CTableLoader::Save(uint32_t nParam) {
    SMemoryBufferInfo info = {nParam, 0, nullptr};
    const bool bWritten = WriteStringToBuffer(&info) != 0 && WriteTable(info);
    delete[] info.pBuffer;
    return bWritten ? nParam : 0;
}

bool CTableLoader::LoadPacked(uint8_t** ppUnits, uint32_t* pLength) {
    *ppUnits = nullptr;
    *pLength = 0;
    SMemoryBufferInfo info = {1, 0, nullptr};
    if (!ReadTable(info) || (info.nSize - format::kMarkBytes) / 2 == 0) {
        delete[] info.pBuffer;
        return false;
    }
    // Each string moves down to where the last one's terminator ended: never past its own
    // start, so the text read next is still there.
    uint8_t* const pText = info.pBuffer + format::kMarkBytes;
    const uint32_t nEnd = static_cast<uint32_t>(format::UnitCount(info.nSize - format::kMarkBytes));
    size_t nOut = 0;
    format::ScanStrings(
        [pText](uint32_t i) { return static_cast<uint32_t>(pText[2 * static_cast<size_t>(i)]) |
                                     static_cast<uint32_t>(pText[2 * static_cast<size_t>(i) + 1]) << 8; },
        0u, nEnd,
        [&](uint32_t i, uint32_t j, bool) {
            const size_t nBytes = 2 * static_cast<size_t>(j - i);
            std::memmove(info.pBuffer + nOut, pText + 2 * static_cast<size_t>(i), nBytes);
            nOut += nBytes;
            info.pBuffer[nOut++] = 0;
            info.pBuffer[nOut++] = 0;
            return true;
        });
    if (nOut == 0) {
        delete[] info.pBuffer;
        return true;
    }
    *ppUnits = info.pBuffer;
    *pLength = static_cast<uint32_t>(nOut / 2);
    return true;
}

int CTableLoader::SavePacked(const sl_unit* pUnits, uint32_t nLength, uint32_t nCount) {
    // The plain form: the mark, then the strings with CR LF between them.
    const uint64_t nSize = format::kMarkBytes + 2 * (static_cast<uint64_t>(nLength) - nCount + 2 * (nCount - 1));
    if (nSize > format::kMaxFileBytes) return SL_TOO_LARGE;
    const size_t nAllocated = static_cast<size_t>(format::PaddedBufferBytes(nSize));
    SMemoryBufferInfo info = {1, static_cast<uint32_t>(nSize), memory::NewArray<uint8_t>(nAllocated)};
    if (info.pBuffer == nullptr) return SL_NO_MEMORY;
    const CPackedIterator end(pUnits + nLength, pUnits + nLength);
    format::LayOut(
        CPackedIterator(pUnits, pUnits + nLength), end,
        [](const CPackedIterator::SString& s) { return s.nLength; },
        [](const CPackedIterator::SString& s) { return s.pUnits; }, info.pBuffer);
    std::memset(info.pBuffer + nSize, 0, nAllocated - static_cast<size_t>(nSize));
    platform::ClearHostError();
    const bool bWritten = WriteTable(info);
    delete[] info.pBuffer;
    return bWritten ? SL_OK : ResultOfFailure(SL_IO_ERROR);
}

int CTableLoader::SaveText(const sl_unit* pText, uint32_t nLength) {
    const uint64_t nSize = 2 * static_cast<uint64_t>(nLength);
    if (nSize > format::kMaxFileBytes) return SL_TOO_LARGE;
    // The plain form goes out from the caller's units, which the write only reads.
    SMemoryBufferInfo info = {1, static_cast<uint32_t>(nSize),
                              const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(pText))};
    uint8_t* pCopy = nullptr;
    if (m_bEncoded) {
        pCopy = memory::NewArray<uint8_t>(static_cast<size_t>(nSize));
        if (pCopy == nullptr) return SL_NO_MEMORY;
        std::memcpy(pCopy, pText, static_cast<size_t>(nSize));
        info.pBuffer = pCopy;
        XorBytes(info);
    }
    platform::ClearHostError();
    const bool bWritten = WriteBufferToFile(&info);
    delete[] pCopy;
    return bWritten ? SL_OK : ResultOfFailure(SL_IO_ERROR);
}

int ResultOfFailure(int failureWithout) {
    const int result = platform::ResultFromHostError(platform::HostError());
    return result == SL_OK ? failureWithout : result;
}

bool CTableLoader::Append(const SLWCHAR* pUnits, uint32_t nLength) {
    CFixedString* pCopy = memory::New<CFixedString>(pUnits, nLength);
    if (pCopy == nullptr) return false;
    if (pCopy->m_pString == nullptr || !m_pStringList->Insert(pCopy, POSITION_END)) {
        delete pCopy;
        return false;
    }
    return true;
}

}  // namespace c_api
}  // namespace stringloader
