#include "transfer_path.h"

#include "default_directory.h"
#include "platform/platform.h"

namespace stringloader {

bool ComposePath(const CFixedString* pFileName, const CFixedString& cDefaultDirectory,
                 SLWCHAR (&aPath)[kComposedPathUnits]) {
    // A refused name leaves its reason for the host, as a failed open would.
    if (pFileName == nullptr || pFileName->m_pString == nullptr || pFileName->m_pString[0] == 0) {
        platform::SetHostError(platform::EReason::kInvalidName);
        return false;
    }
    if (ComposeWithDirectory(pFileName->m_pString, cDefaultDirectory, aPath, kComposedPathUnits) < kComposedPathUnits)
        return true;
    platform::SetHostError(platform::EReason::kNameTooLong);
    return false;
}

bool ConvertToNarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]) {
    const platform::SStatus status = platform::NarrowPath(pPath, aNarrow);
    if (!status.Ok()) platform::SetHostError(status);
    return status.Ok();
}

}  // namespace stringloader
