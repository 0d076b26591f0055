#include "default_directory.h"

#include <atomic>
#include <cstring>
#include <string>

#include "memory/allocation.h"
#include "table_format.h"

using namespace stringloader;

// Holds nothing until a directory is set; its destructor releases the buffer once at unload.
CFixedString CStringLoader::m_cDefaultDirectory(nullptr);

namespace stringloader {
namespace {

// Held while the directory's pointer and length are read or swapped, and for a composition; a
// lock of the C++ library would not build with every thread model of the Windows toolchain.
std::atomic_flag g_directoryBusy = ATOMIC_FLAG_INIT;

class CDirectoryGuard {
public:
    CDirectoryGuard() {
        while (g_directoryBusy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~CDirectoryGuard() { g_directoryBusy.clear(std::memory_order_release); }

private:
    CDirectoryGuard(const CDirectoryGuard&) = delete;
    CDirectoryGuard& operator=(const CDirectoryGuard&) = delete;
};

const SLWCHAR kNoDirectory[1] = {0};

}  // namespace

size_t ComposeWithDirectory(const SLWCHAR* pName, const CFixedString& cDirectory, SLWCHAR* pOut,
                            size_t nCapacity) {
    CDirectoryGuard guard;
    // Only the length tells whether a directory is set.
    const SLWCHAR* pDirectory = cDirectory.m_nLength != 0 ? cDirectory.m_pString : nullptr;
    return format::ComposePath(pName, pDirectory, pOut, nCapacity);
}

}  // namespace stringloader

bool CStringLoader::SetDefaultDirectory(const SLWCHAR* pDirectory) {
    SLWCHAR* pHeld;
    {
        CDirectoryGuard guard;
        pHeld = m_cDefaultDirectory.m_pString;
    }
    if (pDirectory == pHeld) return true;
    if (pDirectory == nullptr && pHeld == nullptr) return true;
    const SLWCHAR* const pText = pDirectory != nullptr ? pDirectory : kNoDirectory;
    // Copied before taking the guard: pText may be the buffer this set replaces.
    const size_t nLength = std::char_traits<SLWCHAR>::length(pText);
    SLWCHAR* pCopy = memory::NewArray<SLWCHAR>(nLength + 1);
    if (pCopy != nullptr) std::memcpy(pCopy, pText, (nLength + 1) * sizeof(SLWCHAR));
    SLWCHAR* pFreed;
    {
        CDirectoryGuard guard;
        pFreed = m_cDefaultDirectory.m_pString;
        // Out of memory it holds nothing, and names are then used unchanged.
        m_cDefaultDirectory.m_pString = pCopy;
        m_cDefaultDirectory.m_nLength = pCopy != nullptr ? static_cast<uint32_t>(nLength) : 0;
    }
    delete[] pFreed;
    return pCopy != nullptr;
}

const SLWCHAR* CStringLoader::GetDefaultDirectory() {
    CDirectoryGuard guard;
    return m_cDefaultDirectory.m_pString;
}
