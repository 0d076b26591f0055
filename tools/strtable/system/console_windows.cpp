#include "system/console.h"

#include "system/system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace strtable {

namespace {

UINT g_consoleCodePage = 0;  // the console's own, to give back at exit; 0: nothing changed

void RestoreConsoleCodePage() { ::SetConsoleOutputCP(g_consoleCodePage); }

std::string Utf8(const wchar_t* pWide) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, pWide, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the ending zero: ab gives 3, an empty string 1 and a failure 0. The
    // resize below takes that zero off again.
    if (bytes <= 1) return std::string();
    std::string text(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, pWide, -1, &text[0], bytes, nullptr, nullptr);
    text.resize(static_cast<size_t>(bytes) - 1);
    return text;
}

int SystemGetConsoleMode(void* hStream, unsigned long* pMode) { return ::GetConsoleMode(hStream, pMode); }
int SystemWriteConsoleW(void* hStream, const wchar_t* pText, unsigned long units, unsigned long* pWritten) {
    return ::WriteConsoleW(hStream, pText, units, pWritten, nullptr);
}
int SystemReadConsoleW(void* hStream, wchar_t* pText, unsigned long units, unsigned long* pRead) {
    return ::ReadConsoleW(hStream, pText, units, pRead, nullptr);
}

// The bytes at the end of a piece that begin a character the next piece ends, per stream.
std::string g_carried[2];

// How many bytes at the end of text start a UTF-8 sequence that is not complete there.
size_t IncompleteTail(const std::string& text) {
    // Steps back over continuation bytes to the lead byte. For E2 82 back is 1 and the lead wants
    // 3 bytes, so 2 are held; for E2 82 AC back is 2 and none are.
    size_t back = 0;
    while (back < text.size() && back < 3 && (static_cast<unsigned char>(text[text.size() - 1 - back]) & 0xC0) == 0x80)
        ++back;
    if (back == text.size()) return 0;
    const unsigned char lead = static_cast<unsigned char>(text[text.size() - 1 - back]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? back + 1 : 0;
}

}  // namespace

ConsoleCalls& TheConsoleCalls() {
    static ConsoleCalls s_calls = {SystemGetConsoleMode, SystemWriteConsoleW, SystemReadConsoleW};
    return s_calls;
}

bool WriteText(std::FILE* stream, const char* pData, size_t size) {
    const int fd = _fileno(stream);
    void* hStream = fd >= 0 ? reinterpret_cast<void*>(_get_osfhandle(fd)) : nullptr;
    unsigned long mode = 0;
    // GetConsoleMode fails on a file or a pipe, which is how those are told from a console.
    if (hStream == nullptr || hStream == INVALID_HANDLE_VALUE || !TheConsoleCalls().getConsoleMode(hStream, &mode))
        return std::fwrite(pData, 1, size, stream) == size;
    std::fflush(stream);  // what went before through the stream's buffer goes first
    // With a slot for each stream, an error message printed while standard output waits for the
    // rest of a character does not mix with its bytes.
    std::string& carried = g_carried[stream == stderr ? 1 : 0];
    std::string text = carried + std::string(pData, size);
    const size_t tail = IncompleteTail(text);
    carried.assign(text, text.size() - tail, tail);
    text.resize(text.size() - tail);
    // The conversion returns 0 for empty input, which would be taken for a failure below.
    if (text.empty()) return true;
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0) return false;
    std::wstring wide(static_cast<size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    // A console takes a limited amount at once on old systems.
    constexpr size_t kPieceUnits = 8192;
    // Advances by what was written, which may be less than the piece. A pair across the limit
    // makes a piece of 8191 units and opens the next one. Writing nothing counts as failure, as
    // the loop would not end otherwise.
    for (size_t done = 0; done < wide.size();) {
        unsigned long piece = static_cast<unsigned long>(wide.size() - done < kPieceUnits ? wide.size() - done : kPieceUnits);
        // Never half a surrogate pair.
        if (done + piece < wide.size() && wide[done + piece - 1] >= 0xD800 && wide[done + piece - 1] <= 0xDBFF) --piece;
        unsigned long written = 0;
        if (!TheConsoleCalls().writeConsoleW(hStream, wide.data() + done, piece, &written) || written == 0) return false;
        done += written;
    }
    return true;
}

ConsoleInput ReadConsoleText(std::string* pText) {
    void* hInput = ::GetStdHandle(STD_INPUT_HANDLE);
    unsigned long mode = 0;
    pText->clear();
    if (!TheConsoleCalls().getConsoleMode(hInput, &mode)) return ConsoleInput::NoConsole;
    // Whole, then converted: a piece may end between the two halves of a surrogate pair.
    std::wstring typed;
    wchar_t aPiece[4096];
    for (;;) {
        unsigned long read = 0;
        // A read of nothing is Ctrl-C's (or Ctrl-Break's) abort: a line always holds its end.
        if (!TheConsoleCalls().readConsoleW(hInput, aPiece, sizeof aPiece / sizeof aPiece[0], &read) || read == 0)
            return ConsoleInput::Interrupted;
        const wchar_t* pEnd = std::find(aPiece, aPiece + read, L'\x1A');  // Ctrl-Z: the end of the input
        typed.append(aPiece, static_cast<size_t>(pEnd - aPiece));
        if (pEnd != aPiece + read) break;
    }
    if (typed.empty()) return ConsoleInput::Read;
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, typed.data(), static_cast<int>(typed.size()), nullptr, 0,
                                            nullptr, nullptr);
    pText->assign(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, typed.data(), static_cast<int>(typed.size()), &(*pText)[0], bytes, nullptr,
                              nullptr);
    return ConsoleInput::Read;
}

void UseUtf8CommandLineAndStreams(int* pArgc, char*** pArgv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    const UINT codePage = ::GetConsoleOutputCP();  // 0 without a console
    // The exit handler is registered only after a change that succeeded, so a console already in
    // UTF-8 is left alone.
    if (codePage != 0 && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        g_consoleCodePage = codePage;
        std::atexit(RestoreConsoleCodePage);
    }

    int count = 0;
    wchar_t** ppWide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (ppWide == nullptr) return;  // main's arguments, then
    // Static, because main uses the strings and the pointers after this function returns.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(ppWide[i]));
    ::LocalFree(ppWide);
    // A separate pass once all strings are in place: a growing vector moves its strings, and
    // addresses taken earlier could dangle.
    for (std::string& argument : arguments) pointers.push_back(&argument[0]);
    // argv ends in a null pointer that argc does not count.
    pointers.push_back(nullptr);
    *pArgc = count;
    *pArgv = pointers.data();
}

}  // namespace strtable
