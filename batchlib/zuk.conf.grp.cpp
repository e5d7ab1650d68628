// Group records of the users and hosts files: the two group tables with
// their name indexes, the blank-separated token lists the member texts are
// made of, and membership: adding checked members, flattening nested
// groups and asking whether a user or host belongs to a group. Nested
// groups are followed along a path; a group met again on it adds nothing.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "lib.host.h"
#include "lib.table.h"
#include "lib.conf.h"
#include "lib.misc.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Keeps group records in global arrays, with hash indexes beside them that speed up lookups but
// may be absent or incomplete. Configuration text enters through handleMemberAdd, which turns a
// value into a set of distinct words; addMember checks them and appends the accepted ones to
// memberList. isInGrp and expandGrp read memberList back and resolve nested names through the same
// lookups. The host group index and the other temporary tables live from zuk_initUserHostTmpTbls
// to zuk_freeUserHostTmpTbls, while the arrays and the user group limits outlast them. Failures
// are told apart through the shared zukerrno as well as through return values.
#define MEMBER_SET_SLOTS 16
#define WORD_BUF_LEN 4096
#define TMP_TABLE_SLOTS 43

struct groupInfoEnt *usergroups[MAX_GROUPS];
int numofugroups;
struct groupInfoEnt *hostgroups[MAX_GROUPS];
int numofhgroups;
struct hostPartInfoEnt *hostparts;
int numofhparts;
// Optional index over usergroups; while it is NULL, user groups are found by scanning the array.
hTab *ugroupHT;
// Nonzero while the temporary tables exist; code here tests it before relying on hGroupInfoTab or
// hGroupExpandResultTab.
int validUserHostCacheTab;
hTab hGroupInfoTab;
// Used as a set: a name in it marks a pattern host group that was already refreshed in this life
// of the tables.
hTab hGroupExpandResultTab;
hTab uAllMemberTab;
hTab hAllMemberTab;
hTab hostNameTab;
// Limit records by user group name. The table survives zuk_freeUserHostTmpTbls, and
// groupDataCreated tells whether it is set up.
hTab uGroupDataTab;
hTab *jobvmHostsTab;

namespace {

// The index of a group table, or NULL when it has none right now.
hTab *indexOf(struct groupInfoEnt **groups)
{
    // The choice goes by the address of the array, so a caller passing some other array gets no
    // index and is served by a scan.
    if (groups == usergroups)
        return ugroupHT;
    // hostgroups lives on after its index is torn down, hence the tests before the table is handed
    // out.
    if (groups == hostgroups && validUserHostCacheTab && h_tabReady_(&hGroupInfoTab))
        return &hGroupInfoTab;
    return NULL;
}

bool onPath(const std::vector<const struct groupInfoEnt *> &path, const struct groupInfoEnt *grp)
{
    for (const struct groupInfoEnt *g : path)
        if (g == grp)
            return true;
    return false;
}

// Whether the blank-separated words of text hold word.
bool holdsWord(const char *text, const char *word)
{
    if (text == NULL)
        return false;
    char buf[WORD_BUF_LEN];
    char *cursor = (char *)text;
    while (getNextWord_r(&cursor, buf, sizeof(buf)) != NULL)
        if (strcmp(buf, word) == 0)
            return true;
    return false;
}

}  // namespace

// ---- Records and tables ---------------------------------------------------

void initGroupInfo(struct groupInfoEnt *grp)
{
    if (grp != NULL)
        memset(grp, 0, sizeof(*grp));
}

// Frees what the record owns but not the record itself, which stays with the caller. Call
// rmGrpInfoCache first for an indexed record: it needs grp->group, and the index entry still
// points here.
void freeGroupInfo(struct groupInfoEnt *grp)
{
    if (grp == NULL)
        return;
    free(grp->group);
    free(grp->memberList);
    free(grp->adminMemberList);
    free(grp->origMemberList);
    for (int i = 0; grp->userShares != NULL && i < grp->numUserShares; i++)
        free(grp->userShares[i].user);
    free(grp->userShares);
    free(grp->includeRegExp);
    free(grp->excludeRegExp);
    for (int i = 0; grp->fsPolicy != NULL && i < grp->numFsPolicy; i++)
        free(grp->fsPolicy[i]);
    free(grp->fsPolicy);
    // Clearing the pointers and counts lets a second call on the same record find nothing to free.
    grp->group = grp->memberList = grp->adminMemberList = grp->origMemberList = NULL;
    grp->includeRegExp = grp->excludeRegExp = NULL;
    grp->userShares = NULL;
    grp->fsPolicy = NULL;
    grp->numUserShares = grp->numFsPolicy = 0;
}

// Creates an empty record and stores it in groups, which must have room at index *count, as no
// limit is checked here. Returns NULL on failure with *count unchanged.
struct groupInfoEnt *addGroup(struct groupInfoEnt **groups, const char *name, int *count, int insert)
{
    static const char fn[] = "addGroup";
    if (groups == NULL || count == NULL)
        return NULL;
    struct groupInfoEnt *grp = (struct groupInfoEnt *)malloc(sizeof(*grp));
    if (grp == NULL) {
        confNoMemory_(fn, "malloc", sizeof(*grp));
        return NULL;
    }
    initGroupInfo(grp);
    if ((grp->group = putstr_(name)) == NULL) {
        free(grp);
        confNoMemory_(fn, "malloc", name != NULL ? strlen(name) + 1 : 1);
        return NULL;
    }
    int n = *count;
    // With insert set, the record that was last stays last: adding X to A, B gives A, X, B. In an
    // empty table there is nothing to go before, so X is appended.
    bool inserted = insert && n > 0;
    if (inserted) {
        groups[n] = groups[n - 1];
        groups[n - 1] = grp;
    } else {
        groups[n] = grp;
    }
    hTab *index = indexOf(groups);
    if (index != NULL) {
        hEnt *ent = h_addEnt_(index, grp->group, NULL);
        // Undoes the placement before the record is freed, so the table looks as it did on entry.
        // In the example above, B moves back from slot 2 to slot 1 and slot 2 is cleared.
        if (ent == NULL) {
            if (inserted)
                groups[n - 1] = groups[n];
            groups[n] = NULL;
            freeGroupInfo(grp);
            free(grp);
            confNoMemory_(fn, "h_addEnt_", strlen(name != NULL ? name : "") + 1);
            return NULL;
        }
        ent->data = grp;
        // The bits record which index holds the name, since rmGrpInfoCache gets the record without
        // its table.
        grp->options |= index == ugroupHT ? (GRP_IN_USER_INDEX | GRP_USER_LISTED) : GRP_IN_HOST_INDEX;
    }
    (*count)++;
    return grp;
}

