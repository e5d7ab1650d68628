// Values of the flexible output's columns. Each callback writes its text into the caller's buffer, cut as
// snprintf cuts, and returns the whole text's length; the job is only read.
#include "tarvo.flexiblevalues.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/wait.h>
#include <syslog.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "lib.host.h"
#include "lib.id.h"
#include "lib.misc.h"
#include "tarvo.jobtable.h"
#include "tarvo.ownernames.h"
#include "zuk.conn.h"
#include "zuk.util.h"

// Finished status words: done or exited, with or without post-processing.
static const int64_t INVALID_JOB_ID = -1;
// The bound is 2 to the 31st. getValue_aps shows values at or past it, in either direction, as
// words, and shows nothing for a system priority exactly equal to it.
static const double APS_LIMIT = 2147483648.0;

// A scratch area for durations: convertTimeFormat needs 16 bytes.
#define SCRATCH_LEN 64

// A long text's copy, out of line: copyShortRun_ of a text written in the
// code would have its longest case checked against the text's size.
static void copyLongText_(char *to, const char *from, size_t n)
{
    // The ranges must not overlap, and the caller adds the terminator.
    memcpy(to, from, n);
}

// Copies text into buf as snprintf would, without its format machinery
// (every value of every job passes here): the answer is the text's length.
// Values are mostly a few bytes, copied in a word or two without a call.
static inline int putValueText(char *buf, int size, const char *text)
{
    // A NULL text counts as an empty one.
    size_t n = text != NULL ? strlen(text) : 0;
    if (size > 0) {
        // size is known to be positive here, so size - 1 cannot wrap, and one byte stays free for
        // the terminator.
        size_t shown = std::min(n, (size_t)size - 1);
        if (shown > 16)
            copyLongText_(buf, text, shown);
        else
            copyShortRun_(buf, text, shown);
        buf[shown] = '\0';
    }
    // The full length goes back even after a cut. "running" in a buffer of 4 leaves "run" and
    // returns 7, so a result of size or more tells the caller that the text did not fit.
    return (int)n;
}

static int putEmpty(char *buf, int size)
{
    // A buffer of size 0 is not touched.
    if (size > 0)
        buf[0] = '\0';
    return 0;
}

static int putNotEmpty(char *buf, int size, const char *text)
{
    return text != NULL && *text != '\0' ? putValueText(buf, size, text) : putEmpty(buf, size);
}

// The longest 64-bit number, with its sign, takes 20 characters, so 24 bytes hold any long and its
// terminator.
#define INT_TEXT_ROOM 24

static int putShortInt_(char *buf, int size, long value)
{
    // to_chars writes no terminator, so the last byte is held back from it and the end it returns
    // is where the terminator goes.
    char text[INT_TEXT_ROOM];
    *std::to_chars(text, text + sizeof(text) - 1, value).ptr = '\0';
    return putValueText(buf, size, text);
}

static int putValueInt(char *buf, int size, long value)
{
    // A buffer with room for any number takes it without a copy.
    if (size < INT_TEXT_ROOM)
        return putShortInt_(buf, size, value);
    // The bound given is INT_TEXT_ROOM, not size. That is sound because smaller buffers have
    // already gone to putShortInt_.
    char *end = std::to_chars(buf, buf + INT_TEXT_ROOM - 1, value).ptr;
    *end = '\0';
    return (int)(end - buf);
}

// The plain form of a duration, or its hh:mm:ss form under -hms.
static int putDuration(char *buf, int size, const char *plain, long seconds)
{
    char text[SCRATCH_LEN];
    // The plain text is copied into a scratch area first because convertTimeFormat may rewrite the
    // text in place, and the result is then cut to the caller's size.
    snprintf(text, sizeof(text), "%s", plain);
    convertTimeFormat(text, seconds, time_format_change);
    return putValueText(buf, size, text);
}

void convertTimeFormat_float(char *buf, float seconds, int on)
{
    // With the option off, the plain text already in buf stays as it is.
    if (!on)
        return;
    // The cast drops the fraction, and the test below brings it back as a whole second. 12.05
    // gives 12, while 12.3 gives 13.
    long whole = (long)seconds;
    // A tenth of a second or more counts as one more second.
    if (seconds - (float)whole >= 0.1f)
        whole++;
    convertTimeFormat(buf, whole, on);
}

static int putSeconds(char *buf, int size, long seconds)
{
    char plain[SCRATCH_LEN];
    snprintf(plain, sizeof(plain), "%ld", seconds);
    return putDuration(buf, size, plain, seconds);
}

static const char *submitExtText(const struct jobInfoEnt *job, int key)
{
    return get_pairFromSubmit_ext(job->submit.submitExt, key);
}

static long extSeconds(const struct jobInfoEnt *job, int key)
{
    // A key that was not submitted counts as 0 seconds, which the limit columns treat as no limit.
    const char *v = submitExtText(job, key);
    return v != NULL ? atol(v) : 0;
}

/* ---- Plain texts ------------------------------------------------------------ */

#define TEXT_VALUE(name, expr) \
    int getValue_##name(const struct jobInfoEnt *job, char *buf, int size) { return putValueText(buf, size, expr); }
// NULL and "" both leave an empty value of length 0, the same result that TEXT_VALUE gives through
// putValueText.
#define NONEMPTY_VALUE(name, expr) \
    int getValue_##name(const struct jobInfoEnt *job, char *buf, int size) { return putNotEmpty(buf, size, expr); }
// The expression is evaluated once, into t, because it may be a function call. A missing or empty
// text shows as "-".
#define DASH_VALUE(name, expr) \
    int getValue_##name(const struct jobInfoEnt *job, char *buf, int size) \
    { \
        const char *t = expr; \
        return putValueText(buf, size, t != NULL && *t != '\0' ? t : "-"); \
    }

// Each line below defines one complete callback. The expressions use job, which is the parameter
// name inside the macros, and their text stays owned by the job record.
TEXT_VALUE(queue, job->submit.queue)
TEXT_VALUE(desc, job->submit.jobDescription)
TEXT_VALUE(proj, job->submit.projectName)
TEXT_VALUE(app, job->submit.app)
NONEMPTY_VALUE(sla, job->submit.sla)
NONEMPTY_VALUE(ugroup, job->submit.userGroup)
NONEMPTY_VALUE(group, job->submit.jobGroup)
NONEMPTY_VALUE(depen, job->submit.dependCond)
TEXT_VALUE(cmd, job->submit.command)
TEXT_VALUE(cmdPre, job->submit.preExecCmd)
TEXT_VALUE(cmdPost, job->submit.postExecCmd)
TEXT_VALUE(resreqEfectv, job->effectiveResReq)
TEXT_VALUE(combinedresreq, job->combinedResReq)
TEXT_VALUE(licproject, job->submit.licenseProject)
TEXT_VALUE(chargedGroup, job->chargeGroup)
TEXT_VALUE(reserv, job->submit.rsvId)
TEXT_VALUE(dirEHome, job->execHome)
TEXT_VALUE(dirECwd, job->execCwd)
NONEMPTY_VALUE(dirOutput, job->outputDir)
TEXT_VALUE(fwdCluster, job->dstCluster)
TEXT_VALUE(k8s, submitExtText(job, SUBMIT_EXT_K8S_DATA))
DASH_VALUE(mervotCmd, submitExtText(job, SUBMIT_EXT_MERVOT_METHOD))
DASH_VALUE(ctnerImage, job->ctnerImage)
DASH_VALUE(ctxuser, job->ctxUser)

/* ---- Texts under an option flag ------------------------------------------ */

int getValue_cmdResz(const struct jobInfoEnt *job, char *buf, int size)
{
    // The option decides whether there is a value at all. With the option set but no command
    // recorded, the column shows the literal text "<NULL>".
    if (!(job->submit.options3 & SUB3_RESIZE_NOTIFY_CMD))
        return putEmpty(buf, size);
    return putValueText(buf, size, job->submit.notifyCmd != NULL ? job->submit.notifyCmd : "<NULL>");
}

int getValue_networkReq(const struct jobInfoEnt *job, char *buf, int size)
{
    // The recorded text counts only while its option bit is set. Otherwise NULL is passed on and
    // the value is empty.
    return putValueText(buf, size, (job->submit.options4 & SUB4_NETWORK) ? job->submit.networkReq : NULL);
}

int getValue_warnAct(const struct jobInfoEnt *job, char *buf, int size)
{
    return putValueText(buf, size, (job->submit.options2 & SUB2_WARNING_ACTION) ? job->submit.warningAction : NULL);
}

int getValue_orphan(const struct jobInfoEnt *job, char *buf, int size)
{
    // Without a dependency condition the question does not arise, so the column stays empty
    // instead of showing "N".
    if (!(job->submit.options & SUB_DEPEND_COND))
        return putEmpty(buf, size);
    return putValueText(buf, size, (job->submit.options4 & SUB4_ORPHAN_TERM_NO_WAIT) ? "Y" : "N");
}

int getValue_interactive(const struct jobInfoEnt *job, char *buf, int size)
{
    return putValueText(buf, size, (job->submit.options & SUB_INTERACTIVE) ? "Y" : "N");
}

int cuExclusive(const char *text)
{
    // This is a plain substring search, first for "cu" and then for "excl" anywhere from there on.
    // "cu[excl]" gives 1, and "excl" standing before the first "cu" does not count.
    const char *cu = text != NULL ? strstr(text, "cu") : NULL;
    return cu != NULL && strstr(cu, "excl") != NULL;
}

int affinityExclusive(const char *text)
{
    // Both words are needed and in this order, so "exclusive=(core,alljobs)" matches and
    // "exclusive" alone does not.
    const char *ex = text != NULL ? strstr(text, "exclusive") : NULL;
    return ex != NULL && strstr(ex, "alljobs") != NULL;
}

int isExclusive(const struct jobInfoEnt *job)
{
    // The option settles the question before any requirement text is read.
    if (job->submit.options & SUB_EXCLUSIVE)
        return 1;
    const char *req = job->effectiveResReq;
    // An effective requirement other than "-" decides alone, even when the answer is no. The
    // combined one is consulted only when the effective one is missing or "-".
    if (req != NULL && strcmp(req, "-") != 0)
        return cuExclusive(req) || affinityExclusive(req);
    req = job->combinedResReq;
    return req != NULL && (cuExclusive(req) || affinityExclusive(req));
}

int getValue_exclusive(const struct jobInfoEnt *job, char *buf, int size)
{
    return putValueText(buf, size, isExclusive(job) ? "Y" : "N");
}

/* ---- Numbers ----------------------------------------------------------------- */

int getValue_jobId(const struct jobInfoEnt *job, char *buf, int size)
{
    // Only the number part of the id is shown. getValue_longjobid shows the whole 64-bit id and
    // getValue_jobindex the index part.
    return putValueInt(buf, size, zuk_jobid_number(job->jobId));
}

int getValue_longjobid(const struct jobInfoEnt *job, char *buf, int size)
{
    return snprintf(buf, (size_t)size, "%lld", (long long)job->jobId);
}

int getValue_jobindex(const struct jobInfoEnt *job, char *buf, int size)
{
    return putValueInt(buf, size, zuk_jobid_index(job->jobId));
}

int getValue_prior(const struct jobInfoEnt *job, char *buf, int size)
{
    // A priority below 1 means that there is none to show.
    return job->jobPriority >= 1 ? putValueInt(buf, size, job->jobPriority) : putEmpty(buf, size);
}

