#ifndef STRINGLOADER_ENCODED_STRING_LOADER_H
#define STRINGLOADER_ENCODED_STRING_LOADER_H

#include "StringLoader.h"
#include "table_format.h"

// Keeps the string table with every byte, the mark included, XORed with one key byte.
class CEncodedStringLoader : public CStringLoader {
public:
    static constexpr uint8_t kKey = stringloader::format::kEncodedKey;

    explicit CEncodedStringLoader(const SLWCHAR* pFileName) : CStringLoader(pFileName) {}
    ~CEncodedStringLoader() override;

    uint32_t Load(uint32_t nParam) override;
    uint32_t Save(uint32_t nParam) override;

protected:
    virtual uint32_t DecodeBuffer(SMemoryBufferInfo* pInfo);
    virtual uint32_t EncodeBuffer(SMemoryBufferInfo* pInfo);

private:
    // The transform is its own inverse: both slots use it.
    static uint32_t XorBuffer(SMemoryBufferInfo* pInfo);
};

#endif
