// What the tests count of GetAt's indexes (loader/loader_list.h).
#ifndef STRINGLOADER_STRING_LOOKUP_H
#define STRINGLOADER_STRING_LOOKUP_H

#include <cstdint>

namespace stringloader {
namespace string_lookup {

// How many times the process has built or extended an index.
uint32_t IndexBuilds();

}  // namespace string_lookup
}  // namespace stringloader

#endif
