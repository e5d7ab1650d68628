// Remote destinations of a queue: the queues of other clusters it sends
// jobs to or takes jobs from, and the queues of an NQS system it forwards
// to. Each list keeps its entries in order, each followed by one blank.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "lib.host.h"
#include "lib.misc.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// Converts remote queue words into blank-separated lists of queue@cluster or queue@host entries.
// parseRemoteQ builds the list for other clusters and hands it to the caller, whereas
// parseNqsQueues stores its list in the queue itself. Both log and skip bad words, so one mistake
// does not cost the rest of the list; running out of memory ends the work. searchAllRemoteGrp is a
// separate query that follows host groups through their members, using reachesAllRemote for the
// recursion.
#define FIRST_LIST_SIZE 512
#define NQS_WORD_MAX 255
#define HOSTNAME_BUFFER 1025

namespace {

const char remoteFn[] = "parseRemoteQ";
const char listText[] = "in queue's SEND_TO or RCV_FROM list";

// q@c as a whole word of the list.
bool holds(const char *list, const std::string &entry)
{
    return list != NULL && isInList(list, entry.c_str());
}

// Appends one entry; false when memory ran out (the list is gone).
bool appendRemote(char **list, int *size, const std::string &entry)
{
    // putIntoList may move the list and change its size, so both are passed by address. After a
    // failure the callers return without freeing the list.
    if (putIntoList(list, size, entry.c_str(), listText) == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", remoteFn, "putIntoList");
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    return true;
}

// A host group reaches "allremote", nested groups included; each group
// is looked at once.
bool reachesAllRemote(const char *group, std::set<std::string> &seen)
{
    // The set ends the recursion when groups contain each other. A group seen before needs no
    // second look, because a positive answer would already have ended the search.
    if (!seen.insert(group).second)
        return false;
    struct groupInfoEnt *g = getHGrpData(group);
    if (g == NULL || g->memberList == NULL)
        return false;
    if (searchAllRemote(g->memberList))
        return true;
    for (const std::string &w : queueValueWords(g->memberList))
        if (getHGrpData(w.c_str()) != NULL && reachesAllRemote(w.c_str(), seen))
            return true;
    return false;
}

}  // namespace

// Returns a malloc'd list that the caller frees, or NULL when the value is missing, empty, without
// a valid entry, or memory ran out; only the last sets zukerrno to ZUKE_NO_MEM. sending turns on
// the parsing of cluster preference suffixes.
char *parseRemoteQ(struct queueInfoEnt *q, const char *value, const char *fname, int lineNum, const char *section,
                   int options, int sending)
{
    if (value == NULL)
        return NULL;
    std::vector<std::string> words = queueValueWords(value);
    if (words.empty()) {
        zo_syslog(LOG_ERR, "%s:File %s %s at line %d: No remote queues defined", remoteFn, fname, section, lineNum);
        return NULL;
    }
    // Zeroed memory makes this a valid empty string, which the duplicate check and the final
    // emptiness test rely on.
    char *list = (char *)calloc(1, FIRST_LIST_SIZE);
    if (list == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", remoteFn, "malloc", FIRST_LIST_SIZE);
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    int size = FIRST_LIST_SIZE;
    const char *local = zo_getclustername();
    const char *own = q != NULL && q->queueName != NULL ? q->queueName : "";
    for (const std::string &word : words) {
        size_t at = word.find('@');
        // A word without an at sign is a cluster, paired with this queue's own name: in queue q1,
        // "c2" becomes "q1@c2", while "q5@c2" keeps q5.
        std::string queue = at == std::string::npos ? own : word.substr(0, at);
        std::string cluster = at == std::string::npos ? word : word.substr(at + 1);
        if (cluster == "allclusters") {
            // With this option bit and a loaded configuration, the keyword is expanded into one
            // entry per known cluster; otherwise it is stored as a single entry.
            if ((options & 0x2) && sConf != NULL) {
                for (int i = 0; i < sConf->clusterCount; i++)
                    if (!appendRemote(&list, &size, queue + "@" + sConf->clusterNames[i]))
                        return NULL;
            } else if (!appendRemote(&list, &size, queue + "@allclusters")) {
                return NULL;
            }
            continue;
        }
        std::string name = cluster, suffix;
        size_t plus = cluster.find('+');
        // "c2+5" splits into name "c2" and suffix "+5", a bare "c2+" loses its plus, and "c2+x" is
        // refused. For a receiving list the plus stays in the name that is looked up.
        if (sending && plus != std::string::npos) {
            if (cluster.size() > 2 && isint_(cluster.c_str() + plus)) {
                name = cluster.substr(0, plus);
                suffix = cluster.substr(plus);
            } else if (plus + 1 == cluster.size()) {
                name = cluster.substr(0, plus);
            } else if (cluster.size() > 1) {
                zo_syslog(LOG_ERR,
                          "%s: File %s%s at line %d: Cluster <%s> is specified with bad cluster preference "
                          "expression; ignored",
                          remoteFn, fname, section, lineNum, cluster.c_str());
                zukerrno = ZUKE_CONF_WARNING;
                continue;
            }
        }
        if (findCluster(name.c_str()) == NULL) {
            if (!name.empty() && name.back() == '!')
                zo_syslog(LOG_ERR,
                          "%s:File %s %s at line %d: Remote cluster error <%s>, '!' is not supported for cluster "
                          "preference",
                          remoteFn, fname, section, lineNum, cluster.c_str());
            else
                zo_syslog(LOG_ERR, "%s:File %s %s at line %d: %s is not a recognized cluster name", remoteFn, fname,
                          section, lineNum, cluster.c_str());
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        if (local != NULL && name == local) {
            zo_syslog(LOG_ERR, "%s:File %s %s at line %d: Not valid. %s is local cluster; ignored.", remoteFn, fname,
                      section, lineNum, cluster.c_str());
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        std::string entry = queue + "@" + name;
        if (holds(list, entry)) {
            zo_syslog(LOG_ERR, "%s: File %s %s at line %d: queue <%s> is multiply defined in SNDJOBS_TO string. Ignored.",
                      remoteFn, fname, section, lineNum, entry.c_str());
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        // The suffix goes back on only now, after the cluster and duplicate checks have worked
        // with the plain name.
        if (!appendRemote(&list, &size, entry + suffix))
            return NULL;
    }
    if (list[0] == '\0') {
        zo_syslog(LOG_ERR, "%s:File %s %s at line %d: No valid remote queues <%s>", remoteFn, fname, section, lineNum,
                  value);
        free(list);
        return NULL;
    }
    return list;
}

// Returns the number of destinations stored, 0 when none was valid, or -1 when memory ran out. In
// the last two cases the queue keeps its old list. lineNum must not be null, since the messages
// read through it.
int parseNqsQueues(struct queueInfoEnt *q, const char *value, const char *fname, int *lineNum)
{
    static const char nfn[] = "parseNqsQueues";
    std::string kept;
    int count = 0;
    for (const std::string &word : queueValueWords(value != NULL ? value : "")) {
        size_t at = word.find('@');
        // Both sides of the first at sign must be non-empty: "q1@" and "@hostA" are refused, as is
        // a word of more than 255 characters.
        if (word.size() > NQS_WORD_MAX || at == std::string::npos || at == 0 || at + 1 == word.size()) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: Bad destination word definition <%s>; ignored",
                      nfn, fname, *lineNum, word.c_str());
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        char official[HOSTNAME_BUFFER];
        if (ns_getHostNameByName_(word.c_str() + at + 1, official, sizeof official) == NULL) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d: Bad host name in destination word definition "
                      "<%s>; ignored",
                      nfn, fname, *lineNum, word.c_str());
            zukerrno = ZUKE_CONF_WARNING;
            continue;
        }
        // The host is stored under its official name, whatever alias was written. The substring
        // includes the at sign, so only the host part is replaced.
        kept += word.substr(0, at + 1) + official + " ";
        count++;
    }
    if (count == 0)
        return 0;
    char *text = strdup(kept.c_str());
    if (text == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", nfn, "malloc", (int)kept.size() + 1);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    // The old list is released only after the new copy exists, so a failed strdup cannot leave the
    // queue without one.
    free(q->nqsQueues);
    q->nqsQueues = text;
    q->attribFlags |= QUEUE_ATTR_NQS;
    return count;
}

// Returns 1 when a host group in the list leads to "allremote", directly or through nested groups.
// The word "allremote" standing in the list itself does not count unless it is a group name. One
// set serves all the words, so a group they share is searched once.
int searchAllRemoteGrp(const char *list)
{
    if (list == NULL)
        return 0;
    std::set<std::string> seen;
    for (const std::string &w : queueValueWords(list))
        if (getHGrpData(w.c_str()) != NULL && reachesAllRemote(w.c_str(), seen))
            return 1;
    return 0;
}
