/*
 * Writes the new content to a freshly named file beside the target and moves it over the target in
 * one call. ReplaceFileBytes wraps its buffer as a source, so both entry points share one path. A
 * failure after the file is created ends in its deletion.
 */
#include "system/replace_file.h"

#include <string>

#include <windows.h>

#include "system/system.h"

namespace strtable {

namespace {

std::wstring Wide(const std::string& utf8) {
    // The first call counts the UTF-16 units, the second fills them in; an empty string counts
    // none and skips the second.
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}

std::string Cause() {
    std::string cause = LastErrorCause();
    if (cause.empty()) cause = LastErrorWords();
    return cause.empty() ? "could not be written" : cause;
}

}  // namespace

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string* pReason) {
    return ReplaceFileFrom(path, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); },
                           pReason);
}

bool ReplaceFileFrom(const std::string& path, const ByteSource& source, std::string* pReason) {
    const std::wstring target = Wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // The invalid value has every bit set, so without the first test a missing target would look
    // like a directory.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *pReason = "is a directory";
        return false;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring temporary;
    // Another name is tried only when this one is taken; any other error would meet the next name
    // too.
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        // With tick 1000 and process 24 the first suffix is 1008, and 1009 follows if the tick has
        // not moved.
        temporary = target + L".strtable-" + std::to_wstring((GetTickCount() ^ GetCurrentProcessId()) + attempt);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        *pReason = Cause();
        return false;
    }
    bool ok = source([file](const char* pBytes, size_t size) {
        bool whole = true;
        for (size_t done = 0; whole && done < size;) {
            // WriteFile takes a 32-bit size, so a 2.5 GiB piece goes out as 1, 1 and 0.5 GiB.
            const DWORD chunk = static_cast<DWORD>(size - done < (1u << 30) ? size - done : (1u << 30));
            DWORD written = 0;
            whole = WriteFile(file, pBytes + done, chunk, &written, nullptr) && written == chunk;
            done += written;
        }
        return whole;
    });
    ok = ok && FlushFileBuffers(file);
    // Taken before CloseHandle, which may change the last error.
    if (!ok) *pReason = Cause();
    // The file was opened without sharing, so it has to be closed before it can be moved or
    // deleted.
    CloseHandle(file);
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        *pReason = Cause();
    }
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace strtable
