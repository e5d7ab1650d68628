// List internals shared with the bit sets, whose observers are list records.
#ifndef LIST_H
#define LIST_H

#include "zo.h"

// Tells every observer on the list of the event; fn names the caller in
// the log. -1 for an event type that is neither insert nor remove.
int notifyObservers_(const char *fn, listHeader *observers, void *subject, int type,
                     void *event);

// Why newObserver_ made no observer.
enum {
    OBSERVER_NO_RECORD = 1,
    OBSERVER_NO_NAME = 2,
    OBSERVER_BAD_EVENT = 3
};

// A new observer of name and entity, its handlers read from ap as pairs
// of event type and listEventFn closed by LIST_EV_END. NULL with reason
// set on failure; a bad event type is logged under fn's name.
listObserver *newObserver_(const char *fn, const char *name, void *entity,
                           listSelectFn select, va_list ap, int *reason);

// Releases an observer held on an observer list (the list's destroy function).
void destroyObserverEntry_(listEntry *entry);

#endif
