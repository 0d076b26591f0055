// Runs a program with arguments and standard input, collecting its output and exit status.
#ifndef STRTABLE_TESTS_TOOL_RUNNER_H
#define STRTABLE_TESTS_TOOL_RUNNER_H

#include <string>
#include <vector>

struct RunResult {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// argv[0] is looked up in PATH when it holds no slash. scratchDir holds the redirections.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input, const std::string& scratchDir);

// Whether a program can be found in PATH.
bool HaveProgram(const std::string& name);

#endif