// Looks in the index first and falls back to the array when a miss there proves nothing. The
// result still belongs to the table.
struct groupInfoEnt *getGrpData(struct groupInfoEnt **groups, const char *name, int count)
{
    if (groups == NULL || name == NULL)
        return NULL;
    hTab *index = indexOf(groups);
    if (index != NULL) {
        hEnt *ent = h_getEnt_(index, name);
        if (ent != NULL)
            return (struct groupInfoEnt *)ent->data;
        // An index that holds every record of the table is final.
        if (index->numEnts == count)
            return NULL;
    }
    // Reached with no index or one that covers just part of the table. With 5 records of which 3
    // are indexed, a miss in the index may still be one of the other 2.
    for (int i = 0; i < count; i++)
        if (groups[i] != NULL && groups[i]->group != NULL && strcmp(groups[i]->group, name) == 0)
            return groups[i];
    return NULL;
}

struct groupInfoEnt *getUGrpData(const char *name)
{
    return getGrpData(usergroups, name, numofugroups);
}

struct groupInfoEnt *getHGrpData(const char *name)
{
    return getGrpData(hostgroups, name, numofhgroups);
}

// The result points into the hostparts array itself, so it goes stale once that array is moved or
// freed.
struct hostPartInfoEnt *getHpartData(const char *name)
{
    if (name == NULL || hostparts == NULL)
        return NULL;
    for (int i = 0; i < numofhparts; i++)
        if (strcmp(hostparts[i].partName, name) == 0)
            return &hostparts[i];
    return NULL;
}

// Takes the record out of its name index and leaves it in the array; lookups can then still find
// it by the scan.
void rmGrpInfoCache(struct groupInfoEnt *grp)
{
    if (grp == NULL || grp->group == NULL)
        return;
    hTab *index = NULL;
    // GRP_IN_HOST_INDEX stays set after the temporary tables are freed, so the bit alone does not
    // prove that hGroupInfoTab can be searched.
    if (grp->options & GRP_IN_USER_INDEX)
        index = ugroupHT;
    else if (validUserHostCacheTab && (grp->options & GRP_IN_HOST_INDEX) && h_tabReady_(&hGroupInfoTab))
        index = &hGroupInfoTab;
    hEnt *ent = index != NULL ? h_getEnt_(index, grp->group) : NULL;
    if (ent != NULL)
        h_rmEnt_(index, ent);
}

// ---- Token lists ----------------------------------------------------------

int Str2ArrayList(const char *text, char ***array)
{
    // Splits in two passes, one to size the array and one to copy. The caller owns the result and
    // gives it to freeSA. Blank text and lack of memory both give 0 and a NULL array; the latter
    // also sets zukerrno to ZUKE_NO_MEM.
    if (array == NULL)
        return 0;
    *array = NULL;
    if (text == NULL)
        return 0;
    int count = 0;
    // Runs of blanks count as one separator, so " a  b " yields 2 tokens. Tabs and newlines are
    // not separators here and stay inside a token.
    for (const char *p = text; *p != '\0';) {
        p += strspn(p, " ");
        if (*p == '\0')
            break;
        count++;
        p += strcspn(p, " ");
    }
    if (count == 0)
        return 0;
    char **tokens = (char **)calloc((size_t)count, sizeof(char *));
    if (tokens == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return 0;
    }
    int n = 0;
    for (const char *p = text; *p != '\0';) {
        p += strspn(p, " ");
        if (*p == '\0')
            break;
        size_t len = strcspn(p, " ");
        if ((tokens[n] = strndup(p, len)) == NULL) {
            // Just the first n tokens were filled. With n at 0 freeSA returns without releasing
            // the array.
            freeSA(tokens, n);
            zukerrno = ZUKE_NO_MEM;
            return 0;
        }
        n++;
        p += len;
    }
    *array = tokens;
    return count;
}

// NULL elements are allowed, as removeTokenFromString leaves them. With a count below 1 the array
// itself is not freed either, so whoever allocated an empty array must free it.
void freeSA(char **array, int count)
{
    if (array == NULL || count < 1)
        return;
    for (int i = 0; i < count; i++)
        free(array[i]);
    free(array);
}

// Returns the index of the first matching token, or -1. A leading '~' is ignored on both sides and
// a token is cut at its first '+', so the token "~hostA+2" matches the name "hostA". The name is
// not cut at '+'.
int isTokenMatch(char **tokens, int count, const char *name, int hostMode)
{
    if (tokens == NULL || name == NULL)
        return -1;
    const char *bare = name[0] == '~' ? name + 1 : name;
    for (int i = 0; i < count; i++) {
        if (tokens[i] == NULL)
            continue;
        // The cut at '+' is made in a copy because the caller's tokens are written back into lists
        // later.
        char *copy = strdup(tokens[i]);
        if (copy == NULL)
            continue;
        char *plus = strchr(copy, '+');
        if (plus != NULL)
            *plus = '\0';
        const char *token = copy[0] == '~' ? copy + 1 : copy;
        bool match = hostMode ? sameHost_(token, bare) != 0 : strcmp(token, bare) == 0;
        free(copy);
        if (match)
            return i;
    }
    return -1;
}

int searchTokenInString(const char *list, const char *name)
{
    if (list == NULL || name == NULL)
        return 0;
    char **tokens = NULL;
    int count = Str2ArrayList(list, &tokens);
    int found = isTokenMatch(tokens, count, name, 0) >= 0;
    freeSA(tokens, count);
    return found ? 1 : 0;
}

// Appends token unless an equal one is there, and returns 1 in both cases, so the result does not
// tell whether the list grew.
int addToken2String(char **list, const char *token, int hostMode)
{
    if (list == NULL || token == NULL)
        return 0;
    char **tokens = NULL;
    int count = Str2ArrayList(*list, &tokens);
    if (isTokenMatch(tokens, count, token, hostMode) < 0) {
        size_t len = *list != NULL ? strlen(*list) : 0;
        // Lists built here end in a blank, but one from elsewhere may not: "a b" plus "c" becomes
        // "a b c ", not "a bc ".
        if (len > 0 && (*list)[len - 1] != ' ')
            rsprintfcat(list, " ");
        rsprintfcat(list, "%s ", token);
    }
    freeSA(tokens, count);
    return 1;
}

