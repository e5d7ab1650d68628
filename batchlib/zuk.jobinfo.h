// Internal side of the classic job query: the state shared with the other
// job query roads and the steps they reuse.
#ifndef ZUK_JOBINFO_H
#define ZUK_JOBINFO_H

#include <string>

#include "lib.xdr.h"
#include "zuk.h"

// The slots of the per-query hash tables.
#define JOBQUERY_CACHE_SLOTS 1000

// Host name -> name of the condensed host group that lists it; built by an
// opening that asked for host groups (isCondHost is then 1).
extern hTab *condHMemberTab;
extern int isCondHost;

int processHostname(const char *host, int *options, char **cluster, char **hostList);
int xdrJobInfoReqSize(const struct jobInfoReq *req);
void initHMemberTab(struct jobInfoHeadExt *head);
void condenseExecHosts(int count, char **hosts, struct jobInfoHeadExt *cond);
// An empty member table names no group for any host, the wildcards
// included, so condensing leaves every list as it is.
inline bool condenseMayChange_(const struct jobInfoHeadExt *cond)
{
    if (cond == NULL || cond->hostGroupInfo == NULL)
        return false;
    return !(isCondHost && condHMemberTab != NULL && condHMemberTab->numEnts == 0);
}
// Fills a job record from a decoded wire record of the header's version
// (zuk.jobconv.cpp); -1 when memory runs out. The field-keyed road fills
// the narrower record of that query. A text the conversion replaces lies
// in the kept message (NULL: none) or is the record's own.
int convertJobInfoReply_(struct jobInfoEnt *e, struct jobInfoReply *r, ZORHeader *hdr, struct jobInfoHeadExt *cond,
                         bool fieldRoad = false, const xdrKeptMsg_ *kept = NULL);
// The conversion's requirement and reason caches released and made anew;
// the structured pending-reason table sized for an opening of numJobs.
void resetConversionCaches_(void);
void sizePendingReasonTab_(int numJobs);
// Releases the dictionaries of the previous query and sizes the structured
// pending-reason table of the one opening.
void openJobQueryState_(int numJobs);
// Drops the kept connection to the master, if any.
void closeKvdSock(void);
// Releases the requirement and reason caches and the head dictionaries'
// indexes and makes the caches anew; the decoded head itself stays.
void resetJobQueryCaches_(void);

// A job-information request whose texts live in fixed buffers made once.
struct jobReqBuffers_ {
    struct jobInfoReq req;
    int hostLen;
    bool ready;
};
bool allocJobReqBuffers_(struct jobReqBuffers_ *b);
int fillJobReqTexts_(const struct jobInfoReq *in, struct jobReqBuffers_ *b, int *options, std::string *destination,
                     bool *drop);

#endif