int getValue_resreqMinProc(const struct jobInfoEnt *job, char *buf, int size)
{
    // The minimum appears together with a maximum of 2 or more, so a job asking for one processor
    // shows neither of the two columns.
    if (job->submit.numProcessors >= 1 && job->submit.maxNumProcessors >= 2)
        return putValueInt(buf, size, job->submit.numProcessors);
    return putEmpty(buf, size);
}

int getValue_resreqMaxProc(const struct jobInfoEnt *job, char *buf, int size)
{
    return job->submit.maxNumProcessors >= 2 ? putValueInt(buf, size, job->submit.maxNumProcessors) : putEmpty(buf, size);
}

int getValue_srcjobid(const struct jobInfoEnt *job, char *buf, int size)
{
    // A job without a source id shows its own id. An id below 0 counts as unset.
    if (job->srcJobId >= 0)
        return putValueText(buf, size, zuk_jobid2str(job->srcJobId));
    if (job->jobId >= 0)
        return putValueText(buf, size, zuk_jobid2str(job->jobId));
    return putEmpty(buf, size);
}

int getValue_dstjobid(const struct jobInfoEnt *job, char *buf, int size)
{
    return job->dstJobId >= 0 ? putValueText(buf, size, zuk_jobid2str(job->dstJobId)) : putEmpty(buf, size);
}

/* ---- Other identity fields ------------------------------------------------- */

int getValue_stat(const struct jobInfoEnt *job, char *buf, int size)
{
    // get_status takes a non-const pointer, hence the cast. The callbacks themselves do not change
    // the job.
    return putValueText(buf, size, get_status(const_cast<struct jobInfoEnt *>(job)));
}

// The OS name of the job's user, cut to USER_NAME_ROOM - 1 characters.
#define USER_NAME_ROOM 512

int getValue_user(const struct jobInfoEnt *job, char *buf, int size)
{
    size_t length = 0;
    const char *kept = job->userName != NULL ? keptOSUserText_(job->userName, &length) : NULL;
    // The length must be below size so that the terminator, copied along through length + 1, still
    // fits.
    if (kept != NULL && length < (size_t)size) {
        copyShortRun_(buf, kept, length + 1);
        return (int)length;
    }
    char room[USER_NAME_ROOM];
    // A buffer that holds any such name takes it without a copy.
    char *name = size >= USER_NAME_ROOM ? buf : room;
    // When no OS name can be found for the user, the name in the record is shown as it is. With no
    // name at all the result is empty.
    if (job->userName == NULL || tableOSUserName(job->userName, name, USER_NAME_ROOM) != 0)
        putValueText(name, USER_NAME_ROOM, job->userName);
    // A name written straight into buf needs only measuring. One built in room is copied and cut
    // to size.
    return name == buf ? (int)strlen(buf) : putValueText(buf, size, name);
}

int getValue_srcluster(const struct jobInfoEnt *job, char *buf, int size)
{
    // A job that names no source cluster is shown as coming from the local one.
    if (job->srcCluster != NULL && *job->srcCluster != '\0')
        return putValueText(buf, size, job->srcCluster);
    return putValueText(buf, size, the_local_cluster_name);
}

static int sigExtValue(const struct jobInfoEnt *job, const char *key, char *buf, int size)
{
    const struct jobSigExt *ext = &job->ext.sigExt;
    // The first pair with the key decides, even if its value is NULL, which then shows as empty.
    // Pairs without a key are skipped.
    for (int i = 0; ext->kvs != NULL && i < ext->numkvs; i++)
        if (ext->kvs[i].key != NULL && strcmp(ext->kvs[i].key, key) == 0)
            return putValueText(buf, size, ext->kvs[i].val);
    return putEmpty(buf, size);
}

// Each use defines one callback that looks up a fixed key in the job's signal pairs.
#define SIGEXT_VALUE(name, key) \
    int getValue_##name(const struct jobInfoEnt *job, char *buf, int size) { return sigExtValue(job, key, buf, size); }

SIGEXT_VALUE(killReason, "KILL_REASON")
SIGEXT_VALUE(killFromHost, "KILL_ISSUE_HOST")
SIGEXT_VALUE(suspendReason, "SUSPEND_REASON")
SIGEXT_VALUE(suspendFromHost, "SUSPEND_ISSUE_HOST")
SIGEXT_VALUE(resumeReason, "RESUME_REASON")
SIGEXT_VALUE(resumeFromHost, "RESUME_ISSUE_HOST")

int getValue_exReason(const struct jobInfoEnt *job, char *buf, int size)
{
    // The status is compared as a whole value, not as a bit, so 32 combined with any other bit
    // shows nothing.
    if (job->status != 32 || job->exitInfo == -1 || job->exitInfo == 0)
        return putEmpty(buf, size);
    return putValueText(buf, size, exitInfo2Str(job->exitInfo));
}

int getValue_name(const struct jobInfoEnt *job, char *buf, int size)
{
    const char *name = job->submit.jobName;
    if (name == NULL)
        return putEmpty(buf, size);
    int index = zuk_jobid_index(job->jobId);
    // The bracket matters only for an element of a job array. Index 0 or an invalid id leaves the
    // whole name, brackets included.
    const char *bracket = job->jobId != INVALID_JOB_ID && index != 0 ? vyd_strchr(name, '[') : NULL;
    if (bracket == NULL)
        return putValueText(buf, size, name);
    // The index range in the name gives way to the element's own index, so "sim[1-10]" with index
    // 3 shows as "sim[3]".
    return snprintf(buf, (size_t)size, "%.*s[%d]", (int)(bracket - name), name, index);
}

void print_name(char *value, struct columnFormat *fmt)
{
    // The value is shortened in place, so the caller's buffer is changed. With width 5,
    // "simulation" keeps its last 4 characters and prints as "*tion".
    size_t len = strlen(value);
    if (fmt->width > 0 && len > (size_t)fmt->width) {
        // Show the end of the name: '*' and its last width - 1 characters.
        size_t keep = (size_t)fmt->width - 1;
        value[0] = '*';
        // Source and target can overlap, which rules out memcpy. The extra byte moves the
        // terminator.
        memmove(value + 1, value + len - keep, keep + 1);
    }
    print_default(value, fmt);
}

// Replaces each occurrence of pattern from left to right, with the result built aside and copied
// back at the end. text must have room for limit bytes, since the result may be longer than the
// input.
void replaceString(char *text, const char *pattern, const char *replacement, int limit)
{
    char *result = (char *)malloc(limit > 0 ? (size_t)limit : 1);
    if (result == NULL) {
        fprintf(stderr, "%s: %s() failed.", "replaceString", "malloc");
        exit(-1);
    }
    size_t patLen = strlen(pattern), repLen = strlen(replacement);
    size_t count = 0;
    const char *scan = text;
    // An empty pattern would match at every place without moving on, so it skips the loop.
    for (const char *at = patLen > 0 ? strstr(scan, pattern) : NULL; at != NULL; at = strstr(scan, pattern)) {
        size_t before = (size_t)(at - scan);
        // The extra 1 keeps room for the terminator. Replacing stops at the first occurrence that
        // would not fit.
        if (count + before + repLen + 1 > (size_t)limit)
            break;
        memcpy(result + count, scan, before);
        memcpy(result + count + before, replacement, repLen);
        count += before + repLen;
        // Scanning goes on behind the match in the original text, so a pattern inside the
        // replacement is not replaced again.
        scan = at + patLen;
    }
    size_t rest = strlen(scan);
    // The remaining text is appended whole or not at all, depending on whether it fits with its
    // terminator.
    if (count + rest < (size_t)limit) {
        memcpy(result + count, scan, rest);
        count += rest;
    }
    if (limit > 0) {
        result[count] = '\0';
        memcpy(text, result, count + 1);
    }
    free(result);
}

int getExpandFileInfo(const struct jobInfoEnt *job, char *buf, const char *fileName, int size)
{
    const char *expand = zukParams[ZP_ZUK_TARVO_EXPAND_JOBID].paramValue;
    // Without the parameter set to "y" in either case the name is shown with its placeholders, and
    // a NULL name gives an empty value.
    if (fileName == NULL || expand == NULL || strcasecmp(expand, "y") != 0)
        return putValueText(buf, size, fileName);
    // replaceString may write up to size bytes into the copy, so the copy is the larger of the
    // name's own length and size. A 10-character name with size 64 gets 64 bytes.
    size_t room = strlen(fileName) + 1;
    if (room < (size_t)size)
        room = (size_t)size;
    char *copy = (char *)malloc(room);
    if (copy == NULL) {
        fprintf(stderr, "%s: %s() failed.", "getExpandFileInfo", "malloc");
        exit(-1);
    }
    snprintf(copy, room, "%s", fileName);
    // A 32-bit number takes at most 11 characters, so 16 bytes are enough.
    char number[16];
    snprintf(number, sizeof(number), "%d", zuk_jobid_number(job->jobId));
    // For job 1234 with index 5, "out.%J.%I" first becomes "out.1234.%I" and then "out.1234.5".
    replaceString(copy, "%J", number, size);
    snprintf(number, sizeof(number), "%d", zuk_jobid_index(job->jobId));
    replaceString(copy, "%I", number, size);
    int n = putValueText(buf, size, copy);
    free(copy);
    return n;
}

int getValue_fileInput(const struct jobInfoEnt *job, char *buf, int size)
{
    // Either option marks the input file as given. Without both of them the record's file name is
    // not shown.
    if ((job->submit.options & SUB_IN_FILE) || (job->submit.options2 & SUB2_IN_FILE_SPOOL))
        return getExpandFileInfo(job, buf, job->submit.inFile, size);
    return putEmpty(buf, size);
}

int getValue_fileOutput(const struct jobInfoEnt *job, char *buf, int size)
{
    return (job->submit.options & SUB_OUT_FILE) ? getExpandFileInfo(job, buf, job->submit.outFile, size) : putEmpty(buf, size);
}

int getValue_fileError(const struct jobInfoEnt *job, char *buf, int size)
{
    return (job->submit.options & SUB_ERR_FILE) ? getExpandFileInfo(job, buf, job->submit.errFile, size) : putEmpty(buf, size);
}

int getValue_dirSCwd(const struct jobInfoEnt *job, char *buf, int size)
{
    // The directory given at submission goes before the job's current one.
    const char *dir = job->subcwd != NULL ? job->subcwd : job->cwd;
    if (dir == NULL || (job->aclMask & JOB_ACL_HIDE_SUBCWD))
        return putEmpty(buf, size);
    // Absolute paths are shown as they are: a leading slash or backslash, or a drive such as "C:".
    // The test for an empty text keeps dir[1] from being read past the terminator.
    if (dir[0] == '/' || dir[0] == '\\' || (dir[0] != '\0' && dir[1] == ':'))
        return putValueText(buf, size, dir);
    // An empty directory stands for the home directory itself, and a relative one lies below it,
    // so "proj/run" shows as "$HOME/proj/run".
    if (dir[0] == '\0')
        return putValueText(buf, size, "$HOME");
    return snprintf(buf, (size_t)size, "$HOME/%s", dir);
}