// Drops the first match and rebuilds the list from the remaining tokens. The text is rewritten
// even without a match, so "a  b" comes back as "a b ", and removing the sole token leaves *list
// NULL.
int removeTokenFromString(char **list, const char *name, int hostMode)
{
    if (list == NULL || name == NULL)
        return 0;
    char **tokens = NULL;
    int count = Str2ArrayList(*list, &tokens);
    int at = isTokenMatch(tokens, count, name, hostMode);
    if (at >= 0) {
        free(tokens[at]);
        tokens[at] = NULL;
    }
    ArrayList2Str(list, tokens, count);
    freeSA(tokens, count);
    return 1;
}

// Replaces *list with the non-NULL tokens, each followed by a blank. The old text is freed first,
// so the tokens must be copies and not point into it.
int ArrayList2Str(char **list, char **tokens, int count)
{
    if (list == NULL)
        return 1;
    free(*list);
    *list = NULL;
    if (tokens == NULL || count < 1)
        return 1;
    for (int i = 0; i < count; i++)
        if (tokens[i] != NULL)
            rsprintfcat(list, "%s ", tokens[i]);
    return 1;
}

// ---- Word tests -----------------------------------------------------------

int isRegExp(const char *word)
{
    if (word == NULL)
        return 0;
    if (strchr(word, '*') != NULL)
        return 1;
    // The brackets must come in order: "host[1-4]" is a pattern, "a]b[" is not.
    const char *open = strchr(word, '[');
    return open != NULL && strchr(open, ']') != NULL ? 1 : 0;
}

int searchAll(const char *words)
{
    return holdsWord(words, "all") ? 1 : 0;
}

int searchAsterik(const char *words)
{
    return holdsWord(words, "*") ? 1 : 0;
}

int searchAllRemote(const char *words)
{
    return holdsWord(words, "allremote") ? 1 : 0;
}

// Tells whether name refers to a remote cluster: either "allremote" itself or something@cluster,
// where cluster is in the list of sConf and differs from the local one. Without a known local
// cluster name the second form gives 0.
int checkClusterName(const char *name, int unused)
{
    (void)unused;
    if (name == NULL)
        return 0;
    if (strcmp(name, "allremote") == 0)
        return 1;
    const char *at = strchr(name, '@');
    if (at == NULL || at[1] == '\0')
        return 0;
    // The cluster is all that follows the first '@', so "a@b@c" is compared as "b@c".
    const char *cluster = at + 1;
    if (cConf == NULL || cConf->clinfo == NULL || cConf->clinfo->clusterName[0] == '\0')
        return 0;
    if (strcmp(cluster, cConf->clinfo->clusterName) == 0 || sConf == NULL)
        return 0;
    for (int i = 0; i < sConf->clusterCount; i++)
        if (sConf->clusterNames != NULL && sConf->clusterNames[i] != NULL &&
            strcmp(sConf->clusterNames[i], cluster) == 0)
            return 1;
    return 0;
}

int hasClusterName(const char *words)
{
    if (words == NULL)
        return 0;
    char buf[WORD_BUF_LEN];
    char *cursor = (char *)words;
    while (getNextWord_r(&cursor, buf, sizeof(buf)) != NULL)
        if (checkClusterName(buf, 0))
            return 1;
    return 0;
}

// Returns the isServer value of the first matching host, not just 0 or 1; hostWordAccepted accepts
// a host for the value 1 alone.
int isServerHost(const char *host)
{
    if (host == NULL || cConf == NULL || cConf->numHosts < 0 || cConf->hosts == NULL)
        return 0;
    for (int i = 0; i < cConf->numHosts; i++)
        if (equalHost_(cConf->hosts[i].hostName, host))
            return (unsigned char)cConf->hosts[i].isServer;
    return 0;
}

// ---- Job-VM hosts ---------------------------------------------------------

int isGkConfEnabled(void)
{
    // The hook pointer may be unset, which counts as disabled.
    return pt2isGkConfEnabledFunc != NULL && pt2isGkConfEnabledFunc() != 0 ? 1 : 0;
}

int is_jobvmHost(const char *host)
{
    if (host == NULL || host[0] == '\0' || jobvmHostsTab == NULL || !h_tabReady_(jobvmHostsTab))
        return 0;
    return h_getEnt_(jobvmHostsTab, host) != NULL ? 1 : 0;
}

// Returns 1 when the member must be refused, having logged the warning; 0 means no objection,
// which includes the feature being off or an argument missing.
int check_if_member_is_a_jobvm(struct groupInfoEnt *grp, const char *host, const char *fname,
                               int lineNum, int options, int flag)
{
    (void)options;
    (void)flag;
    if (!isGkConfEnabled() || grp == NULL || host == NULL || fname == NULL)
        return 0;
    if (!is_jobvmHost(host))
        return 0;
    zo_syslog(LOG_WARNING, "%s: File %s at line %d: jobvm <%s> cannot be specified. Ignoring line.",
              "check_if_member_is_a_jobvm", fname, lineNum, host);
    return 1;
}

// ---- Membership -----------------------------------------------------------

int isInGrp2(const char *word, struct groupInfoEnt *grp, int type, int allSwitch)
{
    // Looks at the direct words of the list and does not open nested groups; isInGrp does that.
    // addMember uses it to detect duplicates. A word starting with '~' gives 0, so exclusions do
    // not count as duplicates.
    if (word == NULL || grp == NULL || grp->memberList == NULL || word[0] == '~')
        return 0;
    if (strcmp(grp->memberList, "all") == 0 && allSwitch == 1)
        return 1;
    char buf[WORD_BUF_LEN];
    char *cursor = grp->memberList;
    while (getNextWord_r(&cursor, buf, sizeof(buf)) != NULL) {
        bool same = type == USER_GRP ? strcmp(buf, word) == 0 : equalHost_(buf, word) != 0;
        if (same)
            return 1;
    }
    // 2 sets a match through "allremote" apart from a word that is in the list, which gives 1.
    if (type != USER_GRP && checkClusterName(word, 0) && strstr(grp->memberList, "allremote") != NULL)
        return 2;
    return 0;
}

