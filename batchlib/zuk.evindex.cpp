// The job-id index file beside the event files: an 80-byte header line
// (magic word, version, section count, update time), then one section per
// rotated file from the oldest to file 1: "#time count min max" and the
// distinct job ids in falling order, ten to a line. After one log switch
// the index grows by file 1's section; otherwise it is rebuilt whole.
#include "zuk.evfield.h"
#include "zuk.evindex.h"
#include "zuk.evtype.h"
#include "lib.confmisc.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// Keeps an index of the job ids found in each rotated event file, so that a search can pass over
// files without the wanted jobs. updateJobIdIndexFile drives the writing: it gathers the ids of
// one file, writes them as a section, and fills in the header last. getNextFileNumFromIndexS reads
// the sections back one by one and turns a section's position into a file number. Both sides
// depend on the falling order of ids and on the line breaks.
#define ZUKE_BAD_INDEX_FILE 149

// Tells where in an event's body the job id stands. A type not listed gives ID_NONE, and its lines
// add nothing to the index, so a new event type that carries a job id needs an entry here.
enum idPattern jobIdPattern_(int type)
{
    switch (type) {
    case EVENT_JOB_SWITCH: case EVENT_JOB_MOVE: case EVENT_JOB_SWITCH2:
        return ID_SECOND;
    case EVENT_JOB_MODIFY2:
        return ID_QUOTED;
    case EVENT_JOB_NEW: case EVENT_JOB_START: case EVENT_JOB_STATUS: case EVENT_JOB_FINISH:
    case EVENT_CHKPNT: case EVENT_MIG: case EVENT_PRE_EXEC_START: case EVENT_JOB_ROUTE:
    case EVENT_JOB_MODIFY: case EVENT_JOB_SIGNAL: case EVENT_JOB_FORWARD: case EVENT_JOB_ACCEPT:
    case EVENT_JOB_STAT_ACK: case EVENT_JOB_EXECUTE: case EVENT_JOB_MSG: case EVENT_JOB_MSG_ACK:
    case EVENT_JOB_REQUEUE: case EVENT_JOB_OCCUPY_REQ: case EVENT_JOB_VACATED:
    case EVENT_JOB_SIGACT: case EVENT_HVD_JOB_STATUS: case EVENT_JOB_START_ACCEPT:
    case EVENT_JOB_CLEAN: case EVENT_JOB_EXCEPTION: case EVENT_JOB_FORCE:
    case EVENT_JOB_ATTR_SET: case EVENT_JOB_EXT_MSG: case EVENT_JOB_ATTA_DATA:
    case EVENT_HVD_UNREPORTED_STATUS: case EVENT_JOB_ACCEPTACK:
    case EVENT_HVD_ASYNC_JOB_STATUS_REQ: case EVENT_HVD_ASYNC_JOB_STATUS_REPLY:
    case EVENT_HVD_JOB_START_ACCEPT:
        return ID_FIRST;
    default:
        return ID_NONE;
    }
}

// Returns 1 when the id was found, else 0. For ID_SECOND the body "5 1203" puts 5 aside and yields
// 1203.
int scanJobId_(const char *body, enum idPattern pattern, int *jobId)
{
    int other = 0, n = 0;
    switch (pattern) {
    case ID_FIRST:
        return evTakeInts_(body, {jobId}, &n) == 1;
    case ID_SECOND:
        return evTakeInts_(body, {&other, jobId}, &n) == 2;
    case ID_QUOTED:
        // A quote right at the start, then the number.
        return body[0] == '"' && evTakeInts_(body + 1, {jobId}, &n) == 1;
    case ID_FIRST_OF_TWO:
        // The second number is not kept but must be there, or the body does not match.
        return evTakeInts_(body, {jobId, &other}, &n) == 2;
    default:
        return 0;
    }
}

// 0 stands for "no job id", so callers cannot tell an id of 0 from a line without one, and skip
// both.
int getJobIdFromEvent(const char *body, int type)
{
    int id = 0;
    return scanJobId_(body, jobIdPattern_(type), &id) ? id : 0;
}

