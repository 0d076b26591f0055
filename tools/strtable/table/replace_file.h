// A whole file written through the library's own replace, as a table is saved: the bytes go to a
// fresh temporary file beside the target, are flushed and take its place in one rename, so that
// a failure (a full disk, a signal) leaves the target as it was.
#ifndef STRTABLE_REPLACE_FILE_H
#define STRTABLE_REPLACE_FILE_H

#include <string>

#include "system/system.h"

namespace strtable {

// The library's rules hold: a symbolic link is followed unless it is another user's in a shared
// sticky directory, such a directory's regular file of another user is not replaced, the new file
// keeps the old one's permission bits, owner (where it may) and extended attributes, and the
// temporaries that crashed saves left beside the target are removed. A target that is not a
// regular file (a device, a pipe) is written in place. False with the reason in words.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string* pReason);

// The same replace, of bytes as the source makes them; false also when the source fails, the
// target then as it was. Memory running out in the source is thrown on, once the replace is
// undone, to the tool's one report of it.
bool ReplaceFileFrom(const std::string& path, const ByteSource& source, std::string* pReason);

}  // namespace strtable

#endif
