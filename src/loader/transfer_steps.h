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

// The same, with the new bytes made a piece at a time as they are written, so that they need not
// be held whole (the strtable tool's exports): make(pSource, write, pWriter) hands each piece to
// write(pWriter, ...), which is false (the last error set) when the write fails, and is itself
// false when a write failed or it could not make the bytes; the old file then stays as it was.
typedef bool FnWritePiece(void* pWriter, const uint8_t* pBytes, uint32_t nBytes);
typedef bool FnMakeFile(void* pSource, FnWritePiece* pWrite, void* pWriter);
bool ReplaceFileFrom(const STransferName& name, FnMakeFile* pMake, void* pSource);

}  // namespace stringloader

#endif
