/*
 * Loads and saves whole tables as vectors of strings, with a library loader made for each call.
 * LoadTable copies the strings out of the loader; SaveTable goes the other way, filling a
 * CStringList and handing it to the loader before Save. Both return a reason in words, which the
 * OrReport functions pass to ReportError.
 */
#include "table_io.h"

#include <cstdio>
#include <new>

#include "StringLoader.h"
#include "diagnosis.h"
#include "file_bytes.h"
#include "names.h"

namespace strtable {

namespace {

// Owns a loader for the length of one load or save.
class LoaderHandle {
public:
    explicit LoaderHandle(const Units& name) : m_pLoader(CStringLoader::CreateStringLoader(name.c_str())) {}
    // Runs on every return path, so the early returns in LoadTable and SaveTable need no cleanup
    // of their own.
    ~LoaderHandle() { CStringLoader::DestroyStringLoader(&m_pLoader); }
    CStringLoader* Get() const { return m_pLoader; }

private:
    // A copy would hold the same pointer and destroy the loader twice.
    LoaderHandle(const LoaderHandle&) = delete;
    LoaderHandle& operator=(const LoaderHandle&) = delete;
    CStringLoader* m_pLoader;
};

// Any non-zero value: Save returns it on success.
constexpr uint32_t kParam = 1;

bool BuildList(const Strings& strings, CStringList* pList) {
    if (pList->m_pChain == nullptr) return false;
    for (const Units& s : strings) {
        // The nothrow form gives null instead of an exception, which SaveTable can then report as
        // out of memory.
        CFixedString* pElement = new (std::nothrow) CFixedString(s.data(), static_cast<uint32_t>(s.size()));
        if (pElement == nullptr) return false;
        // An element belongs to this function until Insert accepts it, so a refused one is deleted
        // here; those already inserted stay with the list.
        if (pElement->m_pString == nullptr || !pList->Insert(pElement, POSITION_END)) {
            delete pElement;
            return false;
        }
    }
    return true;
}

}  // namespace

bool LoadTable(const std::string& name, Strings* pStrings, std::string* pReason) {
    Units units;
    if (!NameToUnits(name, &units, pReason)) return false;
    LoaderHandle loader(units);
    if (loader.Get() == nullptr) {
        *pReason = "out of memory";
        return false;
    }
    if (loader.Get()->Load(kParam) == 0) {
        *pReason = DiagnoseFile(name).problem;
        // The diagnosis may find nothing wrong with a file the library refused, and the caller
        // still needs a reason to print.
        if (pReason->empty()) *pReason = "could not be loaded";
        return false;
    }
    // Cleared only after a successful load, so a failure leaves the caller's strings untouched.
    pStrings->clear();
    const uint32_t count = loader.Get()->GetStringCount();
    for (uint32_t i = 0; i < count; ++i) {
        const SLWCHAR* p = loader.Get()->GetAt(i);
        // A null entry becomes an empty string rather than being skipped, which keeps later
        // strings at their own indices.
        pStrings->push_back(p == nullptr ? Units() : Units(p));
    }
    return true;
}

bool SaveTable(const std::string& name, const Strings& strings, std::string* pReason) {
    Units units;
    if (!NameToUnits(name, &units, pReason)) return false;
    if (strings.empty()) {
        *pReason = "no strings: an empty table cannot be saved";
        return false;
    }
    *pReason = NameProblem(units);
    if (!pReason->empty()) return false;
    LoaderHandle loader(units);
    CStringList list;
    if (loader.Get() == nullptr || !BuildList(strings, &list)) {
        *pReason = "out of memory";
        return false;
    }
    // The loader gets the list only once every string is in it, so a list cut short is not saved.
    loader.Get()->SetStringList(&list);
    if (loader.Get()->Save(kParam) != kParam) {
        *pReason = WriteFailureReason(NativePath(units));
        return false;
    }
    return true;
}

void ReportError(const std::string& subject, const std::string& reason) {
    std::fprintf(stderr, "strtable: %s: %s\n", subject.c_str(), reason.c_str());
}

bool LoadOrReport(const std::string& name, Strings* pStrings) {
    std::string reason;
    if (LoadTable(name, pStrings, &reason)) return true;
    ReportError(name, reason);
    return false;
}

bool IndexOrReport(const std::string& name, size_t index, const Strings& strings) {
    // An empty vector refuses every index, since none is below 0.
    if (index < strings.size()) return true;
    ReportError(name, "no string at index " + std::to_string(index) + " (the table holds " +
                          std::to_string(strings.size()) + ")");
    return false;
}

bool SaveOrReport(const std::string& name, const Strings& strings) {
    std::string reason;
    if (SaveTable(name, strings, &reason)) return true;
    ReportError(name, reason);
    return false;
}

}  // namespace strtable
