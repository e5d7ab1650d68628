// Queue keys of checkpoints, policies, fair share, remote queues and
// exec commands, of fair-share factors and slot pools, and the reservation
// keys. Each group runs at its place in the queue reader; a refused value
// is logged and dropped, a group answers false only when the queue is lost.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <set>
#include <string>
#include <vector>

#include "lib.misc.h"
#include "lib.param.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "zuk.util.h"

// Turns the raw text of queue keys into fields of a queueInfoEnt. Each queueKeys function takes
// one queueRules, finds its key rows at keys + loadRows, and writes what it accepts straight into
// the queue. The order inside a group matters, because later keys look at flags and fields that
// earlier ones set: share lists depend on the fair-share bit, and rescheduling limits on the
// stored send list. Problems reach the reader through the log and through the global zukerrno,
// which also tells a mere warning from lost memory. getReserve and parseResRsvLimit stand apart
// and return int codes instead of bool.
#define CHKPNT_DIR_MAX 4000
// 35791394 * 60 is 2147483640, just under the int limit of 2147483647; one minute more would
// overflow the multiplication in checkpoint.
#define CHKPNT_PERIOD_MAX 35791394  // minutes whose seconds still fit an int
// Passed to my_atoi as an exclusive upper bound, so the largest accepted MIG is 35791393.
#define MIG_BOUND 35791394
#define DESCRIPTION_MAX 5120
#define EXEC_MAX 4094
// One below ZO_ATOI_MARKER, the value my_atoi returns for refused text. Calls pass COUNT_MAX + 1
// as an exclusive bound, which still fits an int and keeps an accepted number from ever equalling
// the marker.
#define COUNT_MAX 2147483646
// Two to the 31st, which a float holds exactly, so the comparison in factor is not blurred by
// rounding.
#define FACTOR_BOUND 2147483648.0f
#define RESRSV_BOUND 2147483648.0
// Two to the 63rd, the wider exclusive limit used for the resources that sizedResource names.
#define RESRSV_BOUND64 9223372036854775808.0
#define RELAX_TEXT 512
// The bits below live in three separate words of the queue: attribFlags, attribFlags2 and
// attribFlags3. The same number may therefore appear twice, as 0x40 does for
// QUEUE_ATTR2_DEFAULT_SHARE and QUEUE_ATTR3_RELAX_OFF, and a bit must only be used with the word
// its prefix names.
#define QUEUE_ATTR_INTERACTIVE_NO 0x800
#define QUEUE_ATTR_INTERACTIVE_ONLY 0x1000
#define QUEUE_ATTR_CHKPNT 0x8000
#define QUEUE_ATTR_RERUNNABLE 0x10000
#define QUEUE_ATTR_RESOURCE_RESERVE 0x1000000
#define QUEUE_ATTR_DISPATCH_ORDER_QUEUE 0x2000000
#define QUEUE_ATTR2_DEFAULT_SHARE 0x40
// On and off are two bits so that "not set" can be told from "switched off"; code that sets one
// clears the other.
#define QUEUE_ATTR3_RELAX_ON 0x20
#define QUEUE_ATTR3_RELAX_OFF 0x40

namespace {

const char sectionText[] = " in section Queue ending";

// Accepts y and yes in either case. NULL and unknown words are neither yes nor no, so a caller
// detects a bad value by testing both this and isNoWord.
bool isYesWord(const char *v)
{
    return v != NULL && (strcasecmp(v, "y") == 0 || strcasecmp(v, "yes") == 0);
}

bool isNoWord(const char *v)
{
    return v != NULL && (strcasecmp(v, "n") == 0 || strcasecmp(v, "no") == 0);
}

bool nqs(const struct queueInfoEnt *q)
{
    return (q->attribFlags & QUEUE_ATTR_NQS) != 0;
}

// Drops the value of an NQS queue with the key's message; true when dropped.
bool refusedOnNqs(const struct queueInfoEnt *q, const char *fname, int lineNum, const char *key,
                  const char *tail = "; ignored")
{
    // The function logs as a side effect, so callers test that the key is present first; the other
    // order would report keys the administrator never wrote.
    if (!nqs(q))
        return false;
    queueRefuse(fname, lineNum, "%s cannot be specified for an NQS queue%s", key, tail);
    return true;
}

// A text field takes a copy of the value; false (batch error 55) without memory.
bool copyInto(char **field, const char *value)
{
    // The copy is made before the old text is freed, so a failed allocation leaves the field as it
    // was. The field must hold NULL or heap memory, since the old pointer goes to free.
    char *copy = putstr_(value);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", queueReaderFn_, "malloc", (int)strlen(value) + 1);
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    free(*field);
    *field = copy;
    return true;
}

// An integer from 0 to 2147483646, or "infinit" (2147483647).
bool backlog(const char *v, int *out, bool *infinit)
{
    *infinit = strcasecmp(v, "infinit") == 0;
    // The word has to be caught before my_atoi: its stored value is the very marker that means
    // failure there.
    if (*infinit) {
        *out = ZO_ATOI_MARKER;
        return true;
    }
    int n = my_atoi(v, COUNT_MAX + 1, -1);
    if (n == ZO_ATOI_MARKER)
        return false;
    *out = n;
    return true;
}

// A factor: a number above -0.001 and below 2147483648; false otherwise.
bool factor(const char *v, float *out)
{
    // The lower bound is slightly negative because it is exclusive: with 0 as the bound, a factor
    // of 0 would be refused.
    float f = my_atof(v, FACTOR_BOUND, -0.001f);
    if (f >= FACTOR_BOUND)
        return false;
    *out = f;
    return true;
}

// Keeps a value that has no field of its own as a key and text pair on the queue. A failed append
// is only logged, so the queue survives without that pair.
void appendKv(struct queueInfoEnt *q, const char *key, const char *text)
{
    if (addQueueKvs(q, key, text) < 0)
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", queueReaderFn_, "malloc", (int)strlen(text));
}

// Reads "directory period", the period in minutes and optional. Both words are checked before the
// queue is touched. For example "/ckpt 30" stores /ckpt and 1800 seconds, and "/ckpt" alone stores
// a period of 0. An over-long directory drops just this key, while a period out of range returns
// false and costs the whole queue.
bool checkpoint(struct queueInfoEnt *q, const char *v, const char *fname, int lineNum)
{
    if (refusedOnNqs(q, fname, lineNum, "CHKPNT"))
        return true;
    // The word reader moves a cursor through a writable buffer, so it works on a private copy and
    // the original text stays whole for the message.
    std::string copy(v);
    char *cursor = copy.data();
    char *word = getNextWord_(&cursor);
    // The first word is taken into a string of its own before the reader is called again for the
    // second.
    std::string dir = word != NULL ? word : "";
    if (dir.size() > CHKPNT_DIR_MAX) {
        queueRefuse(fname, lineNum, "CHKPNT of the queue <%s> is too long <%s>; ignoring", q->queueName, v);
        return true;
    }
    word = getNextWord_(&cursor);
    // Parsed as long long so that a number too large for an int is still seen as too large:
    // strtoll saturates and the range test catches it.
    long long period = word != NULL ? strtoll(word, NULL, 10) : 0;
    if (period < 0 || period > CHKPNT_PERIOD_MAX) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue ending at line %d:  options for CHKPNT of the queue <%s> is invalid "
                  "; ignoring",
                  queueReaderFn_, fname, lineNum, q->queueName);
        zo_syslog(LOG_ERR, "%s: invalid checkpoint period", queueReaderFn_);
        zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    if (!copyInto(&q->chkpntDir, dir.c_str()))
        return false;
    // The flag is raised only after the directory is stored, so a queue marked for checkpoints has
    // a directory text.
    q->attribFlags |= QUEUE_ATTR_CHKPNT;
    q->chkpntPeriod = (int)period * 60;
    return true;
}

