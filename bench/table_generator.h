// String tables made at run time for benchmarks: seeded, so every run measures the same text.
#ifndef STRINGLOADER_BENCH_TABLE_GENERATOR_H
#define STRINGLOADER_BENCH_TABLE_GENERATOR_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "StringLoader.h"

namespace bench {

typedef std::basic_string<SLWCHAR> WString;

// nCount strings of 3 to 20 units, each in one script: Latin, Cyrillic or CJK. None holds a
// separator or a zero unit, so the table reads back as written. The raw engine output is used
// (the C++ standard defines mt19937 exactly), so a seed gives one table with every library.
inline std::vector<WString> GenerateTable(uint32_t nCount, uint32_t nSeed = 1) {
    struct Script {
        uint32_t m_nFirst;
        uint32_t m_nUnits;
    };
    const Script kScripts[] = {{0x0061, 26}, {0x0410, 64}, {0x4E00, 0x5200}};
    std::mt19937 random(nSeed);
    std::vector<WString> table;
    table.reserve(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        const Script& script = kScripts[random() % 3];
        const uint32_t nLength = 3 + random() % 18;
        WString s;
        s.reserve(nLength);
        for (uint32_t k = 0; k < nLength; ++k) {
            s.push_back(static_cast<SLWCHAR>(script.m_nFirst + random() % script.m_nUnits));
        }
        table.push_back(std::move(s));
    }
    return table;
}

// Appends a copy of every string of the table to the list.
inline void FillList(CStringList& list, const std::vector<WString>& table) {
    for (const WString& s : table) {
        list.Insert(new CFixedString(s.c_str(), static_cast<uint32_t>(s.size())), POSITION_END);
    }
}

}  // namespace bench

#endif
