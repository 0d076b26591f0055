// The loader behind a C table: the library's loading and saving through the class's own steps,
// and what the caller of a load cannot see from its strings (where the text stopped).
#ifndef STRINGLOADER_C_API_TABLE_LOADER_H
#define STRINGLOADER_C_API_TABLE_LOADER_H

#include "StringLoader.h"

namespace stringloader {
namespace c_api {

class CTableLoader : public CStringLoader {
public:
    explicit CTableLoader(const SLWCHAR* pFileName);
    ~CTableLoader() override;

    // Null when out of memory for its name or its list.
    static CTableLoader* Create(const SLWCHAR* pFileName);

    uint32_t Load(uint32_t nParam) override;
    uint32_t Save(uint32_t nParam) override;

    // Appends a copy of nLength units; false (nothing appended) when out of memory. Only while
    // the loader is being filled, before any thread reads it.
    bool Append(const SLWCHAR* pUnits, uint32_t nLength);

    const SLWCHAR* GetFileName() const { return m_pFileName->m_pString; }
    // The byte offset of the zero unit that ended the last load's text while more bytes followed
    // it; 0 when the load read every byte.
    uint32_t GetTextStop() const { return m_nTextStop; }

private:
    bool m_bEncoded;
    uint32_t m_nTextStop;
};

}  // namespace c_api
}  // namespace stringloader

#endif
