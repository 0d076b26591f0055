// Names as Windows sees them: the device names it reserves in every directory, which no load or
// save opens, and the case of names in every script, in which a save finds its target's crashed
// temporaries.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_names.h"
#include "table_support.h"
#include "win32_api_hook.h"
#include "win32_loader_support.h"
#include "win32_scratch_directory.h"

namespace {

bool IsReserved(const std::wstring& path) {
    return stringloader::format::IsReservedDeviceName(path.c_str(), path.size());
}

}  // namespace

TEST(Win32Names, ReservedDeviceNamesAreTheDevicesWindowsOpens) {
    const struct SCase {
        const wchar_t* m_pPath;
        bool m_bReserved;
    } cases[] = {
        {L"CON", true}, {L"NUL", true}, {L"COM1", true}, {L"aux.txt", true}, {L"prn", true}, {L"Lpt9", true},
        {L"con.dat", true}, {L"NUL.tar.gz", true}, {L"COM1 .txt", true}, {L"AUX:", true},
        {L"COM\u00B9", true}, {L"lpt\u00B3.txt", true},  // superscript one and three
        {L"C:\\t\\con", true}, {L"dir/Nul.txt", true}, {L"C:nul", true},
        {L"CONSOLE.txt", false}, {L"con1.txt", false}, {L"COM0", false}, {L"COM10", false}, {L"LPT", false},
        {L"xnul.txt", false}, {L"nul_.txt", false}, {L" nul.txt", false}, {L"C:\\con\\t.txt", false},
        {L"COM\u00B4", false}, {L"", false},
        // Handed over whole: a verbatim path, the device namespace, a server's share.
        {L"\\\\?\\C:\\t\\CON.txt", false}, {L"\\\\.\\CON", false}, {L"\\\\server\\share\\nul.txt", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Narrow(c.m_pPath));
        EXPECT_EQ(c.m_bReserved, IsReserved(c.m_pPath));
    }
    // Narrow names follow the same rule, with the digits of ASCII.
    EXPECT_TRUE(stringloader::format::IsReservedDeviceName("C:\\t\\aux.txt", 12));
}

// A load or save of a device name is refused before anything is opened, as a bad device name:
// the console would be read until it closed, and the null device "saved" to.
TEST(Win32Names, LoadsAndSavesRefuseReservedDeviceNames) {
    CScratchDirectory scratch;
    DefaultDirectoryReset reset;
    const std::vector<std::wstring> names = {L"CON", L"NUL", L"COM1", L"aux.txt", L"Con.dat", L"nul.tar.gz"};
    for (DWORD family : kFamilies) {
        auto reported = hook::ReportPlatform(family);
        for (const std::wstring& name : names) {
            for (const std::wstring& path : {name, scratch.File(name)}) {
                SCOPED_TRACE(Narrow(path) + ", " + FamilyLabel(family));
                CApiRecorder recorder;
                DWORD error = 0;
                EXPECT_FALSE(SaveStrings(path, {"a"}, &error));
                EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_DEVICE), error);
                LoaderPtr loader = Loader(path);
                ::SetLastError(0);
                EXPECT_EQ(0u, loader->Load(1));
                EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_DEVICE), ::GetLastError());
                for (const std::string& call : recorder.m_names) {
                    EXPECT_EQ(std::string::npos, call.find("CreateFile")) << call;
                }
            }
        }
    }
    EXPECT_TRUE(scratch.Entries().empty());
    // Names that only look like one are tables like any other.
    for (const wchar_t* pName : {L"CONSOLE.txt", L"con1.txt", L"xnul.txt"}) {
        const std::wstring name(pName);
        SCOPED_TRACE(Narrow(name));
        EXPECT_TRUE(SaveStrings(scratch.File(name), {"a"}));
        EXPECT_EQ(std::vector<WString>{W("a")}, LoadStrings(scratch.File(name)));
    }
}

