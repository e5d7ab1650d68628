// Event files: the live zuk.events, read from the offset its first "#" line
// gives, and its rotated copies zuk.events.N (higher N older), each opening
// with "#" and its time stamp. A window picks the oldest copy to read and the
// newest; records then come one by one across the files. Below that, the
// stream readers that skip comment and blank lines and count lines.
#include "zuk.evline.h"
#include "zuk.evtype.h"
#include "lib.confmisc.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/times.h>
#include <unistd.h>

static const char LIVE_FILE[] = "zuk.events";
static struct elogHandle *eLogHandle;

// A path that does not fit is left empty (it names no file), never cut
// short into the name of another.
static void eventFilePath(char *path, size_t size, const char *dir, int num)
{
    int n = num == 0 ? snprintf(path, size, "%s/%s", dir, LIVE_FILE)
                     : snprintf(path, size, "%s/%s.%d", dir, LIVE_FILE, num);
    if (n < 0 || (size_t)n >= size)
        path[0] = '\0';
}

void countLineNum(FILE *fp, long offset, int *lineNum)
{
    if (fp == NULL || offset <= 0)
        return;
    for (;;) {
        int c = getc(fp);
        if (c == EOF)
            return;
        long pos = ftell(fp);
        if (pos > offset)
            return;
        if (c == '\n')
            (*lineNum)++;
        if (pos == offset)
            return;
    }
}

void seekLiveFile_(FILE *fp, const char *path, int *lineNum, const char *fn,
                         int oldLevel, const char *oldText)
{
    char mark;
    long offset = 0;
    if (fscanf(fp, "%c%ld ", &mark, &offset) == 2 && mark == '#') {
        *lineNum = 1;
        countLineNum(fp, offset, lineNum);
    } else {
        zo_syslog(oldLevel, oldText, fn, path);
        offset = 0;
    }
    if (fseek(fp, offset, SEEK_SET) != 0)
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "fseek", (int)offset);
}

