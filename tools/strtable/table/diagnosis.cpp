#include "table/diagnosis.h"

#include <cstdio>
#include <utility>

#include <utf8.h>

#include "text_scan.h"
#include "table/names.h"
#include "text/invisible.h"
#include "text/round_trip.h"
#include "text/words.h"

namespace strtable {

namespace {

std::string HexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

std::string FirstBytes(const Bytes& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < 2; ++i) out += (i ? " " : "") + HexByte(bytes[i]);
    return out;
}

std::string At(size_t offset) { return "at byte " + std::to_string(offset); }

// The key k for which the first two bytes are the mark under XOR with k; -1 when there is none.
int KeyOfMark(const Bytes& bytes) {
    if (bytes.size() < 2) return -1;
    const int key = bytes[0] ^ kMarkLow;
    return (bytes[1] ^ kMarkHigh) == key ? key : -1;
}

// A byte order mark other than UTF-16LE's at the start, named; empty when there is none.
std::string OtherMark(const Bytes& bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return "a UTF-8 byte order mark (EF BB BF)";
    if (bytes.size() >= 2 && bytes[0] == kMarkHigh && bytes[1] == kMarkLow)
        return "a big-endian UTF-16 byte order mark (FE FF)";
    return std::string();
}

// What text without a mark looks like, as a hint.
std::string GuessEncoding(const Bytes& bytes) {
    size_t lowZero = 0, highZero = 0, pairs = bytes.size() / 2;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] != 0 && bytes[i + 1] == 0) ++highZero;
        if (bytes[i] == 0 && bytes[i + 1] != 0) ++lowZero;
    }
    if (pairs > 0 && highZero * 2 >= pairs) return "; it looks like UTF-16LE text without a mark";
    if (pairs > 0 && lowZero * 2 >= pairs) return "; it looks like big-endian UTF-16 text without a mark";
    bool zeroByte = false;
    for (uint8_t b : bytes) zeroByte = zeroByte || b == 0;
    if (!zeroByte && utf8::is_valid(bytes.begin(), bytes.end())) return "; it looks like UTF-8 text";
    return std::string();
}

std::string KeyText(int key) { return "0x" + HexByte(static_cast<unsigned>(key)); }

// Whether the file reads as a table saved with this key. Two bytes alone match by chance in
// ordinary text ("hi" under 0x97), so the rest must decode to sound text too (a few control
// characters allowed, a zero unit not), and then show a CR LF between strings, or mostly one
// script (one high byte), or not be valid UTF-8 at all.
bool LooksEncodedWith(const Bytes& raw, int key) {
    if (key <= 0 || raw.size() < 4 || raw.size() % 2 != 0) return false;
    Units text;
    for (size_t i = 2; i < raw.size(); i += 2)
        text.push_back(static_cast<SLWCHAR>((raw[i] ^ key) | ((raw[i + 1] ^ key) << 8)));
    bool separator = false;
    size_t highBytes[256] = {};
    size_t controls = 0;
    // By code point: the second half of a pair is no lone surrogate.
    for (size_t i = 0, length = 1; i < text.size(); i += length) {
        const uint16_t unit = static_cast<uint16_t>(text[i]);
        CodePointAt(text, i, &length);
        if (unit == 0) return false;
        if (unit < format::kSpace && !IsSeparator(unit) && ++controls * 4 > text.size()) return false;
        if ((unit >= 0xE000 && unit <= 0xF8FF) || unit >= 0xFFFE || IsLoneSurrogate(text, i)) return false;
        separator = separator || (unit == format::kCarriageReturn && i + 1 < text.size() && text[i + 1] == format::kLineFeed);
        ++highBytes[unit >> 8];
    }
    size_t most = 0;
    for (size_t count : highBytes) most = count > most ? count : most;
    return separator || (text.size() >= 2 && most * 10 >= text.size() * 6) || !utf8::is_valid(raw.begin(), raw.end());
}

