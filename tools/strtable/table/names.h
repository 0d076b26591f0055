// File names: UTF-8 on the command line, UTF-16 for the library, resolved as the library does.
#ifndef STRTABLE_NAMES_H
#define STRTABLE_NAMES_H

#include <string>

#include "text/utf.h"

namespace strtable {

// False (with the reason) for a name that is not valid UTF-8.
bool NameToUnits(const std::string& name, Units* pUnits, std::string* pReason);

// The path the library opens for this name: the default directory, a backslash and the name
// unless the name is a drive-letter path, in the system's own form (SystemPath).
std::string NativePath(const Units& name);

// Names the library refuses before opening anything; the reason, or empty.
std::string NameProblem(const Units& name);

// A short (8.3) alias of an existing file whose own name chooses the other form, which the
// library refuses to read or write by: the reason, or empty. path is a native path.
std::string ShortNameProblem(const std::string& path);

}  // namespace strtable

#endif
