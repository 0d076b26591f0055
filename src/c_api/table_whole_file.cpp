// A whole table file to or from one array of strings, with no table kept between: the list a
// table keeps costs a host that wants every string more than the file itself.
#include "StringLoader.h"
#include "names.h"
#include "packed_strings.h"
#include "platform/host_error.h"
#include "stringloader_c.h"
#include "table_loader.h"

using namespace stringloader;
using namespace stringloader::c_api;

namespace {

// A loader for the name, or the reason there is none.
int CreateLoader(const sl_unit* pName, CTableLoader** ppLoader) {
    Name aName;
    const int result = CopyTableName(pName, aName);
    if (result != SL_OK) return result;
    *ppLoader = CTableLoader::Create(aName);
    return *ppLoader == nullptr ? SL_NO_MEMORY : SL_OK;
}

}  // namespace

extern "C" {

int SL_CALL sl_load_all(const sl_unit* name, sl_unit** units, uint32_t* length, uint32_t* stop) {
    if (units != nullptr) *units = nullptr;
    if (length != nullptr) *length = 0;
    if (stop != nullptr) *stop = 0;
    if (units == nullptr || length == nullptr) return SL_INVALID_ARGUMENT;
    CTableLoader* pLoader = nullptr;
    int result = CreateLoader(name, &pLoader);
    if (result != SL_OK) return result;
    platform::ClearHostError();
    uint8_t* pUnits = nullptr;
    if (pLoader->LoadPacked(&pUnits, length)) {
        *units = reinterpret_cast<sl_unit*>(pUnits);
        if (stop != nullptr) *stop = pLoader->GetTextStop();
    } else {
        result = ResultOfFailure(SL_NOT_A_TABLE);
    }
    delete pLoader;
    return result;
}

int SL_CALL sl_save_all(const sl_unit* name, const sl_unit* units, uint32_t length, uint32_t* index) {
    if (CheckPacked(units, length) != SL_OK) return SL_INVALID_ARGUMENT;
    uint32_t nCount = 0;
    int result = CheckPackedStrings(units, length, index, &nCount);
    if (result != SL_OK) return result;
    CTableLoader* pLoader = nullptr;
    result = CreateLoader(name, &pLoader);
    if (result != SL_OK) return result;
    result = pLoader->SavePacked(units, length, nCount);
    delete pLoader;
    return result;
}

}  // extern "C"
