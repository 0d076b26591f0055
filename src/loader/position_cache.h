// Indexed reads of a list without a walk from the first element on every call.
#ifndef STRINGLOADER_POSITION_CACHE_H
#define STRINGLOADER_POSITION_CACHE_H

#include <cstdint>

#include "StringLoader.h"

namespace stringloader {

// The element CStringList::GetAt(index) finds, reached from the nearest of the first element,
// the end and the positions this thread reached last.
const CFixedString* ElementAt(const CStringList& list, uint32_t index);

}  // namespace stringloader

#endif
