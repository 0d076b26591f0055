// strtable.exe as a Windows user meets it, run from inside Wine: files other programs hold, a
// read-only file at a drive's root, paths with backslashes, the formats this build offers, a 9x
// system without the Unicode layer; and, in this process, the console writer and the console
// control handler.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "system/console.h"
#include "system/system.h"
#include "table/file_bytes.h"
#include "win32_short_alias.h"

namespace {

struct SRun {
    DWORD status;
    std::string out;
    std::string err;
};

std::wstring Folder() {
    wchar_t aPath[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, aPath, MAX_PATH);
    std::wstring path(aPath, length);
    return path.substr(0, path.find_last_of(L'\\'));
}

std::string Utf8(const std::wstring& wide) {
    std::string utf8(wide.size() * 3 + 1, '\0');
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], static_cast<int>(utf8.size()),
                                          nullptr, nullptr);
    utf8.resize(bytes > 0 ? bytes - 1 : 0);
    return utf8;
}

std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    HANDLE hFile = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return "<missing>";
    char aChunk[4096];
    DWORD read = 0;
    while (ReadFile(hFile, aChunk, sizeof aChunk, &read, nullptr) && read > 0) bytes.append(aChunk, read);
    CloseHandle(hFile);
    return bytes;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
    HANDLE hFile = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(hFile);
    return ok && written == bytes.size();
}

// A scratch folder beside the test program, removed with its files afterwards.
class StrtableWindows : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = Folder() + L"\\strtable-windows-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override {
        WIN32_FIND_DATAW data;
        HANDLE hFind = FindFirstFileW((m_dir + L"\\*").c_str(), &data);
        if (hFind != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring path = m_dir + L"\\" + data.cFileName;
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            } while (FindNextFileW(hFind, &data));
            FindClose(hFind);
        }
        RemoveDirectoryW(m_dir.c_str());
    }

    std::wstring File(const std::wstring& name) const { return m_dir + L"\\" + name; }

    // The program (strtable.exe beside this one unless named) with the arguments, the input on
    // its standard input, its two outputs gathered in files.
    SRun Run(const std::vector<std::wstring>& args, const std::string& input = "",
             const std::wstring& program = L"") const {
        const std::wstring exe = program.empty() ? Folder() + L"\\strtable.exe" : program;
        std::wstring command = L"\"" + exe + L"\"";
        // Backslashes that end an argument are doubled, or the closing quote would be taken
        // for one of its characters.
        for (const std::wstring& arg : args) {
            const size_t trailing = arg.size() - (arg.find_last_not_of(L'\\') + 1);
            command += L" \"" + arg + std::wstring(trailing, L'\\') + L"\"";
        }
        const std::wstring in = File(L"stdin"), out = File(L"stdout"), err = File(L"stderr");
        WriteAll(in, input);
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE hIn = CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
        HANDLE hOut = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE hErr = CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = hIn;
        startup.hStdOutput = hOut;
        startup.hStdError = hErr;
        PROCESS_INFORMATION process = {};
        SRun run = {0xFFFFFFFFu, "", ""};
        if (CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            WaitForSingleObject(process.hProcess, INFINITE);
            GetExitCodeProcess(process.hProcess, &run.status);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        CloseHandle(hIn);
        CloseHandle(hOut);
        CloseHandle(hErr);
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }

    std::wstring m_dir;
};

const std::string kTable("\xFF\xFE" "a\0" "\r\0\n\0" "b\0", 10);

}  // namespace

