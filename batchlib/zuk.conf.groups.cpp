// The group sections of the users and hosts files: UserGroup, HostGroup and
// ComputeUnit, one group per line into a group table. A refused line is
// logged and left out and never ends the section; only memory exhaustion
// does.
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <unordered_set>

#include "lib.conf.h"
#include "lib.host.h"
#include "lib.mervot.h"
#include "lib.misc.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Counted on an administrator name without its bracketed rights. The test is >=, so 511 characters
// pass and 512 are refused.
#define ADMIN_NAME_MAX 512
#define OFFICIAL_NAME_LEN 1025
#define WORD_BUF_LEN 4096

// Set to 1 once a line's CONDENSE value starts with Y or y. Nothing in this code sets it back to
// 0.
int haveCondHG;

namespace {

const char groupsFn[] = "do_Groups";

// The values index both the columns of columnKeys and the keys array in do_Groups, so a new column
// needs the same position in all three key rows. GC_ROWS must stay last, as it is the array size.
enum groupColumn { GC_NAME, GC_MEMBER, GC_SHARES, GC_FS_POLICY, GC_CONDENSE, GC_ADMIN, GC_PRIORITY, GC_TYPE, GC_ROWS };

// An empty key matches no header word; a NULL key ends the list.
const char *const columnKeys[3][GC_ROWS] = {
    {"GROUP_NAME", "GROUP_MEMBER", "USER_SHARES", "FS_POLICY", "CONDENSE", "GROUP_ADMIN", "PRIORITY", NULL},
    {"GROUP_NAME", "GROUP_MEMBER", "USER_SHARES", "", "CONDENSE", "GROUP_ADMIN", "PRIORITY", NULL},
    {"NAME", "MEMBER", "USER_SHARES", "", "CONDENSE", "ADMIN", "PRIORITY", "TYPE"},
};

// The values pick the row of columnKeys, so their order is tied to the order of its three rows.
enum sectionKind { SK_USER, SK_HOST, SK_CU };

// Accumulated runs of the external group-membership program.
struct programRuns {
    // Raised before the program is started, so a run that yields no text is counted too.
    int count = 0;
    double times[3] = {0, 0, 0};  // real, user, system; microseconds
};

// The text returned belongs to the caller: readLine makes it the member value and frees it at the
// end of the line. NULL means that there is no text to use.
char *runProgram(int type, const char *group, programRuns &runs)
{
    static int site;
    runs.count++;
    return timedConfCall(&site, "members = runTundel_(type == USER_GRP ? \"-u\" : \"-m\", keylist[0].val, NULL)",
                         runs.times, [&] { return runTundel_(type == USER_GRP ? "-u" : "-m", group, NULL); });
}

// Visits the blank-separated words of a text until fn answers non-zero.
// The word lives on the heap: nested groups recurse through here once per
// level, and a chain of groups may be as deep as the table is long.
template <typename Fn> int eachGroupWord(const char *text, Fn fn)
{
    if (text == NULL)
        return 0;
    // One buffer is refilled for each word, so the pointer handed to fn holds good only until fn
    // returns. A visitor that wants to keep the word must copy it.
    std::string word;
    for (const char *p = text; *p != '\0';) {
        while (*p != '\0' && isspace((unsigned char)*p))
            p++;
        const char *start = p;
        while (*p != '\0' && !isspace((unsigned char)*p))
            p++;
        // Trailing blanks leave start on the terminator. For "a b " the visits are a and b, and
        // the third round stops here instead of passing on an empty word.
        if (p == start)
            break;
        word.assign(start, (size_t)(p - start));
        int r = fn(word.c_str());
        if (r != 0)
            return r;
    }
    return 0;
}

using visitSet = std::unordered_set<std::string>;

struct groupInfoEnt *groupOfType(const char *name, int type)
{
    return type == USER_GRP ? getUGrpData(name) : getHGrpData(name);
}

// Depth-first search for the word "all" through nested groups: 1 when found, -1 when a group leads
// back to itself, 0 otherwise. With a holding b and b holding a, the path grows to {a, b}, the
// second a cannot be inserted and -1 ends the whole walk. Callers that test for non-zero treat
// such a loop like "all".
int allInField(const char *word, int type, visitSet &path)
{
    if (strcmp(word, "all") == 0)
        return 1;
    // An exclusion is not followed, so "all" inside an excluded group does not count.
    if (word[0] == '~')
        return 0;
    struct groupInfoEnt *grp = groupOfType(word, type);
    if (grp == NULL)
        return 0;
    if (!path.insert(word).second)
        return -1;
    int r = eachGroupWord(grp->memberList, [&](const char *w) { return allInField(w, type, path); });
    // Leaving the path lets one group be reached through two different parents without being taken
    // for a loop. After a non-zero answer the walk is over, so the path need not be restored.
    if (r == 0)
        path.erase(word);
    return r;
}

// 1 when the text has at least one word and all its words start with ~. "~a ~b" gives 1, "~a b"
// stops at b and gives 0, and an empty text gives 0 because any stays false.
int checkForTilde(const char *text)
{
    bool any = false;
    int other = eachGroupWord(text, [&](const char *w) {
        any = true;
        return w[0] != '~' ? 1 : 0;
    });
    return any && other == 0;
}

// The text is judged as a whole before its words are looked up as groups. At the top that is the
// entire value, but inside a group each member is passed down on its own, so a single ~word there
// gives 1. A group that leads back to itself gives -1, which is non-zero as well.
int asteriskAllField(const char *text, int type, visitSet &path)
{
    if (searchAsterik(text) || checkForTilde(text))
        return 1;
    return eachGroupWord(text, [&](const char *w) {
        struct groupInfoEnt *grp = groupOfType(w, type);
        if (grp == NULL)
            return 0;
        if (!path.insert(w).second)
            return -1;
        int r = eachGroupWord(grp->memberList, [&](const char *m) { return asteriskAllField(m, type, path); });
        path.erase(w);
        return r;
    });
}

int allRemoteField(const char *text, visitSet &path)
{
    return eachGroupWord(text, [&](const char *w) {
        if (strcmp(w, "allremote") == 0)
            return 1;
        struct groupInfoEnt *grp = getHGrpData(w);
        // Unlike the two searches above, a group already on the path is passed over with 0, so a
        // loop of groups does not by itself count as holding "allremote".
        if (grp == NULL || !path.insert(w).second)
            return 0;
        int r = allRemoteField(grp->memberList, path);
        path.erase(w);
        return r;
    });
}

}  // namespace

