#include "system/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace strtable {

namespace {

UINT gConsoleCodePage = 0;  // the console's own, to give back at exit; 0: nothing changed

void RestoreConsoleCodePage() { ::SetConsoleOutputCP(gConsoleCodePage); }

std::string Utf8(const wchar_t* pWide) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, pWide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return std::string();
    std::string text(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, pWide, -1, &text[0], bytes, nullptr, nullptr);
    text.resize(static_cast<size_t>(bytes) - 1);
    return text;
}

}  // namespace

void UseUtf8CommandLineAndStreams(int* pArgc, char*** pArgv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    const UINT codePage = ::GetConsoleOutputCP();  // 0 without a console
    if (codePage != 0 && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        gConsoleCodePage = codePage;
        std::atexit(RestoreConsoleCodePage);
    }

    int count = 0;
    wchar_t** ppWide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (ppWide == nullptr) return;  // main's arguments, then
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(ppWide[i]));
    ::LocalFree(ppWide);
    for (std::string& argument : arguments) pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    *pArgc = count;
    *pArgv = pointers.data();
}

}  // namespace strtable
