// Release and deep copy of event records. Both go by the record's type
// through the rows of the type table: a release frees what the reader put
// into typeData (each pointer only when set, then cleared, so a partly read
// or already released record releases cleanly); a copy shares no data with
// its source, and pointers it has not duplicated yet are cleared so a
// failed copy released with freeLogRec never frees the source's data. Whose
// records hold arena pieces, and who drops them: zuk.evarena.cpp.
#include "zuk.evtype.h"
#include "zuk.evarena.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

void freeLogRec(struct eventRec *logRec)
{
    if (logRec == NULL || ownedInArena_(logRec))
        return;
    assert(!evRecordHoldsArenaPiece_(logRec));
    const struct eventTypeRow *row = eventTypeRow_(logRec->type);
    if (row != NULL && row->release != NULL)
        row->release(&logRec->typeData);
}

int cpEventRecord(struct eventRec *dst, const struct eventRec *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    const struct eventTypeRow *row = eventTypeRow_(src->type);
    // Job events are copied, and of the others those with a copy row
    // (load indices and job groups).
    if (row == NULL || (row->kind != 1 && row->copy == NULL))
        return -1;
    snprintf(dst->version, sizeof(dst->version), "%.*s", (int)sizeof(dst->version) - 1,
             src->version);
    dst->type = src->type;
    dst->eventTime = src->eventTime;
    int rc = row->copy != NULL ? row->copy(&dst->typeData, &src->typeData) : 0;
    assert(!evRecordHoldsArenaPiece_(dst));
    return rc;
}

// Through the field toolkit: a reader that copies a list of the record it
// reads keeps the copy in the record's arena.
char **dupStrArray(char **array, int count)
{
    if (array == NULL || count < 1)
        return NULL;
    char **copy = (char **)evCalloc_((size_t)count, sizeof(char *));
    if (copy == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    for (int i = 0; i < count; i++) {
        if (array[i] == NULL)
            continue;
        copy[i] = evStrdup_(array[i]);
        if (copy[i] == NULL) {
            freeHostList(i, copy);
            zukerrno = ZUKE_NO_MEM;
            return NULL;
        }
    }
    return copy;
}

char **dupAllocSlots(char **array, int count)
{
    return dupStrArray(array, count);
}

char **dupResizeHosts4Slots(char **array, int count)
{
    return dupStrArray(array, count);
}

char **dupResizeSlots(char **array, int count)
{
    return dupStrArray(array, count);
}

struct hostRusage *dupHRusage(const struct hostRusage *array, int count)
{
    if (array == NULL || count < 1)
        return NULL;
    struct hostRusage *copy = (struct hostRusage *)calloc((size_t)count, sizeof(*copy));
    if (copy == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    for (int i = 0; i < count; i++) {
        const struct hostRusage *from = &array[i];
        struct hostRusage *to = &copy[i];
        to->mem = from->mem;
        to->swap = from->swap;
        to->utime = from->utime;
        to->stime = from->stime;
        int ok = from->name == NULL || (to->name = strdup(from->name)) != NULL;
        if (ok && from->extInfo != NULL) {
            to->extInfo = (PKVPs *)calloc(1, sizeof(PKVPs));
            ok = to->extInfo != NULL && dup_PKVPs(to->extInfo, from->extInfo);
        }
        if (!ok) {
            freeHostRusage(i + 1, &copy);
            zukerrno = ZUKE_NO_MEM;
            return NULL;
        }
    }
    return copy;
}
