// The users file: the User section's per-user limits, the UserMap section's
// mappings to accounts of other clusters, and the frame that reads the
// sections into the one UserConf record. A rejected value, line or section
// is logged and left out; only memory exhaustion ends a read.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/times.h>
#include <sys/time.h>

#include "lib.conf.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Starting sizes for the tables of name cells, users and groups.
#define SEEN_USER_SLOTS 32
#define USER_INDEX_SLOTS 43
#define UGROUP_INDEX_SLOTS 4096
// Longest word checkUMapUserEntry takes from a UserMap cell: 2047 characters pass, 2048 are logged
// by their first 64 and dropped.
#define UMAP_WORD_MAX 2047
// First capacity of the users array. addUser doubles it whenever it is full, so it goes 5, 10, 20.
#define FIRST_USERS_SIZE 5
// With one of these bits set, do_Users may turn a Unix group into a user group. Bit 0x1 alone does
// that without expanding lines that lack the trailing "@".
#define ALL_MAPPED_OPTIONS (0x1 | 0x2 | 0x8)
#define EXPAND_OPTIONS (0x2 | 0x8)
// The name is still expanded and checked, but the limits are stored once under the line's name
// instead of once per member.
#define ONE_RECORD_PER_LINE 0x8

// The record handed to the caller. It is allocated once and refilled by the next read, so whatever
// a caller kept from an earlier result is gone after that.
struct UserConf *uConf;
// Working records while a read runs: numofusers entries are in use out of usersize. After a good
// read they stay, sharing their strings with uConf.
struct userInfoEnt **users;
int numofusers;
int usersize;
struct userEquivalentInfo *userEquivalent[MAX_USER_EQUIVALENT];
int numOfUserEquivalent;
struct userMappingInfo *userMapping[MAX_USER_MAPPING];
int numOfUserMapping;
// Index by user name into the records of users, kept only while validUserHostCacheTab is set. It
// points at the records and does not own them.
hTab userInfoTab;

namespace {

// Storage behind ugroupHT during a read. It is static, so closing the index means emptying the
// table and setting ugroupHT to NULL, never freeing the table itself.
hTab ugroupIndex;

// A cell left empty or written "-".
bool emptyCell(const char *value)
{
    return value == NULL || value[0] == '\0' || strcmp(value, "-") == 0;
}

// An integer strictly between -1 and 2147483647.
bool limitValue(const char *text, int *out)
{
    // The value is parsed as long long so that 3000000000 is still itself when the range is
    // checked. errno is cleared first because strtoll sets it only on failure.
    char *end;
    errno = 0;
    long long v = strtoll(text, &end, 10);
    // The whole cell has to be a number: "10x" stops at the x and "abc" yields no digits, so both
    // fail. On failure *out is left as it was, and the callers choose the fallback.
    if (end == text || *end != '\0' || errno != 0 || v < 0 || v >= ZUK_NO_LIMIT)
        return false;
    *out = (int)v;
    return true;
}

}  // namespace

// Sets a record to "no limit" in all its limits, with priority 0. The old userName pointer is
// overwritten, not freed, so a record in use must go through freeUserInfo first.
void initUserInfo(struct userInfoEnt *user)
{
    if (user == NULL)
        return;
    memset(user, 0, sizeof(*user));
    user->jobsPerProcessor = ZUK_NO_JL_P;
    user->maxJobs = ZUK_NO_LIMIT;
    for (int &count : user->jobCounts)
        count = ZUK_NO_LIMIT;
    user->maxPendJobs = ZUK_NO_LIMIT;
    user->maxPendSlots = ZUK_NO_LIMIT;
}

void initUserEquivalentInfo(struct userEquivalentInfo *equiv)
{
    if (equiv != NULL)
        equiv->equivalentUser = NULL;
}

void initUserMappingInfo(struct userMappingInfo *map)
{
    if (map == NULL)
        return;
    map->local = NULL;
    map->remote = NULL;
    map->direction = NULL;
}

// Frees the contents but not the record, because records in uConf lie inside one array and cannot
// be freed singly. The pointer is cleared, so a second call does no harm.
void freeUserInfo(struct userInfoEnt *user)
{
    if (user == NULL)
        return;
    free(user->userName);
    user->userName = NULL;
}

// For a record that was allocated on its own; an element of an array must go to freeUserInfo
// instead.
void freeUserInfo_(struct userInfoEnt *user)
{
    freeUserInfo(user);
    free(user);
}

void freeUserEquivalentInfo(struct userEquivalentInfo *equiv)
{
    if (equiv == NULL)
        return;
    free(equiv->equivalentUser);
    equiv->equivalentUser = NULL;
}

void freeUserMappingInfo(struct userMappingInfo *map)
{
    if (map == NULL)
        return;
    free(map->local);
    free(map->remote);
    free(map->direction);
    // Clears the three pointers just freed, so the record can be freed again or refilled.
    initUserMappingInfo(map);
}

