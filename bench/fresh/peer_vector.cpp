// What a C++ programmer writes instead of the library: the whole file read into one string, split
// on the table's separators into a std::vector<std::u16string>.
//
//   stringloader_peer_vector FILE      prints "milliseconds strings"
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fresh_table.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const double nStart = fresh::NowMs();
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2) return 1;
    const uint8_t* const pText = reinterpret_cast<const uint8_t*>(bytes.data()) + 2;
    const size_t nUnits = (bytes.size() - 2) / 2;
    std::vector<std::u16string> strings;
    size_t i = 0;
    while (i < nUnits) {
        while (i < nUnits && fresh::IsSeparator(fresh::UnitAt(pText, i))) ++i;
        const size_t nFirst = i;
        while (i < nUnits && !fresh::IsSeparator(fresh::UnitAt(pText, i))) ++i;
        if (i == nFirst) break;
        std::u16string s(i - nFirst, u'\0');
        for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<char16_t>(fresh::UnitAt(pText, nFirst + k));
        strings.push_back(std::move(s));
    }
    const double nEnd = fresh::NowMs();
    return fresh::Report(nEnd - nStart, strings.size());
}
