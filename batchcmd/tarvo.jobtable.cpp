// The default job table of tarvo: the header, the default and wide rows, the
// usage columns of -W and the continuation lines of further hosts, and the
// small duration and task-count helpers the rows use.
#include "tarvo.jobtable.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <charconv>
#include <string>

#include "lib.i18n.h"
#include "lib.id.h"
#include "lib.misc.h"
#include "tarvo.h"
#include "tarvo.outbuf.h"
#include "zuk.dasreport.h"
#include "zuk.report.h"
#include "zuk.util.h"

char *Timer2String(float seconds)
{
    static char text[20];
    int whole = (int)seconds;
    int hundredths = ((int)(seconds * 100)) % 100;
    snprintf(text, sizeof(text), "%03d:%02d:%02d.%02d", whole / 3600, (whole / 60) % 60, whole % 60,
             hundredths);
    return text;
}

// The count after key, read up to the next blank or key.
static int countAfter(const char *from, const char *key, int *out)
{
    const char *at = strstr(from, key);
    if (at == NULL)
        return -1;
    *out = atoi(at + strlen(key));
    return 0;
}

int parseTaskStatus(const char *text, int *pend, int *run, int *done, int *exited)
{
    if (text == NULL)
        return -1;
    char *copy = strdup(text);
    if (copy == NULL)
        return -1;
    int rc = -1;
    const char *tasks = strstr(copy, "Tasks:");
    if (tasks != NULL && countAfter(tasks, "PEND=", pend) == 0 && countAfter(tasks, "RUN=", run) == 0 &&
        countAfter(tasks, "DONE=", done) == 0 && countAfter(tasks, "EXIT=", exited) == 0)
        rc = 0;
    free(copy);
    return rc;
}

#define MR_RECORDS_PER_MESSAGE 60

struct msgPair {
    int index;
    const char *text;
};

static int compareMsgPairs(const void *a, const void *b)
{
    return comp(&((const struct msgPair *)a)->index, &((const struct msgPair *)b)->index);
}

// Map-reduce progress from the job's external messages: each message, in
// index order, holds pieces that begin with "ID"; a piece that names an id
// fills one counter record. The last record of the room always stays
// empty, so a reader can walk to the first record without an id.
struct mrStatusRec *processExternalMessage(int numMsgs, struct jobExternalMsgReply **msgs)
{
    size_t n = numMsgs > 0 ? (size_t)numMsgs : 0;
    size_t room = n * MR_RECORDS_PER_MESSAGE;
    struct msgPair *pairs = (struct msgPair *)calloc(n > 0 ? n : 1, sizeof(*pairs));
    struct mrStatusRec *recs = (struct mrStatusRec *)calloc(room > 0 ? room : 1, sizeof(*recs));
    if (pairs == NULL || recs == NULL) {
        fprintf(stderr, "%s: %s() failed.", "processExternalMessage", "calloc");
        exit(-1);
    }
    for (size_t i = 0; i < n; i++) {
        bool present = msgs != NULL && msgs[i] != NULL;
        pairs[i].index = present ? msgs[i]->msgIdx : -1;
        pairs[i].text = present ? msgs[i]->desc : NULL;
    }
    qsort(pairs, n, sizeof(*pairs), compareMsgPairs);
    size_t next = 0;
    for (size_t i = 0; i < n && next + 1 < room; i++) {
        const char *from = pairs[i].index >= 0 && pairs[i].text != NULL ? strstr(pairs[i].text, "ID") : NULL;
        if (from == NULL)
            continue;
        std::string copy = from;
        for (size_t at = 0; at < copy.size() && next + 1 < room;) {
            size_t end = copy.find("ID", at + 2);
            std::string piece = copy.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // The piece that marks the end still keeps what it filled, so
            // the next message never writes into a used record.
            bool last = processOneMRExtMessage(piece.data(), &recs[next]) < 0;
            if (recs[next].id != NULL)
                next++;
            if (last)
                break;
            at = end == std::string::npos ? copy.size() : end;
        }
    }
    free(pairs);
    return recs;
}

int jobIdWidth(void)
{
    const char *v = zukParams[ZP_ZUK_JOBID_DISP_LENGTH].paramValue;
    if (v == NULL)
        return 7;
    char *end = NULL;
    long w = strtol(v, &end, 10);
    if (end == v || *end != '\0' || w < 7 || w > 10)
        return 7;
    return (int)w;
}

