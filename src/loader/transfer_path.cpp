#include "transfer_path.h"

#include "default_directory.h"
#include "platform/platform.h"

namespace stringloader {

namespace {

bool Handed(const platform::SStatus& status) {
    if (!status.Ok()) platform::SetHostError(status);
    return status.Ok();
}

}  // namespace

bool ComposePath(const CFixedString* pFileName, const CFixedString& cDefaultDirectory,
                 SLWCHAR (&aPath)[kComposedPathUnits]) {
    // A refused name leaves its reason for the host, as a failed open would.
    if (pFileName == nullptr || pFileName->m_pString == nullptr || pFileName->m_pString[0] == 0) {
        platform::SetHostError(platform::EReason::kInvalidName);
        return false;
    }
    const size_t nPath = ComposeWithDirectory(pFileName->m_pString, cDefaultDirectory, aPath, kComposedPathUnits);
    if (nPath >= kComposedPathUnits) {
        platform::SetHostError(platform::EReason::kNameTooLong);
        return false;
    }
    // Refused as a name Windows would change is: the form follows the file's own name.
    return Handed(platform::CheckShortAlias(aPath, nPath));
}

bool ConvertToNarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]) {
    return Handed(platform::NarrowPath(pPath, aNarrow));
}

bool CheckNarrowPath(const SLWCHAR* pPath) {
    char aNarrow[kNarrowPathBytes];
    return ConvertToNarrowPath(pPath, aNarrow);
}

}  // namespace stringloader
