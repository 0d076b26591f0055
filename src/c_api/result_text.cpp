/*
 * Maps a result code to static text or to its enumerator's name, both switches expanded from one
 * list so they cover the same codes.
 */
#include "platform/results.h"

extern "C" const char* SL_CALL sl_result_text(int result) {
    switch (result) {
#define X(name, value, text) \
    case name: return text;
        STRINGLOADER_RESULTS(X)
#undef X
    default: return "unknown result";
    }
}

extern "C" const char* SL_CALL sl_result_name(int result) {
    switch (result) {
#define X(name, value, text) \
    case name: return #name;
        STRINGLOADER_RESULTS(X)
#undef X
    default: return nullptr;
    }
}