static bool pendingStatus(int status)
{
    return (status & (JST_PEND | JST_PSUSP)) != 0;
}

#define PEND_NEXT_TIME_EVENT 24

static bool first = true;
static bool showHeaderForEligible = true;
static bool showHeaderForIneligible = true;
int startShowEligibleJob = 0;
int startShowIneligibleJob = 0;
int startShowNotPendingJob = 0;

void resetJobTable_(void)
{
    first = showHeaderForEligible = showHeaderForIneligible = true;
    startShowEligibleJob = startShowIneligibleJob = 0;
}

static void printHeader(const struct jobInfoEnt *job, int w, unsigned options, unsigned options2)
{
    printf("JOBID   %*s", w - 7, "");
    if (job->jType == 3) {
        fputs(" ARRAY_SPEC  OWNER   NJOBS PEND DONE  RUN EXIT SSUSP USUSP PSUSP\n", stdout);
        return;
    }
    if (options & QOPT_VL) {
        fputs("OWNER    JOB_NAME   NTASKS PEND DONE  RUN EXIT\n", stdout);
        return;
    }
    if (options2 & QOPT2_MR) {
        fputs("OWNER    JOB_NAME   MR_JOBID   TOTAL(M/R) PEND(M/R) RUN(M/R) FINISHED(M/R) PROGRESS(M/R)\n", stdout);
        return;
    }
    const char *base = variantHeaderBase(options, options2);
    fputs(base != NULL ? base : "USER    STAT  QUEUE      FROM_HOST   EXEC_HOST   JOB_NAME   SUBMIT_TIME", stdout);
    if (options & QOPT_WL)
        fputs("   TIME_LEFT", stdout);
    if (options & QOPT_WP)
        fputs("   %COMPLETE", stdout);
    if (options & QOPT_WF)
        fputs("   FINISH_TIME", stdout);
    if (Wflag) {
        fputs("  PROJ_NAME CPU_USED MEM SWAP PIDS START_TIME FINISH_TIME", stdout);
        if (zukParamIs_(ZP_ZUK_TARVO_DISPLAY_ENH, "y"))
            fputs(" SLOTS", stdout);
    }
    fputc('\n', stdout);
}

__attribute__((noinline)) static void headerIfDue(const struct jobInfoEnt *job, int w, unsigned options,
                                                  unsigned options2)
{
    if (showHeaderForIneligible && startShowIneligibleJob) {
        first = true;
        showHeaderForIneligible = false;
    }
    if (showHeaderForEligible && startShowEligibleJob) {
        first = true;
        showHeaderForEligible = false;
    }
    if (first && !noheader) {
        first = false;
        printHeader(job, w, options, options2);
    }
}

static void printUsageColumns(const struct jobInfoEnt *job)
{
    const char *proj = job->submit.projectName != NULL ? job->submit.projectName : "";
    float cpu = job->cpuTime > 0 ? job->cpuTime : (float)(job->runRusage.utime + job->runRusage.stime);
    printf(" %-10s %-10s", proj, Timer2String(cpu));
    int s = job->status;
    if (s == JST_PEND || s == JST_PSUSP || s == JST_RUN || s == JST_SSUSP || s == JST_USUSP) {
        printf(" %-6ld %-6ld ", job->runRusage.mem > 0 ? job->runRusage.mem : 0L,
               job->runRusage.swap > 0 ? job->runRusage.swap : 0L);
        if (job->runRusage.npids <= 0 || job->runRusage.pidInfo == NULL)
            fputs(" - ", stdout);
        for (int i = 0; i < job->runRusage.npids && job->runRusage.pidInfo != NULL; i++)
            printf(i == 0 ? "%d" : ",%d", job->runRusage.pidInfo[i].pid);
    } else {
        fputs(" -  -  - ", stdout);
    }
    if (job->startTime == 0)
        fputs(" - ", stdout);
    else
        printf(" %s", Time2String((time_t)job->startTime));
    if (job->endTime == 0)
        fputs(" - ", stdout);
    else
        printf(" %s", Time2String((time_t)job->endTime));
    if (zukParamIs_(ZP_ZUK_TARVO_DISPLAY_ENH, "y")) {
        if (job->startTime != 0)
            printf(" %d", job->numExecHosts);
        else
            fputs(" - ", stdout);
    }
    fputc('\n', stdout);
}