namespace {

// Depth-first search through nested groups. path holds the groups being read right now, from the
// outermost to grp. With A = "B u1" and B = "A u2", looking for u2 in A enters B, skips A because
// it is on the path, then finds u2. Each level keeps its own word buffer on the stack.
int isInGrpPath(const char *word, struct groupInfoEnt *grp, int type, int allSwitch,
                std::vector<const struct groupInfoEnt *> &path)
{
    if (word == NULL || grp == NULL || grp->memberList == NULL || word[0] == '\0' || word[0] == '~')
        return 0;
    if (strcmp(grp->memberList, "all") == 0 && allSwitch == 1) {
        // "all" covers users but does not make a user group a member, so a group name goes on to
        // the word search below.
        if (type != USER_GRP || !isUGrp(word))
            return 1;
    }
    path.push_back(grp);
    char buf[WORD_BUF_LEN];
    char *cursor = grp->memberList;
    int found = 0;
    while (!found && getNextWord_r(&cursor, buf, sizeof(buf)) != NULL) {
        if (type == USER_GRP ? strcmp(buf, word) == 0 : equalHost_(buf, word) != 0) {
            found = 1;
            break;
        }
        struct groupInfoEnt *sub = type == USER_GRP ? getUGrpData(buf) : getHGrpData(buf);
        // A nested result of 2 counts as found too, so the outer group reports it as 1.
        if (sub != NULL && !onPath(path, sub) && isInGrpPath(word, sub, type, allSwitch, path) != 0)
            found = 1;
    }
    // Popping keeps path to the current branch: a group reached again through a sibling is
    // searched again, and just a true cycle is cut.
    path.pop_back();
    if (found)
        return 1;
    if (type != USER_GRP && checkClusterName(word, 0) && strstr(grp->memberList, "allremote") != NULL)
        return 2;
    return 0;
}

// A flattened member list under construction.
struct wordList {
    // The list owns both the array and its strings until expandGrp hands them to its caller.
    char **words = NULL;
    int count = 0;
    int capacity = 0;
    // Set when memory ran out; the content is then partial and must not be returned.
    bool failed = false;
};

void releaseWords(wordList &list)
{
    freeSA(list.words, list.count);
    // freeSA leaves an array without tokens alone, so that case is freed here.
    if (list.count == 0)
        free(list.words);
    list = wordList();
}

// Takes ownership of word, also when it fails. A NULL word is taken as a failed strdup, so callers
// can pass the result of strdup unchecked.
bool pushWord(wordList &list, char *word)
{
    if (word == NULL) {
        confNoMemory_("expandGrp", "malloc", 0);
        list.failed = true;
        return false;
    }
    if (list.count == list.capacity) {
        // Capacity grows 8, 16, 32 and so on, so adding many words needs few reallocations.
        int capacity = list.capacity > 0 ? list.capacity * 2 : 8;
        char **grown = (char **)realloc(list.words, (size_t)capacity * sizeof(char *));
        if (grown == NULL) {
            free(word);
            confNoMemory_("expandGrp", "realloc", (size_t)capacity * sizeof(char *));
            list.failed = true;
            return false;
        }
        list.words = grown;
        list.capacity = capacity;
    }
    list.words[list.count++] = word;
    return true;
}

// Once "all" is a member the words gathered so far add nothing, so it replaces them.
void setAll(wordList &list)
{
    releaseWords(list);
    pushWord(list, strdup("all"));
}

// A host group with pattern members is refreshed by the daemon's hook the
// first time it is expanded while the temporary tables live.
void refreshPatternGroup(struct groupInfoEnt *grp)
{
    if (!(grp->options & GRP_HAS_PATTERN) || pt2HGUpdFunc == NULL || !validUserHostCacheTab ||
        !h_tabReady_(&hGroupExpandResultTab))
        return;
    int isNew = 0;
    // The name is entered before the hook runs, so an expansion of the same group from within the
    // hook would not call it again.
    if (h_addEnt_(&hGroupExpandResultTab, grp->group, &isNew) != NULL && isNew)
        pt2HGUpdFunc(grp, 0);
}

// Expands word into list; false when the whole result became {"all"}.
bool expandInto(const char *word, int type, wordList &list, std::vector<const void *> &path)
{
    // A word that is neither group nor partition is added as itself. Nested groups are gathered
    // into a list of their own and moved over; duplicates stay, so G = "u1 S" with S = "u1 u2"
    // gives u1, u1, u2. Read list.failed before the return value, since a failed push can return
    // false as well.
    struct groupInfoEnt *grp = NULL;
    struct hostPartInfoEnt *part = NULL;
    if (type == USER_GRP) {
        grp = getUGrpData(word);
    } else if ((grp = getHGrpData(word)) != NULL) {
        zo_syslog(LOG_DEBUG3, "expandGrp: word <%s> is a GROUP", word);
    } else if ((part = getHpartData(word)) != NULL) {
        zo_syslog(LOG_DEBUG3, "expandGrp: word <%s> is a PARTITION", word);
    }
    if (grp == NULL && part == NULL)
        return pushWord(list, strdup(word));
    const void *self = grp != NULL ? (const void *)grp : (const void *)part;
    // A group met again on its own path adds nothing, and true lets the caller carry on with its
    // next word.
    for (const void *seen : path)
        if (seen == self)
            return true;
    if (grp != NULL && type != USER_GRP)
        refreshPatternGroup(grp);
    const char *text = grp != NULL ? grp->memberList : part->hostList;
    if (text == NULL)
        return true;
    if (strcmp(text, "all") == 0) {
        setAll(list);
        return false;
    }
    path.push_back(self);
    char buf[WORD_BUF_LEN];
    char *cursor = (char *)text;
    bool more = true;
    while (more && !list.failed && getNextWord_r(&cursor, buf, sizeof(buf)) != NULL) {
        // The lookup is made here first so that plain words, the common case, go straight to list
        // without a temporary one.
        bool nested = type == USER_GRP ? getUGrpData(buf) != NULL
                                       : (getHGrpData(buf) != NULL || getHpartData(buf) != NULL);
        if (!nested) {
            pushWord(list, strdup(buf));
            continue;
        }
        wordList sub;
        more = expandInto(buf, type, sub, path);
        if (sub.failed) {
            // A failure below ends the loop here too, and so unwinds all levels up to expandGrp.
            list.failed = true;
        } else if (sub.count > 0 && strcmp(sub.words[0], "all") == 0) {
            // The "all" of a nested group swallows the outer result as well; more = false stops
            // the reading and passes the news upwards.
            setAll(list);
            more = false;
        } else {
            // The strings move to list without being copied, so sub must not free them afterwards.
            for (int i = 0; i < sub.count; i++) {
                if (!pushWord(list, sub.words[i])) {
                    // pushWord has already freed word i and the earlier ones belong to list, which
                    // leaves those after i to free.
                    for (int j = i + 1; j < sub.count; j++)
                        free(sub.words[j]);
                    break;
                }
            }
            free(sub.words);
            // Resetting sub makes the releaseWords below a no-op; otherwise it would free the
            // moved strings again.
            sub = wordList();
        }
        releaseWords(sub);
    }
    path.pop_back();
    return more;
}

}  // namespace

