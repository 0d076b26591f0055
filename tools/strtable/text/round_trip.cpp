#include "text/round_trip.h"

namespace strtable {

std::string RoundTripProblem(UnitsView text) {
    if (text.empty()) return "is empty";
    size_t character = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        CodePointAt(text, i, &length);
        ++character;
        const char* what = nullptr;
        switch (text[i]) {
            case stringloader::format::kSpace: what = "a space"; break;
            case stringloader::format::kTab: what = "a tab"; break;
            case stringloader::format::kCarriageReturn: what = "a carriage return (CR)"; break;
            case stringloader::format::kLineFeed: what = "a line feed"; break;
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
