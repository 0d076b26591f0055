/*
 * Checks and converts text on its way between UTF-8 exchange files and a table's UTF-16 strings,
 * and puts strings that arrive with an index into order. Failures come back as words or as
 * Problems, for the format's reader or writer to pass on. IndexedStrings gathers every text in one
 * buffer through Add, then Finish checks that no index is missing and cuts the buffer into
 * strings.
 */
#include "exchange/exchange.h"

#include <algorithm>
#include <utility>

#include "text/indices.h"
#include "text/round_trip.h"

namespace strtable {

std::string TableTextProblem(const std::string& utf8, Units* pUnits) {
    size_t bad = 0;
    // bad counts from 0 and the message from 1: a bad first byte is reported as byte 1.
    if (!Utf8ToUnits(utf8, pUnits, &bad)) return "holds invalid UTF-8 at byte " + std::to_string(bad + 1);
    return RoundTripProblem(*pUnits);
}

bool ExchangeUtf8(UnitsView text, std::string* pUtf8, std::string* pReason) {
    // i counts units and character counts code points, so a surrogate pair moves i by two but
    // character by one: in "a", a pair, then a lone surrogate, the last is unit 3 but character 3
    // in the message.
    for (size_t i = 0, character = 1; i < text.size(); ++character) {
        if (IsLoneSurrogate(text, i)) {
            *pReason = "holds a lone surrogate (" + HexCodePoint(static_cast<uint16_t>(text[i])) +
                       ") at character " + std::to_string(character) + ", which UTF-8 cannot hold";
            return false;
        }
        size_t length = 0;
        CodePointAt(text, i, &length);
        i += length;
    }
    *pUtf8 = UnitsToUtf8(text);
    return true;
}

namespace {

// How to make UTF-8 of UTF-16 text: iconv on POSIX, PowerShell on Windows, which has no iconv
// (its "Unicode" is UTF-16LE).
std::string ConversionHint(bool bigEndian) {
    const char* const pIconv = bigEndian ? "UTF-16BE" : "UTF-16LE";
    const char* const pPowerShell = bigEndian ? "BigEndianUnicode" : "Unicode";
    return std::string("convert it to UTF-8 first: iconv -f ") + pIconv + " -t UTF-8 IN > OUT, or on Windows, in "
           "PowerShell: Get-Content -Encoding " + pPowerShell + " IN | Set-Content -Encoding UTF8 OUT";
}

}  // namespace

bool AllExchangeUtf8(const Views& strings, const Views* pReference, Problems* pProblems) {
    // The caller's list may already hold problems, so success means that none were added here, not
    // that the list is empty.
    const size_t before = pProblems->size();
    std::string utf8, reason;
    for (int side = 0; side < (pReference != nullptr ? 2 : 1); ++side) {
        const Views& views = side == 0 ? strings : *pReference;
        for (size_t i = 0; i < views.size(); ++i) {
            bool surrogate = false;
            // A cheap scan that spares most strings the conversion; a proper pair also passes it,
            // and ExchangeUtf8 then finds nothing wrong.
            for (const SLWCHAR unit : views[i]) surrogate = surrogate || IsSurrogate(unit);
            if (surrogate && !ExchangeUtf8(views[i], &utf8, &reason))
                pProblems->push_back({0, (side == 0 ? "string " : "reference string ") + std::to_string(i) + " " + reason});
        }
    }
    return pProblems->size() == before;
}

std::string InputCharsetProblem(const std::string& bytes) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        const bool bigEndian = bytes[0] == '\xFE';
        return std::string("UTF-16") + (bigEndian ? "BE" : "LE") + " text (it starts with the UTF-16" +
               (bigEndian ? "BE" : "LE") + " byte order mark, " + (bigEndian ? "FE FF" : "FF FE") + "), not UTF-8: " +
               ConversionHint(bigEndian);
    }
    // Without a mark, the first two units decide: "ab" in UTF-16LE is 61 00 62 00. Text whose
    // first two characters are not both below U+0100 is not noticed here.
    if (bytes.size() >= 4 && bytes[0] != '\0' && bytes[1] == '\0' && bytes[2] != '\0' && bytes[3] == '\0')
        return "UTF-16LE text without a byte order mark (every other byte is zero), not UTF-8: " +
               ConversionHint(false);
    if (bytes.size() >= 4 && bytes[0] == '\0' && bytes[1] != '\0' && bytes[2] == '\0' && bytes[3] != '\0')
        return "UTF-16BE text without a byte order mark (every other byte is zero, the first of each two), not "
               "UTF-8: " + ConversionHint(true);
    // The mark EF BB BF, read as three one-byte characters and each saved as two bytes of UTF-8,
    // gives these six.
    if (bytes.compare(0, 6, "\xC3\xAF\xC2\xBB\xC2\xBF") == 0)
        return "a charset error: the file starts with a UTF-8 byte order mark encoded twice (C3 AF C2 BB C2 BF), "
               "so it was read as Windows-1252 or Latin-1 and saved as UTF-8 again; every non-ASCII character in it "
               "is garbled the same way";
    return std::string();
}

