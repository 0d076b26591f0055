/*
 * Loads and saves the string table with its bytes as they stand, in the same order of steps as
 * CEncodedStringLoader but without the XOR; a failed step ends the call with 0.
 */
#include "text_string_loader.h"

#include "buffer_descriptor.h"

using namespace stringloader;

CTextStringLoader::~CTextStringLoader() {}

uint32_t CTextStringLoader::Load(uint32_t nParam) {
    CBufferDescriptor descriptor(nParam);
    SMemoryBufferInfo* pInfo = descriptor.Get();
    if (pInfo == nullptr) return 0;
    if (!ReadBufferFromFile(pInfo)) return 0;
    if (!IsBufferContainUnicode(pInfo)) return 0;
    return ReadStringFromBuffer(pInfo);
}

uint32_t CTextStringLoader::Save(uint32_t nParam) {
    CBufferDescriptor descriptor(nParam);
    SMemoryBufferInfo* pInfo = descriptor.Get();
    if (pInfo == nullptr) return 0;
    if (WriteStringToBuffer(pInfo) == 0) return 0;
    // Success returns the caller's nParam, not a size.
    return WriteBufferToFile(pInfo) ? nParam : 0;
}