int getValue_exCode(const struct jobInfoEnt *job, char *buf, int size)
{
    // An exit code makes sense only for a finished job that failed. The status word is checked
    // too, since a job can carry a nonzero exit status and still show as "DONE".
    if (!jobFinished_(job->status) || job->exitStatus == 0 ||
        strcmp(get_status(const_cast<struct jobInfoEnt *>(job)), "DONE") == 0)
        return putEmpty(buf, size);
    // The record holds a wait status. 768 gives exit code 3, while 9 has an exit code of 0 and so
    // shows the signal number 9.
    int code = WEXITSTATUS(job->exitStatus);
    return putValueInt(buf, size, code != 0 ? code : WTERMSIG(job->exitStatus));
}

int getValue_excptStat(const struct jobInfoEnt *job, char *buf, int size)
{
    static const struct {
        int bit;
        const char *word;
    } words[] = {{JOB_EXCEPT_OVERRUN, "overrun"}, {JOB_EXCEPT_UNDERRUN, "underrun"}, {JOB_EXCEPT_IDLE, "idle"}};
    // All three words with their blanks take 21 characters, well within the scratch area. A new
    // word in the table must still fit, as strcat does not check.
    char text[SCRATCH_LEN] = "";
    for (const auto &w : words) {
        // A mask of 0 or below yields no words, so a negative mask is not read as a set of bits.
        if (job->excptMask > 0 && (job->excptMask & w.bit)) {
            if (text[0] != '\0')
                strcat(text, " ");
            strcat(text, w.word);
        }
    }
    return putValueText(buf, size, text);
}

int getValue_aps(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!canDisplayAPS(const_cast<struct jobInfoEnt *>(job)))
        return putEmpty(buf, size);
    double sys = job->apsSystemPriority;
    // Anything within 1e-09 of zero counts as no system priority. A real one replaces the computed
    // value and is put in brackets, so 12.5 shows as "(12.50)".
    if (fabs(sys) > 1e-09)
        return sys == APS_LIMIT ? putEmpty(buf, size) : snprintf(buf, (size_t)size, "(%.2f)", sys);
    double v = job->apsValue;
    // The bounds themselves belong to the words, so exactly 2147483648 already shows as "> max".
    if (v >= APS_LIMIT)
        return putValueText(buf, size, "> max");
    if (v <= -APS_LIMIT)
        return putValueText(buf, size, "< min");
    return snprintf(buf, (size_t)size, "%.2f", v);
}

/* ---- Points in time and durations ---------------------------------------- */

#define CTIME_LAYOUT_SHORT 4
// openDay_ also uses this layout for its checks, whatever the run shows, because its text carries
// the seconds and the year.
#define CTIME_LAYOUT_YEAR 2

// Room for either layout's text.
#define TIME_TEXT_ROOM 32

// The local day of the last time shown: a listing's times mostly fall on
// few days, and nearly every job's time is a new second, which the
// library converts anew each time. Within the day the text is that of the
// day's first time shown with its time of day written afresh. The day's
// first second is the library's 00:00:00 before that time; the day holds
// when the library shows the second 86,399 seconds on as 23:59:59 of the
// same date: no change of offset (nor leap second) lies inside it, as the
// library itself assumes when an offset is the same at both ends of a
// day. A day that does not hold has each of its times converted by the
// library. The day belongs to the zone that tzset last read.
struct shownDay_ {
    // False until the first time is shown, as the static record starts out zeroed.
    bool filled;
    // False sends each time of the range to the library, without trying the day again.
    bool holds;
    int layout;
    long long first;   // the day's first second, or the time itself
    long long last;
    // The zone settings as they stood when the day was opened. The names are kept as pointers and
    // compared as pointers, not as text.
    const char *name0, *name1;
    long zone;
    int dst;
    char text[TIME_TEXT_ROOM];   // the layout's text of a time of the day
    size_t len;
};
// All time columns share this one record and nothing locks it, so the time callbacks must run on
// one thread.
static shownDay_ shownDay;

static const long long DAY_SECONDS = 86400;
// The time of day in the layouts' texts: "Mmm dd hh:mm" and "Mmm dd hh:mm:ss yyyy".
static const size_t CLOCK_AT = 7;

// The seconds of "hh:mm:ss" at p, -1 when p holds no such clock.
static long clockSeconds_(const char *p, size_t len)
{
    // The length is checked first so that all eight characters can be read. Text after the clock,
    // such as the year, is ignored.
    if (len < 8 || p[2] != ':' || p[5] != ':')
        return -1;
    long v[3];
    // Each pair starts three characters after the last, which steps over the colons.
    for (int i = 0; i < 3; i++) {
        char a = p[3 * i], b = p[3 * i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return -1;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    // A clock out of range, a leap second's 60 included, gives -1 and so keeps the day from being
    // reused. "12:34:56" gives 45296.
    return v[0] < 24 && v[1] < 60 && v[2] < 60 ? v[0] * 3600 + v[1] * 60 + v[2] : -1;
}

// The two digits of each number below 60.
static constexpr std::array<char, 120> CLOCK_PAIRS = [] {
    std::array<char, 120> pairs{};
    for (int i = 0; i < 60; i++) {
        // Number i takes the places 2i and 2i + 1, so 47 lies at 94 and 95 as '4' and '7'.
        pairs[(size_t)(2 * i)] = (char)('0' + i / 10);
        pairs[(size_t)(2 * i + 1)] = (char)('0' + i % 10);
    }
    return pairs;
}();

// seconds: of the day, 0 to 86,399.
static void writeClock_(char *p, unsigned seconds, bool withSeconds)
{
    // 45296 splits into 12 hours with 2096 left over, then 34 minutes and 56 seconds.
    unsigned h = seconds / 3600, rest = seconds - h * 3600, m = rest / 60, s = rest - m * 60;
    // Only the digits are written. The colons must already stand in the text, which timeText_
    // ensures by copying the day's text first.
    memcpy(p, &CLOCK_PAIRS[2 * h], 2);
    memcpy(p + 3, &CLOCK_PAIRS[2 * m], 2);
    if (withSeconds)
        memcpy(p + 6, &CLOCK_PAIRS[2 * s], 2);
}

static bool sameZone_(const shownDay_ &d)
{
    // A change of zone makes the stored day useless, as its first second and its text both belong
    // to the old zone.
    return d.name0 == tzname[0] && d.name1 == tzname[1] && d.zone == timezone && d.dst == daylight;
}

// Out of line: the days are few, and the times of a day pass by here.
static void openDay_(shownDay_ &d, time_t t, int layout)
{
    char full[80], edge[80];
    d.filled = true;
    d.holds = false;
    d.layout = layout;
    // Until a clock has been read the range is this one second, so after an early return any other
    // time opens the day afresh.
    d.first = d.last = (long long)t;
    i18n_ctime_r(zo_catd, layout, &t, d.text, (int)sizeof d.text);
    d.len = strlen(d.text);
    // Every check below goes through the library's own conversion.
    i18n_ctime_r(zo_catd, CTIME_LAYOUT_YEAR, &t, full, (int)sizeof full);
    // These are taken after the two conversions above, so a zone setting loaded by them is the one
    // remembered.
    d.name0 = tzname[0];
    d.name1 = tzname[1];
    d.zone = timezone;
    d.dst = daylight;
    size_t fullLen = strlen(full);
    // The length test keeps the subtraction from wrapping when the library returned a short text.
    long clock = fullLen > CLOCK_AT ? clockSeconds_(full + CLOCK_AT, fullLen - CLOCK_AT) : -1;
    long long v = (long long)t;
    // Far from today the library decides each time.
    if (clock < 0 || v < -(1LL << 40) || v > (1LL << 40) || d.len < CLOCK_AT + 5 ||
        memcmp(d.text, full, CLOCK_AT) != 0)
        return;
    // For a clock of 12:34:56 the first second lies 45296 before t. The range is set before the
    // ends are checked, so a day that fails the checks still covers all its times and they go to
    // the library without being tested again.
    d.first = v - clock;
    d.last = d.first + DAY_SECONDS - 1;
    time_t ends[2] = {(time_t)d.first, (time_t)d.last};
    static const char *const clocks[2] = {"00:00:00", "23:59:59"};
    for (int i = 0; i < 2; i++) {
        i18n_ctime_r(zo_catd, CTIME_LAYOUT_YEAR, &ends[i], edge, (int)sizeof edge);
        // Month, day, clock and everything after the clock must agree at both ends. On a day with
        // a clock change one end shows a different time, so the day does not hold.
        if (strlen(edge) != fullLen || memcmp(edge, full, CLOCK_AT) != 0 ||
            memcmp(edge + CLOCK_AT, clocks[i], 8) != 0 || strcmp(edge + CLOCK_AT + 8, full + CLOCK_AT + 8) != 0)
            return;
    }
    // The layout's text shows the clock where the full one does.
    d.holds = memcmp(d.text + CLOCK_AT, full + CLOCK_AT, layout == CTIME_LAYOUT_YEAR ? 8 : 5) == 0;
}

// The text of t in the layout the run shows, written to out (which holds
// TIME_TEXT_ROOM bytes); its length.
static size_t timeText_(time_t t, char *out)
{
    int layout = zukDisplayYear ? CTIME_LAYOUT_YEAR : CTIME_LAYOUT_SHORT;
    shownDay_ &d = shownDay;
    long long v = (long long)t;
    // A stored day serves just the times inside its range, in the same layout and zone. Listings
    // that jump between days open a day at each jump.
    if (!d.filled || d.layout != layout || v < d.first || v > d.last || !sameZone_(d))
        openDay_(d, t, layout);
    if (!d.holds) {
        i18n_ctime_r(zo_catd, layout, &t, out, TIME_TEXT_ROOM);
        return strlen(out);
    }
    // The copy has the fixed size of the whole text field, terminator included, which is why out
    // must hold TIME_TEXT_ROOM bytes.
    memcpy(out, d.text, sizeof d.text);
    // Only the clock differs between two times of a day, so the text keeps its length. The short
    // layout has no seconds, and the last argument leaves them out.
    writeClock_(out + CLOCK_AT, (unsigned)(v - d.first), layout == CTIME_LAYOUT_YEAR);
    return d.len;
}

const char *_timeFmt4FlexibleOutput(time_t t)
{
    // The text lives in one static buffer, and the next call overwrites it. Callers must copy or
    // print it before asking for another time.
    static char text[TIME_TEXT_ROOM];
    timeText_(t, text);
    return text;
}

static int putTime(char *buf, int size, bool shown, time_t t)
{
    if (!shown)
        return putEmpty(buf, size);
    // A buffer of at least TIME_TEXT_ROOM bytes takes the text directly. A smaller one gets a cut
    // copy.
    if (size >= TIME_TEXT_ROOM)
        return (int)timeText_(t, buf);
    return putValueText(buf, size, _timeFmt4FlexibleOutput(t));
}

static bool pendingOrPsusp(const struct jobInfoEnt *job)
{
    return (job->status & (JST_PEND | JST_PSUSP)) != 0;
}

int getValue_timeSub(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->submitTime != 0, job->submitTime);
}

int getValue_timeStart(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->startTime != 0, job->startTime);
}

int getValue_timeEStart(const struct jobInfoEnt *job, char *buf, int size)
{
    // An estimated start is of use only while the job has not started, so it disappears once the
    // job leaves these states.
    return putTime(buf, size, job->eStartTime != 0 && pendingOrPsusp(job), job->eStartTime);
}

int getValue_timeSStart(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->submit.beginTime >= 1, job->submit.beginTime);
}