// Collects the job ids of one event file into list; lines that do not parse are skipped. Success
// returns 0 but leaves zukerrno at ZUKE_EOF, which updateJobIdIndexFile allows for.
int getJobIdIndexFromEventFile(const char *path, struct sortIntList *list, long *fileTime)
{
    static const char fn[] = "getJobIdIndexFromEventFile";
    FILE *fp = fopen(path, "r");
    if (fp == NULL) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    char mark;
    int stamp;
    if (fscanf(fp, "%c%d", &mark, &stamp) == 2 && mark == '#') {
        *fileTime = stamp;
    } else {
        zo_syslog(LOG_INFO, "%s: fscanf(%s) failed: old event file format", fn, path);
        // The characters tried as a time mark may belong to the first event, so reading starts
        // again from the top.
        if (fseek(fp, 0, SEEK_SET) != 0)
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "fseek", 0);
        *fileTime = 0;
    }
    std::vector<char> scratch;
    char *line;
    zukerrno = 0;
    for (;;) {
        zoerrno = 0;
        if ((line = getNextLine_(fp, 0)) == NULL) {
            zukerrno = zoerrno == ZOE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EOF;
            break;
        }
        if (line[0] == '#')
            continue;
        // Sized for the whole line, and so large enough for the version string too, which is
        // stripped into it from a later part of the same line.
        scratch.resize(strlen(line) + 1);
        int n = stripQStr(line, scratch.data());
        if (n < 0 || strlen(scratch.data()) >= ZUK_EVENT_NAME_LEN)
            continue;
        int kind = 0;
        int type = getEventTypeAndKind(scratch.data(), &kind);
        if (type < 0 || kind != 1)
            continue;
        char *cp = line + n;
        if (*cp != '\0')
            cp++;
        if ((n = stripQStr(cp, scratch.data())) < 0 || strlen(scratch.data()) >= ZUK_EVENT_VERSION_LEN)
            continue;
        cp += n;
        if (*cp != '\0')
            cp++;
        // The event time is read just to find where the body starts. After "TYPE" "VERSION" 100
        // 42, used covers the 100 and the body yields 42.
        int eventTime, used = 0;
        if (evTakeInts_(cp, {&eventTime}, &used) != 1)
            continue;
        int id = getJobIdFromEvent(cp + used, type);
        if (id == 0)
            continue;
        if (insertSortIntList(list, id) != 0) {
            zukerrno = ZUKE_NO_MEM;
            break;
        }
    }
    fclose(fp);
    // The loop ends by a break with zukerrno set, and the end of the file is the one good reason;
    // running out of memory gives -1.
    return zukerrno == ZUKE_EOF ? 0 : -1;
}

// Writes the section header and then the ids, in the order the list gives them. An empty list
// writes a header with zeros and no id lines.
int writeJobIdIndexToIndexFile(FILE *fp, struct sortIntList *list, long fileTime)
{
    int count = getTotalSortIntList(list);
    int low = 0, high = 0;
    getMinSortIntList(list, &low);
    getMaxSortIntList(list, &high);
    char lowText[16], highText[16];
    snprintf(lowText, sizeof(lowText), "%d", count > 0 ? low : 0);
    snprintf(highText, sizeof(highText), "%d", count > 0 ? high : 0);
    if (fprintf(fp, "#%ld %d %s %s\n", fileTime, count, lowText, highText) < 0) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    int onLine = 0, value;
    for (struct sortIntList *node = list; (node = getNextSortIntList(list, node, &value)) != NULL;) {
        // With ten to a line, 23 ids make lines of 10, 10 and 3, the last closed after the loop.
        // With 20 the counter is back at 0 and no empty line follows. readSection insists on these
        // breaks.
        if (fprintf(fp, onLine == 0 ? "%d" : " %d", value) < 0 ||
            (++onLine == JOBID_INDEX_PER_LINE && fputc('\n', fp) == EOF)) {
            zukerrno = ZUKE_SYS_CALL;
            return -1;
        }
        if (onLine == JOBID_INDEX_PER_LINE)
            onLine = 0;
    }
    if (onLine > 0 && fputc('\n', fp) == EOF) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    return 0;
}