int isInGrp(const char *word, struct groupInfoEnt *grp, int type, int allSwitch)
{
    std::vector<const struct groupInfoEnt *> path;
    return isInGrpPath(word, grp, type, allSwitch, path);
}

// Returns an array that the caller owns, or NULL for a missing argument, a group without a list,
// an empty partition or lack of memory. *count is written on success alone, so callers preset it.
// With *count at 0 the array still has to be released with free, as freeSA skips it.
char **expandGrp(const char *word, int *count, int type)
{
    if (word == NULL || count == NULL)
        return NULL;
    struct groupInfoEnt *grp = type == USER_GRP ? getUGrpData(word) : getHGrpData(word);
    struct hostPartInfoEnt *part = grp == NULL && type != USER_GRP ? getHpartData(word) : NULL;
    // Must come before memberList is read, since the hook may change it. The call in expandInto
    // then finds the name already entered.
    if (grp != NULL && type != USER_GRP)
        refreshPatternGroup(grp);
    const char *text = grp != NULL ? grp->memberList : part != NULL ? part->hostList : word;
    if ((grp != NULL && text == NULL) || (part != NULL && (text == NULL || text[0] == '\0')))
        return NULL;
    wordList list;
    std::vector<const void *> path;
    expandInto(word, type, list, path);
    if (list.failed) {
        releaseWords(list);
        return NULL;
    }
    // An empty result still gets an array, so that NULL keeps meaning that there is nothing to
    // return or no memory.
    if (list.words == NULL && (list.words = (char **)calloc(1, sizeof(char *))) == NULL) {
        confNoMemory_("expandGrp", "malloc", sizeof(char *));
        return NULL;
    }
    *count = list.count;
    return list.words;
}

// Configured groups are tried first; a name not among them may still be a Unix group.
int isUGrp(const char *name)
{
    if (name == NULL || name[0] == '\0')
        return 0;
    if (getUGrpData(name) != NULL)
        return 1;
    return LiC_isANewUnixusergroup(name) != NULL ? 1 : 0;
}

int isInHGrp(const char *host, const char *group)
{
    if (host == NULL || group == NULL)
        return 0;
    int count = 0;
    char **members = expandGrp(group, &count, HOST_GRP);
    int found = 0;
    for (int i = 0; members != NULL && i < count && !found; i++)
        found = sameHost_(members[i], host) ? 1 : 0;
    freeSA(members, count);
    if (count == 0)
        free(members);
    return found;
}

// Only words with a leading '~' can exclude. For "~hg1 hostB", hostA is excluded if hg1 contains
// it, while hostB has no effect. Patterns are skipped.
int excludeByConf(const char *hostList, const char *host)
{
    if (hostList == NULL || host == NULL)
        return 0;
    hostList += strspn(hostList, " \t\n");
    if (hostList[0] == '\0')
        return 0;
    char **words = NULL;
    int count = Str2ArrayList(hostList, &words);
    int excluded = 0;
    for (int i = 0; i < count && !excluded; i++) {
        const char *word = words[i];
        if (word[0] != '~' || isRegExp(word))
            continue;
        const char *name = word + 1;
        // A name that is a group or partition is not compared with sameHost_; the host is looked
        // for among its expanded members instead.
        bool isGroup = getHGrpData(name) != NULL || getHpartData(name) != NULL;
        if (strcmp(name, host) == 0 || (!isGroup && sameHost_(name, host)) ||
            (isGroup && isInHGrp(host, name)))
            excluded = 1;
    }
    freeSA(words, count);
    return excluded;
}

// Turns a configuration value into a set of words and passes it to addMember. Returns -1 for lack
// of memory alone; refused members still give 0.
int handleMemberAdd(struct groupInfoEnt *grp, char *value, const char *fname, int *lineNum,
                    int type, int options, int allRemote, int exclusion)
{
    if (grp == NULL || value == NULL)
        return 0;
    hTab members;
    // A table serves as the set, so a word repeated in value reaches addMember once.
    h_initTab_(&members, MEMBER_SET_SLOTS);
    bool noTilde = strchr(value, '~') == NULL;
    // For users "all" wins whatever else is listed. For hosts a '~' anywhere in value prevents
    // that: "all ~h1" is taken word by word so that the exclusion is kept.
    bool allMembers = searchAll(value) && (type == USER_GRP || (type == HOST_GRP && noTilde));
    bool allHosts = !allMembers && searchAsterik(value) && noTilde;
    if (!allMembers && !allHosts && !allRemote && exclusion != -3) {
        char buf[WORD_BUF_LEN];
        char *cursor = value;
        while (getNextWord_r(&cursor, buf, sizeof(buf)) != NULL) {
            // Patterns do not become members here, nor do user names too long for the name buffers
            // of addMember.
            if (isRegExp(buf) || (type == USER_GRP && strlen(buf) > MAX_GROUP_NAME_LEN))
                continue;
            h_addEnt_(&members, buf, NULL);
        }
    }
    if (allMembers || allHosts) {
        free(grp->origMemberList);
        // origMemberList keeps the form that was written, "*" or "all", while the member is "all"
        // in both cases.
        grp->origMemberList = putstr_(allMembers ? "all " : "* ");
        if (searchAllRemote(value)) {
            rsprintfcat(&grp->origMemberList, "allremote ");
            h_addEnt_(&members, "allremote", NULL);
        }
        h_addEnt_(&members, "all", NULL);
    }
    if (allRemote) {
        free(grp->origMemberList);
        grp->origMemberList = putstr_("allremote ");
        h_addEnt_(&members, "allremote", NULL);
    }
    int result = 0;
    if (!h_TabEmpty_(&members) &&
        !addMember(grp, &members, type, fname, lineNum != NULL ? *lineNum : 0, "", options, 1,
                   &grp->origMemberList) &&
        zukerrno == ZUKE_NO_MEM)
        result = -1;
    h_freeTab_(&members, HTAB_KEEP_DATA);
    return result;
}

