// The two write variants of the loader, each handing the system a name of its own kind, for the
// tests of the POSIX replace.
#ifndef STRINGLOADER_POSIX_WRITE_VARIANTS_H
#define STRINGLOADER_POSIX_WRITE_VARIANTS_H

#include <string>

#include "test_support.h"

typedef bool (CProbeLoader::*WriteVariant)(SMemoryBufferInfo*);
const struct {
    const char* m_pLabel;
    WriteVariant m_pWrite;
} kWrites[] = {
    {"wide name", &CProbeLoader::WriteBufferToFileInWin95},
    {"narrow name", &CProbeLoader::WriteBufferToFileInWinNT},
};

inline bool Write(WriteVariant pWrite, const std::string& name, const std::string& bytes) {
    CProbeLoader loader(W(name.c_str()).c_str());
    std::string copy = bytes;
    SMemoryBufferInfo info = {0, static_cast<uint32_t>(copy.size()), reinterpret_cast<uint8_t*>(&copy[0])};
    return (loader.*pWrite)(&info);
}

#endif