// Another program holds the file: with no sharing, reads fail; with read and write shared, with
// or without deletion, the replace fails (Windows moves no file over one that is open). Each
// names the cause, after the bounded wait for a hold that would end. A program writing the file
// (a save in progress) keeps the library's read out, which shares no writing, while the tool's
// own look at the file reads it well: the library's reason is the one given.
TEST_F(StrtableWindows, FileAnotherProgramHoldsIsNamedSo) {
    const std::wstring table = File(L"held.txt");
    ASSERT_TRUE(WriteAll(table, kTable));
    const DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    struct Case {
        const char* m_pLabel;
        DWORD m_access;
        DWORD m_share;
        std::vector<std::wstring> m_args;
        std::string m_input;
    } cases[] = {
        {"no sharing, count", GENERIC_READ, 0, {L"count", table}, ""},
        {"no sharing, get", GENERIC_READ, 0, {L"get", table, L"0"}, ""},
        {"no sharing, import", GENERIC_READ, 0, {L"import", table}, "x\n"},
        {"no deletion shared, import", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, {L"import", table}, "x\n"},
        {"no deletion shared, set", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, {L"set", table, L"0", L"x"}, ""},
        {"being written, count", GENERIC_WRITE, kAll, {L"count", table}, ""},
        {"being written, get", GENERIC_WRITE, kAll, {L"get", table, L"1"}, ""},
        {"everything shared, import", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         {L"import", table}, "x\n"},
        {"everything shared, set", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         {L"set", table, L"0", L"x"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        HANDLE hHeld = CreateFileW(table.c_str(), c.m_access, c.m_share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
        const SRun r = Run(c.m_args, c.m_input);
        CloseHandle(hHeld);
        EXPECT_EQ(1u, r.status);
        EXPECT_NE(std::string::npos, r.err.find("another program has the file open")) << r.err;
        EXPECT_EQ(kTable, ReadAll(table));
    }
}

// A name that begins with two separators is a whole path, whatever --dir says: a name handed
// over as written ("\\?\", whose '?' is no wildcard there) or a device path ("\\.\"). A share
// Wine cannot reach fails as a share, not as a name under the directory.
TEST_F(StrtableWindows, NamesBeginningWithTwoSeparatorsAreTakenWhole) {
    const std::wstring elsewhere = File(L"elsewhere");
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    for (const std::wstring& prefix : {std::wstring(L"\\\\?\\"), std::wstring(L"\\\\.\\")}) {
        for (const wchar_t* pLeaf : {L"q.txt", L"q.tbl"}) {
            const std::wstring name = prefix + File(pLeaf);
            SCOPED_TRACE(Utf8(name));
            const SRun saved = Run({L"--dir", elsewhere, L"import", name}, "a\nb\n");
            EXPECT_EQ(0u, saved.status) << saved.err;
            const SRun counted = Run({L"--dir", elsewhere, L"count", name});
            EXPECT_EQ(0u, counted.status) << counted.err;
            EXPECT_EQ("2\n", counted.out);
            EXPECT_NE("<missing>", ReadAll(File(pLeaf)));
            EXPECT_TRUE(DeleteFileW(File(pLeaf).c_str()));
        }
    }
    const SRun share = Run({L"--dir", elsewhere, L"import", L"\\\\server\\share\\q.txt"}, "a\n");
    EXPECT_EQ(1u, share.status);
    EXPECT_EQ(std::string::npos, share.err.find(Utf8(elsewhere))) << share.err;
    RemoveDirectoryW(elsewhere.c_str());
}

// The short (8.3) alias Wine, as Windows, gives release-notes.txt2 ends in .TXT: by it the tool
// would take the encoded table for a plain one. It is refused, and the long name given.
TEST_F(StrtableWindows, ShortNameOfATableOfTheOtherFormIsRefused) {
    const std::wstring table = File(L"release-notes.txt2");
    const SRun made = Run({L"import", table}, "a\nb\n");
    ASSERT_EQ(0u, made.status) << made.err;
    const std::string encoded = ReadAll(table);
    const std::wstring alias = ShortAliasOfLeaf(table);
    ASSERT_NE(std::wstring::npos, alias.find(L'~')) << Utf8(alias);
    for (const std::vector<std::wstring>& args :
         {std::vector<std::wstring>{L"import", alias}, std::vector<std::wstring>{L"count", alias}}) {
        SCOPED_TRACE(Utf8(args[0]));
        const SRun r = Run(args, "x\n");
        EXPECT_EQ(1u, r.status);
        EXPECT_NE(std::string::npos,
                  r.err.find(": the short name of release-notes.txt2, whose own name chooses the encoded form: name "
                             "the table release-notes.txt2\n"))
            << r.err;
    }
    EXPECT_EQ(encoded, ReadAll(table));
    const SRun counted = Run({L"count", table});
    EXPECT_EQ("2\n", counted.out);
}

// The device names Windows reserves in every directory, as a table to read or write, alone or in
// a folder, in any case and with any extension: named as such before anything is opened (the
// console would be read until it closed). Names that only look like one are tables.
TEST_F(StrtableWindows, ReservedDeviceNamesAreNamedSo) {
    struct Case {
        std::vector<std::wstring> m_args;
        std::wstring m_name;  // as the message names it
        std::string m_input;
    } cases[] = {
        {{L"count", L"CON"}, L"CON", ""},
        {{L"count", File(L"nul")}, File(L"nul"), ""},
        {{L"get", L"COM1", L"0"}, L"COM1", ""},
        {{L"--dir", m_dir, L"count", L"aux.txt"}, L"aux.txt", ""},
        {{L"import", L"Con.dat"}, L"Con.dat", "x\n"},
        {{L"import", File(L"NUL.tar.gz")}, File(L"NUL.tar.gz"), "x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.m_name));
        const SRun r = Run(c.m_args, c.m_input);
        EXPECT_EQ(1u, r.status);
        EXPECT_EQ("strtable: " + Utf8(c.m_name) + ": a device name Windows reserves\n", r.err);
    }
    const SRun checked = Run({L"check", File(L"lpt1.txt")});
    EXPECT_EQ(1u, checked.status);
    EXPECT_EQ(Utf8(File(L"lpt1.txt")) + ": error: a device name Windows reserves\n", checked.out);
    for (const wchar_t* pName : {L"console.txt", L"con1.txt", L"xnul.txt"}) {
        const std::wstring name(pName);
        SCOPED_TRACE(Utf8(name));
        EXPECT_EQ(0u, Run({L"import", File(name)}, "x\n").status);
        const SRun r = Run({L"count", File(name)});
        EXPECT_EQ(0u, r.status) << r.err;
        EXPECT_EQ("1\n", r.out);
    }
}

// A read-only file at a drive's root: the root is a directory, and the file is read-only.
TEST_F(StrtableWindows, ReadOnlyFileAtADriveRootIsNamedSo) {
    const std::wstring readOnly = L"C:\\strtable-ro-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring fresh = L"C:\\strtable-new-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    ASSERT_TRUE(WriteAll(readOnly, kTable));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const SRun refused = Run({L"import", readOnly}, "x\n");
    const SRun written = Run({L"import", fresh}, "x\n");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string kept = ReadAll(readOnly);
    DeleteFileW(readOnly.c_str());
    const std::string made = ReadAll(fresh);
    DeleteFileW(fresh.c_str());

    EXPECT_EQ(1u, refused.status);
    EXPECT_EQ("strtable: " + Utf8(readOnly) + ": permission denied (read-only)\n", refused.err);
    EXPECT_EQ(kTable, kept);
    EXPECT_EQ(0u, written.status) << written.err;
    EXPECT_EQ(std::string("\xFF\xFE" "x\0", 4), made);
}

// Messages name a path as the user wrote it, backslashes and all; a default directory joins
// the name with the library's backslash.
TEST_F(StrtableWindows, MessagesShowPathsAsWritten) {
    const std::wstring missing = File(L"nothere.txt");
    SRun r = Run({L"count", missing});
    EXPECT_EQ(1u, r.status);
    EXPECT_EQ("strtable: " + Utf8(missing) + ": not found\n", r.err);
    // A directory written with its closing separator still shows one before the name.
    for (const std::wstring& dir : {m_dir, m_dir + L"\\"}) {
        r = Run({L"--dir", dir, L"count", L"nothere.txt"});
        EXPECT_EQ("strtable: nothere.txt: not found (looked for " + Utf8(missing) + ")\n", r.err);
        EXPECT_EQ(std::string::npos, r.err.find('/'));
    }
}

// A Notepad "Unicode" file (UTF-16LE with its mark) imports as the text it is; big-endian
// UTF-16, with its mark or without, is named with a way to convert it that Windows has.
TEST_F(StrtableWindows, ImportReadsUtf16LeWithItsMarkAndNamesBigEndian) {
    const std::wstring notepad = File(L"notepad.txt"), table = File(L"t.txt");
    ASSERT_TRUE(WriteAll(notepad, std::string("\xFF\xFE" "c\0" "a\0" "f\0" "\xE9\0" "\r\0\n\0" "\x1F\x04" "\r\0\n\0", 20)));
    SRun r = Run({L"import", table, notepad});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ(std::string("\xFF\xFE" "c\0" "a\0" "f\0" "\xE9\0" "\r\0\n\0" "\x1F\x04", 16), ReadAll(table));

    for (const std::string& bigEndian : {std::string("\xFE\xFF\0a\0\n", 6), std::string("\0a\0b\0\n", 6)}) {
        r = Run({L"import", File(L"other.txt")}, bigEndian);
        EXPECT_EQ(1u, r.status);
        EXPECT_NE(std::string::npos, r.err.find("UTF-16BE text")) << r.err;
        EXPECT_NE(std::string::npos,
                  r.err.find("in PowerShell: Get-Content -Encoding BigEndianUnicode IN | Set-Content -Encoding UTF8 OUT"))
            << r.err;
        EXPECT_EQ("<missing>", ReadAll(File(L"other.txt")));
    }
}

// Debian has no mingw-w64 build of libcsv or libgettextpo: the formats on them are not offered.
TEST_F(StrtableWindows, OffersOnlyTheFormatsItWasBuiltWith) {
    for (const wchar_t* pCommand : {L"export", L"import"}) {
        const SRun help = Run({pCommand, L"--help"});
        EXPECT_EQ(0u, help.status);
        EXPECT_NE(std::string::npos, help.out.find("{lines,json}")) << help.out;
        EXPECT_EQ(std::string::npos, help.out.find("csv")) << help.out;
        EXPECT_EQ(std::string::npos, help.out.find(" po")) << help.out;
    }
    const std::wstring table = File(L"t.txt");
    ASSERT_TRUE(WriteAll(table, kTable));
    const SRun r = Run({L"export", table, L"--format", L"csv"});
    EXPECT_NE(0u, r.status);
    EXPECT_EQ("", r.out);
}

namespace {

BOOL CALLBACK NoteLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR pLanguages) {
    reinterpret_cast<std::vector<WORD>*>(pLanguages)->push_back(language);
    return TRUE;
}

// Gives the program a manifest without the settings Windows 98 would not read: its ANSI code
// page is then the system's, not the UTF-8 its own manifest asks for.
bool ReplaceManifest(const std::wstring& program) {
    static const char kManifest[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n";
    std::vector<WORD> languages;
    HMODULE hProgram = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (hProgram == nullptr) return false;
    EnumResourceLanguagesW(hProgram, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), NoteLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    FreeLibrary(hProgram);
    HANDLE hUpdate = BeginUpdateResourceW(program.c_str(), FALSE);
    if (languages.empty() || hUpdate == nullptr) return false;
    for (WORD language : languages) {
        UpdateResourceW(hUpdate, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), language, const_cast<char*>(kManifest),
                        sizeof kManifest - 1);
    }
    return EndUpdateResourceW(hUpdate, FALSE) != 0;
}

// strtable.exe and the library copied into a folder as strtable98.exe, which Wine runs as
// Windows 98 (the prefix's AppDefaults, while this lives), without the manifest 98 would not
// read, and which takes only a native unicows.dll: the stand-in layer of the tests beside it
// when asked for, none otherwise.
class Windows98Program {
public:
    Windows98Program(const std::wstring& folder, bool bLayer) : m_path(folder + L"\\strtable98.exe") {
        m_bReady = CopyFileW((Folder() + L"\\strtable.exe").c_str(), m_path.c_str(), FALSE) && ReplaceManifest(m_path);
        CopyFileW((Folder() + L"\\stringloader.dll").c_str(), (folder + L"\\stringloader.dll").c_str(), FALSE);
        if (bLayer) {
            // The stand-in's Unix path, on the drive Wine maps to the root.
            std::wstring layer = L"Z:" + std::wstring(STRTABLE_TEST_LAYER);
            for (wchar_t& c : layer) c = c == L'/' ? L'\\' : c;
            CopyFileW(layer.c_str(), (folder + L"\\unicows.dll").c_str(), FALSE);
        }
        HKEY hKey = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr);
        const wchar_t kVersion[] = L"win98";
        RegSetValueExW(hKey, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersion), sizeof kVersion);
        RegCloseKey(hKey);
        RegCreateKeyExW(HKEY_CURRENT_USER, kOverrides, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr);
        const wchar_t kNative[] = L"native";
        RegSetValueExW(hKey, L"unicows", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNative), sizeof kNative);
        RegCloseKey(hKey);
    }
    ~Windows98Program() {
        RegDeleteKeyW(HKEY_CURRENT_USER, kOverrides);
        RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    }
    const std::wstring& Path() const { return m_path; }
    bool Ready() const { return m_bReady; }

private:
    static constexpr const wchar_t* kKey = L"Software\\Wine\\AppDefaults\\strtable98.exe";
    static constexpr const wchar_t* kOverrides = L"Software\\Wine\\AppDefaults\\strtable98.exe\\DllOverrides";
    std::wstring m_path;
    bool m_bReady = false;
};

}  // namespace

