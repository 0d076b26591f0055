/*
 * Writes a whole file from a source that hands over its bytes in pieces. A target that is not a
 * regular file is written in place; otherwise the library's replace calls back into Make, which
 * runs the source and passes its pieces on. Making carries the source in and brings back why it
 * stopped, so that the failure can be worded once the library has returned.
 */
#include "table/replace_file.h"

#include <cstdint>
#include <new>

#include "StringLoader.h"
#include "transfer_steps.h"
#include "system/system.h"
#include "table/file_bytes.h"
#include "table/names.h"
#include "text/utf.h"

namespace strtable {

namespace {

// The source of the library's replace: the tool's pieces, in writes a 32-bit count can carry.
struct Making {
    const ByteSource* pSource;
    uint64_t bytes;
    bool tooLarge;
    bool outOfMemory;
};

// Keeps each count within 32 bits: a piece of 2.5 GiB goes out as writes of 1, 1 and 0.5 GiB.
constexpr size_t kLargestWrite = size_t(1) << 30;

bool Make(void* pMaking, stringloader::FnWritePiece* pWrite, void* pWriter) {
    Making& making = *static_cast<Making*>(pMaking);
    // No exception may cross the library's frames: its clean-up would be skipped.
    try {
        return (*making.pSource)([&](const char* pBytes, size_t size) {
            making.bytes += size;
            // The running total is tested before the piece is written, and returning false tells
            // the source to stop.
            if (making.bytes > UINT32_MAX) {
                making.tooLarge = true;
                return false;
            }
            for (size_t done = 0; done < size;) {
                const size_t piece = size - done < kLargestWrite ? size - done : kLargestWrite;
                if (!pWrite(pWriter, reinterpret_cast<const uint8_t*>(pBytes + done), static_cast<uint32_t>(piece)))
                    return false;
                done += piece;
            }
            return true;
        });
    } catch (const std::bad_alloc&) {
        // Kept as a flag, for ReplaceFileFrom to throw again after the library has cleaned up.
        making.outOfMemory = true;
        return false;
    }
}

}  // namespace

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string* pReason) {
    return ReplaceFileFrom(path, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); },
                           pReason);
}

bool ReplaceFileFrom(const std::string& path, const ByteSource& source, std::string* pReason) {
    bool bWritten = false;
    // An error left by earlier work could otherwise be reported as the cause of this failure.
    ClearLastError();
    if (!WriteInPlaceUnlessRegular(path, source, &bWritten)) {
        *pReason = SaveFailureReason(path);
        return false;
    }
    // Success with bWritten still false means nothing was written yet and the replace below has to
    // do it.
    if (bWritten) return true;
    Units name;
    if (!NameToUnits(path, &name, pReason)) return false;
    const stringloader::STransferName transferName = {name.c_str(), nullptr, CStringLoader::GetOSFlatformID()};
    Making making = {&source, 0, false, false};
    {
        // No signal ends the process between the temporary file and its rename.
        HeldSignals held;
        ClearLastError();
        if (stringloader::ReplaceFileFrom(transferName, &Make, &making)) return true;
    }
    if (making.outOfMemory) throw std::bad_alloc();
    *pReason = making.tooLarge ? "4 GiB or more, more than the library writes in one file" : SaveFailureReason(path);
    return false;
}

}  // namespace strtable
