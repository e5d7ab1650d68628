// UNIX groups and group administrators of the users file. The system group
// database is cached whole on the first lookup and kept for the process; a
// UNIX group named in a group becomes a user group of its valid users.
// Administrator words carry an optional [rights,...] list.
#include <grp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "lib.table.h"
#include "lib.misc.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Answers UNIX group lookups from a hash table and builds user groups and administrator lists from
// the names found. mygetgrnam fills the table by walking the system group database, and addUnixGrp
// passes a group's members through the user lookup before storing them. zuk_addAdminMember has
// checkAdminString separate the rights from the name, tests the name against reserved words, known
// users and groups and earlier entries, and appends the word to the group's adminMemberList.
// Failures are reported through zukerrno, and in live mode refusals are also collected in a
// message buffer by LiC_msglog.
#define GRENTRY_SLOTS 4095
#define UNIX_MEMBER_SLOTS 43
#define ADMIN_MSG_LEN 8192

// Owned by setAdminIds, which frees and replaces it. The number of ids is not kept with it, and it
// is NULL when there are no administrators.
int *adminIDarray;

namespace {

// Keyed by group name; each entry's data is a struct group made by copyUnixGrp and released by
// dropCache.
hTab grentryHT;
// Becomes 1 only after a complete load, so a failed load is tried again at the next lookup.
int cache_grentry;
int zorGroupEnh;

struct adminRight {
    int value;
    const char *word;
};

// The entry with value 0 ends the table, so a new right needs a nonzero value and must stand
// before it.
const adminRight adminRights[] = {{1, "usershares"}, {2, "full"}, {0, NULL}};

// Counts up to the NULL that ends the list; a NULL list counts as empty.
int countMembers(char **members)
{
    int n = 0;
    while (members != NULL && members[n] != NULL)
        n++;
    return n;
}

// Adds the members of more to the cached record's member list.
bool appendMembers(struct group *cached, char **more)
{
    int have = countMembers(cached->gr_mem);
    int add = countMembers(more);
    if (add == 0)
        return true;
    // Room for both lists and the closing NULL: 2 members plus 3 more need 6 pointers.
    char **grown = (char **)realloc(cached->gr_mem, (size_t)(have + add + 1) * sizeof(char *));
    if (grown == NULL)
        return false;
    // Stored at once, because realloc may have released the old block and the cached record must
    // not keep pointing to it.
    cached->gr_mem = grown;
    for (int i = 0; i < add; i++) {
        // The slot after the new one is cleared before each strdup, so the list is NULL-terminated
        // at every step. If strdup fails, freeUnixGrp can still walk the record and stop in the
        // right place.
        grown[have + i + 1] = NULL;
        if ((grown[have + i] = strdup(more[i])) == NULL)
            return false;
    }
    grown[have + add] = NULL;
    return true;
}

void dropCache()
{
    h_freeTab_(&grentryHT, (hTabFreeFn)freeUnixGrp);
}

// Loads all groups or none: a failure part way empties the table again, so a lookup never works
// from a partial list.
bool loadGroupCache()
{
    h_initTab_(&grentryHT, GRENTRY_SLOTS);
    if (!h_tabReady_(&grentryHT))
        return false;
    setgrent();
    bool ok = true;
    for (struct group *entry; ok && (entry = getgrent()) != NULL;) {
        int isNew = 0;
        hEnt *ent = h_addEnt_(&grentryHT, entry->gr_name, &isNew);
        if (ent == NULL) {
            ok = false;
        } else if (isNew) {
            // getgrent may reuse its storage on the next call, so the record has to be copied
            // before the loop goes on.
            ok = (ent->data = copyUnixGrp(entry)) != NULL;
        } else {
            // A group name may occur in several database entries. Their members are joined under
            // the first record, whose gid is kept; a user listed twice stays in the list twice.
            ok = appendMembers((struct group *)ent->data, entry->gr_mem);
        }
    }
    endgrent();
    if (!ok) {
        dropCache();
        return false;
    }
    cache_grentry = 1;
    return true;
}

// Takes grp out of the user-group table again, as if it had not been added.
void dropUserGroup(struct groupInfoEnt *grp)
{
    // Done while grp is still intact, before the memory it refers to is released below.
    rmGrpInfoCache(grp);
    for (int i = 0; i < numofugroups; i++) {
        if (usergroups[i] != grp)
            continue;
        // Closes the gap so that the array stays dense: with 5 groups and the match at index 1, 3
        // pointers move down and slot 4 becomes NULL.
        memmove(&usergroups[i], &usergroups[i + 1], (size_t)(numofugroups - i - 1) * sizeof(usergroups[0]));
        usergroups[--numofugroups] = NULL;
        break;
    }
    freeGroupInfo(grp);
    free(grp);
}

// A refused administrator word: the short text into the live message
// buffer, else the long text to the log.
void refuseAdmin(int live, char *msgBuf, int level, const char *longText, const char *shortText)
{
    // The two modes also differ in zukerrno: a live change is marked as rejected, while a file
    // read gets a warning. The level argument applies only to the log.
    if (live) {
        LiC_msglog(LOG_DEBUG, "zuk_addAdminMember", msgBuf, "%s", shortText);
        zukerrno = ZUKE_LIVECONF_REJECTED;
    } else {
        zo_syslog(level, "%s", longText);
        zukerrno = ZUKE_CONF_WARNING;
    }
}

// The length of an administrator word's name, up to its rights list.
size_t adminNameLen(const char *word)
{
    return strcspn(word, "[");
}

}  // namespace

