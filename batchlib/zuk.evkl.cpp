// Event lines paged from the analytics data service: each page is a text of
// event lines and control lines (the scroll id of the next page, record
// counts, "record_number=0" when nothing remains). The lines read as the
// event files' lines do, by any type or by the job filter of the walks.
#include "zuk.evjobs.h"
#include "zuk.evline.h"
#include "lib.confmisc.h"

#include <stdlib.h>
#include <string.h>

#define KL_SCROLL_PREFIX "scroll_id="
#define KL_NO_RECORDS "record_number=0"
#define KL_COUNT_WORD "record_number"
// Control lines are short; an event line may hold the count word too.
#define KL_COUNT_LINE_MAX 100

static char *block;
static char *orgBlock;
static char *scroll_id;

static void dropBlock()
{
    free(orgBlock);
    orgBlock = block = NULL;
}

char *getNextLineKL(int chan)
{
    for (;;) {
        if (block == NULL) {
            int capacity = 0;
            if ((orgBlock = getBlockFromKL(chan, &capacity, scroll_id)) == NULL)
                return NULL;
            block = orgBlock;
        }
        int lineNum = 0;
        char *line = getBufNextLineC_(&block, &lineNum, 0);
        if (line == NULL) {
            dropBlock();
            continue;
        }
        if (strncmp(line, KL_NO_RECORDS, strlen(KL_NO_RECORDS)) == 0) {
            dropBlock();
            return NULL;
        }
        if (strlen(line) < KL_COUNT_LINE_MAX && strstr(line, KL_COUNT_WORD) != NULL)
            continue;
        if (strncmp(line, KL_SCROLL_PREFIX, strlen(KL_SCROLL_PREFIX)) == 0) {
            char *id = strdup(strchr(line, '=') + 1);
            if (id != NULL) {
                free(scroll_id);
                scroll_id = id;
            }
            continue;
        }
        return line;
    }
}

static char *serviceLine(void *from)
{
    zoerrno = 0;
    char *line = getNextLineKL(*(int *)from);
    if (line == NULL)
        zukerrno = zoerrno == ZOE_NO_MEM ? ZUKE_NO_MEM : ZUKE_EOF;
    return line;
}

struct eventRec *zuk_geteventrecKL(int chan, int *lineNum, char *rawLine)
{
    static struct ownedEventRec_ owned;
    struct eventRec *own = renewOwnedRec_(&owned);
    (*lineNum)++;
    char *line;
    do {
        if ((line = serviceLine(&chan)) == NULL)
            return NULL;
    } while (line[0] == '#');
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG2, "%s: line=%s", serviceHeader_.name, line);
    if (rawLine != NULL)
        strcpy(rawLine, line);
    return parseEventLine_(line, own, &serviceHeader_, &owned) == HEADER_OK ? own : NULL;
}

struct eventRec *zukGetNextJobRecFromKL(int chan, int *lineNum, int numJobs, int64_t *jobIds,
                                        char **clusterNames, struct localJobIdList *localJobIds,
                                        char **origClusterNames)
{
    static struct ownedEventRec_ own;
    struct jobFilter_ f = {numJobs, jobIds, clusterNames, localJobIds, origClusterNames};
    return nextJobRecord_(&own, serviceLine, &chan, lineNum, &f, "zukGetNextJobRecFromKL");
}
