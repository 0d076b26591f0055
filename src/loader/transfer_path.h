// The names a transfer hands to the system: the composed wide path and its narrow form.
#ifndef STRINGLOADER_TRANSFER_PATH_H
#define STRINGLOADER_TRANSFER_PATH_H

#include "StringLoader.h"
#include "table_format.h"

namespace stringloader {

using format::kComposedPathUnits;  // terminator included
using format::kNarrowPathBytes;    // terminator included

// The default directory, one backslash and the name, unless the name is a whole path (a
// drive-letter path, or one that begins with two separators) or no default directory is set;
// then the name alone. False, with the last error set, when the name holds no text, the path
// would not fit, or it is a short alias of an existing file whose long name chooses the other
// form (ERROR_INVALID_NAME).
bool ComposePath(const CFixedString* pFileName, const CFixedString& cDefaultDirectory,
                 SLWCHAR (&aPath)[kComposedPathUnits]);

// The path in the ANSI code page; false when the conversion fails, does not fit, or cannot hold
// a unit of the path (ERROR_NO_UNICODE_TRANSLATION).
bool ConvertToNarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]);

// Whether ConvertToNarrowPath takes the path, with its reason when not: the 9x family's write
// saves no name its read could not open.
bool CheckNarrowPath(const SLWCHAR* pPath);

}  // namespace stringloader

#endif
