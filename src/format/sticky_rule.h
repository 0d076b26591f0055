// The kernel's rule for files in a shared directory (sticky, anyone may write), which a save
// keeps as the kernel keeps it for opens (fs.protected_symlinks, fs.protected_regular): another
// user may plant a link or a file there, so only the saver's own or the directory owner's is
// followed or replaced. Without it a planted link would aim the save at a file of the planter's
// choice, and a planted file would be handed the saver's data. Pure: the caller gives the ids
// and the directory's mode bits.
#ifndef STRINGLOADER_STICKY_RULE_H
#define STRINGLOADER_STICKY_RULE_H

#include <cstdint>

namespace stringloader {
namespace format {

constexpr uint32_t kModeSticky = 01000;          // S_ISVTX
constexpr uint32_t kModeOthersWrite = 00002;     // S_IWOTH

constexpr bool IsSharedDirectory(uint32_t directoryMode) {
    return (directoryMode & (kModeSticky | kModeOthersWrite)) == (kModeSticky | kModeOthersWrite);
}

// Whether a save by the user `saver` may follow a symbolic link owned by `owner` in a
// directory owned by `directoryOwner` with those mode bits.
constexpr bool MayFollowLink(uint64_t owner, uint64_t directoryOwner, uint32_t directoryMode, uint64_t saver) {
    return owner == saver || owner == directoryOwner || !IsSharedDirectory(directoryMode);
}

// Whether that save may replace a regular file owned by `owner` there: the same owners.
constexpr bool MayReplaceFile(uint64_t owner, uint64_t directoryOwner, uint32_t directoryMode, uint64_t saver) {
    return MayFollowLink(owner, directoryOwner, directoryMode, saver);
}

}  // namespace format
}  // namespace stringloader

#endif
