// Hash table internals shared with the rest of the library: the ring
// primitives and the h_*_ table operations (records are in zo.h).
#ifndef LIB_TABLE_H
#define LIB_TABLE_H

#include "zo.h"

void initList_(hLink *head);
void insList_(hLink *node, hLink *head);
void remList_(hLink *node);

void h_initTab_(hTab *tab, int request);
void h_initTab2_(hTab *tab, int request, void *(*callocFn)(size_t, size_t),
                 void *(*mallocFn)(size_t), void (*freeFn)(void *),
                 char *(*strdupFn)(const char *));
hEnt *h_getEnt_(hTab *tab, const char *key);
hEnt *h_addEnt_(hTab *tab, const char *key, int *isNew);
hEnt *lh_addEnt_(hTab *tab, const char *key, int *isNew);
void h_delEnt_(hTab *tab, hEnt *ent);
void h_rmEnt_(hTab *tab, hEnt *ent);
void h_delRef_(hTab *tab, hEnt *ent);
hEnt *h_firstEnt_(hTab *tab, hTabIter *iter);
hEnt *h_nextEnt_(hTabIter *iter);
void h_freeTab_(hTab *tab, hTabFreeFn mode);
void h_delTab_(hTab *tab);
void h_freeRefTab_(hTab *tab);
int h_TabEmpty_(hTab *tab);
int h_tabReady_(hTab *tab);
void h_dupTab_(hTab **dest, hTab *src, void *(*copyFn)(void *));

#endif