void setZorGroupEnh(int on)
{
    zorGroupEnh = on;
}

int getZorGroupEnh(void)
{
    return zorGroupEnh;
}

// The caller owns the copy and releases it with freeUnixGrp. A NULL name or password becomes an
// empty string, so both can be read without a test.
struct group *copyUnixGrp(const struct group *grp)
{
    if (grp == NULL)
        return NULL;
    // Zeroed memory lets a half-built copy go to freeUnixGrp: fields not reached yet are NULL, and
    // the member array is terminated from the start.
    struct group *copy = (struct group *)calloc(1, sizeof(struct group));
    if (copy == NULL)
        return NULL;
    copy->gr_gid = grp->gr_gid;
    int n = countMembers(grp->gr_mem);
    bool ok = (copy->gr_name = strdup(grp->gr_name != NULL ? grp->gr_name : "")) != NULL &&
              (copy->gr_passwd = strdup(grp->gr_passwd != NULL ? grp->gr_passwd : "")) != NULL &&
              (copy->gr_mem = (char **)calloc((size_t)n + 1, sizeof(char *))) != NULL;
    for (int i = 0; ok && i < n; i++)
        ok = (copy->gr_mem[i] = strdup(grp->gr_mem[i])) != NULL;
    if (!ok) {
        freeUnixGrp(copy);
        return NULL;
    }
    return copy;
}

// Accepts NULL and partly filled records, which copyUnixGrp and the cache cleanup rely on. Use it
// only on records from copyUnixGrp, not on what getgrnam returns.
void freeUnixGrp(struct group *grp)
{
    if (grp == NULL)
        return;
    free(grp->gr_name);
    free(grp->gr_passwd);
    for (int i = 0; grp->gr_mem != NULL && grp->gr_mem[i] != NULL; i++)
        free(grp->gr_mem[i]);
    free(grp->gr_mem);
    free(grp);
}

// The result must not be freed or changed: it belongs either to the cache or to the C library,
// whose storage a later group call may overwrite. Membership changes made in the system after the
// load are not seen for a cached group.
struct group *mygetgrnam(const char *name)
{
    if (name == NULL)
        return NULL;
    // If the cache cannot be loaded the lookup ends with NULL; the direct query below is not
    // tried.
    if (!cache_grentry && !loadGroupCache())
        return NULL;
    hEnt *ent = h_getEnt_(&grentryHT, name);
    if (ent != NULL)
        return (struct group *)ent->data;
    // Reached for a name that the walk did not deliver, such as a group created after the cache
    // was loaded.
    return getgrnam(name);
}

