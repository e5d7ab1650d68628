// Name lists of the queue file and of host partitions: USERS, FWD_USERS
// and HOSTS checked word by word against the tables the readers built, the
// first-execution-host mark, and the USE_PAM_CREDS value.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "lib.conf.h"
#include "lib.host.h"
#include "lib.table.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

namespace {

// Turns the raw text of a user or host list into a checked string that the caller must free, or
// NULL when nothing usable remains. parseGroups is the centre: it splits the list, tests the words
// for the given kind, gathers the accepted names in a hash table and has addMember build the
// member list from them. For queue hosts it also collects the words as written, and sends names
// without a preference suffix through parseQFirstHost. parseUConfig sits above it and uses
// extractUserList to split a user list at its first tilde. The tests read the global host, group
// and partition tables, so their outcome depends on what is loaded by then. zukerrno tells a
// warning from a memory failure.
const char parseGroupsFn[] = "parseGroups";
constexpr size_t WORD_BUF = 256;
constexpr int MEMBER_SLOTS = 16;
constexpr int QUEUE_HOSTS_BUF = 512;
constexpr int OPT_REFUSE_REMOTE = 0x4000;
const char hostsWhere[] = "in queue's HOSTS list";

// Callers may pass no saved string at all, as parseUConfig does, so both pointer levels are tested
// before the token is removed.
void takeOut(char **saved, const char *name)
{
    if (saved != NULL && *saved != NULL)
        removeTokenFromString(saved, name, 0);
}

// The preference suffix of a queue host word: false when the word is
// refused; otherwise *cut is where the name ends.
bool preferenceCut(const char *name, size_t *cut)
{
    size_t len = strlen(name);
    *cut = len;
    // Short form, one digit after one plus: "hostA+2" has length 7 and is cut at 5. "hostA++2" is
    // refused here and does not reach the looser scan below.
    if (len >= 3 && isdigit((unsigned char)name[len - 1]) && name[len - 2] == '+') {
        if (name[len - 3] == '+')
            return false;
        *cut = len - 2;
        return true;
    }
    // The search starts at the second character, so a leading plus counts as part of the name. An
    // empty word stays at its terminator.
    const char *plus = strchr(name + (len > 0 ? 1 : 0), '+');
    if (len > 0 && plus != NULL) {
        // Accepts a run of pluses, then digits, then the end of the word: "hostA+12" and "hostA+"
        // are both cut at 5, while "hostA+x" stops at the x and is refused.
        const char *p = plus;
        while (*p == '+')
            p++;
        while (isdigit((unsigned char)*p))
            p++;
        if (*p != '\0')
            return false;
        *cut = (size_t)(plus - name);
    }
    return true;
}

bool isHostPart(const char *name)
{
    for (int i = 0; hostparts != NULL && i < numofhparts; i++)
        if (strcmp(hostparts[i].partName, name) == 0)
            return true;
    return false;
}

// True only when "all" is the group's whole member list. Trailing blanks are trimmed first, so
// "all " matches but "all hostB" does not.
bool groupOfAll(const char *name)
{
    struct groupInfoEnt *g = getHGrpData(name);
    if (g == NULL || g->memberList == NULL)
        return false;
    std::string m(g->memberList);
    while (!m.empty() && m.back() == ' ')
        m.pop_back();
    return m == "all";
}

}  // namespace

