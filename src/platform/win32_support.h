// What the Windows implementation files share.
#ifndef STRINGLOADER_WIN32_SUPPORT_H
#define STRINGLOADER_WIN32_SUPPORT_H

#include <windows.h>

#include "platform.h"

namespace stringloader {
namespace platform {
namespace win32 {

// The status of a step that failed with this last error (ERROR_GEN_FAILURE for none).
SStatus StatusOfError(::DWORD error);

}  // namespace win32
}  // namespace platform
}  // namespace stringloader

#endif
