/*
 * Reads files, streams and standard input whole, copies one stream to another, and puts failures
 * into words. Bytes from a path or from redirected input pass through one chunked loop, which
 * applies the caller's limit whatever size the file system gave. The last two functions run after
 * a failed write: one probes the directory and the target for a likely cause, the other takes the
 * recorded error first and falls back on that probe.
 */
#include "table/file_bytes.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "system/system.h"
#include "table/table_form.h"
#include "text_scan.h"

namespace strtable {

namespace fs = std::filesystem;

namespace {

// Adds to *pBytes.
bool ReadAll(std::FILE* in, Bytes* pBytes, std::string* pReason, uint64_t limit) {
    uint8_t chunk[65536];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, in);
        // Tested before the insert, so a chunk that would pass the limit is not added; input of
        // exactly limit bytes is accepted.
        if (pBytes->size() + n > limit) {
            *pReason = TooLargeReason(limit);
            return false;
        }
        pBytes->insert(pBytes->end(), chunk, chunk + n);
        if (n == sizeof chunk) continue;
        if (std::ferror(in)) {
            *pReason = ErrnoReason(errno);
            return false;
        }
        return true;
    }
}

// A backslash is left in a path on Windows alone, where it separates as the slash does. The
// parent of a file at a drive's root is that root, "C:\", not "C:" (the drive's current folder).
std::string ParentOf(const std::string& path) {
    // With no separator the file is in the current folder, "."; otherwise "/a.txt" gives "/",
    // "d/a.txt" gives "d", and "C:\a.txt", its separator at index 2, gives "C:\".
    const std::string::size_type slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}

}  // namespace

std::string ErrnoReason(int error) {
    switch (error) {
        case ENOENT: return "not found";
        case ENOTDIR: return "not found (a part of the path is not a directory)";
        case EACCES:
        case EPERM: return "permission denied";
        case EISDIR: return "is a directory";
        case ENAMETOOLONG: return "the name is too long";
        case ELOOP: return "too many symbolic links";
        case ENOSPC: return "no space left on the device";
        default: return std::strerror(error);
    }
}

std::string TooLargeReason(uint64_t limit) {
    if (limit == kMaxFileBytes) return "more than 4 GiB less 8 bytes, the most the library reads";
    return "more than " + std::to_string(limit) + " bytes, more than a table can be made of";
}

bool ReadFileBytes(const std::string& path, Bytes* pBytes, std::string* pReason, uint64_t limit) {
    std::error_code error;
    // status follows symbolic links, so a link to a directory is refused as one. This comes before
    // the open because some systems open a directory and fail only at the read.
    const fs::file_status status = fs::status(fs::u8path(path), error);
    if (error) {
        *pReason = ErrnoReason(error.value());
        return false;
    }
    if (fs::is_directory(status)) {
        *pReason = "is a directory";
        return false;
    }
    std::FILE* in = OpenFile(path, "rb");
    if (in == nullptr) {
        *pReason = InUseReason(path);
        if (pReason->empty()) *pReason = ErrnoReason(errno);
        return false;
    }
    std::error_code sizeError;
    // Anything but a regular file counts as size 0 with no error: nothing is refused or reserved
    // up front, and ReadAll alone applies the limit.
    const uintmax_t size = fs::is_regular_file(status) ? fs::file_size(fs::u8path(path), sizeError) : 0;
    pBytes->clear();
    if (!sizeError && size > limit) {
        std::fclose(in);
        *pReason = TooLargeReason(limit);
        return false;
    }
    if (!sizeError && size > 0) pBytes->reserve(static_cast<size_t>(size));
    const bool ok = ReadAll(in, pBytes, pReason, limit);
    std::fclose(in);
    return ok;
}