int getValue_timeSTmnt(const struct jobInfoEnt *job, char *buf, int size)
{
    return putTime(buf, size, job->submit.termTime >= 1, job->submit.termTime);
}

int getValue_fwdTime(const struct jobInfoEnt *job, char *buf, int size)
{
    // A time alone is not enough: the job must also name the cluster it was forwarded to.
    bool forwarded = job->fwdTime != 0 && job->dstCluster != NULL && *job->dstCluster != '\0';
    return putTime(buf, size, forwarded, job->fwdTime);
}

int getValue_timeESStart(const struct jobInfoEnt *job, char *buf, int size)
{
    const struct estResults *est = job->estResults;
    bool shown = est != NULL && pendingOrPsusp(job) && (est->flag & EST_SIMULATED_START) && est->estJobStartTime > 0;
    // est may be NULL when nothing is shown, so it is read only behind the test.
    return putTime(buf, size, shown, shown ? est->estJobStartTime : 0);
}

int getValue_timePStart(const struct jobInfoEnt *job, char *buf, int size)
{
    time_t start = job->ext.futureAlloc.allocStartTime;
    if (!(job->ext.flag & EXT_FUTURE_ALLOC) || start <= 0)
        return putEmpty(buf, size);
    struct tm tm;
    char text[SCRATCH_LEN];
    // strftime returns 0 when the text does not fit and leaves the buffer undefined, so that case
    // shows as empty, as does a time that cannot be converted.
    if (localtime_r(&start, &tm) == NULL || strftime(text, sizeof(text), "%a %b %d %T %Y", &tm) == 0)
        return putEmpty(buf, size);
    return putValueText(buf, size, text);
}

int getValue_runTime(const struct jobInfoEnt *job, char *buf, int size)
{
    // A run time of 0 or below shows as 0 seconds, not as empty.
    long seconds = job->runTime < 1 ? 0 : job->runTime;
    char plain[SCRATCH_LEN];
    snprintf(plain, sizeof(plain), "%ld second(s)", seconds);
    return putDuration(buf, size, plain, seconds);
}

int getValue_warnActTime(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!(job->submit.options2 & SUB2_WARNING_TIME_PERIOD))
        return putEmpty(buf, size);
    char plain[SCRATCH_LEN];
    // The plain form drops the odd seconds, so 150 shows as "2 minute(s)". The hh:mm:ss form is
    // made from the full 150 seconds.
    snprintf(plain, sizeof(plain), "%d minute(s)", job->submit.warningTimePeriod / 60);
    return putDuration(buf, size, plain, job->submit.warningTimePeriod);
}

// The CPU factor of a dispatched job's first execution host, cut at "@";
// with `onNormHost`, only when that host is the job's normalisation host.
static float firstHostFactor(const struct jobInfoEnt *job, bool onNormHost)
{
    // Each case without a usable factor returns 1, which leaves the caller's figure unchanged when
    // it multiplies or divides by the result.
    if (isServYaskelm == 1 || job->numExecHosts < 1 || job->execHosts == NULL || job->execHosts[0] == NULL ||
        cpuFactor <= 0 || strcmp(job->execHosts[0], "lost_and_found") == 0 || pendingOrPsusp(job))
        return 1.0f;
    if (onNormHost && (job->submit.hostSpec == NULL || strcmp(job->execHosts[0], job->submit.hostSpec) != 0))
        return 1.0f;
    char host[256];
    // The name is copied before the cut at '@' because the job record must stay as it is.
    snprintf(host, sizeof(host), "%s", job->execHosts[0]);
    char *at = strchr(host, '@');
    if (at != NULL)
        *at = '\0';
    float *f = getCpuFactor(host, 1);
    return f != NULL ? *f : 1.0f;
}

int getValue_estimatedruntime(const struct jobInfoEnt *job, char *buf, int size)
{
    int estimate = job->submit.runtimeEstimation;
    if (estimate < 0)
        return putEmpty(buf, size);
    float factor = firstHostFactor(job, false);
    // This keeps the division below from dividing by zero.
    if (factor == 0.0f)
        return putEmpty(buf, size);
    // With a factor of 2, an estimate of 3600 seconds becomes 1800.
    long normalised = (long)((float)estimate / factor);
    return putSeconds(buf, size, normalised);
}

// The " E", " L" or " X" texts share the run-limit figures of the report,
// and so does the text of a missing figure (an empty host list too).
static const char NO_FIGURE[] = "   -   ";

// Writes the finish time with a marker for its origin. buf has no size argument, so it must hold a
// time text of up to 31 characters, the two-character marker and the terminator. runFigure passes
// 64 bytes.
void getDoneTimeFlex(char *buf, int e, int l, const struct jobInfoEnt *job)
{
    int r = job->runTime;
    time_t t = 0;
    // A finished job has a real end time. A running one gets a forecast from its start plus e or
    // l, whichever applies, and any other state leaves t at 0.
    if (job->status & (JST_DONE | JST_EXIT)) {
        t = job->endTime;
    } else if ((job->status & JST_RUN) && !(job->status & JST_WAIT)) {
        // The smaller of the two figures wins, and a negative l counts as absent. With e 600 and l
        // 3600 the forecast is the start plus 600 seconds.
        if (e > 0 && (l < 0 || l >= e))
            t = (time_t)job->startTime + e;
        else if (l > 0)
            t = (time_t)job->startTime + l;
    }
    const char *marker = "";
    if (t > 0 && (e >= 1 || l >= 1) && r >= 0) {
        // With e 600 and l 3600, a run time of 100 gives " E". At 700 the first two tests fail and
        // e lies behind the run time, so the marker is " X". With e -1 and l 600, a run time of
        // 100 gives " L".
        if (e >= r && (l < 0 || l > e))
            marker = " E";
        else if (l >= r && (e < 0 || e >= l))
            marker = " L";
        else if (e > 0 && e < r)
            marker = " X";
        sprintf(buf, "%s%s", _timeFmt4FlexibleOutput(t), marker);
        return;
    }
    // Without e or l, or with a negative run time, the time stands without a marker, and a job
    // with no time gets the text of a missing figure.
    strcpy(buf, t >= 1 ? _timeFmt4FlexibleOutput(t) : NO_FIGURE);
}

enum runFigure { FIG_TIME_LEFT, FIG_COMPLETE, FIG_FINISH };

static int runFigure(const struct jobInfoEnt *job, char *buf, int size, enum runFigure which)
{
    struct jobInfoEnt *j = const_cast<struct jobInfoEnt *>(job);
    // Both start at -1, the value that getDoneTimeFlex reads as absent, in case convertRunTime
    // sets neither.
    int e = -1, l = -1;
    convertRunTime(j, &e, &l);
    char text[SCRATCH_LEN] = "";
    if (which == FIG_TIME_LEFT)
        getTimeLeft(text, e, l, j);
    else if (which == FIG_COMPLETE)
        getComPercentage(text, e, l, j);
    else
        getDoneTimeFlex(text, e, l, job);
    // The missing-figure text of the report becomes an empty value here. It must match NO_FIGURE
    // exactly, blanks included.
    return putValueText(buf, size, strcmp(text, NO_FIGURE) == 0 ? "" : text);
}

int getValue_timeLeft(const struct jobInfoEnt *job, char *buf, int size)
{
    return runFigure(job, buf, size, FIG_TIME_LEFT);
}

int getValue_complete(const struct jobInfoEnt *job, char *buf, int size)
{
    return runFigure(job, buf, size, FIG_COMPLETE);
}

int getValue_timeFinish(const struct jobInfoEnt *job, char *buf, int size)
{
    return runFigure(job, buf, size, FIG_FINISH);
}

/* ---- Pending time ------------------------------------------------------------ */

int getValue_timePend(const struct jobInfoEnt *job, char *buf, int size)
{
    return putSeconds(buf, size, job->totalPendingTime);
}

int getValue_eligiblePendingTime(const struct jobInfoEnt *job, char *buf, int size)
{
    // The tracking flag is read only after this call, which has to come first because it sets the
    // flag up.
    initTrackEligiblePendInfo();
    if (!trackEligiblePendInfo)
        return putEmpty(buf, size);
    // Eligible time is the total less the ineligible part. Of 500 seconds with 120 ineligible, 380
    // are shown.
    return putSeconds(buf, size, (long)job->totalPendingTime - job->pendIneligibleTime);
}

int getValue_ineligiblePendingTime(const struct jobInfoEnt *job, char *buf, int size)
{
    initTrackEligiblePendInfo();
    return trackEligiblePendInfo ? putSeconds(buf, size, job->pendIneligibleTime) : putEmpty(buf, size);
}

static int putLimit(const struct jobInfoEnt *job, char *buf, int size, int key, bool asked)
{
    // This putLimit is for pending-time limits. A second one further down, told apart by its
    // parameters, handles size limits.
    long limit = extSeconds(job, key);
    // asked carries the option bit for limits the user must have requested. The effective limits
    // pass true and depend on their value alone.
    return asked && limit > 0 ? putSeconds(buf, size, limit) : putEmpty(buf, size);
}

int getValue_plimit(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, SUBMIT_EXT_PEND_LIMIT, (job->submit.options4 & SUB4_PEND_TIME_LIMIT) != 0);
}

int getValue_eplimit(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, SUBMIT_EXT_ELIGIBLE_PEND_LIMIT, (job->submit.options4 & SUB4_ELIGIBLE_PEND_TIME_LIMIT) != 0);
}

int getValue_lmtEffectivePendTime(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, SUBMIT_EXT_EFFECTIVE_PEND_LIMIT, true);
}

int getValue_lmtEffectiveEligiblePendTime(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, SUBMIT_EXT_EFFECTIVE_ELIGIBLE_PEND_LIMIT, true);
}

// The time left before a pending-time limit: negative once it is passed.
static int putRemain(char *buf, int size, long limit, long pending)
{
    // A limit of 0 means that none is set, so nothing remains to be shown.
    if (limit == 0)
        return putEmpty(buf, size);
    long r = limit - pending;
    // The sign is split off so that convertTimeFormat gets a positive duration, and it goes back
    // in front afterwards. A limit of 600 with 750 pending gives "-150" in the plain form.
    long magnitude = r < 0 ? -r : r;
    char plain[SCRATCH_LEN];
    snprintf(plain, sizeof(plain), "%ld", magnitude);
    convertTimeFormat(plain, magnitude, time_format_change);
    return snprintf(buf, (size_t)size, "%s%s", r < 0 ? "-" : "", plain);
}

int getValue_ptlRemain(const struct jobInfoEnt *job, char *buf, int size)
{
    return putRemain(buf, size, extSeconds(job, SUBMIT_EXT_EFFECTIVE_PEND_LIMIT), job->totalPendingTime);
}

int getValue_eptlRemain(const struct jobInfoEnt *job, char *buf, int size)
{
    // The eligible limit is set against eligible time, so the ineligible part is taken off first.
    return putRemain(buf, size, extSeconds(job, SUBMIT_EXT_EFFECTIVE_ELIGIBLE_PEND_LIMIT),
                     (long)job->totalPendingTime - job->pendIneligibleTime);
}

const char *get_pendStateString(const struct jobInfoEnt *job)
{
    if (job == NULL)
        return "";
    // The state has three ranges: above 0, exactly 0 and below 0.
    return job->pendState > 0 ? "IPEND" : job->pendState == 0 ? "EPEND" : "NOTPEND";
}