// Drops the working records. With deep set their strings go too; without it only the shells go,
// which is required whenever uConf still holds or has already freed the same strings.
void freeWorkUser(int deep)
{
    for (int i = 0; i < numofugroups; i++) {
        if (deep)
            freeGroupInfo(usergroups[i]);
        free(usergroups[i]);
        usergroups[i] = NULL;
    }
    for (int i = 0; i < numofusers; i++) {
        if (deep)
            freeUserInfo(users[i]);
        free(users[i]);
    }
    free(users);
    users = NULL;
    for (int i = 0; i < numOfUserEquivalent; i++) {
        if (deep)
            freeUserEquivalentInfo(userEquivalent[i]);
        free(userEquivalent[i]);
        userEquivalent[i] = NULL;
    }
    for (int i = 0; i < numOfUserMapping; i++) {
        if (deep)
            freeUserMappingInfo(userMapping[i]);
        free(userMapping[i]);
        userMapping[i] = NULL;
    }
    numofugroups = numofusers = numOfUserEquivalent = numOfUserMapping = 0;
    // The index entries point at records freed above, so the table must be emptied before anyone
    // looks up a name again.
    if (validUserHostCacheTab) {
        // emptied, not dropped: the temporary tables stay until their owner frees them
        h_freeTab_(&userInfoTab, HTAB_KEEP_DATA);
        // The table is set up again at once, because getUserData and indexUser use it whenever
        // validUserHostCacheTab is set, without checking its state.
        h_initTab_(&userInfoTab, USER_INDEX_SLOTS);
    }
}

// Empties the record but does not free it. Pointers and counts are reset together, so an emptied
// record can be filled again or passed here a second time. Pass deep as 0 when the strings have
// already been freed through the working records.
void freeUConf(struct UserConf *conf, int deep)
{
    if (conf == NULL)
        return;
    // The strings have to go before the array that holds the pointers to them; with deep 0 the
    // loop does not run.
    for (int i = 0; deep && i < conf->numUgroups; i++)
        freeGroupInfo(&conf->ugroups[i]);
    free(conf->ugroups);
    conf->ugroups = NULL;
    conf->numUgroups = 0;
    for (int i = 0; deep && i < conf->numUsers; i++)
        freeUserInfo(&conf->users[i]);
    free(conf->users);
    conf->users = NULL;
    conf->numUsers = 0;
    for (int i = 0; deep && i < conf->numUserEquivalent; i++)
        freeUserEquivalentInfo(&conf->userEquivalent[i]);
    free(conf->userEquivalent);
    conf->userEquivalent = NULL;
    conf->numUserEquivalent = 0;
    for (int i = 0; deep && i < conf->numUserMapping; i++)
        freeUserMappingInfo(&conf->userMapping[i]);
    free(conf->userMapping);
    conf->userMapping = NULL;
    conf->numUserMapping = 0;
}

// Clears everything the previous read left behind, and must run before any section is read.
// Returns -1 with ZUKE_CONF_FATAL only when the very first allocation of uConf fails.
int handleUserMem(void)
{
    if (uConf == NULL) {
        uConf = (struct UserConf *)malloc(sizeof(struct UserConf));
        if (uConf == NULL) {
            confLogNoMemory_("handleUserMem", "malloc", sizeof(struct UserConf));
            zukerrno = ZUKE_CONF_FATAL;
            return -1;
        }
        // Fresh malloc memory holds garbage, and later code relies on null arrays and zero counts
        // for whatever a read does not fill.
        resetUConf(uConf);
    } else {
        // Deep, because after a good read the strings are shared and this is their one release.
        // After an abandoned read uConf is already empty and nothing happens here.
        freeUConf(uConf, 1);
    }
    releaseTakenUserGroups();
    // the record contents went with uConf; only the shells are left
    freeWorkUser(0);
    for (struct groupInfoEnt *&slot : usergroups)
        slot = NULL;
    // users is NULL by now, so the capacity must be zero as well; otherwise addUser would see free
    // room and store through the null pointer.
    usersize = 0;
    return 0;
}

namespace {

// The index only speeds lookups up: a record it cannot take is still found
// by the scan.
void indexUser(struct userInfoEnt *u)
{
    if (!validUserHostCacheTab)
        return;
    // The entry's data is the record's own address. It stays right when addUser overrides a user,
    // since that rewrites the record in place.
    hEnt *ent = h_addEnt_(&userInfoTab, u->userName, NULL);
    if (ent != NULL)
        ent->data = u;
}

}  // namespace

// Finds a working record by exact name, first in the index and then by scanning. The result
// belongs to users and must not be freed.
struct userInfoEnt *getUserData(const char *name)
{
    if (name == NULL)
        return NULL;
    if (validUserHostCacheTab) {
        hEnt *ent = h_getEnt_(&userInfoTab, name);
        if (ent != NULL)
            return (struct userInfoEnt *)ent->data;
        // When the index holds as many entries as there are users, a miss is final. With 10 users
        // and 9 entries one record failed to get in, so the scan still has to run.
        if (userInfoTab.numEnts == numofusers)
            return NULL;
    }
    for (int i = 0; i < numofusers; i++) {
        if (strcmp(users[i]->userName, name) != 0)
            continue;
        // The record was missing from the index, so it is offered again to make the next lookup
        // quick.
        indexUser(users[i]);
        return users[i];
    }
    return NULL;
}

