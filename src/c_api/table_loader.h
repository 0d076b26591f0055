// The loader behind a C table: the library's loading and saving through the class's own steps,
// and what the caller of a load cannot see from its strings (where the text stopped).
#ifndef STRINGLOADER_C_API_TABLE_LOADER_H
#define STRINGLOADER_C_API_TABLE_LOADER_H

#include "StringLoader.h"
#include "stringloader_c.h"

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

    // Reads the file as Load does, but leaves its strings in the buffer it read, packed (each
    // followed by a zero unit) instead of in the list: *ppUnits (null for no strings) then
    // belongs to the caller, to free with delete[] as bytes. False when Load would fail.
    bool LoadPacked(uint8_t** ppUnits, uint32_t* pLength);
    // Writes strings packed in units, nCount of them, each one that reads back, as Save writes
    // a list of them; the result says why it failed.
    int SavePacked(const sl_unit* pUnits, uint32_t nLength, uint32_t nCount);

    // Appends a copy of nLength units; false (nothing appended) when out of memory. Only while
    // the loader is being filled, before any thread reads it.
    bool Append(const SLWCHAR* pUnits, uint32_t nLength);

    const SLWCHAR* GetFileName() const { return m_pFileName->m_pString; }
    // The byte offset of the zero unit that ended the last load's text while more bytes followed
    // it; 0 when the load read every byte.
    uint32_t GetTextStop() const { return m_nTextStop; }

private:
    // Reads the file into info and checks it is a table; notes where its text stops.
    bool ReadTable(SMemoryBufferInfo& info);
    bool WriteTable(SMemoryBufferInfo& info);

    bool m_bEncoded;
    uint32_t m_nTextStop;
};

// The cause of a failed load or save, from the error it left; failureWithout when it left none.
int ResultOfFailure(int failureWithout);

}  // namespace c_api
}  // namespace stringloader

#endif