namespace {

// How the save folds the case of names: as Windows Vista and later do, as Windows XP can (no
// CompareStringOrdinal), and with neither call (A to Z alone).
enum class EFold { kOrdinal, kCapitals, kAscii };

class CFold {
public:
    explicit CFold(EFold fold) {
        api::ClearCallCache();
        if (fold != EFold::kOrdinal) m_pOrdinal.reset(new CFailApiNthByName("CompareStringOrdinal", 0, ERROR_CALL_NOT_IMPLEMENTED));
        if (fold == EFold::kAscii) m_pCapitals.reset(new CFailApiNthByName("LCMapStringW", 0, ERROR_CALL_NOT_IMPLEMENTED));
    }
    ~CFold() { api::ClearCallCache(); }

private:
    std::unique_ptr<CFailApiNthByName> m_pOrdinal;
    std::unique_ptr<CFailApiNthByName> m_pCapitals;
};

const char* FoldLabel(EFold fold) {
    return fold == EFold::kOrdinal ? "CompareStringOrdinal" : fold == EFold::kCapitals ? "LCMapStringW" : "A to Z";
}

// A save of the target by the wide or the narrow name, on the NT family.
bool Save(const std::wstring& target, bool bWide) {
    platform::SStatus status = platform::Success();
    const std::string narrow = Narrow(target);
    const platform::STransferName name = {bWide ? reinterpret_cast<const SLWCHAR*>(target.c_str()) : nullptr,
                                          bWide ? nullptr : narrow.c_str(), platform::kPlatformNT};
    status = platform::ReplaceFileFrom(
        name,
        [](void*, platform::FnWritePiece* pWrite, void* pWriter) {
            return pWrite(pWriter, reinterpret_cast<const uint8_t*>("new"), 3);
        },
        nullptr);
    return status.Ok();
}

}  // namespace

// Crashed temporaries of the target whose name differs only in case go with the next save, in
// any script, as Windows folds names; a name that differs in a letter stays. Without
// CompareStringOrdinal (Windows XP) LCMapStringW's capitals give the same; with neither, only A
// to Z fold. A narrow name folds as its wide form does.
TEST(Win32Names, CrashedTemporariesInAnotherCaseGoInEveryScript) {
    const std::wstring kMenu = L"\u041C\u0435\u043D\u044E.txt";                  // Меню.txt
    const std::wstring kMenuCapitals = L"\u041C\u0415\u041D\u042E.TXT";          // МЕНЮ.TXT
    const std::wstring kMenuLatinE = L"\u041Ce\u043D\u044E.txt";                 // a Latin e
    const std::wstring kEclair = L"\u00E9clair.txt";                              // éclair.txt
    const std::wstring kEclairCapitals = L"\u00C9CLAIR.TXT";
    const struct SCase {
        const char* m_pLabel;
        std::wstring m_target;
        std::wstring m_crashed;  // its name, without the suffix
        bool m_bWide;
        bool m_bGoesByAscii;     // whether A to Z alone fold it
        bool m_bGoes;            // as Windows folds names
    } cases[] = {
        {"Cyrillic capitals", kMenu, kMenuCapitals, true, false, true},
        {"Cyrillic as written", kMenu, kMenu, true, true, true},
        {"Cyrillic, another letter", kMenu, kMenuLatinE, true, false, false},
        {"Latin-1 capitals", kEclair, kEclairCapitals, true, false, true},
        {"Latin-1 capitals, narrow", kEclair, kEclairCapitals, false, false, true},
        {"Latin-1, another letter, narrow", kEclair, L"eclair.txt", false, false, false},
    };
    for (EFold fold : {EFold::kOrdinal, EFold::kCapitals, EFold::kAscii}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.m_pLabel) + ", " + FoldLabel(fold));
            if (!c.m_bWide && Narrow(c.m_target).find('?') != std::string::npos) continue;  // not in this code page
            CScratchDirectory scratch;
            const std::wstring crashed = c.m_crashed + L"~0123abcd.tmp";
            ASSERT_TRUE(WriteWholeFile(scratch.File(crashed), "half a table"));
            {
                CFold folding(fold);
                ASSERT_TRUE(Save(scratch.File(c.m_target), c.m_bWide));
            }
            const bool bGoes = fold == EFold::kAscii ? c.m_bGoesByAscii : c.m_bGoes;
            const std::vector<std::wstring> entries = scratch.Entries();
            EXPECT_EQ(bGoes ? 1u : 2u, entries.size());
            EXPECT_EQ("new", ReadWholeFile(scratch.File(c.m_target)));
            EXPECT_EQ(bGoes ? "<missing>" : "half a table", ReadWholeFile(scratch.File(crashed)));
        }
    }
}