// Returns 0 when the word may stay in the list, whether or not it carries the mark, and 1 when it
// was refused. On 1 the word has already been freed, so it must come from malloc and the caller
// must not touch it again; on 0 the caller still owns it.
int parseQFirstHost(char *word, int *firstHost, const char *caller, int *lineNum, const char *fname,
                    const char *section)
{
    int maybeGroup = 1;
    if (!chkFirstHost(word, &maybeGroup))
        return 0;
    // chkFirstHost cleared the flag, so the word needs no group tests and is accepted as first
    // host at once.
    if (!maybeGroup) {
        *firstHost = 1;
        return 0;
    }
    int line = lineNum != NULL ? *lineNum : 0;
    int count = 0;
    char **members = NULL;
    // Starts out as refused, so the branches below that only log need not set it; just the host
    // group branch can clear it.
    bool refused = true;
    if (strcmp(word, "others") == 0) {
        zo_syslog(LOG_ERR, "%s: File %s%s at line %d : \"others\" specified as first execution host; ignored.",
                  caller, fname, section, line);
    } else if (strcmp(word, "all") == 0) {
        zo_syslog(LOG_ERR, "%s: File %s%s at line %d : \"all\" specified as first execution host; ignored.", caller,
                  fname, section, line);
    } else if (isHostPart(word)) {
        zo_syslog(LOG_ERR,
                  "%s: File %s%s at line %d : host partition <%s> specified as first execution host; ignored.",
                  caller, fname, section, line, word);
    } else if (getHGrpData(word) == NULL ||
               (members = expandGrp(word, &count, HOST_GRP)) == NULL || count < 1) {
        zo_syslog(LOG_ERR,
                  "%s: File %s%s at line %d : Invalid first execution host <%s>, not a valid host name; ignored.",
                  caller, fname, section, line, word);
    } else {
        refused = false;
        // One member named "all" or "allremote" is enough to refuse the group, even when it also
        // lists real hosts.
        for (int i = 0; i < count; i++)
            if (strcmp(members[i], "all") == 0 || strcmp(members[i], "allremote") == 0)
                refused = true;
        if (refused)
            zo_syslog(LOG_ERR,
                      "%s: File %s%s at line %d : host group <%s> with only \"all\" or \"allremote\" specified as "
                      "first execution host; ignored.",
                      caller, fname, section, line, word);
    }
    freeSA(members, count);
    if (count < 1)
        free(members);
    if (!refused) {
        *firstHost = 1;
        return 0;
    }
    zukerrno = ZUKE_CONF_WARNING;
    free(word);
    return 1;
}