// Why the start of the file is not the mark of the expected form.
std::string MarkProblem(const Bytes& raw, const Bytes& decoded, Form form, size_t* pOffset, bool* pOtherForm,
                        bool* pOtherKey) {
    *pOffset = 0;
    if (form == Form::Encoded && KeyOfMark(raw) == 0) {
        *pOffset = kNoOffset;
        *pOtherForm = true;
        return "a plain table named as an encoded one (names ending in .txt hold the plain form)";
    }
    const std::string rawMark = OtherMark(raw);
    if (!rawMark.empty()) {
        if (form == Form::Plain) return rawMark + " instead of the UTF-16LE mark FF FE, at byte 0";
        return rawMark + " at byte 0: a text file, not an encoded table";
    }
    const int key = KeyOfMark(raw);
    if (LooksEncodedWith(raw, key)) {
        *pOffset = kNoOffset;
        *pOtherForm = key == kEncodedKey;
        *pOtherKey = key != kEncodedKey;
        if (key == kEncodedKey)
            return "an encoded table named as a plain one (only names ending in .txt hold the plain form)";
        return "a table encoded with another key, " + KeyText(key) + " (this library's key is " +
               KeyText(kEncodedKey) + ")";
    }
    if (form == Form::Encoded) {
        const std::string decodedMark = OtherMark(decoded);
        if (!decodedMark.empty()) return "after decoding, " + decodedMark + " instead of the UTF-16LE mark FF FE";
    }
    if (raw.size() == 1) return "a single byte: too short for a byte order mark";
    std::string problem = "no byte order mark: the file starts with " + FirstBytes(raw);
    if (form == Form::Encoded) problem += ", which decodes to " + FirstBytes(decoded);
    return problem + " instead of FF FE" + GuessEncoding(raw);
}

// Problems in the text after a good mark: a zero unit, a lone surrogate, a half unit.
void FindTextProblem(UnitsView text, size_t byteCount, Diagnosis* pResult) {
    const size_t textEnd =
        format::ScanStrings(UnitOf{text}, size_t{0}, text.size(), [](size_t, size_t, bool) { return true; });
    size_t lone = 0;
    for (size_t i = 0; i < textEnd; ++i) {
        const uint16_t unit = static_cast<uint16_t>(text[i]);
        if (!IsSurrogate(unit)) continue;
        if (IsLoneSurrogate(text, i)) {
            const size_t offset = 2 + 2 * i;
            const std::string problem =
                "a lone surrogate (" + HexCodePoint(unit) + ") " + At(offset) + ": not valid UTF-16";
            if (lone == 0) {
                pResult->problem = problem;
                pResult->offset = offset;
            } else if (lone < kShownLoneSurrogates) {
                pResult->further.push_back({offset, problem});
            } else {
                ++pResult->unshown;
            }
            ++lone;
            continue;
        }
        ++i;  // the trail of the pair
    }
    if (lone > 0) {
        pResult->onlySurrogates = textEnd == text.size() && byteCount % 2 == 0;
        return;
    }
    if (textEnd < text.size()) {
        const size_t offset = pResult->offset = 2 + 2 * textEnd;
        pResult->problem = ZeroUnitProblem(offset, byteCount - offset - 2);
        return;
    }
    pResult->offset = byteCount - 1;
    if (byteCount % 2 != 0) {
        pResult->problem = OddCountProblem(byteCount);
        return;
    }
    pResult->offset = kNoOffset;
}

// For text with no zero unit, as FindTextProblem has found.
std::vector<InvisibleWarning> InvisibleWarnings(UnitsView text) {
    std::vector<InvisibleWarning> warnings;
    size_t index = 0;
    format::ScanStrings(UnitOf{text}, size_t{0}, text.size(), [&](size_t first, size_t end, bool) {
        for (size_t i = first; i < end; ++i) {
            // Pairs stand for no invisible character, and a lone surrogate is a problem of its own.
            const uint16_t unit = static_cast<uint16_t>(text[i]);
            if (IsSurrogate(unit) || !MaybeInvisible(unit)) continue;
            if (const char* what = InvisibleCharacter(text, i)) {
                size_t length = 0;
                const uint32_t cp = CodePointAt(text, i, &length);
                warnings.push_back({index, 2 + 2 * i, std::string(what) + " (" + HexCodePoint(cp) + ") " + At(2 + 2 * i)});
            }
        }
        ++index;
        return true;
    });
    return warnings;
}

}  // namespace

