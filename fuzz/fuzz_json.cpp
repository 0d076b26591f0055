// Whatever bytes the JSON import is given, it reads them as its careful reader alone does: the
// same strings taken, the same verdict, the same words; and what it takes, it writes and reads
// back the same.
#include <string>
#include <string_view>
#include <vector>

#include "exchange/json_format.h"
#include "fuzz_require.h"
#include "text/round_trip.h"

namespace {

struct Reading {
    strtable::Strings strings;
    strtable::Problems problems;
    bool read;
};

template <typename Reader>
Reading Read(Reader reader, std::string_view bytes) {
    Reading reading;
    reading.read = reader(bytes, [&reading](strtable::UnitsView text) {
        reading.strings.emplace_back(text);
        return true;
    }, &reading.problems);
    return reading;
}

bool SameProblems(const strtable::Problems& a, const strtable::Problems& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].line != b[i].line || a[i].reason != b[i].reason) return false;
    return true;
}

bool ReadQuickly(std::string_view bytes, const strtable::StringTaker& take, strtable::Problems* pProblems) {
    return strtable::ReadJson(bytes, take, pProblems);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    const Reading quick = Read(ReadQuickly, bytes);
    const Reading careful = Read(strtable::ReadJsonCarefully, bytes);
    FUZZ_REQUIRE(quick.read == careful.read);
    FUZZ_REQUIRE(quick.strings == careful.strings);
    FUZZ_REQUIRE(SameProblems(quick.problems, careful.problems));
    if (!quick.read) return 0;
    FUZZ_REQUIRE(quick.problems.empty());
    for (const strtable::Units& text : quick.strings) FUZZ_REQUIRE(strtable::RoundTripProblem(text).empty());
    const Reading back = Read(ReadQuickly, strtable::WriteJson(strtable::ViewsOf(quick.strings)));
    FUZZ_REQUIRE(back.read && back.strings == quick.strings);
    return 0;
}
