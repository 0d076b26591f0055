/*
 * Judges from the characters alone whether a spreadsheet would alter a cell. The tests run in a
 * fixed order (long numbers, leading zeros, formula signs, dates) and the first that fits gives
 * the reason.
 */
#include "exchange/spreadsheet.h"

namespace strtable {

namespace {

bool IsDigit(SLWCHAR c) { return c >= '0' && c <= '9'; }

size_t Digits(UnitsView text, size_t i) {
    size_t end = i;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return end - i;
}

// 1/2, 12-31, 1.2.2024: a day and month a spreadsheet makes a date of.
bool LooksLikeDate(UnitsView text) {
    size_t i = 0, parts = 0;
    // separator stays 0 until the first one is met, and later ones must equal it: 1/2 ends with
    // parts 1 and passes, 12 ends with parts 0 and fails, 1/2-3 fails at the dash.
    for (SLWCHAR separator = 0;; ++parts) {
        const size_t digits = Digits(text, i);
        if (digits == 0 || digits > 4) return false;
        i += digits;
        if (i == text.size()) return parts >= 1;
        if (separator == 0 && (text[i] == '/' || text[i] == '-' || text[i] == '.')) separator = text[i];
        if (text[i] != separator || parts == 2) return false;
        ++i;
    }
}

}  // namespace

std::string SpreadsheetChange(UnitsView text) {
    if (text.empty()) return std::string();
    const size_t digits = Digits(text, 0);
    if (digits == text.size() && digits > 15) return "a spreadsheet keeps only 15 digits of a number";
    if (digits == text.size() && digits > 1 && text[0] == '0') return "a spreadsheet drops a number's leading zeros";
    if (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')
        return "a spreadsheet takes text starting with " + std::string(1, static_cast<char>(text[0])) +
               " for a formula or a number";
    // A text with a single dot skips the date test, which would otherwise accept 1.5.
    if (text.find('/') != UnitsView::npos || text.find('-') != UnitsView::npos ||
        (text.find('.') != UnitsView::npos && text.find('.') != text.rfind('.'))) {
        if (LooksLikeDate(text)) return "a spreadsheet reads it as a date";
    }
    return std::string();
}

}  // namespace strtable
