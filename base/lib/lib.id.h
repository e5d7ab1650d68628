// User identity internals: the identity function table, its initialisation,
// the domain rules and the cluster-user passwd lookups.
#ifndef LIB_ID_H
#define LIB_ID_H

#include <pwd.h>
#include <sys/types.h>

#include "zo.h"

// File name of the identity plug-in inside the server directory.
#define ID_LIB_NAME "libzoid.so"

// Process-wide identity function table; each member returns 0 or a base
// error number.
struct idLibTable {
    int initialised;
    int failed;
    void *handle;
    int (*getZORUser)(char *buf, size_t size);
    int (*getZORUserByName)(const char *osName, char *buf, size_t size);
    int (*getZORUserByUid)(uid_t uid, char *buf, size_t size);
    int (*getOSUserName)(const char *zorName, char *buf, size_t size);
    int (*getOSUid)(const char *zorName, uid_t *uid);
};

extern struct idLibTable idLib;
extern int keepDomain4BaseCmd;
extern int getpwnamRetrytimes;
extern int getpwnamRetrytimesFirst;

int initIdLib(struct idLibTable *table);
void initIdLibDefaults(struct idLibTable *table);
int checkInit(struct idLibTable *table);

int defGetZORUser(char *buf, size_t size);
int defGetZORUserByName(const char *osName, char *buf, size_t size);
int defGetZORUserByUid(uid_t uid, char *buf, size_t size);
int defGetOSUserName(const char *zorName, char *buf, size_t size);
int defGetOSUid(const char *zorName, uid_t *uid);

int getZORUser_(char *buf, size_t size);
int getZORUserByName_(const char *osName, char *buf, size_t size);
int getZORUserByUid_(uid_t uid, char *buf, size_t size);
int getOSUserName_(const char *zorName, char *buf, size_t size);
int getOSUid_(const char *zorName, uid_t *uid);

struct passwd *getpwzoruser_(const char *zorName);
struct passwd *getpwdirzoruser_(const char *zorName);

int setUseDomainName_(int flag);
int domainInUsrDomain_(const char *domain);
int isUsrInUsrDomain_(const char *name);

#endif
