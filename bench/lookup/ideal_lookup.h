// The ideal lookup GetAt is measured against: a plain array of the strings' pointers, read by a
// function the compiler cannot inline into the loop, as a call into a library would be.
#ifndef STRINGLOADER_BENCH_IDEAL_LOOKUP_H
#define STRINGLOADER_BENCH_IDEAL_LOOKUP_H

#include <cstdint>

#include "StringLoader.h"

namespace lookup {

const SLWCHAR* IdealAt(const SLWCHAR* const* ppStrings, uint32_t index);

}  // namespace lookup

#endif
