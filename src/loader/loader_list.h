// The list a loader holds (m_pStringList): a CStringList, and beside it what GetAt keeps of it.
// Every loader's list is one of these, made by the loader's constructor or SetStringList and
// freed as one; a subclass changes it only by appending or through SetStringList.
//
// What it keeps: for a list read further than a few steps from where the last walk stopped, an
// array of its strings in index order, built by one walk of the chain, so that every later read
// is one step wherever it lands; and where the last walk stopped, so that reading in index order
// is one step a string. Only a far read builds the array: a host that reads in order, or not at
// all, never pays for it. It is one pointer a string, freed with the list or when the list is
// emptied, destroyed or inserted into before its end (list_watch.h). Appends (all a load does)
// keep it true; a read past its end extends it to the list's new length.
//
// One loader is used by one thread at a time, and so is its list: the reads share nothing and
// take no lock. A loader handed to another thread is handed over with the host's own
// synchronisation, and what its list keeps with it.
#ifndef STRINGLOADER_LOADER_LIST_H
#define STRINGLOADER_LOADER_LIST_H

#include <cstdint>

#include "StringLoader.h"
#include "strings/list_watch.h"

namespace stringloader {

class CLoaderList : public CStringList {
public:
    CLoaderList();
    ~CLoaderList();

    // A loader's list, as its m_pStringList; null stays null.
    static const CLoaderList* Of(const CStringList* pList) { return static_cast<const CLoaderList*>(pList); }
    static void Delete(CStringList* pList) { delete static_cast<CLoaderList*>(pList); }

    // What a walk from the first element reaches at index: GetAt's answer when index is at or
    // past m_nIndexed.
    const SLWCHAR* StringAt(uint32_t index) const;

    // How many times the process has built or extended an index: what the tests count.
    static uint32_t IndexBuilds();

    // GetAt's hot path: a read below m_nIndexed is m_ppIndexed[index]. m_nIndexed is the index's
    // length, or m_nCount when the index was last made to serve if that was lower (the walk stops
    // at m_nCount too); 0 without an index.
    // m_nIndexed first: it takes the base's tail padding, and the two share a cache line.
    mutable uint32_t m_nIndexed;
    mutable const SLWCHAR** m_ppIndexed;

private:
    typedef Chain::const_iterator Position;

    static void Forget(list_watch::SWatch* pWatch);
    bool Index(uint32_t nStrings) const;
    const SLWCHAR* Served(uint32_t index) const;

    mutable uint32_t m_nLength;  // the index's, 0 without one
    mutable bool m_bStopped;     // a walk stopped at m_nStopped, m_stopped; false: none since the last change
    mutable uint32_t m_nStopped;
    mutable Position m_stopped;
    list_watch::SWatch m_watch;
};

}  // namespace stringloader

#endif
