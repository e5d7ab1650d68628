// Messages posted to jobs and the data attached to them. An external
// message line carries notify_level only when its options have bit 0x4,
// and that bit does not stay in the record, whether read or written.
#include "zuk.evjobmsg.h"
#include "zuk.evfield.h"
#include "zuk.evjobparts.h"

#include <stdlib.h>

// Stands for a field on the line, not for a property of the message. Outside the line format the
// presence of a level shows in notify_level, which is -1 when there was none.
static const int EXT_MSG_NOTIFY = 0x4;

int readJobMsg(char *line, struct jobMsgLog *rec)
{
    char *cp = line;
    int rc;
    // One failure covers the group of four: a line with three numbers is a format error, not a
    // message with a default type.
    if (evInts_(&cp, {&rec->userId, &rec->jobId, &rec->msgId, &rec->type},
                "%s offset[%d:%d]: First 4 fields: userId jobId msgId type"))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->src, "src", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->dest, "dest", EV_AFTER_QUOTE)) ||
        (rc = evHeapStr_(&cp, &rec->msg, "msg", EV_AFTER_QUOTE)))
        return rc;
    // Older lines end after msg. idx then keeps what the record held on entry, so the caller must
    // have set it.
    if (evAbove_(3.0) && evInts_(&cp, {&rec->idx}, "%s offset[%d:%d]: idx"))
        return ZUKE_EVENT_FORMAT;
    return 0;
}

int readJobMsgAck(char *line, struct jobMsgLog *rec)
{
    // Both events have the same fields in the same order, so a change of layout in readJobMsg
    // changes acknowledgements too.
    return readJobMsg(line, rec);
}

int writeJobMsg(evOut_ *fp, struct jobMsgLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d", rec->userId, rec->jobId, rec->msgId, rec->type)) ||
        (rc = evPutStr_(fp, rec->src)) || (rc = evPutStr_(fp, rec->dest)) ||
        (rc = evPutStr_(fp, rec->msg)))
        return rc;
    // idx is written without regard to version and is the last field, which is why the newline can
    // go in the same call.
    return evPutf_(fp, " %d\n", rec->idx);
}

int writeJobMsgAck(evOut_ *fp, struct jobMsgLog *rec)
{
    return writeJobMsg(fp, rec);
}

void freeJobMsgLog(struct jobMsgLog *rec)
{
    // Takes the addresses of the pointers, so that the helper can reset them as well as free them.
    evFreeStrs_({&rec->src, &rec->dest, &rec->msg});
}

int cpJobMsgEvent(struct jobMsgLog *dst, const struct jobMsgLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // One flag is shared by the three copies and tested at the end. Each pointer taken over by the
    // struct assignment is replaced even after a failure, so dst never keeps a string of src.
    int ok = 1;
    dst->src = evDupStr_(src->src, &ok);
    dst->dest = evDupStr_(src->dest, &ok);
    dst->msg = evDupStr_(src->msg, &ok);
    return ok ? 0 : ZUKE_NO_MEM;
}

// A number whose failure is reported as a quoted field's is: column and
// field number 1.
static int takeNamedInt(char **cp, int *field, const char *label)
{
    // A second pointer does the scanning, so that on failure *cp still marks where the field began
    // and evColumn_ reports that place.
    const char *at = *cp;
    long long v;
    if (!evTakeNum_(&at, &v)) {
        evMessage_("%s offset[%d:1]: %s", evColumn_(*cp), label);
        return ZUKE_EVENT_FORMAT;
    }
    *field = (int)v;
    // One more than the number's length, to pass the separator. If the number with its leading
    // blank takes 3 characters, the cursor moves 4.
    evAdvance_(cp, (int)(at - *cp) + 1);
    return 0;
}

// A group of numbers whose "%ld" data size is held saturated: the numbers
// converted, and in *length the characters they take.
static int takeGroup(const char *cp, long long *values, int want, int *length)
{
    // Stops at the first field that is not a number. The result may be below want, and values from
    // that index on are not set.
    const char *at = cp;
    int got = 0;
    while (got < want && evTakeNum_(&at, &values[got]))
        got++;
    *length = (int)(at - cp);
    return got;
}

