/*
 * Predicts from a string's characters alone whether a spreadsheet would show it otherwise than
 * written, and words the reason. SpreadsheetChange runs its tests in a fixed order and the first
 * match wins: bare runs of digits, then numbers that ShownNumber would write differently, then
 * leading formula signs, then dates. The helpers walk the text by index and keep no state between
 * calls.
 */
#include "exchange/spreadsheet.h"

#include <algorithm>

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
    // The first separator met binds the rest, so 1-2/3 is no date. parts counts the separators
    // passed: 12 ends with none and fails, 1.2.2024 ends with two, and a third is refused.
    size_t i = 0, parts = 0;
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

// 3.10, .5, 5., 1e5, 1,000: a decimal number, with groups of thousands or an exponent, that a
// spreadsheet reads as a number and shows in its own way. Empty when text is no such number, or
// what the spreadsheet shows ("*" when it shows it in scientific notation).
std::string ShownNumber(UnitsView text) {
    std::string digits;  // every digit of the number, the point after the first `point` of them
    size_t i = Digits(text, 0);
    // Commas count only as whole groups of three after one to three digits: 1,000 is taken to its
    // end, while 1,00 stops at its comma and is no number.
    if (i > 0 && i <= 3 && i < text.size() && text[i] == ',') {
        while (i < text.size() && text[i] == ',' && Digits(text, i + 1) == 3 &&
               (i + 4 == text.size() || !IsDigit(text[i + 4])))
            i += 4;
        if (i < text.size() && text[i] == ',') return std::string();
    }
    for (size_t j = 0; j < i; ++j)
        if (text[j] != ',') digits += static_cast<char>(text[j]);
    // The point is kept as a position among the digits, so an exponent only moves it: 1e5 has
    // digits "1" and point 1, moved to 6, and shows 100000; 5e-3 moves it to -2 and shows 0.005.
    long long point = static_cast<long long>(digits.size());
    if (i < text.size() && text[i] == '.') {
        const size_t fraction = Digits(text, i + 1);
        for (size_t j = i + 1; j < i + 1 + fraction; ++j) digits += static_cast<char>(text[j]);
        i += 1 + fraction;
    }
    if (digits.empty()) return std::string();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t at = i + 1;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        const size_t exponent = Digits(text, at);
        if (exponent == 0 || exponent > 3) return exponent == 0 ? std::string() : "*";
        long long value = 0;
        for (size_t j = at; j < at + exponent; ++j) value = value * 10 + (text[j] - '0');
        point += negative ? -value : value;
        i = at + exponent;
    }
    // Anything left over means the text is no number; 1.2.2024 stops at its second point and is
    // left for the date test.
    if (i != text.size()) return std::string();
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    const size_t last = digits.find_last_not_of('0');
    // Past 15 significant digits, or far from the point, the number goes to scientific notation.
    if (last - first + 1 > 15 || point - static_cast<long long>(first) > 15 ||
        static_cast<long long>(last) - point > 15)
        return "*";
    const long long firstDigit = static_cast<long long>(first), lastDigit = static_cast<long long>(last);
    std::string shown;
    // Positions past the last digit are filled with zeros, where an exponent carried the point
    // beyond them.
    for (long long j = firstDigit; j < point; ++j)
        shown += j < static_cast<long long>(digits.size()) ? digits[static_cast<size_t>(j)] : '0';
    if (shown.empty()) shown = "0";
    // Ending at the last nonzero digit drops trailing zeros, so 3.10 shows 3.1; positions before
    // the first digit give zeros.
    if (lastDigit >= point) {
        shown += '.';
        for (long long j = point; j <= lastDigit; ++j) shown += j >= 0 ? digits[static_cast<size_t>(j)] : '0';
    }
    return shown;
}

}  // namespace

std::string SpreadsheetChange(UnitsView text) {
    if (text.empty()) return std::string();
    const size_t digits = Digits(text, 0);
    // Both tests of bare digits come before ShownNumber, which would also catch these strings but
    // with a less exact reason. A lone 0 passes.
    if (digits == text.size() && digits > 15) return "a spreadsheet keeps only 15 digits of a number";
    if (digits == text.size() && digits > 1 && text[0] == '0') return "a spreadsheet drops a number's leading zeros";
    const std::string number = ShownNumber(text);
    if (number == "*") return "a spreadsheet reads it as a number and shows it in scientific notation";
    if (!number.empty() && !std::equal(number.begin(), number.end(), text.begin(), text.end())) return "a spreadsheet reads it as a number and shows " + number;
    // ShownNumber takes no sign, so -5 comes here too.
    if (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')
        return "a spreadsheet takes text starting with " + std::string(1, static_cast<char>(text[0])) +
               " for a formula or a number";
    // One point alone is a decimal such as 1.5; it takes two to suggest a date.
    if (text.find('/') != UnitsView::npos || text.find('-') != UnitsView::npos ||
        (text.find('.') != UnitsView::npos && text.find('.') != text.rfind('.'))) {
        if (LooksLikeDate(text)) return "a spreadsheet reads it as a date";
    }
    return std::string();
}

}  // namespace strtable
