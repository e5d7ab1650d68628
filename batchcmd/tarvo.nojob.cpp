// Why a job query found nothing: one line on standard error chosen from the
// batch error number, the job id or name asked for, the state options and
// the filters; with -json an error record of the JSON document instead.
#include "tarvo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <json-c/json.h>

#include "lib.words.h"
#include "tarvo.flexibleoutput.h"

// The filters as a phrase with each value in angle brackets.
// wholeHostList: the whole -m list, not its first word, is tested as a
// cluster name (the counters' form).
static std::string qualifierText(const char *queue, const char *hosts, const char *app, const char *rsvId,
                                 unsigned options2, const char *rusage, bool wholeHostList = false)
{
    std::string q;
    auto part = [&q](const char *alone, const char *after, const char *value) {
        q += q.empty() ? alone : after;
        q += value;
    };
    if (queue != NULL)
        part(" in queue <", ">, in queue <", queue);
    if (hosts != NULL) {
        std::string copy = hosts;
        char *cursor = copy.data();
        char *word = wholeHostList ? cursor : getNextWord2_(&cursor);
        bool cluster = word != NULL && zo_isclustername(word) > 0;
        part(cluster ? " in cluster <" : " on host/group <", cluster ? ">, in cluster <" : ">, on host/group <",
             hosts);
    }
    if (app != NULL)
        part(" for application profile <", ">, for application profile <", app);
    if (rsvId != NULL && *rsvId != '\0')
        part(" or does not use the specified resevation <", ">, or does not use the specified resevation <", rsvId);
    if (!q.empty())
        q += ">";
    if (options2 & QOPT2_RUSAGE)
        q += std::string(" that requires the resource (") + (rusage != NULL ? rusage : "") + ").";
    return q;
}

static bool hasArrayIndex(int64_t id)
{
    return zuk_jobid_index(id) != 0;
}

static struct json_object *jsonErrorRecord(int64_t jobId, const std::string &message)
{
    struct json_object *record = json_object_new_object();
    char text[16];
    snprintf(text, sizeof(text), "%d", zuk_jobid_number(jobId));
    json_object_object_add(record, "JOBID", json_object_new_string(text));
    if (hasArrayIndex(jobId)) {
        snprintf(text, sizeof(text), "%d", zuk_jobid_index(jobId));
        json_object_object_add(record, "JOBINDEX", json_object_new_string(text));
    }
    json_object_object_add(record, "ERROR", json_object_new_string(message.c_str()));
    return record;
}

static std::string idMessage(int64_t jobId, const char *noun, const std::string &q, unsigned options,
                             unsigned options2, const char *cluster)
{
    std::string id = zuk_jobid2str(jobId);
    const char *local = zo_getclustername();
    bool remote = cluster != NULL && *cluster != '\0' && (local == NULL || strcmp(cluster, local) != 0);
    std::string n = noun;
    if (options & QOPT_A)
        return hasArrayIndex(jobId) ? n + " <" + id + "> is not a job array" : n + " array <" + id + "> is not found" + q;
    if (options & QOPT_VL)
        return n + " <" + id + "> is not a Vendrasil job or no Vendrasil job information for job";
    if (options2 & QOPT2_MR)
        return n + " <" + id + "> is not a MapReduce job or there is no MapReduce information for the job";
    if (!(options & QOPT_FWD) || !q.empty()) {
        std::string full = remote ? id + "@" + cluster : id;
        if (options2 & QOPT2_PLAN)
            return "No plan found for " + n + " <" + full + "> " + q;
        return n + " <" + full + "> is not found" + q;
    }
    if (remote)
        return "Job <" + id + "@" + cluster + "> is not in forwarded state or does not exist.";
    return "Job <" + id + "> is not in forwarded state or does not exist.";
}

