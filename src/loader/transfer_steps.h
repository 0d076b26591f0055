// The read and the replace both platform variants share, by the name form they hand over.
#ifndef STRINGLOADER_TRANSFER_STEPS_H
#define STRINGLOADER_TRANSFER_STEPS_H

#include "StringLoader.h"

namespace stringloader {

// Exactly one of the two names is set.
struct STransferName {
    const SLWCHAR* pWide;
    const char* pNarrow;
    uint32_t nPlatformId;  // the family whose calls the transfer may use
};

// Opens the file for reading and reads it whole into a new buffer in pInfo. A file that does
// not open, is empty or cannot be held in one buffer leaves pInfo unchanged.
bool ReadWholeFile(const STransferName& name, SMemoryBufferInfo* pInfo);

// Replaces the file by pInfo's bytes through a temporary file moved over it. On failure the
// old file is left as it was and no temporary file remains.
bool ReplaceWholeFile(const STransferName& name, const SMemoryBufferInfo* pInfo);

}  // namespace stringloader

#endif
