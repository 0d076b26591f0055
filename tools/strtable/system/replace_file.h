// A whole file written as the library saves a table: the bytes go to a fresh temporary file
// beside the target, are flushed, and take its place in one rename, so that a failure (a full
// disk, a signal) leaves the target as it was.
#ifndef STRTABLE_REPLACE_FILE_H
#define STRTABLE_REPLACE_FILE_H

#include <cstddef>
#include <functional>
#include <string>

namespace strtable {

// A symbolic link is followed to the file it names, unless it is another user's in a shared
// sticky directory; such a directory's regular file of another user (not its owner's) is not
// replaced either. The new file keeps the old one's permission bits (and, for root, its owner).
// A target that is not a regular file (a device, a pipe) is written in place. False with the
// reason in words.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string* pReason);

// Hands the new bytes to the writer piece by piece, so that they need not be held whole; false
// when it could not make them or the writer refused a piece (a failure to write).
typedef std::function<bool(const char* pBytes, size_t size)> ByteWriter;
typedef std::function<bool(const ByteWriter& write)> ByteSource;
// The same replace, of bytes as the source makes them; false also when the source fails, the
// target then as it was.
bool ReplaceFileFrom(const std::string& path, const ByteSource& source, std::string* pReason);

}  // namespace strtable

#endif
