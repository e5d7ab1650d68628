// The reservation information reply: built by the hosting daemon from its
// time table (one entry per reservation, one host entry per allocation),
// and released the same way whether it was built here or copied by a
// query.
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "lib.table.h"
#include "zuk.rsv.h"

// Flattens a table of reservations into a reply that owns all of its strings and arrays, and frees
// such a reply again. RsvTimeTbl_ToRsvInfoReply walks the table and hands each entry to fillEntry,
// which copies names, hosts, jobs, disabled periods and key values, the last of them tidied by
// cleanQueues. The destroy functions rely on the counts and end marks that fillEntry leaves. They
// set freed pointers to NULL and counts to zero, so destroying the same entry or reply twice does
// no harm.
void RsvInfoEnt_destroy(struct rsvInfoEnt *ent)
{
    if (ent == NULL) {
        if (logclass & (LC_TRACE | LC_LOADINDX))
            zo_syslog(LOG_DEBUG, "%s: input parameters are NULL", "RsvInfoEnt_destroy");
        return;
    }
    for (char **t : {&ent->rsvId, &ent->name, &ent->timeWindow, &ent->desc, &ent->nextInstance, &ent->creator,
                     &ent->rsvUnit}) {
        free(*t);
        *t = NULL;
    }
    for (int i = 0; ent->rsvHosts != NULL && i < ent->numRsvHosts; i++)
        free(ent->rsvHosts[i].hostName);
    free(ent->rsvHosts);
    ent->rsvHosts = NULL;
    ent->numRsvHosts = 0;
    // No count is kept for the disabled periods. The walk ends at the NULL that fillEntry leaves
    // by allocating one pointer more than there are periods.
    for (int i = 0; ent->disabledDurations != NULL && ent->disabledDurations[i] != NULL; i++)
        free(ent->disabledDurations[i]);
    free(ent->disabledDurations);
    ent->disabledDurations = NULL;
    if (ent->keyValues != NULL) {
        // The structure itself needs its own free afterwards, because fillEntry allocates the
        // PKVPs separately with calloc.
        free_PKVPs(ent->keyValues);
        free(ent->keyValues);
        ent->keyValues = NULL;
    }
    // The job arrays go too, so that a copied entry leaves nothing behind.
    free(ent->jobIds);
    free(ent->jobStates);
    ent->jobIds = NULL;
    ent->jobStates = NULL;
    ent->numRsvJobs = 0;
}

void RsvInfoReply_destroy(struct rsvInfoReply *reply)
{
    if (reply == NULL)
        return;
    for (int i = 0; reply->rsvs != NULL && i < reply->numRsvs; i++)
        RsvInfoEnt_destroy(&reply->rsvs[i]);
    free(reply->rsvs);
    reply->rsvs = NULL;
    reply->numRsvs = 0;
}

