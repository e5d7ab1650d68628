// Access control over a job's events for the commands that read the event
// log: a JSON file of users and groups (with their group relations and group
// administrators), queue administrators and cluster administrators, loaded
// once into tables and asked how much of one job one user may see.
#include "tarvo.acl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <json-c/json.h>

#include "lib.table.h"
#include "lib.words.h"
#include "zuk.util.h"

#define ACL_TAB_SIZE 211
#define ACL_SET_SIZE 4096
#define ACL_PATH_MAX 1025
#define ACL_ALL_USERS "all users"

// The inverted enabling flags of aclCheckAdminRights: a clear bit enables.
enum {
    // aclCheckJobEvent passes its flags inverted, so there a set bit turns the check on: flags 0x2
    // arrives as a mask with only the queue bit clear, and only queue administrators are looked
    // up.
    ACL_CHECK_CLUSTER = 0x1,
    ACL_CHECK_QUEUE = 0x2,
    ACL_CHECK_GROUP = 0x4,
};
// Equal to the highest level in the byMode table of aclCheckJobEvent, which gives administrators
// the same 2 as the owner.
#define ACL_ADMIN 2

// NULL until a file has been read and parsed for the first time; the lookups below answer 0 or
// NULL in that state.
struct aclTables *aclInfo;

// Messages of the loading helpers carry this name too, whichever of them fails.
static const char loader[] = "readACLInfo";

static void parseFailed(const char *path)
{
    zo_syslog(LOG_DEBUG, "%s unable to parse json %s.", loader, path);
}

// Also has to cope with records that loadUser left half filled: parents may be NULL, and nParents
// counts just the names that were really copied.
void freeUtabHdata(void *data)
{
    struct aclUserInfo *u = (struct aclUserInfo *)data;
    if (u == NULL)
        return;
    free(u->name);
    setDestroy(u->ancestors);
    setDestroy(u->descendants);
    for (int i = 0; u->parents != NULL && i < u->nParents; i++)
        free(u->parents[i]);
    free(u->parents);
    h_freeTab_(&u->adminTab, HTAB_FREE_DATA);
    free(u);
}

void freeQtabHdata(void *data)
{
    free(data);
}

// A member of a JSON object, or NULL after the parse message.
static json_object *jsonMember(json_object *obj, const char *key, const char *path)
{
    // The result is borrowed from the tree and lives until readACLInfo releases the root, so
    // whatever is kept must be copied. A member whose value is JSON null comes back as NULL too
    // and counts as absent.
    json_object *v = obj != NULL ? json_object_object_get(obj, key) : NULL;
    if (v == NULL)
        parseFailed(path);
    return v;
}

// A value of another type counts as an empty list, so it passes without an error.
static int arrayLength(json_object *arr)
{
    return json_object_is_type(arr, json_type_array) ? (int)json_object_array_length(arr) : 0;
}

// Builds a bit set from an array of indices. ok is only cleared here, never set, so the caller
// starts it at true. A set may come back even with ok false; the caller stores it in the record so
// that it is released with the record.
static bitSet *indexSet(json_object *list, const char *name, const char *path, bool *ok)
{
    bitSet *set = setCreate(ACL_SET_SIZE, NULL, NULL, name);
    if (set == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, errmsg: %s.", loader, "setCreate", name, setPerror(bitseterrno));
        *ok = false;
        return NULL;
    }
    for (int i = 0; i < arrayLength(list); i++) {
        json_object *e = json_object_array_get_idx(list, (size_t)i);
        if (e == NULL) {
            parseFailed(path);
            *ok = false;
            return set;
        }
        setAddElement(set, json_object_get_int(e));
    }
    return set;
}