namespace {

// A member naming the group being read is refused, for both kinds alike.
bool isSelf(struct groupInfoEnt *grp, struct groupInfoEnt *known, const char *name, const char *fname,
            int lineNum)
{
    // grp is not NULL here, so an unknown name, for which known is NULL, passes.
    if (known != grp)
        return false;
    zo_syslog(LOG_ERR, "%s: File %s at line %d: Recursive member in Unix group <%s>; ignored", "addMember",
              fname, lineNum, name);
    zukerrno = ZUKE_CONF_WARNING;
    return true;
}

// The checks of a user-group word; true when it is accepted.
bool userWordAccepted(struct groupInfoEnt *grp, const char *name, const char *fname, int lineNum,
                      const char *suffix, int options)
{
    static const char fn[] = "addMember";
    struct groupInfoEnt *known = getUGrpData(name);
    if (isSelf(grp, known, name, fname, lineNum))
        return false;
    // A configured group or an existing user needs no further check; the test for an empty name
    // avoids a pointless user lookup.
    if (known != NULL || (name[0] != '\0' && getpwzoruserEnh(name) != NULL))
        return true;
    char unixName[MAX_GROUP_NAME_LEN + 1];
    sstrncpy(unixName, name, sizeof(unixName));
    size_t len = strlen(unixName);
    // A trailing '/' is dropped for the Unix lookup, so "staff/" is looked up as "staff"; name
    // itself keeps the slash.
    if (len > 1 && unixName[len - 1] == '/')
        unixName[len - 1] = '\0';
    struct group *unixGrp = mygetgrnam(unixName);
    if (unixGrp == NULL) {
        if (grp->group != NULL)
            zo_syslog(LOG_WARNING,
                      "%s: File %s%s at line %d: Unknown user <%s> in group <%s>; Maybe a windows user "
                      "or of another domain.",
                      fn, fname, suffix, lineNum, name, grp->group);
        else
            zo_syslog(LOG_WARNING,
                      "%s: File %s%s at line %d: Unknown user or group <%s>; Maybe a windows user or of "
                      "another domain.",
                      fn, fname, suffix, lineNum, name);
        zukerrno = ZUKE_CONF_WARNING;
        // An unknown name is kept with a warning, as it may belong to a user this host cannot look
        // up.
        return true;
    }
    if (!(options & RDOPT_UNIX_GROUPS))
        return true;
    int before = zukerrno;
    // Cleared so that the value after addUnixGrp comes from that call and can tell lack of memory
    // from a group without valid users. Success restores the earlier value.
    zukerrno = ZUKE_NO_ERROR;
    if (addUnixGrp(unixGrp, name, fname, lineNum, suffix, 1) != NULL) {
        zukerrno = before;
        return true;
    }
    if (zukerrno != ZUKE_NO_MEM) {
        zo_syslog(LOG_WARNING, "%s: File %s at line %d: No valid users defined in Unix group <%s>; ignored",
                  fn, fname, lineNum, name);
        zukerrno = ZUKE_CONF_WARNING;
    }
    return false;
}

// The checks of a host-group word; true when it is accepted. *isPart is
// set for a host-partition name.
bool hostWordAccepted(struct groupInfoEnt *grp, const char *name, const char *fname, int lineNum,
                      const char *suffix, int options, bool *isPart)
{
    static const char fn[] = "addMember";
    struct groupInfoEnt *known = getHGrpData(name);
    if (isSelf(grp, known, name, fname, lineNum))
        return false;
    if (known != NULL)
        return true;
    // With partitions configured, a word that is not a host group is accepted without any host
    // lookup. *isPart also makes addMember skip its duplicate check.
    if (numofhparts > 0) {
        *isPart = getHpartData(name) != NULL;
        return true;
    }
    // These forms do not name one local host, or the caller asked for no checking, so the name
    // lookup below is bypassed.
    if ((strchr(name, '@') != NULL && (options & RDOPT_COMPUTE_UNIT)) || hasClusterName(name) ||
        isRegExp(name) || (options & RDOPT_HOSTS_AS_IS))
        return true;
    char shortName[MAX_GROUP_NAME_LEN + 1];
    sstrncpy(shortName, name, sizeof(shortName));
    char official[OFFICIAL_NAME_LEN];
    if (ns_getHostNameByName_(shortName, official, sizeof(official)) == NULL) {
        zo_syslog(LOG_ERR, "%s: File %s%s at line %d: Bad host/group name <%s> in group <%s>; entry <%s> ignored",
                  fn, fname, suffix, lineNum, name, grp->group != NULL ? grp->group : "", name);
        zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    // The official name serves for the checks from here on; what addMember stores is still the
    // word as written. With no hosts known yet, this check is left out.
    if (numofhosts > 0 && getHostData(official) == NULL) {
        zo_syslog(LOG_ERR, "%s: File %s%s at line %d: Host <%s> is not used by the batch system; ignored", fn, fname,
                  suffix, lineNum, official);
        zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    if (isServerHost(official) == 1)
        return check_if_member_is_a_jobvm(grp, official, fname, lineNum, options, 0) != 1;
    // The host is refused either way; the message is left out for groups that have patterns.
    if (!(grp->options & GRP_HAS_PATTERN)) {
        zo_syslog(LOG_ERR, "%s: File %s%s at line %d: Host <%s> is not a static server; ignored", fn,
                  fname, suffix, lineNum, official);
        zukerrno = ZUKE_CONF_WARNING;
    }
    return false;
}

}  // namespace

// Checks the words of members and appends the accepted ones to grp->memberList. Returns 0 for
// missing arguments or lack of memory, and words appended before a failure stay. Refused words do
// not change the result of 1; they show in the log and mostly in zukerrno.
int addMember(struct groupInfoEnt *grp, hTab *members, int type, const char *fname, int lineNum,
              const char *suffix, int options, int allSwitch, char **origMemberList)
{
    static const char fn[] = "addMember";
    if (grp == NULL || members == NULL)
        return 0;
    if (fname == NULL)
        fname = "";
    if (suffix == NULL)
        suffix = "";
    char **tokens = NULL;
    int numTokens = 0;
    if (origMemberList != NULL && *origMemberList != NULL && (*origMemberList)[0] != '\0') {
        int saved = zukerrno;
        numTokens = Str2ArrayList(*origMemberList, &tokens);
        if (tokens == NULL && zukerrno == ZUKE_NO_MEM) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "Str2ArrayList",
                      (int)strlen(*origMemberList) + 1);
            return 0;
        }
        zukerrno = saved;
    }

