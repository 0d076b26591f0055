// The list a loader holds (m_pStringList): a CStringList, and beside it the index GetAt reads.
// Every loader's list is one of these, made by the loader's constructor or SetStringList and
// freed as one; a subclass changes it only by appending or through SetStringList.
//
// The index is an array of the list's strings in index order, built by one walk of the chain on
// the first read further than a few steps from either end, so that every later read is one step.
// It is one pointer a string, freed with the list. Appends keep it true: an append the library
// makes (a load) extends it at once; one a subclass makes with its own copy of the containers is
// taken in by the first read past the index's end.
//
// Thread rules, as for the standard containers: any number of threads may read one list at once
// (GetAt, GetStringCount, GetStringList) while no thread changes it; a change (a load, a
// replacement, the end of the loader) needs the loader alone. So a read never frees or moves
// what another read may be using: the index is built or extended by one reader at a time (the
// others walk the chain meanwhile) and published with release stores, and an array outgrown
// while readers run is kept until the next change or the list's end.
#ifndef STRINGLOADER_LOADER_LIST_H
#define STRINGLOADER_LOADER_LIST_H

#include <atomic>
#include <cstdint>

#include "StringLoader.h"

namespace stringloader {

class CLoaderList : public CStringList {
public:
    CLoaderList();
    ~CLoaderList();

    // A loader's list, as its m_pStringList; null stays null.
    static const CLoaderList* Of(const CStringList* pList) { return static_cast<const CLoaderList*>(pList); }
    static CLoaderList* Of(CStringList* pList) { return static_cast<CLoaderList*>(pList); }
    static void Delete(CStringList* pList) { delete static_cast<CLoaderList*>(pList); }

    // What a walk from the first element reaches at index: GetAt's answer when index is at or
    // past m_nIndexed. Safe beside other reads.
    const SLWCHAR* StringAt(uint32_t index) const;

    // After the list was appended to; the caller holds the list alone. The index, if there is
    // one, reaches the new end again (or goes, when out of memory: the next far read rebuilds it).
    void Appended();

    // How many times the process has built or extended an index: what the tests count.
    static uint32_t IndexBuilds();

    // GetAt's hot path: a read below m_nIndexed is m_ppIndexed[index]. m_nIndexed is stored
    // (release) after the entries and m_ppIndexed, so a reader that loads it (acquire) sees both.
    mutable std::atomic<uint32_t> m_nIndexed;
    mutable std::atomic<const SLWCHAR**> m_ppIndexed;

private:
    bool Extend(uint32_t nStrings) const;
    void Fill(const SLWCHAR** ppStrings, uint32_t nFrom, uint32_t nTo) const;
    const SLWCHAR* Walk(uint32_t index, uint32_t nSize) const;
    void FreeIndexes();

    // Held (true) by the one reader that builds or extends the index; a change needs none.
    mutable std::atomic<bool> m_bExtending;
    mutable uint32_t m_nCapacity;  // entries m_ppIndexed has room for; written under m_bExtending
};

}  // namespace stringloader

#endif