// Adds one user or group to userTab. Once the record hangs on its entry, a later failure returns
// -1 but leaves the partly filled record there for cleanupACL to release.
static int loadUser(json_object *elem, const char *path)
{
    json_object *name = jsonMember(elem, "name", path);
    json_object *index = jsonMember(elem, "userIndex", path);
    json_object *anc = jsonMember(elem, "ancestors", path);
    json_object *desc = jsonMember(elem, "descendants", path);
    json_object *parents = jsonMember(elem, "parents", path);
    json_object *admins = jsonMember(elem, "admins", path);
    // Tested only after all six lookups, so each absent member gets its message, and before the
    // table is touched, so an incomplete element leaves no entry behind.
    if (name == NULL || index == NULL || anc == NULL || desc == NULL || parents == NULL || admins == NULL)
        return -1;
    int isNew = 0;
    hEnt *e = h_addEnt_(&aclInfo->userTab, json_object_get_string(name), &isNew);
    if (e == NULL)
        return -1;
    // The first element of a name wins; a repeated one is skipped without error.
    if (!isNew)
        return 0;
    struct aclUserInfo *u = (struct aclUserInfo *)calloc(1, sizeof *u);
    if (u == NULL || (u->name = strdup(json_object_get_string(name))) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", loader, "calloc");
        free(u);
        // The entry has no record yet, so it is taken out again; left in, it would make a later
        // load skip this name as already present.
        h_delEnt_(&aclInfo->userTab, e);
        return -1;
    }
    e->data = u;
    // Done before the first step that can fail, since freeUtabHdata releases this table whatever
    // else the record holds.
    h_initTab_(&u->adminTab, ACL_TAB_SIZE);
    u->userIndex = json_object_get_int(index);
    bool ok = true;
    u->ancestors = indexSet(anc, "ancestors", path, &ok);
    if (ok)
        u->descendants = indexSet(desc, "descendants", path, &ok);
    if (!ok)
        return -1;
    int np = arrayLength(parents);
    if (np > 0 && (u->parents = (char **)calloc((size_t)np, sizeof(char *))) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", loader, "calloc");
        return -1;
    }
    for (int i = 0; i < np; i++) {
        json_object *p = json_object_array_get_idx(parents, (size_t)i);
        if (p == NULL) {
            parseFailed(path);
            return -1;
        }
        if ((u->parents[u->nParents] = strdup(json_object_get_string(p))) == NULL)
            return -1;
        // Counted after the copy succeeded, so the release loop stays within the names that exist.
        u->nParents++;
    }
    for (int i = 0; i < arrayLength(admins); i++) {
        json_object *a = json_object_array_get_idx(admins, (size_t)i);
        json_object *an = a != NULL ? jsonMember(a, "adminName", path) : NULL;
        json_object *ar = a != NULL ? jsonMember(a, "adminRight", path) : NULL;
        if (an == NULL || ar == NULL) {
            if (a == NULL)
                parseFailed(path);
            return -1;
        }
        hEnt *ae = h_addEnt_(&u->adminTab, json_object_get_string(an), &isNew);
        if (ae == NULL)
            return -1;
        // For an administrator listed twice the first rights word stands.
        if (!isNew)
            continue;
        int *right = (int *)malloc(sizeof(int));
        if (right == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", loader, "malloc");
            h_delEnt_(&u->adminTab, ae);
            return -1;
        }
        *right = json_object_get_int(ar);
        ae->data = right;
    }
    return 0;
}

