// Whole loader round trips for the Windows tests.
#ifndef STRINGLOADER_WIN32_LOADER_SUPPORT_H
#define STRINGLOADER_WIN32_LOADER_SUPPORT_H

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform_hook.h"
#include "test_support.h"

struct LoaderDeleter {
    void operator()(CStringLoader* pLoader) const { CStringLoader::DestroyStringLoader(&pLoader); }
};
typedef std::unique_ptr<CStringLoader, LoaderDeleter> LoaderPtr;

inline LoaderPtr Loader(const std::wstring& name) {
    return LoaderPtr(CStringLoader::CreateStringLoader(name.c_str()));
}

// Saves the strings under the name; *pError gets the last error the save left.
inline bool SaveStrings(const std::wstring& name, std::initializer_list<const char*> texts,
                        platform::DWORD* pError = nullptr) {
    CStringList list;
    for (const char* p : texts) list.Insert(new CFixedString(W(p).c_str()), POSITION_END);
    LoaderPtr loader = Loader(name);
    if (!loader) return false;
    loader->SetStringList(&list);
    list.RemoveAll(true);
    platform::SetLastError(platform::kErrorSuccess);
    const bool saved = loader->Save(7) == 7;
    if (pError != nullptr) *pError = platform::GetLastError();
    return saved;
}

// The strings a fresh loader reads from the name; none when the load fails.
inline std::vector<WString> LoadStrings(const std::wstring& name) {
    LoaderPtr loader = Loader(name);
    if (!loader || loader->Load(1) == 0) return {};
    return Strings(*loader);
}

// The version query reports the given platform id for a scope.
class CReportedPlatform {
public:
    explicit CReportedPlatform(platform::DWORD id)
        : m_version([id](platform::SOsVersionInfo* pInfo) {
              pInfo->dwPlatformId = id;
              return 1;
          }) {}

private:
    hook::Override<&platform::SCalls::GetVersionExW> m_version;
};

#endif
