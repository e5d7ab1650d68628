// List internals shared with the bit sets, whose observers are list records.
#ifndef LIST_H
#define LIST_H

#include "zo.h"

// Tells every observer on the list of the event; fn names the caller in
// the log. -1 for an event type that is neither insert nor remove.
int notifyObservers_(const char *fn, listHeader *observers, void *subject, int type,
                     void *event);

#endif
