// Share lists of fair share: bracketed [name, shares] pairs read into two
// parallel arrays. A rejected pair is logged and skipped, or fails the whole
// call in the strict mode; "name@" stands for the members of a user group.
#include <errno.h>
#include <grp.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Reads "[name, shares]" pairs into two arrays in which the same index belongs to one entry, and
// moves them into a group record. zuk_parseShares scans the list bracket by bracket, checks
// syntax, duplicates and names, and then stores the pair or the members of its group. Its flags
// decide whether a bad pair fails the call or is logged and skipped. doUserShares_ex turns the
// arrays into the userShares records of a group and refuses a definition that names the group
// itself.
#define SEEN_NAME_SLOTS 37
#define OWN_ENTRY_SLOTS 17
// The shown text fits a buffer of 1024 bytes: a longer pair is cut to 1018 characters plus "...]",
// 1022 in total.
#define PAIR_SHOWN_MAX 1023
#define PAIR_SHOWN_CUT 1018
// One below INT_MAX, so 2147483646 is the largest share value accepted.
#define SHARE_MAX (INT_MAX - 1)

int defaultShareAcct;

namespace {

const char parseFn[] = "zuk_parseShares";

// The entries gathered so far. count covers the slots filled in both arrays, and the name strings
// are owned copies.
struct shareResult {
    char **names;
    int *shares;
    int count;
};

void freeResult(shareResult *res)
{
    for (int i = 0; i < res->count; i++)
        free(res->names[i]);
    free(res->names);
    free(res->shares);
    res->names = NULL;
    res->shares = NULL;
    res->count = 0;
}

// Adds one entry at the end, copying the name. On failure the entries stored so far stay intact,
// and the caller releases them with freeResult.
bool appendEntry(shareResult *res, const char *name, int share)
{
    const char *how = res->count == 0 ? "malloc" : "myrealloc";
    size_t want = (size_t)(res->count + 1);
    char **names = (char **)realloc(res->names, want * sizeof(char *));
    // Each grown array is stored at once, because realloc may have released the old block;
    // freeResult then has a valid pointer even if the second array fails.
    if (names != NULL)
        res->names = names;
    int *shares = names == NULL ? NULL : (int *)realloc(res->shares, want * sizeof(int));
    if (shares != NULL)
        res->shares = shares;
    char *copy = shares == NULL ? NULL : strdup(name);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", parseFn, how, (int)(want * sizeof(char *)));
        return false;
    }
    res->names[res->count] = copy;
    res->shares[res->count] = share;
    // Counted once both slots are filled, so freeResult does not touch an unset name.
    res->count++;
    return true;
}

// The pair as messages show it: at most 1023 characters.
void showPair(char *shown, const char *from, size_t len)
{
    if (len > PAIR_SHOWN_MAX) {
        memcpy(shown, from, PAIR_SHOWN_CUT);
        strcpy(shown + PAIR_SHOWN_CUT, "...]");
    } else {
        memcpy(shown, from, len);
        shown[len] = '\0';
    }
}

// Both reserved names count with and without '@'.
bool isOthersOrDefault(const char *name)
{
    return strcmp(name, "others") == 0 || strcmp(name, "default") == 0 || strcmp(name, "others@") == 0 ||
           strcmp(name, "default@") == 0;
}

// A share value: an integer strictly between 0 and INT_MAX.
bool shareValue(const char *word, int *value)
{
    char *end;
    // strtoll reports overflow through errno alone, so it has to be zero beforehand. The test of
    // end rejects words with trailing text, such as "12x".
    errno = 0;
    long long v = strtoll(word, &end, 10);
    if (end == word || *end != '\0' || errno != 0 || v <= 0 || v > SHARE_MAX)
        return false;
    *value = (int)v;
    return true;
}