// Fills the tables in the order users, queues, cluster administrators and stops at the first
// error. Whatever was entered before the error remains, so -1 does not mean that the tables are
// empty.
static int loadTables(json_object *root, const char *path)
{
    json_object *users = jsonMember(root, "users", path);
    if (users == NULL)
        return -1;
    for (int i = 0; i < arrayLength(users); i++) {
        json_object *u = json_object_array_get_idx(users, (size_t)i);
        if (u == NULL) {
            parseFailed(path);
            return -1;
        }
        if (loadUser(u, path) != 0)
            return -1;
    }
    json_object *queues = jsonMember(root, "queues", path);
    if (queues == NULL)
        return -1;
    for (int i = 0; i < arrayLength(queues); i++) {
        json_object *q = json_object_array_get_idx(queues, (size_t)i);
        json_object *qn = q != NULL ? jsonMember(q, "qname", path) : NULL;
        json_object *qa = q != NULL ? jsonMember(q, "qadmin", path) : NULL;
        if (qn == NULL || qa == NULL) {
            if (q == NULL)
                parseFailed(path);
            return -1;
        }
        int isNew = 0;
        hEnt *e = h_addEnt_(&aclInfo->queueTab, json_object_get_string(qn), &isNew);
        if (e == NULL)
            return -1;
        // strdup runs only for a new queue, so a repeated name keeps its first administrator text.
        // A failed copy takes the entry out again.
        if (isNew && (e->data = strdup(json_object_get_string(qa))) == NULL) {
            h_delEnt_(&aclInfo->queueTab, e);
            return -1;
        }
    }
    json_object *cluster = jsonMember(root, "clusterAdmins", path);
    json_object *n = cluster != NULL ? jsonMember(cluster, "nAdmin", path) : NULL;
    if (n == NULL)
        return -1;
    aclInfo->nAdmin = json_object_get_int(n);
    // A count of zero or less means no cluster administrators, and zoAdmins is then not even
    // required.
    if (aclInfo->nAdmin <= 0) {
        aclInfo->nAdmin = 0;
        return 0;
    }
    json_object *names = jsonMember(cluster, "zoAdmins", path);
    if (names == NULL)
        return -1;
    // Zeroed slots matter: if nAdmin is 3 and zoAdmins holds two names, the third slot stays NULL
    // and isClusterAdmin skips it. Names beyond nAdmin are ignored.
    if ((aclInfo->clusterAdmins = (char **)calloc((size_t)aclInfo->nAdmin, sizeof(char *))) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", loader, "calloc");
        aclInfo->nAdmin = 0;
        return -1;
    }
    for (int i = 0; i < aclInfo->nAdmin && i < arrayLength(names); i++) {
        json_object *a = json_object_array_get_idx(names, (size_t)i);
        if (a == NULL) {
            parseFailed(path);
            return -1;
        }
        if ((aclInfo->clusterAdmins[i] = strdup(json_object_get_string(a))) == NULL)
            return -1;
    }
    return 0;
}

// Returns 0 when the whole file was entered and -1 otherwise. The tables are created only after
// the text has parsed, so an unreadable first file leaves aclInfo NULL.
int readACLInfo(const char *path)
{
    // The limit counts the closing null byte, so the longest accepted path has 1024 characters.
    if (path == NULL || strlen(path) >= ACL_PATH_MAX) {
        zo_syslog(LOG_DEBUG, "%s: Unable to open zuk.acl.json, file path too long", loader);
        return -1;
    }
    FILE *fp = fopen(path, "r");
    if (fp == NULL) {
        zo_syslog(LOG_DEBUG, "%s: Unable to open file %s", loader, path);
        return -1;
    }
    long size = fseek(fp, 0, SEEK_END) == 0 ? ftell(fp) : -1;
    // A failed seek or ftell gives -1 and ends here together with the empty file.
    if (size < 1) {
        zo_syslog(LOG_DEBUG, "%s: file %s size 0", loader, path);
        fclose(fp);
        return -1;
    }
    rewind(fp);
    char *buf = (char *)malloc((size_t)size + 1);
    if (buf == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", loader, "malloc");
        fclose(fp);
        return -1;
    }
    if (fread(buf, 1, (size_t)size, fp) != (size_t)size) {
        zo_syslog(LOG_DEBUG, "%s: Unable to read file %s", loader, path);
        free(buf);
        fclose(fp);
        return -1;
    }
    // json_tokener_parse takes a null-terminated string, hence the extra byte in the allocation.
    buf[size] = '\0';
    json_object *root = json_tokener_parse(buf);
    free(buf);
    if (root == NULL) {
        parseFailed(path);
        fclose(fp);
        return -1;
    }
    int rc = 0;
    // Each load adds to the one table set; what an earlier load or a failed
    // one put there stays.
    if (aclInfo == NULL) {
        if ((aclInfo = (struct aclTables *)calloc(1, sizeof *aclInfo)) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", loader, "calloc");
            rc = -1;
        } else {
            h_initTab_(&aclInfo->userTab, ACL_TAB_SIZE);
            h_initTab_(&aclInfo->queueTab, ACL_TAB_SIZE);
        }
    }
    if (rc == 0)
        rc = loadTables(root, path);
    // Releases the whole tree; the tables hold their own copies of names and numbers and do not
    // depend on it.
    json_object_put(root);
    fclose(fp);
    return rc;
}