// IMPT_JOBBKLG or IMPT_TASKBKLG into field, -1 on a queue that does not
// receive jobs.
void importBacklog(struct queueInfoEnt *q, struct keymap *k, int key, int *field, const char *fname, int lineNum)
{
    const char *v = k[key].value;
    // One routine serves both keys; they differ in the field the caller passes and in the wording
    // of the messages.
    bool jobs = key == QK_IMPT_JOBBKLG;
    if (jobs ? refusedOnNqs(q, fname, lineNum, "IMPT_JOBBKLG")
             : refusedOnNqs(q, fname, lineNum, "IMPT_TASKBKLG", ". Line ignored."))
        return;
    bool infinit = false;
    if (!backlog(v, field, &infinit)) {
        if (jobs)
            queueRefuse(fname, lineNum, "IMPT_JOBBKLG value <%s> is not an integer greater than -1; ignored", v);
        else
            queueRefuse(fname, lineNum, "Value <%s> of IMPT_TASKBKLG is not an integer between 0 and %d. Line ignored", v,
                   COUNT_MAX);
        return;
    }
    // "infinit" is kept even on a queue that receives nothing. The test reads the key row, not
    // q->rcvJobsFrom, because receiveFrom runs later in the same group and has not filled that
    // field yet.
    if (infinit || present_(k[QK_RCVJOBS_FROM].value))
        return;
    *field = -1;
    if (jobs)
        queueRefuse(fname, lineNum, "IMPT_JOBBKLG value <%s> does not apply to a local or sent queue; ignored", v);
    else
        queueRefuse(fname, lineNum,
               "IMPT_TASKBKLG must be set on a receive queue. IMPT_TASKBKLG value <%s> cannot apply to a local or "
               "send queue. Line ignored.",
               v);
}

// Accepts a plain integer, or an integer with a unit letter. "5" sets the interval to 5 and leaves
// the unit field alone; "30s" sets 30 with unit 1; "5M" sets 5 with unit 2.
void jobAcceptInterval(struct queueInfoEnt *q, const char *v, const char *fname, int lineNum)
{
    if (refusedOnNqs(q, fname, lineNum, "JOB_ACCEPT_INTERVAL"))
        return;
    int n = my_atoi(v, COUNT_MAX + 1, -1);
    if (n != ZO_ATOI_MARKER) {
        q->jobAcceptInterval = n;
        return;
    }
    size_t len = strlen(v);
    // At least two characters are needed, so a lone "s" has no unit and is refused. The cast to
    // unsigned char keeps tolower defined for bytes above 127.
    char unit = len > 1 ? (char)tolower((unsigned char)v[len - 1]) : 0;
    std::string number(v, len > 0 ? len - 1 : 0);
    // Without a known unit letter the marker is set directly, so text such as "30h" ends in the
    // same message as a malformed number.
    n = unit == 's' || unit == 'm' ? my_atoi(number.c_str(), COUNT_MAX + 1, -1) : ZO_ATOI_MARKER;
    if (n == ZO_ATOI_MARKER) {
        queueRefuse(fname, lineNum,
               "Incorrect JOB_ACCEPT_INTERVAL value <%s>. JOB_ACCEPT_INTERVAL must be an integer between 0 and %d. "
               "Optional interval units are S|s|M|m. Ignored.",
               v, COUNT_MAX);
        return;
    }
    q->jobAcceptInterval = n;
    q->jobAcceptIntervalUnit = unit == 's' ? 1 : 2;
}

// Handles each word by itself: an unknown or conflicting word is logged and the others still take
// effect. Bits are only added here, so a flag the queue already carries stays.
void policies(struct queueInfoEnt *q, const char *v, const char *fname, int lineNum)
{
    if (refusedOnNqs(q, fname, lineNum, "POLICIES"))
        return;
    static const struct {
        const char *word;
        int bit;
    } words[] = {{"FAIRSHARE", QUEUE_ATTR_FAIRSHARE},
                 {"PREEMPTIVE", QUEUE_ATTR_PREEMPTIVE},
                 {"PREEMPTABLE", QUEUE_ATTR_PREEMPTABLE},
                 {"EXCLUSIVE", QUEUE_ATTR_EXCLUSIVE}};
    for (const std::string &w : queueValueWords(v)) {
        // Zero stands for "no table entry matched"; it works because the entries are non-zero
        // attribute bits.
        int bit = 0;
        for (auto &entry : words)
            if (strcasecmp(w.c_str(), entry.word) == 0)
                bit = entry.bit;
        if (bit == 0) {
            queueRefuse(fname, lineNum, "POLICIES value <%s> unrecognizable; ignored", w.c_str());
        } else if (bit == QUEUE_ATTR_FAIRSHARE && numofhparts > 0) {
            queueRefuse(fname, lineNum,
                   "Fairshare policy cannot be specified when a host partition is defined in the system; ignoring "
                   "<%s>",
                   w.c_str());
        } else {
            q->attribFlags |= bit;
        }
    }
}