int isInGroupMemberSingle(const char *name, const struct groupInfoEnt *grp)
{
    return grp != NULL && isInList(grp->memberList, name);
}

int isInGroupAdminMemberSingle(const char *name, const struct groupInfoEnt *grp)
{
    return grp != NULL && isInList(grp->adminMemberList, name);
}

// Answers whether name is a member of a group in the table. With the member cache on, one lookup
// in allMembers replaces the scan, and groups and count are then not consulted; readLine keeps
// that table filled as it accepts groups.
int isInGroupsMember(const char *name, struct groupInfoEnt **groups, int count, hTab *allMembers)
{
    if (groups == NULL)
        return 0;
    if (validUserHostCacheTab && allMembers != NULL)
        return h_getEnt_(allMembers, name) != NULL;
    // An empty slot ends the scan even below count, which is why dropLast clears the slot it gives
    // up.
    for (int i = 0; i < count && groups[i] != NULL; i++)
        if (isInGroupMemberSingle(name, groups[i]))
            return 1;
    return 0;
}

int isInGroupsAdminMember(const char *name, struct groupInfoEnt **groups, int count)
{
    if (groups == NULL)
        return 0;
    for (int i = 0; i < count && groups[i] != NULL; i++)
        if (isInGroupAdminMemberSingle(name, groups[i]))
            return 1;
    return 0;
}

// Non-zero stands for "all" found (1) or for groups that contain each other (-1). Compare with 0,
// not with 1, to treat both alike.
int isAllInGroupMemberList(const char *list, int type)
{
    visitSet path;
    return eachGroupWord(list, [&](const char *w) { return allInField(w, type, path); });
}

int isAsteriskAllInGroup(const char *value, int type)
{
    visitSet path;
    return asteriskAllField(value, type, path);
}

int searchAllRemoteInGroup(const char *value, int type)
{
    if (type != HOST_GRP)
        return 0;
    visitSet path;
    return allRemoteField(value, path);
}

// Splits text into words and keeps the first of each. The caller owns the array and the strings
// returned. With no words the answer is 0 and *tokens is left untouched, so the caller must set it
// beforehand; -1 means no memory, with zukerrno set.
int str2UniqueTokens(const char *text, char ***tokens)
{
    char **all = NULL;
    int n = Str2ArrayList(text, &all);
    if (n < 0) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (n == 0)
        return 0;
    std::unordered_set<std::string> seen;
    int kept = 0;
    for (int i = 0; i < n; i++) {
        // Compacts in place: "a a b" keeps a in slot 0, frees the second a and moves b to slot 1,
        // returning 2. Slot 2 still holds the same pointer as slot 1, so entries from the returned
        // count on must not be used or freed.
        if (seen.insert(all[i]).second)
            all[kept++] = all[i];
        else
            free(all[i]);
    }
    *tokens = all;
    return kept;
}

