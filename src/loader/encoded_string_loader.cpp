/*
 * Runs a load as read, decode in place, parse, and a save as lay out, encode, write; a step that
 * yields nothing ends either with 0.
 */
#include "encoded_string_loader.h"

#include "buffer_descriptor.h"

using namespace stringloader;

CEncodedStringLoader::~CEncodedStringLoader() {}

uint32_t CEncodedStringLoader::Load(uint32_t nParam) {
    CBufferDescriptor descriptor(nParam);
    SMemoryBufferInfo* pInfo = descriptor.Get();
    if (pInfo == nullptr) return 0;
    if (!ReadBufferFromFile(pInfo)) return 0;
    if (DecodeBuffer(pInfo) == 0) return 0;
    // The mark shows only once decoded; without it, or with nothing after it, the list stays
    // unchanged.
    if (!IsBufferContainUnicode(pInfo)) return 0;
    return ReadStringFromBuffer(pInfo);
}

uint32_t CEncodedStringLoader::Save(uint32_t nParam) {
    CBufferDescriptor descriptor(nParam);
    SMemoryBufferInfo* pInfo = descriptor.Get();
    if (pInfo == nullptr) return 0;
    if (WriteStringToBuffer(pInfo) == 0) return 0;
    if (EncodeBuffer(pInfo) == 0) return 0;
    // Success returns nParam itself, so a save given 0 returns 0 even when written.
    return WriteBufferToFile(pInfo) ? nParam : 0;
}

uint32_t CEncodedStringLoader::DecodeBuffer(SMemoryBufferInfo* pInfo) { return XorBuffer(pInfo); }

uint32_t CEncodedStringLoader::EncodeBuffer(SMemoryBufferInfo* pInfo) { return XorBuffer(pInfo); }

uint32_t CEncodedStringLoader::XorBuffer(SMemoryBufferInfo* pInfo) {
    if (pInfo == nullptr || pInfo->pBuffer == nullptr) return 0;
    // Stops at nSize: the parse needs the padding still zero to complete an odd last byte.
    format::ApplyEncodedKey(pInfo->pBuffer, pInfo->nSize);
    return pInfo->nSize;
}