// FAIRSHARE: the share list inside USER_SHARES[...] when accepted, else
// empty (the caller falls back to USER_SHARES).
bool fairshareValue(struct queueInfoEnt *q, const char *v, const char *fname, int lineNum, std::string *shares,
                    bool *accepted)
{
    *accepted = false;
    if (refusedOnNqs(q, fname, lineNum, "FAIRSHARE"))
        return true;
    const char *at = strstr(v, "USER_SHARES");
    if (at == NULL) {
        queueRefuse(fname, lineNum, "No USER_SHARES defined in FAIRSHARE parameter; ignoring FAIRSHARE");
        return true;
    }
    // Only blanks may stand before USER_SHARES. The search above finds the keyword anywhere, so
    // this loop rejects text such as "x USER_SHARES[...]".
    for (const char *p = v; p < at; p++)
        if (!isspace((unsigned char)*p)) {
            queueRefuse(fname, lineNum, "USER_SHARES must follow the equal sign after keyword FAIRSHARE; ignoring <%s>",
                   "FAIRSHARE");
            return true;
        }
    if (numofhparts > 0) {
        queueRefuse(fname, lineNum,
               "Fairshare policy cannot be specified when a host partition is defined in the system; ignoring <%s>",
               "FAIRSHARE");
        return true;
    }
    int code = 0;
    if (LiC_checkQueueFairShare(at, NULL, &code) != 1) {
        static const char *const messages[] = {
            "<%s> in FAIRSHARE parameter doesn't have '[' at beginning; ignoring FAIRSHARE",
            "<%s> in FAIRSHARE parameter syntax error; ignoring FAIRSHARE",
            "<%s> in FAIRSHARE parameter user share must in square brackets; ignoring FAIRSHARE",
            "<%s> in FAIRSHARE parameter doesn't have the correct pairs of square brackets; ignoring FAIRSHARE"};
        // Maps the checker's codes to the table: -1 picks entry 0 and -4 picks entry 3. Any other
        // code falls back to entry 1, the general syntax error, which keeps the index inside the
        // four messages.
        int index = code <= -1 && code >= -4 ? -code - 1 : 1;
        queueRefuse(fname, lineNum, messages[index], at);
        return true;
    }
    // The trimming call takes the address of the pointer, so it needs a heap copy of its own; at
    // still points into the key's text.
    char *list = strdup(at);
    if (list == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", queueReaderFn_, "malloc", (int)strlen(at) + 1);
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    // Raises the bit that queueKeysCheckpointToExec tests right afterwards to decide whether a
    // share list is parsed at all.
    q->attribFlags |= QUEUE_ATTR_FAIRSHARE;
    LiC_trimQueueFairShare(&list);
    *shares = list != NULL ? list : "";
    free(list);
    *accepted = true;
    return true;
}

// The share list of a fair-share queue into userShares; false ignores the queue.
bool shareList(struct queueInfoEnt *q, const char *text, const char *fname, int *lineNum, int options)
{
    zo_syslog(LOG_DEBUG, "%s: parsing Fairshare String: %s", fname, text != NULL ? text : "");
    // A global that the share parser reports through; it is cleared first so that a value left by
    // another queue is not taken for this one.
    defaultShareAcct = 0;
    // The parser gets a writable copy, because the text may belong to the key row or to the
    // caller's string. A missing list is passed on as NULL, not as an empty text.
    std::string copy = text != NULL ? text : "";
    char **names = NULL;
    int *shares = NULL;
    int n = zuk_parseShares(text != NULL ? copy.data() : NULL, fname, lineNum, &names, &shares, sectionText, NULL,
                            options);
    // Only lost memory gives up the queue; another -1 falls through to the "no valid USER_SHARES"
    // branch below.
    if (n == -1 && zukerrno == ZUKE_NO_MEM)
        return false;
    // The default account counts whether the parser supplied it for an
    // empty list or the list names it.
    bool namesDefault = defaultShareAcct != 0;
    for (int i = 0; i < n; i++)
        namesDefault = namesDefault || strcmp(names[i], "default") == 0;
    if (namesDefault)
        q->attribFlags2 |= QUEUE_ATTR2_DEFAULT_SHARE;
    if (n <= 0) {
        queueRefuse(fname, *lineNum, "no valid USER_SHARES defined; ignoring FAIRSHARE");
        // Undoes the bit set by POLICIES or FAIRSHARE, so the queue is not left marked as fair
        // share without any shares.
        q->attribFlags &= ~QUEUE_ATTR_FAIRSHARE;
        return true;
    }
    std::string out;
    for (int i = 0; i < n; i++) {
        out += "[";
        out += names[i];
        out += ", " + std::to_string(shares[i]) + "] ";
        // The names and both arrays belong to this function once the parser returns; each name is
        // released as soon as it is copied into the text.
        free(names[i]);
    }
    free(names);
    free(shares);
    if (!copyInto(&q->userShares, out.c_str()))
        return false;
    zo_syslog(LOG_DEBUG, "%s: queue.userShares = %s", fname, q->userShares);
    return true;
}

// Called when SNDJOBS_TO is dropped, since forwarding users mean nothing without a destination. It
// does nothing unless the key was given, and sets the pointer to NULL so the freed text cannot be
// reached again.
void dropFwdUsers(struct queueInfoEnt *q, struct keymap *k, const char *fname, int lineNum)
{
    if (k[QK_FWD_USERS].value == NULL)
        return;
    zo_syslog(LOG_ERR,
              "%s: file %s line %d \"FWD_USERS\" specified but the queue does not have any SNDJOBS_TO specification: "
              "ignored %s parameter for queue <%s>",
              queueReaderFn_, fname, lineNum, "FWD_USERS", q->queueName);
    free(q->fwdUsers);
    q->fwdUsers = NULL;
    zukerrno = ZUKE_CONF_WARNING;
}

// The destination list of SNDJOBS_TO or RCVJOBS_FROM; NULL when none is
// valid, with reported telling whether the list reader logged why.
char *remoteList(struct queueInfoEnt *q, const char *v, const char *fname, int lineNum, int options, int sending,
                 bool *reported)
{
    // The list reader tells its outcome through the global zukerrno. It is cleared first because a
    // warning left by an earlier key would otherwise look like one from this call, and the caller
    // would then skip its own message.
    int before = zukerrno;
    zukerrno = ZUKE_NO_ERROR;
    char *list = parseRemoteQ(q, v, fname, lineNum, sectionText, options, sending);
    *reported = zukerrno == ZUKE_CONF_WARNING;
    // With neither lost memory nor a new warning, the earlier value is put back, so a warning from
    // a previous key still reaches the queue reader.
    if (zukerrno != ZUKE_NO_MEM && zukerrno != ZUKE_CONF_WARNING)
        zukerrno = before;
    return list;
}

// Settles SNDJOBS_TO and everything that hangs on it. A bad list normally costs only the key, and
// FWD_USERS with it; the queue is lost when memory runs out or when it has no hosts of its own to
// fall back on.
bool sendTo(struct queueInfoEnt *q, struct keymap *k, const char *fname, int lineNum, int options)
{
    const char *v = k[QK_SNDJOBS_TO].value;
    // With no options the text is stored as written, without any check of its destinations.
    if (options == 0)
        return copyInto(&q->sndJobsTo, v);
    const char *hosts = q->hostList;
    // A queue names remote hosts either in HOSTS or through SNDJOBS_TO, not both; HOSTS wins here.
    if (hasClusterName(hosts) || searchAllRemote(hosts) || searchAllRemoteGrp(hosts)) {
        zo_syslog(LOG_ERR, "%s: file %s line %d HOSTS specifies remote hosts: ignored %s parameter for queue <%s>.",
                  queueReaderFn_, fname, lineNum, "SNDJOBS_TO", q->queueName);
        dropFwdUsers(q, k, fname, lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return true;
    }
    bool reported = false;
    char *list = remoteList(q, v, fname, lineNum, options, 1, &reported);
    if (list != NULL) {
        free(q->sndJobsTo);
        // The list becomes the queue's property; it is not copied, so it must not be freed here.
        q->sndJobsTo = list;
        return true;
    }
    if (zukerrno == ZUKE_NO_MEM) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", queueReaderFn_, "parseRemoteQ", v);
        return false;
    }
    // HOSTS of "none" leaves remote queues as the only place to run, so without a valid
    // destination the queue could not run anything and is given up.
    if (hosts != NULL && strcmp(hosts, "none") == 0) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue at line %d: \"none\" specified but the queue does not have any "
                  "SNDJOBS_TO specification, queue ignored",
                  queueReaderFn_, fname, lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return false;
    }
    if (!reported)
        zo_syslog(LOG_ERR, "%s: No valid remote queues specified in SNDJOBS_TO <%s> for queue <%s>; ignored.", queueReaderFn_, v,
                  q->queueName);
    dropFwdUsers(q, k, fname, lineNum);
    zukerrno = ZUKE_CONF_WARNING;
    return true;
}

// The receiving counterpart of sendTo. Apart from lost memory it keeps the queue whatever happens,
// because a queue that receives nothing can still serve local jobs.
bool receiveFrom(struct queueInfoEnt *q, struct keymap *k, const char *fname, int lineNum, int options)
{
    const char *v = k[QK_RCVJOBS_FROM].value;
    if (options == 0)
        return copyInto(&q->rcvJobsFrom, v);
    // Received jobs have to run on local hosts, so the key is dropped when HOSTS says there are
    // none.
    if (k[QK_HOSTS].value != NULL && strstr(k[QK_HOSTS].value, "none") != NULL) {
        zo_syslog(LOG_ERR,
                  "%s: file %s line %d queue %s does not have any local host attempts to receive jobs from remote "
                  "cluster <%s>; RCVJOBS_FROM specification ignored",
                  queueReaderFn_, fname, lineNum, q->queueName, v);
        zukerrno = ZUKE_CONF_WARNING;
        return true;
    }
    bool reported = false;
    char *list = remoteList(q, v, fname, lineNum, options, 0, &reported);
    if (list != NULL) {
        free(q->rcvJobsFrom);
        q->rcvJobsFrom = list;
        return true;
    }
    if (zukerrno == ZUKE_NO_MEM) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", queueReaderFn_, "parseRemoteQ", v);
        return false;
    }
    if (!reported)
        zo_syslog(LOG_ERR, "%s: No valid remote clusters specified in RCVJOBS_FROM <%s> for queue <%s>; ignored.", queueReaderFn_,
                  v, q->queueName);
    zukerrno = ZUKE_CONF_WARNING;
    return true;
}

// Takes one or two values, each from 1 to 2147483646 or "infinit". "20 infinit" stores 20 and
// 2147483647; "20" stores 20 and leaves maxRschedTime2 as it was.
void maxRschedTime(struct queueInfoEnt *q, const char *v, const char *fname, int lineNum)
{
    if (refusedOnNqs(q, fname, lineNum, "MAX_RSCHED_TIME"))
        return;
    // Looks at the stored field, not at the key, so SNDJOBS_TO has to be processed first and a
    // send list that was dropped counts as absent.
    if (q->sndJobsTo == NULL) {
        queueRefuse(fname, lineNum, "MAX_RSCHED_TIME cannot be specified for a queue without SNDJOBS_TO; ignored");
        return;
    }
    std::vector<std::string> words = queueValueWords(v);
    int values[2] = {0, -1};
    // The limit of two words also protects the two-element array that the loop indexes.
    bool ok = !words.empty() && words.size() <= 2;
    for (size_t i = 0; ok && i < words.size(); i++) {
        if (strcasecmp(words[i].c_str(), "infinit") == 0)
            values[i] = ZO_ATOI_MARKER;
        else if ((values[i] = my_atoi(words[i].c_str(), COUNT_MAX + 1, 0)) == ZO_ATOI_MARKER)
            ok = false;
    }
    if (!ok) {
        // A refused value puts both limits back to their unset state instead of leaving a mixture
        // of old and new.
        q->maxRschedTime = 0;
        q->maxRschedTime2 = -1;
        queueRefuse(fname, lineNum, "Invalid value <%s> for MAX_RSCHED_TIME;ignoring", v);
        return;
    }
    q->maxRschedTime = values[0];
    if (words.size() == 2)
        q->maxRschedTime2 = values[1];
}

}  // namespace