namespace {

// Leaves userName and jobCounts alone; both paths of addUser run initUserInfo before it.
void storeLimits(struct userInfoEnt *u, int maxJobs, float jobsPerProcessor, int maxPendJobs, int maxPendSlots,
                 int priority)
{
    u->jobsPerProcessor = jobsPerProcessor;
    u->maxJobs = maxJobs;
    u->maxPendSlots = maxPendSlots;
    u->maxPendJobs = maxPendJobs;
    u->priority = priority;
}

}  // namespace

// Stores a user's limits and returns 1, or returns 0 with nothing changed. An existing user is
// replaced only when override is 1; otherwise the old record stays, and a null fname keeps the
// refusal out of the log. After a 0, callers must check zukerrno for ZUKE_NO_MEM.
int addUser(const char *name, int maxJobs, float jobsPerProcessor, int maxPendJobs, int maxPendSlots,
            const char *fname, int override, int priority)
{
    static const char fn[] = "addUser";
    if (name == NULL)
        return 0;
    struct userInfoEnt *u = getUserData(name);
    if (u == NULL) {
        if (numofusers == usersize) {
            int want = usersize == 0 ? FIRST_USERS_SIZE : usersize * 2;
            size_t bytes = (size_t)want * sizeof(struct userInfoEnt *);
            // The result goes into its own variable so that users still points at the old, intact
            // array when realloc fails.
            struct userInfoEnt **grown = (struct userInfoEnt **)realloc(users, bytes);
            if (grown == NULL) {
                confLogNoMemory_(fn, "myrealloc", bytes);
                zukerrno = ZUKE_NO_MEM;
                return 0;
            }
            users = grown;
            usersize = want;
        }
        u = (struct userInfoEnt *)malloc(sizeof(struct userInfoEnt));
        if (u == NULL) {
            confLogNoMemory_(fn, "malloc", sizeof(struct userInfoEnt));
            zukerrno = ZUKE_NO_MEM;
            return 0;
        }
        initUserInfo(u);
        // The record is not yet in users or the index, so on failure freeing it is all the cleanup
        // there is.
        if ((u->userName = strdup(name)) == NULL) {
            free(u);
            zukerrno = ZUKE_NO_MEM;
            return 0;
        }
        storeLimits(u, maxJobs, jobsPerProcessor, maxPendJobs, maxPendSlots, priority);
        indexUser(u);
        users[numofusers++] = u;
        return 1;
    }
    if (override == 1) {
        // Copied before the old name is freed, so a failed strdup leaves the old record whole, and
        // name may even be that record's own userName.
        char *copy = strdup(name);
        if (copy == NULL) {
            confLogNoMemory_(fn, "malloc", strlen(name) + 1);
            zukerrno = ZUKE_NO_MEM;
            return 0;
        }
        freeUserInfo(u);
        // Resets the whole record, jobCounts included, so nothing of the replaced definition
        // survives except its address.
        initUserInfo(u);
        u->userName = copy;
        storeLimits(u, maxJobs, jobsPerProcessor, maxPendJobs, maxPendSlots, priority);
        return 1;
    }
    if (fname != NULL) {
        zo_syslog(LOG_ERR, "addUser: %s: User <%s> is multiply defined; retaining old definition", fname, name);
        zukerrno = ZUKE_CONF_WARNING;
    }
    return 0;
}

namespace {

// Indexes into the keys array of do_Users, so both must list the columns in the same order. The
// static_assert there compares only the number of entries.
enum userColumn { UC_NAME, UC_MAX_JOBS, UC_JL_P, UC_MAX_PEND_JOBS, UC_MAX_PEND_SLOTS, UC_PRIORITY, UC_COUNT };

// The limits of one User line.
struct userLimits {
    int maxJobs;
    float jobsPerProcessor;
    int maxPendJobs;
    int maxPendSlots;
    int priority;
};

// The values of a line; a rejected one is logged and keeps "no limit".
userLimits readLimits(struct keymap *keys, const char *fname, int line)
{
    static const char fn[] = "do_Users";
    // An absent PRIORITY gives 0, while a rejected one gives ZUK_NO_LIMIT further down; the other
    // limits fall back to "no limit" in both cases.
    userLimits lim = {ZUK_NO_LIMIT, ZUK_NO_JL_P, ZUK_NO_LIMIT, ZUK_NO_LIMIT, 0};
    struct {
        int column;
        int *out;
    } const ints[] = {{UC_MAX_JOBS, &lim.maxJobs}, {UC_MAX_PEND_JOBS, &lim.maxPendJobs},
                      {UC_MAX_PEND_SLOTS, &lim.maxPendSlots}};
    for (const auto &row : ints) {
        const char *v = keys[row.column].value;
        if (emptyCell(v) || limitValue(v, row.out))
            continue;
        *row.out = ZUK_NO_LIMIT;
        // The two messages differ only in the angle brackets around the key name.
        if (row.column == UC_MAX_JOBS)
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid value <%s> for key <%s>; ignored.", fn, fname, line,
                      v, keys[row.column].key);
        else
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid value <%s> for key %s; ignored.", fn, fname, line, v,
                      keys[row.column].key);
        zukerrno = ZUKE_CONF_WARNING;
    }
    const char *v = keys[UC_JL_P].value;
    if (!emptyCell(v)) {
        char *end;
        errno = 0;
        double d = strtod(v, &end);
        // Both bounds are exclusive and are tested on the double, before it is narrowed to float.
        // "0.5" passes and "-1" does not; "nan" fails the comparisons, and "1e999" is caught
        // through errno.
        if (end != v && *end == '\0' && errno == 0 && d > -1.0 && d < (double)ZUK_NO_JL_P) {
            lim.jobsPerProcessor = (float)d;
        } else {
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid value <%s> for key %s; ignored.", fn, fname, line, v,
                      keys[UC_JL_P].key);
            zukerrno = ZUKE_CONF_WARNING;
        }
    }
    v = keys[UC_PRIORITY].value;
    // limitValue leaves the 0 in place on failure, so the fallback for a bad priority has to be
    // set explicitly below.
    if (!emptyCell(v) && !limitValue(v, &lim.priority)) {
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: The value (<%s>) for key %s must be an integer between 0 and %d. "
                  "Ignoring key...",
                  fn, fname, line, v, keys[UC_PRIORITY].key, ZUK_NO_LIMIT - 1);
        zukerrno = ZUKE_CONF_WARNING;
        lim.priority = ZUK_NO_LIMIT;
    }
    return lim;
}

