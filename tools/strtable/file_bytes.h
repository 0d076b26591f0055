// Reading a whole file for diagnostics, with the reason in words when it cannot be read.
#ifndef STRTABLE_FILE_BYTES_H
#define STRTABLE_FILE_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

namespace strtable {

typedef std::vector<uint8_t> Bytes;

// path is a native path; "-" is not special here.
bool ReadFileBytes(const std::string& path, Bytes* pBytes, std::string* pReason);

bool ReadStandardInput(Bytes* pBytes, std::string* pReason);

// Why a file could not be created or replaced at this path, guessed after the fact.
std::string WriteFailureReason(const std::string& path);

}  // namespace strtable

#endif
