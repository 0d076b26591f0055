// The buffer descriptor the transfer tests hand to a read or a write.
#ifndef STRINGLOADER_TRANSFER_DESCRIPTOR_H
#define STRINGLOADER_TRANSFER_DESCRIPTOR_H

#include <algorithm>
#include <cstdint>
#include <string>

#include "StringLoader.h"

inline std::string Bytes(const SMemoryBufferInfo& info) {
    return info.pBuffer == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(info.pBuffer), info.nSize);
}

// A descriptor that frees what a step put in it and tells whether a step touched it.
struct CDescriptor {
    uint8_t m_sentinel = 0;
    SMemoryBufferInfo m_info = {7, 99, &m_sentinel};
    CDescriptor() {}
    explicit CDescriptor(const std::string& bytes) {
        m_info.nSize = static_cast<uint32_t>(bytes.size());
        m_info.pBuffer = new uint8_t[bytes.size() + 4]();
        std::copy(bytes.begin(), bytes.end(), m_info.pBuffer);
    }
    ~CDescriptor() {
        if (m_info.pBuffer != &m_sentinel) delete[] m_info.pBuffer;
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    bool Untouched() const { return m_info.nParam == 7 && m_info.nSize == 99 && m_info.pBuffer == &m_sentinel; }
};

#endif