// Passes override as 1, so a later line replaces what an earlier one stored for the same user and
// the "multiply defined" branch of addUser is not reached from here.
int addUserLimits(const char *name, const userLimits &lim, const char *fname)
{
    return addUser(name, lim.maxJobs, lim.jobsPerProcessor, lim.maxPendJobs, lim.maxPendSlots, fname, 1,
                   lim.priority);
}

// Header checks shared by the vertical sections of this file: 1 when the
// header is usable; otherwise the section was given up (batch error 98).
int sectionHeader(struct condConf *conf, const char *fn, const char *fname, int *lineNum, const char *section,
                  char **header)
{
    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (line == NULL) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", fn, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    // Tested before the format check: once the end line is read there is no rest of the section to
    // skip.
    if (isSectionEnd(line, fname, lineNum, section)) {
        zo_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", fn, fname, *lineNum, section);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    // An equals sign in the first line marks the horizontal form, one key and value per line.
    if (strchr(line, '=') != NULL) {
        zo_syslog(strcmp(section, "usermap") == 0 ? LOG_WARNING : LOG_ERR,
                  "%s: File %s at line %d: Horizontal %s section not implemented yet; use vertical format; section "
                  "ignored",
                  fn, fname, *lineNum, section);
        zukerrno = ZUKE_CONF_WARNING;
        // Moves past the rest of the section so that the reader's next call for a section name
        // does not start among its lines.
        doSkipSection_conf(conf, lineNum, fname, section);
        return 0;
    }
    *header = line;
    return 1;
}

// The User section keeps one table of the name cells read so far; a line
// that set limits of its own marks its entry with this, so that a group
// line after it leaves that user's limits be.
char ownLimitsMark;

// True only for a cell that do_Users marked, not for one merely seen. Marks are set only when the
// options ask for no expansion; with expansion on, the later line wins.
bool ownLine(hTab *seen, const char *name)
{
    hEnt *ent = h_getEnt_(seen, name);
    return ent != NULL && ent->data == &ownLimitsMark;
}

}  // namespace