std::string ZeroUnitProblem(size_t offset, size_t bytesAfter) {
    std::string problem = "a zero unit " + At(offset) + " ends the text early";
    if (bytesAfter > 0) problem += ": the " + Counted(bytesAfter, "byte", "bytes") + " after it " + (bytesAfter == 1 ? "is" : "are") +
                              " ignored";
    return problem;
}

std::string OddCountProblem(size_t byteCount) {
    return "an odd byte count (" + std::to_string(byteCount) + " bytes): the last byte, " + At(byteCount - 1) +
           ", is half a unit";
}

Diagnosis DiagnoseBytes(Bytes decoded, Form form) {
    Diagnosis result;
    result.form = form;
    if (decoded.empty()) {
        result.problem = "empty file";
        return result;
    }
    if (form == Form::Encoded)
        for (uint8_t& b : decoded) b ^= kEncodedKey;
    if (decoded.size() < 2 || decoded[0] != kMarkLow || decoded[1] != kMarkHigh) {
        Bytes raw = decoded;
        if (form == Form::Encoded)
            for (uint8_t& b : raw) b ^= kEncodedKey;
        result.problem = MarkProblem(raw, decoded, form, &result.offset, &result.otherForm, &result.otherKey);
        return result;
    }
    if (decoded.size() == 2) {
        result.problem = "a byte order mark and no text";
        return result;
    }
    if (decoded.size() == 3) {
        result.problem = "a byte order mark and one stray byte at byte 2: no whole text unit";
        result.offset = 2;
        return result;
    }
    Units text((decoded.size() - 2) / 2, 0);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<SLWCHAR>(decoded[2 + 2 * i] | (decoded[3 + 2 * i] << 8));
    const size_t byteCount = decoded.size();
    Bytes().swap(decoded);
    FindTextProblem(text, byteCount, &result);
    if (result.problem.empty()) result.warnings = InvisibleWarnings(text);
    return result;
}

Diagnosis DiagnoseFile(const std::string& name) {
    Diagnosis result;
    result.form = FormOfName(name);
    Units units;
    if (!NameToUnits(name, &units, &result.problem)) return result;
    result.problem = NameProblem(units);
    if (!result.problem.empty()) return result;
    const std::string path = NativePath(units);
    result = DiagnosePath(path, result.form);
    if (result.unreadable && path != name) result.problem += " (looked for " + path + ")";
    return result;
}

Diagnosis DiagnosePath(const std::string& path, Form form) {
    Diagnosis result;
    result.form = form;
    // A big table is read straight into units: the text is looked at in place.
    Units units;
    size_t byteCount = 0;
    if (ReadFileUnits(path, &units, &byteCount)) {
        const SLWCHAR key = static_cast<SLWCHAR>(form == Form::Encoded ? kEncodedKey * 0x0101 : 0);
        if (key != 0)
            for (SLWCHAR& unit : units) unit ^= key;
        if (byteCount >= 4 && units[0] == static_cast<SLWCHAR>(kMarkLow | (kMarkHigh << 8))) {
            const UnitsView text(units.data() + 1, (byteCount - 2) / 2);
            FindTextProblem(text, byteCount, &result);
            if (result.problem.empty()) result.warnings = InvisibleWarnings(text);
            return result;
        }
    }
    Bytes bytes;
    if (!ReadFileBytes(path, &bytes, &result.problem, kMaxFileBytes)) {
        result.unreadable = true;
        return result;
    }
    return DiagnoseBytes(std::move(bytes), form);
}

}  // namespace strtable
