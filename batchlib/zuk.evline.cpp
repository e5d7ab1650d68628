// Event lines into records: the header parser, the parse of a line held in
// memory, and the readers of the next record line of a stream or of a
// buffered range reader. Each reader owns one record that its next call
// releases and replaces.
#include "zuk.evline.h"
#include "zuk.evtype.h"
#include "zuk.evfield.h"
#include "lib.confmisc.h"

#include <stdlib.h>
#include <string.h>

// The header rules of every reading function, a row each: the failure
// texts, needRest, timeFirst, jobEventsOnly, and the name and level of the
// trace line. The stream readers of zuk_geteventrecord leave a text for
// each failure, the string reader one for the version's value and the
// time, the others none; the job walk judges the type by its name before
// anything else.
static const struct headerTexts noTexts = {NULL, NULL, NULL, NULL};
static const struct headerTexts failTexts = {"bad eventName", "bad eventVersion", "bad eventVersion",
                                             "bad eventTimeStamp"};
static const struct headerTexts stringTexts = {NULL, NULL, "bad eventVersion", "bad eventTimeStamp"};

const struct headerRules plainHeader_ = {noTexts, 0, 0, 0, "zuk_geteventrec", LOG_DEBUG2};
const struct headerRules decryptHeader_ = {noTexts, 1, 0, 0, "zuk_geteventrec_decrypt()", LOG_DEBUG2};
const struct headerRules serviceHeader_ = {noTexts, 0, 0, 0, "zuk_geteventrec", LOG_DEBUG2};
const struct headerRules streamHeader_ = {failTexts, 1, 0, 0, "zuk_geteventrecord()", LOG_DEBUG3};
const struct headerRules rangeHeader_ = {failTexts, 1, 0, 0, "zuk_geteventrecord()", LOG_DEBUG2};
const struct headerRules memoryHeader_ = {noTexts, 0, 1, 0, "zuk_readeventrecord", LOG_DEBUG2};
const struct headerRules stringHeader_ = {stringTexts, 0, 0, 0, NULL, LOG_DEBUG3};
const struct headerRules walkHeader_ = {noTexts, 0, 0, 1, NULL, LOG_DEBUG2};

static enum headerStage headerFailed(enum headerStage stage, const char *text)
{
    if (text != NULL)
        snprintf(zukEventErrMsg, sizeof(zukEventErrMsg), "%s", text);
    zukerrno = ZUKE_EVENT_FORMAT;
    return stage;
}

// Takes one quoted item into item[size], the cursor past it and one more
// character; -1 when there is none that fits.
static int takeHeaderItem(char **cp, char *item, size_t size, const struct headerRules *rules)
{
    const char *body;
    size_t len;
    int n = evQuotedSpan_(*cp, &body, &len);
    if (n < 0 || len >= size)
        return -1;
    if (rules->needRest && (*cp)[n] == '\0')
        return -1;
    evUnquote_(body, len, item);
    *cp += n;
    if (**cp != '\0')
        (*cp)++;
    return n;
}

// The event time as "%d" reads it, the cursor past it and one more
// character; -1 when there is none.
static int takeTime(char **cp, int *eventTime)
{
    const char *at = *cp;
    long long v;
    if (!evTakeNum_(&at, &v))
        return -1;
    *eventTime = (int)v;
    *cp = (char *)at;
    if (**cp != '\0')
        (*cp)++;
    return 0;
}

void evMessagePrefix_(const char *name, int eventTime)
{
    size_t len = strlen(name);
    memcpy(zukEventErrMsg, name, len);
    char digits[12], *d = digits + sizeof(digits);
    unsigned v = eventTime < 0 ? 0u - (unsigned)eventTime : (unsigned)eventTime;
    do
        *--d = (char)('0' + v % 10);
    while ((v /= 10) != 0);
    if (eventTime < 0)
        *--d = '-';
    char *out = zukEventErrMsg + len;
    *out++ = ' ';
    size_t n = (size_t)(digits + sizeof(digits) - d);
    memcpy(out, d, n);
    out[n] = '\0';
}

