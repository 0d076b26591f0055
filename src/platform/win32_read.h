// The read's open of a whole file on Windows (the platform's CreateFileW and CreateFileA): a
// reserved device name is refused with ERROR_BAD_DEVICE, since a device is no table and reading
// one may never end; and another process's brief hold of the file is waited out (win32_retry.h):
// a save's look at its target or a moment of its move (a sharing violation), or on the 9x family
// the moment between a save's two moves, when the table is under its backup's name (a name not
// found, with the backup beside it or the name back by the time that is looked at).
#ifndef STRINGLOADER_WIN32_READ_H
#define STRINGLOADER_WIN32_READ_H

#include <windows.h>

namespace stringloader {
namespace platform {
namespace win32 {

// The file opened for reading, existing, with the share given; INVALID_HANDLE_VALUE with the
// last error of the open that failed.
HANDLE OpenToRead(const WCHAR* pName, ::DWORD share);
HANDLE OpenToRead(const char* pName, ::DWORD share);

}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
