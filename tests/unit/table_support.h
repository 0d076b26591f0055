// Tables as the tests make and check them: file bytes, lists, loaders a scope owns.
#ifndef STRINGLOADER_TABLE_SUPPORT_H
#define STRINGLOADER_TABLE_SUPPORT_H

#include <string>
#include <vector>

#include "loader/encoded_string_loader.h"
#include "platform/platform.h"
#include "test_support.h"

// The file bytes of a table: FF FE, the strings little-endian joined by CR LF; under the
// key byte for the encoded form.
inline std::string TableBytes(const std::vector<WString>& strings, bool bEncoded) {
    std::string out = "\xFF\xFE";
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i != 0) out.append("\r\0\n\0", 4);
        for (SLWCHAR unit : strings[i]) {
            out.push_back(static_cast<char>(unit & 0xFF));
            out.push_back(static_cast<char>((unit >> 8) & 0xFF));
        }
    }
    if (bEncoded) {
        for (char& byte : out) byte = static_cast<char>(byte ^ CEncodedStringLoader::kKey);
    }
    return out;
}

inline CStringList* MakeList(const std::vector<WString>& strings) {
    CStringList* pList = new CStringList();
    for (const WString& s : strings) pList->Insert(new CFixedString(s.c_str()), POSITION_END);
    return pList;
}

// A loader from the factory, destroyed with the scope.
class CLoaderHandle {
public:
    explicit CLoaderHandle(const WString& name) : m_p(CStringLoader::CreateStringLoader(name.c_str())) {}
    ~CLoaderHandle() { CStringLoader::DestroyStringLoader(&m_p); }
    CLoaderHandle(const CLoaderHandle&) = delete;
    CLoaderHandle& operator=(const CLoaderHandle&) = delete;
    CStringLoader* operator->() const { return m_p; }
    CStringLoader* Get() const { return m_p; }

    void SetStrings(const std::vector<WString>& strings) const {
        CStringList* pList = MakeList(strings);
        m_p->SetStringList(pList);
        delete pList;
    }

private:
    CStringLoader* m_p;
};

// The two forms on disk, by the name's extension.
struct SForm {
    const char* m_pName;  // file name
    bool m_bEncoded;
};
constexpr SForm kForms[] = {{"names.txt", false}, {"names.dat", true}};

// The two families, each with its own pair of transfer variants.
constexpr uint32_t kFamilies[] = {platform::kPlatformNT, platform::kPlatformWindows};
inline const char* FamilyLabel(uint32_t id) { return id == platform::kPlatformNT ? "NT" : "9x"; }

#endif