int getValue_pendState(const struct jobInfoEnt *job, char *buf, int size)
{
    initTrackEligiblePendInfo();
    return trackEligiblePendInfo ? putValueText(buf, size, get_pendStateString(job)) : putEmpty(buf, size);
}

int getValue_singlePendingReason(const struct jobInfoEnt *job, char *buf, int size)
{
    // Without reason data the value is simply empty, which is not the error reported below.
    if (job->pendingReasonInfo == NULL)
        return putEmpty(buf, size);
    const char *text =
        zuk_pendreason_ex(1, const_cast<struct jobInfoEnt *>(job), tmpHeadForSingleReason, job->clusterId);
    if (text == NULL) {
        // A failure to build the text returns -1, the one negative result, with the buffer left
        // empty instead of unset.
        putEmpty(buf, size);
        return -1;
    }
    // The first line, without its leading blanks.
    while (*text == ' ')
        text++;
    // Only the part before the first line break is shown. A text without one is taken whole.
    const char *nl = strchr(text, '\n');
    int len = nl != NULL ? (int)(nl - text) : (int)strlen(text);
    return snprintf(buf, (size_t)size, "%.*s", len, text);
}

/* ---- Memory and limits ------------------------------------------------------ */

static bool statusIs(int status, std::initializer_list<int> states)
{
    // Whole values are compared, so a status with a further bit set matches none of them. This is
    // stricter than the bit tests used elsewhere.
    for (int s : states)
        if (status == s)
            return true;
    return false;
}

// "<n> <unit>bytes" scaled from kilobytes to the largest fitting unit.
static void scaledBytes(char *out, size_t n, int64_t kb, const char *pattern)
{
    float f = 0;
    // unit goes in as the configured unit and comes back as the index of the letter that fits the
    // scaled figure.
    int unit = unifiedUnit;
    adjScaledLongInt2Float(kb, unifiedUnit, &f, &unit);
    snprintf(out, n, pattern, (double)f, ZOR_UNIT_C[unit]);
}

// Memory in use: truncated megabytes; maximum and average: rounded, by the
// remainder rather than by adding half a megabyte, which would overflow a
// figure near the largest value into a negative size.
static int putMemory(char *buf, int size, int64_t kb, bool rounded)
{
    char text[SCRATCH_LEN];
    // A configured unit takes over the whole formatting. Otherwise up to 1024 is shown in
    // kilobytes and 1025 is the first figure in megabytes.
    if (unifiedUnitSet_())
        scaledBytes(text, sizeof(text), kb, "%g %cbytes");
    else if (kb < 1025)
        snprintf(text, sizeof(text), "%ld Kbytes", (long)kb);
    else
        snprintf(text, sizeof(text), "%ld Mbytes", (long)(kb / 1024 + (rounded && kb % 1024 >= 512)));
    return putValueText(buf, size, text);
}

int getValue_mem(const struct jobInfoEnt *job, char *buf, int size)
{
    // A negative figure marks usage that is not known, while 0 is a real value and is shown.
    if (!statusIs(job->status, {4, 8, 16}) || job->runRusage.mem < 0)
        return putEmpty(buf, size);
    return putMemory(buf, size, job->runRusage.mem, false);
}

int getValue_swap(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!statusIs(job->status, {4, 8, 16}) || job->runRusage.swap < 0)
        return putEmpty(buf, size);
    return putMemory(buf, size, job->runRusage.swap, false);
}

static bool memFigureShown(const struct jobInfoEnt *job, int64_t kb)
{
    // A finished job must have used some processor time for its memory figures to count. For a
    // running or suspended job any figure from 1 kilobyte up is shown.
    return kb >= 1 && ((job->status & (JST_RUN | JST_SSUSP | JST_USUSP)) || ((job->status & (JST_EXIT | JST_DONE | JST_FINISH_A)) && job->cpuTime > 0.0001f));
}

int getValue_memMax(const struct jobInfoEnt *job, char *buf, int size)
{
    return memFigureShown(job, job->maxMem) ? putMemory(buf, size, job->maxMem, true) : putEmpty(buf, size);
}

int getValue_memAvg(const struct jobInfoEnt *job, char *buf, int size)
{
    return memFigureShown(job, job->avgMem) ? putMemory(buf, size, job->avgMem, true) : putEmpty(buf, size);
}

// LIMIT_PLAIN ignores a configured unit. The other two follow it, LIMIT_INT as a whole number and
// LIMIT_FLOAT with a fraction.
enum limitScale { LIMIT_PLAIN, LIMIT_INT, LIMIT_FLOAT };

// A size limit: the 32-bit value when it is usable, else the 64-bit one.
// Usable means at least `least`; the scale applies only with a unit.
static int putLimit(const struct jobInfoEnt *job, char *buf, int size, int index, int least,
                    enum limitScale scale, const char *suffix)
{
    int l32 = job->submit.rLimits[index];
    int64_t l64 = job->submit.rLimits64[index];
    int64_t value;
    // With least 1, a 32-bit value of -1 and a 64-bit value of 8388608, the result is "8388608 K".
    // Callers pass 0 as least where a limit of zero is a real limit, and 1 where zero means none.
    if (l32 >= least)
        value = l32;
    else if (l64 >= least)
        value = l64;
    else
        return putEmpty(buf, size);
    char text[SCRATCH_LEN];
    // The stored value is in kilobytes, so without scaling it is printed unchanged with a "K".
    if (scale == LIMIT_PLAIN || !unifiedUnitSet_()) {
        snprintf(text, sizeof(text), "%lld K%s", (long long)value, suffix);
    } else if (scale == LIMIT_INT) {
        int64_t scaled = value;
        int unit = unifiedUnit;
        adjScaledLongIntValue(value, unifiedUnit, &scaled, &unit);
        snprintf(text, sizeof(text), "%lld %c%s", (long long)scaled, ZOR_UNIT_C[unit], suffix);
    } else {
        float f = 0;
        int unit = unifiedUnit;
        adjScaledLongInt2Float(value, unifiedUnit, &f, &unit);
        snprintf(text, sizeof(text), "%g %c%s", (double)f, ZOR_UNIT_C[unit], suffix);
    }
    return putValueText(buf, size, text);
}

// These are positions in the rLimits and rLimits64 arrays of the record, so the numbers must not
// be changed.
enum { LIMIT_FILE = 1, LIMIT_STACK = 3, LIMIT_CORE = 4, LIMIT_RSS = 5, LIMIT_SWAP = 8, LIMIT_RUN = 9,
       LIMIT_PROCESS = 10 };

int getValue_lmtFile(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, LIMIT_FILE, 1, LIMIT_PLAIN, "");
}

int getValue_lmtStack(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, LIMIT_STACK, 1, LIMIT_INT, "");
}

int getValue_lmtCore(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, LIMIT_CORE, 0, LIMIT_INT, "");
}

int getValue_swapLmt(const struct jobInfoEnt *job, char *buf, int size)
{
    return putLimit(job, buf, size, LIMIT_SWAP, 1, LIMIT_FLOAT, "");
}

int getValue_memLmt(const struct jobInfoEnt *job, char *buf, int size)
{
    const char *hard = "";
    const struct jobSigExt *sig = &job->ext.sigExt;
    for (int i = 0; i < sig->numkvs && sig->kvs != NULL; i++)
        if (sig->kvs[i].key != NULL && strcmp(sig->kvs[i].key, "HARD_RLIMITS_RSS") == 0) {
            // Only a value of exactly "Y" marks the limit with "!". The search ends at the first
            // pair with the key, whatever its value.
            if (sig->kvs[i].val != NULL && strcmp(sig->kvs[i].val, "Y") == 0)
                hard = "!";
            break;
        }
    return putLimit(job, buf, size, LIMIT_RSS, 0, LIMIT_INT, hard);
}

int getValue_lmtProcess(const struct jobInfoEnt *job, char *buf, int size)
{
    // A process limit is a count, not a size, so it takes neither a unit nor the 64-bit array.
    int l32 = job->submit.rLimits[LIMIT_PROCESS];
    return l32 >= 1 ? putValueInt(buf, size, l32) : putEmpty(buf, size);
}

int getValue_lmtRunTime(const struct jobInfoEnt *job, char *buf, int size)
{
    int limit = job->submit.rLimits[LIMIT_RUN];
    if (limit <= 0)
        return putEmpty(buf, size);
    float factor = firstHostFactor(job, true);
    // A factor of 0 or below cannot be divided by and counts as 1.
    if (factor <= 0)
        factor = 1.0f;
    // The extra 300 bytes are for the host name that may be appended below.
    char text[SCRATCH_LEN + 300];
    if (time_format_change) {
        // In double: a float quotient loses the last seconds of a long limit.
        long seconds = (long)((double)limit / (double)factor);
        snprintf(text, sizeof(text), "%ld", seconds);
        convertTimeFormat(text, seconds, 1);
    } else {
        // The plain form is in minutes with one decimal. 3600 seconds with a factor of 2 show as
        // "30.0".
        snprintf(text, sizeof(text), "%1.1f", (double)limit / ((double)factor * 60.0));
    }
    const char *normHost = job->submit.hostSpec;
    const char *absolute = submitExtText(job, SUBMIT_EXT_ABS_RUNLIMIT);
    // The host is named only for a limit explicitly marked "N" as not absolute. When the mark is
    // missing the limit stands alone.
    if (normHost != NULL && *normHost != '\0' && absolute != NULL && strcmp(absolute, "N") == 0) {
        size_t n = strlen(text);
        // The space left is counted from the end of the text, so a long host name is cut and
        // cannot overrun the buffer.
        snprintf(text + n, sizeof(text) - n, "/%s", normHost);
    }
    return putValueText(buf, size, text);
}

/* ---- Hosts and slots -------------------------------------------------------- */

// On the forwarding-broker cluster, without -cname, names lose their cluster.
static bool cutClusterNames(void)
{
    return bShowClusterName == 0 && isServYaskelm;
}

static std::string shownHost(const char *name)
{
    std::string s = name != NULL ? name : "";
    // Where names lose their cluster, "h1@east" becomes "h1". A NULL name becomes an empty string
    // in either case.
    if (cutClusterNames()) {
        const char *at = vyd_strchr(s.c_str(), '@');
        if (at != NULL)
            s.resize((size_t)(at - s.c_str()));
    }
    return s;
}

// The names shown for a host list; the record's list stays as it is.
struct shownHosts {
    // names owns the texts and ptrs points into them, so the pointers last only until names
    // changes or is destroyed.
    std::vector<std::string> names;
    std::vector<char *> ptrs;
};

static char **showHosts(struct shownHosts *sh, char **hosts, int n)
{
    sh->names.clear();
    sh->ptrs.clear();
    for (int i = 0; i < n; i++)
        sh->names.push_back(shownHost(hosts[i]));
    // The pointers are taken in a second pass because names may move its strings while it grows,
    // which would leave earlier pointers dangling.
    for (auto &s : sh->names)
        sh->ptrs.push_back(&s[0]);
    // An empty list gives NULL instead of a pointer to nothing.
    return n > 0 ? sh->ptrs.data() : NULL;
}

[[noreturn]] static void hostStepFailed(const char *caller, const char *step)
{
    // caller and step are texts for the log line and need not match the functions that really ran.
    zo_syslog(LOG_ERR, "%s: %s() failed.", caller, step);
    exit(99);
}

