// Indices on the command line: decimal digits only, so that 010 is ten and 0x0a no index at all.
#ifndef STRTABLE_INDICES_H
#define STRTABLE_INDICES_H

#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

namespace strtable {

// False with the reason when text is not an index.
bool ParseIndex(const std::string& text, uint32_t* pIndex, std::string* pReason);

// FIRST-LAST (both included) or a single index as a range of one.
struct IndexRange {
    uint32_t first = 0;
    uint32_t last = 0;
};
bool ParseIndexRange(const std::string& text, IndexRange* pRange, std::string* pReason);

// Validators for CLI11: a usage error naming the argument when it is not an index (a range).
CLI::Validator IndexValidator();
CLI::Validator IndexRangeValidator();

}  // namespace strtable

#endif
