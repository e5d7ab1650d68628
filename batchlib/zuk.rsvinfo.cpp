// The reservation information reply: built by the hosting daemon from its
// time table (one entry per reservation, one host entry per allocation),
// and released the same way whether it was built here or copied by a
// query.
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "lib.table.h"
#include "zuk.rsv.h"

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
    for (int i = 0; ent->disabledDurations != NULL && ent->disabledDurations[i] != NULL; i++)
        free(ent->disabledDurations[i]);
    free(ent->disabledDurations);
    ent->disabledDurations = NULL;
    if (ent->keyValues != NULL) {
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