// Parses "MAX_RESERVE_TIME[n]" with an optional BACKFILL word, returning 0 when accepted and -1
// when refused. "MAX_RESERVE_TIME[20] BACKFILL" stores 20 and raises the backfill bit. The queue
// is changed only after every check has passed, so a refusal leaves it as it was.
int getReserve(const char *key, const char *value, int position, struct queueInfoEnt *q, const char *fname,
               int lineNum)
{
    static const char rfn[] = "getReserve";
    (void)position;
    // Formats, logs and yields -1, so each check can return it directly. Messages with a single
    // placeholder pass an empty second argument, which snprintf ignores.
    auto refused = [&](const char *format, const char *a, const char *b) {
        char text[4096];
        snprintf(text, sizeof text, format, a, b);
        zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: %s", rfn, fname, lineNum, text);
        zukerrno = ZUKE_CONF_WARNING;
        return -1;
    };
    const char *at = value != NULL ? strstr(value, "MAX_RESERVE_TIME") : NULL;
    if (at == NULL)
        return refused("You must specify keyword MAX_RESERVE_TIME; ignoring %s", value != NULL ? value : "", "");
    const char *p = at + strlen("MAX_RESERVE_TIME");
    while (isspace((unsigned char)*p))
        p++;
    if (*p == '\0')
        return refused("you must specify a time period for MAX_RESERVE_TIME; ignoring %s", key, "");
    if (*p != '[')
        return refused("MAX_RESERVE_TIME <%s> is specified without '['; ignoring %s", value, key);
    // Only digits are collected, so "[-5]" stops at the minus sign and is reported as a missing
    // ']'. Spaces are allowed between the number and the bracket.
    const char *digits = ++p;
    while (isdigit((unsigned char)*p))
        p++;
    std::string number(digits, (size_t)(p - digits));
    if (*p != ']' && *p != ' ')
        return refused("MAX_RESERVE_TIME is specified without ']'; ignoring %s", key, "");
    while (*p == ' ')
        p++;
    if (*p != ']')
        return refused("MAX_RESERVE_TIME is specified without ']';ignoring %s", key, "");
    // Both bounds are exclusive, giving 1 to 2147483646; a time of 0 is refused.
    int n = my_atoi(number.c_str(), ZO_ATOI_MARKER, 0);
    if (n == ZO_ATOI_MARKER) {
        char text[4096];
        // This message needs three values and refused takes two, so it is built first and passed
        // as an argument. Passing it as the format would let a percent sign in the queue name be
        // read as a placeholder.
        snprintf(text, sizeof text,
                 "Value <%s> of MAX_RESERVE_TIME for queue <%s> is not an integer between 1 and %d, inclusive; "
                 "ignored.",
                 number.c_str(), q->queueName != NULL ? q->queueName : "", COUNT_MAX);
        return refused("%s", text, "");
    }
    q->maxReserveTime = n;
    // BACKFILL is searched for in the whole value, so it may stand before or after the bracketed
    // time.
    if (strstr(value, "BACKFILL") != NULL)
        q->attribFlags |= QUEUE_ATTR_BACKFILL;
    if (strcmp(key, "RESOURCE_RESERVE") == 0)
        q->attribFlags |= QUEUE_ATTR_RESOURCE_RESERVE;
    return 0;
}

namespace {

// One accepted limit, kept as text so it can be written back out. An empty min means that no
// minimum was given.
struct rsvItem {
    std::string name, min, max;
};

// The result points into the caller's table and stays valid only as long as that does. Without an
// info or a table nothing is found, so every item is then refused as not recognized. Names must
// match exactly, case included.
const struct resItem *findResource(const struct zoInfo *info, const std::string &name)
{
    for (int i = 0; info != NULL && info->resTable != NULL && i < info->nRes; i++)
        if (name == info->resTable[i].name)
            return &info->resTable[i];
    return NULL;
}

// These three resources may carry a size unit and get the wider numeric limit.
bool sizedResource(const std::string &name)
{
    return name == "tmp" || name == "mem" || name == "swp";
}

// A bound of a RESRSV_LIMIT item: memory sizes with a unit turned into the
// configured unit, then checked as a number of the resource's range.
bool rsvBound(const std::string &name, std::string *text)
{
    // Plain integers skip the conversion and are taken as already being in the configured unit.
    if (sizedResource(name) && !isint_(text->c_str())) {
        int unit = 0;
        if (name == "tmp") {
            const char *tmpUnit = genParams_[GP_ZOR_ENABLE_TMP_UNIT].paramValue;
            if (!(tmpUnit != NULL && strcasecmp(tmpUnit, "Y") == 0))
                unit = 2;
        }
        double v = convCustomizedUnit4Resreq(text->c_str(), unit);
        // The converter answers -1.0 when it cannot read the size. The text is then left alone,
        // and the number check below decides on it.
        if (v != -1.0) {
            char buf[64];
            snprintf(buf, sizeof buf, "%.2f", v);
            *text = buf;
        }
    }
    const char *s = text->c_str();
    char *end = NULL;
    double v = strtod(s, &end);
    // The whole text has to be a number: an empty text or trailing letters are refused.
    if (text->empty() || end == s || *end != '\0')
        return false;
    double bound = sizedResource(name) ? RESRSV_BOUND64 : RESRSV_BOUND;
    // Zero is accepted and the upper limit is not. The words "nan" and "inf", which strtod can
    // read, fail one of the two comparisons and are refused as well.
    return v > -0.001 && v < bound;
}

}  // namespace

