/* Saves a two-string table under the name given, opens it again, compares; then asks for a
 * file that is not there. */
#include <stdio.h>
#include <string.h>

#include "stringloader_c.h"

static const sl_unit kHello[] = {'H', 'e', 'l', 'l', 'o', 0};
static const sl_unit kGruss[] = {'G', 'r', 0xFC, 0xDF, 0};      /* Grüß */
static const sl_unit kSmile[] = {0xD83D, 0xDE00, 0};             /* U+1F600, one pair */

int main(int argc, char** argv) {
    const sl_unit* const strings[] = {kHello, kGruss, kSmile};
    sl_table* table = NULL;
    uint32_t i, length;
    int same, result;
    if (argc != 3) return 2;

    result = sl_create_utf8(argv[1], &table);
    /* Each step runs only while result is still SL_OK, so the code printed below is that of the
       first step that failed. */
    if (result == SL_OK) result = sl_replace(table, strings, 3);
    if (result == SL_OK) result = sl_save(table);
    sl_close(table);
    if (result != SL_OK) {
        printf("save: %s\n", sl_result_text(result));
        return 1;
    }

    result = sl_open_utf8(argv[1], &table);
    same = result == SL_OK && sl_count(table) == 3;
    for (i = 0; same && i < 3; ++i) {
        const sl_unit* got = sl_get(table, i, &length);
        /* Taking length + 1 units brings in the terminator, so a string cut short differs: "Hell"
           would set its 0 against the 'o'. */
        same = got != NULL && memcmp(got, strings[i], (length + 1) * sizeof(sl_unit)) == 0;
    }
    printf("%u strings: %s\n", (unsigned)sl_count(table), same ? "ok" : "wrong");
    sl_close(table);

    /* The variable still holds the closed table's address here, so finding NULL at the end shows
       that the failed open cleared it. */
    result = sl_open_utf8(argv[2], &table);
    printf("%s: %s\n", result == SL_NOT_FOUND ? "SL_NOT_FOUND" : "?", sl_result_text(result));
    return same && table == NULL ? 0 : 1;
}
