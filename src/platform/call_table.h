// The machinery every table of calls shares: an entry holds a call's name, the function that
// answers it now and the platform's own, and a table can swap one entry by name and put back one
// or all of them. A table is a struct of entries with a static ForEach(table, visit) that
// visits each of them in order.
#ifndef STRINGLOADER_CALL_TABLE_H
#define STRINGLOADER_CALL_TABLE_H

#include <cstring>
#include <type_traits>

namespace stringloader {
namespace platform {

template <class Fn>
struct SEntry {
    const char* m_pName;
    Fn* m_pCurrent;
    Fn* m_pDefault;

    template <class... Args>
    auto operator()(Args... args) const -> decltype(m_pCurrent(args...)) {
        return m_pCurrent(args...);
    }
};

// Puts pFunction in the entry named (the entry's own default for a null function). False,
// with nothing changed, for a null or unknown name or a function of another type.
template <class Calls, class Fn>
bool ReplaceEntry(Calls& calls, const char* pName, Fn* pFunction) {
    if (pName == nullptr) return false;
    bool bDone = false;
    Calls::ForEach(calls, [&](auto& entry) {
        if (bDone || std::strcmp(entry.m_pName, pName) != 0) return;
        if constexpr (std::is_same<decltype(entry.m_pCurrent), Fn*>::value) {
            entry.m_pCurrent = pFunction != nullptr ? pFunction : entry.m_pDefault;
            bDone = true;
        }
    });
    return bDone;
}

// Puts the default back in the entry named; false for a null or unknown name.
template <class Calls>
bool RestoreEntry(Calls& calls, const char* pName) {
    if (pName == nullptr) return false;
    bool bFound = false;
    Calls::ForEach(calls, [&](auto& entry) {
        if (bFound || std::strcmp(entry.m_pName, pName) != 0) return;
        entry.m_pCurrent = entry.m_pDefault;
        bFound = true;
    });
    return bFound;
}

template <class Calls>
void RestoreEveryEntry(Calls& calls) {
    Calls::ForEach(calls, [](auto& entry) { entry.m_pCurrent = entry.m_pDefault; });
}

}  // namespace platform
}  // namespace stringloader

#endif