namespace {

// The state of one section.
struct sectionRead {
    struct groupInfoEnt **groups;
    // The caller's counter, reached through a pointer because addGroup and dropLast change it
    // while a line is worked on. Read it afresh after either call.
    int *count;
    struct condConf *conf;
    int *lineNum;
    // Any non-zero value turns on the checks of a new group name against login names, host names
    // and earlier groups; single bits are tested besides.
    int options;
    int type;
    sectionKind kind;
    const char *section;
    // Keeps the message about a full table to one per section, although every further line is
    // still refused and still sets the warning code.
    bool limitLogged = false;
    programRuns runs;
    // The administrators of groups[0 .. adminsOf), so that a new group's
    // name is checked against those of all earlier groups at once. The last
    // group taken in and its list tell when the table no longer holds them.
    std::unordered_set<std::string> admins;
    int adminsOf = 0;
    const struct groupInfoEnt *adminsLast = NULL;
    const char *adminsLastList = NULL;
};

// Whether name is an administrator of an earlier group of the table, as
// isInGroupsAdminMember answers it.
bool isEarlierAdmin(sectionRead &s, const char *name)
{
    int count = *s.count;
    // The pointer comparison stands first on purpose: adminsLast is dereferenced only while the
    // table still holds that very record. With adminsOf at 5 and count at 4, the first test alone
    // starts the set over from groups[0].
    if (s.adminsOf > count ||
        (s.adminsOf > 0 && (s.groups[s.adminsOf - 1] != s.adminsLast ||
                            s.adminsLast->adminMemberList != s.adminsLastList))) {
        s.admins.clear();
        s.adminsOf = 0;
    }
    // Continues where the last call stopped, so over a section each group's list is normally read
    // once instead of once per new name.
    for (; s.adminsOf < count && s.groups[s.adminsOf] != NULL; s.adminsOf++) {
        const struct groupInfoEnt *grp = s.groups[s.adminsOf];
        if (!addListWords_(s.admins, grp->adminMemberList)) {
            // without memory for the table, each group is asked in turn
            s.admins.clear();
            s.adminsOf = 0;
            return isInGroupsAdminMember(name, s.groups, count) != 0;
        }
        s.adminsLast = grp;
        s.adminsLastList = grp->adminMemberList;
    }
    // Must precede the lookup, since a std::string cannot be built from a NULL pointer.
    if (name == NULL || name[0] == '\0')
        return false;
    // The lookup builds a std::string from name, which can throw for lack of memory. The plain
    // scan then gives the same answer without allocating a key.
    try {
        return s.admins.count(name) != 0;
    } catch (...) {
        return isInGroupsAdminMember(name, s.groups, count) != 0;
    }
}

const char *fileOf(const sectionRead &s)
{
    return curConfFile(s.conf);
}

// Logs a message and leaves ZUKE_CONF_WARNING in zukerrno, overwriting what was there. Test
// zukerrno for a memory error before calling this, not after. Text beyond 8191 characters is cut
// off. The attribute lets the compiler check the arguments against the format.
void groupWarning(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void groupWarning(int level, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char text[8192];
    vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    // The finished text goes through "%s" because names from the file may contain a percent sign,
    // which must not be read as a format.
    zo_syslog(level, "%s", text);
    zukerrno = ZUKE_CONF_WARNING;
}

// Takes a record out of the table again: the line that made it is refused.
void dropLast(sectionRead &s, struct groupInfoEnt *grp)
{
    // Works only for the newest record, since the slot cleared below is the last one in use. The
    // cache entry goes first, while the record can still be read; after this call grp and strings
    // such as grp->group are gone.
    rmGrpInfoCache(grp);
    freeGroupInfo(grp);
    free(grp);
    (*s.count)--;
    s.groups[*s.count] = NULL;
}

// The comparison is exact and respects case, so "all" is refused here while "All" is not.
bool reservedName(const char *name)
{
    static const char *const words[] = {"all", "default", "others", "allremote"};
    for (const char *w : words)
        if (strcmp(name, w) == 0)
            return true;
    return false;
}

// The administrator entries of a value: a bracketed rights list written
// with blanks stays one entry.
template <typename Fn> int eachAdminEntry(const char *value, Fn fn)
{
    // Splits at blanks, then joins the words again while a bracket is open. "u1[a, b] u2" is read
    // as "u1[a,", "b]" and "u2" and visited as "u1[a,b]" and "u2". If the bracket is never closed,
    // the rest of the value becomes part of that one entry.
    char buf[WORD_BUF_LEN];
    char *cursor = const_cast<char *>(value);
    while (getNextWord_r(&cursor, buf, sizeof(buf)) != NULL) {
        std::string entry = buf;
        size_t open = entry.find('[');
        if (open != std::string::npos && entry.find(']', open) == std::string::npos) {
            while (getNextWord_r(&cursor, buf, sizeof(buf)) != NULL) {
                // A blank is put back only between two rights that have no comma or bracket at the
                // joint: "u1[a b]" stays as written, while "u1[a , b]" becomes "u1[a,b]".
                char last = entry.empty() ? '\0' : entry.back();
                if (buf[0] != ',' && buf[0] != ']' && last != ',' && last != '[')
                    entry += ' ';
                entry += buf;
                if (strchr(buf, ']') != NULL)
                    break;
            }
        }
        int r = fn(entry);
        if (r != 0)
            return r;
    }
    return 0;
}

// LINE_NEXT lets the section go on, even if a column was ignored; LINE_FATAL is kept for memory
// exhaustion and makes readLine return false.
enum lineResult { LINE_NEXT, LINE_FATAL };

// Administrators, FS_POLICY and PRIORITY of a line whose group stays.
lineResult lineTail(sectionRead &s, struct groupInfoEnt *grp, struct keymap *keys, const char *member)
{
    // The group is already in the table and stays there whatever happens here. The columns are
    // taken in order, and each early LINE_NEXT also leaves the later ones unread: a refused
    // administrator value means that FS_POLICY and PRIORITY of the line are not applied.
    const char *file = fileOf(s);
    int line = *s.lineNum;
    const char *admin = keys[GC_ADMIN].value;
    if (keys[GC_ADMIN].position >= 0 && admin != NULL && admin[0] != '\0' && grp->memberList != NULL) {
        // Two texts are examined: the finished memberList for the word "all", and the working
        // member value for asterisks and for nothing but exclusions. Groups that loop give -1 and
        // so also lose their administrators.
        if (s.type != USER_GRP &&
            (strcmp(grp->memberList, "all") == 0 || isAllInGroupMemberList(grp->memberList, s.type) ||
             isAsteriskAllInGroup(member, s.type))) {
            groupWarning(LOG_WARNING,
                   "%s: FILE %s at line %d: You defined the keyword \"all\" as the group member for group <%s>. "
                   "For security reasons, you cannot assign an administrator when a group is defined with "
                   "\"all\". The administrative privileges for this group will be ignored.",
                   groupsFn, file, line, grp->group);
            return LINE_NEXT;
        }
        if (searchAllRemoteInGroup(member, s.type)) {
            groupWarning(LOG_WARNING,
                   "%s: FILE %s at line %d: You defined the keyword \"allremote\" as the group member for group "
                   "<%s>. For security reasons, you cannot assign an administrator when a group is defined with "
                   "\"allremote\". The administrative privileges for this group will be ignored.",
                   groupsFn, file, line, grp->group);
            return LINE_NEXT;
        }
    }
    if (keys[GC_ADMIN].position >= 0 && admin != NULL && admin[0] != '\0') {
        if (strchr(admin, '*') != NULL) {
            groupWarning(LOG_WARNING,
                   "%s: FILE %s at line %d: You cannot use an asterisk (*) wildcard character in the GROUP_ADMIN "
                   "in group <%s>. The administrative privileges for this group will be ignored.",
                   groupsFn, file, line, grp->group);
            return LINE_NEXT;
        }
        int fatal = eachAdminEntry(admin, [&](const std::string &entry) {
            // The length is that of the name before the bracket, so "bob[x y]" counts as 3. A name
            // that is too long costs that entry alone; the others on the line are still added.
            size_t open = entry.find('[');
            size_t len = open != std::string::npos ? open : entry.size();
            if (len >= ADMIN_NAME_MAX) {
                groupWarning(LOG_WARNING,
                       "%s: File %s at line %d: The user/group name <%s> in GROUP_ADMIN cannot be longer than %d "
                       "characters. Ignoring.",
                       groupsFn, file, line, entry.c_str(), MAX_GROUP_NAME_LEN);
                return 0;
            }
            // Returning 1 stops the walk and ends the section, so it is reserved for lack of
            // memory. An entry refused for another reason is passed over.
            if (!zuk_addAdminMember(grp, entry.c_str(), file, line, 0, NULL) && zukerrno == ZUKE_NO_MEM)
                return 1;
            return 0;
        });
        if (fatal)
            return LINE_FATAL;
    }
    const char *policy = keys[GC_FS_POLICY].value;
    if (s.type == USER_GRP && policy != NULL && policy[0] != '\0') {
        // Depends on readLine having handled USER_SHARES before calling this function; without
        // shares a policy has nothing to apply to.
        if (grp->numUserShares == 0) {
            groupWarning(LOG_WARNING, "%s: File %s at line %d: FS_POLICY is ignored because USER_SHARES is not configured.",
                   groupsFn, file, line);
            return LINE_NEXT;
        }
        char **words = NULL;
        int n = str2UniqueTokens(policy, &words);
        if (n < 0)
            return LINE_FATAL;
        // The group takes over the array and its strings, so words must not be freed here.
        grp->fsPolicy = words;
        grp->numFsPolicy = n;
    }
    const char *priority = keys[GC_PRIORITY].value;
    if (priority != NULL && priority[0] != '\0') {
        // A result equal to ZUK_NO_LIMIT is read as a bad value, so the highest usable priority is
        // one below it.
        grp->priority = my_atoi(priority, ZUK_NO_LIMIT, -1);
        if (grp->priority == ZUK_NO_LIMIT) {
            groupWarning(LOG_ERR,
                   "%s: File %s at line %d: The value (<%s>) for key %s must be an integer between 0 and %d. "
                   "Ignoring key...",
                   groupsFn, file, line, priority, "PRIORITY", ZUK_NO_LIMIT - 1);
        }
    } else {
        grp->priority = 0;
    }
    return LINE_NEXT;
}

// Pattern members of a host group: the include and exclude expressions,
// the value rewritten when the converter could not take it. False ends the
// call (error set); *refused refuses the line.
bool splitPatterns(const char *name, char **member, char **include, char **exclude, bool *refused,
                   const sectionRead &s)
{
    *refused = false;
    // Without a pattern nothing is written to include and exclude, so the caller must have set
    // both to NULL.
    if (!isRegExp(*member))
        return true;
    // The converter reports a bad expression through zukerrno and not through its return value.
    // The code is therefore cleared for the call, and the earlier one is kept so that a warning
    // from a previous line is not lost.
    int before = zukerrno;
    zukerrno = ZUKE_NO_ERROR;
    if (handleRegMember(*member, include, exclude) < 0)
        return false;
    if (zukerrno == ZUKE_BAD_REGEXP) {
        // Whatever the first attempt left is released and cleared, so the second attempt can fill
        // both again.
        free(*include);
        free(*exclude);
        *include = *exclude = NULL;
        char *rewritten = NULL;
        bool again = preprocess_reg_exp(*member, &rewritten) == 1 && rewritten != NULL;
        if (again) {
            // Without this reset the failure of the first attempt would be read as one of the
            // second.
            zukerrno = ZUKE_NO_ERROR;
            if (handleRegMember(rewritten, include, exclude) < 0) {
                free(rewritten);
                if (zukerrno == ZUKE_NO_ERROR)
                    zukerrno = before;
                return false;
            }
        }
        if (!again || zukerrno == ZUKE_BAD_REGEXP) {
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: Invalid regular expression <%s>; ignoring line", groupsFn,
                      fileOf(s), *s.lineNum, *member);
            zukerrno = ZUKE_CONF_WARNING;
            free(rewritten);
            *refused = true;
            (void)name;
            return true;
        }
        // The rewritten text becomes the member value. readLine sees the change because it passed
        // the address of its pointer, and its guard frees the new text.
        free(*member);
        *member = rewritten;
    }
    // The earlier code returns only when the conversion reported nothing new.
    if (zukerrno == ZUKE_NO_ERROR)
        zukerrno = before;
    return true;
}

// The ~words of a host group's member value resolved into the hosts that
// remain: the count excluded, -1 for no memory (batch error 55), below -1
// when the line is refused. *unresolved keeps the value as it was.
int resolveExclusions(const sectionRead &s, const char *name, const std::string &asWritten, char **member,
                      bool hasInclude, std::string *unresolved, int *allRemote)
{
    zo_syslog(LOG_DEBUG, "resolveBatchNegHosts in do_Groups '%s':the string is '%s'", name, asWritten.c_str());
    *unresolved = *member;
    char *replaced = NULL;
    // The old value was copied to *unresolved beforehand because this call also receives the
    // address of member. That copy later becomes the group's origMemberList.
    int rc = resolveBatchNegHosts(*member, &replaced, 0, member);
    if (rc > 0) {
        zo_syslog(LOG_DEBUG, "resolveBatchNegHosts in do_Groups '%s' the string is replaced with '%s'", name, replaced);
    } else if (rc == 0) {
        // With an include expression the group can still get hosts through it, so an exclusion
        // that hits nothing is worth a warning only without one.
        if (!hasInclude) {
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: there are no hosts found to exclude, replaced with '%s'",
                      groupsFn, fileOf(s), *s.lineNum, replaced != NULL ? replaced : "");
            zukerrno = ZUKE_CONF_WARNING;
        }
    } else if (rc == -1) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    } else {
        bool keep = false;
        // Visits all words, as the visitor answers 0 throughout, so that *allRemote is set even
        // when "*" comes first. Either word keeps the group despite the failed resolution, and its
        // value goes on without being replaced.
        eachGroupWord(*member, [&](const char *w) {
            if (strcmp(w, "allremote") == 0)
                *allRemote = 1;
            keep = keep || strcmp(w, "allremote") == 0 || strcmp(w, "*") == 0;
            return 0;
        });
        if (keep)
            return 0;
        if (rc == -3)
            zo_syslog(LOG_WARNING, "%s: '%s': '%s' The result is that all the hosts are to be excluded.", groupsFn, name,
                      asWritten.c_str());
        groupWarning(LOG_WARNING, "%s: File %s at line %d: No valid member in group <%s>; ignoring line", groupsFn, fileOf(s),
               *s.lineNum, name);
        return rc;
    }
    if (replaced != NULL) {
        free(*member);
        *member = replaced;
    }
    return rc;
}