// The result for an empty list: a single entry "default" with one share, announced through
// defaultShareAcct. With flags 0x100 and 0x20 together a missing list is an error and returns -1;
// 0x200 silences the log message.
int defaultShares(const char *fname, int *lineNum, char ***names, int **shares, char *msgBuf, int flags)
{
    if (flags & 0x100) {
        if (msgBuf != NULL)
            LiC_msglog(LOG_DEBUG, fname, msgBuf, "Missing a valid value for keyword <FAIRSHARE>");
        if (flags & 0x20) {
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
    }
    if (!(flags & 0x200))
        zo_syslog(LOG_INFO,
                  "%s: File %s Line %d: USER_SHARES not specified. All users are eligible and possess the same "
                  "amount of shares",
                  parseFn, fname, *lineNum);
    shareResult res = {NULL, NULL, 0};
    if (!appendEntry(&res, "default", 1)) {
        freeResult(&res);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    defaultShareAcct = 1;
    *names = res.names;
    *shares = res.shares;
    return 1;
}

}  // namespace

// Releases what zuk_parseShares returned, given its count; NULL arrays are accepted.
void freeShares_(char **names, int *shares, int count)
{
    for (int i = 0; names != NULL && i < count; i++)
        free(names[i]);
    free(names);
    free(shares);
}

// Returns the number of entries, which can be 0, or -1 with zukerrno at ZUKE_NO_MEM, set for a
// rejection in the strict mode too. The list must be writable: the comma and closing bracket of
// the pairs it reads are overwritten with blanks. Arrays and names belong to the caller. With a
// count of 0 both arrays are NULL.
int zuk_parseShares(char *list, const char *fname, int *lineNum, char ***names, int **shares,
                    const char *section, char *msgBuf, int flags)
{
    *names = NULL;
    *shares = NULL;
    if (list == NULL || *list == '\0')
        return defaultShares(fname, lineNum, names, shares, msgBuf, flags);

    const bool strict = (flags & 0x20) != 0;
    const int line = *lineNum;
    if (section == NULL)
        section = "";
    shareResult res = {NULL, NULL, 0};
    // Two tables with different keys: seen holds names as written, '@' included, to catch repeated
    // pairs; own holds the entries that pairs brought in under their own name, so that a later
    // group expansion does not add those users again.
    hTab seen, own;
    h_initTab_(&seen, SEEN_NAME_SLOTS);
    h_initTab_(&own, OWN_ENTRY_SLOTS);
    bool seenReserved = false, failed = false;
    char shown[PAIR_SHOWN_MAX + 1];
    char *pos = list;

// A rejected pair: the strict mode fails the call, else log and go on.
#define REJECT(...)                                  \
    do {                                             \
        if (strict) {                                \
            failed = true;                           \
            goto done;                               \
        }                                            \
        zo_syslog(LOG_ERR, __VA_ARGS__);             \
        zukerrno = ZUKE_CONF_WARNING;                \
    } while (0)

    for (;;) {
        char *lb = strchr(pos, '[');
        if (lb == NULL) {
            // blanks after the last pair are no text; a list of blanks only is
            char *rest = pos + strspn(pos, " \t\r\n");
            // Text after the last pair is reported but does not fail the call, even in the strict
            // mode.
            if (*rest != '\0' || (pos == list && *pos != '\0')) {
                zo_syslog(LOG_ERR,
                          "%s: File %s%s at line %d: Bad share definition <%s> - expecting '[' but got none; ignored",
                          parseFn, fname, section, line, *rest != '\0' ? rest : pos);
                zukerrno = ZUKE_CONF_WARNING;
            }
            break;
        }
        char *rb = strchr(lb, ']');
        if (rb == NULL) {
            REJECT("%s: File %s%s at line %d: Bad share definition <%s> - unmatched [; ignored", parseFn, fname,
                   section, line, lb);
            // With no ']' left, no later pair can be complete either, so the scan stops. The same
            // holds for a missing comma below.
            break;
        }
        char *comma = strchr(lb, ',');
        if (comma == NULL) {
            REJECT("%s: File %s%s at line %d: Bad share definition <%s> - expecting ',' but got none; ignored",
                   parseFn, fname, section, line, lb);
            break;
        }
        // Copied now, since the next steps overwrite the comma and the bracket in the list.
        showPair(shown, lb, (size_t)(rb - lb) + 1);
        // The comma belongs to a later pair: in "[a] [b,3]" the pair "[a]" is rejected and the
        // scan goes on behind its bracket.
        if (comma > rb) {
            REJECT("%s: File %s%s at line %d: Bad share definition <%s> - expecting ',' but got none; ignored",
                   parseFn, fname, section, line, shown);
            pos = rb + 1;
            continue;
        }
        *comma = ' ';
        *rb = '\0';  // the pair's words end at its bracket
        char *cursor = lb + 1;
        char *word = getNextWord_(&cursor);
        // Much larger than a valid name, so an overlong one, even if cut here, still fails the
        // length check below.
        char name[MAX_GROUP_NAME_LEN + 2 + 4096];
        snprintf(name, sizeof(name), "%s", word != NULL ? word : "");
        word = getNextWord_(&cursor);
        *rb = ' ';
        pos = rb + 1;

        // "others" and "default" share one flag, so "[others,1] [default,2]" rejects the second
        // pair. Flag 0x400 turns the check off.
        if (!(flags & 0x400) && isOthersOrDefault(name)) {
            if (seenReserved) {
                REJECT("%s: File %s%s at line %d: <others> or <default> is multiply defined; ignoring <%s>",
                       parseFn, fname, section, line, name);
                continue;
            }
            seenReserved = true;
        }
        // A pair with one word, such as "[a,]", ends the scan; entries stored before it are kept.
        if (word == NULL) {
            zo_syslog(LOG_ERR,
                      "%s: File %s%s at line %d: Bad share definition <%s> - define one user share for each user. "
                      "User shares ignored.",
                      parseFn, fname, section, line, shown);
            zukerrno = ZUKE_CONF_WARNING;
            break;
        }
        int share;
        if (!shareValue(word, &share)) {
            REJECT("%s: File %s%s at line %d: Share value <%s> is not a positive integer between 1 and %d; ignored",
                   parseFn, fname, section, line, word, SHARE_MAX);
            continue;
        }
        size_t nameLen = strlen(name);
        // A lone "@" stays a name, which keeps the name from becoming empty. The '@' is cut off
        // here and remembered for the group handling.
        bool hadAt = nameLen > 1 && name[nameLen - 1] == '@';
        if (hadAt)
            name[--nameLen] = '\0';
        if (nameLen > MAX_GROUP_NAME_LEN) {
            if (strict) {
                failed = true;
                goto done;
            }
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: The user/group name <%s> in USER_SHARES cannot be longer than %d "
                      "characters. Ignoring the user/group.",
                      parseFn, fname, line, name, MAX_GROUP_NAME_LEN);
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        // The duplicate key gets its '@' back, so "a" and "a@" count as different names at this
        // point.
        char written[sizeof(name) + 1];
        snprintf(written, sizeof(written), "%s%s", name, hadAt ? "@" : "");
        int isNew;
        hEnt *seenEnt = h_addEnt_(&seen, written, &isNew);
        if (!isNew) {
            REJECT("%s: File %s at line %d: User name <%s> cannot be specified more than once; ignoring line.",
                   parseFn, fname, line, name);
            continue;
        }
        // With 0x40 the pairs pass the syntax, length and duplicate checks, but nothing is stored
        // and the count stays 0.
        if (flags & 0x40)
            continue;

        struct groupInfoEnt *grp = getUGrpData(name);
        // A group marked as removed is treated as if it did not exist.
        if (grp != NULL && (grp->options & GRP_REMOVED))
            grp = NULL;
        bool unixFound = false;
        // Names are checked when some flag is set and no group was found. Users and the two
        // reserved names pass; a name ending in '/' goes straight to the Unix group lookup,
        // without its slash.
        if (flags != 0 && grp == NULL) {
            bool slash = name[nameLen - 1] == '/';
            bool passes = !slash && (getpwzoruserEnh(name) != NULL || strcmp(name, "default") == 0 ||
                                     strcmp(name, "others") == 0);
            if (!passes) {
                char bare[sizeof(name)];
                snprintf(bare, sizeof(bare), "%s", name);
                if (slash && nameLen > 1)
                    bare[nameLen - 1] = '\0';
                struct group *ug = mygetgrnam(bare);
                // A Unix group is added to the known groups when RDOPT_UNIX_GROUPS is set;
                // otherwise it is just noted as found, which is enough for an '@' to be valid.
                if (ug != NULL && (flags & RDOPT_UNIX_GROUPS)) {
                    grp = addUnixGrp(ug, slash ? name : ug->gr_name, fname, line, section, 0);
                    if (grp == NULL) {
                        if (zukerrno == ZUKE_NO_MEM || strict) {
                            failed = true;
                            goto done;
                        }
                        zo_syslog(LOG_WARNING,
                                  "%s: File %s at line %d: No valid users defined in Unix group <%s>; ignoring",
                                  parseFn, fname, line, name);
                        zukerrno = ZUKE_CONF_WARNING;
                        // The skipped name is taken out of the table again, so a later pair with
                        // it is not reported as a duplicate.
                        h_rmEnt_(&seen, seenEnt);
                        continue;
                    }
                    unixFound = true;
                } else if (ug != NULL) {
                    unixFound = true;
                } else if (!(flags & 0x800)) {
                    if (msgBuf != NULL)
                        LiC_msglog(LOG_DEBUG, fname, msgBuf,
                                   "Unknown name <%s> in [user, share]; May be a Windows user or of another domain.",
                                   name);
                    if (strict) {
                        failed = true;
                        goto done;
                    }
                    // Outside the strict mode an unknown name is a warning and the pair is still
                    // stored below.
                    zo_syslog(LOG_WARNING,
                              "%s: File %s at line %d: Unknown name <%s> in [user, share]; May be a Windows user or "
                              "of another domain.",
                              parseFn, fname, line, name);
                }
            }
        }
        bool groupPair = hadAt && (grp != NULL || unixFound);

        // The group is replaced by its members, and each one added gets the full share value:
        // "[grp@,5]" with two members adds two entries of 5.
        if (groupPair && (flags & RDOPT_UNIX_GROUPS)) {
            int count = 0;
            // Cleared so that a NULL from expandGrp counts as a memory failure only when this call
            // reported one.
            zukerrno = ZUKE_NO_ERROR;
            char **members = expandGrp(name, &count, USER_GRP);
            if (members == NULL && zukerrno == ZUKE_NO_MEM) {
                failed = true;
                goto done;
            }
            // The member list "all" is handled as a group without members and adds no entries.
            if (count > 0 && strcmp(members[0], "all") == 0) {
                freeSA(members, count);
                if (msgBuf != NULL)
                    LiC_msglog(LOG_DEBUG, fname, msgBuf, "User group <%s> with no members is ignored.", name);
                if (strict) {
                    failed = true;
                    goto done;
                }
                zo_syslog(LOG_ERR, "%s: File %s at line %d: user group <%s> with no members is ignored", parseFn,
                          fname, line, name);
                zukerrno = ZUKE_CONF_WARNING;
                continue;
            }
            for (int i = 0; i < count; i++) {
                // A pair of its own read earlier wins over membership: after "[bob,7]" the group
                // pair "[grp@,5]" leaves bob at 7.
                if (h_getEnt_(&own, members[i]) != NULL)
                    continue;
                if (!appendEntry(&res, members[i], share)) {
                    freeSA(members, count);
                    failed = true;
                    goto done;
                }
            }
            freeSA(members, count);
            if (count == 0)
                free(members);
            continue;
        }

        char entry[sizeof(name) + 1];
        // The '@' survives for a real group, or with flag 0x400; otherwise it is dropped.
        snprintf(entry, sizeof(entry), "%s%s", name, (groupPair || (hadAt && (flags & 0x400))) ? "@" : "");
        h_addEnt_(&own, entry, &isNew);
        // Pairs that differ only in a dropped '@' meet here: if bob is no group, "[bob,3]
        // [bob@,5]" stores one entry with 3 shares.
        if (isNew && !appendEntry(&res, entry, share)) {
            failed = true;
            goto done;
        }
        if (hadAt && !groupPair) {
            if (msgBuf != NULL)
                LiC_msglog(LOG_DEBUG, fname, msgBuf,
                           "Name <%s@> in [user, share] is not a user group name. To use the \"@\" syntax for user "
                           "shares, you must specify a user group name.",
                           name);
            if (strict) {
                failed = true;
                goto done;
            }
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: Name <%s@> in [user, share] is not a user group name. To use the "
                      "\"@\" syntax for user shares, you must specify a user group name.",
                      parseFn, fname, line, name);
        }
    }
#undef REJECT

    // A lone "others" has nobody to be compared with, so the definition is discarded and the count
    // becomes 0, unless 0x80 allows it.
    if (!(flags & 0x80) && res.count == 1 && strcmp(res.names[0], "others") == 0) {
        zo_syslog(LOG_ERR, "%s: File %s%s at line %d: Bad share definition as a singleton [others, %d] results, ignored",
                  parseFn, fname, section, line, res.shares[0]);
        zukerrno = ZUKE_CONF_WARNING;
        freeResult(&res);
    }

done:
    // Success and failure both pass here to free the tables. On failure the partial result is
    // dropped, so the caller's pointers stay NULL.
    h_freeTab_(&seen, HTAB_KEEP_DATA);
    h_freeTab_(&own, HTAB_KEEP_DATA);
    if (failed) {
        freeResult(&res);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    *names = res.names;
    *shares = res.shares;
    return res.count;
}

// Parses the list and stores the shares in the group record. Returns 1 on success, also for 0
// entries, and 0 on failure. A failure found after parsing resets numUserShares to 0 so that it
// does not promise records that were not stored.
int doUserShares_ex(struct groupInfoEnt *grp, char *list, const char *fname, int *lineNum, int options)
{
    char **names = NULL;
    int *values = NULL;
    int n = zuk_parseShares(list, fname, lineNum, &names, &values, " UserGroup", NULL, options);
    if (n < 0)
        return 0;
    grp->numUserShares = n;
    size_t groupLen = strlen(grp->group);
    for (int i = 0; i < n; i++) {
        // name@ names the group just as the bare name does
        size_t len = strlen(names[i]);
        // For the group "staff" both "staff" and "staff@" are refused, and the whole definition
        // goes with them.
        if (len > 1 && names[i][len - 1] == '@')
            len--;
        if (len == groupLen && strncmp(names[i], grp->group, len) == 0) {
            zo_syslog(LOG_ERR, "%s: Recursive user group(%s) reference in user share definition,ignored.",
                      "doUserGroupShares()", grp->group);
            freeSA(names, n);
            free(values);
            grp->numUserShares = 0;
            zukerrno = ZUKE_CONF_WARNING;
            return 0;
        }
    }
    // Nothing has to be freed here, because a count of 0 comes with NULL arrays.
    if (n == 0)
        return 1;
    struct userShares *entries = (struct userShares *)calloc((size_t)n, sizeof(struct userShares));
    if (entries == NULL) {
        freeSA(names, n);
        free(values);
        grp->numUserShares = 0;
        zukerrno = ZUKE_NO_MEM;
        return 0;
    }
    for (int i = 0; i < n; i++) {
        entries[i].user = names[i];  // the parser's copy moves into the record
        entries[i].shares = values[i];
    }
    // Just the array is freed, since its strings now belong to the records; freeSA would release
    // names still in use.
    free(names);
    free(values);
    grp->userShares = entries;
    return 1;
}

// For callers without a file name: a fixed text takes its place in the messages.
int doUserShares(struct groupInfoEnt *grp, char *list, int *lineNum, int options)
{
    return doUserShares_ex(grp, list, "doUserGroupShares()", lineNum, options);
}