// Checks one list and returns a malloc'd string, or NULL when nothing was kept or memory ran out.
// The kind selects the tests: HOST_GRP means a queue's HOSTS list, HOST_PART a partition's hosts,
// and other kinds take the user path. When saved is given, some of the refused names are also
// removed from that string.
char *parseGroups(const char *list, const char *fname, int *lineNum, const char *section, int kind, int options,
                  char **saved)
{
    if (list == NULL)
        return NULL;
    if (fname == NULL)
        fname = "";
    if (section == NULL)
        section = "";
    int line = lineNum != NULL ? *lineNum : 0;
    // The group table limit applies to user lists too, so a full table makes the whole list fail
    // before a word is read.
    if (kind == USER_GRP && numofugroups >= MAX_GROUPS) {
        zo_syslog(LOG_ERR,
                  "%s: File %s%s at line %d: number of %s group <%d> is equal to or greater than MAX_GROUPS <%d>; "
                  "ignored the group <%s>",
                  parseGroupsFn, fname, section, line, "user", numofugroups, MAX_GROUPS, list);
        return NULL;
    }
    bool queueHosts = kind == HOST_GRP;
    bool tilde = (options & RDOPT_KEEP_TILDE) != 0;
    hTab members;
    h_initTab_(&members, MEMBER_SLOTS);
    struct groupInfoEnt grp;
    initGroupInfo(&grp);
    char *buffer = NULL;
    int bufSize = 0;
    // Queue hosts need this second text because the hash table holds bare names, while the result
    // must keep suffixes such as the "+2" of "hostA+2".
    if (queueHosts) {
        if ((buffer = (char *)malloc(QUEUE_HOSTS_BUF)) == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", parseGroupsFn, "malloc", QUEUE_HOSTS_BUF);
            zukerrno = ZUKE_NO_MEM;
            h_freeTab_(&members, HTAB_KEEP_DATA);
            return NULL;
        }
        buffer[0] = '\0';
        bufSize = QUEUE_HOSTS_BUF;
    }
    bool noneSeen = false;
    int othersSeen = 0;
    int firstHost = 0;
    bool failed = false;
    // getNextWord_ moves a writable cursor through the text, so it works on a copy and the
    // caller's list is left as it was.
    std::string copy(list);
    char *cursor = copy.data();
    char *word;
    auto refuse = [&](const char *format, const char *name) {
        zo_syslog(LOG_ERR, format, parseGroupsFn, fname, section, line, name);
        zukerrno = ZUKE_CONF_WARNING;
    };
    while (!failed && (word = getNextWord_(&cursor)) != NULL) {
        // Two forms of the word are carried along: checked, without the tilde, is what the lookups
        // use, and written keeps the tilde for the hash table entry.
        std::string checked = tilde && word[0] == '~' ? word + 1 : word;
        std::string written = word;
        if (!queueHosts && checked.size() >= WORD_BUF) {
            zo_syslog(LOG_ERR, "%s: File %s%s at line %d: Name <%.*s...> is longer than %d characters; ignored", parseGroupsFn,
                      fname, section, line, 32, checked.c_str(), (int)WORD_BUF - 1);
            zukerrno = ZUKE_CONF_WARNING;
            takeOut(saved, word);
            continue;
        }
        // Queue hosts are stricter on length than the other kinds: a name of 255 characters or
        // more fails the whole list, where the others skip only the word, from 256 up.
        if (queueHosts) {
            if (checked.size() >= WORD_BUF - 1) {
                zukerrno = ZUKE_BAD_HOST;
                zuk_perror(checked.c_str());
                failed = true;
                break;
            }
            size_t cut;
            if (!preferenceCut(checked.c_str(), &cut)) {
                refuse("%s: File %s%s at line %d: Host <%s> is specified with bad host preference expression; "
                       "ignored",
                       checked.c_str());
                continue;
            }
            // Only a word without a suffix can be tested as first execution host. A word such as
            // "hostA+2" takes the other branch and is simply trimmed to "hostA".
            if (cut == checked.size() && (checked.empty() || checked.find('+') == std::string::npos ||
                                          checked.find('+') == 0)) {
                // parseQFirstHost frees its word when it refuses it, so it gets a heap copy of its
                // own. That is why the continue below has no free, while the accepted path copies
                // the text back, with any change made to it, and then frees it.
                char *heap = strdup(checked.c_str());
                if (heap == NULL) {
                    zukerrno = ZUKE_NO_MEM;
                    failed = true;
                    break;
                }
                if (parseQFirstHost(heap, &firstHost, parseGroupsFn, lineNum, fname, section))
                    continue;
                checked = heap;
                free(heap);
            } else {
                checked.resize(cut);
            }
            // The tilde form has to lose its suffix as well, so "~hostA+2" becomes "~hostA" and
            // can be used as the table entry further down.
            if (tilde) {
                size_t wcut;
                if (!preferenceCut(written.c_str(), &wcut))
                    continue;
                written.resize(wcut);
            }
            // Only noted here. The remaining words are still checked, but at the end "none" wins
            // over them and becomes the whole result.
            if (checked == "none") {
                noneSeen = true;
                continue;
            }
            // "others" goes into the text buffer but not into the hash table, since it names no
            // host or group that addMember could look at. Only the first one is kept, and it is
            // taken out of saved either way.
            if (checked == "others") {
                if (othersSeen) {
                    zo_syslog(LOG_ERR,
                              "%s: File %s%s at line %d: More than one <others> or host group with <all> as its "
                              "member specified; <%s> is ignored",
                              parseGroupsFn, fname, section, line, word);
                } else {
                    if (putIntoList(&buffer, &bufSize, word, hostsWhere) == NULL) {
                        failed = true;
                        break;
                    }
                    othersSeen = 1;
                }
                takeOut(saved, word);
                continue;
            }
        }
        const char *name = checked.c_str();
        // Partitions must not share hosts. The first partition has nothing to collide with; after
        // that, a group consisting of "all" would overlap by definition and is refused without
        // comparing.
        if (kind == HOST_PART && numofhparts > 0) {
            if (groupOfAll(name)) {
                refuse("%s: File %s%s at line %d: Some hosts of host group <%s> is defined in more than one host "
                       "partition; ignoring second definition",
                       name);
                continue;
            }
            bool overlap = false;
            for (int i = 0; i < numofhparts && !overlap; i++)
                overlap = isInHpart(name, &hostparts[i]) != 0;
            // isInHpart reports only membership, so a memory failure inside it is read from
            // zukerrno, and this has to come before the overlap result is trusted.
            if (zukerrno == ZUKE_NO_MEM) {
                failed = true;
                break;
            }
            if (overlap) {
                refuse("%s: File %s%s at line %d: Host /Host group <%s> is defined in more than one host partition; "
                       "ignoring second definition",
                       name);
                continue;
            }
        }
        if (kind == HOST_GRP || kind == HOST_PART) {
            // A name with an at sign is not looked up as a host; it goes on to the group,
            // partition and cluster tests instead.
            if (strchr(name, '@') == NULL && isHostName(name)) {
                char official[OFFICIAL_NAME_LEN];
                if (ns_getHostNameByName_(name, official, sizeof(official)) == NULL) {
                    refuse("%s: File %s%s at line %d: Host name <%s> cannot be found; ignored", name);
                    takeOut(saved, name);
                    continue;
                }
                // Membership is tested only once hosts are loaded, under both the official name
                // and the name as given, so an entry stored under either one is found.
                if (numofhosts > 0 && getHostData(official) == NULL && getHostData(name) == NULL) {
                    refuse("%s: File %s%s at line %d: Host <%s> is not used by the batch system; ignored", name);
                    takeOut(saved, name);
                    continue;
                }
                int server = isServerHost(name);
                // Only the value 1 keeps the host. The value 2 is logged as a host that is not
                // static; other values drop the name without a message.
                if (server != 1) {
                    if (server == 2)
                        refuse("%s: File %s%s at line %d: Host <%s> is not a static server; ignored", name);
                    takeOut(saved, name);
                    continue;
                }
            } else if (getHGrpData(name) == NULL && getHpartData(name) == NULL && strcmp(name, "all") != 0) {
                // A name that is no group, partition or "all" can still pass as a cluster name,
                // unless the caller set the option bit that refuses remote ones.
                if (!(checkClusterName(name, 0) == 1 && !(options & OPT_REFUSE_REMOTE))) {
                    refuse("%s: File %s%s at line %d: Unknown host, host group or host partition <%s>; ignored", name);
                    takeOut(saved, name);
                    continue;
                }
            }
            // Shares othersSeen with the "others" branch above, so a group holding "all" and the
            // word "others" count against each other, whichever comes first.
            if (queueHosts && strcmp(name, "all") != 0 && checkAllOthers(name, &othersSeen) < 0) {
                refuse("%s: File %s%s at line %d: More than one host group with <all> as its members or <others> "
                       "specified; <%s> is ignored",
                       name);
                continue;
            }
            int isNew;
            // The table gets the tilde form when that option is on, so addMember can see the
            // exclusion; the buffer below gets the word exactly as written. For "~hostA+2" that is
            // "~hostA" in the table and "~hostA+2" in the buffer.
            const char *entry = tilde && written.find('+') == std::string::npos ? written.c_str() : name;
            h_addEnt_(&members, entry, &isNew);
            if (queueHosts && putIntoList(&buffer, &bufSize, word, hostsWhere) == NULL) {
                failed = true;
                break;
            }
            continue;
        }
        // A user list: unknown names stay, with a warning.
        if (options != 0 && getpwzoruserEnh(name) == NULL && getUGrpData(name) == NULL && strcmp(name, "all") != 0) {
            // A trailing slash is dropped for the Unix group lookup only, so "staff/" is looked up
            // as "staff" but added to the table with its slash.
            std::string bare(name);
            if (!bare.empty() && bare.back() == '/')
                bare.pop_back();
            struct group *ug = mygetgrnam(bare.c_str());
            if (ug != NULL && (options & RDOPT_UNIX_GROUPS)) {
                // A Unix group without valid users is the one case on the user path where a
                // looked-up name is dropped; an unknown name is only warned about and still added.
                if (addUnixGrp(ug, bare.c_str(), fname, line, section, 0) == NULL) {
                    if (zukerrno == ZUKE_NO_MEM) {
                        failed = true;
                        break;
                    }
                    zo_syslog(LOG_WARNING, "%s: File %s at line %d: No valid users defined in Unix group <%s>; ignoring",
                              parseGroupsFn, fname, line, name);
                    zukerrno = ZUKE_CONF_WARNING;
                    continue;
                }
            } else if (ug == NULL) {
                zo_syslog(LOG_WARNING,
                          "%s: File %s%s at line %d: Unknown user or user group <%s>; Maybe a windows user or of "
                          "another domain",
                          parseGroupsFn, fname, section, line, name);
                zukerrno = ZUKE_CONF_WARNING;
            }
        }
        int isNew;
        h_addEnt_(&members, name, &isNew);
    }
    char *result = NULL;
    if (!failed && HTAB_NUM_ELEMENTS(&members) > 0) {
        // Only a memory failure counts as failure here. After other errors, the member list that
        // addMember left in grp decides whether there is a result.
        if (!addMember(&grp, &members, kind, fname, line, section, options, queueHosts ? 0 : 1, saved) &&
            zukerrno == ZUKE_NO_MEM)
            failed = true;
    }
    if (!failed) {
        if (queueHosts && noneSeen) {
            if (buffer != NULL && buffer[0] != '\0') {
                zo_syslog(LOG_ERR,
                          "%s: file <%s> line <%d> host names <%s> should not be specified together with \"none\", "
                          "ignored",
                          parseGroupsFn, fname, line, buffer);
                zukerrno = ZUKE_CONF_WARNING;
            }
            result = strdup("none");
        } else if (grp.memberList != NULL && grp.memberList[0] != '\0') {
            // The member list only decides whether there is a result; for queue hosts the text
            // comes from the buffer. Clearing the pointer passes ownership to the caller and keeps
            // the free below from releasing it.
            result = queueHosts ? buffer : strdup(grp.memberList);
            if (queueHosts)
                buffer = NULL;
        }
    }
    free(buffer);
    freeGroupInfo(&grp);
    h_freeTab_(&members, HTAB_KEEP_DATA);
    return result;
}

