/*
 * Gives the tests a scratch directory, ways to run programs, and tables saved and loaded by the
 * library to hold the tool's results against. SetUp makes m_dir, where Path, the saved tables and
 * the redirections of each run live until TearDown removes it. Tool puts the command under test
 * before its arguments, Run takes a whole argv, and Git builds one for Run; all end in RunProgram.
 * Paths and output are UTF-8 while a Table holds UTF-16, with Utf16 and Utf8 between them.
 */
#include "tool_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include <utf8.h>

// The checked conversion throws on malformed UTF-8, so it suits well-formed text only.
U16 Utf16(const std::string& utf8) {
    U16 out;
    utf8::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(out));
    return out;
}

// Throws on a lone surrogate, which has no UTF-8 form.
std::string Utf8(const U16& units) {
    std::string out;
    utf8::utf16to8(units.begin(), units.end(), std::back_inserter(out));
    return out;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are written before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool SaveWithLibrary(const std::string& path, const Table& strings) {
    CStringList list;
    for (const U16& s : strings) list.Insert(new CFixedString(s.c_str()), POSITION_END);
    const U16 name = Utf16(path);
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(name.c_str());
    pLoader->SetStringList(&list);
    // Success is Save handing back the very number it was given.
    const bool saved = pLoader->Save(7) == 7;
    CStringLoader::DestroyStringLoader(&pLoader);
    return saved;
}

bool LoadWithLibrary(const std::string& path, Table* pStrings) {
    const U16 name = Utf16(path);
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(name.c_str());
    const bool loaded = pLoader->Load(1) != 0;
    pStrings->clear();
    // Copies the strings while the loader still exists, and does so even when Load returned 0.
    for (uint32_t i = 0; i < pLoader->GetStringCount(); ++i) pStrings->push_back(pLoader->GetAt(i));
    CStringLoader::DestroyStringLoader(&pLoader);
    return loaded;
}

void ToolTest::SetUp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/strtable-test-XXXXXX";
    // mkdtemp fills in the X's in place, so it needs a writable buffer.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    m_dir = pattern;
}

void ToolTest::TearDown() {
    std::error_code ignored;
    // Gives back access a test may have taken away, or remove_all could not empty the directory.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_dir, ignored);
}

namespace {

// The command that runs the tool: STRTABLE_UNDER_TEST, split at each ';', when it is set (the
// Windows build's strtable.exe under Wine, for one), else the tool this build made.
std::vector<std::string> ToolCommand() {
    const char* pCommand = std::getenv("STRTABLE_UNDER_TEST");
    if (pCommand == nullptr || *pCommand == 0) return {STRTABLE_PATH};
    std::vector<std::string> command;
    std::istringstream parts(pCommand);
    // "wine;strtable.exe" gives two arguments; spaces inside a part survive.
    for (std::string part; std::getline(parts, part, ';');) command.push_back(part);
    return command;
}

}  // namespace

bool ToolIsWindows() {
    const char* pCommand = std::getenv("STRTABLE_UNDER_TEST");
    return pCommand != nullptr && *pCommand != 0;
}

RunResult ToolTest::Tool(const std::vector<std::string>& args, const std::string& input) const {
    std::vector<std::string> argv = ToolCommand();
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input, m_dir);
}

RunResult ToolTest::Run(const std::vector<std::string>& argv, const std::string& input) const {
    return RunProgram(argv, input, m_dir);
}

RunResult ToolTest::Git(const std::string& repo, const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"git", "-C", repo, "-c", "user.name=t", "-c", "user.email=t@example.org",
                                     "-c", "commit.gpgsign=false"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

std::string ToolTest::Saved(const std::string& name, const Table& strings) const {
    const std::string path = Path(name);
    // A failed save is recorded, but the path is returned all the same.
    EXPECT_TRUE(SaveWithLibrary(path, strings)) << path;
    return path;
}
