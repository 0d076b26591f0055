/*
 * Derives the count and text of each string from version and index alone, so a separate process
 * can recompute what was saved.
 */
#include "table_versions.h"

namespace crash {

uint32_t CountVersionStrings(uint32_t version) { return 30000 + 1009 * version; }

std::u16string ComposeVersionString(uint32_t version, uint32_t index) {
    const std::string head = "v" + std::to_string(version) + "." + std::to_string(index) + ".";
    std::u16string text(head.begin(), head.end());
    // A filler of 16 to 47 letters that differs by version and index.
    uint64_t state = (uint64_t{version} << 32 | index) * 0x9E3779B97F4A7C15ull + 1;
    // The top five bits give 0 to 31. Version 0, index 0 starts from state 1, so its filler has 16
    // letters.
    const uint32_t length = 16 + static_cast<uint32_t>(state >> 59);
    for (uint32_t i = 0; i < length; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        text.push_back(static_cast<char16_t>(u'a' + state % 26));
    }
    return text;
}

}  // namespace crash
