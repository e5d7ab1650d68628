// Host attribute records. Lists are counted on the line and never
// compressed; a count whose array is missing is written alone, as the
// daemons write it (such a line does not read back).
#include "zuk.evattr.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"

#include <stdlib.h>

// A count closing a one-number group, then that many quoted host names.
static int readCountedHosts(char **cp, int *count, char ***hosts)
{
    static const char literal[] = "%s offset[%d:%d]: hostNum";
    char *group = *cp;
    if (evInts_(cp, {count}, literal))
        return ZUKE_EVENT_FORMAT;
    if (*count <= 0)
        return 0;
    // A name takes two characters at least: a count beyond those left is
    // refused before the array is had.
    if (evCountFits_(group, *cp, count, 1, literal))
        return ZUKE_EVENT_FORMAT;
    return evStrElements_(cp, count, hosts, "hosts");
}

int readAttrInfoEntry(char *line, struct attrInfoEntry *rec)
{
    static const char literal[] = "%s offset[%d:%d]: attrNum";
    char *cp = line;
    int rc;
    if ((rc = evHeapStr_(&cp, &rec->user, "user", EV_AFTER_QUOTE)))
        return rc;
    char *group = cp;
    if (evInts_(&cp, {&rec->attrNum}, literal))
        return ZUKE_EVENT_FORMAT;
    if (rec->attrNum > 0) {
        if (evCountFits_(group, cp, &rec->attrNum, 1, literal))
            return ZUKE_EVENT_FORMAT;
        rec->attrs = (char **)evCalloc_((size_t)rec->attrNum, sizeof(char *));
        if (rec->attrs == NULL) {
            rec->attrNum = 0;
            return ZUKE_NO_MEM;
        }
        for (int i = 0; i < rec->attrNum; i++)
            if ((rc = evHeapStr_(&cp, &rec->attrs[i], "attrs[i]", EV_AFTER_QUOTE)))
                return rc;
    }
    if ((rc = readCountedHosts(&cp, &rec->hostNum, &rec->hosts)))
        return rc;
    return evHeapStr_(&cp, &rec->desc, "desc", EV_AFTER_QUOTE);
}

int readAttrCreateLog(char *line, struct attrInfoEntry *rec, int eventTime)
{
    rec->createTime = eventTime;
    return readAttrInfoEntry(line, rec);
}

int readAttrDeleteLog(char *line, struct attrInfoEntry *rec)
{
    return readAttrInfoEntry(line, rec);
}

// A counted list: the count, then its entries when the array is there.
static int putCountedList(evOut_ *fp, int count, char **list)
{
    int rc = evPutf_(fp, " %d", count);
    for (int i = 0; rc == 0 && list != NULL && i < count; i++)
        rc = evPutStr_(fp, list[i]);
    return rc;
}

int logAttrInfoEntry(evOut_ *fp, struct attrInfoEntry *rec)
{
    int rc;
    if ((rc = evPutStr_(fp, rec->user)) || (rc = putCountedList(fp, rec->attrNum, rec->attrs)) ||
        (rc = putCountedList(fp, rec->hostNum, rec->hosts)) || (rc = evPutStr_(fp, rec->desc)))
        return rc;
    return evPutf_(fp, "\n");
}

int writeAttrCreateLog(evOut_ *fp, struct attrInfoEntry *rec)
{
    return logAttrInfoEntry(fp, rec);
}

int writeAttrDeleteLog(evOut_ *fp, struct attrInfoEntry *rec)
{
    return logAttrInfoEntry(fp, rec);
}

void freeAttrInfoEntry(struct attrInfoEntry *rec)
{
    evFreeList_(rec->attrNum, &rec->attrs);
    evFreeList_(rec->hostNum, &rec->hosts);
    rec->attrNum = rec->hostNum = 0;
    evFreeStrs_({&rec->user, &rec->desc});
}

int readAttrInfoLog(char *line, struct attrInfo *rec)
{
    static const char literal[] = "%s offset[%d:%d]: ttl uNum";
    char *cp = line;
    int rc, ttl = 0;
    if ((rc = evHeapStr_(&cp, &rec->attrName, "attrName", EV_AFTER_QUOTE)))
        return rc;
    char *group = cp;
    if (evInts_(&cp, {&ttl, &rec->uNum}, literal))
        return ZUKE_EVENT_FORMAT;
    rec->ttl = ttl;
    if (rec->uNum <= 0)
        return 0;
    // An entry takes several characters: see readHostList.
    if (evCountFits_(group, cp, &rec->uNum, 2, literal))
        return ZUKE_EVENT_FORMAT;
    rec->uHostInfos =
        (struct attrUserHostInfo *)evCalloc_((size_t)rec->uNum, sizeof(struct attrUserHostInfo));
    if (rec->uHostInfos == NULL) {
        rec->uNum = 0;
        return ZUKE_NO_MEM;
    }
    for (int i = 0; i < rec->uNum; i++) {
        struct attrUserHostInfo *u = &rec->uHostInfos[i];
        if ((rc = evHeapStr_(&cp, &u->creator, "creator", EV_AFTER_QUOTE)) ||
            (rc = evHeapStr_(&cp, &u->desc, "desc", EV_AFTER_QUOTE)) ||
            (rc = readCountedHosts(&cp, &u->hostNum, &u->hosts)))
            return rc;
    }
    return 0;
}

int writeAttrInfoLog(evOut_ *fp, struct attrInfo *rec)
{
    int rc;
    if ((rc = evPutStr_(fp, rec->attrName)) ||
        (rc = evPutf_(fp, " %d %d", (int)rec->ttl, rec->uNum)))
        return rc;
    for (int i = 0; rec->uHostInfos != NULL && i < rec->uNum; i++) {
        const struct attrUserHostInfo *u = &rec->uHostInfos[i];
        if ((rc = evPutStrs_(fp, {u->creator, u->desc})) ||
            (rc = putCountedList(fp, u->hostNum, u->hosts)))
            return rc;
    }
    return evPutf_(fp, "\n");
}

// The stream forms: the fields made in a line buffer of the call's own.
int logAttrInfoEntry(FILE *fp, struct attrInfoEntry *rec)
{
    return evStreamForm_(fp, logAttrInfoEntry, rec);
}

int writeAttrCreateLog(FILE *fp, struct attrInfoEntry *rec)
{
    return evStreamForm_(fp, writeAttrCreateLog, rec);
}

int writeAttrDeleteLog(FILE *fp, struct attrInfoEntry *rec)
{
    return evStreamForm_(fp, writeAttrDeleteLog, rec);
}

int writeAttrInfoLog(FILE *fp, struct attrInfo *rec)
{
    return evStreamForm_(fp, writeAttrInfoLog, rec);
}