// Empties the tables but keeps aclInfo itself, so a later readACLInfo fills the same set. Records
// obtained from getUserInfo before this call must not be used after it.
void cleanupACL(void)
{
    if (aclInfo == NULL)
        return;
    for (int i = 0; aclInfo->clusterAdmins != NULL && i < aclInfo->nAdmin; i++)
        free(aclInfo->clusterAdmins[i]);
    free(aclInfo->clusterAdmins);
    // Cleared along with the count so that a second cleanup or isClusterAdmin does not touch the
    // freed names.
    aclInfo->clusterAdmins = NULL;
    aclInfo->nAdmin = 0;
    h_freeTab_(&aclInfo->userTab, freeUtabHdata);
    h_freeTab_(&aclInfo->queueTab, freeQtabHdata);
    // The emptied set stays for later checks, which then find nothing.
    h_initTab_(&aclInfo->userTab, ACL_TAB_SIZE);
    h_initTab_(&aclInfo->queueTab, ACL_TAB_SIZE);
}

// Groups live in the same table as users, so this also looks up a job's group or a parent. The
// record remains the table's and is not for the caller to free.
struct aclUserInfo *getUserInfo(const char *name)
{
    if (name == NULL || aclInfo == NULL)
        return NULL;
    hEnt *e = h_getEnt_(&aclInfo->userTab, name);
    return e != NULL ? (struct aclUserInfo *)e->data : NULL;
}

// Both the job's owner and the user need a record, or the answer is 0, even if the job names a
// group.
int isSameGroup(const struct aclJobDesc *job, const char *user)
{
    if (job == NULL || user == NULL)
        return 0;
    struct aclUserInfo *owner = getUserInfo(job->owner);
    struct aclUserInfo *me = getUserInfo(user);
    if (owner == NULL || me == NULL)
        return 0;
    // A job with a group of its own is judged by that group alone: with descendants {3, 7}, a user
    // of index 7 belongs. Other groups shared with the owner do not count.
    if (present_(job->userGroup)) {
        struct aclUserInfo *g = getUserInfo(job->userGroup);
        return g != NULL && setIsMember(g->descendants, me->userIndex) ? 1 : 0;
    }
    // Without a job group any common ancestor is enough: {2, 5} and {5, 9} meet in 5.
    return owner->ancestors != NULL && me->ancestors != NULL && setIsOverlap(owner->ancestors, me->ancestors) ? 1 : 0;
}

int isAclQueAdmin(const struct aclJobDesc *job, const char *user)
{
    if (job == NULL || user == NULL || job->queue == NULL || aclInfo == NULL)
        return 0;
    hEnt *e = h_getEnt_(&aclInfo->queueTab, job->queue);
    if (e == NULL || e->data == NULL)
        return 0;
    const char *admins = (const char *)e->data;
    // Compared as a whole before the text is split into words, since the phrase itself contains a
    // blank. It counts only when it is the entire text.
    if (strcmp(admins, ACL_ALL_USERS) == 0)
        return 1;
    char *copy = strdup(admins);
    if (copy == NULL)
        return 0;
    // The cursor moves along the words while copy keeps the start of the block for free.
    char *cursor = copy;
    int found = 0;
    for (char *w; !found && (w = getNextWord_(&cursor)) != NULL;)
        found = strcmp(w, user) == 0;
    free(copy);
    return found;
}