static void execHosts(const struct jobInfoEnt *job, const char *caller, const char *step, char ***hosts, int *n)
{
    // A failed lookup ends the program with status 99, so callers go on without an error check.
    if (getExHosts(const_cast<struct jobInfoEnt *>(job), hosts, n) < 0)
        hostStepFailed(caller, step);
    // A missing list is given a length of 0, so callers can test n alone before they touch the
    // hosts.
    if (*hosts == NULL)
        *n = 0;
}

enum hostListKind { LIST_EXEC, LIST_ALLOC };

// The names as the report's wide host list joins them, one ':' between
// two, written straight into buf (cut as snprintf cuts): the list of every
// job passes here. One empty name shows as the report's empty figure.
static int putJoinedHosts_(char *buf, int size, char *const *names, int n)
{
    // len counts the whole text, including what is past room. With "a1" and "b2" in a buffer of 4,
    // "a1:" is stored and 5 is returned.
    size_t room = size > 0 ? (size_t)size - 1 : 0, len = 0;
    for (int i = 0; i < n; i++) {
        if (i > 0) {
            if (len < room)
                buf[len] = ':';
            len++;
        }
        // Names are short: a byte at a time, the rest past the room counted.
        const char *p = names[i];
        for (; *p != '\0' && len < room; p++)
            buf[len++] = *p;
        // What did not fit is measured and not copied, which keeps the returned length complete.
        if (*p != '\0')
            len += strlen(p);
    }
    // Two or more names would have left a colon, so a length of 0 means a single empty name.
    if (len == 0)
        return putValueText(buf, size, NO_FIGURE);
    // The terminator goes behind the text or, after a cut, into the last byte.
    if (size > 0)
        buf[std::min(len, room)] = '\0';
    return (int)len;
}

// Every host of a list, condensed to "count*name" groups when asked.
static int putHostList(const struct jobInfoEnt *job, char *buf, int size, enum hostListKind kind)
{
    static const char caller[] = "getValue_hostExec";
    // A pending job shows no execution hosts, whatever its record holds.
    if (kind == LIST_EXEC && pendingOrPsusp(job))
        return putEmpty(buf, size);
    char **hosts;
    int n;
    if (kind == LIST_EXEC) {
        // The execution hosts come from getExHosts, and their count can differ from the one in the
        // record, which is why recorded is kept apart from n below.
        execHosts(job, caller, "getExHosts", &hosts, &n);
    } else {
        hosts = job->allocSlots;
        n = hosts != NULL ? job->numAllocSlots : 0;
    }
    // The list shows as it is unless names lose their cluster or one is missing.
    bool asIs = !cutClusterNames();
    // One NULL name is enough to send the list through showHosts, where it becomes an empty
    // string. The code further on reads names without a NULL test.
    for (int i = 0; asIs && i < n; i++)
        asIs = hosts[i] != NULL;
    // Kept from job to job: most lists show as they are.
    static struct shownHosts sh;
    char **names = !asIs ? showHosts(&sh, hosts, n) : n > 0 ? hosts : NULL;
    int recorded = kind == LIST_EXEC ? job->numExecHosts : job->numAllocSlots;
    struct nameList *groups = NULL;
    const char *shortList = zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue;
    // Condensing is done for more than one host, by the record's count as well as by the list in
    // hand.
    if (shortList != NULL && strcmp(shortList, "1") == 0 && recorded > 1 && n > 1) {
        groups = zuk_compressStrList(names, n);
        if (groups == NULL)
            exit(99);
    }
    if (n < 1)
        return putEmpty(buf, size);
    if (groups == NULL)
        return putJoinedHosts_(buf, size, names, n);
    // The first group is given as its count and name, for example "4*hostA" when four slots lie on
    // hostA.
    std::string first = groups != NULL ? std::to_string(groups->counts[0]) + "*" + groups->names[0] : names[0];
    // The record itself when it holds the list shown: a copy of it is
    // several kilobytes per job.
    struct jobInfoEnt *view = const_cast<struct jobInfoEnt *>(job);
    struct jobInfoEnt copy;
    char **recordList = kind == LIST_EXEC ? job->execHosts : job->allocSlots;
    // The format functions read the list from a job record. When the list shown is not the one in
    // the record, they get a shallow copy that points to it, and the real record keeps its own
    // list.
    if (names != recordList || n != recorded) {
        copy = *job;
        view = &copy;
        if (kind == LIST_EXEC) {
            copy.execHosts = names;
            copy.numExecHosts = n;
        } else {
            copy.allocSlots = names;
            copy.numAllocSlots = n;
        }
    }
    char *text = kind == LIST_EXEC ? getExecHostWideFormat(view, first.c_str(), groups)
                                   : getToHost4SlotsWideFormat(view, first.c_str(), groups);
    return putValueText(buf, size, text);
}

int getValue_hostExec(const struct jobInfoEnt *job, char *buf, int size)
{
    return putHostList(job, buf, size, LIST_EXEC);
}

int getValue_allocSlot(const struct jobInfoEnt *job, char *buf, int size)
{
    return putHostList(job, buf, size, LIST_ALLOC);
}

int getValue_hostFrom(const struct jobInfoEnt *job, char *buf, int size)
{
    // The name as the record holds it unless a cluster name is cut off.
    const char *from = job->fromHost != NULL ? job->fromHost : "";
    // Most names need no change and are passed on without building a string.
    if (!cutClusterNames() || vyd_strchr(from, '@') == NULL)
        return putValueText(buf, size, from);
    return putValueText(buf, size, shownHost(from).c_str());
}

int getValue_hostFirst(const struct jobInfoEnt *job, char *buf, int size)
{
    char **hosts;
    int n;
    // The lookup comes before the test for a pending job, so its failure ends the program even
    // where nothing would be shown.
    execHosts(job, "getValue_hostFirst", "getFirstHost", &hosts, &n);
    if (pendingOrPsusp(job) || n < 1)
        return putEmpty(buf, size);
    return putValueText(buf, size, shownHost(hosts[0]).c_str());
}

int getValue_hostNExec(const struct jobInfoEnt *job, char *buf, int size)
{
    char **hosts;
    int n;
    execHosts(job, "getValue_hostNExec", "getNumExecHosts", &hosts, &n);
    if (pendingOrPsusp(job) || n < 1)
        return putEmpty(buf, size);
    struct shownHosts sh;
    // Clusters are cut off before the grouping, so the groups are formed from the names as shown.
    // The value is the number of groups, not of slots.
    struct nameList *groups = zuk_compressStrList(showHosts(&sh, hosts, n), n);
    if (groups == NULL)
        exit(99);
    return putValueInt(buf, size, groups->count);
}

int getValue_slots(const struct jobInfoEnt *job, char *buf, int size)
{
    char **hosts;
    int n;
    execHosts(job, "getValue_slots", "getFirstHost", &hosts, &n);
    // Unlike the other host columns, a job that is not pending and has no hosts shows 0 here, not
    // an empty value.
    return pendingOrPsusp(job) ? putEmpty(buf, size) : putValueInt(buf, size, n);
}

// The requested hosts joined by blanks. A list is never cut: one that needs
// the whole buffer or more leaves it as it is and asks for its size plus one.
int getValue_askHosts(const struct jobInfoEnt *job, char *buf, int size)
{
    int n = job->submit.askedHosts != NULL ? job->submit.numAskedHosts : 0;
    if (n < 1)
        return putEmpty(buf, size);
    char *const *names = job->submit.askedHosts;
    size_t needed = 0;
    // Each name counts one byte more, for the blank after it or, for the last, the terminator.
    // "a1" and "b2" need 6, so a size of 6 is still refused and the answer is 7.
    for (int i = 0; i < n; i++)
        needed += (names[i] != NULL ? strlen(names[i]) : 0) + 1;
    if (size < 0 || needed >= (size_t)size)
        return (int)needed + 1;
    char *at = buf;
    for (int i = 0; i < n; i++) {
        if (i > 0)
            *at++ = ' ';
        // A missing name adds nothing, but the blank in front of it has been written.
        if (names[i] != NULL) {
            size_t len = strlen(names[i]);
            memcpy(at, names[i], len);
            at += len;
        }
    }
    *at = '\0';
    return (int)(at - buf);
}

int getValue_fileHost(const struct jobInfoEnt *job, char *buf, int size)
{
    return (job->submit.options4 & SUB4_HOST_FILE) ? putNotEmpty(buf, size, job->submit.hostFile) : putEmpty(buf, size);
}

int getValue_nallocSlot(const struct jobInfoEnt *job, char *buf, int size)
{
    return putValueInt(buf, size, job->numAllocSlots);
}

int getValue_nreqSlot(const struct jobInfoEnt *job, char *buf, int size)
{
    return job->ext.numReqSlot > 0 ? putValueInt(buf, size, job->ext.numReqSlot) : putEmpty(buf, size);
}

/* ---- GPUs ------------------------------------------------------------------- */

// The job's parsed GPU requirement, for a job that holds GPUs.
static bool jobGpuReq(const struct jobInfoEnt *job, struct gpuReqEnt *req)
{
    // A requirement text is not enough: the job must hold GPUs on at least one host, or the GPU
    // columns stay empty.
    const struct gpuJobData *alloc = job->ext.gpuAlloc;
    if (alloc == NULL || alloc->num_hosts < 1 || job->submit.submitExt == NULL)
        return false;
    const char *text = submitExtText(job, SUBMIT_EXT_GPU_EFFECTIVE);
    if (text == NULL)
        return false;
    std::string copy = text;
    // The structure is given its starting values first, since the parser is handed the same
    // structure to fill in.
    initGpuReq(req);
    return getGpuReqFromString(copy.c_str(), req) == 0;
}

int getValue_gpu_jexclusive(const struct jobInfoEnt *job, char *buf, int size)
{
    struct gpuReqEnt req;
    if (!jobGpuReq(job, &req))
        return putEmpty(buf, size);
    return putValueText(buf, size, req.j_exclusive == 1 ? "yes" : "no");
}

int getValue_gpuMode(const struct jobInfoEnt *job, char *buf, int size)
{
    struct gpuReqEnt req;
    if (!jobGpuReq(job, &req))
        return putEmpty(buf, size);
    // Each mode other than 3 shows as "shared".
    return putValueText(buf, size, req.mode == 3 ? "exclusive_process" : "shared");
}

int getValue_gpuNum(const struct jobInfoEnt *job, char *buf, int size)
{
    const struct gpuJobData *alloc = job->ext.gpuAlloc;
    // The first task of the first host stands for the whole record: without its GPU data there is
    // nothing to count. Later hosts are checked one by one in the loop.
    if (alloc == NULL || alloc->hData == NULL || alloc->num_hosts < 1 || alloc->hData[0].tdata == NULL ||
        alloc->hData[0].num_task < 1 || alloc->hData[0].tdata[0].gdata == NULL)
        return putEmpty(buf, size);
    long sum = 0;
    for (int h = 0; h < alloc->num_hosts; h++) {
        const struct gpuJobHostData *host = &alloc->hData[h];
        for (int t = 0; host->tdata != NULL && t < host->num_task; t++)
            sum += host->tdata[t].ngpus;
    }
    // A sum of 0 shows as empty, not as "0".
    return sum != 0 ? putValueInt(buf, size, sum) : putEmpty(buf, size);
}