// On the 9x family without unicows.dll the library cannot even ask the version: every load
// and save fails, and the tool names the missing layer. Wine reports that family to a program
// it is told to run as Windows 98, and, told to load only a native unicows.dll, finds no layer
// of its own.
TEST_F(StrtableWindows, MissingUnicodeLayerIsNamed) {
    const std::wstring table = File(L"t.txt");
    ASSERT_TRUE(WriteAll(table, kTable));
    SRun load, save;
    {
        const Windows98Program program(m_dir, false);
        ASSERT_TRUE(program.Ready());
        load = Run({L"count", table}, "", program.Path());
        save = Run({L"import", File(L"new.txt")}, "x\n", program.Path());
    }
    for (const SRun* pRun : {&load, &save}) {
        EXPECT_EQ(1u, pRun->status);
        EXPECT_NE(std::string::npos, pRun->err.find("Microsoft Layer for Unicode (unicows.dll)")) << pRun->err;
    }
    EXPECT_EQ("<missing>", ReadAll(File(L"new.txt")));
}

// With the layer, the 9x family opens a file to read it by its name in the ANSI code page (1252
// here), which cannot hold a Cyrillic name: such a table is neither loaded nor saved, and the
// tool says why, as the library tells it, though the tool itself could read the file.
TEST_F(StrtableWindows, NameOutsideTheAnsiCodePageIsRefusedOnWindows98WithTheReason) {
    const std::wstring table = File(L"\x0447\x0438\x0442\x0430\x0442\x044C.txt");
    ASSERT_TRUE(WriteAll(table, kTable));
    const std::wstring fresh = File(L"\x041C\x0435\x043D\x044E.txt");
    ASSERT_TRUE(WriteAll(File(L"plain.txt"), kTable));
    SRun load, update, save, plain;
    {
        const Windows98Program program(m_dir, true);
        ASSERT_TRUE(program.Ready());
        load = Run({L"count", table}, "", program.Path());
        update = Run({L"set", table, L"0", L"x"}, "", program.Path());
        save = Run({L"import", fresh}, "x\n", program.Path());
        plain = Run({L"count", File(L"plain.txt")}, "", program.Path());
    }
    const std::string kReason = "the name holds a character outside the ANSI code page";
    for (const SRun* pRun : {&load, &update, &save}) {
        EXPECT_EQ(1u, pRun->status);
        EXPECT_NE(std::string::npos, pRun->err.find(kReason)) << pRun->err;
    }
    EXPECT_EQ(kTable, ReadAll(table));
    EXPECT_EQ("<missing>", ReadAll(fresh));
    // The family and its layer are in use: a name the code page holds is read.
    EXPECT_EQ(0u, plain.status) << plain.err;
    EXPECT_EQ("2\n", plain.out);
}