// Splits at the first tilde: "u1 u2 ~u3 ~u4" gives "u1 u2 " and " u3 u4". Both buffers must be
// non-null and hold at least the length of value plus one, because no size is passed in. Bad words
// are logged and skipped, and the return value is 0 in every case.
int extractUserList(const char *value, char *included, char *excluded)
{
    included[0] = excluded[0] = '\0';
    if (value == NULL)
        return 0;
    const char *tilde = strchr(value, '~');
    size_t inLen = tilde != NULL ? (size_t)(tilde - value) : strlen(value);
    memcpy(included, value, inLen);
    included[inLen] = '\0';
    if (tilde == NULL)
        return 0;
    std::string rest(tilde);
    char *cursor = rest.data();
    char *word;
    while ((word = getNextWord_(&cursor)) != NULL) {
        // Once the first tilde is passed, each word needs its own: in "u1 ~u2 u3" the u3 is
        // refused, not added back to the included half.
        if (word[0] != '~') {
            zo_syslog(LOG_ERR, "%s: Expect an exclusive user/user group '~%s' in queue user list, but with '%s'",
                      "extractUserList", word, word);
            continue;
        }
        if (strcmp(word, "~all") == 0) {
            zo_syslog(LOG_ERR, "%s: %s is not allowed as a queue user", "extractUserList", "~all");
            continue;
        }
        // The blank takes the place of the tilde, so the excluded text cannot grow longer than the
        // input it came from.
        strcat(excluded, " ");
        strcat(excluded, word + 1);
    }
    return 0;
}

