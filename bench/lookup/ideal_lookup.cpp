#include "ideal_lookup.h"

namespace lookup {

// In a file of its own and never inlined, so that every read is a call, as GetAt's is.
[[gnu::noinline]] const SLWCHAR* IdealAt(const SLWCHAR* const* ppStrings, uint32_t index) {
    return ppStrings[index];
}

}  // namespace lookup
