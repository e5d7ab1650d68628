// Following chosen jobs through the event files: from the oldest rotated
// file the caller opened towards the live file, which is read from the
// offset its first line gives. A log switch while reading shifts the file
// numbers by one; the job-id index lets whole files be skipped. Lines of
// other jobs are judged by their leading numbers without a full parse;
// jobs forwarded from another cluster are followed under the local ids
// their JOB_NEW records give them.
#include "zuk.evjobs.h"
#include "zuk.evindex.h"
#include "zuk.evjobnew.h"
#include "zuk.evline.h"
#include "zuk.evscramble.h"
#include "zuk.evtype.h"
#include "zuk.evfield.h"
#include "lib.confmisc.h"
#include "lib.msleep.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int sizeOfJobId = LOCAL_JOBID_STEP;
int maxOpenFiles = 0;

static const char LIVE_FILE[] = "zuk.events";

// How a record body names its job: as the index reads it, and the types
// the index leaves out.
static enum idPattern filterPattern(int type)
{
    switch (type) {
    case EVENT_JOB_DATA_STAGE:
        return ID_FIRST_OF_TWO;
    case EVENT_JOB_RESIZE_NOTIFY_START: case EVENT_JOB_RESIZE_NOTIFY_ACCEPT:
    case EVENT_JOB_RESIZE_NOTIFY_DONE: case EVENT_JOB_RESIZE_RELEASE: case EVENT_JOB_RESIZE_CANCEL:
    case EVENT_JOB_RESIZE: case EVENT_JOB_FINISH2: case EVENT_JOB_STARTLIMIT:
    case EVENT_JOB_PROVISION_START: case EVENT_JOB_PROVISION_END: case EVENT_JOB_PROV_HOST:
    case EVENT_MIG_TIMEOUT: case EVENT_JOB_RESIZE_REQUEST:
        return ID_FIRST;
    default:
        return jobIdPattern_(type);
    }
}

// The local cluster's name is kept once found: a walk compares it with
// every entry of every record. A look-up that fails is asked again at the
// next check, so that one passing failure does not make the local cluster
// foreign for the rest of a long walk; until then nothing equals it.
static int isLocalCluster(const char *name)
{
    static char *local;
    if (local == NULL) {
        const char *found = zo_getclustername();
        if (found != NULL)
            local = strdup(found);
    }
    return local != NULL && strcmp(name, local) == 0;
}

static void learnLocalId(struct localJobIdList *list, int64_t id)
{
    int room = list->jobIds == NULL ? 0 : list->room > 0 ? list->room : LOCAL_JOBID_STEP;
    if (list->numJobIds >= room) {
        int64_t *grown = (int64_t *)realloc(list->jobIds, sizeof(int64_t) * (size_t)(room + LOCAL_JOBID_STEP));
        if (grown == NULL) {
            fprintf(stderr, "%s: %s() failed.\n", "checkJobEventAndJobId", "malloc");
            exit(255);
        }
        list->jobIds = grown;
        room += LOCAL_JOBID_STEP;
        sizeOfJobId += LOCAL_JOBID_STEP;
    }
    list->room = room;
    list->jobIds[list->numJobIds++] = id;
}

// JOB_NEW of a job forwarded to us: the entries that asked for its source
// cluster and id learn its local id.
static void learnFromJobNew(const struct jobNewLog *rec, const struct jobFilter_ *f)
{
    for (int i = 0; i < f->numJobs; i++) {
        char **name = &f->clusterNames[i];
        if (*name != NULL && f->origClusterNames != NULL && f->origClusterNames[i] != NULL &&
            strcmp(*name, f->origClusterNames[i]) != 0) {
            char *again = strdup(f->origClusterNames[i]);
            if (again != NULL) {
                free(*name);
                *name = again;
            }
        }
        if (*name == NULL || rec->srcCluster == NULL || zuk_jobid_number(f->jobIds[i]) != zuk_jobid_number(rec->srcJobId) ||
            strcmp(*name, rec->srcCluster) != 0 || **name == '\0' || isLocalCluster(*name))
            continue;
        learnLocalId(&f->localJobIds[i], ((int64_t)rec->idx << 32) | (uint32_t)rec->jobId);
        char *empty = strdup("");
        if (empty != NULL) {
            free(*name);
            *name = empty;
        }
    }
}

static int learnedHas(const struct localJobIdList *list, int jobId)
{
    for (int k = 0; list != NULL && k < list->numJobIds; k++)
        if (zuk_jobid_number(list->jobIds[k]) == jobId)
            return 1;
    return 0;
}

