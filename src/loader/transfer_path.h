// The names a transfer hands to the system: the composed wide path and its narrow form.
#ifndef STRINGLOADER_TRANSFER_PATH_H
#define STRINGLOADER_TRANSFER_PATH_H

#include "StringLoader.h"
#include "table_format.h"

namespace stringloader {

using format::kComposedPathUnits;  // terminator included
using format::kNarrowPathBytes;    // terminator included

// The default directory, one backslash and the name, unless the name is a drive-letter path or
// no default directory is set; then the name alone. False when the name holds no text or the
// path would not fit.
bool ComposePath(const CFixedString* pFileName, const CFixedString& cDefaultDirectory,
                 SLWCHAR (&aPath)[kComposedPathUnits]);

// The path in the ANSI code page; false when the conversion fails or does not fit.
bool ConvertToNarrowPath(const SLWCHAR* pPath, char (&aNarrow)[kNarrowPathBytes]);

}  // namespace stringloader

#endif
