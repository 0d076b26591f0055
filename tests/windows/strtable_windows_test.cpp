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
// names the cause, after the bounded wait for a hold that would end.
TEST_F(StrtableWindows, FileAnotherProgramHoldsIsNamedSo) {
    const std::wstring table = File(L"held.txt");
    ASSERT_TRUE(WriteAll(table, kTable));
    struct Case {
        const char* m_pLabel;
        DWORD m_share;
        std::vector<std::wstring> m_args;
        std::string m_input;
    } cases[] = {
        {"no sharing, count", 0, {L"count", table}, ""},
        {"no sharing, get", 0, {L"get", table, L"0"}, ""},
        {"no sharing, import", 0, {L"import", table}, "x\n"},
        {"no deletion shared, import", FILE_SHARE_READ | FILE_SHARE_WRITE, {L"import", table}, "x\n"},
        {"no deletion shared, set", FILE_SHARE_READ | FILE_SHARE_WRITE, {L"set", table, L"0", L"x"}, ""},
        {"everything shared, import", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, {L"import", table}, "x\n"},
        {"everything shared, set", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, {L"set", table, L"0", L"x"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        HANDLE hHeld = CreateFileW(table.c_str(), GENERIC_READ, c.m_share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
        const SRun r = Run(c.m_args, c.m_input);
        CloseHandle(hHeld);
        EXPECT_EQ(1u, r.status);
        EXPECT_NE(std::string::npos, r.err.find("another program has the file open")) << r.err;
        EXPECT_EQ(kTable, ReadAll(table));
    }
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

// On the 9x family without unicows.dll the library cannot even ask the version: every load
// and save fails, and the tool names the missing layer. Wine reports that family to a program
// it is told to run as Windows 98, and, told to load only a native unicows.dll, finds no layer
// of its own.
TEST_F(StrtableWindows, MissingUnicodeLayerIsNamed) {
    const std::wstring program = File(L"strtable98.exe");
    ASSERT_TRUE(CopyFileW((Folder() + L"\\strtable.exe").c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((Folder() + L"\\stringloader.dll").c_str(), File(L"stringloader.dll").c_str(), FALSE));
    const wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\strtable98.exe";
    const wchar_t kOverrides[] = L"Software\\Wine\\AppDefaults\\strtable98.exe\\DllOverrides";
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey,
                                             nullptr));
    const wchar_t kVersion[] = L"win98";
    RegSetValueExW(hKey, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersion), sizeof kVersion);
    RegCloseKey(hKey);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kOverrides, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                             &hKey, nullptr));
    const wchar_t kNative[] = L"native";
    RegSetValueExW(hKey, L"unicows", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNative), sizeof kNative);
    RegCloseKey(hKey);
    const std::wstring table = File(L"t.txt");
    ASSERT_TRUE(WriteAll(table, kTable));
    const SRun load = Run({L"count", table}, "", program);
    const SRun save = Run({L"import", File(L"new.txt")}, "x\n", program);
    RegDeleteKeyW(HKEY_CURRENT_USER, kOverrides);
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);

    for (const SRun* pRun : {&load, &save}) {
        EXPECT_EQ(1u, pRun->status);
        EXPECT_NE(std::string::npos, pRun->err.find("Microsoft Layer for Unicode (unicows.dll)")) << pRun->err;
    }
    EXPECT_EQ("<missing>", ReadAll(File(L"new.txt")));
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
