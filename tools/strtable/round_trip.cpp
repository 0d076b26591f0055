/*
 * Checks whether a string can stand in text that is split at spaces, tabs, CR and LF, and does
 * such a split. A zero character is reported as a problem too, although the split does not break
 * at it.
 */
#include "round_trip.h"

namespace strtable {

bool IsSeparator(SLWCHAR unit) { return unit == 0x20 || unit == 0x09 || unit == 0x0D || unit == 0x0A; }

std::string RoundTripProblem(UnitsView text) {
    if (text.empty()) return "is empty";
    size_t character = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        // A surrogate pair counts as one character, so a space right after one is the third unit
        // but character 2.
        CodePointAt(text, i, &length);
        ++character;
        const char* what = nullptr;
        switch (text[i]) {
            case 0x20: what = "a space"; break;
            case 0x09: what = "a tab"; break;
            case 0x0D: what = "a carriage return (CR)"; break;
            case 0x0A: what = "a line feed"; break;
            case 0x00: what = "a zero character"; break;
            default: break;
        }
        if (what != nullptr) return std::string("holds ") + what + " at character " + std::to_string(character);
        i += length;
    }
    return std::string();
}

std::vector<Units> SplitLoosely(const Units& text) {
    std::vector<Units> out;
    Units current;
    for (SLWCHAR unit : text) {
        if (IsSeparator(unit)) {
            // Runs of separators give no empty strings: a, two spaces, b yields a and b.
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else {
            current.push_back(unit);
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

}  // namespace strtable
