// Replacing a table's strings, from an array of strings or from one array of units: the new
// strings go into a loader of their own, which takes the table's place only when every string
// was copied, so out of memory the table keeps its strings.
#include "StringLoader.h"
#include "names.h"
#include "stringloader_c.h"
#include "packed_strings.h"
#include "table_registry.h"

using namespace stringloader;

namespace stringloader {
namespace c_api {
namespace {

// Visits the strings of an array of pointers.
struct SPointerStrings {
    const sl_unit* const* m_ppStrings;
    uint32_t m_nCount;

    template <class FnVisit>
    bool VisitAll(FnVisit&& visit) const {
        for (uint32_t i = 0; i < m_nCount; ++i) {
            bool bReadsBack = false;
            const sl_unit* const pZero = ScanString(m_ppStrings[i], &bReadsBack);
            if (!visit(i, m_ppStrings[i], static_cast<uint32_t>(pZero - m_ppStrings[i]), bReadsBack)) return false;
        }
        return true;
    }
};

template <class Strings>
int ReplaceStrings(sl_table* pTable, const Strings& strings, uint32_t* pIndex) {
    const int checked = CheckStrings(strings, pIndex, nullptr);
    if (checked != SL_OK) return checked;
    CTableLoader* pLoader = CTableLoader::Create(pTable->m_pLoader->GetFileName());
    if (pLoader == nullptr) return SL_NO_MEMORY;
    const bool bCopied = strings.VisitAll([pLoader](uint32_t, const sl_unit* pUnits, uint32_t nLength, bool) {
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
    if (!IsOpen(table) || CheckPacked(units, length) != SL_OK) return SL_INVALID_ARGUMENT;
    return ReplaceStrings(table, SPackedStrings{units, length}, index);
}

}  // extern "C"