static int entryMatches(const struct jobFilter_ *f, int i, int jobId)
{
    if (f->clusterNames == NULL || !evAbove_(3.0))
        return zuk_jobid_number(f->jobIds[i]) == jobId;
    const char *name = f->clusterNames[i];
    if (name == NULL)
        return 0;
    const struct localJobIdList *learned = f->localJobIds != NULL ? &f->localJobIds[i] : NULL;
    // The ids learned stay the job's while the entry waits for another
    // JOB_NEW of its source cluster.
    if (learned != NULL && learned->numJobIds > 0)
        return learnedHas(learned, jobId);
    if (*name == '\0' || isLocalCluster(name))
        return zuk_jobid_number(f->jobIds[i]) == jobId;
    return 0;
}

int checkJobEventAndJobId(char *body, int type, int numJobs, int64_t *jobIds, char **clusterNames,
                          struct localJobIdList *localJobIds, char **origClusterNames)
{
    struct jobFilter_ f = {numJobs, jobIds, clusterNames, localJobIds, origClusterNames};
    int jobId = 0;
    if (type == EVENT_JOB_NEW) {
        if (numJobs == 0)
            return 1;
        // The full reader's messages are the caller's to make.
        char saved[ZUK_EVENT_MSG_LEN];
        memcpy(saved, zukEventErrMsg, sizeof(saved));
        int savedErr = zukerrno;
        struct jobNewLog rec;
        memset(&rec, 0, sizeof(rec));
        readJobNew(body, &rec);
        memcpy(zukEventErrMsg, saved, sizeof(saved));
        zukerrno = savedErr;
        jobId = rec.jobId;
        if (clusterNames != NULL && localJobIds != NULL)
            learnFromJobNew(&rec, &f);
        free_jobNewLog(&rec);
    } else {
        enum idPattern pattern = filterPattern(type);
        if (pattern == ID_NONE)
            return 0;
        // A body without its numbers is read, and its reader reports it.
        if (!scanJobId_(body, pattern, &jobId))
            return 1;
    }
    if (numJobs == 0)
        return 1;
    for (int i = 0; i < numJobs; i++)
        if (entryMatches(&f, i, jobId))
            return 1;
    return 0;
}

static struct eventRec *headerFault(int err)
{
    zukerrno = err;
    return NULL;
}

struct eventRec *nextJobRecord_(struct ownedEventRec_ *own, jobLineSource_ next, void *from,
                                int *lineNum, const struct jobFilter_ *f, const char *fn)
{
    struct eventRec *rec = renewOwnedRec_(own);
    for (;;) {
        (*lineNum)++;
        char *line = next(from);
        if (line == NULL)
            return NULL;
        if (line[0] == '#')
            continue;
        char *cp = line;
        if (line[0] == '_') {
            if (decryptLine(&cp, rec) < 0) {
                if (zukerrno == ZUKE_UNKNOWN_EVENT)
                    continue;
                return headerFault(zukerrno == ZUKE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EVENT_FORMAT);
            }
        } else {
            if (logclass & LC_TRACE)
                zo_syslog(LOG_DEBUG2, "%s: line=%s", fn, line);
            enum headerStage stage = parseEventHeader_(line, rec, &walkHeader_, own, &cp);
            if (stage == HEADER_SKIP)
                continue;
            if (stage != HEADER_OK)
                return headerFault(ZUKE_EVENT_FORMAT);
        }
        if (!checkJobEventAndJobId(cp, rec->type, f->numJobs, f->jobIds, f->clusterNames, f->localJobIds,
                                   f->origClusterNames))
            continue;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG2, "%s: log.type=%x", fn, rec->type);
        zukerrno = 0;
        readOwnedRecord_(cp, rec, own);
        return zukerrno == 0 ? rec : NULL;
    }
}

static char *streamJobLine(void *from)
{
    zoerrno = 0;
    char *line = getNextLine_((FILE *)from, 0);
    if (line == NULL)
        zukerrno = zoerrno == ZOE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EOF;
    return line;
}

struct eventRec *zukGetNextJobRecFromFile(FILE *fp, int *lineNum, int numJobs, int64_t *jobIds,
                                          char **clusterNames, struct localJobIdList *localJobIds,
                                          char **origClusterNames)
{
    static struct ownedEventRec_ own;
    struct jobFilter_ f = {numJobs, jobIds, clusterNames, localJobIds, origClusterNames};
    return nextJobRecord_(&own, streamJobLine, fp, lineNum, &f, "zukGetNextJobRecFromFile");
}

static long lastCtime = -1;

static long changeTime(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 ? (long)st.st_ctime : -1;
}

static int exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