// The number of a version text, taken again only when the text is not the
// reading function's last one (198 instructions a line of bench_eventread
// less than taking it each time, callgrind).
float evVersionNumber_(const char *text, struct ownedEventRec_ *owned)
{
    if (owned == NULL)
        return getEventLogVersionNumber(text);
    if (owned->lastVersion[0] == '\0' || strcmp(owned->lastVersion, text) != 0) {
        owned->lastVersionNumber = getEventLogVersionNumber(text);
        snprintf(owned->lastVersion, sizeof(owned->lastVersion), "%s", text);
    }
    return owned->lastVersionNumber;
}

enum headerStage parseEventHeader_(char *line, struct eventRec *logRec,
                                   const struct headerRules *rules, struct ownedEventRec_ *owned,
                                   char **body)
{
    // Every text a reader leaves is appended to what is there: clearing the
    // first byte clears the message.
    zukEventErrMsg[0] = '\0';
    p0 = line;
    if (line == NULL)
        return headerFailed(HEADER_NAME, rules->texts.name);
    char name[ZUK_EVENT_NAME_LEN];
    char *cp = line;
    if (takeHeaderItem(&cp, name, sizeof(name), rules) < 0)
        return headerFailed(HEADER_NAME, rules->texts.name);
    if (rules->jobEventsOnly) {
        snprintf(zukEventErrMsg, sizeof(zukEventErrMsg), "%s", name);
        int kind = 0;
        logRec->type = getEventTypeAndKind(name, &kind);
        if (logRec->type < 0 || kind != 1)
            return HEADER_SKIP;
    }
    if (takeHeaderItem(&cp, logRec->version, sizeof(logRec->version), rules) < 0)
        return headerFailed(HEADER_VERSION, rules->texts.version);
    if (rules->timeFirst && takeTime(&cp, &logRec->eventTime) < 0)
        return headerFailed(HEADER_TIME, rules->texts.time);
    version = evVersionNumber_(logRec->version, owned);
    if (!(version > 0.0f))
        return headerFailed(HEADER_VERSION_VALUE, rules->texts.value);
    if (!rules->timeFirst && takeTime(&cp, &logRec->eventTime) < 0)
        return headerFailed(HEADER_TIME, rules->texts.time);
    evMessagePrefix_(name, logRec->eventTime);
    if (!rules->jobEventsOnly && (logRec->type = getEventTypeAndKind(name, NULL)) < 0)
        return HEADER_TYPE;
    *body = cp;
    return HEADER_OK;
}

enum headerStage parseEventLine_(char *line, struct eventRec *logRec,
                                 const struct headerRules *rules, struct ownedEventRec_ *owned)
{
    char *body;
    enum headerStage stage = parseEventHeader_(line, logRec, rules, owned, &body);
    if (stage != HEADER_OK)
        return stage;
    if (logclass & LC_TRACE)
        zo_syslog(rules->traceLevel, "%s: log.type=%x", rules->name, logRec->type);
    zukerrno = 0;
    readOwnedRecord_(body, logRec, owned);
    return zukerrno != 0 ? HEADER_READER : HEADER_OK;
}

// A line held in memory into logRec, which owned holds when it is a
// reading function's own record.
static int readLineInto(char *line, struct eventRec *logRec, struct ownedEventRec_ *owned)
{
    static const char fn[] = "zuk_readeventrecord";
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: Entering ...", fn);
    if (line == NULL || logRec == NULL) {
        zo_syslog(LOG_DEBUG2, "%s: line or logRec is NULL", fn);
        return -1;
    }
    memset(logRec, 0, sizeof(*logRec));
    switch (parseEventLine_(line, logRec, &memoryHeader_, owned)) {
    case HEADER_OK:
        return 0;
    case HEADER_TIME:
        zo_syslog(LOG_DEBUG2, "%s: get event time stamp fail", fn);
        break;
    case HEADER_VERSION_VALUE:
        zo_syslog(LOG_DEBUG2, "%s: get event version error", fn);
        break;
    case HEADER_READER:
        zo_syslog(LOG_DEBUG2, "%s: readEventRecord fail", fn);
        break;
    default:
        break;
    }
    return -1;
}

int zuk_readeventrecord(char *line, struct eventRec *logRec)
{
    return readLineInto(line, logRec, NULL);
}