namespace {

bool copyOf(char **to, const char *from)
{
    *to = NULL;
    // A NULL source counts as success and leaves *to NULL, so false means only that memory ran
    // out.
    return from == NULL || (*to = strdup(from)) != NULL;
}

// "queues": names the daemon no longer knows become "lost_and_found", each
// name kept once; the value stays as written when every name is known.
bool cleanQueues(PKVPs *kv)
{
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    for (int i = 0; kv->param != NULL && i < kv->num; i++) {
        struct param_entry *p = &kv->param[i];
        if (p->key == NULL || strcmp(p->key, "queues") != 0 || p->value == NULL)
            continue;
        // The table serves as a set: with only "a" known, "a x y" yields "a" and a single
        // "lost_and_found". The rebuilt text follows the order of the table, not that of the old
        // value, and ends with a space.
        hTab names;
        h_initTab_(&names, 20);
        bool unknown = false;
        std::string value = p->value, word;
        std::vector<std::string> order;
        // k runs one past the last character, so that the end of the string closes the last word
        // just as a space does.
        for (size_t k = 0; k <= value.size(); k++) {
            if (k < value.size() && value[k] != ' ') {
                word += value[k];
                continue;
            }
            if (word.empty())
                continue;
            // Without a getQueue helper no name can be confirmed, so each one counts as unknown.
            if (f->getQueue == NULL || f->getQueue(word.c_str()) == NULL) {
                word = "lost_and_found";
                unknown = true;
            }
            int isNew = 0;
            h_addEnt_(&names, word.c_str(), &isNew);
            word.clear();
        }
        std::string fresh;
        hTabIter iter;
        for (hEnt *e = h_firstEnt_(&names, &iter); e != NULL; e = h_nextEnt_(&iter))
            fresh += std::string(e->key) + " ";
        h_freeTab_(&names, HTAB_KEEP_DATA);
        if (!unknown)
            continue;
        char *text = strdup(fresh.c_str());
        if (text == NULL)
            return false;
        // The new text exists before the old one is freed, so running out of memory leaves
        // p->value usable.
        free(p->value);
        p->value = text;
    }
    return true;
}

bool jobRuns(int status)
{
    return (status & RSV_JOB_STARTED_MASK) != 0;
}

int fillEntry(struct rsvInfoEnt *out, const char *id, struct RsvEnt *ent)
{
    static const char fn[] = "RsvTimeTbl_ToRsvInfoReply";
    const struct rsvMiscFuncs *f = Rsv_getHelperFuncs();
    // This sorts the entry's own user array, not a copy, so the joined name does not depend on the
    // order in which users were added.
    if (ent->numUsers > 1)
        qsort(ent->users, (size_t)ent->numUsers, sizeof(char *), cmpString);
    std::string name;
    for (int i = 0; ent->users != NULL && i < ent->numUsers; i++)
        name += (i > 0 ? ":" : "") + std::string(ent->users[i]);
    if (ent->numUsers == 0 && ent->name != NULL)
        name = ent->name;
    // An '@' in the id marks a remote reservation. Its jobs are not listed, and its hosts keep
    // their names even when getHost does not know them.
    bool remote = strchr(id, '@') != NULL;
    out->options = ent->options;
    out->numRsvHosts = ent->numAlloc;
    out->state = ent->state;
    out->numRsvJobs = remote ? 0 : ent->numRsvJobs;
    bool ok = copyOf(&out->rsvId, id) && copyOf(&out->name, name.c_str()) &&
              copyOf(&out->timeWindow, ent->timeWindow) && copyOf(&out->creator, ent->creator) &&
              copyOf(&out->desc, ent->description) && copyOf(&out->nextInstance, ent->nextInstance);
    const char *unit = (ent->options & RSV_OPT_SYSTEM) ? "" : Rsv_isHostRsv(ent) ? "Host" : "Slot";
    ok = ok && copyOf(&out->rsvUnit, unit);
    if (ok && ent->numAlloc > 0)
        ok = (out->rsvHosts = (struct hostRsvInfoEnt *)Rsv_alloc_((size_t)ent->numAlloc, sizeof *out->rsvHosts, fn)) !=
             NULL;
    if (!ok)
        out->numRsvHosts = 0;
    std::vector<struct rsvHostData *> hostData;
    for (int i = 0; ok && i < ent->numAlloc; i++) {
        struct hostRsvInfoEnt *h = &out->rsvHosts[i];
        struct rsvHostData *d = f->getHost != NULL ? f->getHost(ent->alloc[i].resName) : NULL;
        // hostData[i] always belongs to rsvHosts[i], which is why NULL is pushed for an unknown
        // host too. The job loop below uses the shared index to find the host to credit.
        hostData.push_back(d);
        ok = copyOf(&h->hostName, d != NULL || remote ? ent->alloc[i].resName : "lost_and_found");
        h->hostCapacity = d != NULL ? d->numSlots : 0;
        h->hostMaxJobs = d != NULL ? d->maxJobs : 0;
        h->numReserved = ent->alloc[i].count;
        h->numUsed = ent->alloc[i].numRun + ent->alloc[i].numSusp;
    }
    if (ok && out->numRsvJobs > 0) {
        out->jobIds = (int64_t *)calloc((size_t)out->numRsvJobs, sizeof *out->jobIds);
        out->jobStates = (int *)calloc((size_t)out->numRsvJobs, sizeof *out->jobStates);
        ok = out->jobIds != NULL && out->jobStates != NULL;
        int n = 0;
        for (listEntry *e = ent->jobList != NULL ? ent->jobList->forw : NULL;
             ok && e != NULL && e != (listEntry *)ent->jobList && n < out->numRsvJobs; e = e->forw, n++) {
            int64_t jid = ((const struct rsvJobEnt *)e)->jobId;
            out->jobIds[n] = jid;
            // The 64-bit id is passed as two halves, the low 32 bits first: 0x300000065 becomes
            // 101 and 3.
            struct rsvJobData *job =
                f->getJob != NULL ? f->getJob((int)(uint32_t)jid, (int)(uint32_t)((uint64_t)jid >> 32)) : NULL;
            // A job that cannot be looked up keeps its id in the reply, has the state 0 left by
            // calloc and counts as active on no host.
            if (job == NULL)
                continue;
            out->jobStates[n] = job->status;
            if (!jobRuns(job->status))
                continue;
            for (int x = 0; job->execHosts != NULL && x < job->numExecHosts; x++)
                for (size_t r = 0; r < hostData.size(); r++)
                    if (hostData[r] != NULL && hostData[r] == job->execHosts[x]) {
                        out->rsvHosts[r].numActiveJobs++;
                        break;
                    }
        }
    }
    listHeader *dd = ent->disabledDurations;
    if (ok && dd != NULL && dd->numEnts > 0) {
        out->disabledDurations = (char **)calloc((size_t)dd->numEnts + 1, sizeof(char *));
        ok = out->disabledDurations != NULL;
        int n = 0;
        for (listEntry *e = dd->forw; ok && e != (listEntry *)dd; e = e->forw) {
            const struct RsvDisableDuration *d = (const struct RsvDisableDuration *)e;
            setCalendarDayDuration(&d->start, &d->end, &out->disabledDurations[n]);
            ok = out->disabledDurations[n++] != NULL;
        }
    }
    if (ok) {
        // An entry without key values still gets a PKVPs with an empty name, so every completed
        // entry of the reply has one.
        out->keyValues = (PKVPs *)calloc(1, sizeof(PKVPs));
        ok = out->keyValues != NULL &&
             (ent->keyValues != NULL ? dup_PKVPs(out->keyValues, ent->keyValues) != 0
                                     : (out->keyValues->name = strdup("")) != NULL) &&
             cleanQueues(out->keyValues);
    }
    if (!ok) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "calloc");
        return ZUKE_NO_MEM;
    }
    return 0;
}

}  // namespace