namespace {

std::wstring g_console;  // what the stand-in console was given
int FakeConsoleMode(void*, unsigned long* pMode) {
    *pMode = 3;
    return 1;
}
int NoConsoleMode(void*, unsigned long*) { return 0; }
int FakeWriteConsoleW(void*, const wchar_t* pText, unsigned long units, unsigned long* pWritten) {
    g_console.append(pText, units);
    *pWritten = units;
    return 1;
}

}  // namespace

// A console is given UTF-16, whole characters even when a piece of output ends inside one; a
// file or pipe is given the UTF-8 bytes. (A real console needs a person to look: see the README.)
TEST(StrtableConsole, ConsoleGetsUtf16AndAFileUtf8) {
    strtable::ConsoleCalls& calls = strtable::TheConsoleCalls();
    const strtable::ConsoleCalls saved = calls;
    const std::string text = "Gr\xC3\xBC\xC3\x9F \xF0\x9D\x84\x9E \xD0\x9F\n";  // Grüß 𝄞 П
    std::FILE* pFile = std::tmpfile();
    ASSERT_NE(nullptr, pFile);

    calls = {FakeConsoleMode, FakeWriteConsoleW, saved.readConsoleW};
    g_console.clear();
    // Cut inside ü, inside the four bytes of 𝄞 and inside П.
    size_t from = 0;
    for (size_t cut : {size_t(3), size_t(9), size_t(13), text.size()}) {
        EXPECT_TRUE(strtable::WriteText(pFile, text.data() + from, cut - from));
        from = cut;
    }
    EXPECT_EQ(std::wstring(L"Gr\x00FC\x00DF \xD834\xDD1E \x041F\n"), g_console);

    calls = {NoConsoleMode, FakeWriteConsoleW, saved.readConsoleW};
    g_console.clear();
    EXPECT_TRUE(strtable::WriteText(pFile, text.data(), text.size()));
    EXPECT_TRUE(g_console.empty());
    std::fflush(pFile);
    std::rewind(pFile);
    char aBytes[64] = {};
    const size_t n = std::fread(aBytes, 1, sizeof aBytes, pFile);
    EXPECT_EQ(text, std::string(aBytes, n));
    std::fclose(pFile);
    calls = saved;
}