// The hosts after the first, joined with ':' for the wide row.
static std::string wideHosts(const struct jobInfoEnt *job, const char *firstText, const struct nameList *groups)
{
    std::string text = firstText;
    if (groups != NULL) {
        for (int i = 1; i < groups->count; i++)
            text += ":" + std::to_string(groups->counts[i]) + "*" + groups->names[i];
    } else {
        for (int i = 1; i < job->numExecHosts; i++)
            text += std::string(":") + job->execHosts[i];
    }
    return text.empty() ? "   -   " : text;
}

// The load-index names of the suspending reasons, built from the first job
// of a run that asks for reasons and kept for the rest of it.
static struct loadIndexLog *loadIndex = NULL;
static bool loadIndexBuilt = false;

static void buildLoadIndex(struct jobInfoEnt *job, unsigned options)
{
    if (loadIndexBuilt || !(options & (QOPT_PEND | QOPT_SUSP)))
        return;
    loadIndex = initLoadIndex(job, NULL);
    loadIndexBuilt = true;
}

// The pending reasons of a pending job when they were asked for (with -pe,
// -pi or -pei only when eligible pending time is tracked), then the
// suspending reasons of a suspended one under -s.
static void printReasons(struct jobInfoEnt *job, struct jobInfoHead *head, unsigned options, unsigned options2)
{
    bool wantPending = (options & QOPT_PEND) && (!(options2 & (QOPT2_PEND_ELIGIBLE | QOPT2_PEND_INELIGIBLE | QOPT2_PEND_SPLIT)) || (options2 & QOPT2_PEND_TRACKED));
    if (pendingStatus(job->status) && wantPending) {
        outFlush_();
        const char *text = zuk_pendreason_ex(reasonLevel, job, head, job->clusterId);
        fputs(text != NULL ? text : "", stdout);
        if (reasonLevel == 0 && text != NULL && strstr(text, "External scheduler reason") != NULL &&
            job->detailReason != NULL && job->detailReason[0] != '\0')
            printf(" Detail reason: %s\n", job->detailReason);
        if (job->nReasons > 0 && job->reasonTb != NULL && (job->reasonTb[0] & 0xffff) == PEND_NEXT_TIME_EVENT) {
            char prline[512];
            time_t next = job->nextEventTime;
            snprintf(prline, sizeof(prline), " Next time event <%s>\n",
                     next != 0 ? i18n_ctime(zo_catd, 3, &next) : "none");
            prtLine(prline);
        }
    }
    if (!(options & QOPT_SUSP))
        return;
    outFlush_();
    if ((job->status & JST_PSUSP) && !(options & QOPT_PEND)) {
        const char *text = zuk_pendreason_ex(reasonLevel, job, head, job->clusterId);
        fputs(text != NULL ? text : "", stdout);
    } else if (job->status & (JST_SSUSP | JST_USUSP)) {
        const char *text = zuk_suspreason_ex(job->reasons, job->subreasons, job->detailReason, loadIndex);
        fputs(text != NULL ? text : "", stdout);
    }
}

void printTimeColumns(struct jobInfoEnt *job, unsigned options)
{
    if (!(options & (QOPT_WL | QOPT_WF | QOPT_WP)))
        return;
    int estimate = -1, limit = -1;
    convertRunTime(job, &estimate, &limit);
    char text[128];
    if (options & QOPT_WL) {
        getTimeLeft(text, estimate, limit, job);
        printf(" %-11.11s", text);
    }
    if (options & QOPT_WP) {
        getComPercentage(text, estimate, limit, job);
        printf(" %-11.11s", text);
    }
    if (options & QOPT_WF) {
        getDoneTime(text, estimate, limit, job);
        printf(" %-14.14s", text);
    }
}

// Copies text cut to width at out, over blanks already there, as printf's
// "%-W.Ws" would print it; the next place. The texts are short: a loop
// costs less than the calls of strnlen and memcpy.
static char *putField(char *out, const char *text, int width)
{
    for (int i = 0; i < width && text[i] != '\0'; i++)
        out[i] = text[i];
    return out + width;
}

