// A save of strings the tool holds in a list of its own, through the library's steps: the text
// laid out as the library lays out its own, the encoded form's transform, and the library's
// replace of the file. The library's lists are only read, never edited in place.
#ifndef STRTABLE_TABLE_SAVER_H
#define STRTABLE_TABLE_SAVER_H

#include <string>
#include <vector>

#include "StringLoader.h"

namespace strtable {

class TableSaver : public CStringLoader {
public:
    // pPath is the name the library saves as; its extension chooses the form, as the library's
    // factory chooses it.
    TableSaver(const SLWCHAR* pPath, const std::vector<const CFixedString*>& strings);
    ~TableSaver() override;

    uint32_t Load(uint32_t) override { return 0; }
    // nParam on success, 0 on failure, as the library's loaders.
    uint32_t Save(uint32_t nParam) override;
    // Why the last Save failed before the file was touched ("out of memory", too large); empty
    // when the library's steps failed, which leave the system's last error.
    const std::string& Refusal() const { return m_refusal; }

protected:
    uint32_t WriteStringToBuffer(SMemoryBufferInfo* pInfo) override;

private:
    const std::vector<const CFixedString*>& m_strings;
    bool m_plain;
    std::string m_refusal;
};

}  // namespace strtable

#endif
