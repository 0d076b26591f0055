#include "exchange/json_plain_array.h"

#include <cstdlib>
#include <limits>
#include <new>

#include <rapidjson/encodings.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "text/round_trip.h"

namespace strtable {

namespace {

// RapidJSON takes every allocation for granted: a failed one ends the reading instead.
struct CheckedAllocator {
    [[maybe_unused]] static const bool kNeedFree = true;  // of the allocator concept; the reader never asks
    void* Malloc(size_t size) { return size == 0 ? nullptr : Checked(std::malloc(size)); }
    void* Realloc(void* pOld, size_t, size_t size) {
        if (size != 0) return Checked(std::realloc(pOld, size));
        std::free(pOld);
        return nullptr;
    }
    static void Free(void* p) { std::free(p); }

private:
    static void* Checked(void* p) {
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
};

// RapidJSON's events, its strings already decoded to UTF-16. Any event but the top array's
// strings stops the reading, so its recursion never goes deeper than one array in another.
class PlainStrings : public rapidjson::BaseReaderHandler<rapidjson::UTF16<SLWCHAR>, PlainStrings> {
public:
    explicit PlainStrings(const StringTaker& take) : m_take(take) {}

    bool Default() { return false; }
    bool StartArray() { return m_depth++ == 0; }
    bool EndArray(rapidjson::SizeType) {
        --m_depth;
        return true;
    }
    bool String(const SLWCHAR* pUnits, rapidjson::SizeType length, bool) {
        const UnitsView text(pUnits, length);
        if (m_depth != 1 || !RoundTripProblem(text).empty()) return false;
        if (!m_take(text)) {
            m_full = true;
            return false;
        }
        ++m_taken;
        return true;
    }

    size_t Taken() const { return m_taken; }
    bool Full() const { return m_full; }

private:
    const StringTaker& m_take;
    size_t m_taken = 0;
    int m_depth = 0;
    bool m_full = false;
};

// True when the whole input was the array.
bool Parse(std::string_view bytes, PlainStrings* pStrings) {
    // A zero byte reads as the end of the input: the careful reading words what follows it.
    rapidjson::MemoryStream stream(bytes.data(), bytes.size());
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF16<SLWCHAR>, CheckedAllocator> reader;
    return !reader.Parse<rapidjson::kParseDefaultFlags>(stream, *pStrings).IsError() &&
           stream.Tell() == bytes.size();
}

}  // namespace

PlainArrayRead ReadPlainArray(std::string_view bytes, const StringTaker& take, size_t* pTaken) {
    // As nlohmann's reader does, a UTF-8 byte order mark at the start is passed over.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // RapidJSON counts a string's units in 32 bits; a string has no more units than bytes.
    if (bytes.size() >= std::numeric_limits<rapidjson::SizeType>::max()) {
        *pTaken = 0;
        return PlainArrayRead::kStopped;
    }
    PlainStrings strings(take);
    bool read = false;
    try {
        read = Parse(bytes, &strings);
    } catch (const std::bad_alloc&) {
        *pTaken = strings.Taken();
        return PlainArrayRead::kFull;
    }
    *pTaken = strings.Taken();
    return strings.Full() ? PlainArrayRead::kFull : read ? PlainArrayRead::kRead : PlainArrayRead::kStopped;
}

}  // namespace strtable