// The member text a compute unit keeps as written: its plain words, its
// ~exclusions of groups, remote names and batch server hosts (by official
// name), and the host groups its expressions match.
int getValidCUMember(struct groupInfoEnt *unit, const char *text)
{
    // Words go in by first appearance, each followed by a blank; seen drops repeats. "h1 h2 h1"
    // gives "h1 h2 ".
    std::string list;
    std::unordered_set<std::string> seen;
    auto add = [&](const std::string &word) {
        if (seen.insert(word).second) {
            list += word;
            list += ' ';
        }
    };
    eachGroupWord(text, [&](const char *w) {
        if (isRegExp(w))
            return 0;
        if (w[0] != '~') {
            add(w);
            return 0;
        }
        const char *name = w + 1;
        if (getHGrpData(name) != NULL || strchr(name, '@') != NULL) {
            add(w);
            return 0;
        }
        char official[OFFICIAL_NAME_LEN];
        // An excluded host is kept only if its name resolves and it is a server host. Its presence
        // in the host table is asked for only when numofhosts is not 0, as an empty table would
        // reject every name.
        if (ns_getHostNameByName_(name, official, sizeof(official)) != NULL &&
            (numofhosts == 0 || getHostData(official) != NULL) && isServerHost(official) == 1)
            add(std::string("~") + official);
        return 0;
    });
    for (int i = 0; i < numofhgroups; i++) {
        const struct groupInfoEnt *grp = hostgroups[i];
        if (grp == NULL || grp == unit || grp->group == NULL)
            continue;
        if (unit->excludeRegExp != NULL && unit->excludeRegExp[0] != '\0' &&
            checkCU_regExp(unit->excludeRegExp, grp->group))
            add(std::string("~") + grp->group);
        else if (unit->includeRegExp != NULL && checkCU_regExp(unit->includeRegExp, grp->group))
            add(grp->group);
    }
    // An empty result is stored as NULL, not as an empty string; readLine takes that as the sign
    // to fill in the text itself.
    free(unit->origMemberList);
    unit->origMemberList = list.empty() ? NULL : putstr_(list.c_str());
    return 0;
}