namespace {

// What the stand-in console hands out, a piece for each read.
std::vector<std::wstring> g_typed;
size_t g_nextPiece = 0;
int FakeReadConsoleW(void*, wchar_t* pText, unsigned long units, unsigned long* pRead) {
    *pRead = 0;
    if (g_nextPiece == g_typed.size()) return 1;
    const std::wstring& piece = g_typed[g_nextPiece++];
    if (piece.size() > units) return 0;
    piece.copy(pText, piece.size());
    *pRead = static_cast<unsigned long>(piece.size());
    return 1;
}

}  // namespace

// Typed input comes from a console as UTF-16, whatever its code page: the characters arrive
// whole, a surrogate pair split between two reads included, up to a Ctrl-Z; a read that
// stops before one (Ctrl-C) is no input at all; any other input is read as its bytes.
TEST(StrtableConsole, ConsoleInputIsReadAsUtf16) {
    strtable::ConsoleCalls& calls = strtable::TheConsoleCalls();
    const strtable::ConsoleCalls saved = calls;
    struct Case {
        const char* pLabel;
        std::vector<std::wstring> pieces;
        std::string expected;
    } cases[] = {
        {"accents and Cyrillic", {L"caf\x00E9\r\n", L"\x041F\x00E9\r\n", L"\x001A\r\n"}, "caf\xC3\xA9\r\n\xD0\x9F\xC3\xA9\r\n"},
        {"a pair across two reads", {L"\xD834", L"\xDD1E\r\n\x001A"}, "\xF0\x9D\x84\x9E\r\n"},
        {"Ctrl-Z ends the input", {L"a\r\n", L"\x001A\r\n", L"b\r\n"}, "a\r\n"},
        {"nothing typed", {L"\x001A\r\n"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLabel);
        calls = {FakeConsoleMode, saved.writeConsoleW, FakeReadConsoleW};
        g_typed = c.pieces;
        g_nextPiece = 0;
        strtable::Bytes bytes;
        std::string reason;
        ASSERT_TRUE(strtable::ReadStandardInput(&bytes, &reason, 1000)) << reason;
        EXPECT_EQ(c.expected, std::string(bytes.begin(), bytes.end()));
    }
    g_typed = {L"a\r\n"};  // then a read of nothing: Ctrl-C
    g_nextPiece = 0;
    strtable::Bytes bytes;
    std::string reason;
    EXPECT_FALSE(strtable::ReadStandardInput(&bytes, &reason, 1000));
    EXPECT_EQ("interrupted before the end of the input (Ctrl-Z)", reason);

    calls = {NoConsoleMode, saved.writeConsoleW, FakeReadConsoleW};
    std::string typed;
    EXPECT_EQ(strtable::ConsoleInput::NoConsole, strtable::ReadConsoleText(&typed));
    calls = saved;
}

// Ctrl-C (or a closed console) during an edit: the tool's temporary files go before the system
// ends the process.
TEST(StrtableConsole, ControlHandlerRemovesTheTemporaries) {
    wchar_t aTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, aTemp);
    const std::wstring spool = std::wstring(aTemp) + L"strtable-spool-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(WriteAll(spool, "spooled"));
    strtable::RegisterTemporary(Utf8(spool));
    for (DWORD event : {CTRL_C_EVENT, CTRL_CLOSE_EVENT}) {
        EXPECT_FALSE(strtable::HandleConsoleEvent(event));  // then the handler ends the process
        EXPECT_EQ("<missing>", ReadAll(spool));
    }
    strtable::ForgetTemporary(Utf8(spool));
}