// Reads one User section into the working records. Returns 1 only when the end line was reached; a
// section given up, a premature end of file and lack of memory all give 0, and the caller tells
// the last apart by ZUKE_NO_MEM.
int do_Users(struct condConf *conf, const char *fname, int *lineNum, int options)
{
    static const char fn[] = "do_Users";
    static const char section[] = "user";
    struct keymap keys[] = {{"USER_NAME", NULL, -1},     {"MAX_JOBS", NULL, -1},       {"JL/P", NULL, -1},
                            {"MAX_PEND_JOBS", NULL, -1}, {"MAX_PEND_SLOTS", NULL, -1}, {"PRIORITY", NULL, -1},
                            {NULL, NULL, -1}};
    static_assert(sizeof(keys) / sizeof(keys[0]) == UC_COUNT + 1, "one key per column");
    char *header;
    if (!sectionHeader(conf, fn, fname, lineNum, section, &header))
        return 0;
    if (!keyMatch(keys, header, 0)) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Keyword line format error for User section; ignoring section", fn,
                  fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        doSkipSection_conf(conf, lineNum, fname, section);
        return 0;
    }
    // keyMatch was called with 0 and can succeed with columns absent, so the one column that is
    // required is checked here.
    if (keys[UC_NAME].position == -1) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: User name required for User section; ignoring section", fn, fname,
                  *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        doSkipSection_conf(conf, lineNum, fname, section);
        return 0;
    }
    // Lives for one section only. A name repeated in a second User section is therefore no
    // duplicate and replaces the earlier record.
    hTab seen;
    h_initTab_(&seen, SEEN_USER_SLOTS);
    int result = 0;
    for (;;) {
        char *line = getNextLineC_conf(conf, lineNum, 1);
        if (line == NULL) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", fn, fname, *lineNum);
            zukerrno = ZUKE_CONF_WARNING;
            break;
        }
        if (isSectionEnd(line, fname, lineNum, section)) {
            result = 1;
            break;
        }
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Values do not match keys in User section; ignoring line", fn,
                      fname, *lineNum);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        const char *value = keys[UC_NAME].value != NULL ? keys[UC_NAME].value : "";
        size_t len = strlen(value);
        // A trailing "@" asks for the members of a group: "eng@" has length 4, which becomes 3,
        // and hadAt is true. A lone "@" is too short and stays a name.
        bool hadAt = len > 1 && value[len - 1] == '@';
        if (hadAt)
            len--;
        if (len > MAX_GROUP_NAME_LEN) {
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: The user name <%s> cannot be longer than %d characters. Ignoring line.",
                      fn, fname, *lineNum, value, MAX_GROUP_NAME_LEN);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        // Two bytes beyond the longest name: one for the "@" that may be appended again below, one
        // for the terminator.
        char name[MAX_GROUP_NAME_LEN + 2];
        snprintf(name, sizeof(name), "%.*s", (int)len, value);
        int isNew;
        // The key is the cell as written, so "eng" and "eng@" count as two different names and may
        // both appear.
        hEnt *seenEnt = h_addEnt_(&seen, value, &isNew);
        if (!isNew) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d: User name <%s> cannot be specified more than once; ignoring line.",
                      fn, fname, *lineNum, value);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        struct groupInfoEnt *grp = getUGrpData(name);
        // The name is no known user group, so the system's accounts and groups are asked. With
        // options 0 neither is consulted and the name is taken as it stands.
        if (options != 0 && grp == NULL) {
            bool slash = len > 1 && name[len - 1] == '/';
            // A name ending in "/" never passes as a user, even if an account matches. That forces
            // "eng/" on to the Unix group lookup below, under the bare name "eng".
            bool passes = (len == 0 || name[len - 1] != '/') && (getpwzoruserEnh(name) != NULL || strcmp(name, "default") == 0);
            if (!passes) {
                char bare[MAX_GROUP_NAME_LEN + 1];
                snprintf(bare, sizeof(bare), "%.*s", (int)(slash ? len - 1 : len), name);
                struct group *ug = mygetgrnam(bare);
                if (ug != NULL && (options & ALL_MAPPED_OPTIONS)) {
                    // Registered under the name as written, slash included, so that later lookups
                    // of the same cell find it.
                    grp = addUnixGrp(ug, name, fname, *lineNum, " in User section", 0);
                    if (grp == NULL) {
                        // Lack of memory must end the section, while a group without usable
                        // members costs only this line.
                        if (zukerrno == ZUKE_NO_MEM)
                            goto done;
                        zo_syslog(LOG_WARNING, "%s: File %s at line %d: No valid users defined in Unix group <%s>; ignored",
                                  fn, fname, *lineNum, name);
                        zukerrno = ZUKE_CONF_WARNING;
                        continue;
                    }
                } else if (ug == NULL) {
                    // Only a warning: the line goes on, and its limits are still stored under the
                    // unknown name.
                    zo_syslog(LOG_WARNING, "%s: File %s at line %d: Unknown user <%s>; Maybe a windows user or of another domain.",
                              fn, fname, *lineNum, name);
                }
            }
        }
        bool groupLine = hadAt && grp != NULL;
        bool expand = (options & EXPAND_OPTIONS) != 0;
        // Without expansion the record carries the cell as written, so the "@" is put back. A
        // group line loses it again before expandGrp.
        if (hadAt && !expand)
            strcat(name, "@");
        userLimits lim = readLimits(keys, fname, *lineNum);

        if (!groupLine && !expand) {
            // without expansion the name is the cell as written
            if (seenEnt != NULL)
                seenEnt->data = &ownLimitsMark;
            // addUser has one other reason to return 0 that matters here, so the section ends only
            // when zukerrno says memory ran out.
            if (!addUserLimits(name, lim, fname) && zukerrno == ZUKE_NO_MEM)
                goto done;
            continue;
        }
        size_t nlen = strlen(name);
        // expandGrp is given the group name without the marker.
        if (nlen > 1 && name[nlen - 1] == '@')
            name[nlen - 1] = '\0';
        int count = 0;
        char **members = expandGrp(name, &count, USER_GRP);
        if (members == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "expandGrp");
            // Together with the result 0 this makes zuk_readuser_ex abandon the whole read.
            zukerrno = ZUKE_NO_MEM;
            goto done;
        }
        // A list that starts with "all" names no particular members, so no limits are stored for
        // the line.
        if (count > 0 && strcmp(members[0], "all") == 0) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d: user group <%s> with no members is ignored", fn, fname,
                      *lineNum, name);
            zukerrno = ZUKE_CONF_WARNING;
        } else if (options & ONE_RECORD_PER_LINE) {
            // The single record keeps the marker, for example "eng@", which tells it from a user
            // called "eng".
            if (groupLine)
                strcat(name, "@");
            addUserLimits(name, lim, fname);
        } else {
            for (int i = 0; i < count; i++)
                if (!ownLine(&seen, members[i])) {
                    // Members with a line of their own were skipped above, so in the order "ann
                    // 5", "eng@ 10" ann keeps 5. In the reverse order ann's own line simply
                    // overrides the 10.
                    addUserLimits(members[i], lim, fname);
                    addGroupInfo(name, lim.maxJobs, lim.jobsPerProcessor, lim.maxPendJobs, lim.maxPendSlots,
                                 lim.priority);
                }
        }
        // addUser made its own copies of the names, so the list is no longer needed.
        freeSA(members, count);
        if (count == 0)
            free(members);
    }