int RsvTimeTbl_ToRsvInfoReply(hTab *rsvTab, struct rsvInfoReply *reply)
{
    if (rsvTab == NULL || reply == NULL)
        return ZUKE_BATCHLIB;
    reply->numRsvs = 0;
    reply->rsvs = NULL;
    int n = HTAB_NUM_ELEMENTS(rsvTab);
    // An empty table is a success with rsvs left NULL, not an error.
    if (n <= 0)
        return 0;
    reply->rsvs = (struct rsvInfoEnt *)Rsv_alloc_((size_t)n, sizeof *reply->rsvs, "RsvTimeTbl_ToRsvInfoReply");
    if (reply->rsvs == NULL)
        return ZUKE_NO_MEM;
    hTabIter iter;
    for (hEnt *h = h_firstEnt_(rsvTab, &iter); h != NULL && reply->numRsvs < n; h = h_nextEnt_(&iter)) {
        if (h->data == NULL)
            continue;
        int rc = fillEntry(&reply->rsvs[reply->numRsvs], h->key, (struct RsvEnt *)h->data);
        // The entry is counted before rc is looked at. One that failed half way is then within
        // numRsvs, and RsvInfoReply_destroy frees what it already holds, so the caller has to
        // destroy the reply after an error as well.
        reply->numRsvs++;
        if (rc != 0)
            return rc;
    }
    return 0;
}
