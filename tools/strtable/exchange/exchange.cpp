/*
 * Checks text and indices on their way between a table and an exchange file. Text coming in is
 * decoded, then tested for surviving a save and load; text going out is refused if it holds a lone
 * surrogate. Indexed entries are gathered by Add in any order, and Finish then turns them into a
 * table.
 */
#include "exchange/exchange.h"

#include "text/indices.h"
#include "text/round_trip.h"

namespace strtable {

std::string TableTextProblem(const std::string& utf8, Units* pUnits) {
    size_t bad = 0;
    if (!Utf8ToUnits(utf8, pUnits, &bad)) return "holds invalid UTF-8 at byte " + std::to_string(bad + 1);
    return RoundTripProblem(*pUnits);
}

bool ExchangeUtf8(const Units& text, std::string* pUtf8, std::string* pReason) {
    for (size_t i = 0, character = 1; i < text.size(); ++character) {
        if (IsLoneSurrogate(text, i)) {
            *pReason = "holds a lone surrogate (" + HexCodePoint(static_cast<uint16_t>(text[i])) +
                       ") at character " + std::to_string(character) + ", which UTF-8 cannot hold";
            return false;
        }
        // A surrogate pair advances i by two units but character by one, so a lone surrogate right
        // after one pair is reported at character 2.
        size_t length = 0;
        CodePointAt(text, i, &length);
        i += length;
    }
    *pUtf8 = UnitsToUtf8(text);
    return true;
}

bool IndexedStrings::Add(const std::string& index, size_t line, const Units& text, Problems* pProblems) {
    uint32_t value = 0;
    std::string reason;
    if (!ParseIndex(index, &value, &reason)) {
        pProblems->push_back({line, reason});
        return false;
    }
    // insert never replaces, so the first entry for an index stays and its line can be named.
    const auto inserted = m_entries.insert({value, Entry{line, text}});
    if (!inserted.second) {
        const size_t first = inserted.first->second.line;
        pProblems->push_back({line, "index " + std::to_string(value) + " comes twice" +
                                        (first != 0 ? " (first on line " + std::to_string(first) + ")" : "")});
        return false;
    }
    return true;
}

bool IndexedStrings::Finish(Strings* pStrings, Problems* pProblems) const {
    // The map runs in ascending order, so the first mismatch is a gap: with 0, 1 and 3, expected
    // is 2 at entry 3. No entries at all make an empty table.
    uint32_t expected = 0;
    for (const auto& entry : m_entries) {
        if (entry.first != expected) {
            pProblems->push_back({0, "no entry for index " + std::to_string(expected) + " (the next is " +
                                         std::to_string(entry.first) + ", on line " +
                                         std::to_string(entry.second.line) + ")"});
            return false;
        }
        ++expected;
    }
    pStrings->clear();
    for (const auto& entry : m_entries) pStrings->push_back(entry.second.text);
    return true;
}

}  // namespace strtable
