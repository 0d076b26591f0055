#include "table/read_back.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "system/system.h"
#include "table/diagnosis.h"
#include "text/invisible.h"
#include "text/round_trip.h"
#include "text/utf.h"
#include "text_scan.h"

namespace strtable {

namespace {

// The strings after a zero unit, counted as the library would split them, a few kept to show.
// They arrive as the pieces the scan finds in each chunk of the file.
class Dropped {
public:
    // A piece that starts its chunk continues the string that ran to the end of the last one.
    void Add(UnitsView piece, bool startsChunk, bool endsChunk) {
        if (!startsChunk || !m_open) {
            End();
            ++m_count;
            m_inString = true;
        }
        if (m_count <= kShown) m_current.append(piece);
        m_open = endsChunk;
    }
    void End() {
        if (m_inString && m_count <= kShown) m_shown += " \"" + DisplayText(m_current) + "\"";
        m_current.clear();
        m_inString = false;
        m_open = false;
    }
    std::string Words() const {
        if (m_count == 0) return "drops no string, only the zero unit";
        std::string words = "drops the " + std::to_string(m_count) + (m_count == 1 ? " string" : " strings") +
                            " after it:" + m_shown;
        if (m_count > kShown) words += " and " + std::to_string(m_count - kShown) + " more";
        return words;
    }

private:
    static constexpr size_t kShown = 3;
    size_t m_count = 0;
    bool m_inString = false;
    bool m_open = false;  // the last piece ran to the end of its chunk
    Units m_current;
    std::string m_shown;
};

}  // namespace

ReadBack CheckReadBack(const std::string& path, Form form) {
    ReadBack result;
    std::FILE* in = OpenFile(path, "rb");
    if (in == nullptr) return result;
    const uint8_t key = form == Form::Encoded ? kEncodedKey : 0;
    std::vector<uint8_t> chunk(1 << 16);
    Units units;              // the whole units that end in the chunk
    size_t offset = 0;        // of chunk[0] in the file
    size_t zeroAt = 0;        // offset of the first zero unit, 0 while none
    int pendingLow = -1;      // the first byte of a unit split between chunks
    uint8_t last = 0;
    Dropped dropped;
    bool isTable = true;
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
        if (n == 0) break;
        units.clear();
        for (size_t i = 0; i < n && isTable; ++i) {
            const size_t at = offset + i;
            const uint8_t byte = chunk[i] ^ key;
            last = byte;
            if (at < 2) {
                isTable = byte == (at == 0 ? kMarkLow : kMarkHigh);
            } else if (at % 2 == 0) {
                pendingLow = byte;
            } else {
                units.push_back(static_cast<SLWCHAR>(pendingLow | (byte << 8)));
                pendingLow = -1;
            }
        }
        const size_t textBefore = offset < 2 ? 0 : (offset - 2) / 2;  // units of earlier chunks
        offset += n;
        if (!isTable) break;
        const UnitOf unitAt{units};  // valid until the next chunk
        size_t i = 0;
        if (zeroAt == 0) {
            const size_t textEnd = format::ScanStrings(unitAt, i, units.size(), [](size_t, size_t, bool) { return true; });
            if (textEnd == units.size()) continue;
            zeroAt = 2 + 2 * (textBefore + textEnd);
            i = textEnd + 1;
        } else if (!units.empty() && format::EndsString(unitAt(0))) {
            dropped.End();
        }
        // Past the first zero, each zero unit ends a string as a separator does.
        while (i < units.size()) {
            i = 1 + format::ScanStrings(unitAt, i, units.size(), [&](size_t first, size_t end, bool) {
                    dropped.Add(UnitsView(units).substr(first, end - first), first == 0, end == units.size());
                    return true;
                });
        }
    }
    std::fclose(in);
    if (!isTable || offset <= 3) return result;  // the load reports what is wrong
    if (zeroAt != 0) {
        dropped.End();
        result.problem = ZeroUnitProblem(zeroAt, offset - zeroAt - 2);
        result.change = dropped.Words();
    } else if (offset % 2 != 0) {
        result.problem = OddCountProblem(offset);
        result.change = "saves the last byte as the whole unit " + HexCodePoint(format::OddLastUnit(last));
    }
    return result;
}

}  // namespace strtable