// Gives up on the index with err as the reason, leaving its header without the final update.
static int closeFailed(FILE *fp, int err)
{
    fclose(fp);
    zukerrno = err;
    return -1;
}

int updateJobIdIndexFile(const char *indexFile, const char *eventFileBase, int numFiles)
{
    static const char fn[] = "updateJobIdIndexFile";
    zukerrno = 0;
    char magic[512] = "", indexVersion[16] = JOBID_INDEX_VERSION;
    int sections = 0, first = 1;
    FILE *fp = fopen(indexFile, "r+");
    // Only a file that does not exist leads on to a rebuild; one that cannot be opened for another
    // reason is reported.
    if (fp == NULL && errno != ENOENT) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    if (fp != NULL) {
        int stamp;
        if (fscanf(fp, "%511s %15s %d %d\n", magic, indexVersion, &sections, &stamp) < 4 ||
            strcmp(magic, JOBID_INDEX_MAGIC) != 0) {
            zo_syslog(LOG_ERR, "%s: %s is not an jobid index file", fn, indexFile);
            fclose(fp);
            // The file is removed and the call fails, so the next call finds no index and builds a
            // new one.
            unlink(indexFile);
            zukerrno = ZUKE_BAD_INDEX_FILE;
            return -1;
        }
        // One more event file than sections means one switch since the last update: with 4
        // sections and 5 files, first stays 1 and only file 1 is added. Any other difference, or
        // none, leads to a rebuild.
        if (numFiles == sections + 1) {
            // Besides finding the end, the seek is needed by C between reading and writing on the
            // same stream.
            if (fseek(fp, 0, SEEK_END) != 0)
                return closeFailed(fp, ZUKE_SYS_CALL);
        } else {
            fclose(fp);
            fp = NULL;
        }
    }
    if (fp == NULL) {
        if ((fp = fopen(indexFile, "w+")) == NULL) {
            zukerrno = ZUKE_SYS_CALL;
            return -1;
        }
        if (fchmod(fileno(fp), 0644) != 0)
            zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fchmod", indexFile);
        // The scan of the old header may have replaced the version, so a rebuilt index takes the
        // current one again.
        snprintf(indexVersion, sizeof(indexVersion), "%s", JOBID_INDEX_VERSION);
        sections = 0;
        first = numFiles;
        // Reserves the header line with blanks. The real header is written over it at the end,
        // without a newline, so the sections behind it do not move.
        if (fprintf(fp, "%*s\n", JOBID_INDEX_HEADER_LEN - 1, "") < 0)
            return closeFailed(fp, ZUKE_SYS_CALL);
    }
    // Runs from the highest number, the oldest file, down to 1. Later additions go at the end, so
    // this order keeps position and file number in step.
    for (int i = first; i >= 1; i--) {
        char path[512];
        snprintf(path, sizeof(path), "%s.%d", eventFileBase, i);
        struct sortIntList *list = initSortIntList(0);
        // Leaves the loop rather than the function, so the header still gets the number of
        // sections finished.
        if (list == NULL) {
            zukerrno = ZUKE_NO_MEM;
            break;
        }
        long fileTime = 0;
        int rc = getJobIdIndexFromEventFile(path, list, &fileTime);
        if (rc == 0)
            rc = writeJobIdIndexToIndexFile(fp, list, fileTime);
        freeSortIntList(list);
        if (rc != 0)
            break;
        sections++;
    }
    time_t now = my_time(NULL);
    if (fseek(fp, 0, SEEK_SET) != 0)
        return closeFailed(fp, ZUKE_SYS_CALL);
    if (fprintf(fp, "%s %s %d %d", JOBID_INDEX_MAGIC, indexVersion, sections, (int)now) < 0)
        zukerrno = ZUKE_SYS_CALL;
    if (fclose(fp) != 0)
        zukerrno = ZUKE_SYS_CALL;
    // ZUKE_EOF is what a fully read event file leaves behind and does not count as a failure.
    return zukerrno != 0 && zukerrno != ZUKE_EOF ? -1 : 0;
}