done:
    freekeyval(keys);
    // Marked entries point at ownLimitsMark, a static that must not be freed with the table.
    h_freeTab_(&seen, HTAB_KEEP_DATA);
    return result;
}

// Matches the exact name, case included. The returned string belongs to sConf and must not be
// freed; without a shared configuration no cluster is found.
char *findCluster(const char *name)
{
    if (name == NULL) {
        zo_syslog(LOG_ERR, "%s: %s is Null", "findCluster", "clusterName");
        return NULL;
    }
    for (int i = 0; sConf != NULL && sConf->clusterNames != NULL && i < sConf->clusterCount; i++)
        if (sConf->clusterNames[i] != NULL && strcmp(sConf->clusterNames[i], name) == 0)
            return sConf->clusterNames[i];
    return NULL;
}

// Rewrites *value to hold only the accepted words, each followed by a space; it may end up empty.
// With needCluster set and c1 the one known cluster, "ann@c1 bob" becomes "ann@c1 ". Returns 0
// even when words were dropped, and -1 only for lack of memory, with *value untouched. *value must
// be heap memory or NULL, since it is freed and replaced.
int checkUMapUserEntry(char **value, const char *fname, int *lineNum, int checkUser, int allowAll, int needCluster)
{
    static const char fn[] = "checkUMapUserEntry";
    const char *old = *value != NULL ? *value : "";
    // Room for the text, one added space at the end and the terminator. "a b" has 3 characters and
    // becomes "a b ", which needs 5 bytes of the 6 allocated.
    size_t size = strlen(old) + 3;
    // Zeroed, so the first strcat finds an empty string.
    char *kept = (char *)calloc(size, 1);
    char *copy = strdup(old);
    if (kept == NULL || copy == NULL) {
        free(kept);
        free(copy);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    // getNextWord_ moves the cursor, so copy keeps the start of the block for free.
    char *cursor = copy;
    for (char *word = getNextWord_(&cursor); word != NULL; word = getNextWord_(&cursor)) {
        // a word too long for the examination buffer is no valid entry
        if (strlen(word) > UMAP_WORD_MAX) {
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: invalid entry: %.64s...", fn, fname, *lineNum, word);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        if (needCluster) {
            const char *at = strchr(word, '@');
            // The cluster name is whatever follows the first "@"; both "bob" and "bob@" lack one
            // and are refused.
            if (at == NULL || at[1] == '\0') {
                zo_syslog(LOG_WARNING, "%s: File %s at line %d: invalid entry: %s", fn, fname, *lineNum, word);
                zukerrno = ZUKE_CONF_WARNING;
                continue;
            }
            if (findCluster(at + 1) == NULL) {
                zo_syslog(LOG_ERR, "%s: File %s UserMap at line %d: %s is not a recognizable cluster name", fn, fname,
                          *lineNum, at + 1);
                zukerrno = ZUKE_CONF_WARNING;
                continue;
            }
        }
        // One match is enough: a user read so far, a user group, "all" where allowed, or a system
        // account. Users of a User section further down the file are not known yet.
        if (checkUser && getUserData(word) == NULL && getUGrpData(word) == NULL &&
            !(allowAll && strcmp(word, "all") == 0) && getpwzoruserEnh(word) == NULL) {
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: invalid user or user group name: %s; ignoring entry", fn,
                      fname, *lineNum, word);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        strcat(kept, word);
        strcat(kept, " ");
    }
    free(copy);
    free(*value);
    *value = kept;
    return 0;
}

// Appends one mapping with its own copies of the strings. The caller must make sure that
// numOfUserMapping is below MAX_USER_MAPPING, as no check is made here. An empty local or remote
// gives NULL without touching zukerrno, which sets it apart from lack of memory.
struct userMappingInfo *addUserMapping(const char *local, const char *remote, const char *direction)
{
    if (local == NULL || local[0] == '\0' || remote == NULL || remote[0] == '\0')
        return NULL;
    struct userMappingInfo *map = (struct userMappingInfo *)malloc(sizeof(struct userMappingInfo));
    if (map == NULL) {
        confLogNoMemory_("addUserMapping", "malloc", sizeof(struct userMappingInfo));
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    initUserMappingInfo(map);
    map->local = strdup(local);
    map->remote = strdup(remote);
    map->direction = direction != NULL ? strdup(direction) : NULL;
    if (map->local == NULL || map->remote == NULL || map->direction == NULL) {
        // Any of the three copies may be the missing one; free accepts the null pointers.
        freeUserMappingInfo(map);
        free(map);
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    userMapping[numOfUserMapping++] = map;
    return map;
}

// Reads one UserMap section into userMapping. Unlike do_Users, it returns 1 after a premature end
// of file; 0 means a null conf, an unusable header or lack of memory.
int do_UserMapping(struct condConf *conf, const char *fname, int *lineNum, int options)
{
    static const char fn[] = "do_UserMapping";
    static const char section[] = "usermap";
    (void)options;
    if (conf == NULL)
        return 0;
    enum { UM_LOCAL, UM_REMOTE, UM_DIRECTION };
    struct keymap keys[] = {{"LOCAL", NULL, -1}, {"REMOTE", NULL, -1}, {"DIRECTION", NULL, -1}, {NULL, NULL, -1}};
    char *header;
    if (!sectionHeader(conf, fn, fname, lineNum, section, &header))
        return 0;
    // Called with 1 here, where do_Users passes 0 and then checks its required column itself.
    if (!keyMatch(keys, header, 1)) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Keyword line format error for section <%s>; ignoring section", fn,
                  curConfFile(conf), *lineNum, section);
        zukerrno = ZUKE_CONF_WARNING;
        doSkipSection_conf(conf, lineNum, fname, section);
        return 0;
    }
    int result = 1;
    for (;;) {
        char *line = getNextLineC_conf(conf, lineNum, 1);
        if (line == NULL) {
            zo_syslog(LOG_WARNING, "%s: File %s at line %d, premature EOF", fn, fname, *lineNum);
            zukerrno = ZUKE_CONF_WARNING;
            break;
        }
        if (isSectionEnd(line, fname, lineNum, section))
            break;
        if (mapValues(keys, line) < 0) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Values do not match keys in %s section; ignoring line", fn,
                      fname, *lineNum, section);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        // The array has a fixed size. Reading goes on after it is full, so that the section's end
        // line is still consumed, and each further line logs this message.
        if (numOfUserMapping >= MAX_USER_MAPPING) {
            zo_syslog(LOG_ERR,
                      "%s: File %s at line %d: the number of configured UserMapping reaches the limit <%d>; ignoring "
                      "the rest defined",
                      fn, fname, *lineNum, MAX_USER_MAPPING);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        // Local names are checked as users or groups, with "all" allowed. Remote ones belong to
        // other clusters, so only the cluster after the "@" is checked.
        if (checkUMapUserEntry(&keys[UM_LOCAL].value, fname, lineNum, 1, 1, 0) < 0 ||
            checkUMapUserEntry(&keys[UM_REMOTE].value, fname, lineNum, 0, 0, 1) < 0) {
            result = 0;
            break;
        }
        const char *dir = keys[UM_DIRECTION].value != NULL ? keys[UM_DIRECTION].value : "";
        if (strcmp(dir, "export") != 0 && strcmp(dir, "import") != 0) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d: %s is an unknown direction specifier, should either be import or export",
                      fn, fname, *lineNum, dir);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        // a value refused earlier on the line keeps its 98
        int before = zukerrno;
        // Cleared so that a ZUKE_NO_MEM seen after the call can only come from addUserMapping.
        // Otherwise a NULL means a cell was left empty, for example when its words were all
        // refused, and the line is dropped.
        zukerrno = ZUKE_NO_ERROR;
        if (addUserMapping(keys[UM_LOCAL].value, keys[UM_REMOTE].value, dir) == NULL && zukerrno == ZUKE_NO_MEM) {
            result = 0;
            break;
        }
        // Puts back a warning raised earlier, but does not hide an error set by the call itself.
        if (zukerrno == ZUKE_NO_ERROR)
            zukerrno = before;
    }
    freekeyval(keys);
    return result;
}

