// Every string of a table in one array: one call for a host whose calls cost more than a copy.
#include <cstring>

#include "StringLoader.h"
#include "memory/allocation.h"
#include "stringloader_c.h"
#include "table_registry.h"

using namespace stringloader;

namespace stringloader {
namespace c_api {
namespace {

struct SPacking {
    uint64_t m_nUnits;
    sl_unit* m_pOut;
};

// A list element that holds nothing counts as an empty string.
uint32_t LengthOf(const CFixedString* pElement) {
    return pElement == nullptr || pElement->m_pString == nullptr ? 0 : pElement->m_nLength;
}

}  // namespace
}  // namespace c_api
}  // namespace stringloader

using namespace stringloader::c_api;

extern "C" {

int SL_CALL sl_get_all(const sl_table* table, sl_unit** units, uint32_t* length) {
    if (units != nullptr) *units = nullptr;
    if (length != nullptr) *length = 0;
    if (!IsOpen(table) || units == nullptr || length == nullptr) return SL_INVALID_ARGUMENT;
    const CStringList* pList = table->m_pLoader->GetStringList();
    SPacking packing = {0, nullptr};
    pList->VisitAll(
        [](const CFixedString* pElement, void* pContext) {
            static_cast<SPacking*>(pContext)->m_nUnits += static_cast<uint64_t>(LengthOf(pElement)) + 1;
        },
        &packing);
    if (packing.m_nUnits == 0) return SL_OK;
    if (packing.m_nUnits > 0xFFFFFFFFu) return SL_TOO_LARGE;
    // Bytes, as a loaded file's buffer is: sl_free frees either.
    uint8_t* const pBytes = memory::NewArray<uint8_t>(2 * static_cast<size_t>(packing.m_nUnits));
    sl_unit* const pOut = reinterpret_cast<sl_unit*>(pBytes);
    if (pBytes == nullptr) return SL_NO_MEMORY;
    packing.m_pOut = pOut;
    pList->VisitAll(
        [](const CFixedString* pElement, void* pContext) {
            SPacking& packing = *static_cast<SPacking*>(pContext);
            const uint32_t nLength = LengthOf(pElement);
            if (nLength != 0) std::memcpy(packing.m_pOut, pElement->m_pString, static_cast<size_t>(nLength) * sizeof(sl_unit));
            packing.m_pOut += nLength;
            *packing.m_pOut++ = 0;
        },
        &packing);
    *units = pOut;
    *length = static_cast<uint32_t>(packing.m_nUnits);
    return SL_OK;
}

void SL_CALL sl_free(sl_unit* units) { delete[] reinterpret_cast<uint8_t*>(units); }

}  // extern "C"