int readJobExternalMsg(char *line, struct jobExternalMsgLog *rec)
{
    static const char first[] =
        "%s offset[%d:%d]: First 7 fields: jobId idx msgIdx userId dataSize postTime dataStatus";
    char *cp = line;
    int rc;
    // Both are set before parsing, so -1 stands for "not on the line" on each return path. options
    // gets no such default: below 9.1 it is not read, and the record must come in with the notify
    // bit clear.
    rec->nextStatusNo = -1;
    rec->notify_level = -1;
    long long v[7];
    int length;
    int got = takeGroup(cp, v, 7, &length);
    int *fields[] = {&rec->jobId, &rec->idx, &rec->msgIdx, &rec->userId, &rec->dataSize,
                     &rec->postTime, &rec->dataStatus};
    // Index 4 is dataSize. With a 32-bit int, a size of 3000000000 is held at 2147483647 instead
    // of turning into an unrelated number through a cast. Numbers converted before a short group
    // fails are stored as well.
    for (int i = 0; i < got; i++)
        *fields[i] = i == 4 ? evClampInt_(v[i]) : (int)v[i];
    if (evScanned_(&cp, got, 7, length, first))
        return ZUKE_EVENT_FORMAT;
    if ((rc = evHeapStr_(&cp, &rec->desc, "desc", EV_AFTER_QUOTE)))
        return rc;
    // Newer lines carry the user name; for older ones it has to be looked up from userId, which is
    // why the number group must be read first. Both ways fill the fixed array and are given its
    // size.
    if (evAbove_(4.0)) {
        if ((rc = evFixedStr_(&cp, rec->userName, sizeof(rec->userName), "userName", 1)))
            return rc;
        if (evAtLeast_(9.1) && (rc = takeNamedInt(&cp, &rec->options, "options")))
            return rc;
    } else if ((rc = evUserName_(rec->userId, rec->userName, sizeof(rec->userName),
                                 "readJobExternalMsg"))) {
        return rc;
    }
    if (evAtLeast_(9.11) &&
        evInts_(&cp, {&rec->nextStatusNo}, "%s offset[%d:%d] nextStatusNo"))
        return ZUKE_EVENT_FORMAT;
    if (!(rec->options & EXT_MSG_NOTIFY))
        return 0;
    // The bit is cleared before the level is read, so it is gone even if that read fails. Options
    // 5 on the line becomes 1 in the record, with the level in notify_level.
    rec->options &= ~EXT_MSG_NOTIFY;
    return takeNamedInt(&cp, &rec->notify_level, "notify_level");
}

int writeJobExternalMsg(evOut_ *fp, struct jobExternalMsgLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %d %d %d", rec->jobId, rec->idx, rec->msgIdx,
                      rec->userId, rec->dataSize, rec->postTime, rec->dataStatus)) ||
        (rc = evPutStr_(fp, rec->desc)) || (rc = evPutStr_(fp, rec->userName)) ||
        (rc = evPutf_(fp, " %d %d", rec->options, rec->nextStatusNo)))
        return rc;
    if (rec->options & EXT_MSG_NOTIFY) {
        // Cleared only after the word was written. The record is changed by this, so writing it a
        // second time gives a line without the bit and without a level.
        rec->options &= ~EXT_MSG_NOTIFY;
        if ((rc = evPutf_(fp, " %d", rec->notify_level)))
            return rc;
    }
    return evPutf_(fp, "\n");
}

int readJobAttaData(char *line, struct jobExternalMsgLog *rec)
{
    static const char first[] =
        "%s offset[%d:%d]: First 5 fields: jobId idx msgIdx dataSize dataStatus";
    char *cp = line;
    long long v[5];
    int length;
    int got = takeGroup(cp, v, 5, &length);
    int *fields[] = {&rec->jobId, &rec->idx, &rec->msgIdx, &rec->dataSize, &rec->dataStatus};
    // The size is at index 3 here, not 4, because this group has no userId. The index must follow
    // the order of the fields array above.
    for (int i = 0; i < got; i++)
        *fields[i] = i == 3 ? evClampInt_(v[i]) : (int)v[i];
    if (evScanned_(&cp, got, 5, length, first))
        return ZUKE_EVENT_FORMAT;
    return evHeapStr_(&cp, &rec->fileName, "fileName", EV_AFTER_QUOTE);
}

int writeJobAttaData(evOut_ *fp, struct jobExternalMsgLog *rec)
{
    int rc;
    if ((rc = evPutf_(fp, " %d %d %d %d %d", rec->jobId, rec->idx, rec->msgIdx, rec->dataSize,
                      rec->dataStatus)) ||
        (rc = evPutStr_(fp, rec->fileName)))
        return rc;
    return evPutf_(fp, "\n");
}

void freeJobExternalMsgLog(struct jobExternalMsgLog *rec)
{
    // Both events use this record, but the attachment reader fills just fileName and the message
    // reader just desc. The other pointer must therefore be null from the start.
    evFreeStrs_({&rec->desc, &rec->fileName});
}

int cpJobExternalMsgEvent(struct jobExternalMsgLog *dst, const struct jobExternalMsgLog *src)
{
    if (dst == NULL || src == NULL)
        return -1;
    *dst = *src;
    // Both strings are copied whichever event the record came from, which lets cpJobAttaDataEvent
    // use this function unchanged.
    int ok = 1;
    dst->desc = evDupStr_(src->desc, &ok);
    dst->fileName = evDupStr_(src->fileName, &ok);
    return ok ? 0 : ZUKE_NO_MEM;
}

int cpJobAttaDataEvent(struct jobExternalMsgLog *dst, const struct jobExternalMsgLog *src)
{
    return cpJobExternalMsgEvent(dst, src);
}

// The stream forms: the fields made in a line buffer of the call's own.
int writeJobMsg(FILE *fp, struct jobMsgLog *rec)
{
    // The name is overloaded, and the form wanted here is the one that takes an evOut_. It builds
    // the fields, while this one just supplies the stream.
    return evStreamForm_(fp, writeJobMsg, rec);
}

int writeJobMsgAck(FILE *fp, struct jobMsgLog *rec)
{
    return evStreamForm_(fp, writeJobMsgAck, rec);
}

int writeJobExternalMsg(FILE *fp, struct jobExternalMsgLog *rec)
{
    return evStreamForm_(fp, writeJobExternalMsg, rec);
}

int writeJobAttaData(FILE *fp, struct jobExternalMsgLog *rec)
{
    return evStreamForm_(fp, writeJobAttaData, rec);
}