namespace {

const char readFn[] = "zuk_readuser";

// Copies of the working records into uConf; the strings stay shared.
bool buildUserResult(void)
{
    // One row per kind of record, in the order that the copy loop below selects by index.
    struct {
        int count;
        size_t size;
        void **out;
        int *outCount;
    } arrays[] = {
        {numofugroups, sizeof(struct groupInfoEnt), (void **)&uConf->ugroups, &uConf->numUgroups},
        {numofusers, sizeof(struct userInfoEnt), (void **)&uConf->users, &uConf->numUsers},
        {numOfUserEquivalent, sizeof(struct userEquivalentInfo), (void **)&uConf->userEquivalent,
         &uConf->numUserEquivalent},
        {numOfUserMapping, sizeof(struct userMappingInfo), (void **)&uConf->userMapping, &uConf->numUserMapping},
    };
    // A kind with no records is skipped, keeping the null pointer and zero count that
    // handleUserMem left in uConf.
    for (int a = 0; a < 4; a++) {
        if (arrays[a].count <= 0)
            continue;
        void *copy = calloc((size_t)arrays[a].count, arrays[a].size);
        if (copy == NULL) {
            // Kinds copied before the failure stay in uConf; the caller clears them through
            // abandonUserRead.
            confLogNoMemory_(readFn, "malloc", (size_t)arrays[a].count * arrays[a].size);
            return false;
        }
        *arrays[a].out = copy;
        *arrays[a].outCount = arrays[a].count;
        // Structure assignment copies pointers, not text. From here each string is reachable from
        // both uConf and a working record, so just one side may free it.
        for (int i = 0; i < arrays[a].count; i++) {
            if (a == 0)
                ((struct groupInfoEnt *)copy)[i] = *usergroups[i];
            else if (a == 1)
                ((struct userInfoEnt *)copy)[i] = *users[i];
            else if (a == 2)
                ((struct userEquivalentInfo *)copy)[i] = *userEquivalent[i];
            else
                ((struct userMappingInfo *)copy)[i] = *userMapping[i];
        }
        // The group index served only while sections were read. With no groups at all this is not
        // reached, and the next read empties the table instead.
        if (a == 0 && ugroupHT != NULL) {
            h_freeTab_(ugroupHT, HTAB_KEEP_DATA);
            ugroupHT = NULL;
        }
    }
    return true;
}

// The UserGroup section, timed when the timing level or the profiler asks.
int timedGroups(struct condConf *conf, const char *fname, int *lineNum, int options)
{
    // Static, so that timedConfCall gets the same variable on every read.
    static int site;
    double t[3] = {0, 0, 0};
    int ok = timedConfCall(&site, "zuk_readuser_ex/do_Groups", t, [&] {
        return (int)do_Groups(usergroups, conf, fname, lineNum, &numofugroups, options);
    });
    // The times are divided by 1000 to give the milliseconds the message names.
    if (timinglevel >= 2 && clockticks > 0)
        zo_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", 1, "zuk_readuser_ex/do_Groups",
                  t[0] / 1000.0, t[1] / 1000.0, t[2] / 1000.0);
    return ok;
}

