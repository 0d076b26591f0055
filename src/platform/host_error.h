// The error a failed Load or Save leaves for its host, as the platform keeps it (errno on POSIX,
// GetLastError() on Windows), and what it means to the C interface. Compiled into the C
// interface's library, which reaches the C++ library through its public header alone.
#ifndef STRINGLOADER_HOST_ERROR_H
#define STRINGLOADER_HOST_ERROR_H

namespace stringloader {
namespace platform {

// The calling thread's error.
unsigned long HostError();
// Clears it, so that a failure that sets none is told from one that does.
void ClearHostError();
// The sl_result for an error of this platform; SL_OK for none, SL_IO_ERROR for one without a
// closer match. Pure: a table of values.
int ResultFromHostError(unsigned long error);

}  // namespace platform
}  // namespace stringloader

#endif
