#include "StringLoader.h"
#include "names.h"
#include "stringloader_c.h"

using namespace stringloader;
using namespace stringloader::c_api;

extern "C" int SL_CALL sl_set_default_directory(const sl_unit* directory) {
    if (directory == nullptr) return CStringLoader::SetDefaultDirectory(nullptr) ? SL_OK : SL_NO_MEMORY;
    Name aDirectory;
    aDirectory[0] = 0;  // an empty directory is no directory, as the C++ class takes it
    // One with no room left for a backslash and a name is refused.
    if (directory[0] != 0 && (LengthOf(directory) + 2 > format::kMaxPathUnits || CopyName(directory, aDirectory) != SL_OK))
        return SL_INVALID_NAME;
    return CStringLoader::SetDefaultDirectory(aDirectory) ? SL_OK : SL_NO_MEMORY;
}
