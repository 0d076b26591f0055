// Tests of the exchange formats: Debian's Python (with its csv, json and polib) as the client that
// reads what the tool writes and writes what it reads.
#ifndef STRTABLE_TESTS_TOOL_EXCHANGE_SUPPORT_H
#define STRTABLE_TESTS_TOOL_EXCHANGE_SUPPORT_H

#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "tool_fixture.h"

// Each string's UTF-16LE units in hex, one a line: how Python hands its strings back.
std::string UnitsHex(const Table& strings);

// "LINE: reason" a line (the line left out where there is none).
std::string Describe(const strtable::Problems& problems);

class ExchangeTest : public ToolTest {
protected:
    // Runs the script under /usr/bin/python3 with its arguments; a failing script fails the test.
    std::string Python(const std::string& script, const std::vector<std::string>& args = {},
                       const std::string& input = "") const;
    // A file in the scratch directory holding bytes.
    std::string Written(const std::string& name, const std::string& bytes) const;
};

// Python lines that print the strings of the list `strings` as UnitsHex does.
extern const char* const kPrintUnitsHex;

#endif
