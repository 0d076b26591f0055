/*
 * Reads a JSON array of strings into a table of UTF-16 strings in one forward pass. The reader
 * keeps a single position in the text, which its methods move on as they accept characters, so
 * they must run in the order of the grammar. The first mismatch ends the parse with false, and
 * strings completed before it stay in the table.
 */
#include "json_strings.h"

#include <cstdlib>

#include <utf8.h>

namespace {

class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    // The empty array is settled before the loop, so after a comma a string must follow: ["a",] is
    // refused.
    bool Array(Table* pStrings) {
        Space();
        if (!Take('[')) return false;
        Space();
        if (Take(']')) return End();
        for (;;) {
            U16 s;
            Space();
            if (!String(&s)) return false;
            pStrings->push_back(s);
            Space();
            if (Take(']')) return End();
            if (!Take(',')) return false;
        }
    }

private:
    bool End() {
        Space();
        return m_i == m_text.size();
    }
    void Space() {
        while (m_i < m_text.size() && (m_text[m_i] == ' ' || m_text[m_i] == '\n' || m_text[m_i] == '\t' || m_text[m_i] == '\r'))
            ++m_i;
    }
    bool Take(char c) {
        if (m_i >= m_text.size() || m_text[m_i] != c) return false;
        ++m_i;
        return true;
    }
    bool String(U16* pOut) {
        if (!Take('"')) return false;
        std::string raw;  // UTF-8 between escapes
        // Checks the collected bytes before converting them, as utf8to16 throws on invalid input,
        // then empties the buffer so that no stretch is appended twice.
        auto flush = [&] {
            if (!utf8::is_valid(raw.begin(), raw.end())) return false;
            utf8::utf8to16(raw.begin(), raw.end(), std::back_inserter(*pOut));
            raw.clear();
            return true;
        };
        while (m_i < m_text.size()) {
            const char c = m_text[m_i++];
            if (c == '"') return flush();
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                raw.push_back(c);
                continue;
            }
            // Text before the escape must go out first to keep the order.
            if (!flush() || m_i >= m_text.size()) return false;
            const char e = m_text[m_i++];
            switch (e) {
                case '"': pOut->push_back('"'); break;
                case '\\': pOut->push_back('\\'); break;
                case '/': pOut->push_back('/'); break;
                case 'b': pOut->push_back('\b'); break;
                case 'f': pOut->push_back('\f'); break;
                case 'n': pOut->push_back('\n'); break;
                case 'r': pOut->push_back('\r'); break;
                case 't': pOut->push_back('\t'); break;
                case 'u': {
                    if (m_i + 4 > m_text.size()) return false;
                    const std::string hex = m_text.substr(m_i, 4);
                    char* end = nullptr;
                    const unsigned long unit = std::strtoul(hex.c_str(), &end, 16);
                    if (end != hex.c_str() + 4) return false;
                    pOut->push_back(static_cast<SLWCHAR>(unit));
                    m_i += 4;
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    const std::string& m_text;
    size_t m_i = 0;
};

}  // namespace

bool ParseJsonStrings(const std::string& json, Table* pStrings) {
    pStrings->clear();
    return Reader(json).Array(pStrings);
}