int getValue_gpuAlloc(const struct jobInfoEnt *job, char *buf, int size)
{
    const struct gpuJobData *alloc = job->ext.gpuAlloc;
    if (alloc == NULL || alloc->num_hosts == 0 || alloc->hData == NULL)
        return putEmpty(buf, size);
    std::string text;
    for (int h = 0; h < alloc->num_hosts; h++) {
        const struct gpuJobHostData *host = &alloc->hData[h];
        if (h > 0)
            text += ';';
        text += host->hostname != NULL ? host->hostname : "";
        text += ':';
        // The flag is reset per host and not per task, so the ids of all tasks on a host form one
        // comma list. Two hosts give a text such as "h1:0,1;h2:0".
        bool firstGpu = true;
        for (int t = 0; host->tdata != NULL && t < host->num_task; t++) {
            const struct gpuTaskData *task = &host->tdata[t];
            for (int g = 0; g < task->ngpus; g++) {
                // One missing GPU record empties the whole value, so that a partial allocation is
                // not taken for a complete one.
                if (task->gdata == NULL || task->gdata[g] == NULL)
                    return putEmpty(buf, size);
                if (!firstGpu)
                    text += ',';
                firstGpu = false;
                text += std::to_string(task->gdata[g]->id);
            }
        }
    }
    return putValueText(buf, size, text.c_str());
}

/* ---- Resource usage --------------------------------------------------------- */

static bool runningStatus(int status)
{
    return statusIs(status, {4, 8, 16});
}

static int putUsageTime(const struct jobInfoEnt *job, char *buf, int size, long seconds)
{
    // Times are shown for running, suspended and finished jobs. A negative figure means that it is
    // not known.
    if ((!runningStatus(job->status) && !jobFinished_(job->status)) || seconds < 0)
        return putEmpty(buf, size);
    return putSeconds(buf, size, seconds);
}

int getValue_ruutime(const struct jobInfoEnt *job, char *buf, int size)
{
    return putUsageTime(job, buf, size, job->runRusage.utime);
}

int getValue_rustime(const struct jobInfoEnt *job, char *buf, int size)
{
    return putUsageTime(job, buf, size, job->runRusage.stime);
}

int getValue_idleFactor(const struct jobInfoEnt *job, char *buf, int size)
{
    if (!runningStatus(job->status) || job->idleFactor < 0)
        return putEmpty(buf, size);
    return snprintf(buf, (size_t)size, "%.2f", (double)job->idleFactor);
}

int getValue_nthreads(const struct jobInfoEnt *job, char *buf, int size)
{
    return job->runRusage.nthreads > 0 ? putValueInt(buf, size, job->runRusage.nthreads) : putEmpty(buf, size);
}

int getValue_pids(const struct jobInfoEnt *job, char *buf, int size)
{
    int n = job->runRusage.pidInfo != NULL ? job->runRusage.npids : 0;
    if (n < 1)
        return putEmpty(buf, size);
    // Each id needs up to 10 digits and a comma, and one byte is added for the terminator. Two
    // processes need 23 bytes.
    int needed = 11 * n + 1;
    // A smaller buffer is left untouched and the needed size is returned, so the caller can come
    // back with more room.
    if (size < needed)
        return needed;
    int len = 0;
    for (int i = 0; i < n; i++)
        len += snprintf(buf + len, (size_t)(size - len), "%d,", job->runRusage.pidInfo[i].pid);
    // The comma behind the last id is replaced by the terminator. The ids 12 and 345 leave
    // "12,345" with length 6.
    buf[len - 1] = '\0';
    return len - 1;
}

int getValue_energy(const struct jobInfoEnt *, char *buf, int size)
{
    // The job argument is not used. The figure comes from the global jEnergy, which must hold the
    // data of the job being shown before this is called.
    if (jEnergy == NULL)
        return putEmpty(buf, size);
    return snprintf(buf, (size_t)size, "%.2lf Joule", jEnergy->totalEnergy);
}

int getValue_vuskio(const struct jobInfoEnt *, char *buf, int size)
{
    // As with the energy, the data is a global, jIO, and not part of the job record.
    if (jIO == NULL || jIO->numPools < 1 || jIO->pools == NULL)
        return putEmpty(buf, size);
    std::string text;
    for (int i = 0; i < jIO->numPools; i++) {
        const struct poolIO *p = &jIO->pools[i];
        char line[512];
        snprintf(line, sizeof(line),
                 "READ_BYTES(%.2lf) WRITE_BYTES(%.2lf) READ_OPS(%.2lf) WRITE_OPS(%.2lf) READ_BPS(%.2lf) "
                 "WRITE_BPS(%.2lf) READ_TIME_PO(%.6lf) WRITE_TIME_PO(%.6lf);",
                 p->totalReadBytes, p->totalWriteBytes, p->lastReadIops, p->lastWriteIops, p->lastReadBps,
                 p->lastWriteBps, p->lastReadTpo, p->lastWriteTpo);
        text += "POOL(";
        text += p->storagePool != NULL ? p->storagePool : "";
        text += ") ";
        text += line;
    }
    return putValueText(buf, size, text.c_str());
}

int getValue_cpuUsed(const struct jobInfoEnt *job, char *buf, int size)
{
    float factor = firstHostFactor(job, true);
    float t = job->cpuTime;
    if (cpuFactor > 0 && t > 0) {
        // Without figures per host, the job's total is scaled as a whole by the first host's
        // factor over cpuFactor.
        if (job->numHRusage < 1 || job->hRusage == NULL) {
            t = t * factor / cpuFactor;
        } else {
            long sum = 0;
            for (int i = 0; i < job->numHRusage; i++) {
                const struct hostRusage *hr = &job->hRusage[i];
                float *f = hr->name != NULL ? zo_gethostfactor(hr->name) : NULL;
                // A host without a factor of its own uses the job's factor. With a host factor of
                // 2 and cpuFactor 1, a system time of 10 and a user time of 100 add up to 220.
                float ratio = (f != NULL ? *f : factor) / cpuFactor;
                // Both times are cut to whole seconds before they are added, so the fractions of
                // different hosts do not sum up.
                sum += (int)((float)hr->stime * ratio) + (int)((float)hr->utime * ratio);
            }
            t = (float)sum;
        }
    }
    char text[SCRATCH_LEN];
    // The scaled figure is shown only for a finished job that ran on a host and used some time.
    // Every other job falls through to the measured usage below, which is not scaled.
    if (jobFinished_(job->status) && job->numExecHosts >= 1 && t >= 0.0001f) {
        snprintf(text, sizeof(text), "%1.1f second(s)", (double)t);
        convertTimeFormat_float(text, t, time_format_change);
        return putValueText(buf, size, text);
    }
    if (!runningStatus(job->status) && !jobFinished_(job->status))
        return putEmpty(buf, size);
    // No usage in either figure means that nothing has been reported yet, so the value is empty
    // instead of 0.
    if (job->runRusage.utime == 0 && job->runRusage.stime == 0)
        return putEmpty(buf, size);
    long seconds = (long)job->runRusage.utime + job->runRusage.stime;
    snprintf(text, sizeof(text), "%ld second(s)", seconds);
    return putDuration(buf, size, text, seconds);
}

// A host's memory or swap: kilobytes, megabytes, or scaled with a unit.
static std::string usageSize(int64_t kb)
{
    char text[SCRATCH_LEN];
    // The blank stands before "bytes" here and before the unit letter in putMemory, so the two
    // patterns are not interchangeable: "1.5M bytes" against "1.5 Mbytes".
    if (unifiedUnitSet_())
        scaledBytes(text, sizeof(text), kb, "%g%c bytes");
    else if (kb < 1025)
        snprintf(text, sizeof(text), "%ld Kbytes", (long)kb);
    else
        snprintf(text, sizeof(text), "%ld Mbytes", (long)(kb / 1024));
    return text;
}

// The first value of a host's pairs under `key`, NULL when none has one.
static const char *hostPair(const struct hostRusage *hr, const char *key)
{
    const PKVPs *kv = hr->extInfo;
    // A pair with the right key but no value does not end the search, unlike in sigExtValue.
    for (int i = 0; kv != NULL && kv->param != NULL && i < kv->num; i++)
        if (kv->param[i].key != NULL && strcmp(kv->param[i].key, key) == 0 && kv->param[i].value != NULL)
            return kv->param[i].value;
    return NULL;
}

static int hostSlots(const struct jobInfoEnt *job, const char *host)
{
    // The slots of a host are the times its name stands in the execution host list. A missing list
    // is passed with length 0.
    return countHostnameTimes_Forextern(host, job->execHosts, job->execHosts != NULL ? job->numExecHosts : 0, 0);
}

static std::vector<std::string> splitAt(const std::string &text, char sep)
{
    // There is one part more than there are separators, and empty parts are kept. "1,,2" gives
    // "1", "" and "2", and an empty text gives one empty part.
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const char *at = vyd_strchr(text.c_str() + from, sep);
        if (at == NULL) {
            parts.push_back(text.substr(from));
            return parts;
        }
        size_t pos = (size_t)(at - text.c_str());
        parts.push_back(text.substr(from, pos - from));
        from = pos + 1;
    }
}

static size_t findChar(const std::string &text, char c)
{
    const char *at = vyd_strchr(text.c_str(), c);
    // The result follows std::string::find, with npos when the character does not occur.
    return at != NULL ? (size_t)(at - text.c_str()) : std::string::npos;
}

static void addGpu(struct json_object *array, const std::string &id, struct json_object *usage)
{
    struct json_object *gpu = json_object_new_object();
    json_object_object_add(gpu, "GPU_ID", json_object_new_string(id.c_str()));
    // The JSON library takes over the object that is added, so the caller must not release usage
    // afterwards. Without usage the member is an empty object.
    json_object_object_add(gpu, "GPU_USAGE", usage != NULL ? usage : json_object_new_object());
    json_object_array_add(array, gpu);
}

// Moves the host's "host:gpus=id,id" entry out of the allocation text;
// with an array, adds one object per GPU id of the entry to it.
static void takeHostGPUs(const char *host, struct json_object *array, std::string *alloc, int *found)
{
    *found = 0;
    // kept collects the entries in front of the host's own and rest takes what follows it. From
    // "h1:gpus=0,1;h2:gpus=2;" the host h2 leaves "h1:gpus=0,1;".
    std::string kept, rest;
    size_t pos = 0;
    while (pos <= alloc->size()) {
        size_t semi = findChar(alloc->substr(pos), ';');
        size_t end = semi == std::string::npos ? alloc->size() : pos + semi;
        std::string entry = alloc->substr(pos, end - pos);
        size_t colon = findChar(entry, ':');
        // A piece without a colon ends the walk, as the empty piece behind the last ';' does. The
        // text from that piece on is not kept.
        if (colon == std::string::npos)
            break;
        if (equalHost_(entry.substr(0, colon).c_str(), host)) {
            // The ids start 6 characters after the colon's position, past ":gpus=". An entry too
            // short for that still counts as found but adds no ids.
            if (array != NULL && colon + 6 <= entry.size())
                for (const std::string &id : splitAt(entry.substr(colon + 6), ','))
                    addGpu(array, id, NULL);
            *found = 1;
            rest = end < alloc->size() ? alloc->substr(end + 1) : "";
            break;
        }
        // Each entry passed over gets its ';' back, even a last one that came without it.
        kept += entry + ";";
        pos = end + 1;
    }
    *alloc = kept + rest;
}

