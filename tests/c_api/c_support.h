// What the C interface's tests share: its strings, tables a scope owns.
#ifndef STRINGLOADER_C_SUPPORT_H
#define STRINGLOADER_C_SUPPORT_H

#include <string>
#include <vector>

#include "stringloader_c.h"
#include "temp_directory.h"

typedef std::basic_string<sl_unit> SlString;

// Copies unit by unit, so a string of another unit type of the same width keeps its values.
template <class Unit>
SlString Sl(const std::basic_string<Unit>& units) {
    return SlString(units.begin(), units.end());
}
inline SlString Sl(const char16_t* pUnits) { return Sl(std::u16string(pUnits)); }
inline SlString SlName(const CTempDirectory& directory, const std::string& relative) {
    return Sl(directory.Name(relative));
}

// A table closed with the scope.
class CTable {
public:
    CTable() : m_p(nullptr) {}
    ~CTable() { sl_close(m_p); }
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;
    // Closes the table held so far, so one CTable can be passed to several calls in turn. Merely
    // taking its address therefore empties it.
    sl_table** operator&() {
        sl_close(m_p);
        m_p = nullptr;
        return &m_p;
    }
    sl_table* Get() const { return m_p; }

private:
    sl_table* m_p;
};

inline std::vector<SlString> StringsOf(const sl_table* pTable) {
    std::vector<SlString> out;
    for (uint32_t i = 0; i < sl_count(pTable); ++i) {
        // A length no test string has, so a call that leaves it unset is noticed.
        uint32_t nLength = 0xFFFFFFFFu;
        const sl_unit* p = sl_get(pTable, i, &nLength);
        out.push_back(p == nullptr ? SlString() : SlString(p));
        // The string was read up to its terminator; a reported length that disagrees adds a
        // marker, and the caller's comparison fails.
        if (p != nullptr && nLength != out.back().size()) out.back() += Sl(u"<wrong length>");
    }
    return out;
}

inline int Replace(sl_table* pTable, const std::vector<SlString>& strings) {
    std::vector<const sl_unit*> pointers;
    // The pointers borrow from strings, which outlives the call.
    for (const SlString& s : strings) pointers.push_back(s.c_str());
    return sl_replace(pTable, pointers.data(), static_cast<uint32_t>(pointers.size()));
}

// The result's name, so that a failure reads "SL_NOT_FOUND" rather than 1.
inline std::string ResultName(int result) {
    const char* pName = sl_result_name(result);
    return pName != nullptr ? pName : "result " + std::to_string(result);
}

// Clears the default directory around a test.
struct SlDirectoryReset {
    // Cleared on both sides, so a test neither inherits a directory nor leaves one behind, even
    // when an assertion ends it early.
    SlDirectoryReset() { sl_set_default_directory(nullptr); }
    ~SlDirectoryReset() { sl_set_default_directory(nullptr); }
};

#endif
