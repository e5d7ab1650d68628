// The job-list access check: the tables of users and groups, queue and
// cluster administrators loaded once from the JSON access-control file, and
// the questions of how much of one job one user may see.
#ifndef TARVO_ACL_H
#define TARVO_ACL_H

#include "zo.h"

struct aclUserInfo {
    char *name;
    int userIndex;
    bitSet *ancestors;   /* indices of the groups it belongs to */
    bitSet *descendants; /* indices of a group's members */
    char **parents;      /* groups it belongs to directly */
    int nParents;
    hTab adminTab;       /* administrator name -> rights word (int) */
};
struct aclTables {
    hTab userTab;        /* user or group name -> aclUserInfo */
    hTab queueTab;       /* queue name -> administrator text */
    char **clusterAdmins;
    int nAdmin;
};
/* The job as the checks see it. */
struct aclJobDesc {
    char *owner;
    char *userGroup;     /* may be NULL or empty */
    char *queue;
};
extern struct aclTables *aclInfo;
int readACLInfo(const char *path);
int aclCheckJobEvent(const struct aclJobDesc *job, const char *user, int mode, int flags);
int isSameGroup(const struct aclJobDesc *job, const char *user);
int aclCheckAdminRights(const struct aclJobDesc *job, const char *user, int mask);
struct aclUserInfo *getUserInfo(const char *name);
int isAclQueAdmin(const struct aclJobDesc *job, const char *user);
int isUserGroupAdminEX(const struct aclJobDesc *job, const char *user);
int isClusterAdmin(const char *user);
int checkUserGroupAdminRight(struct aclUserInfo *group, struct aclUserInfo *user, int rights);
void freeUtabHdata(void *data);
void freeQtabHdata(void *data);
void cleanupACL(void);

#endif
