// A scratch directory per test, the tool's command line, and the library as the reference.
#ifndef STRTABLE_TESTS_TOOL_FIXTURE_H
#define STRTABLE_TESTS_TOOL_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringLoader.h"
#include "tool_runner.h"

typedef std::basic_string<SLWCHAR> U16;
typedef std::vector<U16> Table;

U16 Utf16(const std::string& utf8);
std::string Utf8(const U16& units);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Through the library itself, as any host.
bool SaveWithLibrary(const std::string& path, const Table& strings);
bool LoadWithLibrary(const std::string& path, Table* pStrings);

// Whether the tool under test is the Windows build (STRTABLE_UNDER_TEST names it), which
// offers no csv or po and shows a composed path with the library's backslash as written.
bool ToolIsWindows();

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    RunResult Tool(const std::vector<std::string>& args, const std::string& input = "") const;
    RunResult Run(const std::vector<std::string>& argv, const std::string& input = "") const;
    // git in repo, as an author of its own whatever the user's settings.
    RunResult Git(const std::string& repo, const std::vector<std::string>& args) const;

    // A table saved by the library at Path(name), for the tool to read.
    std::string Saved(const std::string& name, const Table& strings) const;

    std::string m_dir;
};

#endif