struct elogHandle *zuk_openelog(struct elogWindow *window, int *lineNum)
{
    static const char fn[] = "zuk_openelog";
    struct elogHandle *handle = (struct elogHandle *)calloc(1, sizeof(*handle));
    if (handle == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    if (window == NULL) {
        zo_syslog(LOG_ERR, "%s: event directory is NULL", fn);
        free(handle);
        return NULL;
    }
    char path[4096];
    int cur = -1, last = -1, lastFixed = 0;
    for (int i = 1;; i++) {
        eventFilePath(path, sizeof(path), window->elogDir, i);
        struct stat st;
        if (stat(path, &st) != 0) {
            if (!lastFixed)
                last = i - 1;
            cur = i - 1;
            break;
        }
        FILE *fp = fopen(path, "r");
        if (fp == NULL) {
            zukerrno = ZUKE_SYS_CALL;
            free(handle);
            return NULL;
        }
        char mark;
        long stamp;
        if (fscanf(fp, "%c%ld", &mark, &stamp) != 2 || mark != '#') {
            zo_syslog(LOG_ERR, "%s: fscanf(%s) failed: old event file format", fn, path);
            fclose(fp);
            if (!lastFixed)
                last = i - 1;
            cur = i - 1;
            break;
        }
        fclose(fp);
        if (window->windowEnd > stamp && !lastFixed) {
            last = i - 1;
            lastFixed = 1;
        }
        if (window->windowStart >= stamp) {
            cur = i;
            break;
        }
    }
    if (cur == last)
        last = -1;
    eventFilePath(path, sizeof(path), window->elogDir, cur);
    FILE *fp = fopen(path, "r");
    if (fp == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fopen", path);
        free(handle);
        return NULL;
    }
    if (cur == 0)
        seekLiveFile_(fp, path, lineNum, fn, LOG_WARNING,
                     "%s: fscanf(%s) failed: event file is old format");
    handle->fp = fp;
    snprintf(handle->openPath, sizeof(handle->openPath), "%s", path);
    handle->curFileNum = cur;
    handle->lastFileNum = last;
    eLogHandle = handle;
    return handle;
}

struct eventRec *zuk_getelogrec(struct elogHandle *handle, int *lineNum)
{
    static const char fn[] = "zuk_getelogrec";
    struct eventRec *rec = NULL;
    if (handle->fp != NULL) {
        rec = zuk_geteventrec_decrypt(handle->fp, lineNum);
        if (rec == NULL && zukerrno == ZUKE_EOF) {
            fclose(handle->fp);
            handle->fp = NULL;
        }
    }
    if (rec != NULL || handle->lastFileNum < 0 || handle->curFileNum <= handle->lastFileNum)
        return rec;
    // On to the next newer file; what is left of this one is not read.
    if (handle->fp != NULL) {
        fclose(handle->fp);
        handle->fp = NULL;
    }
    char *cut = strstr(handle->openPath, LIVE_FILE);
    if (cut != NULL)
        *cut = '\0';
    char dir[4096];
    snprintf(dir, sizeof(dir), "%s", handle->openPath);
    size_t len = strlen(dir);
    if (len > 0 && dir[len - 1] == '/')
        dir[len - 1] = '\0';
    if (handle->curFileNum != 1) {
        handle->curFileNum--;
    } else {
        handle->curFileNum = 0;
        handle->lastFileNum = -1;
    }
    eventFilePath(handle->openPath, sizeof(handle->openPath), dir, handle->curFileNum);
    FILE *fp = fopen(handle->openPath, "r");
    if (fp == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fopen", handle->openPath);
        return NULL;
    }
    if (handle->curFileNum == 0)
        seekLiveFile_(fp, handle->openPath, lineNum, fn, LOG_ERR,
                     "%s: fscanf(%s) failed: old event file format");
    handle->fp = fp;
    return zuk_geteventrec_decrypt(fp, lineNum);
}

// Handles are released here: a handle serves until its close.
void zuk_closeelog(struct elogHandle *handle)
{
    if (handle == NULL)
        return;
    if (handle->fp != NULL) {
        fclose(handle->fp);
        handle->fp = NULL;
    }
    if (handle == eLogHandle)
        eLogHandle = NULL;
    free(handle);
}

// Next line that is not a comment; NULL with the batch error number set.
static char *nextRecordLine(FILE *fp)
{
    char *line;
    do {
        zoerrno = 0;
        line = getNextLine_(fp, 0);
        if (line == NULL) {
            zukerrno = zoerrno == ZOE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EOF;
            return NULL;
        }
    } while (line[0] == '#');
    return line;
}

// Shared by zuk_geteventrec, zuk_geteventrec_ex and zuk_geteventrec2.
static struct ownedEventRec_ plainRecord;

struct eventRec *zuk_geteventrec_ex(FILE *fp, int *lineNum, char *rawLine)
{
    struct eventRec *rec = renewOwnedRec_(&plainRecord);
    (*lineNum)++;
    char *line = nextRecordLine(fp);
    if (line == NULL)
        return NULL;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: line=%s", plainHeader_.name, line);
    if (rawLine != NULL)
        strcpy(rawLine, line);
    return parseEventLine_(line, rec, &plainHeader_, &plainRecord) == HEADER_OK ? rec : NULL;
}

struct eventRec *zuk_geteventrec(FILE *fp, int *lineNum)
{
    return zuk_geteventrec_ex(fp, lineNum, NULL);
}

struct eventRec *zuk_geteventrec2(FILE *fp, int *lineNum)
{
    struct eventRec *rec = zuk_geteventrec(fp, lineNum);
    if (rec == NULL)
        return NULL;
    struct eventRec *copy = (struct eventRec *)calloc(1, sizeof(*copy));
    if (copy == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    cpEventRecord(copy, rec);
    return copy;
}

// Process-time totals of the steps of the decrypting reader, for the
// timing log at the end of each file.
enum { STEP_READ, STEP_FREE, STEP_CALLOC, STEP_LINE, STEP_COUNT };
static const char *const stepTexts[STEP_COUNT] = {
    "%s: readEvent time u %4.2f s %4.2f", "%s: freeLogRec time u %4.2f s %4.2f",
    "%s: calloc logRec time u %4.2f s %4.2f", "%s: getNextLine_ time u %4.2f s %4.2f"};
static float stepUser[STEP_COUNT], stepSys[STEP_COUNT];
static long ticksPerSecond;

static int timing()
{
    return timinglevel >= 1 && ticksPerSecond >= 1;
}

static void stepStart(struct tms *t0)
{
    if (timing())
        times(t0);
}

static void timeStepEnd(int step, const struct tms *t0)
{
    if (!timing())
        return;
    struct tms t1;
    times(&t1);
    stepUser[step] += (float)(t1.tms_utime - t0->tms_utime) / (float)ticksPerSecond;
    stepSys[step] += (float)(t1.tms_stime - t0->tms_stime) / (float)ticksPerSecond;
}

struct eventRec *zuk_geteventrec_decrypt(FILE *fp, int *lineNum)
{
    static const char fn[] = "zuk_geteventrec_decrypt()";
    static struct eventRec *own;
    if (ticksPerSecond == 0)
        ticksPerSecond = sysconf(_SC_CLK_TCK);
    struct tms t0;
    stepStart(&t0);
    if (own != NULL) {
        freeLogRec(own);
        free(own);
        own = NULL;
    }
    timeStepEnd(STEP_FREE, &t0);
    stepStart(&t0);
    own = (struct eventRec *)calloc(1, sizeof(*own));
    timeStepEnd(STEP_CALLOC, &t0);
    if (own == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    (*lineNum)++;
    stepStart(&t0);
    char *line = nextRecordLine(fp);
    timeStepEnd(STEP_LINE, &t0);
    if (line == NULL) {
        if (timinglevel > 0) {
            for (int i = 0; i < STEP_COUNT; i++) {
                zo_syslog(LOG_INFO, stepTexts[i], fn, stepUser[i], stepSys[i]);
                stepUser[i] = stepSys[i] = 0.0f;
            }
        }
        return NULL;
    }
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: line=%s", fn, line);
    stepStart(&t0);
    enum headerStage stage = parseEventLine_(line, own, &decryptHeader_);
    timeStepEnd(STEP_READ, &t0);
    return stage == HEADER_OK ? own : NULL;
}

time_t zuk_getAcctFileTime(const char *path)
{
    static const char fn[] = "zuk_getAcctFileTime";
    if (path == NULL)
        return -1;
    if (zukerrno == ZUKE_EOF)
        zukerrno = 0;
    FILE *fp = fopen(path, "r");
    if (fp == NULL)
        return -1;
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) {
        fclose(fp);
        return -1;
    }
    int lineNum = 0;
    time_t answer;
    for (;;) {
        struct eventRec *rec = zuk_geteventrec(fp, &lineNum);
        if (rec != NULL) {
            answer = rec->eventTime;
            break;
        }
        if (zukerrno == ZUKE_EOF) {
            answer = st.st_size == 0 ? st.st_mtime : -1;
            break;
        }
        // A reader that cannot go on (no memory) ends the search too.
        if (zukerrno == ZUKE_NO_MEM) {
            answer = -1;
            break;
        }
        if (logclass & LC_EXEC)
            zo_syslog(LOG_DEBUG, "%s: Error in reading event file <%s> at line <%d>\n", fn, path, lineNum);
    }
    fclose(fp);
    return answer;
}