int zuk_geteventrecbyline(char *line, struct eventRec *logRec)
{
    static struct ownedEventRec_ owned;
    struct eventRec *own = renewOwnedRec_(&owned);
    if (line != NULL && line[0] == '#') {
        zukerrno = ZUKE_EVENT_FORMAT;
        zo_syslog(LOG_DEBUG2, "zuk_geteventrecbyline: readEventRecord fail");
        return -1;
    }
    if (readLineInto(line, own, &owned) != 0 || zukerrno != 0)
        return -1;
    // The caller's copy shares the strings and arrays of ours until the next call.
    *logRec = *own;
    return 0;
}

// The next line that is not a comment, from a stream or from a range
// reader; NULL with the batch error number saying why.
typedef char *(*lineSource)(void *from);

static char *streamLine(void *from)
{
    int skipped = 0;
    zoerrno = 0;
    char *line = _getNextLine_((FILE *)from, &skipped, 0);
    if (line == NULL)
        zukerrno = zoerrno == ZOE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EOF;
    return line;
}

static char *rangeLine(void *from)
{
    int skipped = 0, eof = 0;
    zoerrno = 0;
    char *line = _getNextLine3_((struct fileHandler *)from, &skipped, 0, &eof);
    if (line == NULL) {
        if (zoerrno == ZOE_NO_MEM)
            zukerrno = ZUKE_NO_MEM;
        else
            zukerrno = eof ? ZUKE_EOF : ZUKE_FILE_BOUNDARY;
    }
    return line;
}

// One call of a stream or range reader: renew its record, count the call,
// skip comments (uncounted), keep the raw line when asked, trace, parse.
static struct eventRec *nextRecord(struct ownedEventRec_ *own, lineSource next, void *from,
                                   int *lineNum, char **rawLine, const struct headerRules *rules)
{
    struct eventRec *rec = renewOwnedRec_(own);
    (*lineNum)++;
    char *line;
    do {
        if ((line = next(from)) == NULL)
            return NULL;
    } while (line[0] == '#');
    if (rawLine != NULL) {
        free(*rawLine);
        *rawLine = strdup(line);
    }
    if (logclass & LC_TRACE)
        zo_syslog(rules->traceLevel, "%s: line=%s", rules->name, line);
    return parseEventLine_(line, rec, rules, own) == HEADER_OK ? rec : NULL;
}

struct eventRec *zuk_geteventrecordEx(FILE *fp, int *lineNum, char **rawLine)
{
    static struct ownedEventRec_ own;
    return nextRecord(&own, streamLine, fp, lineNum, rawLine, &streamHeader_);
}

struct eventRec *zuk_geteventrecord(FILE *fp, int *lineNum)
{
    return zuk_geteventrecordEx(fp, lineNum, NULL);
}

struct eventRec *zuk_geteventrecordEx2(struct fileHandler *fh, int *lineNum, char **rawLine)
{
    static struct ownedEventRec_ own;
    return nextRecord(&own, rangeLine, fh, lineNum, rawLine, &rangeHeader_);
}

struct eventRec *zuk_geteventrecord2(struct fileHandler *fh, int *lineNum)
{
    return zuk_geteventrecordEx2(fh, lineNum, NULL);
}

// A whole JOB_NEW or JOB_ACCEPT line held in memory, read without an event
// file; other types are refused with a log line and the batch error number
// left as it was.
struct eventRec *zuk_getnewjob_from_string(char *line)
{
    static const char fn[] = "zuk_getnewjob_from_string";
    static struct ownedEventRec_ owned;
    struct eventRec *own = renewOwnedRec_(&owned);
    char *body;
    if (parseEventHeader_(line, own, &stringHeader_, &owned, &body) != HEADER_OK)
        return NULL;
    if (logclass & LC_TRACE)
        zo_syslog(stringHeader_.traceLevel, "%s: log.type=%x, Event Sting = %s", fn, own->type, body);
    if (own->type != EVENT_JOB_NEW && own->type != EVENT_JOB_ACCEPT) {
        zo_syslog(LOG_ERR, "%s: Unsupported Job Event in Child KVD%d", fn, own->type);
        return NULL;
    }
    int saved = zukerrno;
    zukerrno = 0;
    readOwnedRecord_(body, own, &owned);
    if (zukerrno != 0) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG3, "%s: %s() failed, %m.", fn,
                      own->type == EVENT_JOB_NEW ? "readJobNew" : "readJobAccept");
        return NULL;
    }
    zukerrno = saved;
    return own;
}