// Rebuilds the list as included members, a blank, then the excluded ones with their tildes back.
// "all" is not copied: "all ~u3" yields " ~u3", the same as "~u3" alone. The caller frees the
// result.
char *parseUConfig(const char *value, const char *fname, int *lineNum, int options)
{
    if (value == NULL || fname == NULL || lineNum == NULL)
        return NULL;
    size_t size = 2 * strlen(value) + 2;
    char *inc = (char *)calloc(size, 1), *exc = (char *)calloc(size, 1);
    if (inc == NULL || exc == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "parseUConfig", "calloc", (int)size);
        zukerrno = ZUKE_NO_MEM;
        free(inc);
        free(exc);
        return NULL;
    }
    extractUserList(value, inc, exc);
    static const char section[] = " in section  Queue ending";
    bool hasAll = searchAll(inc) != 0;
    bool incEmpty = strspn(inc, " \t") == strlen(inc);
    // NULL has two meanings here: the half was "all" or blank and was not parsed, or it was parsed
    // and nothing was kept. The test below needs hasAll and incEmpty to tell them apart.
    char *incMembers = hasAll || incEmpty ? NULL : parseGroups(inc, fname, lineNum, section, USER_GRP, options, NULL);
    bool excEmpty = strspn(exc, " \t") == strlen(exc);
    char *excMembers = excEmpty ? NULL : parseGroups(exc, fname, lineNum, section, USER_GRP, options, NULL);
    free(inc);
    free(exc);
    // An included half that named members but kept none gives no list.
    if (!hasAll && !incEmpty && incMembers == NULL) {
        free(excMembers);
        return NULL;
    }
    std::string out = incMembers != NULL ? incMembers : "";
    out += ' ';
    if (excMembers != NULL) {
        std::string ex(excMembers);
        char *cursor = ex.data();
        char *word;
        bool first = true;
        // parseGroups returned the names without tildes, so each one gets its own again: "u2 u3"
        // becomes "~u2 ~u3".
        while ((word = getNextWord_(&cursor)) != NULL) {
            if (!first)
                out += ' ';
            out += '~';
            out += word;
            first = false;
        }
    }
    free(incMembers);
    free(excMembers);
    char *result = strdup(out.c_str());
    if (result == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "parseUConfig", "calloc", (int)out.size() + 1);
        zukerrno = ZUKE_NO_MEM;
    }
    return result;
}

