// For the tests of the POSIX replace: the two write variants of the loader, each handing the
// system a name of its own kind, and a fixture that works in a fresh directory.
#ifndef STRINGLOADER_POSIX_WRITE_VARIANTS_H
#define STRINGLOADER_POSIX_WRITE_VARIANTS_H

#include <gtest/gtest.h>

#include <string>

#include "posix_test_support.h"
#include "temp_directory.h"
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

// A fresh working directory, no default directory and the umask 022, for one test.
class CReplaceTest : public ::testing::Test {
protected:
    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CWorkingDirectory m_cwd{m_dir.Path()};
    CUmask m_umask{022};
};

#endif
