// Replacing a table's strings, from an array of strings or from one array of units: the new
// strings go into a loader of their own, which takes the table's place only when every string
// was copied, so out of memory the table keeps its strings.
#include "StringLoader.h"
#include "names.h"
#include "stringloader_c.h"
#include "table_format.h"
#include "table_registry.h"

using namespace stringloader;

namespace stringloader {
namespace c_api {
namespace {

// A string that reads back as given: not empty, no separator.
bool ReadsBack(const sl_unit* pUnits, uint32_t nLength) {
    if (nLength == 0) return false;
    for (uint32_t i = 0; i < nLength; ++i) {
        if (format::IsSeparator(pUnits[i])) return false;
    }
    return true;
}

// Visits the strings of an array of pointers.
struct SPointerStrings {
    const sl_unit* const* m_ppStrings;
    uint32_t m_nCount;

    template <class FnVisit>
    bool VisitAll(FnVisit&& visit) const {
        for (uint32_t i = 0; i < m_nCount; ++i) {
            if (!visit(i, m_ppStrings[i], LengthOf(m_ppStrings[i]))) return false;
        }
        return true;
    }
};

// Visits the strings of units that each end with a zero unit.
struct SPackedStrings {
    const sl_unit* m_pUnits;
    uint32_t m_nLength;

    template <class FnVisit>
    bool VisitAll(FnVisit&& visit) const {
        uint32_t nIndex = 0;
        for (uint32_t i = 0; i < m_nLength; ++nIndex) {
            uint32_t j = i;
            while (m_pUnits[j] != 0) ++j;
            if (!visit(nIndex, m_pUnits + i, j - i)) return false;
            i = j + 1;
        }
        return true;
    }
};

template <class Strings>
int ReplaceStrings(sl_table* pTable, const Strings& strings, uint32_t* pIndex) {
    uint32_t nBad = 0;
    uint32_t nCount = 0;
    const bool bAllReadBack = strings.VisitAll([&](uint32_t nIndex, const sl_unit* pUnits, uint32_t nLength) {
        nBad = nIndex;
        ++nCount;
        return ReadsBack(pUnits, nLength);
    });
    if (!bAllReadBack || nCount == 0) {
        if (pIndex != nullptr) *pIndex = nCount == 0 ? 0 : nBad;
        return SL_INVALID_STRING;
    }
    CTableLoader* pLoader = CTableLoader::Create(pTable->m_pLoader->GetFileName());
    if (pLoader == nullptr) return SL_NO_MEMORY;
    const bool bCopied = strings.VisitAll([pLoader](uint32_t, const sl_unit* pUnits, uint32_t nLength) {
        return pLoader->Append(reinterpret_cast<const SLWCHAR*>(pUnits), nLength);
    });
    if (!bCopied) {
        delete pLoader;
        return SL_NO_MEMORY;
    }
    delete pTable->m_pLoader;
    pTable->m_pLoader = pLoader;
    return SL_OK;
}

}  // namespace
}  // namespace c_api
}  // namespace stringloader

using namespace stringloader::c_api;

extern "C" {

int SL_CALL sl_replace(sl_table* table, const sl_unit* const* strings, uint32_t count) {
    if (!IsOpen(table) || (strings == nullptr && count != 0)) return SL_INVALID_ARGUMENT;
    for (uint32_t i = 0; i < count; ++i) {
        if (strings[i] == nullptr) return SL_INVALID_ARGUMENT;
    }
    return ReplaceStrings(table, SPointerStrings{strings, count}, nullptr);
}

int SL_CALL sl_replace_all(sl_table* table, const sl_unit* units, uint32_t length, uint32_t* index) {
    if (!IsOpen(table) || (units == nullptr && length != 0)) return SL_INVALID_ARGUMENT;
    if (length != 0 && units[length - 1] != 0) return SL_INVALID_ARGUMENT;
    return ReplaceStrings(table, SPackedStrings{units, length}, index);
}

}  // extern "C"