// Returns 0 when the value was understood and -1 otherwise. A missing value leaves flag and mask
// untouched, while a bad word sets them to -1 and 0.
int parseUsePamCreds(const char *value, int *flag, int *mask)
{
    if (value == NULL || value[0] == '\0' || flag == NULL || mask == NULL)
        return -1;
    if (strcasecmp(value, "y") == 0 || strcasecmp(value, "yes") == 0) {
        *flag = 1;
        *mask = 1;
        return 0;
    }
    if (strcasecmp(value, "n") == 0 || strcasecmp(value, "no") == 0) {
        *flag = 0;
        *mask = 0;
        return 0;
    }
    std::string copy(value);
    char *cursor = copy.data();
    char *word;
    int f = -1, m = 0;
    bool limits = false, session = false;
    // The keywords combine in either order, each at most once: "limits" gives flag 1 and mask 2,
    // "session" alone leaves the flag at -1 with mask 4, and both together give 1 and 6. A
    // repeated keyword is an error, and so is "y" next to another word.
    while ((word = getNextWord_(&cursor)) != NULL) {
        if (strcasecmp(word, "limits") == 0 && !limits) {
            limits = true;
            f = 1;
            m |= 2;
        } else if (strcasecmp(word, "session") == 0 && !session) {
            session = true;
            m |= 4;
        } else {
            *flag = -1;
            *mask = 0;
            return -1;
        }
    }
    *flag = f;
    *mask = m;
    return 0;
}