// Makes a user group from a UNIX group, under name if given and otherwise under the UNIX name.
// Returns NULL when the table is full, memory runs out or no valid member remains.
struct groupInfoEnt *addUnixGrp(struct group *unixGrp, const char *name, const char *fname,
                                int lineNum, const char *section, int insert)
{
    static const char fn[] = "addUnixGrp";
    if (unixGrp == NULL)
        return NULL;
    if (fname == NULL)
        fname = "";
    if (section == NULL)
        section = "";
    const char *groupName = name != NULL ? name : unixGrp->gr_name;
    if (numofugroups >= MAX_GROUPS) {
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: numofugroups <%d> is equal to or greater than MAX_GROUPS "
                  "<%d>; ignoring the group <%s>",
                  fn, fname, lineNum, numofugroups, MAX_GROUPS, unixGrp->gr_name);
        return NULL;
    }
    struct groupInfoEnt *grp = addGroup(usergroups, groupName, &numofugroups, insert);
    if (grp == NULL)
        return NULL;
    // Collecting the names in a hash table first drops duplicates, including those that joined
    // database entries can bring.
    hTab members;
    h_initTab_(&members, UNIX_MEMBER_SLOTS);
    for (int i = 0; unixGrp->gr_mem != NULL && unixGrp->gr_mem[i] != NULL; i++) {
        const char *member = unixGrp->gr_mem[i];
        // A member unknown to the user lookup is logged and left out, and the rest of the group is
        // still used.
        if (getpwzoruserEnh(member) != NULL) {
            h_addEnt_(&members, member, NULL);
            continue;
        }
        zo_syslog(LOG_ERR, "%s: File %s%s at line %d: Bad user name <%s> in group <%s>; ignored", fn,
                  fname, section, lineNum, member, groupName);
        zukerrno = ZUKE_CONF_WARNING;
    }
    // Only running out of memory ends the function here. After any other addMember failure, the
    // memberList test below decides whether the group is kept.
    if (!h_TabEmpty_(&members) &&
        !addMember(grp, &members, USER_GRP, fname, lineNum, section, RDOPT_UNIX_GROUPS, 1,
                   &grp->origMemberList) &&
        zukerrno == ZUKE_NO_MEM) {
        h_freeTab_(&members, HTAB_KEEP_DATA);
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: addMember failed", fn);
        return NULL;
    }
    h_freeTab_(&members, HTAB_KEEP_DATA);
    // A group without members is not kept, so the entry that addGroup made is taken out again.
    if (grp->memberList == NULL) {
        dropUserGroup(grp);
        return NULL;
    }
    return grp;
}

