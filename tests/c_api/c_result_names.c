/* The results as a C host sees them: each value as written in the header, its name and a text.
 * Exits non-zero, naming the first result that differs. */
#include <stdio.h>
#include <string.h>

#include "stringloader_c.h"

struct SResult {
    int nValue;
    int nPinned; /* the number bindings store */
    const char* pName;
};

/* The first column follows the header and the second is written out by hand, so renumbering a
   result shows as a difference between them. */
static const struct SResult kResults[] = {
    {SL_OK, 0, "SL_OK"},
    {SL_NOT_FOUND, 1, "SL_NOT_FOUND"},
    {SL_ACCESS_DENIED, 2, "SL_ACCESS_DENIED"},
    {SL_IN_USE, 3, "SL_IN_USE"},
    {SL_NO_SPACE, 4, "SL_NO_SPACE"},
    {SL_INVALID_NAME, 5, "SL_INVALID_NAME"},
    {SL_NOT_A_TABLE, 6, "SL_NOT_A_TABLE"},
    {SL_TOO_LARGE, 7, "SL_TOO_LARGE"},
    {SL_INVALID_STRING, 8, "SL_INVALID_STRING"},
    {SL_NO_MEMORY, 9, "SL_NO_MEMORY"},
    {SL_INVALID_ARGUMENT, 10, "SL_INVALID_ARGUMENT"},
    {SL_IO_ERROR, 11, "SL_IO_ERROR"},
};

int main(void) {
    /* One below the first result, one above the last (SL_IO_ERROR is 11) and one far beyond: all
       must be without a name. */
    static const int kNoResults[] = {-1, 12, 1000};
    size_t i;
    for (i = 0; i < sizeof kResults / sizeof kResults[0]; ++i) {
        const struct SResult* p = &kResults[i];
        const char* pName = sl_result_name(p->nValue);
        if (p->nValue != p->nPinned) {
            printf("%s is %d, not %d\n", p->pName, p->nValue, p->nPinned);
            return 1;
        }
        /* Null is tested first because strcmp may not be given it; the message below replaces it
           for the same reason. */
        if (pName == NULL || strcmp(pName, p->pName) != 0) {
            printf("%d is named %s, not %s\n", p->nValue, pName == NULL ? "(null)" : pName, p->pName);
            return 1;
        }
        /* A result that gives this text has been left without one of its own, even if its name is
           right. */
        if (strcmp(sl_result_text(p->nValue), "unknown result") == 0) {
            printf("%s has no text of its own\n", p->pName);
            return 1;
        }
    }
    for (i = 0; i < sizeof kNoResults / sizeof kNoResults[0]; ++i) {
        /* Here null is the right answer, and a name the failure. */
        if (sl_result_name(kNoResults[i]) != NULL) {
            printf("%d is no result, yet named %s\n", kNoResults[i], sl_result_name(kNoResults[i]));
            return 1;
        }
    }
    printf("%u results, each with its value, name and text\n", (unsigned)(sizeof kResults / sizeof kResults[0]));
    return 0;
}
