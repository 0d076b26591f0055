#include "table/replace_file.h"

#include <cstdint>

#include "StringLoader.h"
#include "transfer_steps.h"
#include "system/system.h"
#include "table/file_bytes.h"
#include "table/names.h"
#include "text/utf.h"

namespace strtable {

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string* pReason) {
    bool bWritten = false;
    ClearLastError();
    if (!WriteInPlaceUnlessRegular(path, bytes, &bWritten)) {
        *pReason = SaveFailureReason(path);
        return false;
    }
    if (bWritten) return true;
    if (bytes.size() > UINT32_MAX) {
        *pReason = "4 GiB or more, more than the library writes in one file";
        return false;
    }
    Units name;
    if (!NameToUnits(path, &name, pReason)) return false;
    const stringloader::STransferName transferName = {name.c_str(), nullptr, CStringLoader::GetOSFlatformID()};
    SMemoryBufferInfo info = {};
    info.nSize = static_cast<uint32_t>(bytes.size());
    info.pBuffer = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
    // No signal ends the process between the temporary file and its rename.
    HeldSignals held;
    ClearLastError();
    if (stringloader::ReplaceWholeFile(transferName, &info)) return true;
    *pReason = SaveFailureReason(path);
    return false;
}

}  // namespace strtable
