// Job chunks: the member job ids, the execution hosts, the next status
// number and the allocated slots. A slot count of 0 on the line (and a line
// older than 9.13) stands for slots equal to the execution hosts, so the
// writer puts " 0" when the two lists have the same count.
#include "zuk.evchunk.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"

#include <stdlib.h>

// A host list whose count was just read at group: names, then expansion.
static int readChunkHosts(char **cp, const char *group, int *count, char ***hosts, const char *literal,
                     const char *label)
{
    if (*count < 0) {
        *count = 0;
        return ZUKE_NO_MEM;
    }
    if (evCountFits_(group, *cp, count, 2, literal))
        return ZUKE_EVENT_FORMAT;
    return evHostNames_(cp, count, hosts, label);
}

static int copyChunkHosts(struct jobChunkLog *rec)
{
    rec->numAllocSlots = 0;
    rec->allocSlots = NULL;
    if (rec->execHosts == NULL || rec->numExHosts <= 0)
        return 0;
    if ((rec->allocSlots = dupStrArray(rec->execHosts, rec->numExHosts)) == NULL)
        return ZUKE_NO_MEM;
    rec->numAllocSlots = rec->numExHosts;
    return 0;
}

int readJobChunk(char *line, struct jobChunkLog *rec)
{
    static const char memLiteral[] = "%s offset[%d:%d]: memSize";
    static const char hostLiteral[] = "%s offset[%d:%d]: numExHosts";
    static const char slotLiteral[] = "%s offset[%d:%d]: numAllocSlots";
    char *cp = line;
    int rc;
    rec->nextStatusNo = -1;
    if (evLongs_(&cp, {&rec->memSize}, memLiteral))
        return ZUKE_EVENT_FORMAT;
    if (rec->memSize < 0)
        return ZUKE_NO_MEM;
    if (evCountFits_(line, cp, &rec->memSize, 2, memLiteral))
        return ZUKE_EVENT_FORMAT;
    int64_t *ids = (int64_t *)evCalloc_(rec->memSize > 0 ? (size_t)rec->memSize : 1, sizeof(int64_t));
    if (ids == NULL)
        return ZUKE_NO_MEM;
    for (int i = 0; i < rec->memSize; i++) {
        char *end;
        ids[i] = mystrtoll(cp, &end, 10);
        if (end == cp) {
            evFree_(ids);
            evMessage_("%s offset[%d:%d]: memJobId[%d]", evColumn_(cp), 1, i);
            return ZUKE_EVENT_FORMAT;
        }
        evAdvance_(&cp, (int)(end - cp) + 1);
    }
    rec->memJobId = ids;
    char *group = cp;
    if (evLongs_(&cp, {&rec->numExHosts}, hostLiteral))
        return ZUKE_EVENT_FORMAT;
    if ((rc = readChunkHosts(&cp, group, &rec->numExHosts, &rec->execHosts, hostLiteral, "execHosts")))
        return rc;
    if (evAtLeast_(9.11) &&
        evInts_(&cp, {&rec->nextStatusNo}, "%s offset[%d:%d] nextStatusNo"))
        return ZUKE_EVENT_FORMAT;
    if (!evAtLeast_(9.13))
        return copyChunkHosts(rec);
    group = cp;
    if (evLongs_(&cp, {&rec->numAllocSlots}, slotLiteral))
        return ZUKE_EVENT_FORMAT;
    if (rec->numAllocSlots == 0)
        return copyChunkHosts(rec);
    return readChunkHosts(&cp, group, &rec->numAllocSlots, &rec->allocSlots, slotLiteral, "allocSlots");
}

int writeJobChunk(evOut_ *fp, struct jobChunkLog *rec)
{
    int rc;
    int members = rec->memJobId != NULL && rec->memSize > 0 ? rec->memSize : 0;
    if ((rc = evPutf_(fp, " %d", members)))
        return rc;
    for (int i = 0; i < members; i++)
        if ((rc = evPutf_(fp, " %lld", (long long)rec->memJobId[i])))
            return rc;
    if ((rc = evPutHosts_(fp, rec->numExHosts, rec->execHosts)) ||
        (rc = evPutf_(fp, " %d", rec->nextStatusNo)))
        return rc;
    if (rec->numAllocSlots == rec->numExHosts)
        rc = evPutf_(fp, " 0");
    else
        rc = evPutHosts_(fp, rec->numAllocSlots, rec->allocSlots);
    return rc != 0 ? rc : evPutf_(fp, "\n");
}

void freeJobChunkLog(struct jobChunkLog *rec)
{
    free(rec->memJobId);
    rec->memJobId = NULL;
    evFreeList_(rec->numExHosts, &rec->execHosts);
    evFreeList_(rec->numAllocSlots, &rec->allocSlots);
    rec->numExHosts = rec->numAllocSlots = 0;
}

int readLogSwitch(char *line, struct logSwitchLog *rec)
{
    char *cp = line;
    if (evInts_(&cp, {&rec->lastJobId}, "%s offset[%d:%d]: lastJobId"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobChunk(FILE *fp, struct jobChunkLog *rec)
{
    return evStreamForm_(fp, writeJobChunk, rec);
}
