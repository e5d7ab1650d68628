// Event records of what the master did, or has still to do, to a job: each
// reader takes the fields after the line header in the order its writer
// puts them, by the conventions of zuk.evfield.h.
#include "zuk.evjobctl.h"
#include "zuk.evfield.h"

int readUnfulfill(char *line, struct unfulfillLog *rec)
{
    char *cp = line;
    if (evInts_(&cp,
                {&rec->jobId, &rec->notSwitched, &rec->sig, &rec->sig1, &rec->sig1Flags,
                 &rec->chkPeriod, &rec->notModified},
                "%s offset[%d:%d]: First 7 fields: jobId notSwitched sig sig1 sig1Flags "
                "chkPeriod notModified"))
        return ZUKE_EVENT_FORMAT;
    // The array index came with 3.0's successor; older records have none.
    rec->idx = 0;
    if (evAbove_(3.0)) {
        if (evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
            return ZUKE_EVENT_FORMAT;
    }
    return 0;
}

int writeUnfulfill(evOut_ *fp, struct unfulfillLog *rec)
{
    return evPutf_(fp, " %d %d %d %d %d %d %d %d\n", rec->jobId, rec->notSwitched, rec->sig,
                   rec->sig1, rec->sig1Flags, rec->chkPeriod, rec->notModified, rec->idx);
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeUnfulfill(FILE *fp, struct unfulfillLog *rec)
{
    return evStreamForm_(fp, writeUnfulfill, rec);
}
