#include <atomic>

#include "StringLoader.h"
#include "names.h"
#include "stringloader_c.h"

using namespace stringloader;
using namespace stringloader::c_api;

namespace {

// Held for a set or one composition, a few microseconds: a spin serves.
std::atomic_flag g_directoryBusy = ATOMIC_FLAG_INIT;

}  // namespace

CDirectoryTurn::CDirectoryTurn() {
    while (g_directoryBusy.test_and_set(std::memory_order_acquire)) {
    }
}

CDirectoryTurn::~CDirectoryTurn() { g_directoryBusy.clear(std::memory_order_release); }

extern "C" int SL_CALL sl_set_default_directory(const sl_unit* directory) {
    if (directory == nullptr) {
        const CDirectoryTurn turn;
        return CStringLoader::SetDefaultDirectory(nullptr) ? SL_OK : SL_NO_MEMORY;
    }
    Name aDirectory;
    aDirectory[0] = 0;  // an empty directory is no directory, as the C++ class takes it
    // One with no room left for a backslash and a name is refused.
    if (directory[0] != 0 && (LengthOf(directory) + 2 > format::kMaxPathUnits || CopyName(directory, aDirectory) != SL_OK))
        return SL_INVALID_NAME;
    const CDirectoryTurn turn;
    return CStringLoader::SetDefaultDirectory(aDirectory) ? SL_OK : SL_NO_MEMORY;
}
