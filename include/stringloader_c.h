/* StringLoader's C interface: string tables for hosts of any compiler or language.
 *
 * Only C crosses it: an opaque table, UTF-16 units, 32-bit counts and int results. The library
 * allocates and frees everything it hands out; sl_close releases a table and all its strings.
 * It is built on the C++ library and shares its rules: a name whose extension is "txt" (any
 * case) keeps the plain form, every other name the encoded one; a name that is not a
 * drive-letter path ("C:...") is taken relative to the default directory, when one is set.
 *
 * Strings are zero-terminated UTF-16, so a string cannot hold a zero unit: the terminator ends
 * it. Threads, as for the standard containers: any number of threads may call sl_count and
 * sl_get on one table at once while no thread changes it; every other call on a table (sl_replace,
 * sl_save, sl_close) needs the table alone. Different tables may be used on different threads at
 * once. The default directory is shared by the whole process, as the C++ class's is, and is set
 * before tables are used.
 *
 * Every result but SL_OK says why nothing was done. After a failed load or save the cause is
 * the one the platform reported for the step that failed (errno on POSIX, GetLastError() on
 * Windows), which the C++ class leaves in place for its own hosts as well. */
#ifndef STRINGLOADER_C_H
#define STRINGLOADER_C_H

#include <stdint.h>

#if defined(_WIN32)
#define SL_CALL __cdecl
#if defined(SL_STATIC)
#define SL_API
#elif defined(SL_BUILD)
#define SL_API __declspec(dllexport)
#else
#define SL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define SL_CALL
#define SL_API __attribute__((visibility("default")))
#else
#define SL_CALL
#define SL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t sl_unit;         /* one UTF-16 code unit */
typedef struct sl_table sl_table; /* one table file; opaque */

enum sl_result {                  /* 0 is success; every other value says why nothing was done */
    SL_OK = 0,
    SL_NOT_FOUND,        /* no such file or directory */
    SL_ACCESS_DENIED,    /* not permitted, a read-only file or a directory */
    SL_IN_USE,           /* another program holds the file */
    SL_NO_SPACE,         /* the device or the quota is full */
    SL_INVALID_NAME,     /* a name no file can have: empty, ill-formed, too long */
    SL_NOT_A_TABLE,      /* the file was read but holds no table (no byte order mark, empty) */
    SL_TOO_LARGE,        /* a file of 4 GiB or more, or a text too large for one */
    SL_INVALID_STRING,   /* a list that would not read back as given */
    SL_NO_MEMORY,        /* out of memory */
    SL_INVALID_ARGUMENT, /* a null pointer, or a table of no strings to save */
    SL_IO_ERROR          /* the device failed, or any other cause */
};

/* Loads the table file name; *table is NULL on failure. */
SL_API int SL_CALL sl_open(const sl_unit* name, sl_table** table);
/* The same with a UTF-8 name; ill-formed UTF-8 is SL_INVALID_NAME. */
SL_API int SL_CALL sl_open_utf8(const char* name, sl_table** table);
/* A table of no strings under name; nothing is read or written. */
SL_API int SL_CALL sl_create(const sl_unit* name, sl_table** table);
SL_API int SL_CALL sl_create_utf8(const char* name, sl_table** table);

/* The number of strings; 0 for NULL. */
SL_API uint32_t SL_CALL sl_count(const sl_table* table);
/* The string at index, zero-terminated, and its length in units when length is not NULL; NULL
 * (length 0) past the end. Valid until sl_replace or sl_close of the table. */
SL_API const sl_unit* SL_CALL sl_get(const sl_table* table, uint32_t index, uint32_t* length);
/* Replaces every string of the table by copies of the count strings given. Refused with
 * SL_INVALID_STRING, the table unchanged, unless the list reads back as given: at least one
 * string, none empty, none holding a space, tab, CR or LF. Nothing is written to disk. */
SL_API int SL_CALL sl_replace(sl_table* table, const sl_unit* const* strings, uint32_t count);
/* Writes the table to its file, replacing the old file whole or leaving it untouched. A table
 * of no strings (one created, or loaded from a file of separators alone) cannot be written:
 * SL_INVALID_ARGUMENT, the file untouched. */
SL_API int SL_CALL sl_save(sl_table* table);
/* Releases the table and its strings; NULL is fine. */
SL_API void SL_CALL sl_close(sl_table* table);

/* Static English text for a result, never NULL (unknown values have a text too). */
SL_API const char* SL_CALL sl_result_text(int result);
/* The directory names are taken relative to; NULL clears it. */
SL_API int SL_CALL sl_set_default_directory(const sl_unit* directory);

#ifdef __cplusplus
}
#endif

#endif
