// For the tests of the POSIX replace: the write variants of the two families (both hand the
// system the wide name), a source that looks on while a replace is under way, and a fixture
// that works in a fresh directory.
#ifndef STRINGLOADER_POSIX_WRITE_VARIANTS_H
#define STRINGLOADER_POSIX_WRITE_VARIANTS_H

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "posix_test_support.h"
#include "temp_directory.h"
#include "test_support.h"

typedef bool (CProbeLoader::*WriteVariant)(SMemoryBufferInfo*);
const struct {
    const char* m_pLabel;
    WriteVariant m_pWrite;
} kWrites[] = {
    {"9x family", &CProbeLoader::WriteBufferToFileInWin95},
    {"NT family", &CProbeLoader::WriteBufferToFileInWinNT},
};

// *pError: errno as the write left it, cleared before.
inline bool Write(WriteVariant pWrite, const std::string& name, const std::string& bytes, int* pError = nullptr) {
    CProbeLoader loader(W(name.c_str()).c_str());
    std::string copy = bytes;
    SMemoryBufferInfo info = {0, static_cast<uint32_t>(copy.size()), reinterpret_cast<uint8_t*>(&copy[0])};
    errno = 0;
    const bool bWritten = (loader.*pWrite)(&info);
    if (pError != nullptr) *pError = errno;
    return bWritten;
}

// A source for platform::ReplaceFileFrom: runs the test's body while the temporary file is open
// and empty, then writes its bytes, or gives up when the body returns false.
class CFileMaker {
public:
    explicit CFileMaker(std::function<bool()> body, std::string bytes = "new")
        : m_body(std::move(body)), m_bytes(std::move(bytes)) {}

    platform::SStatus Replace(const platform::STransferName& name) {
        return platform::ReplaceFileFrom(name, &Make, this);
    }

private:
    static bool Make(void* pSource, platform::FnWritePiece* pWrite, void* pWriter) {
        CFileMaker& self = *static_cast<CFileMaker*>(pSource);
        if (!self.m_body()) return false;
        return pWrite(pWriter, reinterpret_cast<const uint8_t*>(self.m_bytes.data()),
                      static_cast<uint32_t>(self.m_bytes.size()));
    }

    std::function<bool()> m_body;
    std::string m_bytes;
};

// A fresh working directory, no default directory and the umask 022, for one test.
class CReplaceTest : public ::testing::Test {
protected:
    DefaultDirectoryReset m_reset;
    CTempDirectory m_dir;
    CWorkingDirectory m_cwd{m_dir.Path()};
    CUmask m_umask{022};
};

#endif