// Returns the name without its rights as a new string that the caller frees, or NULL on a format
// error. word itself is shortened when its rights are refused: "u1[full]" returns "u1" and leaves
// word alone, while "u1[bogus]" returns "u1" and cuts word to "u1" as well.
char *checkAdminString(const char *group, char *word, const char *fname, int lineNum)
{
    static const char fn[] = "checkAdminString";
    if (word == NULL)
        return NULL;
    if (group == NULL)
        group = "";
    char *copy = putstr_(word);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "putstr_", (int)strlen(word) + 1);
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    char *open = strchr(copy, '[');
    if (open == NULL)
        return copy;
    char *close = strchr(open, ']');
    // The name must not be empty, and the first "]" must end the word: "[full]", "u1[full" and
    // "u1[full]x" are all refused.
    if (open == copy || close == NULL || close[1] != '\0') {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Format error. GROUP_ADMIN rights of <%s> for GROUP <%s> ignored.",
                  fn, fname, lineNum, word, group);
        zukerrno = ZUKE_CONF_WARNING;
        free(copy);
        return NULL;
    }
    size_t cut = (size_t)(open - copy);
    std::string rights(open + 1, (size_t)(close - open - 1));
    // An empty or blank list, as in "u1[]" or "u1[ ]", costs the word its rights but not its name.
    // The message is written before the cut because it prints the list out of word.
    if (rights.find_first_not_of(' ') == std::string::npos) {
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: GROUP_ADMIN rights <%s> in <%s> for GROUP <%s> is not valid "
                  "syntax. GROUP_ADMIN rights ignored.",
                  fn, fname, lineNum, word + cut, word, group);
        zukerrno = ZUKE_CONF_WARNING;
        word[cut] = '\0';
        copy[cut] = '\0';
        return copy;
    }
    bool bad = false;
    for (size_t start = 0;;) {
        size_t comma = rights.find(',', start);
        std::string piece = rights.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        // The match is exact, with no trimming: in "full, usershares" the second piece starts with
        // a space and is unknown. An empty piece, as after a trailing comma, is unknown too.
        for (int i = 0; adminRights[i].value != 0; i++)
            known = known || piece == adminRights[i].word;
        if (!known) {
            zo_syslog(LOG_ERR,
                      "%s: File %s at line %d: GROUP_ADMIN rights <%s> in <%s> for GROUP <%s> is not "
                      "valid. GROUP_ADMIN rights ignored.",
                      fn, fname, lineNum, piece.c_str(), word, group);
            zukerrno = ZUKE_CONF_WARNING;
            bad = true;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // One unknown right discards the whole list. The cut waits until the loop is done so that each
    // message can still show the complete word.
    if (bad)
        word[cut] = '\0';
    copy[cut] = '\0';
    return copy;
}

// Compares names only and ignores the rights on both sides. With the list "u1[full] g1", both "u1"
// and "u1[usershares]" are found, while "u" is not, because the lengths must agree.
int isInAdminGrp(const char *name, struct groupInfoEnt *grp)
{
    if (name == NULL || grp == NULL || grp->adminMemberList == NULL || grp->adminMemberList[0] == '\0')
        return 0;
    size_t len = adminNameLen(name);
    for (const char *p = grp->adminMemberList; *p != '\0';) {
        p += strspn(p, " ");
        size_t wordLen = strcspn(p, " ");
        if (wordLen == 0)
            break;
        size_t nameLen = strcspn(p, "[ ");
        if (nameLen == len && strncmp(p, name, len) == 0)
            return 1;
        p += wordLen;
    }
    return 0;
}

// Returns 1 when the word is accepted and 0 when it is refused or memory runs out. In live mode
// the reason for a refusal goes into msgBuf.
int zuk_addAdminMember(struct groupInfoEnt *grp, const char *word, const char *fname, int lineNum,
                       int live, char *msgBuf)
{
    static const char fn[] = "zuk_addAdminMember";
    if (grp == NULL || word == NULL)
        return 0;
    if (fname == NULL)
        fname = "";
    const char *group = grp->group != NULL ? grp->group : "";
    char *copy = strdup(word);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)strlen(word) + 1);
        zukerrno = ZUKE_NO_MEM;
        return 0;
    }
    // From here name is the bare name used for the checks, and copy is the word to be stored,
    // already without its rights if they were refused.
    char *name = checkAdminString(group, copy, fname, lineNum);
    if (name == NULL) {
        if (live) {
            LiC_msglog(LOG_DEBUG, fn, msgBuf, "The format error in group administrator");
            zukerrno = ZUKE_LIVECONF_REJECTED;
        }
        free(copy);
        return 0;
    }
    // The variables of this scope are declared before the first goto done, since C++ does not
    // allow a jump past an initialised one. Keep new ones above it or inside a nested block.
    char longText[ADMIN_MSG_LEN];
    char shortText[ADMIN_MSG_LEN];
    int accepted = 0;
    struct groupInfoEnt *userGroup = NULL;
    struct passwd *user = NULL;
    bool selfAll = false;
    if (strcmp(name, group) == 0) {
        // A group named as its own administrator brings in all its members, so it is refused like
        // the word "all" if they include "all".
        selfAll = (grp->memberList != NULL && strcmp(grp->memberList, "all") == 0) ||
                  isInGrp("all", grp, USER_GRP, 0) != 0;
        if (!selfAll && live) {
            free(name);
            free(copy);
            return 1;
        }
    }
    if (!selfAll) {
        // A user group takes precedence over a user of the same name; user is looked up only if
        // there is no such group.
        userGroup = getUGrpData(name);
        if (userGroup == NULL)
            user = getpwzoruserEnh(name);
    }
    if (!selfAll && strchr(name, '!') != NULL) {
        snprintf(longText, sizeof(longText),
                 "%s: File %s at line %d: The use of tundel is not supported as a group administrator. "
                 "The administrative privileges of <%s> for GROUP <%s> are ignored.",
                 fn, fname, lineNum, name, group);
        refuseAdmin(live, msgBuf, LOG_ERR, longText, "The use of tundel is not supported as a group administrator");
        goto done;
    }
    if (selfAll || strcmp(name, "all") == 0) {
        snprintf(longText, sizeof(longText),
                 "%s: File %s at line %d: Reserved word <all> is not permitted directly or recursively in "
                 "GROUP_ADMIN of group <%s>; It will be ignored.",
                 fn, fname, lineNum, group);
        snprintf(shortText, sizeof(shortText),
                 "Reserved word <all> is not permitted directly or recursively in GROUP_ADMIN of group <%s>", group);
        refuseAdmin(live, msgBuf, LOG_ERR, longText, shortText);
        goto done;
    }
    for (const char *reserved : {"others", "default"}) {
        if (strcmp(name, reserved) != 0)
            continue;
        snprintf(longText, sizeof(longText),
                 "%s: File %s at line %d: Reserved word <%s> is not permitted in GROUP_ADMIN of group <%s>; "
                 "It will be ignored.",
                 fn, fname, lineNum, reserved, group);
        snprintf(shortText, sizeof(shortText), "Reserved word <%s> is not permitted in GROUP_ADMIN of group <%s>",
                 reserved, group);
        refuseAdmin(live, msgBuf, LOG_ERR, longText, shortText);
        goto done;
    }
    // A user group marked GRP_REMOVED counts as missing, so the name must then be found as a UNIX
    // group.
    if (user == NULL && (userGroup == NULL || (userGroup->options & GRP_REMOVED))) {
        char *unixName = strdup(name);
        if (unixName == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)strlen(name) + 1);
            zukerrno = ZUKE_NO_MEM;
            goto done;
        }
        size_t len = strlen(unixName);
        // A trailing slash is not part of the UNIX name: "g1/" is looked up as "g1". A lone "/" is
        // left as it is.
        if (len > 1 && unixName[len - 1] == '/')
            unixName[len - 1] = '\0';
        struct group *unixGrp = mygetgrnam(unixName);
        free(unixName);
        if (unixGrp == NULL) {
            snprintf(longText, sizeof(longText),
                     "%s: File %s at line %d: The user or user group  <%s> in group <%s> is unknown. If it "
                     "is a Windows user or belongs to another domain, include the domain name in all caps: "
                     "DOMAIN/user.",
                     fn, fname, lineNum, name, group);
            snprintf(shortText, sizeof(shortText), "The user or user group  <%s> in group <%s> is unknown", name,
                     group);
            refuseAdmin(live, msgBuf, LOG_WARNING, longText, shortText);
        } else if (live && countMembers(unixGrp->gr_mem) == 0) {
            LiC_msglog(LOG_DEBUG, fname, msgBuf, "No valid users in Unix group <%s>", name);
            zukerrno = ZUKE_LIVECONF_REJECTED;
        }
    }
    // Since only names are compared, "u1" after "u1[full]" is a duplicate, and the rights stored
    // first remain.
    if (isInAdminGrp(name, grp)) {
        snprintf(longText, sizeof(longText),
                 "%s: File %s at line %d: You specified %s <%s> more than once in the GROUP_ADMIN field for "
                 "group <%s>. The duplicate will be ignored.",
                 fn, fname, lineNum, user != NULL ? "user" : "group", name, group);
        snprintf(shortText, sizeof(shortText), "You specified <%s> more than once in the GROUP_ADMIN field for group <%s>",
                 name, group);
        refuseAdmin(live, msgBuf, LOG_ERR, longText, shortText);
        goto done;
    }
    if (grp->adminMemberList == NULL || grp->adminMemberList[0] == '\0') {
        // The new string is made before the old empty one is freed, so a failed strdup leaves the
        // group unchanged.
        char *list = strdup(copy);
        if (list == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "malloc", (int)strlen(copy) + 1);
            zukerrno = ZUKE_NO_MEM;
            goto done;
        }
        free(grp->adminMemberList);
        grp->adminMemberList = list;
    } else {
        // The extra 2 bytes are the separating space and the terminator: "u1" and "g1[full]" need
        // 2 + 8 + 2 = 12.
        size_t size = strlen(grp->adminMemberList) + strlen(copy) + 2;
        char *grown = (char *)myrealloc(grp->adminMemberList, size);
        if (grown == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "myrealloc", (int)size);
            zukerrno = ZUKE_NO_MEM;
            goto done;
        }
        grp->adminMemberList = grown;
        strcat(grown, " ");
        strcat(grown, copy);
    }
    accepted = 1;
