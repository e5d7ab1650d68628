// The batch host query: the master daemon's view of named hosts, groups,
// patterns or a cluster. In group mode the hosts are folded into one summary
// per host group. The request, the reply and the summaries are kept until
// the next host query, which releases them first.
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib.host.h"
#include "lib.words.h"
#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.grpinfo.h"
#include "zuk.h"
#include "zuk.route.h"
#include "zuk.xdrelem.h"
#include "zuk.xdrhost.h"
#include "zuk.xdrinfo.h"

#define ZUK_OP_HOST_INFO 5
#define ZUK_REPLY_NO_MEMBER 251
#define HOST_NAME_ROOM 257
#define HOST_SEND_ROOM 116
#define HOST_REPLY_3T_FLAG 0x1
#define GROUP_OPT_HOST 0x2
#define HOST_NO_LIMIT INT_MAX

namespace {

struct infoReq hostInfoReq;
char **ownNames;             // the request's name array
int ownNameCount;
char **expanded;             // the expanded condensed names
int expandedCount;
struct hostDataReply plainReply;
struct hostGroupSummary *summaries;
int numSummaries;
char localName[ZUK_MAXHOSTNAMELEN];

struct status {
    int bits;
    const char *word;
};

void releaseSummary(struct hostGroupSummary *s)
{
    free(s->name);
    if (s->hostEnt != NULL) {
        free(s->hostEnt->host);
        if (s->hostEnt->nIdx != 0) {
            free(s->hostEnt->loadSched);
            free(s->hostEnt->loadStop);
            free(s->hostEnt->hostText1);
        }
        free(s->hostEnt);
    }
}

void releasePrevious()
{
    free(ownNames);
    ownNames = NULL;
    ownNameCount = 0;
    free_strArray(&expanded, &expandedCount);
    for (int i = 0; plainReply.hosts != NULL && i < plainReply.numHosts; i++)
        freeHostInfo4API(&plainReply.hosts[i]);
    plainReply.numHosts = 0;
    // The summaries of a group-mode query are released here: nobody else does.
    for (int i = 0; summaries != NULL && i < numSummaries; i++)
        releaseSummary(&summaries[i]);
    free(summaries);
    summaries = NULL;
    numSummaries = 0;
    memset(&hostInfoReq, 0, sizeof hostInfoReq);
}

// The local-name lookups and the exchange are timed when profiling asks.
bool timed()
{
    return clockticks > 0 && funcProfile_trackTime(0);
}

const char *localHost(const char *label)
{
    struct callClock_ start;
    if (timed())
        callClockRead_(&start);
    const char *name = zo_getmyhostname2();
    if (timed())
        logCallTime_(0, label, &start);
    if (name == NULL)
        return NULL;
    snprintf(localName, sizeof localName, "%s", name);
    return localName;
}

// Every name holding '[' must be one word (blanks inside brackets do not
// split); then condensed patterns are expanded.
bool checkAndExpand(char **hosts, int *count)
{
    for (int i = 0; i < *count; i++) {
        if (hosts[i] == NULL || strchr(hosts[i], '[') == NULL)
            continue;
        char *copy = strdup(hosts[i]);
        if (copy == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
        char *cursor = copy;
        int words = 0;
        while (getNextWord2_(&cursor) != NULL)
            words++;
        free(copy);
        if (words > 1) {
            zukerrno = ZUKE_BAD_HOST;
            zuk_perror(hosts[i]);
            *count = -1;
            return false;
        }
    }
    int failIndex = 0, result = 0;
    int got = expandHostlist(hosts, *count, &expanded, &failIndex, &result);
    if (got < 0) {
        zukerrno = result != 0 ? result : ZUKE_BAD_HOST;
        zuk_perror(failIndex >= 0 && failIndex < *count ? hosts[failIndex] : NULL);
        zukerrno = ZUKE_BAD_HOST;
        *count = -1;
        return false;
    }
    expandedCount = got;
    return true;
}

// The status class a member adds to its group's record.
int statusClass(int st)
{
    if (st & HOST_STAT_UNAVAIL)
        return HOST_STAT_UNAVAIL;
    if (st & HOST_STAT_UNREACH)
        return HOST_STAT_UNREACH;
    if (st & HOST_STAT_BUSY)
        return HOST_STAT_BUSY;
    if (st & (HOST_STAT_CLOSED_MASK | HOST_STAT_CLOSED_EXTRA))
        return st;
    return 0;
}

void countMember(struct hostGroupSummary *s, int st)
{
    if (st & HOST_STAT_BUSY)
        s->numBusy++;
    else if (st & HOST_STAT_UNAVAIL)
        s->numUnavail++;
    else if (st & HOST_STAT_UNREACH)
        s->numUnreach++;
    else if (st & (HOST_STAT_CLOSED_MASK | HOST_STAT_CLOSED_EXTRA))
        s->numClosed++;
    else if (st & HOST_STAT_FULL)
        s->numFull++;
    else if (!(st & HOST_STAT_NO_VORN))
        s->numOk++;
}

int addClamped(int a, int b)
{
    int64_t sum = (int64_t)a + (int64_t)b;
    return sum < 0 || sum > INT_MAX ? HOST_NO_LIMIT : (int)sum;
}

void addInto(struct hostInfoEnt *to, const struct hostInfoEnt *from)
{
    to->slotLimit = addClamped(to->slotLimit, from->slotLimit);
    to->count1 += from->count1;
    to->count2 += from->count2;
    to->count3 += from->count3;
    to->count4 += from->count4;
    to->count5 += from->count5;
    to->countExt1 += from->countExt1;
    to->countExt2 += from->countExt2;
    to->countExt3 += from->countExt3;
    to->countExt4 += from->countExt4;
    to->countExt5 += from->countExt5;
    int cls = statusClass(from->hStatus);
    if ((to->hStatus & ~HOST_STAT_IGNORED) && !(cls & ~HOST_STAT_IGNORED))
        to->hStatus = 0;
}

bool newSummary(struct hostGroupSummary *s, const struct hostInfoEnt *host, const char *group)
{
    memset(s, 0, sizeof *s);
    s->hostEnt = (struct hostInfoEnt *)calloc(1, sizeof(struct hostInfoEnt));
    if (s->hostEnt == NULL)
        return false;
    if (group != NULL && (s->name = strdup(group)) == NULL)
        return false;
    if (copyHostInfo(s->hostEnt, host, group) < 0) {
        free(s->hostEnt);
        s->hostEnt = NULL;
        return false;
    }
    return true;
}

// The groups that collect hosts, indexed once per query: the groups naming
// each member word, and those holding "all" or "allremote", each list in
// reply order. Folding then looks up each host instead of reading every
// member list again.
struct groupIndex {
    std::unordered_map<std::string, std::vector<int>> byMember;
    std::vector<int> all, allRemote;
};

void addOnce(std::vector<int> &list, int g)
{
    if (list.empty() || list.back() != g)
        list.push_back(g);
}

bool indexGroups(const struct groupInfoReply *groups, struct groupIndex *idx)
{
    for (int g = 0; groups != NULL && g < groups->numGroups; g++) {
        const struct groupInfoEnt *grp = &groups->groups[g];
        if (grp->group == NULL || grp->memberList == NULL || !(grp->options & GROUP_OPT_HOST) ||
            strcmp(grp->memberList, "-") == 0)
            continue;
        char *copy = strdup(grp->memberList);
        if (copy == NULL)
            return false;
        char *cursor = copy;
        for (char *w; (w = getNextWord_(&cursor)) != NULL;) {
            if (strcmp(w, "all") == 0)
                addOnce(idx->all, g);
            else if (strcmp(w, "allremote") == 0)
                addOnce(idx->allRemote, g);
            addOnce(idx->byMember[w], g);
        }
        free(copy);
    }
    return true;
}

// The groups a host matches, in reply order.
void candidates(const struct groupIndex *idx, const char *name, bool suffixed, bool remote, std::vector<int> *out)
{
    out->clear();
    static const std::vector<int> none;
    auto it = idx->byMember.find(name);
    const std::vector<int> &named = it != idx->byMember.end() ? it->second : none;
    const std::vector<int> &all = suffixed || !remote ? idx->all : none;
    const std::vector<int> &allRemote = !suffixed && remote ? idx->allRemote : none;
    out->insert(out->end(), named.begin(), named.end());
    out->insert(out->end(), all.begin(), all.end());
    out->insert(out->end(), allRemote.begin(), allRemote.end());
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
}

// Folds the hosts into per-group summaries, counting those made.
bool foldInto(const struct hostDataReply *hosts, const struct groupInfoReply *groups, bool suffixed, int *numMade)
{
    struct groupIndex idx;
    if (!indexGroups(groups, &idx))
        return false;
    std::unordered_map<std::string, int> byName;
    std::vector<int> matches;
    int &made = *numMade;
    for (int h = 0; h < hosts->numHosts; h++) {
        const struct hostInfoEnt *host = &hosts->hosts[h];
        char name[ZUK_MAXHOSTNAMELEN];
        snprintf(name, sizeof name, "%s", host->host);
        char *at = strchr(name, '@');
        const char *cluster = NULL;
        if (suffixed && at != NULL) {
            *at = '\0';
            cluster = at + 1;
        }
        bool remote = !suffixed && at != NULL;
        bool matched = false;
        candidates(&idx, name, suffixed, remote, &matches);
        for (int g : matches) {
            const struct groupInfoEnt *grp = &groups->groups[g];
            if (suffixed) {
                const char *gat = strchr(grp->group, '@');
                if ((gat == NULL) != (cluster == NULL) || (gat != NULL && strcmp(gat + 1, cluster) != 0))
                    continue;
            }
            matched = true;
            auto found = byName.find(grp->group);
            struct hostGroupSummary *s;
            if (found == byName.end()) {
                s = &summaries[made];
                if (!newSummary(s, host, grp->group)) {
                    releaseSummary(s);
                    return false;
                }
                byName[grp->group] = made++;
            } else {
                s = &summaries[found->second];
                addInto(s->hostEnt, host);
            }
            countMember(s, host->hStatus);
        }
        if (!matched) {
            if (!newSummary(&summaries[made], host, NULL)) {
                releaseSummary(&summaries[made]);
                return false;
            }
            made++;
        }
    }
    return true;
}

int foldHosts(const struct hostDataReply *hosts, const struct groupInfoReply *groups)
{
    int yaskelm = isServerYaskelm();
    if (yaskelm < 0)
        return -1;
    int made = 0;
    bool ok;
    try {
        ok = foldInto(hosts, groups, yaskelm == 1, &made);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (ok)
        return made;
    // A failed folding releases what it had made.
    zukerrno = ZUKE_NO_MEM;
    for (int i = 0; i < made; i++)
        releaseSummary(&summaries[i]);
    return -1;
}

}  // namespace

struct hostInfoEnt *zuk_hostinfo(char **hosts, int *count)
{
    return zuk_hostinfo_ex(hosts, count, NULL, 0);
}

struct hostInfoEnt *zuk_hostinfo_ex(char **hosts, int *count, const char *resReq, int options)
{
    struct hostGroupSummary *s = zuk_hostinfo_cond(hosts, count, resReq, options & ~HOST_QUERY_GROUPS);
    if (s == NULL)
        return NULL;
    struct hostInfoEnt *list = s->hostEnt;
    free(s);
    return list;
}

struct hostGroupSummary *zuk_hostinfo_cond(char **hosts, int *count, const char *resReq, int options)
{
    releasePrevious();
    if (hosts != NULL && count != NULL && *count > 0 && !checkAndExpand(hosts, count))
        return NULL;
    if (count == NULL || *count < 0) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    int n = *count;
    *count = 0;
    // A count above 1 with no list names nothing that could be sent.
    if (hosts == NULL && n > 1) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    if (expanded != NULL)
        n = expandedCount;

    ZORHeader hdr;
    initZORHeader_(&hdr);
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authWithoutTrivak_(&auth) == -1)
        return NULL;
    if (options & HOST_QUERY_NONINTERACT)
        setAuthNonInteractBit(&auth);

    const char *cluster = NULL;
    char empty[1] = "";
    int slots = 1;
    size_t nameBytes = 0;
    if (n == 0) {
        if ((ownNames = (char **)calloc(1, sizeof(char *))) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return NULL;
        }
        ownNames[0] = empty;
        if (resReq != NULL) {
            if ((ownNames[0] = (char *)localHost("zo_getmyhostnames")) == NULL)
                return NULL;
            options |= HOST_QUERY_LOCAL_EXTRA;
        }
        hostInfoReq.numNames = 0;
    } else if (expanded == NULL) {
        if ((ownNames = (char **)calloc(1, sizeof(char *))) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return NULL;
        }
        if ((ownNames[0] = (char *)localHost("zo_getmyhostname2")) == NULL)
            return NULL;
        hostInfoReq.numNames = 1;
    } else {
        if ((ownNames = (char **)calloc((size_t)n, sizeof(char *))) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return NULL;
        }
        for (int i = 0; i < n && cluster == NULL; i++)
            if (expanded[i] != NULL && zo_isclustername(expanded[i]) > 0)
                cluster = expanded[i];
        if (cluster != NULL) {
            ownNames[0] = empty;
            hostInfoReq.numNames = 0;
        } else {
            for (int i = 0; i < n; i++) {
                if (expanded[i] == NULL || strlen(expanded[i]) > ZUK_MAXHOSTNAMELEN - 1) {
                    free(ownNames);
                    ownNames = NULL;
                    zukerrno = ZUKE_BAD_HOST;
                    *count = i;
                    return NULL;
                }
                ownNames[i] = expanded[i];
            }
            hostInfoReq.numNames = n;
            slots = n;
        }
    }
    hostInfoReq.names = ownNames;
    hostInfoReq.options = options;
    hostInfoReq.resReq = empty;
    if (resReq != NULL) {
        hostInfoReq.resReq = (char *)resReq;
        hostInfoReq.options |= HOST_QUERY_RESREQ;
        nameBytes = strlen(resReq);
    }

    hdr.opcode = ZUK_OP_HOST_INFO;
    char *reply = NULL;
    struct callClock_ start;
    if (timed())
        callClockRead_(&start);
    int got = askMaster_(cluster, &hdr, &auth, (size_t)slots * HOST_NAME_ROOM + nameBytes + HOST_SEND_ROOM,
                         &hostInfoReq, elemOf_<struct infoReq, xdr_infoReq>, &reply);
    if (timed())
        logCallTime_(0, "callmaster", &start);
    hostInfoReq.resReq = NULL;
    if (got < 0)
        return NULL;
    if (hdr.reserved0 & HOST_REPLY_3T_FLAG)
        g_kvd_support_3Thost = 1;
    if (zukerrno != ZUKE_NO_ERROR && zukerrno != ZUKE_BAD_HOST && zukerrno != ZUK_REPLY_NO_MEMBER) {
        free(reply);
        return NULL;
    }
    const int code = zukerrno;

    const bool groupMode = (options & HOST_QUERY_GROUPS) != 0;
    struct hostAndHostGrpDataReply pair = {NULL, NULL};
    struct hostDataReply *data = &plainReply;
    XDR xdrs;
    xdrmem_create(&xdrs, reply, (u_int)got, XDR_DECODE);
    bool_t decoded = groupMode ? xdr_hostAndHostGrpDataReply(&xdrs, &pair, &hdr)
                               : xdr_hostDataReply(&xdrs, &plainReply, &hdr);
    xdr_destroy(&xdrs);
    free(reply);
    if (groupMode)
        data = pair.hostData;
    struct hostGroupSummary *result = NULL;
    if (!decoded) {
        zukerrno = ZUKE_XDR;
    } else if (code == ZUKE_BAD_HOST || code == ZUK_REPLY_NO_MEMBER) {
        // The refused name is printed only when it is one the request sent.
        int bad = data->badHost;
        *count = bad;
        zukerrno = code;
        zuk_perror(bad >= 0 && bad < hostInfoReq.numNames ? hostInfoReq.names[bad] : NULL);
        *count = -1;
    } else if (!groupMode) {
        *count = plainReply.numHosts;
        zukerrno = ZUKE_NO_ERROR;
        if (plainReply.numHosts > 0) {
            result = (struct hostGroupSummary *)calloc(1, sizeof *result);
            if (result == NULL)
                zukerrno = ZUKE_NO_MEM;
            else
                result->hostEnt = plainReply.hosts;
        }
    } else {
        size_t room = (size_t)data->numHosts + (size_t)pair.groupInfo->numGroups;
        summaries = (struct hostGroupSummary *)calloc(room > 0 ? room : 1, sizeof *summaries);
        if (summaries == NULL) {
            zukerrno = ZUKE_NO_MEM;
        } else {
            int made = foldHosts(data, pair.groupInfo);
            if (made < 0) {
                free(summaries);
                summaries = NULL;
            } else {
                numSummaries = made;
                *count = made;
                if (made > 0)
                    result = summaries;
            }
        }
    }
    if (groupMode) {
        freeGroupInfoReply(pair.groupInfo);
        free(pair.groupInfo);
        // The hosts stay in the codec's storage, which the summaries share.
        free(pair.hostData);
    }
    return result;
}

const char *hStatusToStr(int status)
{
    static const struct status words[] = {
        {HOST_STAT_CU_EXCL, "closed_cu_excl"}, {HOST_STAT_EXCLUSIVE, "closed_excl"},
        {HOST_STAT_FULL, "closed_full"},       {HOST_STAT_BUSY, "closed_busy"},
        {HOST_STAT_WIND, "closed_wind"},       {HOST_STAT_DISABLED, "closed_adm"},
        {HOST_STAT_VOQ, "closed_voq"},         {HOST_STAT_LOCKED, "closed_lock"},
        {HOST_STAT_VORN_DOWN, "closed_vorn"},  {HOST_STAT_UNREACH, "unreach"},
        {HOST_STAT_UNAVAIL, "unavail"},
    };
    int st = status & ~HOST_STAT_IGNORED;
    if (st == 0)
        return "ok";
    // An administrator's close beside a down daemon reads as the daemon's.
    bool vornClose = (st & HOST_STAT_VORN_DOWN) && (st & 0xc000);
    for (const struct status &w : words)
        if ((st & w.bits) && !(w.bits == HOST_STAT_DISABLED && vornClose))
            return w.word;
    return NULL;
}

int copyHostInfo(struct hostInfoEnt *to, const struct hostInfoEnt *from, const char *name)
{
    static const char fname[] = "copyHostInfo";
    *to = *from;
    to->host = NULL;
    const char *src = name != NULL ? name : from->host;
    if ((to->host = strdup(src != NULL ? src : "")) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "malloc", (int)strlen(src != NULL ? src : "") + 1);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (from->nIdx != 0) {
        to->loadSched = (float *)malloc((size_t)from->nIdx * sizeof(float));
        to->loadStop = (float *)malloc((size_t)from->nIdx * sizeof(float));
        to->hostText1 = strdup(from->hostText1 != NULL ? from->hostText1 : "");
        if (to->loadSched == NULL || to->loadStop == NULL || to->hostText1 == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "malloc");
            free(to->loadSched);
            free(to->loadStop);
            free(to->hostText1);
            free(to->host);
            to->host = to->hostText1 = NULL;
            to->loadSched = to->loadStop = NULL;
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        memcpy(to->loadSched, from->loadSched, (size_t)from->nIdx * sizeof(float));
        memcpy(to->loadStop, from->loadStop, (size_t)from->nIdx * sizeof(float));
    }
    return 0;
}
