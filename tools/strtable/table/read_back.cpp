#include "table/read_back.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "system/system.h"
#include "table/diagnosis.h"
#include "text/invisible.h"
#include "text/round_trip.h"
#include "text/utf.h"

namespace strtable {

namespace {

// The strings after a zero unit, counted as the library would split them, a few kept to show.
class Dropped {
public:
    void Add(SLWCHAR unit) {
        if (stringloader::format::EndsString(unit)) {
            End();
            return;
        }
        if (!m_inString) ++m_count;
        m_inString = true;
        if (m_count <= kShown) m_current.push_back(unit);
    }
    void End() {
        if (m_inString && m_count <= kShown) m_shown += " \"" + DisplayText(m_current) + "\"";
        m_current.clear();
        m_inString = false;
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
    size_t offset = 0;        // of chunk[0] in the file
    size_t zeroAt = 0;        // offset of the first zero unit, 0 while none
    int pendingLow = -1;      // the first byte of a unit split between chunks
    uint8_t last = 0;
    Dropped dropped;
    bool isTable = true;
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
        if (n == 0) break;
        for (size_t i = 0; i < n; ++i) {
            const size_t at = offset + i;
            const uint8_t byte = chunk[i] ^ key;
            last = byte;
            if (at < 2) {
                isTable = isTable && byte == (at == 0 ? kMarkLow : kMarkHigh);
                continue;
            }
            if (!isTable) break;
            if (at % 2 == 0) {
                pendingLow = byte;
                continue;
            }
            const SLWCHAR unit = static_cast<SLWCHAR>(pendingLow | (byte << 8));
            pendingLow = -1;
            if (zeroAt != 0)
                dropped.Add(unit);
            else if (unit == 0)
                zeroAt = at - 1;
        }
        offset += n;
        if (!isTable) break;
    }
    std::fclose(in);
    if (!isTable || offset <= 3) return result;  // the load reports what is wrong
    if (zeroAt != 0) {
        dropped.End();
        result.problem = ZeroUnitProblem(zeroAt, offset - zeroAt - 2);
        result.change = dropped.Words();
    } else if (offset % 2 != 0) {
        result.problem = OddCountProblem(offset);
        result.change = "saves the last byte as the whole unit " + HexCodePoint(last);
    }
    return result;
}

}  // namespace strtable
