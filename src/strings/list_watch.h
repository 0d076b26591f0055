// Who keeps something of a list that a change in place makes untrue: emptying or destroying the
// list, or inserting anywhere but at the end (a loader's list keeps GetAt's index of it,
// loader/loader_list.h). Appends keep every element where it is and tell no one.
//
// The watches cover the lists of this copy of the container code: a host's own copy tells its
// own watches.
#ifndef STRINGLOADER_LIST_WATCH_H
#define STRINGLOADER_LIST_WATCH_H

class CStringList;

namespace stringloader {
namespace list_watch {

struct SWatch {
    const CStringList* m_pList;
    void (*m_pForget)(SWatch* pWatch);  // called before the list changes
    SWatch* m_pPrevious;
    SWatch* m_pNext;
};

// The watch is linked in, not copied: it stays where it is until Unwatch. Needs no memory.
void Watch(SWatch* pWatch);
void Unwatch(SWatch* pWatch);

// Tells every watch of pList that it is about to change in place. The thread that changes a
// list owns it (one loader is used by one thread at a time), so a watch forgets without a lock
// of its own.
void Changing(const CStringList* pList);

}  // namespace list_watch
}  // namespace stringloader

#endif
