// Event lines into records: the header parser, the parse of a line held in
// memory, and the readers of the next record line of a stream or of a
// buffered range reader. Each reader owns one record that its next call
// releases and replaces.
#include "zuk.evline.h"
#include "zuk.evtype.h"
#include "zuk.evaccept.h"
#include "zuk.evjobnew.h"
#include "lib.confmisc.h"

#include <stdlib.h>
#include <string.h>

// Takes one quoted item into item[size]; the consumed count or -1.
static int takeHeaderItem(char **cp, char *scratch, char *item, size_t size,
                          const struct headerRules *rules)
{
    int n = stripQStr(*cp, scratch);
    if (n < 0 || strlen(scratch) >= size)
        return -1;
    if (rules->needRest && (*cp)[n] == '\0')
        return -1;
    memcpy(item, scratch, strlen(scratch) + 1);
    *cp += n;
    if (**cp != '\0')
        (*cp)++;
    return n;
}

static enum headerStage headerFailed(enum headerStage stage, const struct headerRules *rules,
                                     const char *text)
{
    if (rules->failTexts)
        snprintf(zukEventErrMsg, sizeof(zukEventErrMsg), "%s", text);
    zukerrno = ZUKE_EVENT_FORMAT;
    return stage;
}

static enum headerStage readTime(char **cp, struct eventRec *logRec,
                                 const struct headerRules *rules)
{
    int n = 0;
    if (sscanf(*cp, "%d%n", &logRec->eventTime, &n) != 1)
        return headerFailed(HEADER_TIME, rules, "bad eventTimeStamp");
    *cp += n;
    if (**cp != '\0')
        (*cp)++;
    return HEADER_OK;
}

enum headerStage parseEventLine_(char *line, struct eventRec *logRec,
                                 const struct headerRules *rules)
{
    memset(zukEventErrMsg, 0, sizeof(zukEventErrMsg));
    p0 = line;
    if (rules->emptyFails && *line == '\0')
        return headerFailed(HEADER_NAME, rules, "bad eventName");
    char *scratch = (char *)malloc(strlen(line) + 1);
    if (scratch == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return HEADER_NAME;
    }
    char name[ZUK_EVENT_NAME_LEN];
    char *cp = line;
    int nameOk = takeHeaderItem(&cp, scratch, name, sizeof(name), rules) >= 0;
    int versionOk = nameOk &&
        takeHeaderItem(&cp, scratch, logRec->version, sizeof(logRec->version), rules) >= 0;
    free(scratch);
    if (!nameOk)
        return headerFailed(HEADER_NAME, rules, "bad eventName");
    if (!versionOk)
        return headerFailed(HEADER_VERSION, rules, "bad eventVersion");
    enum headerStage stage;
    if (rules->timeFirst && (stage = readTime(&cp, logRec, rules)) != HEADER_OK)
        return stage;
    version = getEventLogVersionNumber(logRec->version);
    if (!(version > 0.0f))
        return headerFailed(HEADER_VERSION_VALUE, rules, "bad eventVersion");
    if (!rules->timeFirst && (stage = readTime(&cp, logRec, rules)) != HEADER_OK)
        return stage;
    snprintf(zukEventErrMsg, sizeof(zukEventErrMsg), "%s %d", name, logRec->eventTime);
    int kind;
    logRec->type = getEventTypeAndKind(name, &kind);
    if (logRec->type < 0)
        return HEADER_TYPE;
    if (logclass & LC_TRACE)
        zo_syslog(rules->traceLevel, "%s: log.type=%x", rules->name, logRec->type);
    zukerrno = 0;
    readEventRecord(cp, logRec);
    return zukerrno != 0 ? HEADER_READER : HEADER_OK;
}

struct eventRec *renewEventRec_(struct eventRec **own)
{
    if (*own != NULL) {
        freeLogRec(*own);
        free(*own);
    }
    *own = (struct eventRec *)calloc(1, sizeof(struct eventRec));
    if (*own == NULL)
        zukerrno = ZUKE_NO_MEM;
    return *own;
}

static const struct headerRules memoryRules = {0, 0, 1, 1, "zuk_readeventrecord", LOG_DEBUG2};