// rights of 0 asks only whether the user is listed as administrator of the group. Otherwise one
// common bit suffices: a stored 6 satisfies a request for 2 (6 & 2 = 2) but not one for 1.
int checkUserGroupAdminRight(struct aclUserInfo *group, struct aclUserInfo *user, int rights)
{
    if (group == NULL || user == NULL || user->name == NULL)
        return 0;
    hEnt *e = h_getEnt_(&group->adminTab, user->name);
    if (e == NULL)
        return 0;
    if (rights == 0)
        return 1;
    return e->data != NULL && (*(int *)e->data & rights) != 0 ? 1 : 0;
}

int isUserGroupAdminEX(const struct aclJobDesc *job, const char *user)
{
    if (job == NULL || user == NULL)
        return 0;
    struct aclUserInfo *owner = getUserInfo(job->owner);
    struct aclUserInfo *me = getUserInfo(user);
    if (owner == NULL || me == NULL)
        return 0;
    // The job's own group takes precedence; the owner's groups are then not consulted.
    if (present_(job->userGroup))
        return checkUserGroupAdminRight(getUserInfo(job->userGroup), me, 0);
    // Only the owner's direct groups are tried, not the wider set in ancestors. Being listed is
    // enough, as the rights argument is 0.
    for (int i = 0; owner->parents != NULL && i < owner->nParents; i++)
        if (checkUserGroupAdminRight(getUserInfo(owner->parents[i]), me, 0) == 1)
            return 1;
    return 0;
}

// Compares names directly, so a cluster administrator needs no record in userTab.
int isClusterAdmin(const char *user)
{
    if (user == NULL || aclInfo == NULL)
        return 0;
    for (int i = 0; aclInfo->clusterAdmins != NULL && i < aclInfo->nAdmin; i++)
        if (aclInfo->clusterAdmins[i] != NULL && strcmp(aclInfo->clusterAdmins[i], user) == 0)
            return 1;
    return 0;
}

// Gives ACL_ADMIN at the first enabled check that succeeds, else 0, without telling which one it
// was. A mask of 0 runs all three checks; 0x7 runs none.
int aclCheckAdminRights(const struct aclJobDesc *job, const char *user, int mask)
{
    if (job == NULL || user == NULL)
        return 0;
    if ((mask & ACL_CHECK_QUEUE) == 0 && isAclQueAdmin(job, user))
        return ACL_ADMIN;
    if ((mask & ACL_CHECK_GROUP) == 0 && isUserGroupAdminEX(job, user))
        return ACL_ADMIN;
    if ((mask & ACL_CHECK_CLUSTER) == 0 && isClusterAdmin(user))
        return ACL_ADMIN;
    return 0;
}

// Takes the first rule that fits: owner, enabled administrator, group member, anyone else. The
// first two get 2 whatever the valid mode; the others get the level in the row for mode, so mode 1
// gives 2 to a group member and 1 to others, and mode 4 gives both 0.
int aclCheckJobEvent(const struct aclJobDesc *job, const char *user, int mode, int flags)
{
    // What a user who is neither owner, group member nor administrator
    // sees, and what a group member sees, by access mode.
    static const struct {
        int group;
        int other;
    } byMode[] = {{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}, {1, 1}};
    // Comes before the owner test, so a mode outside 0 to 5 yields 0 even for the owner.
    if (job == NULL || user == NULL || mode < 0 || mode >= (int)(sizeof byMode / sizeof byMode[0]))
        return 0;
    if (job->owner != NULL && strcmp(job->owner, user) == 0)
        return 2;
    // flags of 0x5 becomes a mask with bits 0x1 and 0x4 clear, so cluster and group administrators
    // are accepted and queue administrators are not looked up.
    if (aclCheckAdminRights(job, user, ~flags) == ACL_ADMIN)
        return 2;
    if (isSameGroup(job, user))
        return byMode[mode].group;
    return byMode[mode].other;
}