void putHostGPUInfo2Json(const char *host, struct json_object *array, std::string *alloc, int *found)
{
    takeHostGPUs(host, array, alloc, found);
}

void removeHostGPUInfo(const char *host, std::string *alloc)
{
    // Whether the host was present makes no difference here, but takeHostGPUs stores its answer
    // without a NULL test.
    int found;
    takeHostGPUs(host, NULL, alloc, &found);
}

// The value of a statistic, from two characters after its ":".
static bool statValue(const std::string &stat, std::string *value)
{
    size_t colon = findChar(stat, ':');
    // The value starts after the colon and the one character behind it, so "SM Utilization: 5"
    // gives "5". A text that ends at the colon is refused.
    if (colon == std::string::npos || colon + 2 > stat.size())
        return false;
    *value = stat.substr(colon + 2);
    return true;
}

// One usage object of statistics; false when a statistic is malformed.
static void fillGpuUsage(struct json_object *usage, const std::string &stats)
{
    // The kind selects the treatment of the value: 0 is a time, 1 is copied as it stands, and 2 is
    // a list that gets percent signs.
    static const struct { const char *prefix, *member; int kind; } STATS[] = {
        {"Total Execution Time", "Total_Execution_Time", 0}, {"Energy Consumed", "Energy_Consumed", 1},
        {"Max GPU Memory Used", "Max_GPU_Memory_Used", 1},   {"SM Utilization", "SM_Utilization", 2},
        {"Memory Utilization", "Memory_Utilization", 2},
    };
    // The statistics are separated by '!'. An unknown one is skipped, while a malformed one ends
    // the work and leaves the members added so far in the object.
    for (const std::string &stat : splitAt(stats, '!')) {
        for (const auto &s : STATS) {
            if (stat.compare(0, strlen(s.prefix), s.prefix) != 0)
                continue;
            std::string value;
            if (!statValue(stat, &value))
                return;
            if (s.kind == 0) {
                // The number ends at the first blank and the unit word behind it is dropped, so
                // "120 seconds" becomes "120 s" in the plain form.
                size_t blank = value.find(' ');
                if (blank == std::string::npos)
                    return;
                value.resize(blank < 255 ? blank : 255);
                if (time_format_change) {
                    char text[SCRATCH_LEN];
                    snprintf(text, sizeof(text), "%s", value.c_str());
                    convertTimeFormat_float(text, (float)atof(value.c_str()), 1);
                    value = text;
                } else {
                    value += " s";
                }
            } else if (s.kind == 2) {
                std::vector<std::string> parts = splitAt(value, ',');
                // A utilisation needs three figures at least. "10,5,7" becomes "10%,5%,7%".
                if (parts.size() < 3)
                    return;
                value = parts[0] + "%," + parts[1] + "%," + parts[2];
                // Further parts are joined on unchanged, and the closing percent sign then falls
                // behind the last of them.
                for (size_t i = 3; i < parts.size(); i++)
                    value += "," + parts[i];
                value += "%";
            }
            json_object_object_add(usage, s.member, json_object_new_string(value.c_str()));
            break;
        }
    }
}

void putGPUInfo2Json(struct json_object *array, const char *usageText)
{
    std::string text = usageText != NULL ? usageText : "";
    size_t dash = findChar(text, '-');
    // A '-' anywhere in the text selects the short form, in which the ids stand in front of it.
    // "0,1-" adds the GPUs 0 and 1 with empty usage objects, and what follows the dash is ignored.
    if (dash != std::string::npos) {
        for (const std::string &id : splitAt(text.substr(0, dash), ','))
            if (!id.empty())
                addGpu(array, id, NULL);
        return;
    }
    // In the long form each entry has its id in front of '#' and its statistics behind it. An
    // entry without '#' or without a colon before it ends the work, as the empty piece after a
    // last ';' does.
    for (const std::string &entry : splitAt(text, ';')) {
        size_t hash = findChar(entry, '#');
        if (hash == std::string::npos)
            return;
        std::string idPart = entry.substr(0, hash);
        size_t colon = findChar(idPart, ':');
        if (colon == std::string::npos)
            return;
        struct json_object *usage = json_object_new_object();
        fillGpuUsage(usage, entry.substr(hash + 1));
        // The id begins two characters after the colon, as statistic values do. addGpu passes the
        // usage object on to the array.
        addGpu(array, colon + 2 <= idPart.size() ? idPart.substr(colon + 2) : "", usage);
    }
}

// The GPU allocation a running or finished job posted as a message.
static bool gpuAllocText(const struct jobInfoEnt *job, std::string *alloc)
{
    for (int i = 0; job->externalMsg != NULL && i < job->numExternalMsg; i++) {
        const struct jobExternalMsgReply *m = job->externalMsg[i];
        // The first message with number 0 and ":gpus=" in its text is taken, and later ones are
        // not looked at.
        if (m == NULL || m->msgInt != 0 || m->desc == NULL || strstr(m->desc, ":gpus=") == NULL)
            continue;
        *alloc = m->desc;
        // The requirement that may follow the host entries is cut off, so the text holds entries
        // alone.
        size_t cut = alloc->find("EFFECTIVE GPU REQ");
        if (cut != std::string::npos)
            alloc->resize(cut);
        return true;
    }
    return false;
}

static struct json_object *hostRusageJson(const struct jobInfoEnt *job)
{
    // The caller owns the array and releases it with json_object_put.
    struct json_object *result = json_object_new_array();
    bool running = (job->status & (JST_RUN | JST_SSUSP | JST_USUSP)) != 0, finished = (job->status & (JST_EXIT | JST_DONE)) != 0;
    std::string alloc;
    // The text is a working copy. Each host handled below takes its entry out, and what remains at
    // the end belongs to hosts without a usage record.
    bool hasAlloc = (running || finished) && gpuAllocText(job, &alloc);
    int n = job->hRusage != NULL ? job->numHRusage : 0;
    if ((!hasAlloc || n > 0) && (running || finished)) {
        for (int i = 0; i < n; i++) {
            const struct hostRusage *hr = &job->hRusage[i];
            const char *name = hr->name != NULL ? hr->name : "";
            struct json_object *resource = json_object_new_object();
            // Only a running or suspended job has these figures shown. For a finished one the
            // object is still built and is released again below.
            if (running) {
                json_object_object_add(resource, "SLOT_NUM",
                                       json_object_new_string(std::to_string(hostSlots(job, name)).c_str()));
                json_object_object_add(resource, "RU_UTIME",
                                       json_object_new_string(std::to_string((long)hr->utime).c_str()));
                json_object_object_add(resource, "RU_STIME",
                                       json_object_new_string(std::to_string((long)hr->stime).c_str()));
                json_object_object_add(resource, "MEM_USAGE", json_object_new_string(usageSize(hr->mem).c_str()));
                json_object_object_add(resource, "SWAP_USAGE", json_object_new_string(usageSize(hr->swap).c_str()));
            }
            const char *pids = hostPair(hr, "PIDs");
            if (pids != NULL)
                json_object_object_add(resource, "PIDS", json_object_new_string(pids));
            struct json_object *gpus = NULL;
            // The usage per GPU is read for finished jobs. A running job gets its GPUs from the
            // allocation text instead.
            const char *usage = finished ? hostPair(hr, "HOST_GPU_USAGE") : NULL;
            if (usage != NULL) {
                gpus = json_object_new_array();
                putGPUInfo2Json(gpus, usage);
            }
            if (gpus == NULL && hasAlloc) {
                struct json_object *taken = json_object_new_array();
                int found = 0;
                putHostGPUInfo2Json(name, taken, &alloc, &found);
                // An array without ids is released here instead of being attached to the host as
                // an empty list.
                if (found && json_object_array_length(taken) > 0)
                    gpus = taken;
                else
                    json_object_put(taken);
            } else if (gpus != NULL && hasAlloc) {
                // The GPUs came from the usage record, but the host's entry must still leave the
                // allocation text, or the loop at the end would list the host a second time.
                removeHostGPUInfo(name, &alloc);
            }
            struct json_object *host = json_object_new_object();
            json_object_object_add(host, "HOST_NAME", json_object_new_string(name));
            // An object is either added to its parent, which then owns it, or released. Each
            // branch here must do one of the two.
            if (running)
                json_object_object_add(host, "RESOURCE", resource);
            else
                json_object_put(resource);
            if (gpus != NULL)
                json_object_object_add(host, "GPU", gpus);
            // A finished job's host without GPUs has nothing to show and is left out.
            if (running || gpus != NULL)
                json_object_array_add(result, host);
            else
                json_object_put(host);
        }
    }
    // Hosts of the allocation that the usage did not name.
    while (hasAlloc && !alloc.empty()) {
        size_t colon = findChar(alloc, ':');
        // An entry must have a colon and a ';' after it. Any other remainder ends the loop.
        if (colon == std::string::npos || alloc.find(';', colon) == std::string::npos)
            break;
        std::string name = alloc.substr(0, colon);
        struct json_object *gpus = json_object_new_array();
        int found = 0;
        putHostGPUInfo2Json(name.c_str(), gpus, &alloc, &found);
        // The loop makes progress only because a found entry is taken out of the text. If none was
        // found the loop must stop, or it would not end.
        if (!found) {
            json_object_put(gpus);
            break;
        }
        struct json_object *host = json_object_new_object();
        json_object_object_add(host, "HOST_NAME", json_object_new_string(name.c_str()));
        json_object_object_add(host, "GPU", gpus);
        json_object_array_add(result, host);
    }
    return result;
}

int getValue_hrusage(const struct jobInfoEnt *job, char *buf, int size)
{
    if (Jflag) {
        // Under JSON output the value is an object kept in the global json_hrusage and not a text.
        // The object of the job before is released first, so it must have been used by then. The
        // column's text stays empty.
        if (json_hrusage != NULL)
            json_object_put(json_hrusage);
        json_hrusage = hostRusageJson(job);
        return putEmpty(buf, size);
    }
    // The text form is for running and suspended jobs, while the JSON form also covers the GPUs of
    // finished ones.
    if (!(job->status & (JST_RUN | JST_SSUSP | JST_USUSP)) || job->hRusage == NULL || job->numHRusage < 1)
        return putEmpty(buf, size);
    std::string text;
    for (int i = 0; i < job->numHRusage; i++) {
        const struct hostRusage *hr = &job->hRusage[i];
        const char *name = hr->name != NULL ? hr->name : "";
        // Each host forms one group that ends in ';', such as "HOST_NAME(h1) SLOT_NUM(4)
        // RU_UTIME(100) RU_STIME(10)" followed by its sizes and, where known, its process ids.
        text += std::string("HOST_NAME(") + name + ") SLOT_NUM(" + std::to_string(hostSlots(job, name)) +
                ") RU_UTIME(" + std::to_string((long)hr->utime) + ") RU_STIME(" + std::to_string((long)hr->stime) +
                ")";
        text += " MEM_USAGE(" + usageSize(hr->mem) + ")";
        text += " SWAP_USAGE(" + usageSize(hr->swap) + ")";
        const char *pids = hostPair(hr, "PIDs");
        if (pids != NULL)
            text += std::string(" PIDS(") + pids + ")";
        text += ";";
    }
    return putValueText(buf, size, text.c_str());
}
