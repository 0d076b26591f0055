// The host's error on Windows is the thread's last error.
#include <windows.h>

#include "host_error.h"
#include "win32_results.h"

namespace stringloader {
namespace platform {

unsigned long HostError() { return ::GetLastError(); }

// Many Windows calls leave the last error alone when they succeed, so without this an older
// failure could be read by HostError as the outcome of the next call.
void ClearHostError() { ::SetLastError(ERROR_SUCCESS); }

int ResultFromHostError(unsigned long error) { return win32::ResultOfError(error); }

}  // namespace platform
}  // namespace stringloader
