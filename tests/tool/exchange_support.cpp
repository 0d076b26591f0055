/*
 * Lets a test compare the tool's strings with Python's as plain text: both sides dump UTF-16 units
 * as the same hex, so even strings with no UTF-8 form can be compared.
 */
#include "exchange_support.h"

#include <cstdio>

std::string UnitsHex(const Table& strings) {
    std::string out;
    for (const U16& s : strings) {
        for (SLWCHAR unit : s) {
            char hex[8];
            // Low byte first, as utf-16-le has it: D83D DE00 gives "3dd800de".
            std::snprintf(hex, sizeof hex, "%02x%02x", static_cast<unsigned>(unit & 0xFF),
                          static_cast<unsigned>((unit >> 8) & 0xFF));
            out += hex;
        }
        out += "\n";
    }
    return out;
}

std::string Describe(const strtable::Problems& problems) {
    std::string out;
    for (const strtable::Problem& p : problems)
        out += (p.line != 0 ? std::to_string(p.line) + ": " : std::string()) + p.reason + "\n";
    return out;
}

// Without surrogatepass, Python raises an error on a lone surrogate.
const char* const kPrintUnitsHex =
    "for s in strings: print(s.encode('utf-16-le', 'surrogatepass').hex())\n";

std::string ExchangeTest::Python(const std::string& script, const std::vector<std::string>& args,
                                 const std::string& input) const {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult r = Run(argv, input);
    // ASSERT_EQ can't be used in a function that returns a value, so a failed script's output is
    // still returned.
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

std::string ExchangeTest::Written(const std::string& name, const std::string& bytes) const {
    WriteBytes(Path(name), bytes);
    return Path(name);
}
