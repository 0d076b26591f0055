#ifndef STRINGLOADER_TEXT_STRING_LOADER_H
#define STRINGLOADER_TEXT_STRING_LOADER_H

#include "StringLoader.h"

// Keeps the string table in its plain form.
class CTextStringLoader : public CStringLoader {
public:
    explicit CTextStringLoader(const SLWCHAR* pFileName) : CStringLoader(pFileName) {}
    ~CTextStringLoader() override;

    uint32_t Load(uint32_t nParam) override;
    uint32_t Save(uint32_t nParam) override;
};

#endif
