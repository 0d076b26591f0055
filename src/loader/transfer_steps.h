// The read and the replace of a whole file as the loader and the strtable tool's exports make
// them: the platform's steps, with the outcome handed to the host (errno or the last error).
#ifndef STRINGLOADER_TRANSFER_STEPS_H
#define STRINGLOADER_TRANSFER_STEPS_H

#include "StringLoader.h"
#include "platform/platform.h"

namespace stringloader {

using platform::FnMakeFile;
using platform::FnWritePiece;
using platform::STransferName;

bool ReadWholeFile(const STransferName& name, SMemoryBufferInfo* pInfo);
bool ReplaceWholeFile(const STransferName& name, const SMemoryBufferInfo* pInfo);
// The new bytes made a piece at a time as they are written, so that they need not be held whole.
bool ReplaceFileFrom(const STransferName& name, FnMakeFile* pMake, void* pSource);

}  // namespace stringloader

#endif