// Works in two passes: the first checks the brackets of the whole value and refuses all of it on a
// fault, the second judges items one by one and drops only the bad ones. It returns the number of
// items kept, 0 when nothing is usable, and -1 without memory. A stored text belongs to the
// caller, and an earlier one is freed. "[mem=100,200] [mem=5]" gives 1 and "[mem=100,200]".
int parseResRsvLimit(const char *value, const char *fname, int *lineNum, struct zoInfo *info, char **out)
{
    static const char pfn[] = "parseResRsvLimit";
    if (value == NULL || value[0] == '\0')
        return 0;
    int line = lineNum != NULL ? *lineNum : 0;
    if (logclass & LC_M_LOG)
        zo_syslog(LOG_DEBUG2, "%s: original RESRSV_LIMIT: %s", pfn, value);
    auto log = [&](const char *tail, const char *a = "", const char *b = "", const char *c = "") {
        // Two-stage formatting: the doubled percent signs become real placeholders for the second
        // call, and the tail is inserted with its own %s intact. A tail must therefore be a fixed
        // text with at most three %s.
        char format[512];
        snprintf(format, sizeof format, "%%s: File %%s in section Queue ending at line %%d: RESRSV_LIMIT <%%s>%s",
                 tail);
        zo_syslog(LOG_ERR, format, pfn, fname, line, value, a, b, c);
        zukerrno = ZUKE_CONF_WARNING;
    };
    const std::string v(value);
    size_t start = v.find_first_not_of(" \t");
    if (start == std::string::npos || v[start] != '[') {
        log(", resources must be in square brackets; ignoring RESRSV_LIMIT.");
        return 0;
    }
    // Depth is only ever 0 or 1, as nested brackets are refused. textSinceOpen catches pairs that
    // hold nothing but blanks, such as "[ ]".
    int opens = 0, closes = 0, depth = 0;
    bool textSinceOpen = false;
    for (size_t i = start; i < v.size(); i++) {
        char c = v[i];
        if (c == '[') {
            if (depth > 0) {
                log(" syntax error. Expecting '[res={min,} max] ...'; ignoring RESRSV_LIMIT.");
                return 0;
            }
            opens++;
            depth = 1;
            textSinceOpen = false;
        } else if (c == ']') {
            if (depth == 0 || !textSinceOpen) {
                log(" syntax error. Expecting '[res={min,} max] ...'; ignoring RESRSV_LIMIT.");
                return 0;
            }
            closes++;
            depth = 0;
        } else if (!isspace((unsigned char)c)) {
            if (depth == 0) {
                log(", resources must be in square brackets; ignoring RESRSV_LIMIT.");
                return 0;
            }
            textSinceOpen = true;
        }
    }
    // Stray and nested brackets have already been refused, so the counts can differ only when the
    // last '[' is never closed.
    if (opens != closes) {
        log(" has mismatched square brackets; ignoring RESRSV_LIMIT.");
        return 0;
    }

    std::vector<rsvItem> items;
    std::set<std::string> names;
    size_t p = start;
    while (true) {
        while (p < v.size() && isspace((unsigned char)v[p]))
            p++;
        if (p >= v.size() || v[p] != '[')
            break;
        size_t close = v.find(']', p);
        if (close == std::string::npos) {
            log(" has mismatched square brackets; ignoring resources.");
            break;
        }
        std::string item = v.substr(p, close - p + 1);
        // The search is not limited to this item, so the sign found may belong to a later one; the
        // comparison with close below tells the cases apart. If there is none at all, no remaining
        // item can be valid either and the loop ends.
        size_t eq = v.find('=', p);
        if (eq == std::string::npos) {
            log(" missing '=' near <%s>; ignoring the resource.", v.c_str() + p);
            break;
        }
        size_t next = close + 1;
        if (eq > close) {
            log(" missing '=' near <%s>; ignoring the resource.", item.c_str());
            p = next;
            continue;
        }
        std::vector<std::string> nameWords = queueValueWords(v.substr(p + 1, eq - p - 1).c_str());
        std::string name = nameWords.empty() ? "" : nameWords[0];
        // The position moves on before any of the checks, so each continue below leads to the next
        // item and not back to the same one.
        p = next;
        const struct resItem *res = findResource(info, name);
        if (res == NULL) {
            log(", resource <%s> not recognized; ignoring the resource <%s>.", name.c_str(), item.c_str());
            continue;
        }
        // A limit on a reservation makes sense only for something that a job uses up.
        if (res->flags & RESF_NONCONSUMABLE) {
            log(", non-consumable resource <%s> cannot be specified; ignoring the resource <%s>.", name.c_str(),
                item.c_str());
            continue;
        }
        std::string body = v.substr(eq + 1, close - eq - 1);
        // Without a comma the whole body is the maximum: "=8" has no minimum, while "=2,8" has 2
        // and 8. An empty part before the comma also counts as no minimum.
        std::string min, maxPart = body;
        size_t comma = body.find(',');
        if (comma != std::string::npos) {
            min = confTrimmed(body.substr(0, comma));
            maxPart = body.substr(comma + 1);
            if (!min.empty() && !rsvBound(name, &min)) {
                char bound[32];
                snprintf(bound, sizeof bound, "%4.1f", sizedResource(name) ? RESRSV_BOUND64 : RESRSV_BOUND);
                log(", minimum value <%s> is not a float number between 0.0 and %s; ignoring the resource <%s>.",
                    min.c_str(), bound, item.c_str());
                continue;
            }
        }
        std::vector<std::string> maxWords = queueValueWords(maxPart.c_str());
        if (maxWords.empty()) {
            log(", no maximum value specified in <%s>; ignoring the resource <%s>.", item.c_str(), item.c_str());
            continue;
        }
        if (maxWords.size() > 1) {
            log(", duplicate maximum value specified for resource <%s>; ignoring the resource <%s>.", name.c_str(),
                item.c_str());
            continue;
        }
        // Items must be separated by a blank. In "[mem=5][swp=3]" the mem item is dropped because
        // '[' follows directly, and the swp item is kept.
        if (next < v.size() && !isspace((unsigned char)v[next])) {
            log(", missing space between ']' and '[' near <%s>; ignoring the resource <%s>.", v.c_str() + close,
                item.c_str());
            continue;
        }
        std::string max = maxWords[0];
        if (!rsvBound(name, &max)) {
            char bound[32];
            snprintf(bound, sizeof bound, "%4.1f", sizedResource(name) ? RESRSV_BOUND64 : RESRSV_BOUND);
            log(", maximum value <%s> is not a float number between 0.0 and %s; ignoring the resource <%s>.",
                max.c_str(), bound, item.c_str());
            continue;
        }
        // Compared as numbers and after unit conversion, so the two bounds may have been written
        // in different units. Equal bounds are accepted.
        if (!min.empty() && strtod(min.c_str(), NULL) > strtod(max.c_str(), NULL)) {
            log(", minimum value <%s> cannot be larger than maximum value <%s>; ignoring the resource <%s>.",
                min.c_str(), max.c_str(), item.c_str());
            continue;
        }
        // The name is recorded only once everything else has passed, so a rejected first item does
        // not block a later valid one for the same resource.
        if (!names.insert(name).second) {
            log(", resource name <%s> cannot be specified more than once; ignoring after first appearance.",
                name.c_str());
            continue;
        }
        items.push_back({name, min, max});
    }
    if (items.empty()) {
        log(" has no valid resource defined; ignoring RESRSV_LIMIT.");
        return 0;
    }
    // The stored text is rebuilt from the accepted items: one space between them, none inside, and
    // sizes in their converted form.
    std::string text;
    for (const rsvItem &it : items) {
        if (!text.empty())
            text += ' ';
        text += "[" + it.name + "=" + (it.min.empty() ? "" : it.min + ",") + it.max + "]";
    }
    char *copy = strdup(text.c_str());
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", pfn, "malloc", (int)text.size() + 1);
        return -1;
    }
    if (out != NULL) {
        free(*out);
        *out = copy;
    } else {
        free(copy);
    }
    if (logclass & LC_M_LOG)
        zo_syslog(LOG_DEBUG2, "%s: converted RESRSV_LIMIT: %s", pfn, copy);
    return (int)items.size();
}

