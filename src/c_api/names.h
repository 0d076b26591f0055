// Names and strings as they cross the C interface: sl_unit arrays, or UTF-8 for names.
#ifndef STRINGLOADER_C_API_NAMES_H
#define STRINGLOADER_C_API_NAMES_H

#include "StringLoader.h"
#include "stringloader_c.h"
#include "table_format.h"

namespace stringloader {
namespace c_api {

// A name or directory as the library takes it: no longer than any composed path can be.
typedef SLWCHAR Name[format::kComposedPathUnits];

// Copies a name into aName. SL_INVALID_NAME for an empty name or one too long for any path.
int CopyName(const sl_unit* pName, Name& aName);
// The same from UTF-8; ill-formed UTF-8 (an overlong form, a surrogate, a code point past
// U+10FFFF, a cut sequence) is SL_INVALID_NAME as well.
int CopyNameFromUtf8(const char* pName, Name& aName);
// SL_INVALID_NAME when the path the name composes with the default directory is too long.
int CheckComposedPath(const Name& aName);

// The C interface's sets of the default directory and its reads of it take turns while one of
// these lives, so that a check never reads a directory a set is freeing.
class CDirectoryTurn {
public:
    CDirectoryTurn();
    ~CDirectoryTurn();
    CDirectoryTurn(const CDirectoryTurn&) = delete;
    CDirectoryTurn& operator=(const CDirectoryTurn&) = delete;
};

// Copies a table's name into aName and checks the path it composes: SL_INVALID_ARGUMENT for
// null, else as CopyName and CheckComposedPath.
int CopyTableName(const sl_unit* pName, Name& aName);

// Units up to the terminator.
uint32_t LengthOf(const sl_unit* pString);

}  // namespace c_api
}  // namespace stringloader

#endif