// putField of a text whose length is known, inline: the width is a constant
// where the row calls it.
static inline char *putKnownField(char *out, const char *text, size_t len, int width)
{
    copyShortRun_(out, text, len < (size_t)width ? len : (size_t)width);
    return out + width;
}

// A few recent users, each name with its OS name; a longer name or one
// whose conversion fails is converted each time (a failure sets zoerrno).
namespace {
const int USER_SLOTS = 16;
const size_t USER_TEXT = 64;
struct userSlot {
    char name[USER_TEXT];
    char text[USER_TEXT];
    size_t textLength;
    char column[8];   // the text as the row's user column shows it, with its blank
};
userSlot userSlots[USER_SLOTS];
int usedUserSlots = 0, nextUserSlot = 0;
// The slot last kept or found for a name by its first two bytes, plus one
// (0: none): a listing's users mostly differ there, and a row looks one
// slot up in place of a walk over the slots. A slot kept anew for another
// name leaves stale places, which the comparison turns down.
unsigned char slotByStart[256];

unsigned startKey(const char *name)
{
    unsigned first = (unsigned char)name[0];
    return first == 0 ? 0 : (first * 31 + (unsigned char)name[1]) & 255;
}

bool sameText(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}
}  // namespace

// keptOSUserName when the slot of the name's start holds another name.
__attribute__((noinline)) static const userSlot *searchedOSUserName(const char *zorName, unsigned key)
{
    for (int i = 0; i < usedUserSlots; i++)
        if (sameText(userSlots[i].name, zorName)) {
            slotByStart[key] = (unsigned char)(i + 1);
            return &userSlots[i];
        }
    return NULL;
}

// The kept slot of zorName, NULL when it is not kept. A kept name is
// shorter than USER_TEXT, so a longer zorName never matches one.
static inline const userSlot *keptOSUserName(const char *zorName)
{
    unsigned key = startKey(zorName);
    int at = slotByStart[key] - 1;
    if (at >= 0 && sameText(userSlots[at].name, zorName))
        return &userSlots[at];
    return searchedOSUserName(zorName, key);
}

const char *keptOSUserText_(const char *zorName, size_t *length)
{
    const userSlot *kept = keptOSUserName(zorName);
    if (kept == NULL)
        return NULL;
    *length = kept->textLength;
    return kept->text;
}

int tableOSUserName(const char *zorName, char *buf, size_t size)
{
    bool fits = zorName != NULL && buf != NULL && size >= USER_TEXT;
    const userSlot *kept = fits ? keptOSUserName(zorName) : NULL;
    if (kept != NULL) {
        copyShortRun_(buf, kept->text, kept->textLength + 1);
        return 0;
    }
    int rc = getOSUserName_(zorName, buf, size);
    if (rc != 0 || !fits || strnlen(zorName, USER_TEXT) >= USER_TEXT)
        return rc;
    size_t textLength = strnlen(buf, USER_TEXT);
    if (textLength >= USER_TEXT)
        return rc;
    slotByStart[startKey(zorName)] = (unsigned char)(nextUserSlot + 1);
    userSlot &slot = userSlots[nextUserSlot];
    nextUserSlot = (nextUserSlot + 1) % USER_SLOTS;
    if (usedUserSlots < USER_SLOTS)
        usedUserSlots++;
    memcpy(slot.name, zorName, strlen(zorName) + 1);
    memcpy(slot.text, buf, textLength + 1);
    slot.textLength = textLength;
    memset(slot.column, ' ', sizeof slot.column);
    memcpy(slot.column, buf, textLength < 7 ? textLength : 7);
    return rc;
}

namespace {
// A continuation line: blanks, then the text of len characters.
inline void putRowLine(size_t blanks, const char *text, size_t len)
{
    // The indent is the id column and at most 38 more: 64 blanks go down
    // in a few stores, the text over the end of them.
    const size_t INDENT = 64;
    size_t need = blanks + len + 1 > INDENT ? blanks + len + 1 : INDENT;
    char *at = outPlace_(need);
    if (at == NULL) {
        printf("%*s%s\n", (int)blanks, "", text);
        return;
    }
    if (blanks <= INDENT)
        memset(at, ' ', INDENT);
    else
        memset(at, ' ', blanks);
    copyShortRun_(at + blanks, text, len);
    at[blanks + len] = '\n';
    outKeep_(at + blanks + len + 1);
}
}  // namespace

