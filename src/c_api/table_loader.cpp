#include "table_loader.h"

#include <string>

#include "memory/allocation.h"
#include "table_format.h"

namespace stringloader {
namespace c_api {

namespace {

// The encoded form's transform, its own inverse.
void XorBytes(SMemoryBufferInfo& info) {
    for (uint32_t i = 0; i < info.nSize; ++i) info.pBuffer[i] ^= format::kEncodedKey;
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

// The descriptor lives on the stack: one allocation fewer, one failure fewer.
uint32_t CTableLoader::Load(uint32_t nParam) {
    SMemoryBufferInfo info = {nParam, 0, nullptr};
    uint32_t nResult = 0;
    if (ReadBufferFromFile(&info)) {
        if (m_bEncoded) XorBytes(info);
        if (IsBufferContainUnicode(&info)) {
            m_nTextStop = FindTextStop(info);
            nResult = ReadStringFromBuffer(&info);
        }
    }
    delete[] info.pBuffer;
    return nResult;
}

uint32_t CTableLoader::Save(uint32_t nParam) {
    SMemoryBufferInfo info = {nParam, 0, nullptr};
    bool bWritten = false;
    if (WriteStringToBuffer(&info) != 0) {
        if (m_bEncoded) XorBytes(info);
        bWritten = WriteBufferToFile(&info);
    }
    delete[] info.pBuffer;
    return bWritten ? nParam : 0;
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
