/*
 * Owns a zero-terminated copy of a string and its length. The constructor without a length goes
 * through Assign, which makes the new copy before Release frees the old one; the destructor ends
 * in Release too. An object that could not get memory holds a null pointer and length 0.
 */
#include <cstring>
#include <new>
#include <string>

#include "StringLoader.h"
#include "memory/allocation.h"

namespace stringloader {
namespace {

const SLWCHAR kEmpty[1] = {0};

}  // namespace
}  // namespace stringloader

using namespace stringloader;

CFixedString::CFixedString(const SLWCHAR* pString) : m_nLength(0), m_pString(nullptr) {
    Assign(pString);
}

CFixedString::CFixedString(const SLWCHAR* pString, uint32_t nLength)
    : m_nLength(0), m_pString(nullptr) {
    // The extra unit is for the terminator, so length 0 gives an empty string, not null.
    SLWCHAR* pCopy = memory::NewArray<SLWCHAR>(static_cast<size_t>(nLength) + 1);
    if (pCopy == nullptr) return;
    if (nLength != 0) std::memcpy(pCopy, pString, static_cast<size_t>(nLength) * sizeof(SLWCHAR));
    pCopy[nLength] = 0;
    m_pString = pCopy;
    m_nLength = nLength;
}

CFixedString::~CFixedString() { Release(); }

CFixedString& CFixedString::Assign(const SLWCHAR* pString) {
    // Also taken for null when nothing is held, so constructing from null leaves null, while
    // assigning null over a held string gives an empty one.
    if (pString == m_pString) return *this;
    if (pString == nullptr) pString = kEmpty;
    // Copy before releasing: pString may point into the buffer held now.
    const uint32_t nLength = static_cast<uint32_t>(std::char_traits<SLWCHAR>::length(pString));
    SLWCHAR* pCopy = memory::NewArray<SLWCHAR>(static_cast<size_t>(nLength) + 1);
    if (pCopy != nullptr) std::memcpy(pCopy, pString, (static_cast<size_t>(nLength) + 1) * sizeof(SLWCHAR));
    Release();
    if (pCopy == nullptr) return *this;  // out of memory: holds nothing
    m_pString = pCopy;
    m_nLength = nLength;
    return *this;
}

void CFixedString::Release() {
    if (m_pString == nullptr) return;
    delete[] m_pString;
    m_pString = nullptr;
    m_nLength = 0;
}
