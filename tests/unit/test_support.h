// Helpers shared by the unit tests.
#ifndef STRINGLOADER_TEST_SUPPORT_H
#define STRINGLOADER_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "StringLoader.h"

typedef std::basic_string<SLWCHAR> WString;

// Widens an ASCII literal into the library's unit type.
inline WString W(const char* pAscii) {
    WString s;
    while (*pAscii != 0) s.push_back(static_cast<SLWCHAR>(static_cast<unsigned char>(*pAscii++)));
    return s;
}

// A loader with the base behaviour of every protected step reachable, for unit tests.
class CProbeLoader : public CStringLoader {
public:
    explicit CProbeLoader(const SLWCHAR* pName) : CStringLoader(pName) {}
    uint32_t Load(uint32_t) override { return 0; }
    uint32_t Save(uint32_t) override { return 0; }

    using CStringLoader::ReadBufferFromFile;
    using CStringLoader::WriteBufferToFile;
    using CStringLoader::ReadBufferFromFileInWin95;
    using CStringLoader::WriteBufferToFileInWin95;
    using CStringLoader::ReadBufferFromFileInWinNT;
    using CStringLoader::WriteBufferToFileInWinNT;
    using CStringLoader::ReadStringFromBuffer;
    using CStringLoader::WriteStringToBuffer;
    using CStringLoader::m_pStringList;
    using CStringLoader::m_pFileName;
};

// The loader's strings, null elements as empty strings.
inline std::vector<WString> Strings(const CStringLoader& loader) {
    std::vector<WString> out;
    for (uint32_t i = 0; i < loader.GetStringCount(); ++i) {
        const SLWCHAR* p = loader.GetAt(i);
        out.push_back(p == nullptr ? WString() : WString(p));
    }
    return out;
}

// Empties the default directory around a test (file names are then used unchanged). The state
// before any directory is set is checked by a program of its own.
struct DefaultDirectoryReset {
    DefaultDirectoryReset() { Clear(); }
    ~DefaultDirectoryReset() { Clear(); }
    static void Clear() {
        const SLWCHAR kEmpty[1] = {0};
        CStringLoader::SetDefaultDirectory(kEmpty);
    }
};

#endif
