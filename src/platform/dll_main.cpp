// The DLL's entry routine. The C runtime has already constructed the library's statics (the
// default directory) and destroys them at unload; nothing else is done here.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