bool IsUtf16LeWithMark(std::string_view bytes) { return bytes.substr(0, 2) == "\xFF\xFE"; }

// The input must start with the mark, as IsUtf16LeWithMark tells: the mark is skipped unchecked,
// and the reserve counts one unit less for it.
bool Utf16LeInputToUtf8(std::string_view bytes, std::string* pUtf8, std::string* pReason) {
    if (bytes.size() % 2 != 0) {
        *pReason = "UTF-16LE text that ends inside a unit (an odd number of bytes)";
        return false;
    }
    Units units;
    units.reserve(bytes.size() / 2 - 1);
    for (size_t i = 2; i < bytes.size(); i += 2)
        units.push_back(static_cast<SLWCHAR>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    if (!ExchangeUtf8(units, pUtf8, pReason)) {
        *pReason = "UTF-16LE text that " + *pReason;
        return false;
    }
    return true;
}

bool IndexedStrings::Add(const std::string& index, size_t line, UnitsView text, Problems* pProblems) {
    uint32_t value = 0;
    std::string reason;
    if (!ParseIndex(index, &value, &reason)) {
        pProblems->push_back({line, reason});
        return false;
    }
    return Add(value, line, text, pProblems);
}

// While indices come as 0, 1, 2 and so on, an entry's position is its index and no map is needed.
// The first index that breaks the run, such as 3 after 0 and 1, puts the earlier entries into
// m_positions, and from then on each index is looked up there.
bool IndexedStrings::Add(uint32_t index, size_t line, UnitsView text, Problems* pProblems) {
    if (m_inOrder && index == m_entries.size()) {
        m_entries.push_back({index, line, m_text.size(), text.size()});
        m_text += text;
        return true;
    }
    if (m_inOrder) {
        m_inOrder = false;
        for (size_t i = 0; i < m_entries.size(); ++i) m_positions.emplace(m_entries[i].index, i);
    }
    // emplace leaves an index already there alone and returns its entry, which gives the first
    // line. The text is appended only after this check, so a refused duplicate leaves nothing in
    // m_text.
    const auto inserted = m_positions.emplace(index, m_entries.size());
    if (!inserted.second) {
        const size_t first = m_entries[inserted.first->second].line;
        pProblems->push_back({line, "index " + std::to_string(index) + " comes twice" +
                                        (first != 0 ? " (first on line " + std::to_string(first) + ")" : "")});
        return false;
    }
    m_entries.push_back({index, line, m_text.size(), text.size()});
    m_text += text;
    return true;
}

bool IndexedStrings::Finish(Strings* pStrings, Problems* pProblems) {
    if (!m_inOrder) {
        // Only the entries move; their start offsets still point at the right text in m_text.
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return a.index < b.index; });
        for (size_t i = 0; i < m_entries.size(); ++i) {
            // Add let no index in twice, so after sorting the first mismatch is a gap: with 0, 1,
            // 3, position 2 holds 3 and index 2 is reported. Later gaps are not, and *pStrings is
            // still untouched.
            if (m_entries[i].index != i) {
                pProblems->push_back({0, "no entry for index " + std::to_string(i) + " (the next is " +
                                             std::to_string(m_entries[i].index) + ", on line " +
                                             std::to_string(m_entries[i].line) + ")"});
                return false;
            }
        }
    }
    pStrings->clear();
    pStrings->reserve(m_entries.size());
    for (const Entry& entry : m_entries) pStrings->emplace_back(m_text, entry.start, entry.length);
    // Swapping with an empty object gives the memory back at once, where clear() may keep the
    // capacity.
    std::vector<Entry>().swap(m_entries);
    Units().swap(m_text);
    return true;
}

}  // namespace strtable