// CU_REFUSED and CU_FATAL both mean that the record has been dropped, so grp must not be touched
// after them. They differ in whether the section goes on.
enum cuResult { CU_TAKEN, CU_REFUSED, CU_FATAL };

// The unit checks of a ComputeUnit line on its new record: name, type and
// pattern members; a refused line leaves no record behind.
cuResult checkUnit(sectionRead &s, struct keymap *keys, struct groupInfoEnt *grp, char **member,
                   std::string *kept)
{
    const char *file = fileOf(s);
    int lineNo = *s.lineNum;
    const char *name = grp->group;
    // The record already exists at this point, so every refusal below has to drop it. The messages
    // come before the drop because name points into the record.
    int rc = checkCU_name(name, file, lineNo, s.options);
    if (rc < 0) {
        if (rc == -10)
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: The compute unit name <%s> is not valid. No host partition name is "
                      "allowed. Ignoring line.",
                      groupsFn, file, lineNo, name);
        else if (rc == -9)
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: The compute unit name <%s> is not valid. No special characters are "
                      "allowed. Ignoring line.",
                      groupsFn, file, lineNo, name);
        zukerrno = ZUKE_CONF_WARNING;
        dropLast(s, grp);
        return CU_REFUSED;
    }
    const char *type = keys[GC_TYPE].value;
    if (type == NULL || type[0] == '\0') {
        groupWarning(LOG_WARNING,
               "%s: File %s at line %d: The type column in the ComputeUnit section is not specified. Ignoring line.",
               groupsFn, file, lineNo);
        dropLast(s, grp);
        return CU_REFUSED;
    }
    int index = 0;
    if (!checkCU_type(type, file, lineNo, s.options, &index)) {
        groupWarning(LOG_WARNING,
               "%s: File %s at line %d: The type <%s> in the ComputeUnit section is not found in COMPUTE_UNIT_TYPES "
               "(zuk.params). Ignoring line.",
               groupsFn, file, lineNo, type);
        dropLast(s, grp);
        return CU_REFUSED;
    }
    grp->options |= GRP_COMPUTE_UNIT;
    // The type steers the pattern check: 1 draws members from hosts and host groups, a higher type
    // n from units of type n - 1. It must be set before checkCU_memberRegExp runs.
    grp->cuType = index;
    *kept = *member;
    // Has to run before the pattern check, which reads the origMemberList stored here to find
    // plain ~exclusions. The copy in *kept is needed because that check rewrites *member.
    getValidCUMember(grp, kept->c_str());
    rc = checkCU_memberRegExp(member, grp, file, lineNo, hosts, numofhosts, hostgroups, numofhgroups, s.options);
    if (rc >= 0)
        return CU_TAKEN;
    // One source of this code is an include pattern in a unit above type 1 while no unit is known
    // yet, which is why lower units have to be defined first.
    if (rc == -15)
        zo_syslog(LOG_WARNING,
                  "%s: File %s at line %d: The type <%s> is not a leaf node and some child nodes do not contain a "
                  "host or host group. Check the order defined in COMPUTE_UNIT_TYPES (zuk.params). Ignoring line.",
                  groupsFn, file, lineNo, type);
    dropLast(s, grp);
    if (rc == -1) {
        zukerrno = ZUKE_NO_MEM;
        return CU_FATAL;
    }
    zukerrno = ZUKE_CONF_WARNING;
    return CU_REFUSED;
}

