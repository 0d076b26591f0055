// What Windows reads from the shipped binaries beside this program: the version resource of
// each (Explorer's Details tab, GetFileVersionInfoW) and strtable.exe's manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null module means the running test program. The cut drops the last backslash too, so
// C:\out\tests.exe gives C:\out and callers add their own separator.
std::wstring Folder() {
    wchar_t aPath[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, aPath, MAX_PATH);
    std::wstring path(aPath, length);
    return path.substr(0, path.find_last_of(L'\\'));
}

// Turns each char into one wide unit without decoding, so it is right only for ASCII text such as
// a version number.
std::wstring Widen(const char* pText) {
    std::wstring wide;
    for (; *pText; ++pText) wide += static_cast<wchar_t>(*pText);
    return wide;
}

// The value of one string of the US English, Unicode block; empty where there is none.
std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* pName) {
    void* pValue = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + pName;
    if (!VerQueryValueW(info.data(), path.c_str(), &pValue, &length) || length == 0) return L"";
    // The query leaves pValue pointing into info's own bytes; the copy lets the result outlive
    // that buffer.
    return std::wstring(static_cast<const wchar_t*>(pValue));
}

// pName serves twice: as the file to open beside the test and as the OriginalFilename its resource
// must state.
struct SBinary {
    const wchar_t* pName;
    const wchar_t* pDescription;
    DWORD fileType;
};

const SBinary kBinaries[] = {
    {L"stringloader.dll", L"StringLoader string table library", VFT_DLL},
    {L"stringloader_c.dll", L"StringLoader C interface", VFT_DLL},
    {L"strtable.exe", L"StringLoader string table tool", VFT_APP},
};

}  // namespace

TEST(BinaryResources, EveryBinaryCarriesTheProjectsVersion) {
    const std::wstring version = Widen(STRINGLOADER_TEST_VERSION);
    for (const SBinary& binary : kBinaries) {
        SCOPED_TRACE(testing::Message() << std::string(binary.pName, binary.pName + wcslen(binary.pName)));
        const std::wstring path = Folder() + L"\\" + binary.pName;
        DWORD ignored = 0;
        // Zero means the size could not be had, for instance because the file or its version
        // resource is absent. The assertion then ends the whole test, leaving the later binaries
        // unchecked.
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_NE(0u, size) << GetLastError();
        std::vector<BYTE> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

        VS_FIXEDFILEINFO* pFixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&pFixed), &length));
        ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
        EXPECT_EQ(0xFEEF04BDu, pFixed->dwSignature);
        // MAKELONG takes the low word first, hence minor before major. Version 1.2.3 gives high
        // 0x00010002 and low 0x00030000, the patch in the upper word and a fourth part of 0.
        const DWORD high = MAKELONG(STRINGLOADER_TEST_VERSION_MINOR, STRINGLOADER_TEST_VERSION_MAJOR);
        const DWORD low = MAKELONG(0, STRINGLOADER_TEST_VERSION_PATCH);
        EXPECT_EQ(high, pFixed->dwFileVersionMS);
        EXPECT_EQ(low, pFixed->dwFileVersionLS);
        EXPECT_EQ(high, pFixed->dwProductVersionMS);
        EXPECT_EQ(low, pFixed->dwProductVersionLS);
        EXPECT_EQ(binary.fileType, pFixed->dwFileType);

        EXPECT_EQ(L"StringLoader", VersionString(info, L"ProductName"));
        EXPECT_EQ(version, VersionString(info, L"ProductVersion"));
        EXPECT_EQ(version, VersionString(info, L"FileVersion"));
        EXPECT_EQ(binary.pDescription, VersionString(info, L"FileDescription"));
        EXPECT_EQ(binary.pName, VersionString(info, L"OriginalFilename"));
    }
}

// The program's own manifest (resource 1 of RT_MANIFEST), as the loader reads it.
TEST(BinaryResources, TheToolsManifestAsksForUtf8AndLongPaths) {
    const std::wstring path = Folder() + L"\\strtable.exe";
    // Mapped as data, the program's code does not run and its imports are not resolved, yet its
    // resources can be read.
    HMODULE hModule = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, hModule) << GetLastError();
    HRSRC hResource = FindResourceW(hModule, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(nullptr, hResource);
    HGLOBAL hData = LoadResource(hModule, hResource);
    ASSERT_NE(nullptr, hData);
    // Resource data carries no terminator, so the length comes from SizeofResource. The copy must
    // precede FreeLibrary, which may unmap the bytes.
    const std::string manifest(static_cast<const char*>(LockResource(hData)), SizeofResource(hModule, hResource));
    FreeLibrary(hModule);

    for (const char* pSetting : {"<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>",
                                 "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
                                 "version=\"" STRINGLOADER_TEST_VERSION ".0\""}) {
        EXPECT_NE(std::string::npos, manifest.find(pSetting)) << pSetting << "\n" << manifest;
    }
}
