// Passwd cache: keeps the answers of the cluster-user lookup by account
// name, found accounts for a day and names without an account for a minute.
// Nothing is evicted; records are refreshed in place when they age out.
#include <stdlib.h>
#include <time.h>

#include "lib.id.h"
#include "lib.misc.h"
#include "lib.pwcache.h"
#include "lib.table.h"

hTab userCache;
int initFlag = 0;
const int userCachePttl = 86400;
const int userCacheNttl = 60;

#define USER_CACHE_SLOTS 10000
#define OS_NAME_BUF 40

static void createUserCache(const char *fname)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: initFlag, h_initTab", fname);
    h_initTab_(&userCache, USER_CACHE_SLOTS);
    initFlag = 1;
}

struct passwd *getpwzoruserEnh(const char *zorName)
{
    static const char fname[] = "getpwzoruserEnh";
    nPERF_Getpwzoruser++;

    char osName[OS_NAME_BUF];
    if (getOSUserName_(zorName, osName, sizeof(osName)) < 0) {
        zoerrno = ZOE_INTERNAL;
        return nullptr;
    }
    if (!initFlag)
        createUserCache(fname);

    int isNew = 0;
    hEnt *ent = h_addEnt_(&userCache, osName, &isNew);
    if (ent != nullptr && !isNew && ent->data != nullptr) {
        struct userCacheEntry *rec = static_cast<struct userCacheEntry *>(ent->data);
        time_t now = time(nullptr);
        if (rec->account != nullptr && rec->refreshed + userCachePttl > now)
            return rec->account;
        if (rec->account == nullptr && rec->refreshed + userCacheNttl > now)
            return nullptr;
    }

    struct passwd *pw = getpwzoruser_(zorName);
    if (ent == nullptr) {
        zo_syslog(LOG_ERR, "%s: h_addEnt_() failed", fname);
        return pw;
    }
    if (isNew) {
        ent->data = calloc(1, sizeof(struct userCacheEntry));
        if (ent->data == nullptr) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "calloc");
            zoerrno = ZOE_NO_MEMORY;
            return pw;
        }
    }
    if (ent->data != nullptr)
        updateUserCacheEntry(static_cast<struct userCacheEntry *>(ent->data), pw);
    return pw;
}

// Drops the account copy, leaving the record negative.
static void dropAccount(struct userCacheEntry *rec)
{
    if (rec->account == nullptr)
        return;
    free(rec->account->pw_name);
    free(rec->account->pw_dir);
    free(rec->account);
    rec->account = nullptr;
}

int updateUserCacheEntry(struct userCacheEntry *rec, const struct passwd *pw)
{
    static const char fname[] = "updateUserCacheEntry";
    if (rec == nullptr)
        return ZOE_BAD_ARGS;
    if (pw == nullptr) {
        dropAccount(rec);
        rec->refreshed = time(nullptr);
        return 0;
    }

    if (rec->account == nullptr)
        rec->account = static_cast<struct passwd *>(calloc(1, sizeof(struct passwd)));
    if (rec->account != nullptr) {
        free(rec->account->pw_name);
        free(rec->account->pw_dir);
        rec->account->pw_name = putstr_(pw->pw_name);
        rec->account->pw_dir = putstr_(pw->pw_dir);
        if (rec->account->pw_name == nullptr || rec->account->pw_dir == nullptr)
            dropAccount(rec);
    }
    if (rec->account == nullptr) {
        // The old time stamp stays, so the next lookup tries again.
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "calloc");
        return ZOE_NO_MEMORY;
    }
    rec->account->pw_uid = pw->pw_uid;
    rec->account->pw_gid = pw->pw_gid;
    rec->refreshed = time(nullptr);
    return 0;
}

void freeUserCacheEntry(void *entry)
{
    struct userCacheEntry *rec = static_cast<struct userCacheEntry *>(entry);
    if (rec == nullptr)
        return;
    dropAccount(rec);
    free(rec);
}

int initUserTable(void)
{
    static const char fname[] = "initUserTable";
    if (initFlag) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG3, "%s: rebuild userCache", fname);
        h_freeTab_(&userCache, freeUserCacheEntry);
        h_initTab_(&userCache, USER_CACHE_SLOTS);
    } else {
        createUserCache(fname);
    }

    int rc = 0;
    setpwent();
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: getpwent(), all table start", fname);
    struct passwd *pw;
    while ((pw = getpwent()) != nullptr) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG3, "%s: getpwent() ent=%s", fname, pw->pw_name);
        int isNew = 0;
        hEnt *ent = h_addEnt_(&userCache, pw->pw_name, &isNew);
        if (ent == nullptr) {
            zo_syslog(LOG_ERR, "%s: h_addEnt_() failed", fname);
            rc = -1;
            break;
        }
        if (!isNew)
            continue;
        struct userCacheEntry *rec =
            static_cast<struct userCacheEntry *>(calloc(1, sizeof(struct userCacheEntry)));
        if (rec == nullptr) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "calloc");
            rc = -1;
            break;
        }
        ent->data = rec;
        if (updateUserCacheEntry(rec, pw) != 0) {
            rc = -1;
            break;
        }
    }
    if (rc == 0 && (logclass & LC_TRACE))
        zo_syslog(LOG_DEBUG3, "%s: getpwent(), all table over", fname);
    endpwent();
    return rc;
}