// dir/zuk.events.<num>, or the live dir/zuk.events for num < 0; a path
// that does not fit is left empty (it names no file), never cut short into
// the name of another.
static void filePath(char *path, size_t size, const char *dir, int num)
{
    int n = num < 0 ? snprintf(path, size, "%s/%s", dir, LIVE_FILE)
                    : snprintf(path, size, "%s/%s.%d", dir, LIVE_FILE, num);
    if (n < 0 || (size_t)n >= size)
        path[0] = '\0';
}

// The file to read after handle's current one, into path; its number in
// curFileNum.
static void chooseNextFile(struct elogHandle *h, const char *dir, char *path, size_t size,
                           const struct jobFilter_ *f, struct jobIdIndexReader *index)
{
    if (h->curFileNum == 1) {
        char switching[4096], first[4096];
        filePath(switching, sizeof(switching), dir, 0);
        filePath(first, sizeof(first), dir, 1);
        long firstCtime = changeTime(first);
        if (maxOpenFiles >= 1 && lastCtime != -1 && firstCtime != -1 && firstCtime != lastCtime) {
            snprintf(path, size, "%s", first);
            maxOpenFiles = -1;
        } else if (maxOpenFiles >= 1 && exists(switching)) {
            while (exists(switching))
                millisleep_(MS_PER_SECOND);
            snprintf(path, size, "%s", first);
            maxOpenFiles = -1;
        } else {
            maxOpenFiles = -1;
            filePath(path, size, dir, -1);
            h->curFileNum = 0;
            h->lastFileNum = -1;
        }
        return;
    }
    int next = -1;
    if (index != NULL)
        next = getNextFileNumFromIndexS(index, f->numJobs, f->jobIds, f->clusterNames);
    if (next == -1) {
        char current[4096];
        filePath(current, sizeof(current), dir, h->curFileNum);
        long ctime = changeTime(current);
        if (maxOpenFiles != -1 && lastCtime != -1 && ctime != -1 && ctime != lastCtime)
            h->curFileNum++;
        h->curFileNum--;
        filePath(path, size, dir, h->curFileNum);
    } else if (next == 0) {
        filePath(path, size, dir, -1);
        h->curFileNum = 0;
        h->lastFileNum = -1;
    } else {
        h->curFileNum = next;
        filePath(path, size, dir, next);
    }
}

struct eventRec *zukGetNextJobEvent(struct elogHandle *h, int *lineNum, int numJobs, int64_t *jobIds,
                                    struct jobIdIndexReader *indexReader, char **clusterNames,
                                    struct localJobIdList *localJobIds, char **origClusterNames)
{
    static const char fn[] = "zukGetNextJobEvent";
    struct jobFilter_ f = {numJobs, jobIds, clusterNames, localJobIds, origClusterNames};
    if (lastCtime == -1 && h->fp != NULL) {
        struct stat st;
        if (fstat(fileno(h->fp), &st) == 0)
            lastCtime = (long)st.st_ctime;
    }
    for (;;) {
        if (kelvaneFd != -1)
            return zukGetNextJobRecFromKL(kelvaneFd, lineNum, numJobs, jobIds, clusterNames, localJobIds,
                                          origClusterNames);
        struct eventRec *rec = NULL;
        if (h->fp != NULL)
            rec = zukGetNextJobRecFromFile(h->fp, lineNum, numJobs, jobIds, clusterNames, localJobIds,
                                           origClusterNames);
        else
            zukerrno = ZUKE_EOF;
        if (rec != NULL)
            return rec;
        if (h->curFileNum < 1 || zukerrno != ZUKE_EOF || h->curFileNum <= h->lastFileNum)
            return NULL;
        if (h->fp != NULL) {
            fclose(h->fp);
            h->fp = NULL;
        }
        char dir[4096];
        snprintf(dir, sizeof(dir), "%s", h->openPath);
        char *slash = strrchr(dir, '/');
        if (slash != NULL)
            *slash = '\0';
        else
            snprintf(dir, sizeof(dir), ".");
        char path[4096];
        chooseNextFile(h, dir, path, sizeof(path), &f, indexReader);
        snprintf(h->openPath, sizeof(h->openPath), "%s", path);
        *lineNum = 0;
        FILE *fp = NULL;
        for (int tries = 0; tries < 3 && fp == NULL; tries++)
            if ((fp = fopen(h->openPath, "r")) == NULL)
                millisleep_(2 * MS_PER_SECOND);
        if (fp == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fopen", h->openPath);
            zukerrno = ZUKE_SYS_CALL;
            return NULL;
        }
        struct stat st;
        lastCtime = fstat(fileno(fp), &st) == 0 ? (long)st.st_ctime : -1;
        if (h->curFileNum == 0)
            seekLiveFile_(fp, h->openPath, lineNum, fn, LOG_INFO, "%s: fscanf(%s) warning: old event file format");
        h->fp = fp;
    }
}
