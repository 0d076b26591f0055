// Reading whole files and streams the tool reads itself (diagnostics, import's input), with the
// reason in words when they cannot be read.
#ifndef STRTABLE_FILE_BYTES_H
#define STRTABLE_FILE_BYTES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "text/utf.h"

namespace strtable {

typedef std::vector<uint8_t> Bytes;

// path is a native path; "-" is not special here. Pipes and devices are read to their end, or
// refused once they hold more than limit bytes, so that an endless one ends.
bool ReadFileBytes(const std::string& path, Bytes* pBytes, std::string* pReason, uint64_t limit);

bool ReadStandardInput(Bytes* pBytes, std::string* pReason, uint64_t limit);

// What a read refused for holding more than limit bytes says.
std::string TooLargeReason(uint64_t limit);

// A regular file's bytes as little-endian 16-bit units (an odd last byte the low half of the
// last unit). False, with nothing said, when it is no regular file or cannot be read whole.
bool ReadFileUnits(const std::string& path, Units* pUnits, size_t* pByteCount);

// The C library's errno in words, as the tool says them.
std::string ErrnoReason(int error);

// Everything from one stream to the other, up to limit bytes; false with the reason on the side
// that failed (the reading side when there is more than limit, which is a table's at most).
bool CopyStream(std::FILE* from, std::FILE* to, std::string* pReadReason, std::string* pWriteReason,
                uint64_t limit = UINT64_MAX);

// Why a file could not be created or replaced at this path, guessed after the fact; when no
// guess fits, this.
constexpr const char* kCouldNotBeWritten = "could not be written";
std::string WriteFailureReason(const std::string& path);
// Why a save through the library (of a table, or of -o's bytes) failed: the last error's cause
// where it names one a person can act on, else the guess above with the system's own words.
std::string SaveFailureReason(const std::string& path);

}  // namespace strtable

#endif