// The longest group, and its sequence carries meaning: POLICIES and FAIRSHARE come before the
// share list, IMPT_SLOTBKLG before IMPT_TASKBKLG, and SNDJOBS_TO before the keys that require a
// send list. It returns false when memory runs out, on a bad checkpoint period, or when sendTo
// gives up the queue.
bool queueKeysCheckpointToExec(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    struct keymap *k = at->keys + at->loadRows;
    const char *fname = at->fname;
    int *lineNum = at->lineNum;
    const int options = at->options;
    // A snapshot for this group's own messages; the parsers that take the pointer read the line
    // number through it themselves.
    const int line = *at->lineNum;
    const char *v;
    if (present_(v = k[QK_CHKPNT].value) && !checkpoint(q, v, fname, line))
        return false;
    if ((v = k[QK_RERUNNABLE].value) != NULL && !refusedOnNqs(q, fname, line, "RERUNNABLE")) {
        if (isYesWord(v)) {
            q->attribFlags |= QUEUE_ATTR_RERUNNABLE;
        } else {
            // An unknown word is treated like "no", apart from the extra message, so the bit may
            // also be cleared on a queue that already had it.
            q->attribFlags &= ~QUEUE_ATTR_RERUNNABLE;
            if (!isNoWord(v)) {
                zo_syslog(LOG_ERR,
                          "%s: File %s in section Queue ending at line %d:  options for RERUNNABLE of the queue <%s> "
                          "is not y|yes|n|no; ignoring",
                          queueReaderFn_, fname, line, q->queueName);
                zukerrno = ZUKE_CONF_WARNING;
            }
        }
    }
    if ((v = k[QK_USE_PAM_CREDS].value) != NULL && parseUsePamCreds(v, &q->usePamCreds, &q->pamCredsOptions) < 0) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Queue ending at line %d:  options for USE_PAM_CREDS of the queue <%s> is "
                  "not y|yes|n|no|[limits] [session]; ignoring",
                  queueReaderFn_, fname, line, q->queueName);
        // Resets both fields, as the parser was given their addresses and may have written to them
        // before failing.
        q->usePamCreds = -1;
        q->pamCredsOptions = 0;
        zukerrno = ZUKE_CONF_WARNING;
    }
    // A negative result matters only together with lost memory; any other failure leaves the queue
    // in use.
    if (present_(k[QK_EXCLUSIVE].value) &&
        checkCU_exclusive(fname, lineNum, q, &k[QK_EXCLUSIVE], QUEUE_ATTR_EXCLUSIVE, "EXCLUSIVE") < 0 &&
        zukerrno == ZUKE_NO_MEM)
        return false;
    static const struct {
        int key;
        int bit;
        const char *name;
    } flags[] = {{QK_BACKFILL, QUEUE_ATTR_BACKFILL, "BACKFILL"},
                 {QK_IGNORE_DEADLINE, QUEUE_ATTR_IGNORE_DEADLINE, "IGNORE_DEADLINE"},
                 {QK_ENQUE_INTERACTIVE_AHEAD, QUEUE_ATTR_ENQUE_INTERACTIVE_AHEAD, "ENQUE_INTERACTIVE_AHEAD"}};
    for (auto &f : flags) {
        // Tied to one table entry so that the notice appears once, just before
        // ENQUE_INTERACTIVE_AHEAD is handled.
        if (f.key == QK_ENQUE_INTERACTIVE_AHEAD && k[QK_EXCL_RMTJOB].value != NULL)
            queueRefuse(fname, line, "EXCL_RMTJOB is obsolete. This parameter will be ignored.");
        if (present_(k[f.key].value))
            addBinaryAttributes(fname, lineNum, q, &k[f.key], f.bit, f.name);
    }
    if (k[QK_FL_FAST_SCHEDULE].value != NULL)
        queueRefuse(fname, line, "FL_FAST_SCHEDULE is obsolete. This parameter will be ignored.");
    if (present_(v = k[QK_IMPT_JOBBKLG].value))
        importBacklog(q, k, QK_IMPT_JOBBKLG, &q->importJobBacklog, fname, line);
    // The obsolete key is rewritten into the row of its successor, which is then handled as if it
    // had been typed there. It replaces an IMPT_TASKBKLG given beside it. The old row value is
    // freed, so key row values have to be heap memory.
    if (present_(v = k[QK_IMPT_SLOTBKLG].value)) {
        char *copy = strdup(v);
        if (copy == NULL) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", queueReaderFn_, "malloc", (int)strlen(v) + 1);
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
        free(k[QK_IMPT_TASKBKLG].value);
        k[QK_IMPT_TASKBKLG].value = copy;
        zo_syslog(LOG_INFO,
                  "%s: File %s in section Queue ending at line %d: IMPT_SLOTBKLG is obsolete. Please use "
                  "IMPT_TASKBKLG. IMPT_SLOTBKLG is taken as IMPT_TASKBKLG.",
                  queueReaderFn_, fname, line);
    }
    if (present_(k[QK_IMPT_TASKBKLG].value))
        importBacklog(q, k, QK_IMPT_TASKBKLG, &q->importTaskBacklog, fname, line);
    // "yes" sets no bit, because interactive jobs are admitted unless one of the two bits
    // restricts them.
    if ((v = k[QK_INTERACTIVE].value) != NULL) {
        if (isNoWord(v))
            q->attribFlags |= QUEUE_ATTR_INTERACTIVE_NO;
        else if (strcasecmp(v, "only") == 0)
            q->attribFlags |= QUEUE_ATTR_INTERACTIVE_ONLY;
        else if (!isYesWord(v))
            queueRefuse(fname, line, "INTERACTIVE value <%s> is not one of 'Y', 'y', 'N', 'n' or 'ONLY'; ignored", v);
    }
    if (present_(v = k[QK_JOB_ACCEPT_INTERVAL].value))
        jobAcceptInterval(q, v, fname, line);
    if (present_(v = k[QK_NEW_JOB_SCHED_DELAY].value) && !refusedOnNqs(q, fname, line, "NEW_JOB_SCHED_DELAY")) {
        int n = my_atoi(v, COUNT_MAX + 1, -1);
        if (n == ZO_ATOI_MARKER)
            queueRefuse(fname, line, "NEW_JOB_SCHED_DELAY value <%s> is not an integer greater than -1; ignored", v);
        else
            q->newJobSchedDelay = n;
    }
    if ((v = k[QK_POLICIES].value) != NULL)
        policies(q, v, fname, line);
    // Declared out here because the text chosen below points into this string and must outlive the
    // call that fills it.
    std::string shares;
    bool fairshareAccepted = false;
    if ((v = k[QK_FAIRSHARE].value) != NULL && !fairshareValue(q, v, fname, line, &shares, &fairshareAccepted))
        return false;
    // The bit can come from either key, or be on the queue already. An accepted FAIRSHARE list
    // wins over USER_SHARES; if FAIRSHARE was refused but POLICIES set the bit, USER_SHARES is
    // used.
    if (q->attribFlags & QUEUE_ATTR_FAIRSHARE) {
        const char *text = fairshareAccepted ? shares.c_str() : k[QK_USER_SHARES].value;
        if (!shareList(q, text, fname, lineNum, options))
            return false;
    } else if (k[QK_USER_SHARES].value != NULL) {
        queueRefuse(fname, line, "Fairshare policy is not defined; ignoring <%s>", "USER_SHARES");
    }
    if (k[QK_SNDJOBS_TO].value != NULL && !sendTo(q, k, fname, line, options))
        return false;
    if (k[QK_RCVJOBS_FROM].value != NULL && !receiveFrom(q, k, fname, line, options))
        return false;
    if (present_(v = k[QK_MAX_RSCHED_TIME].value))
        maxRschedTime(q, v, fname, line);
    if ((v = k[QK_ABS_CLUSTER_PREFERENCE].value) != NULL) {
        // Set to -1 first, so both refusals below leave the preference undefined rather than at an
        // earlier value.
        q->absClusterPreference = -1;
        if (!isYesWord(v) && !isNoWord(v)) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue ending at line %d:  options for ABS_CLUSTER_PREFERENCE of the "
                      "queue <%s> is not y|yes|n|no; ignoring",
                      queueReaderFn_, fname, line, q->queueName);
            zukerrno = ZUKE_CONF_WARNING;
        } else if (q->sndJobsTo == NULL) {
            queueRefuse(fname, line, "ABS_CLUSTER_PREFERENCE cannot be specified for a queue without SNDJOBS_TO; ignored");
        } else {
            q->absClusterPreference = isYesWord(v) ? 1 : 0;
        }
    }
    if ((v = k[QK_DESCRIPTION].value) != NULL) {
        std::string text(v);
        if (text.size() > DESCRIPTION_MAX) {
            // Unlike the other over-long texts, a description is shortened and kept. The cut is
            // made on a copy, so the key row stays whole.
            text.resize(DESCRIPTION_MAX - 1);
            queueRefuse(fname, line, "Too many characters in DESCRIPTION of the queue; truncated");
        }
        if (!copyInto(&q->description, text.c_str()))
            return false;
    }
    if (present_(v = k[QK_MIG].value) && !refusedOnNqs(q, fname, line, "MIG")) {
        int n = my_atoi(v, MIG_BOUND, -1);
        if (n == ZO_ATOI_MARKER)
            queueRefuse(fname, line, "Invalid value <%s> for MIG; no MIG threshold is assumed", v);
        else
            q->migThreshold = n;
    }
    if (present_(v = k[QK_ADMINISTRATORS].value) && !copyInto(&q->administrators, v))
        return false;
    // Not static, unlike the flags table above: it holds addresses of fields in this particular
    // queue and must be built anew on each call.
    const struct {
        int key;
        char **field;
        const char *name;
    } execs[] = {{QK_PRE_EXEC, &q->preExec, "PRE_EXEC"},
                 {QK_POST_EXEC, &q->postExec, "POST_EXEC"},
                 {QK_HOST_PRE_EXEC, &q->hostPreExec, "HOST_PRE_EXEC"},
                 {QK_HOST_POST_EXEC, &q->hostPostExec, "HOST_POST_EXEC"}};
    for (auto &e : execs) {
        if (!present_(v = k[e.key].value) || refusedOnNqs(q, fname, line, e.name))
            continue;
        // A command of exactly 4094 characters is still accepted; a longer one costs only this
        // key, and the loop goes on with the next.
        if (strlen(v) > EXEC_MAX)
            queueRefuse(fname, line, "%s of the queue <%s> is too long <%s>; ignoring", e.name, q->queueName, v);
        else if (!copyInto(e.field, v))
            return false;
    }
    return true;
}