static std::string generalMessage(const char *jobName, const char *desc, const char *noun, const char *adj,
                                  const std::string &q, unsigned options, unsigned options2)
{
    std::string n = noun, a = adj;
    if (jobName != NULL && strcmp(jobName, "/") == 0 && (options & QOPT_JOB_GROUP))
        return n + " group is not found" + q;
    if (jobName != NULL && strcmp(jobName, "/") == 0 && (options & QOPT_A))
        return n + " array is not found" + q;
    if (jobName != NULL) {
        if (options & QOPT_A)
            return strchr(jobName, '[') != NULL ? n + " <" + jobName + "> is not a job array"
                                                : n + " array <" + jobName + "> is not found" + q;
        if (options & QOPT_VL)
            return n + " <" + jobName + "> is not a Vendrasil job or no Vendrasil job information for job";
        if (options2 & QOPT2_MR)
            return n + " <" + jobName + "> is not a MapReduce job or there is no MapReduce information for the job";
        return n + " <" + jobName + "> is not found" + q;
    }
    if (desc != NULL)
        return n + " with description <" + desc + "> is not found" + q;
    if (options & QOPT_VL)
        return "No Vendrasil job found or no Vendrasil job information for jobs" + q;
    if (options2 & QOPT2_MR)
        return "No MapReduce job found or there is no MapReduce information for jobs" + q;
    if (options & QOPT_ALL)
        return "No" + a + " job found" + q;
    if (options & (QOPT_CUR | QOPT_LAST))
        return "No unfinished" + a + " job found" + q;
    if (options & QOPT_DONE)
        return "No DONE/EXIT" + a + " job found" + q;
    if (options & QOPT_PEND) {
        if (options2 & QOPT2_PEND_ELIGIBLE)
            return "No eligible pending" + a + " job found" + q;
        if (options2 & QOPT2_PEND_INELIGIBLE)
            return "No ineligible pending" + a + " job found" + q;
        return "No pending" + a + " job found" + q;
    }
    if (options & QOPT_SUSP)
        return "No suspended" + a + " job found" + q;
    if (options & QOPT_RUN)
        return "No running" + a + " job found" + q;
    if (options & (QOPT_WL | QOPT_WF | QOPT_WP))
        return "No running or suspended" + a + " job found" + q;
    if (options2 & QOPT2_PLAN)
        return "No planned jobs found";
    return "No job found";
}

void jobInfoErr(int64_t jobId, const char *jobName, const char *user, const char *queue, const char *hosts,
                unsigned options, const char *app, const char *desc, const char *cluster, unsigned options2,
                const char *rusage, char **rsvId)
{
    int err = zukerrno;
    if (user != NULL && err == 16)
        return zuk_perror(user);
    if (queue != NULL && err == 18)
        return zuk_perror(queue);
    if (hosts != NULL && (err == 23 || (err >= 341 && err <= 349)))
        return zuk_perror(hosts);
    if (app != NULL && err == 255)
        return zuk_perror(app);
    if (desc != NULL && err == 410)
        return zuk_perror(desc);
    if (err != ZUKE_NO_JOB)
        return zuk_perror(NULL);

    std::string q = qualifierText(queue, hosts, app, rsvId != NULL ? *rsvId : NULL, options2, rusage);
    bool fwd = (options & QOPT_FWD) != 0;
    const char *noun = fwd ? "Forwarded job" : "Job";
    const char *adj = fwd ? " forwarded" : "";
    // With -json the id message becomes an error record of the document,
    // and a general message is dropped.
    bool json = (options2 & QOPT2_JSON) && !conflict_with_O && !ignore_formatstring_in_env;
    if (json) {
        if (jobId != 0 && !(options2 & QOPT2_IGNORE_BAD_JOBID) && jsonDocumentOpen())
            addJsonRecord(jsonErrorRecord(jobId, idMessage(jobId, noun, q, options, options2, cluster)));
        return;
    }
    if (jobId != 0) {
        if (!(options2 & QOPT2_IGNORE_BAD_JOBID))
            fprintf(stderr, "%s\n", idMessage(jobId, noun, q, options, options2, cluster).c_str());
        return;
    }
    fprintf(stderr, "%s\n", generalMessage(jobName, desc, noun, adj, q, options, options2).c_str());
}

void jobInfoErrFortarvoSum(const char *jobId, const char *jobName, const char *user, const char *queue,
                           const char *hosts, unsigned options, const char *app, const char *desc, unsigned options2)
{
    (void)jobName, (void)user, (void)desc;
    if (options2 & QOPT2_IGNORE_BAD_JOBID)
        return;
    std::string q = qualifierText(queue, hosts, app, NULL, 0, NULL, true);
    const char *noun = (options & QOPT_FWD) ? "Forwarded job" : "Job";
    fprintf(stderr, "%s <%s> is not found%s\n", noun, jobId != NULL ? jobId : "", q.c_str());
}