// Undoes a read that cannot finish and turns ZUKE_NO_MEM into ZUKE_CONF_FATAL for the caller.
// uConf itself stays allocated for the next read.
void abandonUserRead(void)
{
    zukerrno = ZUKE_CONF_FATAL;
    // The working records hold the full set of strings, so they free them. uConf may already hold
    // copies of the same pointers and must then be emptied without deep, the reverse of
    // handleUserMem.
    freeWorkUser(1);
    freeUConf(uConf, 0);
    if (ugroupHT != NULL) {
        h_freeTab_(ugroupHT, HTAB_KEEP_DATA);
        ugroupHT = NULL;
    }
}

}  // namespace

// Reads without supplying a shared configuration; sConf keeps its current value, and the cluster
// names of a UserMap section are checked against that.
struct UserConf *zuk_readuser(struct condConf *conf, int options, struct clusterConf *clusterConf)
{
    return zuk_readuser_ex(conf, options, clusterConf, NULL);
}

// Reads the whole file and returns uConf, or NULL with ZUKE_CONF_FATAL. A result may still come
// with ZUKE_CONF_WARNING, meaning that something was logged and left out. It stays owned by this
// code and holds until the next read.
struct UserConf *zuk_readuser_ex(struct condConf *conf, int options, struct clusterConf *clusterConf,
                                 struct sharedConf *sharedConf)
{
    zukerrno = ZUKE_NO_ERROR;
    // Names the first missing argument for the log; clusterConf is required only when options are
    // given.
    const char *missing = conf == NULL                              ? "conf"
                          : conf->confhandle == NULL                ? "confhandle"
                          : (options != 0 && clusterConf == NULL) ? "clusterConf"
                                                                    : NULL;
    if (missing != NULL) {
        zo_syslog(LOG_ERR, "%s: %s is Null", readFn, missing);
        zukerrno = ZUKE_CONF_FATAL;
        return NULL;
    }
    if (sharedConf != NULL)
        sConf = sharedConf;
    // Runs only after the arguments have passed, so a call with a null argument leaves the
    // previous result intact.
    if (handleUserMem() < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", readFn, "handleUserMem");
        return NULL;
    }
    const char *fname = conf->confhandle->fileName != NULL ? conf->confhandle->fileName : "";
    // Starts from the top, so the same conf can be read again; the line count restarts with it.
    rewindConf(conf);
    int lineNum = 0;
    // Still set when the last read found no groups, since buildUserResult closes the index only
    // together with a group copy.
    if (ugroupHT != NULL)
        h_freeTab_(ugroupHT, HTAB_KEEP_DATA);
    ugroupHT = &ugroupIndex;
    h_initTab_(ugroupHT, UGROUP_INDEX_SLOTS);

    // Sections are handled in file order and may occur more than once, each adding to the same
    // working records.
    for (char *word; (word = nextSectionName(conf, &lineNum, fname, readFn)) != NULL;) {
        int ok = 1;
        if (strcasecmp(word, "user") == 0) {
            ok = do_Users(conf, fname, &lineNum, options);
        } else if (strcasecmp(word, "usermap") == 0) {
            ok = do_UserMapping(conf, fname, &lineNum, options);
        } else if (strcasecmp(word, "usergroup") == 0) {
            ok = timedGroups(conf, fname, &lineNum, options);
        } else {
            char name[MAX_GROUP_NAME_LEN + 1];
            // Cuts an overlong section name to the buffer size before it is logged.
            snprintf(name, sizeof(name), "%s", word);
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid section name %s; ignoring section", readFn,
                      curConfFile(conf), lineNum, name);
            zukerrno = ZUKE_CONF_WARNING;
            doSkipSection_conf(conf, &lineNum, fname, name);
        }
        // A section that failed for another reason has been logged already, and reading goes on
        // with the next one.
        if (!ok && zukerrno == ZUKE_NO_MEM) {
            abandonUserRead();
            return NULL;
        }
    }
    if (!buildUserResult()) {
        abandonUserRead();
        return NULL;
    }
    return uConf;
}