// Decides on absolute priority first, because FAIRSHARE_QUEUES below depends on both the APS bit
// and the queue group. Only lost memory makes it return false.
bool queueKeysApsAndGroups(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    struct keymap *k = at->keys + at->loadRows;
    const char *fname = at->fname;
    int *lineNum = at->lineNum;
    const int line = *at->lineNum;
    const char *v;
    if ((v = k[QK_APS_PRIORITY].value) != NULL) {
        // SLOT_SHARE and DISPATCH_ORDER are read from their rows rather than from the queue, so
        // the conflict checks do not depend on whether the group that stores them has run.
        const char *slotShare = k[QK_SLOT_SHARE].value;
        const char *order = k[QK_DISPATCH_ORDER].value;
        if (nqs(q)) {
            queueRefuse(fname, line, "Absolute Priority Scheduling Policy cannot be specified for an NQS queue. Ignored");
        } else if (numofhparts >= 1) {
            queueRefuse(fname, line,
                   "Absolute Priority Scheduling policy cannot be specified when a host partition is defined in the "
                   "system. Ignoring <%s>",
                   "APS_PRIORITY");
        } else if (present_(slotShare) && my_atoi(slotShare, 101, 0) != ZO_ATOI_MARKER) {
            queueRefuse(fname, line,
                   "Absolute Priority Scheduling policy cannot be specified when queue-level fairshare is defined. "
                   "Ignoring <%s>",
                   "APS_PRIORITY");
        } else if (order != NULL && strcasecmp(order, "queue") == 0) {
            queueRefuse(fname, line,
                   "Absolute Priority Scheduling policy cannot be specified when DISPATCH_ORDER in queue is defined. "
                   "Ignoring <%s>",
                   "APS_PRIORITY");
        } else if (parseAbsPriority(q, k[QK_APS_PRIORITY].value, fname, lineNum, "in section Queue ending") >= 0) {
            // The bit is set only after the factors have parsed, so a failed parse leaves the
            // queue without the policy.
            q->attribFlags |= QUEUE_ATTR_APS;
        } else {
            zukerrno = ZUKE_CONF_WARNING;
        }
    }
    if (present_(v = k[QK_QUEUE_GROUP].value) && !refusedOnNqs(q, fname, line, "QUEUE_GROUP", ". Ignored") &&
        !copyInto(&q->queueGroup, v))
        return false;
    if (present_(v = k[QK_FAIRSHARE_QUEUES].value) && !refusedOnNqs(q, fname, line, "FAIRSHARE_QUEUES")) {
        // QUEUE_GROUP takes precedence: its list is copied into fairshareQueues as well, and the
        // value written for FAIRSHARE_QUEUES is reported as ignored.
        if (q->queueGroup != NULL) {
            if (!copyInto(&q->fairshareQueues, q->queueGroup))
                return false;
            queueRefuse(fname, line, "Parameter QUEUE_GROUP is defined. FAIRSHARE_QUEUES ignored");
        } else if (q->attribFlags & QUEUE_ATTR_APS) {
            queueRefuse(fname, line,
                   "Parameter FAIRSHARE_QUEUES cannot be used for an APS queue. Use QUEUE_GROUP instead.  "
                   "FAIRSHARE_QUEUES ignored");
        } else if (!copyInto(&q->fairshareQueues, v)) {
            return false;
        }
    }
    return true;
}

