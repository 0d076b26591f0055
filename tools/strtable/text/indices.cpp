/*
 * Turns command-line text into indices and inclusive index ranges. ParseIndex does the digit work,
 * ParseIndexRange splits the text and calls it for each end, and the two validators run the same
 * parsers, so an argument is checked by the rules that later convert it.
 */
#include "text/indices.h"

namespace strtable {

bool ParseIndex(const std::string& text, uint32_t* pIndex, std::string* pReason) {
    if (text.empty()) {
        *pReason = "an index is a decimal number, not an empty argument";
        return false;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            *pReason = "\"" + text + "\" is not an index: indices are decimal numbers from 0 (digits only)";
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so value is at most UINT32_MAX before the next multiplication
        // and the 64-bit sum cannot overflow, however long the text. "4294967296" fails on its
        // last digit.
        if (value > UINT32_MAX) {
            *pReason = "\"" + text + "\" is past the largest index, " + std::to_string(UINT32_MAX);
            return false;
        }
    }
    *pIndex = static_cast<uint32_t>(value);
    return true;
}

bool ParseIndexRange(const std::string& text, IndexRange* pRange, std::string* pReason) {
    const std::string::size_type dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseIndex(text, &pRange->first, pReason)) return false;
        pRange->last = pRange->first;
        return true;
    }
    // The split is at the first dash: "-5" leaves an empty first part and "1-2-3" leaves "2-3" as
    // the last, and ParseIndex refuses both.
    if (!ParseIndex(text.substr(0, dash), &pRange->first, pReason) ||
        !ParseIndex(text.substr(dash + 1), &pRange->last, pReason)) {
        *pReason = "\"" + text + "\" is not an index or a range FIRST-LAST of decimal indices";
        return false;
    }
    if (pRange->last < pRange->first) {
        *pReason = "the range \"" + text + "\" ends before it starts";
        return false;
    }
    return true;
}

CLI::Validator IndexValidator() {
    return CLI::Validator(
        [](std::string& text) {
            uint32_t index = 0;
            std::string reason;
            // CLI11 takes an empty string as valid and other text as the error to show.
            return ParseIndex(text, &index, &reason) ? std::string() : reason;
        },
        "INDEX");
}

CLI::Validator IndexRangeValidator() {
    return CLI::Validator(
        [](std::string& text) {
            IndexRange range;
            std::string reason;
            return ParseIndexRange(text, &range, &reason) ? std::string() : reason;
        },
        "INDEX|FIRST-LAST");
}

}  // namespace strtable
