// The command line and the standard streams as UTF-8 bytes on every system.
#ifndef STRTABLE_CONSOLE_H
#define STRTABLE_CONSOLE_H

namespace strtable {

#ifdef _WIN32
// The arguments again, from the wide command line, in UTF-8 (main's own are in the ANSI code
// page, which loses what it cannot hold); the streams in binary mode, so that no CR is added
// before a line feed and no byte taken for the end of the input; a console shows UTF-8 until
// the tool exits.
void UseUtf8CommandLineAndStreams(int* pArgc, char*** pArgv);
#else
inline void UseUtf8CommandLineAndStreams(int*, char***) {}
#endif

}  // namespace strtable

#endif
