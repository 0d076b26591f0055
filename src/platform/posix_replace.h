// The parts of a POSIX replace: the target's links, the temporary file beside it, and what the
// temporary file takes over from the old one.
#ifndef STRINGLOADER_POSIX_REPLACE_H
#define STRINGLOADER_POSIX_REPLACE_H

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "posix_support.h"

namespace stringloader {
namespace platform {
namespace posix {

// Length of the directory part of a path, its last '/' included; 0 when it has none.
size_t DirectoryPartLength(const char* pPath);
// The directory that holds pPath ("." when the path has no directory part).
void DirectoryOf(const char* pPath, char (&aDirectory)[kNativePathBytes]);

// Follows symbolic links until the path names a file or nothing; *pExists tells which. A
// directory or another file that is not a regular one is refused, as is a link the kernel's
// rule for shared directories would not follow. Each of these returns 0 or the errno value.
int ResolveLinks(char (&aPath)[kNativePathBytes], bool* pExists);
// The kernel's rule for regular files in a shared directory: one that neither the saver nor
// the directory's owner owns is not replaced.
int MayReplaceRegularFile(const char* pPath, const struct stat& file);

// Creates the temporary file of pTarget exclusively beside it, under a fresh name, and locks
// it for as long as the descriptor is open. -1 with *pError set when it cannot.
int CreateTemporary(const char* pTarget, int access, mode_t mode, char (&aTemporary)[kNativePathBytes], int* pError);
// Deletes the temporary files that crashed saves of pTarget left beside it: those whose lock
// can be taken. Best effort: nothing it meets is an error.
void RemoveStaleTemporaries(const char* pTarget);

// Puts the extended attributes of the file open as `from` (its ACL among them) onto the file
// open as `to`. The error when one that bears on access cannot be carried.
int CopyAttributes(int from, int to);

}  // namespace posix
}  // namespace platform
}  // namespace stringloader

#endif
