#include "transfer_steps.h"

namespace stringloader {

namespace {

bool Handed(const platform::SStatus& status) {
    platform::SetHostError(status);
    return status.Ok();
}

bool MakeFromBuffer(void* pSource, FnWritePiece* pWrite, void* pWriter) {
    const SMemoryBufferInfo* const pInfo = static_cast<const SMemoryBufferInfo*>(pSource);
    return pWrite(pWriter, pInfo->pBuffer, pInfo->nSize);
}

}  // namespace

bool ReadWholeFile(const STransferName& name, SMemoryBufferInfo* pInfo) {
    if (pInfo == nullptr) return false;
    return Handed(platform::ReadWholeFile(name, pInfo));
}

bool ReplaceWholeFile(const STransferName& name, const SMemoryBufferInfo* pInfo) {
    if (pInfo == nullptr || (pInfo->pBuffer == nullptr && pInfo->nSize != 0)) return false;
    return Handed(platform::ReplaceFileFrom(name, &MakeFromBuffer, const_cast<SMemoryBufferInfo*>(pInfo)));
}

bool ReplaceFileFrom(const STransferName& name, FnMakeFile* pMake, void* pSource) {
    return Handed(platform::ReplaceFileFrom(name, pMake, pSource));
}

}  // namespace stringloader