// One data line; false when the section must end for lack of memory.
bool readLine(sectionRead &s, struct keymap *keys, char *line)
{
    const char *file = fileOf(s);
    int lineNo = *s.lineNum;
    if (mapValues(keys, line) < 0) {
        groupWarning(LOG_ERR, "%s: File %s at line %d: Values do not match keys in %s section; ignoring line", groupsFn, file,
               lineNo, s.section);
        // Returning true here and at the refusals below gives up this line alone; false would end
        // the whole section.
        return true;
    }
    const char *name = keys[GC_NAME].value;
    if (name == NULL) {
        groupWarning(LOG_WARNING, "%s: File %s at line %d: Group name is mandatory; ignoring line", groupsFn, file, lineNo);
        return true;
    }
    if (reservedName(name)) {
        groupWarning(LOG_WARNING,
               "%s: File %s at line %d: Group name <%s> conflicts with reserved word <all/default/others/allremote>; "
               "ignoring line",
               groupsFn, file, lineNo, name);
        return true;
    }
    size_t nameLen = strlen(name);
    if (nameLen > MAX_GROUP_NAME_LEN) {
        groupWarning(LOG_WARNING, "%s: File %s at line %d: %s <%s> cannot be longer than %d characters. Ignoring line.", groupsFn,
               file, lineNo, s.kind == SK_CU ? "The compute unit name" : "The group name", name, MAX_GROUP_NAME_LEN);
        return true;
    }
    if (s.type == USER_GRP) {
        const char *slash = strchr(name, '/');
        // The first slash must be the last character: "dev/" passes with the slash at 3 of length
        // 4, while "a/b" and "a//" are refused. "/" alone would meet that rule and so needs its
        // own test.
        if (strcmp(name, "/") == 0 || (slash != NULL && slash != name + nameLen - 1)) {
            groupWarning(LOG_WARNING,
                   "%s: File %s at line %d: User group name <%s> cannot contain '/' except at the end of the name. "
                   "Ignoring line.",
                   groupsFn, file, lineNo, name);
            return true;
        }
    } else {
        const char *bad = strpbrk(name, "[]");
        if (bad != NULL) {
            groupWarning(LOG_WARNING, "%s: File %s at line %d:  Invalid character <%c> is used in group name <%s>. Ignoring line.",
                   groupsFn, file, lineNo, *bad, name);
            return true;
        }
    }

    // The member value the line works on, owned here.
    char *member = putstr_(keys[GC_MEMBER].value);
    if (member == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    bool external = false;
    if (strcmp(member, "!") == 0) {
        char *out = runProgram(s.type, name, s.runs);
        free(member);
        // A program that gives no text leaves an empty value. The line then goes on through the
        // usual checks instead of ending the section.
        member = out != NULL ? out : putstr_("");
        if (member == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
        external = true;
    }
    // Holds the address of member and not its value, because the pattern, exclusion and unit steps
    // may each put another string in its place. Whatever member points to when the function
    // returns is freed once.
    struct memberGuard {
        char **p;
        ~memberGuard() { free(*p); }
    } guard{&member};

    if (s.options != 0) {
        if (s.type == USER_GRP && getpwzoruserEnh(name) != NULL) {
            groupWarning(LOG_WARNING, "%s: File %s at line %d: Group name <%s> conflicts with user login name; ignoring line",
                   groupsFn, file, lineNo, name);
            return true;
        }
        if (s.type != USER_GRP && isHostName(name)) {
            groupWarning(LOG_WARNING, "%s: File %s at line %d: Group name <%s> conflicts with host name; ignoring line", groupsFn,
                   file, lineNo, name);
            return true;
        }
        // The first definition of a name wins; a later one is refused and does not add to it.
        if (getGrpData(s.groups, name, *s.count) != NULL) {
            groupWarning(LOG_WARNING,
                   "%s: File %s at line %d: Group name <%s> cannot be specified more than once; ignoring line.", groupsFn,
                   file, lineNo, name);
            return true;
        }
    }
    // A name already stored as a member of an earlier group can no longer become a group, so a
    // nested group has to be defined above the group that uses it. User groups are also compared
    // with the administrators of earlier groups.
    bool memberClash = s.type == USER_GRP
                           ? isInGroupsMember(name, s.groups, *s.count, &uAllMemberTab) ||
                                 isEarlierAdmin(s, name)
                           : isInGroupsMember(name, s.groups, *s.count, &hAllMemberTab);
    if (memberClash) {
        groupWarning(LOG_WARNING,
               "%s: File %s at line %d: You specified a user group with the same name as a group member that may be "
               "an unknown user account or windows user account. This user group will be ignored until you changed "
               "the name of user group <%s> to resolve this problem. ",
               groupsFn, file, lineNo, name);
        return true;
    }
    if (*s.count >= MAX_GROUPS) {
        if (!s.limitLogged)
            zo_syslog(LOG_WARNING,
                      "%s: File %s at line %d: The number of configured groups reaches the limit <%d>; ignoring the "
                      "rest of groups defined",
                      groupsFn, file, lineNo, MAX_GROUPS);
        s.limitLogged = true;
        zukerrno = ZUKE_CONF_WARNING;
        return true;
    }
    // Host groups and host partitions share one limit: with 3 partitions, at most MAX_GROUPS - 3
    // groups are taken.
    if (s.type != USER_GRP && *s.count + numofhparts >= MAX_GROUPS) {
        groupWarning(LOG_ERR,
               "%s: File %s at line %d: The number of configured host groups and host partitions reaches the limit "
               "<%d>; ignoring the rest of groups defined",
               groupsFn, file, lineNo, MAX_GROUPS);
        return true;
    }

    char *include = NULL, *exclude = NULL;
    // Set when a member, excluded or not, is a host group that has patterns itself. The flag is
    // handed on because the hosts behind this group can then change along with that member's.
    bool inherit = false;
    std::string unresolved;
    int allRemote = 0, excluded = 0;
    if (s.type != USER_GRP) {
        // Hosts and patterns are passed over first, as the host test's
        // trace of the names it does not know is the same with or without
        // the group index; the index then finds the group.
        eachGroupWord(member, [&](const char *w) {
            const char *bare = w[0] == '~' ? w + 1 : w;
            if (isHostName(bare) || isRegExp(bare))
                return 0;
            struct groupInfoEnt *sub = getHGrpData(bare);
            if (sub != NULL && (sub->options & GRP_HAS_PATTERN)) {
                inherit = true;
                return 1;
            }
            return 0;
        });
        // Taken before the patterns are split off, so that the messages about exclusions can show
        // what the file says.
        std::string asWritten(member);
        bool refused = false;
        if (!splitPatterns(name, &member, &include, &exclude, &refused, s))
            return false;
        if (refused)
            return true;
        // Looks at the value as it stands after the pattern step. With RDOPT_KEEP_TILDE the ~words
        // are left in place for the member code.
        if (s.kind == SK_HOST && strchr(member, '~') != NULL && !(s.options & RDOPT_KEEP_TILDE)) {
            int rc = resolveExclusions(s, name, asWritten, &member, include != NULL, &unresolved, &allRemote);
            if (rc == -1) {
                // Freed by hand, since the guard for these two strings is set up only further
                // down.
                free(include);
                free(exclude);
                return false;
            }
            if (rc < -1) {
                free(include);
                free(exclude);
                return true;
            }
            excluded = rc;
        }
    }
    // Frees the expressions the group did not take over. For a host group the pointers are cleared
    // at the handover; on the other paths they are released here.
    struct exprGuard {
        char **a, **b;
        ~exprGuard()
        {
            free(*a);
            free(*b);
        }
    } exprs{&include, &exclude};

    // From here on the group is in the table and counted. A line refused as a whole must call
    // dropLast, whereas returning false leaves the record where it is.
    struct groupInfoEnt *grp = addGroup(s.groups, name, s.count, 0);
    if (grp == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    if (external)
        grp->options |= GRP_EXTERNAL;
    std::string unitKept;
    if (s.kind == SK_CU) {
        cuResult r = checkUnit(s, keys, grp, &member, &unitKept);
        if (r != CU_TAKEN)
            return r == CU_REFUSED;
    }

    const char *condense = keys[GC_CONDENSE].value;
    if (condense != NULL) {
        // Only the first letter counts, so "Y" and "yes" are the same. Without a value neither
        // flag is set, which keeps "not stated" apart from a plain no.
        if (condense[0] == 'Y' || condense[0] == 'y') {
            grp->options |= GRP_CONDENSED;
            haveCondHG = 1;
        } else if (condense[0] == 'N' || condense[0] == 'n') {
            grp->options |= GRP_NOT_CONDENSED;
        } else {
            groupWarning(LOG_WARNING, "%s: File %s at line %d: Invalid value <%s> for key %s; ignored.", groupsFn, file, lineNo,
                   condense, "CONDENSE");
            dropLast(s, grp);
            return true;
        }
    }
    if (s.type != USER_GRP) {
        // a unit's expressions are those of its own pattern members
        if (s.kind == SK_HOST) {
            grp->includeRegExp = include;
            grp->excludeRegExp = exclude;
            // The group owns both expressions now; without clearing the pointers the guard would
            // free them a second time.
            include = exclude = NULL;
            if (grp->includeRegExp != NULL || grp->excludeRegExp != NULL || inherit)
                grp->options |= GRP_HAS_PATTERN;
        }
        // The earliest text available is preferred: the value before its exclusions were resolved,
        // then a unit's value before its patterns were replaced, then the current value. A list
        // already set by getValidCUMember is left alone.
        const char *asKept = !unresolved.empty() ? unresolved.c_str() : !unitKept.empty() ? unitKept.c_str() : member;
        if (grp->origMemberList == NULL && (grp->origMemberList = putstr_(asKept)) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
    } else {
        // This walk only logs; the value passes on to the member code unchanged.
        eachGroupWord(member, [&](const char *w) {
            if (!isRegExp(w) && strlen(w) > MAX_GROUP_NAME_LEN)
                groupWarning(LOG_WARNING,
                       "%s: File %s at line %d: The user/group name <%s> in GROUP_MEMBER cannot be longer than %d "
                       "characters. Ignoring the user/group.",
                       groupsFn, file, lineNo, w, MAX_GROUP_NAME_LEN);
            return 0;
        });
    }
    if (handleMemberAdd(grp, member, file, s.lineNum, s.type, s.options, allRemote, excluded) < 0)
        return false;
    // the member code may have added UNIX groups before this one
    file = fileOf(s);
    // A NULL list means that no member was accepted. A group with patterns may match nothing at
    // present, so it stays with an empty string as its list; any other group is dropped.
    if (grp->memberList == NULL) {
        bool patternHost = s.kind == SK_HOST && (grp->includeRegExp != NULL || grp->excludeRegExp != NULL);
        bool patternUnit = s.kind == SK_CU && grp->includeRegExp != NULL && grp->includeRegExp[0] != '\0';
        if (patternHost || patternUnit) {
            if ((patternHost || (grp->options & GRP_HAS_PATTERN)) && (grp->memberList = putstr_("")) == NULL) {
                zukerrno = ZUKE_NO_MEM;
                return false;
            }
        } else {
            groupWarning(LOG_WARNING, "%s: File %s at line %d: No valid member in group <%s>; ignoring line", groupsFn, file,
                   lineNo, name);
            // UNIX groups taken in by the member code went in before it
            dropLast(s, grp);
            return true;
        }
    }
    // Done after the last point at which the line can be dropped, so the table never holds members
    // of a refused group. The name check of later lines relies on these entries.
    if (validUserHostCacheTab) {
        hTab *all = s.type == USER_GRP ? &uAllMemberTab : &hAllMemberTab;
        // The slots of a group's members lie far apart in a large table:
        // asked for together, they come in at once, not one after another.
        if (s.type != USER_GRP && h_tabReady_(all))
            eachGroupWord(grp->memberList, [&](const char *w) {
                // Merely a hint to the processor; leaving it out would change the speed and not
                // the result.
                __builtin_prefetch(&all->slots[getAddr(all, w)]);
                return 0;
            });
        bool lost = eachGroupWord(grp->memberList, [&](const char *w) { return h_addEnt_(all, w, NULL) == NULL ? 1 : 0; });
        if (lost) {
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
    }
    // Placed after all refusals, so that a dropped unit is never registered by name.
    if (s.kind == SK_CU && addCU_name(grp) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", file, "addCU_name");
        return false;
    }
    const char *shares = keys[GC_SHARES].value;
    if (shares != NULL && shares[0] != '\0') {
        // The shares are parsed from a copy, which leaves the column value itself intact.
        char *list = putstr_(shares);
        if (list == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
        int done = doUserShares_ex(grp, list, file, s.lineNum, s.options);
        free(list);
        if (!done && zukerrno == ZUKE_NO_MEM) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", file, "doUserShares");
            return false;
        }
        // The group stays without the rest of its line: administrators, FS_POLICY and PRIORITY are
        // not read.
        if (!done && zukerrno == ZUKE_CONF_WARNING)
            return true;
    }
    return lineTail(s, grp, keys, member) == LINE_NEXT;
}

}  // namespace

// Reads one section, starting at its keyword line. The answer is 1 when the data lines were gone
// through, even if some were refused or the file ended early, and 0 when the section was empty or
// skipped or memory ran out. Groups accepted before a failure remain in the table.
unsigned char do_Groups(struct groupInfoEnt **groups, struct condConf *conf, const char *fname, int *lineNum,
                        int *count, int options)
{
    if (groups == NULL || conf == NULL || count == NULL)
        return 0;
    sectionRead s;
    s.groups = groups;
    s.count = count;
    s.conf = conf;
    s.lineNum = lineNum;
    s.options = options;
    // The kind of group follows from which table is passed in: only the global usergroups array
    // means users, and any other pointer is treated as a host table.
    s.type = groups == usergroups ? USER_GRP : HOST_GRP;
    s.kind = s.type == USER_GRP ? SK_USER : (options & RDOPT_COMPUTE_UNIT) ? SK_CU : SK_HOST;
    s.section = s.kind == SK_USER ? "usergroup" : s.kind == SK_HOST ? "hostgroup" : "ComputeUnit";

    // One entry more than there are columns, for the NULL key that ends the list. User and host
    // sections already end at the TYPE column, whose key is NULL in their rows. A position still
    // at -1 marks a column that the keyword line does not name.
    struct keymap keys[GC_ROWS + 1];
    for (int i = 0; i < GC_ROWS; i++)
        keys[i] = {columnKeys[s.kind][i], NULL, -1};
    keys[GC_ROWS] = {NULL, NULL, -1};

    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (line == NULL) {
        groupWarning(LOG_WARNING, "%s: File %s at line %d, premature EOF", groupsFn, fname, *lineNum);
        return 0;
    }
    if (isSectionEnd(line, fname, lineNum, s.section)) {
        groupWarning(LOG_WARNING, "%s: File %s at line %d: Empty %s section", groupsFn, fname, *lineNum, s.section);
        return 0;
    }
    if (s.kind == SK_CU && getCUNumTypes() == 0) {
        groupWarning(LOG_WARNING,
               "%s: You must define COMPUTE_UNIT_TYPES in zuk.params before you can specify a ComputeUnit section "
               "in zuk.hosts. ComputeUnit section ignored.",
               groupsFn);
        // The rest of the section has to be consumed, or the caller would go on reading in the
        // middle of it.
        doSkipSection_conf(conf, lineNum, fname, s.section);
        return 0;
    }
    if (strchr(line, '=') != NULL) {
        groupWarning(LOG_WARNING,
               "%s: File %s at line %d: Horizontal %s section not implemented yet; use vertical format; section "
               "ignored",
               groupsFn, curConfFile(conf), *lineNum, s.section);
        doSkipSection_conf(conf, lineNum, fname, s.section);
        return 0;
    }
    if (!keyMatch(keys, line, 0)) {
        groupWarning(LOG_ERR, "%s: File %s at line %d: Keyword line format error for section <%s>; ignoring section", groupsFn,
               curConfFile(conf), *lineNum, s.section);
        doSkipSection_conf(conf, lineNum, fname, s.section);
        return 0;
    }
    // The hosts are the members most groups name: room for them all up
    // front spares the member table its rehashes.
    hTab *all = &hAllMemberTab;
    // Only an empty table may be rebuilt, as its entries would be lost. With a size of 100 and
    // 5000 hosts it is made anew for 5000, using the same allocation functions.
    if (s.type != USER_GRP && validUserHostCacheTab && h_tabReady_(all) && h_TabEmpty_(all) && all->size < numofhosts) {
        h_freeTab_(all, NULL);
        h_initTab2_(all, numofhosts, all->callocFn, all->mallocFn, all->freeFn, all->strdupFn);
    }
    for (;;) {
        // Releases the values of the previous line before the next is mapped. As it runs ahead of
        // the read, the return at the end of the file has nothing left to free.
        freekeyval(keys);
        line = getNextLineC_conf(conf, lineNum, 1);
        if (line == NULL) {
            groupWarning(LOG_WARNING, "%s: File %s at line %d, premature EOF", groupsFn, curConfFile(conf), *lineNum);
            return 1;
        }
        if (isSectionEnd(line, fname, lineNum, s.section))
            break;
        if (!readLine(s, keys, line)) {
            freekeyval(keys);
            return 0;
        }
    }
    freekeyval(keys);
    // The times are summed in microseconds over all runs of the section and divided by 1000 for
    // the log: 2500 is shown as 2.50 ms.
    if (timinglevel > 1)
        zo_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms, count %d %s", 1,
                  "do_Groups/runTundel", s.runs.times[0] / 1000.0, s.runs.times[1] / 1000.0,
                  s.runs.times[2] / 1000.0, s.runs.count,
                  s.type == USER_GRP ? "user tundel" : "host tundel");
    return 1;
}