    // The pointers borrow the keys of members, so that table must stay unchanged until the loop
    // below ends.
    std::vector<const char *> words;
    int allAt = -1, allRemoteAt = -1;
    hTabIter iter;
    for (hEnt *ent = h_firstEnt_(members, &iter); ent != NULL; ent = h_nextEnt_(&iter)) {
        if (strcmp(ent->key, "all") == 0)
            allAt = (int)words.size();
        else if (strcmp(ent->key, "allremote") == 0)
            allRemoteAt = (int)words.size();
        words.push_back(ent->key);
    }
    // "allremote" always goes first of the two.
    if (allAt >= 0 && allRemoteAt > allAt) {
        // The order matters with allSwitch set to 1: if "all" went in first, isInGrp2 would find
        // memberList equal to "all" and take "allremote" for a duplicate.
        words[allAt] = "allremote";
        words[allRemoteAt] = "all";
    }

    int result = 1;
    for (const char *word : words) {
        char written[MAX_GROUP_NAME_LEN + 1];
        sstrncpy(written, word, sizeof(written));
        // With RDOPT_KEEP_TILDE, "~u1" is checked as "u1" but stored as "~u1".
        const char *lookup = (options & RDOPT_KEEP_TILDE) && word[0] == '~' ? word + 1 : word;
        char *name = strdup(lookup);
        if (name == NULL) {
            confNoMemory_(fn, "malloc", strlen(lookup) + 1);
            result = 0;
            break;
        }
        bool isPart = false;
        bool accepted = true;
        // Options of 0 turn the name checks off; "all" and the words of a host partition are not
        // checked either.
        if (options != 0 && strcmp(name, "all") != 0) {
            if (type == USER_GRP)
                accepted = userWordAccepted(grp, name, fname, lineNum, suffix, options);
            else if (type != HOST_PART)
                accepted = hostWordAccepted(grp, name, fname, lineNum, suffix, options, &isPart);
        }
        const char *kept = (options & RDOPT_KEEP_TILDE) ? written : name;
        // Duplicates are dropped silently. Partition names, hosts taken as they are, and user
        // groups while getZorGroupEnh() is nonzero skip this test.
        if (accepted && !isPart && !(options & RDOPT_HOSTS_AS_IS) &&
            !(type == USER_GRP && getZorGroupEnh()) && isInGrp2(kept, grp, type, allSwitch) != 0)
            accepted = false;
        // The compute unit check needs both the read option and the flag of the group, and names
        // containing '@' are exempt.
        if (accepted && (options & RDOPT_COMPUTE_UNIT) && (grp->options & GRP_COMPUTE_UNIT) &&
            strchr(name, '@') == NULL && checkCU_member(grp, name, fname, lineNum, options, 1) == 0)
            accepted = false;
        if (!accepted) {
            free(name);
            continue;
        }
        if (grp->memberList == NULL) {
            if ((grp->memberList = strdup(kept)) == NULL) {
                confNoMemory_(fn, "malloc", strlen(kept) + 1);
                int at = isTokenMatch(tokens, numTokens, kept, 0);
                if (at >= 0) {
                    free(tokens[at]);
                    tokens[at] = NULL;
                }
                if (origMemberList != NULL)
                    ArrayList2Str(origMemberList, tokens, numTokens);
                free(name);
                freeSA(tokens, numTokens);
                return 0;
            }
        } else {
            // The 2 is for the separating blank and the closing NUL: "u1 u2" plus "u3" needs 5 + 2
            // + 2 = 9 bytes.
            size_t size = strlen(grp->memberList) + strlen(kept) + 2;
            char *grown = (char *)myrealloc(grp->memberList, size);
            if (grown == NULL) {
                confNoMemory_(fn, "myrealloc", size);
                free(name);
                result = 0;
                break;
            }
            grp->memberList = grown;
            strcat(grp->memberList, " ");
            strcat(grp->memberList, kept);
        }
        free(name);
    }
    // Writes the original list back in its regular form, one blank after each token; user groups
    // keep theirs untouched.
    if (result && (type == HOST_GRP || type == HOST_PART) && tokens != NULL && origMemberList != NULL)
        ArrayList2Str(origMemberList, tokens, numTokens);
    freeSA(tokens, numTokens);
    return result;
}