int zuk_readeventrecord(char *line, struct eventRec *logRec)
{
    static const char fn[] = "zuk_readeventrecord";
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: Entering ...", fn);
    if (line == NULL || logRec == NULL) {
        zo_syslog(LOG_DEBUG2, "%s: line or logRec is NULL", fn);
        return -1;
    }
    memset(logRec, 0, sizeof(*logRec));
    switch (parseEventLine_(line, logRec, &memoryRules)) {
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

int zuk_geteventrecbyline(char *line, struct eventRec *logRec)
{
    static struct eventRec *own;
    if (renewEventRec_(&own) == NULL) {
        zo_syslog(LOG_ERR, "%s: fail to allocate memory for event record struct",
                  "zuk_geteventrecbyline()");
        return -1;
    }
    if (line != NULL && line[0] == '#') {
        zukerrno = ZUKE_EVENT_FORMAT;
        zo_syslog(LOG_DEBUG2, "zuk_geteventrecbyline: readEventRecord fail");
        return -1;
    }
    if (zuk_readeventrecord(line, own) != 0 || zukerrno != 0)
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
static struct eventRec *nextRecord(struct eventRec **own, lineSource next, void *from,
                                   int *lineNum, char **rawLine, const struct headerRules *rules)
{
    if (renewEventRec_(own) == NULL)
        return NULL;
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
    return parseEventLine_(line, *own, rules) == HEADER_OK ? *own : NULL;
}

static const struct headerRules streamRules = {1, 1, 0, 0, "zuk_geteventrecord()", LOG_DEBUG3};
static const struct headerRules rangeRules = {1, 1, 0, 0, "zuk_geteventrecord()", LOG_DEBUG2};

struct eventRec *zuk_geteventrecordEx(FILE *fp, int *lineNum, char **rawLine)
{
    static struct eventRec *own;
    return nextRecord(&own, streamLine, fp, lineNum, rawLine, &streamRules);
}

struct eventRec *zuk_geteventrecord(FILE *fp, int *lineNum)
{
    return zuk_geteventrecordEx(fp, lineNum, NULL);
}

struct eventRec *zuk_geteventrecordEx2(struct fileHandler *fh, int *lineNum, char **rawLine)
{
    static struct eventRec *own;
    return nextRecord(&own, rangeLine, fh, lineNum, rawLine, &rangeRules);
}

struct eventRec *zuk_geteventrecord2(struct fileHandler *fh, int *lineNum)
{
    return zuk_geteventrecordEx2(fh, lineNum, NULL);
}

// A whole JOB_NEW or JOB_ACCEPT line held in memory, read without an event
// file; other types are refused with a log line and the batch error number
// left as it was.
static struct eventRec *lineRefused(int err, const char *text)
{
    if (text != NULL)
        snprintf(zukEventErrMsg, sizeof(zukEventErrMsg), "%s", text);
    zukerrno = err;
    return NULL;
}

struct eventRec *zuk_getnewjob_from_string(char *line)
{
    static const char fn[] = "zuk_getnewjob_from_string";
    static struct eventRec *own;
    if (renewEventRec_(&own) == NULL)
        return NULL;
    memset(zukEventErrMsg, 0, sizeof(zukEventErrMsg));
    p0 = line;
    if (line == NULL || *line == '\0')
        return lineRefused(ZUKE_EVENT_FORMAT, NULL);
    char *scratch = (char *)malloc(strlen(line) + 1);
    if (scratch == NULL)
        return lineRefused(ZUKE_NO_MEM, NULL);
    char name[ZUK_EVENT_NAME_LEN];
    char *cp = line;
    int n = stripQStr(cp, scratch);
    int ok = n >= 0 && strlen(scratch) < sizeof(name);
    if (ok) {
        strcpy(name, scratch);
        cp += n;
        if (*cp != '\0')
            cp++;
        ok = *cp != '\0' && (n = stripQStr(cp, scratch)) >= 0 && strlen(scratch) < sizeof(own->version);
    }
    if (ok)
        strcpy(own->version, scratch);
    free(scratch);
    if (!ok)
        return lineRefused(ZUKE_EVENT_FORMAT, NULL);
    cp += n;
    if (*cp != '\0')
        cp++;
    version = getEventLogVersionNumber(own->version);
    if (!(version > 0.0f))
        return lineRefused(ZUKE_EVENT_FORMAT, "bad eventVersion");
    int used = 0;
    if (sscanf(cp, "%d%n", &own->eventTime, &used) != 1)
        return lineRefused(ZUKE_EVENT_FORMAT, "bad eventTimeStamp");
    cp += used;
    if (*cp != '\0')
        cp++;
    snprintf(zukEventErrMsg, sizeof(zukEventErrMsg), "%s %d", name, own->eventTime);
    if ((own->type = getEventTypeAndKind(name, NULL)) < 0)
        return NULL;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: log.type=%x, Event Sting = %s", fn, own->type, cp);
    const char *reader;
    int rc;
    if (own->type == EVENT_JOB_NEW) {
        reader = "readJobNew";
        rc = readJobNew(cp, &own->typeData.jobNewLog);
    } else if (own->type == EVENT_JOB_ACCEPT) {
        reader = "readJobAccept";
        rc = readJobAccept(cp, &own->typeData.jobAcceptLog);
    } else {
        zo_syslog(LOG_ERR, "%s: Unsupported Job Event in Child KVD%d", fn, own->type);
        return NULL;
    }
    if (rc != 0) {
        zukerrno = rc;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG3, "%s: %s() failed, %m.", fn, reader);
        return NULL;
    }
    return own;
}
