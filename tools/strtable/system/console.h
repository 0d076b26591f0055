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

// The console calls WriteText and ReadConsoleText make, with kernel32's types (a HANDLE is a
// void*, a DWORD an unsigned long); tests put their own in.
struct ConsoleCalls {
    int (*getConsoleMode)(void* hStream, unsigned long* pMode);
    int (*writeConsoleW)(void* hStream, const wchar_t* pText, unsigned long units, unsigned long* pWritten);
    int (*readConsoleW)(void* hStream, wchar_t* pText, unsigned long units, unsigned long* pRead);
};
ConsoleCalls& TheConsoleCalls();

// What the console control handler does with an event (CTRL_C_EVENT, ...) before the process
// ends: removes the registered temporary files and returns 0, and the handler then ends the
// process with STATUS_CONTROL_C_EXIT itself (Wine's own handler would end it with 0, as if it
// had succeeded); while a save is held, remembers the event and returns 1.
int HandleConsoleEvent(unsigned long event);
#else
inline void UseUtf8CommandLineAndStreams(int*, char***) {}
#endif

}  // namespace strtable

#endif