namespace {

// Tells whether uGroupDataTab is set up, which can happen in addGroupInfo before any temporary
// table exists.
bool groupDataCreated;

// The host-group member table holds one entry per member word of a read,
// thousands on a large cluster. Its entries, keys and slot arrays come from
// blocks that only grow and go back together with the table, so that
// neither an add nor the release walks a heap block of its own per member.
// As with the working host records, a read leaves the next one a block
// that holds what it took: the block itself when it was the only one and
// at least half full, else its size.
struct memberBlock {
    // Blocks form a chain from the newest back to the first; used and cap count the bytes after
    // this header.
    struct memberBlock *prev;
    size_t used, cap;
};
constexpr size_t FIRST_MEMBER_BLOCK = 16384;
constexpr size_t MEMBER_ALIGN = alignof(hEnt);
struct memberBlock *lastMemberBlock;
size_t nextMemberBlock = FIRST_MEMBER_BLOCK;

// Hands out the next piece of the newest block and opens a new block when that one is too full;
// the rest of the old block stays unused. Returns NULL when malloc fails.
void *memberAlloc(size_t bytes)
{
    // Rounds up to a multiple of the alignment, so the next piece starts aligned too: with an
    // alignment of 8, 13 bytes take 16.
    bytes = (bytes + MEMBER_ALIGN - 1) & ~(MEMBER_ALIGN - 1);
    struct memberBlock *b = lastMemberBlock;
    if (b == NULL || b->cap - b->used < bytes) {
        // Each further block doubles the last, 16384 then 32768, unless a single request needs
        // more.
        size_t cap = b == NULL ? nextMemberBlock : b->cap * 2;
        if (cap < bytes)
            cap = bytes;
        if (cap > SIZE_MAX - sizeof(*b) ||
            (b = (struct memberBlock *)malloc(sizeof(*b) + cap)) == NULL)
            return NULL;
        *b = {lastMemberBlock, 0, cap};
        lastMemberBlock = b;
    }
    void *p = (char *)(b + 1) + b->used;
    b->used += bytes;
    return p;
}

void *memberCalloc(size_t n, size_t size)
{
    if (size != 0 && n > SIZE_MAX / size)
        return NULL;
    void *p = memberAlloc(n * size);
    // A block kept from an earlier read still holds old bytes, so zeroing is needed here.
    if (p != NULL)
        memset(p, 0, n * size);
    return p;
}

char *memberStrdup(const char *s)
{
    size_t bytes = strlen(s) + 1;
    char *p = (char *)memberAlloc(bytes);
    if (p != NULL)
        memcpy(p, s, bytes);
    return p;
}

// A block goes back only with all the others.
void memberFree(void *)
{
}

void initMemberTab(hTab *tab)
{
    // The blocks are shared through lastMemberBlock, so one such table can live at a time:
    // releasing it takes the storage of any other.
    h_initTab2_(tab, TMP_TABLE_SLOTS, memberCalloc, memberAlloc, memberFree, memberStrdup);
}

void releaseMemberTab(hTab *tab)
{
    struct memberBlock *b = lastMemberBlock;
    // A lone block of 16384 with 10000 bytes used is kept and refilled from the start, as 10000 is
    // at least 8192.
    if (b != NULL && b->prev == NULL && b->used > 0 && b->used >= b->cap / 2) {
        b->used = 0;
    } else {
        // Otherwise the next first block is sized from what was used: blocks with 16000 and 20000
        // bytes taken give 16384 + 36000 = 52384.
        size_t total = FIRST_MEMBER_BLOCK;
        while (b != NULL) {
            struct memberBlock *prev = b->prev;
            total += b->used;
            free(b);
            b = prev;
        }
        lastMemberBlock = NULL;
        nextMemberBlock = total;
    }
    // The slots lay in the blocks, so the pointer is dropped and not freed. The table needs
    // initMemberTab before its next use.
    tab->slots = NULL;
    tab->numEnts = 0;
    tab->size = 0;
}

void freeGroupData(void *data)
{
    freeUserInfo_((struct userInfoEnt *)data);
}

bool groupLimitTrace(void)
{
    return logclassArray != NULL &&
           (logclassArray[0] == '1' || logclassArray[LC2_JLIMIT] == '1' || logclassArray[LC2_LIVECONF] == '1');
}

}  // namespace

void zuk_initUserHostTmpTbls(int freeGroupLimits)
{
    // A second call while the tables live changes nothing, and freeGroupLimits is then ignored as
    // well.
    if (validUserHostCacheTab)
        return;
    for (hTab *tab : {&userInfoTab, &uAllMemberTab, &hostNameTab, &hGroupInfoTab})
        h_initTab_(tab, TMP_TABLE_SLOTS);
    initMemberTab(&hAllMemberTab);
    // the limit records of an earlier read stay unless the caller drops them
    if (freeGroupLimits && groupDataCreated) {
        h_freeTab_(&uGroupDataTab, freeGroupData);
        groupDataCreated = false;
    }
    // Setting the table up again while it holds records would lose them, so this is done just when
    // there is none.
    if (!groupDataCreated)
        h_initTab_(&uGroupDataTab, TMP_TABLE_SLOTS);
    groupDataCreated = true;
    validUserHostCacheTab = 1;
    h_initTab_(&hGroupExpandResultTab, TMP_TABLE_SLOTS);
}

// Ends the life of the temporary tables; uGroupDataTab is left alone so that the limits stay
// available.
void zuk_freeUserHostTmpTbls(void)
{
    if (!validUserHostCacheTab)
        return;
    h_freeTab_(&userInfoTab, HTAB_KEEP_DATA);
    // The entries point at records that hostgroups still holds, so the index goes and its data
    // stays.
    h_freeTab_(&hGroupInfoTab, HTAB_KEEP_DATA);
    for (hTab *tab : {&uAllMemberTab, &hostNameTab, &hGroupExpandResultTab})
        h_freeTab_(tab, NULL);
    releaseMemberTab(&hAllMemberTab);
    validUserHostCacheTab = 0;
}

// Stores the limits of one user group. A second call for the same group overwrites the values in
// the existing record.
void addGroupInfo(const char *group, int maxJobs, float jobsPerProcessor, int maxPendJobs, int maxPendSlots,
                  int priority)
{
    static const char fn[] = "addGroupInfo";
    if (group == NULL)
        return;
    if (groupLimitTrace())
        zo_syslog(LOG_DEBUG2,
                  "%s: Keep record for user group %s maxJobs=%d pJobLimit=%f maxPendJobs=%d maxPendSlots=%d "
                  "priority=%d",
                  fn, group, maxJobs, jobsPerProcessor, maxPendJobs, maxPendSlots, priority);
    if (!groupDataCreated) {
        h_initTab_(&uGroupDataTab, TMP_TABLE_SLOTS);
        groupDataCreated = true;
    }
    hEnt *ent = h_getEnt_(&uGroupDataTab, group);
    struct userInfoEnt *rec = ent != NULL ? (struct userInfoEnt *)ent->data : NULL;
    if (rec == NULL) {
        rec = (struct userInfoEnt *)calloc(1, sizeof(*rec));
        // The table entry is made last, so a failed allocation leaves no new entry without a
        // record.
        if (rec == NULL || (rec->userName = strdup(group)) == NULL ||
            (ent == NULL && (ent = h_addEnt_(&uGroupDataTab, group, NULL)) == NULL)) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "calloc", (int)sizeof(*rec));
            if (rec != NULL)
                freeUserInfo_(rec);
            return;
        }
        ent->data = rec;
    }
    rec->maxJobs = maxJobs;
    rec->jobsPerProcessor = jobsPerProcessor;
    rec->maxPendJobs = maxPendJobs;
    rec->maxPendSlots = maxPendSlots;
    rec->priority = priority;
}
