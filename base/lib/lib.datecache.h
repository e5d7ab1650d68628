// The dates of the fixed layouts, cut from the ctime text of a local time
// and kept in the date caches (lib.datecache.cpp).
#ifndef LIB_DATECACHE_H
#define LIB_DATECACHE_H

#include <stddef.h>
#include <time.h>

// Writes the layout's text of *t into buf as i18n_ctime_r does and returns
// its length (0 where it writes none).
size_t ctimeLayoutText_(int layout, const time_t *t, char *buf, int size);

#endif
