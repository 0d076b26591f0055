// The table: one CStringLoader and the name it was made for.
#include <new>

#include "StringLoader.h"
#include "memory/allocation.h"
#include "names.h"
#include "platform/host_error.h"
#include "stringloader_c.h"

using namespace stringloader;

struct sl_table {
    CStringLoader* m_pLoader;
    CFixedString m_cName;  // a replace builds its list in a fresh loader of this name

    explicit sl_table(const SLWCHAR* pName) : m_pLoader(nullptr), m_cName(pName) {}
    ~sl_table() { CStringLoader::DestroyStringLoader(&m_pLoader); }
};

namespace stringloader {
namespace c_api {
namespace {

// The cause of a failed Load or Save, from the error it left; failureWithout when it left none.
int ResultOfFailure(int failureWithout) {
    const int result = platform::ResultFromHostError(platform::HostError());
    return result == SL_OK ? failureWithout : result;
}

int OpenTable(int nameResult, const Name& aName, bool bLoad, sl_table** ppTable) {
    if (nameResult != SL_OK) return nameResult;
    const int pathResult = CheckComposedPath(aName);
    if (pathResult != SL_OK) return pathResult;
    sl_table* pTable = memory::New<sl_table>(aName);
    if (pTable == nullptr || pTable->m_cName.m_pString == nullptr) {
        delete pTable;
        return SL_NO_MEMORY;
    }
    pTable->m_pLoader = CStringLoader::CreateStringLoader(aName);
    if (pTable->m_pLoader == nullptr) {
        delete pTable;
        return SL_NO_MEMORY;
    }
    if (bLoad) {
        platform::ClearHostError();
        if (pTable->m_pLoader->Load(1) == 0) {
            // Read whole without a failing step: the bytes are no table.
            const int result = ResultOfFailure(SL_NOT_A_TABLE);
            delete pTable;
            return result;
        }
    }
    *ppTable = pTable;
    return SL_OK;
}

int OpenTable(const sl_unit* pName, bool bLoad, sl_table** ppTable) {
    if (ppTable == nullptr) return SL_INVALID_ARGUMENT;
    *ppTable = nullptr;
    if (pName == nullptr) return SL_INVALID_ARGUMENT;
    Name aName;
    return OpenTable(CopyName(pName, aName), aName, bLoad, ppTable);
}

int OpenTableUtf8(const char* pName, bool bLoad, sl_table** ppTable) {
    if (ppTable == nullptr) return SL_INVALID_ARGUMENT;
    *ppTable = nullptr;
    if (pName == nullptr) return SL_INVALID_ARGUMENT;
    Name aName;
    return OpenTable(CopyNameFromUtf8(pName, aName), aName, bLoad, ppTable);
}

// A string that reads back as given: not empty, no separator (the terminator ends it).
bool ReadsBack(const sl_unit* pString) {
    if (pString[0] == 0) return false;
    for (const sl_unit* p = pString; *p != 0; ++p) {
        if (format::IsSeparator(*p)) return false;
    }
    return true;
}

// Null when out of memory.
CFixedString* CopyOfString(const sl_unit* pString) {
    const uint32_t nLength = LengthOf(pString);
    SLWCHAR* pUnits = memory::NewArray<SLWCHAR>(static_cast<size_t>(nLength) + 1);
    if (pUnits == nullptr) return nullptr;
    for (uint32_t i = 0; i <= nLength; ++i) pUnits[i] = static_cast<SLWCHAR>(pString[i]);
    CFixedString* pCopy = memory::New<CFixedString>(pUnits, nLength);
    delete[] pUnits;
    if (pCopy != nullptr && pCopy->m_pString == nullptr) {
        delete pCopy;
        return nullptr;
    }
    return pCopy;
}

// True when every element of the list holds a string.
bool IsWhole(const CStringList* pList, uint32_t nExpected) {
    if (pList == nullptr || pList->m_nCount != nExpected) return false;
    bool bWhole = true;
    pList->VisitAll(
        [](const CFixedString* pElement, void* pContext) {
            if (pElement == nullptr || pElement->m_pString == nullptr) *static_cast<bool*>(pContext) = false;
        },
        &bWhole);
    return bWhole;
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
    return table == nullptr ? 0 : table->m_pLoader->GetStringCount();
}

const sl_unit* SL_CALL sl_get(const sl_table* table, uint32_t index, uint32_t* length) {
    const SLWCHAR* pString = table == nullptr ? nullptr : table->m_pLoader->GetAt(index);
    const sl_unit* pUnits = reinterpret_cast<const sl_unit*>(pString);
    if (length != nullptr) *length = pUnits == nullptr ? 0 : LengthOf(pUnits);
    return pUnits;
}

int SL_CALL sl_replace(sl_table* table, const sl_unit* const* strings, uint32_t count) {
    if (table == nullptr || (strings == nullptr && count != 0)) return SL_INVALID_ARGUMENT;
    if (count == 0) return SL_INVALID_STRING;
    for (uint32_t i = 0; i < count; ++i) {
        if (strings[i] == nullptr) return SL_INVALID_ARGUMENT;
        if (!ReadsBack(strings[i])) return SL_INVALID_STRING;
    }

    CStringList list;
    if (list.m_pChain == nullptr) return SL_NO_MEMORY;
    for (uint32_t i = 0; i < count; ++i) {
        CFixedString* pCopy = CopyOfString(strings[i]);
        if (pCopy == nullptr) return SL_NO_MEMORY;
        if (!list.Insert(pCopy, POSITION_END)) {
            delete pCopy;
            return SL_NO_MEMORY;
        }
    }
    // The new list goes into a loader of its own, which takes the table's place only when every
    // string was copied: out of memory, the table keeps its strings.
    CStringLoader* pLoader = CStringLoader::CreateStringLoader(table->m_cName.m_pString);
    if (pLoader == nullptr) return SL_NO_MEMORY;
    pLoader->SetStringList(&list);
    if (!IsWhole(pLoader->GetStringList(), count)) {
        CStringLoader::DestroyStringLoader(&pLoader);
        return SL_NO_MEMORY;
    }
    CStringLoader::DestroyStringLoader(&table->m_pLoader);
    table->m_pLoader = pLoader;
    return SL_OK;
}

int SL_CALL sl_save(sl_table* table) {
    if (table == nullptr || table->m_pLoader->GetStringCount() == 0) return SL_INVALID_ARGUMENT;
    platform::ClearHostError();
    if (table->m_pLoader->Save(1) != 0) return SL_OK;
    return ResultOfFailure(SL_IO_ERROR);
}

void SL_CALL sl_close(sl_table* table) { delete table; }

}  // extern "C"
