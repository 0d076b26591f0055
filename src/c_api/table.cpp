// Opening, reading, saving and closing a table: one loader in a registered table.
#include <new>

#include "StringLoader.h"
#include "memory/allocation.h"
#include "names.h"
#include "platform/host_error.h"
#include "stringloader_c.h"
#include "table_registry.h"

using namespace stringloader;

namespace stringloader {
namespace c_api {
namespace {

// Tests nameResult first because aName may be uninitialised when the copy failed. After
// ClaimTable, each failing step gives the table back through ReleaseTable, and ppTable is written
// only on success.
int OpenTable(int nameResult, const Name& aName, bool bLoad, sl_table** ppTable) {
    if (nameResult != SL_OK) return nameResult;
    const int pathResult = CheckComposedPath(aName);
    if (pathResult != SL_OK) return pathResult;
    sl_table* pTable = ClaimTable();
    if (pTable == nullptr) return SL_NO_MEMORY;
    pTable->m_pLoader = CTableLoader::Create(aName);
    if (pTable->m_pLoader == nullptr) {
        ReleaseTable(pTable);
        return SL_NO_MEMORY;
    }
    if (bLoad) {
        // A stale error from an earlier call could otherwise be taken for the cause of this load's
        // failure.
        platform::ClearHostError();
        if (pTable->m_pLoader->Load(1) == 0) {
            // Read whole without a failing step: the bytes are no table.
            const int result = ResultOfFailure(SL_NOT_A_TABLE);
            // The result is fetched before this call, as freeing the loader could change the
            // platform's last error.
            ReleaseTable(pTable);
            return result;
        }
    }
    // Comes last, so a table whose load failed is never published.
    PublishTable(pTable);
    *ppTable = pTable;
    return SL_OK;
}

// Nulls the caller's pointer before the name is looked at, so every later failure leaves it null.
int OpenTable(const sl_unit* pName, bool bLoad, sl_table** ppTable) {
    if (ppTable == nullptr) return SL_INVALID_ARGUMENT;
    *ppTable = nullptr;
    Name aName;
    return OpenTable(CopyTableName(pName, aName), aName, bLoad, ppTable);
}

int OpenTableUtf8(const char* pName, bool bLoad, sl_table** ppTable) {
    if (ppTable == nullptr) return SL_INVALID_ARGUMENT;
    *ppTable = nullptr;
    // CopyNameFromUtf8 reads through its pointer at once, so null is refused here; the composed
    // path is left for the shared OpenTable to check.
    if (pName == nullptr) return SL_INVALID_ARGUMENT;
    Name aName;
    return OpenTable(CopyNameFromUtf8(pName, aName), aName, bLoad, ppTable);
}

}  // namespace
}  // namespace c_api
}  // namespace stringloader

using namespace stringloader::c_api;

extern "C" {

int SL_CALL sl_open(const sl_unit* name, sl_table** table) { return OpenTable(name, true, table); }

int SL_CALL sl_open_utf8(const char* name, sl_table** table) { return OpenTableUtf8(name, true, table); }

int SL_CALL sl_create(const sl_unit* name, sl_table** table) { return OpenTable(name, false, table); }

int SL_CALL sl_create_utf8(const char* name, sl_table** table) { return OpenTableUtf8(name, false, table); }

uint32_t SL_CALL sl_count(const sl_table* table) {
    return IsOpen(table) ? table->m_pLoader->GetStringCount() : 0;
}

const sl_unit* SL_CALL sl_get(const sl_table* table, uint32_t index, uint32_t* length) {
    const SLWCHAR* pString = IsOpen(table) ? table->m_pLoader->GetAt(index) : nullptr;
    const sl_unit* pUnits = reinterpret_cast<const sl_unit*>(pString);
    // Counted up to the terminator on each call, so the cost grows with the string; a caller that
    // passes null for length avoids it.
    if (length != nullptr) *length = pUnits == nullptr ? 0 : LengthOf(pUnits);
    return pUnits;
}

uint32_t SL_CALL sl_text_stop(const sl_table* table) {
    return IsOpen(table) ? table->m_pLoader->GetTextStop() : 0;
}

int SL_CALL sl_save(sl_table* table) {
    if (!IsOpen(table) || table->m_pLoader->GetStringCount() == 0) return SL_INVALID_ARGUMENT;
    platform::ClearHostError();
    // Save hands back its argument on success, so that must be non-zero to differ from the 0 of a
    // failure.
    if (table->m_pLoader->Save(1) != 0) return SL_OK;
    return ResultOfFailure(SL_IO_ERROR);
}

void SL_CALL sl_close(sl_table* table) {
    if (TakeForClosing(table)) ReleaseTable(table);
}

}  // extern "C"
