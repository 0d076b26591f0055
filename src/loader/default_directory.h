// The default directory is read by every transfer and may be set by any thread meanwhile: a
// reader composes from one whole directory, the old one or the new one.
#ifndef STRINGLOADER_DEFAULT_DIRECTORY_H
#define STRINGLOADER_DEFAULT_DIRECTORY_H

#include <cstddef>

#include "StringLoader.h"

namespace stringloader {

// format::ComposePath of the name and cDirectory (none when it is empty), while no set can
// change cDirectory: the composed length, nCapacity or more when it does not fit.
size_t ComposeWithDirectory(const SLWCHAR* pName, const CFixedString& cDirectory, SLWCHAR* pOut,
                            size_t nCapacity);

}  // namespace stringloader

#endif