bool ReadFileUnits(const std::string& path, Units* pUnits, size_t* pByteCount) {
    std::error_code error;
    if (!fs::is_regular_file(fs::u8path(path), error)) return false;
    const uintmax_t size = fs::file_size(fs::u8path(path), error);
    // The SIZE_MAX / 2 bound matters where size_t has 32 bits: it keeps the casts of size below
    // from cutting it short.
    if (error || size > SIZE_MAX / 2 || size > kMaxFileBytes) return false;
    std::FILE* in = OpenFile(path, "rb");
    if (in == nullptr) return false;
    // The zero fill supplies the high half of an odd last unit: the bytes 41 00 42 become the
    // units 0x0041 and 0x0042.
    pUnits->assign(static_cast<size_t>(stringloader::format::UnitCount(size)), 0);
    const size_t n = std::fread(&(*pUnits)[0], 1, static_cast<size_t>(size), in);
    // A file that shrank since it was measured gives fewer bytes, and one that grew still has a
    // byte to give; both are refused.
    const bool whole = n == size && std::fgetc(in) == EOF;
    std::fclose(in);
    if (!whole) return false;
    // The first byte of a 16-bit 1 is 1 on a little-endian machine and 0 on a big-endian one,
    // whose units need their halves swapped.
    const uint16_t one = 1;
    uint8_t low = 0;
    std::memcpy(&low, &one, 1);
    if (low != 1)  // a big-endian machine
        for (SLWCHAR& unit : *pUnits) unit = static_cast<SLWCHAR>(((unit >> 8) & 0xFF) | ((unit & 0xFF) << 8));
    *pByteCount = static_cast<size_t>(size);
    return true;
}

bool ReadStandardInput(Bytes* pBytes, std::string* pReason, uint64_t limit) {
    pBytes->clear();
    std::string typed;
    const ConsoleInput console = ReadConsoleText(&typed);
    if (console == ConsoleInput::Interrupted) {
        *pReason = "interrupted before the end of the input (Ctrl-Z)";
        return false;
    }
    if (console == ConsoleInput::Read) {
        if (typed.size() > limit) {
            *pReason = TooLargeReason(limit);
            return false;
        }
        pBytes->assign(typed.begin(), typed.end());
        return true;
    }
    return ReadAll(stdin, pBytes, pReason, limit);
}

bool CopyStream(std::FILE* from, std::FILE* to, std::string* pReadReason, std::string* pWriteReason,
                uint64_t limit) {
    char chunk[65536];
    uint64_t copied = 0;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, from);
        // Counted before the write, so the chunk that passes the limit is not written; earlier
        // chunks already are, so a failure can leave part of the data behind.
        copied += n;
        if (copied > limit) {
            *pReadReason = TooLargeReason(kMaxFileBytes);
            return false;
        }
        if (n > 0 && std::fwrite(chunk, 1, n, to) != n) {
            *pWriteReason = ErrnoReason(errno);
            return false;
        }
        if (n == sizeof chunk) continue;
        if (std::ferror(from)) {
            *pReadReason = ErrnoReason(errno);
            return false;
        }
        return true;
    }
}

std::string WriteFailureReason(const std::string& path) {
    std::error_code error;
    const std::string parent = ParentOf(path);
    const fs::file_status parentStatus = fs::status(fs::u8path(parent), error);
    if (error) {
        if (error.value() == ENOENT) return "the directory " + parent + " does not exist";
        return "the directory " + parent + ": " + ErrnoReason(error.value());
    }
    if (!fs::is_directory(parentStatus)) return parent + " is not a directory";
    const std::string refused = RefusedInSharedDirectory(path);
    if (!refused.empty()) return refused;
    const fs::file_status status = fs::status(fs::u8path(path), error);
    // A target that cannot be looked up, such as a new file, skips these questions and is judged
    // by its directory alone.
    if (!error) {
        if (fs::is_directory(status)) return "is a directory";
        if (!fs::is_regular_file(status)) return "not a regular file";
        if (!MayWrite(path)) return NoWriteReason(path);
        const std::string inUse = InUseReason(path);
        if (!inUse.empty()) return inUse;
    }
    // A replace makes a temporary file beside the target, so the directory must be writable even
    // when the target itself is.
    if (!MayWrite(parent)) return "permission denied (the directory " + parent + ")";
    return kCouldNotBeWritten;
}

std::string SaveFailureReason(const std::string& path) {
    std::string reason = MissingSystemSupportReason();
    if (reason.empty()) reason = LastErrorCause();
    const std::string words = LastErrorWords();  // before the guess's own calls change it
    if (reason.empty()) reason = WriteFailureReason(path);
    // Only the catch-all gets the system's words; a guess that names a cause stands by itself.
    if (reason == kCouldNotBeWritten && !words.empty()) reason += ": " + words;
    return reason;
}

}  // namespace strtable
