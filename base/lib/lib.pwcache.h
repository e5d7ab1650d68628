// Passwd cache internals: the user cache table and its lifetimes.
#ifndef LIB_PWCACHE_H
#define LIB_PWCACHE_H

#include "zo.h"

extern hTab userCache;
extern int initFlag;
extern const int userCachePttl;
extern const int userCacheNttl;

#endif