// Handles three independent keys. A refused word or number is logged and the queue goes on; the
// copy of the pool name is the only step that can lose it.
bool queueKeysDispatchOrderAndSlots(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    struct keymap *k = at->keys + at->loadRows;
    const char *fname = at->fname;
    const int line = *at->lineNum;
    const char *v;
    if ((v = k[QK_DISPATCH_ORDER].value) != NULL) {
        if (strcasecmp(v, "queue") == 0) {
            q->attribFlags |= QUEUE_ATTR_DISPATCH_ORDER_QUEUE;
            zo_syslog(LOG_DEBUG, "%s: queue %s defines Q_ATTRIB_FS_DISPATCH_ORDER_QUEUE 0x%x", queueReaderFn_, q->queueName,
                      QUEUE_ATTR_DISPATCH_ORDER_QUEUE);
        } else {
            queueRefuse(fname, line, "<%s> is not supported for DISPATCH_ORDER; ignored", v);
        }
    }
    if ((v = k[QK_SLOT_SHARE].value) != NULL) {
        // The bounds are exclusive, so the share is a number from 1 to 100. A refused value resets
        // the field to 0 instead of keeping an earlier one.
        int n = my_atoi(v, 101, 0);
        if (n == ZO_ATOI_MARKER) {
            q->slotShare = 0;
            zo_syslog(LOG_ERR, "%s: invalid value %s for SLOT_SHARE ignored", queueReaderFn_, v);
            zukerrno = ZUKE_CONF_WARNING;
        } else {
            q->slotShare = n;
        }
    }
    if ((v = k[QK_SLOT_POOL].value) != NULL) {
        char *copy = strdup(v);
        if (copy == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", queueReaderFn_, "strdup");
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
        // Freed only after the new copy exists, so a failed allocation keeps the old pool name.
        free(q->slotPool);
        q->slotPool = copy;
    }
    return true;
}

// Stores the weights of the fair-share formula and always returns true. A refused factor is set to
// a "not set" value rather than left alone, -1 for most and 0 for FWD_JOB_FACTOR. FWD_JOB_FACTOR
// has to come before FAIRSHARE_ADJUSTMENT_FACTOR, which it overrides.
bool queueKeysFactors(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    struct keymap *k = at->keys + at->loadRows;
    const char *fname = at->fname;
    const int line = *at->lineNum;
    const char *v;
    const struct {
        int key;
        float *field;
        const char *name;
    } factors[] = {{QK_RUN_TIME_FACTOR, &q->runTimeFactor, "RUN_TIME_FACTOR"},
                   {QK_CPU_TIME_FACTOR, &q->cpuTimeFactor, "CPU_TIME_FACTOR"},
                   {QK_RUN_JOB_FACTOR, &q->runJobFactor, "RUN_JOB_FACTOR"},
                   {QK_COMMITTED_RUN_TIME_FACTOR, &q->committedRunTimeFactor, "COMMITTED_RUN_TIME_FACTOR"}};
    for (auto &f : factors) {
        if (!present_(v = k[f.key].value))
            continue;
        if (!factor(v, f.field)) {
            *f.field = -1.0f;
            queueRefuse(fname, line, "%s <%s> is not a positive number; Parameter ignored.", f.name, v);
        }
    }
    if (present_(v = k[QK_FWD_JOB_FACTOR].value)) {
        if (!factor(v, &q->fwdJobFactor)) {
            q->fwdJobFactor = 0.0f;
            queueRefuse(fname, line, "FWD_JOB_FACTOR <%s> is not a positive number; Parameter ignored.", v);
        }
        // A noticeable factor also takes over the adjustment factor. A system-wide adjustment
        // factor is then reported as ignored, but the queue keeps its new value.
        if (q->fwdJobFactor > 0.001f) {
            q->fairshareAdjustmentFactor = q->fwdJobFactor;
            if (ParamadjustFactor > 0.0f)
                zo_syslog(LOG_ERR, "FAIRSHARE_ADJUSTMENT_FACTOR  is not compatiable with FWD_JOB_FACTOR; Parameter "
                                   "ignored.");
        }
    }
    if (present_(v = k[QK_FAIRSHARE_ADJUSTMENT_FACTOR].value)) {
        if (q->fwdJobFactor > 0.0f) {
            queueRefuse(fname, line, "FAIRSHARE_ADJUSTMENT_FACTOR <%s> is not compatiable with FWD_JOB_FACTOR; Parameter "
                                "ignored.", v);
        } else if (!factor(v, &q->fairshareAdjustmentFactor)) {
            q->fairshareAdjustmentFactor = -1.0f;
            queueRefuse(fname, line, "FAIRSHARE_ADJUSTMENT_FACTOR <%s> is not a positive number; Parameter ignored.", v);
        }
    }
    // This factor has no field and is kept as text: 0.5 is appended as "0.500000". A refused value
    // is still appended, as "-1.000000", so the pair exists whenever the key was given.
    if (present_(v = k[QK_GPU_RUN_TIME_FACTOR].value)) {
        float f = -1.0f;
        if (!factor(v, &f)) {
            f = -1.0f;
            queueRefuse(fname, line, "GPU_RUN_TIME_FACTOR <%s> is not a positive number; Parameter ignored.", v);
        }
        char text[512];
        snprintf(text, sizeof text, "%f", f);
        appendKv(q, "GPU_RUN_TIME_FACTOR", text);
    }
    if ((v = k[QK_ENABLE_GPU_HIST_RUN_TIME].value) != NULL) {
        // Only the single letters count here, so "yes" gives -1, and that is appended too. The
        // switches further down accept the full words.
        int on = strcasecmp(v, "y") == 0 ? 1 : strcasecmp(v, "n") == 0 ? 0 : -1;
        if (on < 0)
            queueRefuse(fname, line,
                   "ENABLE_GPU_HIST_RUN_TIME <%s> is not one of the valid values y|Y|n|N; Parameter ignored.", v);
        char text[16];
        snprintf(text, sizeof text, "%d", on);
        appendKv(q, "ENABLE_GPU_HIST_RUN_TIME", text);
    }
    if (present_(v = k[QK_HIST_HOURS].value)) {
        float f = 0.0f;
        // The round trip through long long drops any fraction, so 2.5 becomes 2 and is refused.
        // factor has already limited the value, so the cast cannot overflow, and it must therefore
        // be tested first.
        if (!factor(v, &f) || f != (float)(long long)f) {
            q->histHours = -1.0f;
            queueRefuse(fname, line, "HIST_HOURS <%s> is not a non-negative integer; Parameter ignored.", v);
        } else {
            q->histHours = f;
        }
    }
    const struct {
        int key;
        int *field;
        const char *name;
    } switches[] = {{QK_ENABLE_HIST_RUN_TIME, &q->enableHistRunTime, "ENABLE_HIST_RUN_TIME"},
                    {QK_RUN_TIME_DECAY, &q->runTimeDecay, "RUN_TIME_DECAY"}};
    for (auto &s : switches) {
        if ((v = k[s.key].value) == NULL)
            continue;
        if (isYesWord(v) || isNoWord(v)) {
            *s.field = isYesWord(v) ? 1 : 0;
        } else {
            *s.field = -1;
            queueRefuse(fname, line, "%s <%s> is not one of the valid values y|Y|n|N; Parameter ignored.", s.name, v);
        }
    }
    if (present_(v = k[QK_FWD_PEND_JOB_FACTOR].value) && !factor(v, &q->fwdPendJobFactor)) {
        q->fwdPendJobFactor = -1.0f;
        queueRefuse(fname, line, "FWD_PEND_JOB_FACTOR <%s> is not a positive number; Parameter ignored.", v);
    }
    return true;
}

// Unlike the factor group, a refused value here leaves the field as it was, so an earlier setting
// stays in force.
bool queueKeysPoolPriority(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    struct keymap *k = at->keys + at->loadRows;
    const char *fname = at->fname;
    const int line = *at->lineNum;
    const char *v;
    if ((v = k[QK_MAX_SLOTS_IN_POOL].value) != NULL) {
        int n = my_atoi(v, COUNT_MAX + 1, -1);
        if (n == ZO_ATOI_MARKER)
            queueRefuse(fname, line, "MAX_SLOTS_IN_POOL must be a positive integer between 0 and %d. Parameter ignored.",
                   COUNT_MAX);
        else
            q->maxSlotsInPool = n;
    }
    if ((v = k[QK_USE_PRIORITY_IN_POOL].value) != NULL) {
        if (strcasecmp(v, "y") == 0 || strcasecmp(v, "n") == 0)
            q->usePriorityInPool = strcasecmp(v, "y") == 0 ? 1 : 0;
        else
            queueRefuse(fname, line, " USE_PRIORITY_IN_POOL value <%s> is not one of valid values y|Y|n|N. Parameter "
                                "ignored.", v);
    }
    return true;
}

// The value is N, Y, or a mix of reuse durations and a SHARE list, which are judged separately: a
// fault in one does not stop the other. Each path keeps the on and off bits from being set
// together.
bool queueKeysRelaxDispatchOrder(struct queueRules *at)
{
    struct queueInfoEnt *q = at->q;
    struct keymap *k = at->keys + at->loadRows;
    const char *fname = at->fname;
    static const char key[] = "RELAX_JOB_DISPATCH_ORDER";
    const char *v = k[QK_RELAX_JOB_DISPATCH_ORDER].value;
    if (v == NULL)
        return true;
    const int line = *at->lineNum;
    char durations[RELAX_TEXT] = "", kinds[RELAX_TEXT] = "";
    bool split = checkRelaxJobDispatchOrderStr(v, durations, kinds) == 0;
    // Estimator mode forces the feature off whatever the text says, so this comes before any check
    // of the value, and malformed text is then not reported.
    if (getBatchEstimatorMode() || strcasecmp(v, "N") == 0) {
        q->attribFlags3 |= QUEUE_ATTR3_RELAX_OFF;
        q->attribFlags3 &= ~QUEUE_ATTR3_RELAX_ON;
        return true;
    }
    if (strcasecmp(v, "Y") == 0) {
        q->attribFlags3 |= QUEUE_ATTR3_RELAX_ON;
        q->attribFlags3 &= ~QUEUE_ATTR3_RELAX_OFF;
        // -1 in both limits means that Y was given without durations of its own.
        q->allocReuseDurationMin = q->allocReuseDurationMax = -1;
        return true;
    }
    // The result of the split matters only from here on, because N and Y have been dealt with
    // above.
    if (!split || (durations[0] == '\0' && kinds[0] == '\0')) {
        q->attribFlags3 &= ~(QUEUE_ATTR3_RELAX_ON | QUEUE_ATTR3_RELAX_OFF);
        queueRefuse(fname, line, "%s value <%s> is not valid; ignored", key, v);
        return true;
    }
    if (durations[0] != '\0') {
        std::vector<std::string> words = queueValueWords(durations);
        // The two words are range-checked differently: the first may be 0, while the second must
        // be at least 1.
        int n[2] = {-1, -1};
        bool ok = !words.empty() && words.size() <= 2;
        for (size_t i = 0; ok && i < words.size(); i++)
            ok = (n[i] = my_atoi(words[i].c_str(), COUNT_MAX + 1, i == 0 ? -1 : 0)) != ZO_ATOI_MARKER;
        if (!ok) {
            // No return here: the SHARE part is still examined, but the feature is not switched on
            // by it because a duration was given.
            q->attribFlags3 &= ~QUEUE_ATTR3_RELAX_ON;
            queueRefuse(fname, line, "Value <%s> of %s does not consist of 1 or 2 positive integers between 0 and %d; "
                                "ignored", v, key, COUNT_MAX);
        } else if (words.size() == 2 && n[0] > n[1]) {
            q->attribFlags3 &= ~QUEUE_ATTR3_RELAX_ON;
            queueRefuse(fname, line, "Value <%s> of %s minimum is greater than maximum; ignored", v, key);
        } else {
            q->attribFlags3 |= QUEUE_ATTR3_RELAX_ON;
            q->attribFlags3 &= ~QUEUE_ATTR3_RELAX_OFF;
            // A single number is the maximum: "30" gives -1 and 30, while "5 30" gives 5 and 30.
            q->allocReuseDurationMin = words.size() == 2 ? n[0] : -1;
            q->allocReuseDurationMax = words.size() == 2 ? n[1] : n[0];
        }
    }
    if (kinds[0] == '\0')
        return true;
    // Durations accepted above stay in force when the SHARE list is refused.
    if (checkRelaxJobDispatchOrderShareStr(kinds) < 0) {
        queueRefuse(fname, line,
               "SHARE[%s] of %s is not valid. Valid values are user, project, and group, with multiple values "
               "separated by a space; Ignoring...",
               kinds, key);
        return true;
    }
    if (addQueueKvs(q, "RELAX_JOB_DISPATCH_ORDER_SHARE", kinds) < 0)
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", queueReaderFn_, "malloc", (int)strlen(kinds));
    // SHARE alone switches the feature on. When durations were given as well, their check has
    // already decided the bit, and setting it here would undo a refusal.
    if (durations[0] == '\0') {
        q->attribFlags3 |= QUEUE_ATTR3_RELAX_ON;
        q->attribFlags3 &= ~QUEUE_ATTR3_RELAX_OFF;
    }
    return true;
}
