/* A host built with MSVC's ABI and no C runtime: kernel32 and the C interface alone. Saves a
 * three-string table in the working directory, opens it again, compares, asks for a file that
 * is not there, and says how it went on standard output. */
#include <stdint.h>

#include "stringloader_c.h"

/* The few kernel32 calls it makes, declared here: no Windows SDK is at hand. */
__declspec(dllimport) void* __stdcall GetStdHandle(uint32_t which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, uint32_t count, uint32_t* written,
                                              void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(uint32_t code);

#define STD_OUTPUT_HANDLE ((uint32_t)-11)

static const sl_unit kName[] = {'m', 's', 'v', 'c', '.', 'd', 'a', 't', 0};
static const sl_unit kMissing[] = {'m', 'i', 's', 's', 'i', 'n', 'g', '.', 't', 'x', 't', 0};
static const sl_unit kHello[] = {'H', 'e', 'l', 'l', 'o', 0};
static const sl_unit kGruss[] = {'G', 'r', 0xFC, 0xDF, 0};  /* Grüß */
static const sl_unit kSmile[] = {0xD83D, 0xDE00, 0};        /* U+1F600 */

static void Say(const char* text) {
    uint32_t n = 0, written = 0;
    while (text[n] != 0) ++n;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, n, &written, 0);
}

static int Same(const sl_unit* a, const sl_unit* b, uint32_t length) {
    uint32_t i;
    for (i = 0; i <= length; ++i) {
        if (a[i] != b[i]) return 0;
    }
    return 1;
}

void __cdecl Start(void) {
    const sl_unit* const strings[] = {kHello, kGruss, kSmile};
    sl_table* table = 0;
    uint32_t i, length = 0;
    int same, result;

    result = sl_create(kName, &table);
    if (result == SL_OK) result = sl_replace(table, strings, 3);
    if (result == SL_OK) result = sl_save(table);
    sl_close(table);
    if (result != SL_OK) {
        Say("save: ");
        Say(sl_result_text(result));
        Say("\n");
        ExitProcess(1);
    }

    result = sl_open(kName, &table);
    same = result == SL_OK && sl_count(table) == 3;
    for (i = 0; same && i < 3; ++i) {
        const sl_unit* got = sl_get(table, i, &length);
        same = got != 0 && Same(got, strings[i], length);
    }
    same = same && sl_get(table, 3, &length) == 0 && length == 0;
    sl_close(table);
    Say(same ? "3 strings: ok\n" : "3 strings: wrong\n");

    result = sl_open(kMissing, &table);
    Say(result == SL_NOT_FOUND && table == 0 ? "SL_NOT_FOUND: " : "unexpected: ");
    Say(sl_result_text(result));
    Say("\n");
    ExitProcess(same && result == SL_NOT_FOUND ? 0 : 1);
}
