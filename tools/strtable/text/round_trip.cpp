/*
 * Tells whether a string would survive being stored in a table's text, and splits such text into
 * strings. Both leave the question of what ends a string to the scanner in text_scan.h.
 */
#include "text/round_trip.h"

#include "text_scan.h"

namespace strtable {

namespace {

// The caller passes the unit that ended the scan, so one that is no separator is taken for the
// zero.
const char* UnitName(SLWCHAR unit) {
    switch (unit) {
        case stringloader::format::kSpace: return "a space";
        case stringloader::format::kTab: return "a tab";
        case stringloader::format::kCarriageReturn: return "a carriage return (CR)";
        case stringloader::format::kLineFeed: return "a line feed";
        default: return "a zero character";
    }
}

}  // namespace

std::string RoundTripProblem(UnitsView text) {
    // With size 0, end could only equal the size, which below means no problem.
    if (text.empty()) return "is empty";
    // A string comes back whole when no unit of it would end a string of the text.
    const size_t end = stringloader::format::FindStringEnd(UnitOf{text}, size_t{0}, text.size());
    if (end == text.size()) return std::string();
    size_t character = 1;
    // Counts code points, not units: after a surrogate pair, a tab is the third unit but character
    // 2.
    for (size_t i = 0, length = 0; i < end; i += length) {
        CodePointAt(text, i, &length);
        ++character;
    }
    return std::string("holds ") + UnitName(text[end]) + " at character " + std::to_string(character);
}

std::vector<Units> SplitLoosely(const Units& text) {
    std::vector<Units> out;
    stringloader::format::ScanStrings(UnitOf{text}, size_t{0}, text.size(), [&](size_t first, size_t end, bool) {
        out.push_back(text.substr(first, end - first));
        return true;
    });
    return out;
}

}  // namespace strtable
