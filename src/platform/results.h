// The causes a failed call reports, in one list: each C result's name, its pinned value and its
// text. The C interface's enumeration, sl_result_text and sl_result_name all come from here, and
// each platform maps its own errors onto these names in one table of its own. A value, once
// given, never changes: bindings store them.
#ifndef STRINGLOADER_RESULTS_H
#define STRINGLOADER_RESULTS_H

#include <cstddef>

#include "stringloader_c.h"

// X(name, value, text)
#define STRINGLOADER_RESULTS(X)                                                                   \
    X(SL_OK, 0, "success")                                                                        \
    X(SL_NOT_FOUND, 1, "no such file or directory")                                               \
    X(SL_ACCESS_DENIED, 2, "permission denied")                                                   \
    X(SL_IN_USE, 3, "another program has the file open")                                          \
    X(SL_NO_SPACE, 4, "no space left on the device")                                              \
    X(SL_INVALID_NAME, 5, "not a valid file name")                                                \
    X(SL_NOT_A_TABLE, 6, "not a string table")                                                    \
    X(SL_TOO_LARGE, 7, "too large for a string table")                                            \
    X(SL_INVALID_STRING, 8, "a string list that would not read back as given")                    \
    X(SL_NO_MEMORY, 9, "out of memory")                                                           \
    X(SL_INVALID_ARGUMENT, 10, "invalid argument")                                                \
    X(SL_IO_ERROR, 11, "input/output error")

// The public header writes every value out; this keeps the two in step.
#define STRINGLOADER_CHECK_RESULT(name, value, text) \
    static_assert(name == value, #name " keeps its value");
STRINGLOADER_RESULTS(STRINGLOADER_CHECK_RESULT)
#undef STRINGLOADER_CHECK_RESULT

namespace stringloader {
namespace platform {

// A platform's error and the result it stands for: one row of that platform's table.
template <class Error>
struct SResultOf {
    Error nError;
    int nResult;
};

// The result an error stands for in the table; SL_IO_ERROR for one the table does not hold.
template <class Error, size_t nRows>
int ResultIn(const SResultOf<Error> (&aTable)[nRows], Error error) {
    for (const SResultOf<Error>& row : aTable) {
        if (row.nError == error) return row.nResult;
    }
    return SL_IO_ERROR;
}

}  // namespace platform
}  // namespace stringloader

#endif