// Reads one section's ids into the reader; 0, or -1 with 54 or 55.
static int readSection(struct jobIdIndexReader *r)
{
    // The ids of the previous section go first; the reader holds one section at a time. The stream
    // must stand at the '#' of the next one.
    free(r->jobIds);
    r->jobIds = NULL;
    long long low = 0, high = 0;
    if (fscanf(r->fp, "#%ld %d %lld %lld\n", &r->fileTime, &r->numJobIds, &low, &high) < 4 ||
        r->numJobIds < 0) {
        r->numJobIds = 0;
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    r->minJobId = low;
    r->maxJobId = high;
    // Room grows with what is read, not with what the count claims.
    int want = r->numJobIds, room = want < 1024 ? want : 1024, have = 0;
    // From here numJobIds counts the ids really read, so after a failure it still fits the array.
    r->numJobIds = 0;
    if ((r->jobIds = (int *)malloc(sizeof(int) * (size_t)(room > 0 ? room : 1))) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    while (have < want) {
        if (have == room) {
            // Doubled in long long so that a large room cannot overflow int. For 3000 ids the room
            // goes 1024, 2048, 3000.
            long long twice = (long long)room * 2;
            room = twice < want ? (int)twice : want;
            int *grown = (int *)realloc(r->jobIds, sizeof(int) * (size_t)room);
            // A failed realloc keeps the old block, and jobIds still points to it for a later
            // release.
            if (grown == NULL) {
                zukerrno = ZUKE_NO_MEM;
                return -1;
            }
            r->jobIds = grown;
        }
        if (fscanf(r->fp, "%d", &r->jobIds[have]) != 1) {
            r->numJobIds = have;
            zukerrno = ZUKE_SYS_CALL;
            return -1;
        }
        have++;
        r->numJobIds = have;
        // fscanf would read straight across line ends, so the break after every full line and
        // after the last id is checked by hand.
        if (have % JOBID_INDEX_PER_LINE == 0 || have == want) {
            int c;
            while ((c = getc(r->fp)) == ' ')
                ;
            if (c != '\n') {
                zukerrno = ZUKE_SYS_CALL;
                return -1;
            }
        }
    }
    return 0;
}

// Returns 1 if any wanted job is in the section. The range test spares a scan for ids outside it,
// and falling order lets the scan stop at the first smaller id: looking for 50 in 90 70 40 ends at
// 40.
static int sectionNames(const struct jobIdIndexReader *r, int numJobs, const int64_t *jobIds)
{
    for (int j = 0; j < numJobs; j++) {
        int id = zuk_jobid_number(jobIds[j]);
        if (id > r->maxJobId || id < r->minJobId)
            continue;
        for (int k = 0; k < r->numJobIds && r->jobIds[k] >= id; k++)
            if (r->jobIds[k] == id)
                return 1;
    }
    return 0;
}

// Returns the number of the next event file that holds a wanted job, 0 when none is left, or -1 on
// a read error. The position stays in the reader, so repeated calls carry on from the section
// after the last match.
int getNextFileNumFromIndexS(struct jobIdIndexReader *r, int numJobs, const int64_t *jobIds, char **unused)
{
    (void)unused;
    if (r == NULL || r->fp == NULL)
        return 0;
    while (r->curSection < r->numFiles) {
        // Advanced before reading, so sections count from 1. With 5 files the first section
        // answers for file 5 and the fifth for file 1.
        r->curSection++;
        if (readSection(r) != 0)
            return -1;
        if (sectionNames(r, numJobs, jobIds))
            return r->numFiles - r->curSection + 1;
    }
    // At the end the reader closes itself. The null fp then makes further calls return 0 at once.
    free(r->jobIds);
    r->jobIds = NULL;
    r->numJobIds = 0;
    fclose(r->fp);
    r->fp = NULL;
    return 0;
}
