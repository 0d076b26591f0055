// The versions of the table the crash test saves: each string names its version and index, and
// each version has its own count, so a state that mixes versions or cuts one short is told apart.
#pragma once

#include <cstdint>
#include <string>

namespace crash {

uint32_t CountVersionStrings(uint32_t version);
std::u16string ComposeVersionString(uint32_t version, uint32_t index);

}  // namespace crash
