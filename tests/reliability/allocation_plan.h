// The plan of counting_allocator.h as its two ways of carrying it out share it: which request
// is refused, and the count of blocks live.
#ifndef STRINGLOADER_ALLOCATION_PLAN_H
#define STRINGLOADER_ALLOCATION_PLAN_H

#include "counting_allocator.h"

namespace allocation {

// Counts a request of the arming thread; true when the plan refuses it.
bool Refuse();
// A block handed out, a block given back.
void NoteTaken();
void NoteGiven();

}  // namespace allocation

#endif
