// Whole loader round trips for the Windows tests, and the platform seam's read and replace by
// either name form.
#ifndef STRINGLOADER_WIN32_LOADER_SUPPORT_H
#define STRINGLOADER_WIN32_LOADER_SUPPORT_H

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"
#include "win32_scratch_directory.h"

struct LoaderDeleter {
    void operator()(CStringLoader* pLoader) const { CStringLoader::DestroyStringLoader(&pLoader); }
};
typedef std::unique_ptr<CStringLoader, LoaderDeleter> LoaderPtr;

inline LoaderPtr Loader(const std::wstring& name) {
    return LoaderPtr(CStringLoader::CreateStringLoader(name.c_str()));
}

// Saves the strings under the name; *pError gets the last error the save left.
inline bool SaveStrings(const std::wstring& name, std::initializer_list<const char*> texts,
                        DWORD* pError = nullptr) {
    CStringList list;
    for (const char* p : texts) list.Insert(new CFixedString(W(p).c_str()), POSITION_END);
    LoaderPtr loader = Loader(name);
    if (!loader) return false;
    loader->SetStringList(&list);
    list.RemoveAll(true);
    ::SetLastError(ERROR_SUCCESS);
    const bool saved = loader->Save(7) == 7;
    if (pError != nullptr) *pError = ::GetLastError();
    return saved;
}

// The strings a fresh loader reads from the name; none when the load fails.
inline std::vector<WString> LoadStrings(const std::wstring& name) {
    LoaderPtr loader = Loader(name);
    if (!loader || loader->Load(1) == 0) return {};
    return Strings(*loader);
}

// A path as a transfer hands it to the platform: by its wide name or by its narrow one.
class CSeamName {
public:
    CSeamName(const std::wstring& path, bool bWide, uint32_t family = platform::kPlatformNT)
        : m_wide(path), m_narrow(Narrow(path)) {
        m_name = {bWide ? reinterpret_cast<const SLWCHAR*>(m_wide.c_str()) : nullptr,
                  bWide ? nullptr : m_narrow.c_str(), family};
    }
    CSeamName(const CSeamName&) = delete;
    CSeamName& operator=(const CSeamName&) = delete;
    operator const platform::STransferName&() const { return m_name; }

private:
    std::wstring m_wide;
    std::string m_narrow;
    platform::STransferName m_name;
};

// A step's outcome as the tests compare it: its cause and its error.
inline std::pair<int, uint32_t> Outcome(const platform::SStatus& status) { return {status.nCause, status.nError}; }

// The source of a replace: hands its pieces to write(pWriter, ...).
typedef std::function<bool(platform::FnWritePiece* pWrite, void* pWriter)> Maker;

inline bool MakeByMaker(void* pSource, platform::FnWritePiece* pWrite, void* pWriter) {
    return (*static_cast<Maker*>(pSource))(pWrite, pWriter);
}

inline platform::SStatus ReplaceBy(const platform::STransferName& name, Maker make) {
    return platform::ReplaceFileFrom(name, &MakeByMaker, &make);
}

// Replaces the file by the bytes, handed over a few at a time.
inline platform::SStatus ReplaceWith(const platform::STransferName& name, const std::string& bytes) {
    const size_t kPiece = 5;
    return ReplaceBy(name, [&bytes](platform::FnWritePiece* pWrite, void* pWriter) {
        for (size_t done = 0; done < bytes.size(); done += kPiece) {
            const size_t n = bytes.size() - done < kPiece ? bytes.size() - done : kPiece;
            if (!pWrite(pWriter, reinterpret_cast<const uint8_t*>(bytes.data() + done), static_cast<uint32_t>(n)))
                return false;
        }
        return true;
    });
}

// Reads the file whole; *pBytes gets what the buffer holds, a failed read's too.
inline platform::SStatus ReadWhole(const platform::STransferName& name, std::string* pBytes) {
    SMemoryBufferInfo info = {0, 0, nullptr};
    const platform::SStatus status = platform::ReadWholeFile(name, &info);
    pBytes->assign(info.pBuffer == nullptr ? "" : reinterpret_cast<const char*>(info.pBuffer), info.nSize);
    delete[] info.pBuffer;
    return status;
}

#endif
