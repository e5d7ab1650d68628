// The master host name of the batch transport: the process cache, the
// names of the current submission and the per-user client cache file that
// carries the master and cluster names from one command to the next.
#ifndef ZUK_MASTER_H
#define ZUK_MASTER_H

#include <time.h>

// The record of the client cache file, and the age at which it expires.
#define ZUK_CACHE_RECORD_SIZE 256
#define ZUK_CACHE_MAX_AGE 86400

extern char *cachedMasterName;
extern int cacheMasterNameFlag;
extern int isUsedBySubmission;
extern char *subCachedMasterName;
extern char *subCachedClusterName;
extern char *orgMasterName;
extern char *orgClusterName;

char *getMasterName(void);
char *_cacheMasterName(void);
void clearCachedMasterName(void);
int whetherNeedPrintretry(void);
const char *getEffectiveConfDir(void);
char *getCacheFileName(void);
void digestH2S(const unsigned char *digest, int length, char *out);
void getMasterAndClusterNameFromCache(void);
void updateMasterAndClusterNameForCache(void);
int checkCachedFileExist(void);
void delCachedFile(void);
void clearSubCachedMasterName(void);

#endif