void displayJobs(struct jobInfoEnt *job, struct jobInfoHead *head, unsigned options, int displayFormat,
                 unsigned options2)
{
    buildLoadIndex(job, options);
    int w = jobIdWidth();
    char ownerRoom[512];
    const userSlot *kept = job->userName != NULL ? keptOSUserName(job->userName) : NULL;
    const char *owner = kept != NULL ? kept->text : NULL;
    size_t ownerLen = kept != NULL ? kept->textLength : 0;
    if (owner == NULL) {
        owner = ownerRoom;
        if (job->userName == NULL || tableOSUserName(job->userName, ownerRoom, sizeof(ownerRoom)) < 0)
            mystrncpy(ownerRoom, job->userName != NULL ? job->userName : "", sizeof(ownerRoom));
        ownerLen = strlen(ownerRoom);
    }

    int n = job->numExecHosts;
    const struct nameList *groups = NULL;
    if (n > 1 && zukParamIs_(ZP_ZUK_SHORT_HOSTLIST, "1")) {
        groups = zuk_compressStrList(job->execHosts, n);
        if (groups == NULL)
            exit(99);
    }
    const char *status = get_status(const_cast<struct jobInfoEnt *>(job));

    char submitText[64];
    time_t submitted = job->submitTime;
    size_t submitLen = ctimeLayoutText_(4, &submitted, submitText, (int)sizeof(submitText));

    // The first host as the record holds it, cut to the room of a copy
    // where the wide row shows it whole; the other rows show 11 characters.
    char hostRoom[1100];
    const char *hostText = hostRoom;
    if (pendingStatus(job->status))
        hostRoom[0] = '\0';
    else if (n == 0 || job->execHosts == NULL)
        snprintf(hostRoom, sizeof(hostRoom), "   -   ");
    else if (groups != NULL)
        snprintf(hostRoom, sizeof(hostRoom), "%d*%s", groups->counts[0], groups->names[0]);
    else if (job->execHosts[0] != NULL &&
             (displayFormat != DISP_WIDE || strnlen(job->execHosts[0], sizeof(hostRoom)) < sizeof(hostRoom)))
        hostText = job->execHosts[0];
    else
        mystrncpy(hostRoom, job->execHosts[0], sizeof(hostRoom));

    // The name an array element shows is made here, never in the record.
    const char *name = job->submit.jobName != NULL ? job->submit.jobName : "";
    int number = zuk_jobid_number(job->jobId), index = zuk_jobid_index(job->jobId);
    const char *bracket = job->jobId != -1 && index != 0 ? vyd_strchr(name, '[') : NULL;
    bool elementName = bracket != NULL;
    std::string elementRoom;
    if (elementName) {
        elementRoom.assign(name, (size_t)(bracket - name)).append("[").append(std::to_string(index)).append("]");
        name = elementRoom.c_str();
    }

    // A header is due only at the first job and at the first of each
    // eligibility section.
    if (first || startShowIneligibleJob || startShowEligibleJob) {
        outFlush_();
        headerIfDue(job, w, options, options2);
    }
    int k = w + ((options & QOPT_FWD) ? 26 : 38);

    const char *queue = job->submit.queue != NULL ? job->submit.queue : "";
    const char *from = job->fromHost != NULL ? job->fromHost : "";
    // The texts the other row forms share; the narrow default row takes
    // its own and they are not gathered for it.
    bool summarize = maySummarize(job, options, options2), vary = mayVary(options, options2);
    bool prio = (options2 & QOPT2_PRIO) != 0;
    struct jobRowTexts rt;
    if (summarize || vary || prio || displayFormat == DISP_WIDE) {
        rt = {w, owner, status, queue, from, hostText, std::string(), name, submitText, number, index};
        if (displayFormat == DISP_WIDE)
            rt.wideHostText = pendingStatus(job->status) ? "   -    " : wideHosts(job, hostText, groups);
    }
    bool timed = (options & (QOPT_WL | QOPT_WF | QOPT_WP)) != 0;
    // Only the default row goes through the buffer; the other forms print.
    if (summarize || vary || prio || timed || Wflag || displayFormat == DISP_WIDE)
        outFlush_();
    // Summary rows show counters and nothing below them.
    if (summarize && printSummaryRow(job, &rt, options, options2, displayFormat))
        return;
    bool varied = vary && printVariantRow(job, &rt, options, options2, displayFormat);
    if (!varied && !prio) {
        if (displayFormat != DISP_WIDE) {
            // A longer name or id shows its end behind a star.
            size_t nameLen = strlen(name);
            char shortName[11];
            const char *nameText = name;
            if (nameLen > 10) {
                shortName[0] = '*';
                memcpy(shortName + 1, name + nameLen - 9, 9);
                shortName[10] = '\0';
                nameText = shortName;
            }
            // With an id at most 10 wide (jobIdWidth), the columns, their
            // blanks and the line end take 84 characters. The id's digits
            // (11 at most) go straight into the row.
            char timedRow[96];
            char *row = timed ? timedRow : outPlace_(96);
            memset(row, ' ', 96);
            char *idEnd = std::to_chars(row, row + 16, number).ptr;
            if (idEnd - row > w) {
                memmove(row + 1, idEnd - (w - 1), (size_t)(w - 1));
                row[0] = '*';
                memset(row + w, ' ', (size_t)(idEnd - (row + w)));
            }
            char *at = row + w + 1 + 7;
            if (kept != NULL)
                memcpy(row + w + 1, kept->column, sizeof kept->column);
            else
                putKnownField(row + w + 1, owner, ownerLen, 7);
            at = putField(at + 1, status, 5);
            at = putField(at + 1, queue, 10);
            at = putField(at + 1, from, 11);
            at = putField(at + 1, hostText, 11);
            at = putKnownField(at + 1, nameText, nameLen, 10);
            // A date's text is 12 characters wide, or empty for a time with none.
            if (submitLen == 12)
                memcpy(at + 1, submitText, 12);
            else
                putKnownField(at + 1, submitText, submitLen, 12);
            at += 1 + 12;
            if (timed) {
                fwrite(row, 1, (size_t)(at - row), stdout);
                fputc(' ', stdout);
                printTimeColumns(job, options);
                at = row;
            }
            *at++ = '\n';
            if (timed)
                fputc('\n', stdout);
            else
                outKeep_(at);
        } else {
            const std::string &wide = rt.wideHostText;
            const char *user = job->userName != NULL ? job->userName : "";
            if (Wflag) {
                printf("%-7d %-7s %-5.5s %-10s %-11s %-11s %-10s %-14.14s", number, user, status, queue, from,
                       wide.c_str(), name, Time2String((time_t)job->submitTime));
            } else if (zukParamIs_(ZP_ZUK_TARVO_DISPLAY_ENH, "y") && elementName) {
                std::string id = std::to_string(number) + "[" + std::to_string(index) + "]";
                printf("%-7s %-7s %-5.5s %-10s %-11s %-11s %-10s %s\n", id.c_str(), user, status, queue, from,
                       wide.c_str(), name, submitText);
            } else {
                printf("%-7d %-7s %-5.5s %-10s %-11s %-11s %-10s %s\n", number, user, status, queue, from,
                       wide.c_str(), name, submitText);
            }
        }
    }
    if (prio)
        printPrioRow(job, &rt);
    if (Wflag) {
        outFlush_();
        printUsageColumns(job);
    }

    if (!prio && !pendingStatus(job->status) && displayFormat != DISP_WIDE) {
        if (groups != NULL) {
            for (int i = 1; i < groups->count; i++) {
                std::string g = std::to_string(groups->counts[i]) + "*" + groups->names[i];
                putRowLine((size_t)k, g.c_str(), g.size());
            }
        } else {
            for (int i = 1; i < n; i++) {
                const char *host = job->execHosts[i] != NULL ? job->execHosts[i] : "(null)";
                putRowLine((size_t)k, host, strlen(host));
            }
        }
    }
    printReasons(job, head, options, options2);
    if (bShowData) {
        outFlush_();
        prtJobDataLines_(job, displayFormat);
    }
    outJobEnd_();
}