done:
    free(name);
    free(copy);
    return accepted;
}

// Copies the ids, so info may be released afterwards. The old array is freed first: after -1, or
// when there are no administrators, adminIDarray is NULL.
int setAdminIds(struct clusterInfo *info)
{
    free(adminIDarray);
    adminIDarray = NULL;
    if (info == NULL || info->nAdmins <= 0 || info->adminIds == NULL)
        return 0;
    adminIDarray = (int *)malloc((size_t)info->nAdmins * sizeof(int));
    if (adminIDarray == NULL)
        return -1;
    memcpy(adminIDarray, info->adminIds, (size_t)info->nAdmins * sizeof(int));
    return 0;
}

// msgBuf must have LIC_MSG_LEN bytes and hold a string, empty before the first message. With a
// NULL buffer nothing is logged either.
void LiC_msglog(int level, const char *func, char *msgBuf, const char *fmt, ...)
{
    if (msgBuf == NULL)
        return;
    char text[LIC_MSG_LEN];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    bool debugOn = logclassArray != NULL && logclassArray[LC2_LIVECONF] == '1';
    // Syslog levels grow as severity falls, so anything more severe than debug is logged, and
    // debug messages only when the live configuration class is switched on. The buffer gets the
    // text in both cases.
    if (level < LOG_DEBUG || debugOn)
        zo_syslog(level, "%s: %s", func != NULL ? func : "", text);
    // Messages after the first are appended after "; ", cut at the end of
    // the buffer.
    size_t used = strnlen(msgBuf, LIC_MSG_LEN - 1);
    msgBuf[used] = '\0';
    if (used > 0)
        zo_strcat(msgBuf, LIC_MSG_LEN, "; ");
    zo_strcat(msgBuf, LIC_MSG_LEN, text);
}

// Returns the UNIX group that name stands for, or NULL if it is empty, reserved, a known user or
// not found. The result comes from mygetgrnam, so the caller must not free it.
struct group *LiC_isANewUnixusergroup(const char *name)
{
    if (name == NULL || name[0] == '\0' || strcmp(name, "default") == 0 || strcmp(name, "others") == 0)
        return NULL;
    size_t len = strlen(name);
    // A trailing slash asks for the group even if a user has the same name: with a user g1
    // present, "g1" gives NULL but "g1/" looks up group g1.
    bool forced = len > 1 && name[len - 1] == '/';
    if (!forced && getpwzoruserEnh(name) != NULL)
        return NULL;
    char unixName[MAX_GROUP_NAME_LEN + 1];
    sstrncpy(unixName, name, sizeof(unixName));
    // The length test keeps the index inside unixName, which has MAX_GROUP_NAME_LEN + 1 bytes.
    if (forced && len <= MAX_GROUP_NAME_LEN)
        unixName[len - 1] = '\0';
    return mygetgrnam(unixName);
}
