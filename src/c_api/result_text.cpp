/*
 * Maps a result code to a string literal, so the caller frees nothing and the text stays valid
 * while the library is loaded.
 */
#include "stringloader_c.h"

extern "C" const char* SL_CALL sl_result_text(int result) {
    switch (result) {
    case SL_OK: return "success";
    case SL_NOT_FOUND: return "no such file or directory";
    case SL_ACCESS_DENIED: return "permission denied";
    case SL_IN_USE: return "another program has the file open";
    case SL_NO_SPACE: return "no space left on the device";
    case SL_INVALID_NAME: return "not a valid file name";
    case SL_NOT_A_TABLE: return "not a string table";
    case SL_TOO_LARGE: return "too large for a string table";
    case SL_INVALID_STRING: return "a string list that would not read back as given";
    case SL_NO_MEMORY: return "out of memory";
    case SL_INVALID_ARGUMENT: return "invalid argument";
    case SL_IO_ERROR: return "input/output error";
    // A result code added without a case of its own also ends here, so give it a text when adding
    // it.
    default: return "unknown result";
    }
}
