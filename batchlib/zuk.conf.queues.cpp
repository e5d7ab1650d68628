// The queue file: its Queue sections read into queue records, in file
// order, after the parameters, users and hosts files. A bad value costs the
// value, a bad section the queue; only missing arguments or exhausted memory
// make the whole read fail.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lib.conf.h"
#include "lib.misc.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"
#include "zuk.util.h"

// Turns the text of a queue file into an array of queue records. zuk_readqueue checks its inputs,
// walks the sections and hands each Queue section to do_Queues, which fills the shared keyword
// table, applies the rules to a record on the stack and passes it to addQueue. Once the file is
// read, the table entries are copied by value into qConf, so qConf and the queue table then point
// to the same strings. The helpers report through zukerrno: ZUKE_NO_MEM ends the read, while a
// warning costs a value or a queue. keylist, loadRows and readCluster must be set before the rules
// that use them run.
#define QUEUE_NAME_MAX 59
// One below the largest int, so that MAX_PRIORITY + 1, handed to my_atoi as the upper bound, is
// 2147483647 and does not overflow. MAX_COUNT keeps the same distance for the same reason.
#define MAX_PRIORITY 2147483646
#define MAX_COUNT 2147483646
// Serves both as the not-set value of the 64-bit limits and as the upper bound given to my_atoll
// when a limit is read.
#define NO_LIMIT64 INT64_MAX
#define USER_GROUPS_MAX 4096
#define WORD_BUFFER 4096

// The result of the last read, kept between calls. A new read empties and refills the same
// structure, so a pointer returned earlier sees the new contents.
struct queueConf *qConf;
int maxNqsQueues;
int numNqsQueues;
float maxFactor;
char *maxHName;

namespace {

const char readFn[] = "zuk_readqueue";

// Turns the keyword list into strings in list order. The QK_ constants index this array and the
// keyword rows of keylist, so the order of the list has to match them.
#define ZUK_QUEUE_NAME(name) #name,
const char *const queueKeywordNames[QUEUE_KEYWORD_COUNT] = {ZUK_QUEUE_KEYWORDS(ZUK_QUEUE_NAME)};
#undef ZUK_QUEUE_NAME

// Rows of the section being read: loadRows rows first, then one row for each queue keyword, then
// an end row with a NULL key. Keyword rows are reached as keylist + loadRows + QK_ constant. The
// values are heap strings owned by the rows.
struct keymap *keylist;
int loadRows;
// Borrowed from the caller of zuk_readqueue for setDefaultHost, which has no parameter for it.
struct clusterConf *readCluster;

// A text field takes a copy of the value; false without memory.
bool setQueueText(char **field, const char *value)
{
    // The old text goes before the copy is made, so value must not point into the field itself.
    // When strdup fails the field is left NULL, and a later freeQueueInfo can still run on the
    // record.
    free(*field);
    if ((*field = strdup(value)) == NULL) {
        confLogNoMemory_(queueReaderFn_, "malloc", strlen(value) + 1);
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    return true;
}

bool isNqs(const struct queueInfoEnt *q)
{
    return (q->attribFlags & QUEUE_ATTR_NQS) != 0;
}

bool yesOrY(const char *v)
{
    return v != NULL && (strcasecmp(v, "y") == 0 || strcasecmp(v, "yes") == 0);
}

// The caller's resource table with the dynamic resources first, each
// group in the caller's order; NULL without memory (and with no table).
struct resItem *dynamicFirst(const struct zoInfo *info)
{
    // NULL has two meanings here, no table and no memory. The caller tells them apart by testing
    // nRes and resTable itself.
    if (info->nRes <= 0 || info->resTable == NULL)
        return NULL;
    size_t bytes = (size_t)info->nRes * sizeof(struct resItem);
    struct resItem *table = (struct resItem *)malloc(bytes);
    if (table == NULL) {
        confLogNoMemory_(readFn, "malloc", bytes);
        return NULL;
    }
    int n = 0;
    // Pass 0 takes the entries with RESF_DYNAMIC and pass 1 the others. Each entry matches exactly
    // one pass, so n ends at nRes and the table is filled exactly. With A static, B dynamic, C
    // static and D dynamic the result is B, D, A, C.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < info->nRes; i++)
            if (((info->resTable[i].flags & RESF_DYNAMIC) != 0) == (pass == 0))
                table[n++] = info->resTable[i];
    // Entries are copied by value, so anything they point to is still shared with the caller's
    // table. Releasing this table means freeing the array alone.
    return table;
}

// A user list of USERS or FWD_USERS; false ignores the queue.
bool userListRule(struct queueInfoEnt *q, const char *value, const char *key, char **field, const char *fname,
                  int *lineNum, int options)
{
    char *list = parseUConfig(value, fname, lineNum, options);
    if (list != NULL) {
        free(*field);
        *field = list;
        return true;
    }
    // A NULL list is either a memory failure or a bad value. The memory case must be tested first
    // and left in zukerrno, because queueRefuse overwrites it with a warning and zuk_readqueue
    // would then carry on instead of stopping.
    if (zukerrno == ZUKE_NO_MEM) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", queueReaderFn_, "parseUConfig");
        return false;
    }
    // The text of the message depends on how many user groups are loaded: with 4095 it blames the
    // value, with 4096 it blames the group limit. The queue is dropped in both cases.
    if (numofugroups < USER_GROUPS_MAX)
        queueRefuse(fname, *lineNum, "No valid user or user group specified in %s for <%s>; ignoring the queue", key,
               q->queueName);
    else
        queueRefuse(fname, *lineNum,
               " Number of user group <%d> is equal to or greater than MAX_GROUPS <%d>; ignoring the queue for "
               "<%s>; ignoring the queue",
               numofugroups, USER_GROUPS_MAX, q->queueName);
    return false;
}

// A word of a HOSTS value, without its leading '~', names a host group
// defined by a pattern.
const char *patternGroupExcluded(const char *value)
{
    // The word is returned as a pointer into this static buffer, so it holds until the next call.
    // Working on a copy also leaves the caller's value whole while the words are split off.
    static char word[WORD_BUFFER];
    snprintf(word, sizeof word, "%s", value);
    char *cursor = word;
    for (char *w; (w = getNextWord_(&cursor)) != NULL;) {
        // Words without '~' are checked as well: in "~h1 grp", a pattern group grp is returned
        // although the negation is on h1. The caller asks only when the value has a '~' somewhere.
        if (w[0] == '~')
            w++;
        // Host names are passed over before the group lookup, so a name that is both a host and a
        // group counts as the host.
        if (isHostName(w))
            continue;
        struct groupInfoEnt *g = getHGrpData(w);
        if (g != NULL && (g->options & GRP_HAS_PATTERN) != 0)
            return w;
    }
    return NULL;
}

// HOSTS; false ignores the queue (batch error 55 when memory ran out).
bool hostsRule(struct queueInfoEnt *q, const char *fname, int *lineNum, int options)
{
    struct keymap *k = keylist + loadRows;
    char *value = k[QK_HOSTS].value;
    // True keeps the queue: for an NQS queue the HOSTS value is dropped and hostList is not set
    // here.
    if (isNqs(q)) {
        queueRefuse(fname, *lineNum, "HOSTS cannot be specified for an NQS queue; ignored");
        return true;
    }
    // With CPU_REQ given, a HOSTS value that yields no hosts does not cost the queue. The host
    // list becomes "none" instead, at both places below where the value is refused.
    bool cpuReq = present_(k[QK_CPU_REQ].value);
    char *trimmed = stripStrDup(value);
    if (trimmed == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    bool none = strcmp(trimmed, "none") == 0;
    free(trimmed);
    // "HOSTS = none" needs a queue that sends its jobs elsewhere, hence the SNDJOBS_TO test, and
    // it is refused for data transfer queues. A value that passes both tests still goes through
    // parseGroups below.
    if (none) {
        if (yesOrY(k[QK_DATA_TRANSFER].value)) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue at line %d: You cannot specify \"HOSTS = none\" in a data "
                      "transfer queue. Queue ignored.",
                      queueReaderFn_, fname, *lineNum);
            zukerrno = ZUKE_CONF_WARNING;
            return false;
        }
        if (k[QK_SNDJOBS_TO].value == NULL) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue at line %d: \"none\" specified but the queue does not have any "
                      "SNDJOBS_TO specification, queue ignored",
                      queueReaderFn_, fname, *lineNum);
            zukerrno = ZUKE_CONF_WARNING;
            return false;
        }
    }
    // Negated names are resolved to a plain list before parseGroups sees the value, unless bit 0x8
    // of options is set. Groups defined by a pattern are refused first.
    if (strchr(value, '~') != NULL && (options & 0x8) == 0) {
        const char *group = patternGroupExcluded(value);
        if (group != NULL) {
            zo_syslog(LOG_ERR,
                      "%s: File %s at line %d: not operator (~) cannot be used with group <%s> which defines "
                      "regular expression; ignoring the queue",
                      queueReaderFn_, fname, *lineNum, group);
            zukerrno = ZUKE_CONF_WARNING;
            return false;
        }
        // Keeps the text as the file gave it, since the keyword row is about to be replaced by the
        // resolved list. The field is also passed by address to both parsers below.
        if (!setQueueText(&q->hostsAsWritten, value))
            return false;
        zo_syslog(LOG_DEBUG, "resolveBatchNegHosts: for do_Queues the string is '%s'", value);
        char *resolved = NULL;
        // A positive result means the list was rewritten, and 0 means no host was found to exclude
        // but the row is still replaced. A negative result is a failure, with memory exhaustion
        // told apart by -1 together with ZUKE_NO_MEM.
        int r = resolveBatchNegHosts(value, &resolved, 1, &q->hostsAsWritten);
        if (r > 0) {
            zo_syslog(LOG_DEBUG, "resolveBatchNegHosts: for do_Queues the string is replaced with '%s'", resolved);
        } else if (r == 0) {
            zo_syslog(LOG_WARNING, "%s: File %s at line %d: there are no hosts found to exclude, replaced with '%s'",
                      queueReaderFn_, fname, *lineNum, resolved != NULL ? resolved : "");
        } else {
            if (r == -1 && zukerrno == ZUKE_NO_MEM)
                return false;
            if (r == -3)
                zo_syslog(LOG_WARNING, "%s: '%s' The result is that all the hosts are to be excluded.", queueReaderFn_, value);
            free(resolved);
            queueRefuse(fname, *lineNum, "No valid hosts or host group specified in HOSTS for <%s>; ignoring the queue",
                   q->queueName);
            // Without CPU_REQ this is false and the queue is dropped with the warning queueRefuse
            // has set. With it the queue stays, unless the copy of "none" fails for lack of
            // memory.
            return cpuReq && setQueueText(&q->hostList, "none");
        }
        // The row owns its string, so the old one is freed and the resolved list takes its place
        // for freekeyval to release later. A NULL result becomes an empty string. value still
        // points to the freed text until it is read again from the row.
        free(k[QK_HOSTS].value);
        k[QK_HOSTS].value = resolved != NULL ? resolved : strdup("");
        if (k[QK_HOSTS].value == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
        value = k[QK_HOSTS].value;
    }
    char *list = parseGroups(value, fname, lineNum, " in section Queue ending", HOST_GRP, options,
                             &q->hostsAsWritten);
    if (list != NULL) {
        free(q->hostList);
        q->hostList = list;
        return true;
    }
    if (zukerrno == ZUKE_NO_MEM) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", queueReaderFn_, "parseGroups");
        return false;
    }
    queueRefuse(fname, *lineNum, "No valid hosts or host group specified in HOSTS for <%s>; ignoring the queue",
           q->queueName);
    return cpuReq && setQueueText(&q->hostList, "none");
}

// The rules of the identity, limit, user and host keys, in the reader's
// order; false ignores the queue.
bool identityAndLimits(struct queueInfoEnt *q, const char *fname, int *lineNum, struct zoInfo *info, int options)
{
    struct keymap *k = keylist + loadRows;
    const char *v;
    // Taken before any parser receives lineNum, so the messages written here give the same line
    // even if a parser moves the caller's counter.
    int line = *lineNum;

    if (present_(v = k[QK_NQS_QUEUES].value)) {
        if (maxNqsQueues == 0) {
            zo_syslog(LOG_ERR, "%s: No nqs queue is allowed. Queue %s will be ignored.", queueReaderFn_, q->queueName);
            zukerrno = ZUKE_CONF_WARNING;
            return false;
        }
        // A negative count is treated as exhausted memory and so ends the whole read, unlike the
        // limit checks around it, which drop this queue alone.
        int n = parseNqsQueues(q, v, fname, lineNum);
        if (n < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%s) failed.", queueReaderFn_, "parseNqsQueues", v);
            zukerrno = ZUKE_NO_MEM;
            return false;
        }
        // The count is raised only after this test, so a refused queue takes no room. With a
        // maximum of 10 and 8 in use, a queue bringing 3 gives 11 and is refused, and the count
        // stays 8; one bringing 2 is accepted.
        if (numNqsQueues + n > maxNqsQueues) {
            zo_syslog(LOG_ERR,
                      "%s: The maximal number of allowed nqs queue is reached. Nqs queue %s will be ignored.(MAX:%d "
                      "Exist:%d Queue:%d)",
                      queueReaderFn_, q->queueName, maxNqsQueues, numNqsQueues, n);
            zukerrno = ZUKE_CONF_WARNING;
            return false;
        }
        numNqsQueues += n;
    }

    // Replaces the not-set value from initQueueInfo. A missing or refused PRIORITY therefore
    // leaves the queue at 1.
    q->priority = 1;
    if (present_(v = k[QK_PRIORITY].value)) {
        // The bounds passed lie one outside the accepted range: for 1 to 2147483646 they are 0 and
        // 2147483647. The integer counts below follow the same convention.
        int p = my_atoi(v, MAX_PRIORITY + 1, 0);
        if (p == ZO_ATOI_MARKER)
            queueRefuse(fname, line, "Priority value <%s> is not a positive integer between 1 and %d; ignored", v,
                   MAX_PRIORITY);
        else
            q->priority = p;
    }
    if (present_(v = k[QK_NICE].value)) {
        // Both bounds fit a short, so the cast below loses nothing. A refused value leaves the
        // 32767 set by initQueueInfo.
        int n = my_atoi(v, 32767, -32767);
        if (n == ZO_ATOI_MARKER)
            queueRefuse(fname, line, "Nice value <%s> must be an integer; ignored", v);
        else
            q->nice = (short)n;
    }
    // The lower bound decides whether 0 is accepted: -1 lets 0 through for the three job limits,
    // while 0 makes 1 the smallest overrun or underrun. The rows run in the order in which their
    // messages should appear.
    struct {
        int key;
        int *field;
        int lower;
        const char *message;
    } counts[] = {
        {QK_UJOB_LIMIT, &q->userJobLimit, -1, "UJOB_LIMIT value <%s> is not an integer between 0 and %d; ignored"},
        {QK_QJOB_LIMIT, &q->queueJobLimit, -1, "QJOB_LIMIT value <%s> is not an integer between 0 and %d; ignored"},
        {QK_HJOB_LIMIT, &q->hostJobLimit, -1, "HJOB_LIMIT value <%s> is not an integer between 0 and %d; ignored"},
        {QK_JOB_OVERRUN, &q->jobOverrun, 0,
         "JOB_OVERRUN value <%s> is not a positive integer between 1 and %d; ignored"},
        {QK_JOB_UNDERRUN, &q->jobUnderrun, 0,
         "JOB_UNDERRUN value <%s> is not a positive integer between 1 and %d; ignored"},
    };
    for (auto &c : counts) {
        if (c.key == QK_QJOB_LIMIT && present_(v = k[QK_PJOB_LIMIT].value)) {
            // PJOB_LIMIT comes between UJOB_LIMIT and QJOB_LIMIT.
            float f = my_atof(v, 2147483648.0f, -1.0f);
            if (isNqs(q))
                queueRefuse(fname, line, "PJOB_LIMIT cannot be specified for an NQS queue; ignored");
            else if (f >= 2147483648.0f || f < 0.0f)
                queueRefuse(fname, line, "PJOB_LIMIT value <%s> is not a positive float number between 0 and %f; ignored",
                       v, 2147483648.0);
            else
                q->procJobLimit = f;
        }
        if (!present_(v = k[c.key].value))
            continue;
        int n = my_atoi(v, MAX_COUNT + 1, c.lower);
        if (n == ZO_ATOI_MARKER)
            queueRefuse(fname, line, c.message, v, MAX_COUNT);
        else
            *c.field = n;
    }
    if (present_(v = k[QK_JOB_IDLE].value)) {
        // Both ends are excluded: 0.5 is stored, while 0 and 1 are refused and leave the not-set
        // value in place.
        float f = my_atof(v, 1.0f, 0.0f);
        if (f >= 1.0f || f <= 0.0f)
            queueRefuse(fname, line, "JOB_IDLE value <%s> is not a positive float between 0 and %d; ignored", v, 1);
        else
            q->jobIdle = f;
    }

    struct {
        int key;
        char **field;
    } windows[] = {{QK_RUN_WINDOW, &q->runWindows}, {QK_DISPATCH_WINDOW, &q->dispatchWindows}};
    for (auto &w : windows) {
        if (!present_(v = k[w.key].value))
            continue;
        if (w.key == QK_RUN_WINDOW && isNqs(q)) {
            queueRefuse(fname, line, "RUN_WINDOW cannot be specified for an NQS queue; ignored");
            continue;
        }
        // Cleared first so that a syntax error seen after the call belongs to this window and not
        // to earlier work. It is then turned into a warning, and the field keeps whatever
        // parsewindow returned.
        zoerrno = 0;
        free(*w.field);
        *w.field = parsewindow(v, fname, lineNum, "Queue");
        if (zoerrno == ZOE_CONF_SYNTAX) {
            zoerrno = 0;
            zukerrno = ZUKE_CONF_WARNING;
        }
    }

    if (present_(v = k[QK_DEFAULT_HOST_SPEC].value)) {
        // With options 0 the text is stored unchecked. Otherwise it has to be known as a host
        // model or as a host, and an unknown name is dropped while the queue stays.
        if (options != 0 && getModelFactor(v, info) == NULL && getHostFactor(v) == NULL)
            queueRefuse(fname, line, "Invalid value <%s> for %s; ignored", v, "DEFAULT_HOST_SPEC");
        else if (!setQueueText(&q->defaultHostSpec, v))
            return false;
    }

    // Gets the whole table and not the keyword rows, so it must add loadRows itself. False here
    // drops the queue.
    if (!parseCpuAndRunLimit(keylist, q, fname, lineNum, queueReaderFn_, info, options))
        return false;
    // Has to follow parseCpuAndRunLimit, since it undoes a run limit already stored. Default and
    // maximum are both put back to not set, so that neither survives alone.
    if (isNqs(q) && q->rLimits64[QLIMIT_RUN] != NO_LIMIT64) {
        q->rLimits64[QLIMIT_RUN] = q->defLimits64[QLIMIT_RUN] = NO_LIMIT64;
        queueRefuse(fname, line, "RUNLIMIT cannot be specified for an NQS queue; ignored");
    }
    if (present_(v = k[QK_JOB_WARNING_ACTION].value) &&
        parseWarnActCmd(q, v, fname, lineNum, "in section Queue ending") < 0)
        zukerrno = ZUKE_CONF_WARNING;
    if (present_(v = k[QK_JOB_ACTION_WARNING_TIME].value) &&
        parseQueueWarnPeriod(q, v, fname, lineNum, "in section Queue ending") < 0)
        zukerrno = ZUKE_CONF_WARNING;

    static const struct unitPair units[] = {{QK_FILELIMIT, 1},  {QK_DATALIMIT, -1}, {QK_STACKLIMIT, -1},
                                            {QK_CORELIMIT, -1}, {QK_MEMLIMIT, -1},  {QK_SWAPLIMIT, -1}};
    // Runs before the loop below because both work on the same rows. PROCESSLIMIT is not in the
    // unit list.
    convCustomizedUnit4ConfLimit(k, units, (int)(sizeof units / sizeof units[0]));

    // Rows with defAndMax go to a parser that fills the default and the maximum and receives the
    // keyword name, so their message stays NULL. The other rows set the maximum alone. CORELIMIT
    // is the one row here that accepts -1, as its lower bound shows.
    struct {
        int key;
        int slot;
        int64_t lower;
        bool defAndMax;
        const char *message;
    } limits[] = {
        {QK_FILELIMIT, QLIMIT_FILE, 0, false, "FILELIMIT value <%s> is not an integer between 0 and %lld; ignored"},
        {QK_DATALIMIT, QLIMIT_DATA, 0, true, NULL},
        {QK_STACKLIMIT, QLIMIT_STACK, 0, false,
         "STACKLIMIT value <%s> is not an integer between 0 and %lld; ignored"},
        {QK_CORELIMIT, QLIMIT_CORE, -1, false,
         "CORELIMIT value <%s> is not an integer between -1 and %lld; ignored"},
        {QK_MEMLIMIT, QLIMIT_MEM, 0, true, NULL},
        {QK_SWAPLIMIT, QLIMIT_SWAP, 0, false, "SWAPLIMIT value <%s> is not an integer between 0 and %lld; ignored"},
        {QK_PROCESSLIMIT, QLIMIT_PROCESS, 0, true, NULL},
    };
    for (auto &l : limits) {
        if (!present_(k[l.key].value))
            continue;
        if (l.defAndMax) {
            parseDefAndMaxLimits(queueKeywordNames[l.key], k[l.key].value, loadRows + l.key,
                                 &q->defLimits64[l.slot], &q->rLimits64[l.slot], fname, lineNum, queueReaderFn_);
            continue;
        }
        int64_t n = my_atoll(k[l.key].value, NO_LIMIT64, l.lower);
        if (n == ZO_ATOLL_MARKER)
            queueRefuse(fname, line, l.message, k[l.key].value, (long long)NO_LIMIT64);
        else
            q->rLimits64[l.slot] = n;
    }

    // PROCLIMIT counts only when TASKLIMIT is absent. With both given, TASKLIMIT is used and
    // PROCLIMIT is passed over without a message. parseProcLimit signals a bad value with 0, not
    // with a negative number, and that costs the value and not the queue.
    if (k[QK_TASKLIMIT].value == NULL && present_(k[QK_PROCLIMIT].value)) {
        zo_syslog(LOG_INFO, "%s: File %s in section Queue ending at line %d: PROCLIMIT is obsolete, please use "
                            "TASKLIMIT instead", queueReaderFn_, fname, line);
        if (parseProcLimit(k[QK_PROCLIMIT].value, q, fname, lineNum, queueReaderFn_) == 0)
            zukerrno = ZUKE_CONF_WARNING;
    } else if (present_(k[QK_TASKLIMIT].value) && parseProcLimit(k[QK_TASKLIMIT].value, q, fname, lineNum, queueReaderFn_) == 0) {
        zukerrno = ZUKE_CONF_WARNING;
    }

    // Tested against NULL and not with present_, so any value that was given reaches the parser.
    // Unlike the limits above, a user list that cannot be used drops the queue: ignoring it could
    // open the queue to users the file meant to leave out.
    if (k[QK_USERS].value != NULL && !userListRule(q, k[QK_USERS].value, "USERS", &q->userList, fname, lineNum,
                                                   options))
        return false;
    // A list of forwarding users has no meaning without a destination, so SNDJOBS_TO must be there
    // before the list is even parsed.
    if (k[QK_FWD_USERS].value != NULL) {
        if (k[QK_SNDJOBS_TO].value == NULL) {
            zo_syslog(LOG_ERR,
                      "%s: File %s in section Queue at line %d: \"FWD_USERS\" specified but the queue does not have "
                      "any SNDJOBS_TO specification, queue ignored",
                      queueReaderFn_, fname, line);
            zukerrno = ZUKE_CONF_WARNING;
            return false;
        }
        if (!userListRule(q, k[QK_FWD_USERS].value, "FWD_USERS", &q->fwdUsers, fname, lineNum, options))
            return false;
    }
    if (k[QK_HOSTS].value != NULL && !hostsRule(q, fname, lineNum, options))
        return false;
    return true;
}

}  // namespace

// Logs a refused value or section and marks the read with a warning. It overwrites zukerrno, so
// callers must test for ZUKE_NO_MEM before they call it. Text beyond 8191 characters is cut.
void queueRefuse(const char *fname, int lineNum, const char *format, ...)
{
    char text[8192];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    zo_syslog(LOG_ERR, "%s: File %s in section Queue ending at line %d: %s", queueReaderFn_, fname, lineNum, text);
    zukerrno = ZUKE_CONF_WARNING;
}

// Puts the not-set values into the numeric fields, where 0 could be a real setting. It leaves the
// text pointers alone, so the record must be zeroed first, or freeQueueInfo would later free
// garbage.
void initQueueInfo(struct queueInfoEnt *q)
{
    if (q == NULL)
        return;
    q->priority = ZUK_NO_LIMIT;
    q->nice = 32767;
    q->userJobLimit = q->queueJobLimit = q->hostJobLimit = ZUK_NO_LIMIT;
    // Just outside what the reader accepts: PJOB_LIMIT must be below 2147483648 and JOB_IDLE below
    // 1, so neither can be configured to this value.
    q->procJobLimit = q->jobIdle = 2147483648.0f;
    for (int i = 0; i < ZUK_NRLIMITS; i++) {
        q->rLimits[i] = q->defLimits[i] = ZUK_NO_LIMIT;
        q->rLimits64[i] = q->defLimits64[i] = NO_LIMIT64;
    }
    for (int &f : q->replyFigures)
        f = ZUK_NO_LIMIT;
    q->migThreshold = q->newJobSchedDelay = q->jobAcceptInterval = ZUK_NO_LIMIT;
    q->taskLimitMax = q->taskLimitMin = q->taskLimitDefault = ZUK_NO_LIMIT;
    q->qInt17 = q->maxReserveTime = ZUK_NO_LIMIT;
    q->chkpntPeriod = q->importJobBacklog = -1;
    q->jobUnderrun = q->jobOverrun = ZUK_NO_LIMIT;
    q->jobWarningTimePeriod = -1;
    q->sliceJobLimit = q->maxCpuLend = q->jobSchedulingInterval = ZUK_NO_LIMIT;
    q->hostReallocationWaitTime = 60;
    q->taskStopGracePeriod = 250;
    q->maxJobPreempt = q->maxPreExecRetry = q->localMaxPreExecRetry = q->maxJobRequeue = ZUK_NO_LIMIT;
    q->usePamCreds = -1;
    q->runTimeFactor = q->cpuTimeFactor = q->runJobFactor = q->histHours = -1.0f;
    q->committedRunTimeFactor = q->fairshareAdjustmentFactor = -1.0f;
    q->enableHistRunTime = q->runTimeDecay = -1;
    q->fwdPendJobFactor = q->fwdJobFactor = -1.0f;
    q->maxSlotsInPool = ZUK_NO_LIMIT;
    q->usePriorityInPool = q->noPreemptInterval = q->maxTotalTimePreempt = q->preemptDelay = -1;
    q->absClusterPreference = q->maxRschedTime2 = q->importTaskBacklog = q->qInt59 = q->qInt60 = -1;
    q->maxProtocolInstances = -1;
    q->hostLimitPerJob = ZUK_NO_LIMIT;
    q->localMaxPreExecRetryAction = -1;
    q->gdHostDefragTimeout = q->gdHostDefragMinPendingTime = -2;
    q->gdHostDefragMinMemsize = q->gdHostDefragOrderBy = -2;
    q->estimatedRuntime = -1;
}

// Frees what the record points to, not the record itself. Pointers are set to NULL, which makes a
// second call on the same record harmless. A by-value copy keeps the old pointers, so among copies
// sharing their strings one alone may be freed this way.
void freeQueueInfo(struct queueInfoEnt *q)
{
    if (q == NULL)
        return;
    // A new text field of the record has to be listed here, or its string is lost whenever a queue
    // is dropped or the configuration is read again.
    char **texts[] = {&q->queueName, &q->description, &q->userList, &q->hostList, &q->hostsAsWritten,
                      &q->runWindows, &q->cpuLimitHostSpec, &q->dispatchWindows, &q->nqsQueues, &q->userShares,
                      &q->defaultHostSpec, &q->administrators, &q->preExec, &q->postExec, &q->requeueEValues,
                      &q->resReq, &q->sndJobsTo, &q->rcvJobsFrom, &q->resumeCond, &q->stopCond, &q->jobStarter,
                      &q->suspendActCmd, &q->resumeActCmd, &q->terminateActCmd, &q->preemption, &q->chkpntDir,
                      &q->fairshareQueues, &q->defaultExtSched, &q->mandatoryExtSched, &q->slotPool,
                      &q->jobWarningAction, &q->gkResReq, &q->cpuReq, &q->serviceInstancePreemption,
                      &q->queueGroup, &q->exclusiveCuType, &q->resRsvLimit, &q->successExitValues, &q->networkReq,
                      &q->qText38, &q->hostPreExec, &q->hostPostExec, &q->gpuReq, &q->ruvReq, &q->fwdUsers};
    for (char **t : texts) {
        free(*t);
        *t = NULL;
    }
    free(q->loadSched);
    free(q->loadStop);
    q->loadSched = q->loadStop = NULL;
    // The names go before the array that holds them, and the count is cleared after the loop that
    // needs it.
    for (int i = 0; q->apsFactors != NULL && i < q->numApsFactors; i++)
        free(q->apsFactors[i].name);
    free(q->apsFactors);
    q->apsFactors = NULL;
    q->numApsFactors = 0;
    free(q->jobSizeList);
    q->jobSizeList = NULL;
    if (q->queueKVP.numkvs >= 1 && q->queueKVP.kvs != NULL) {
        for (int i = 0; i < q->queueKVP.numkvs; i++) {
            free(q->queueKVP.kvs[i].key);
            free(q->queueKVP.kvs[i].val);
        }
        free(q->queueKVP.kvs);
        q->queueKVP.kvs = NULL;
        q->queueKVP.numkvs = 0;
    }
}

// Appends a copy of the pair and returns 0, or -1 without memory. A key already in the list is not
// looked for, so adding it again gives a second entry.
int addQueueKvs(struct queueInfoEnt *q, const char *key, const char *value)
{
    struct keyValList *l = &q->queueKVP;
    size_t bytes = ((size_t)l->numkvs + 1) * sizeof(struct keyVal);
    struct keyVal *grown = (struct keyVal *)realloc(l->kvs, bytes);
    if (grown == NULL)
        return -1;
    // Stored at once because realloc may have moved the array and the old address is then invalid.
    // If a copy fails below, the list has one spare slot, but numkvs is unchanged and the list
    // stays consistent.
    l->kvs = grown;
    char *k = strdup(key), *v = strdup(value);
    if (k == NULL || v == NULL) {
        free(k);
        free(v);
        return -1;
    }
    l->kvs[l->numkvs].key = k;
    l->kvs[l->numkvs].val = v;
    l->numkvs++;
    return 0;
}

// Empties the structure but does not free it, so qConf can be filled again. The strings are
// released for deep 1 and no other value; 0 is for records whose strings belong to someone else or
// are already gone.
void freeQConf(struct queueConf *conf, int deep)
{
    if (conf == NULL)
        return;
    for (int i = 0; deep == 1 && conf->queueInfo != NULL && i < conf->numQueues; i++)
        freeQueueInfo(&conf->queueInfo[i]);
    free(conf->queueInfo);
    conf->queueInfo = NULL;
    conf->numQueues = 0;
}

// Releases the table and its entries, and with deep 1 their strings too. Pass 0 while qConf holds
// copies of the same records, or the strings would be freed twice.
void freeWorkQueue(int deep)
{
    for (int i = 0; queues != NULL && i < numofqueues; i++) {
        if (deep == 1)
            freeQueueInfo(queues[i]);
        free(queues[i]);
    }
    free(queues);
    queues = NULL;
    numofqueues = 0;
    // A new table may be allocated at the address of the old one, and the index would then take it
    // for the table it already knows. Clearing it here prevents stale positions.
    resetQueueIndex();
}

void update_qConfAdmins(const char *queueName, char *admins)
{
    if (queueName == NULL || qConf == NULL)
        return;
    for (int i = 0; i < qConf->numQueues; i++)
        if (qConf->queueInfo[i].queueName != NULL && strcmp(qConf->queueInfo[i].queueName, queueName) == 0) {
            // The pointer is stored without a copy and the previous one is not freed here.
            // freeQueueInfo will free it later, so it must be heap memory handed over by the
            // caller. The record of that name in the queue table is not changed.
            qConf->queueInfo[i].administrators = admins;
            return;
        }
}

int setDefaultHost(struct zoInfo *info)
{
    // Must succeed before hosts are added. Each host of the cluster configuration then becomes a
    // batch host; with no cluster set the loop does not run and the result is still 0.
    if (handleHostMem() < 0)
        return -1;
    for (int i = 0; readCluster != NULL && i < readCluster->numHosts; i++) {
        struct hostInfo *ch = &readCluster->hosts[i];
        struct batchHostInfo host;
        memset(&host, 0, sizeof host);
        initHostInfo(&host);
        // The name is borrowed from the cluster entry and the record lives on the stack, so
        // nothing is freed after addHost.
        host.host = ch->hostName;
        // The first model with the host's name gives the CPU factor. Without a match the factor
        // stays as initHostInfo left it.
        for (int m = 0; info != NULL && ch->hostModel != NULL && m < info->nModels; m++)
            if (strcmp(info->hostModels[m], ch->hostModel) == 0) {
                host.cpuFactor = info->cpuFactor[m];
                break;
            }
        if (!addHost(&host, ch, 1)) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", "setDefaultHost", "addHost");
            return -1;
        }
    }
    return 0;
}

// Rebuilds the PREEMPTION text from the keywords it recognizes and sets the matching attribute
// bits. It replaces q->preemption, so it has to run before the record is copied by value.
int checkPreemptQueues(struct queueInfoEnt *q)
{
    static const char cfn[] = "checkPreemptQueues";
    if (q == NULL || q->preemption == NULL)
        return 0;
    static const struct {
        const char *word;
        int bit;
        int preemptive;
    } keywords[] = {{"PREEMPTIVE", QUEUE_ATTR_PREEMPTIVE, 1}, {"PREEMPTABLE", QUEUE_ATTR_PREEMPTABLE, 0}};
    char *old = q->preemption;
    if (strstr(old, "PREEMPTIVE") == NULL && strstr(old, "PREEMPTABLE") == NULL) {
        zo_syslog(LOG_ERR, "%s: No Valid options specified in <%s> for PREEMPTION in queue <%s>; ignored", cfn, old,
                  q->queueName);
        free(old);
        q->preemption = NULL;
        return 0;
    }
    // Zeroed memory makes the text an empty string, which the first strcat needs and the test for
    // an empty result relies on.
    char *text = (char *)calloc(1, strlen(old) + 100);
    if (text == NULL) {
        confLogNoMemory_(cfn, "malloc", strlen(old));
        return -1;
    }
    // Keywords are handled in table order, so PREEMPTIVE comes first in the new text even where
    // the old one had it second. One that is refused is skipped and the other is still tried.
    for (auto &kw : keywords) {
        char *at = strstr(old, kw.word);
        if (at == NULL)
            continue;
        int len = (int)strlen(kw.word);
        if (isPreemptionKeyword(old, at, len) < 0) {
            zo_syslog(LOG_ERR, "%s: Invalid keyword <%s> specified in <%s> for PREEMPTION in queue <%s>", cfn,
                      kw.word, old, q->queueName);
            continue;
        }
        // The list is appended to the new text, which has room for the
        // whole old one.
        strcat(text, kw.word);
        // Gets the address of text, so the buffer may be a different one afterwards. The attribute
        // bit is set only once the list has been copied.
        if (copyPreemptionQueues(at + len, &text, q, kw.preemptive) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%s) failed.", cfn, "copyPreemptionQueues", old);
            free(text);
            free(old);
            q->preemption = NULL;
            return -1;
        }
        q->attribFlags |= kw.bit;
        // Separates the keywords: a text ending in PREEMPTIVE gets a blank, so PREEMPTABLE begins
        // a new word. The text cannot be empty here, as a keyword was just appended.
        if (text[strlen(text) - 1] != ' ')
            strcat(text, " ");
        if (strstr(at + len, kw.word) != NULL)
            zo_syslog(LOG_ERR, "%s: More than one <%s> is specified in PREEMPTION for queue <%s>; Only last one will "
                               "be used", cfn, kw.word, q->queueName);
    }
    free(old);
    // Reached with an empty text when each keyword found was refused. The field then becomes NULL,
    // the same as with no PREEMPTION at all.
    if (text[0] == '\0') {
        free(text);
        text = NULL;
    }
    q->preemption = text;
    return 0;
}

// Reads one Queue section and returns 1 when a queue was added to the table. On 0 the caller looks
// at zukerrno to decide between skipping the section and giving up the read.
int do_Queues(struct condConf *conf, const char *fname, int *lineNum, struct zoInfo *info, int options)
{
    if (conf == NULL)
        return 0;
    loadRows = info != NULL ? info->numIndx : 0;
    // The table outlives the call that built it, so the previous one is released here. Early
    // returns below may leave values in it, and this picks them up.
    if (keylist != NULL) {
        freekeyval(keylist);
        free(keylist);
    }
    // The extra row is the end mark. With 11 load indices, keyword i sits in row 11 + i and the
    // end mark in row 11 + QUEUE_KEYWORD_COUNT.
    size_t rows = (size_t)loadRows + QUEUE_KEYWORD_COUNT + 1;
    keylist = (struct keymap *)calloc(rows, sizeof(struct keymap));
    if (keylist == NULL) {
        confLogNoMemory_(queueReaderFn_, "malloc", rows * sizeof(struct keymap));
        zukerrno = ZUKE_NO_MEM;
        return 0;
    }
    initkeylist(keylist, NULL, loadRows + 1, (int)rows, info);
    for (size_t i = 0; i < rows; i++)
        keylist[i].position = 0;
    for (int i = 0; i < QUEUE_KEYWORD_COUNT; i++)
        keylist[loadRows + i].key = queueKeywordNames[i];
    keylist[rows - 1].key = NULL;
    struct keymap *k = keylist + loadRows;

    struct queueInfoEnt q;
    // Zeroing comes first: initQueueInfo skips the text pointers, and setQueueText and
    // freeQueueInfo both call free on them.
    memset(&q, 0, sizeof q);
    initQueueInfo(&q);
    // The factor the parameters file gave, 0 while none did (the parameter
    // record's field then holds its not-set value, which counts as above 0).
    q.fwdJobFactor = ParamfwdJobFactor;

    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (line == NULL) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", queueReaderFn_, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    if (isSectionEnd(line, fname, lineNum, "queue")) {
        zo_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", queueReaderFn_, fname, *lineNum, "queue");
        zukerrno = ZUKE_CONF_WARNING;
        return 0;
    }
    // The first line decides the format: without '=' it would be a row of column headings, so the
    // rest of the section is skipped to bring the reader to the next Begin.
    if (strchr(line, '=') == NULL) {
        zo_syslog(LOG_ERR,
                  "%s: File %s at line %d: Vertical Queue section not implented yet; use horizontal format; ignoring "
                  "section",
                  queueReaderFn_, fname, *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        doSkipSection_conf(conf, lineNum, fname, "queue");
        return 0;
    }
    if (readHvalues_conf(keylist, line, conf, lineNum, 0, "queue") < 0) {
        zo_syslog(LOG_ERR, "%s: File %s at line %d: Incorrect section; ignoring this Queue section", queueReaderFn_, fname,
                  *lineNum);
        zukerrno = ZUKE_CONF_WARNING;
        freekeyval(keylist);
        return 0;
    }

    const char *name = k[QK_QUEUE_NAME].value;
    const char *bad = NULL;
    // The order matters: the missing name is ruled out before strcmp and strlen touch it. A name
    // of 59 characters passes and one of 60 is refused. For a duplicate the queue read first
    // stays.
    if (!present_(name))
        bad = "Queue name is not given; ignoring section";
    else if (strcmp(name, "default") == 0)
        bad = "Queue name <%s> is a reserved word; ignoring the queue section";
    else if (strlen(name) > QUEUE_NAME_MAX)
        bad = "Queue name <%s> too long; ignoring section";
    else if (strchr(name, ' ') != NULL)
        bad = "Queue name <%s> cannot include blank spaces; ignoring section";
    else if (zuk_getQueueData(name) != NULL)
        bad = "Duplicate queue name <%s>; ignoring section";
    if (bad != NULL) {
        char text[256];
        // The first message has no %s, and the unused argument is then ignored. The finished text
        // is passed on through "%s", so a percent sign in a queue name is not read as a format.
        snprintf(text, sizeof text, bad, name != NULL ? name : "");
        queueRefuse(fname, *lineNum, "%s", text);
        freekeyval(keylist);
        return 0;
    }
    struct queueRules at = {&q, keylist, loadRows, fname, lineNum, info, options};
    // The name is set first because the rules print q->queueName in their messages. Evaluation
    // stops at the first failure, which leaves zukerrno as that step set it.
    bool ok = setQueueText(&q.queueName, name) && identityAndLimits(&q, fname, lineNum, info, options) &&
              queueKeysCheckpointToExec(&at) && applyLaterQueueRules(&at);
    if (!ok) {
        freeQueueInfo(&q);
        freekeyval(keylist);
        return 0;
    }
    // Comes after all rules because hostList may have become "none" through CPU_REQ and not only
    // through the HOSTS value.
    if (present_(k[QK_FL_FORWARD_DELAY].value) && q.hostList != NULL && strcmp(q.hostList, "none") == 0) {
        q.flForwardDelay = 0;
        queueRefuse(fname, *lineNum, "%s cannot be specified for a remote only queue; ignored", "FL_FORWARD_DELAY");
    }
    // The delay is kept as a key and value pair, and 0 adds no pair. Sixteen bytes hold any int,
    // as the longest, -2147483648, takes 12 with its end mark.
    if (q.flForwardDelay != 0) {
        char text[16];
        snprintf(text, sizeof text, "%d", q.flForwardDelay);
        if (addQueueKvs(&q, "FL_FORWARD_DELAY", text) < 0) {
            confLogNoMemory_(queueReaderFn_, "malloc", strlen(text) + 1);
            zukerrno = ZUKE_NO_MEM;
            freeQueueInfo(&q);
            freekeyval(keylist);
            return 0;
        }
    }
    // The table entry takes over the strings of q. On failure addQueue has already freed them, so
    // only the keyword values are left to release.
    if (!addQueue(&q)) {
        freekeyval(keylist);
        return 0;
    }
    freekeyval(keylist);
    return 1;
}

// Returns qConf, which stays owned by this module, or NULL with ZUKE_CONF_FATAL. A result can come
// with ZUKE_CONF_WARNING, and it may hold no queues at all.
struct queueConf *zuk_readqueue(struct condConf *conf, struct zoInfo *info, int options,
                                struct sharedConf *sharedConf, struct clusterConf *clusterConf)
{
    zukerrno = ZUKE_NO_ERROR;
    if (info == NULL || (options != 0 && sharedConf == NULL)) {
        zo_syslog(LOG_ERR, "%s: %s is Null", readFn, info == NULL ? "lsinfo" : "sharedConf");
        zukerrno = ZUKE_CONF_FATAL;
        return NULL;
    }
    // Set before setDefaultHost can run, since that function takes its hosts from here.
    readCluster = clusterConf;
    // With options other than 0 the values are checked against users and hosts, so missing
    // configurations are replaced by defaults first. With options 0 both steps are left out.
    if (options != 0 && uConf == NULL) {
        zo_syslog(LOG_ERR, "%s: %s is Null", readFn, "uConf");
        if (setDefaultUser() < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", readFn, "setDefaultUser");
            zukerrno = ZUKE_CONF_FATAL;
            return NULL;
        }
    }
    if (options != 0 && hConf == NULL) {
        zo_syslog(LOG_ERR, "%s: %s is Null", readFn, "hConf");
        if (clusterConf == NULL || setDefaultHost(info) < 0) {
            zo_syslog(LOG_ERR, "%s: %s() failed.", readFn, "setDefaultHost");
            zukerrno = ZUKE_CONF_FATAL;
            return NULL;
        }
    }
    if (sharedConf == NULL || clusterConf == NULL) {
        zo_syslog(LOG_ERR, "%s: %s is Null", readFn, sharedConf == NULL ? "sharedConf" : "clusterConf");
        zukerrno = ZUKE_CONF_FATAL;
        return NULL;
    }
    sConf = sharedConf;
    // A copy of the caller's structure in which resTable can be exchanged for the sorted table,
    // leaving the caller's own order untouched.
    struct zoInfo view = *info;
    struct resItem *table = dynamicFirst(info);
    if (table == NULL && info->nRes > 0 && info->resTable != NULL) {
        zukerrno = ZUKE_CONF_FATAL;
        return NULL;
    }
    if (table != NULL)
        view.resTable = table;
    if (conf == NULL || conf->confhandle == NULL) {
        zo_syslog(LOG_ERR, "%s: %s is Null", readFn, conf == NULL ? "conf" : "confhandle");
        zukerrno = ZUKE_CONF_FATAL;
        free(table);
        return NULL;
    }
    // After an earlier read, qConf and the queue table share their strings. They are freed once,
    // through qConf, and freeWorkQueue(0) below then drops just the entries. Freeing deep in both
    // places would release each string twice.
    if (qConf != NULL) {
        freeQConf(qConf, 1);
    } else if ((qConf = (struct queueConf *)calloc(1, sizeof *qConf)) == NULL) {
        confLogNoMemory_(readFn, "malloc", sizeof *qConf);
        zukerrno = ZUKE_CONF_FATAL;
        free(table);
        return NULL;
    }
    freeWorkQueue(0);
    queuesize = 0;
    maxFactor = 0.0f;
    free(maxHName);
    maxHName = NULL;

    rewindConf(conf);
    int lineNum = 0;
    const char *fname = conf->confhandle->fileName != NULL ? conf->confhandle->fileName : "";
    bool read = false;
    for (char *begin; (begin = getBeginLine_conf(conf, &lineNum)) != NULL;) {
        char *word = getNextWord_(&begin);
        if (word == NULL) {
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Section name expected after Begin; ignoring section", readFn,
                      curConfFile(conf), lineNum);
            zukerrno = ZUKE_CONF_WARNING;
            doSkipSection_conf(conf, &lineNum, fname, "unknown");
            continue;
        }
        if (strcasecmp(word, "queue") != 0) {
            char section[WORD_BUFFER];
            snprintf(section, sizeof section, "%s", word);
            zo_syslog(LOG_ERR, "%s: File %s at line %d: Invalid section name <%s>; ignoring section", readFn,
                      curConfFile(conf), lineNum, section);
            zukerrno = ZUKE_CONF_WARNING;
            doSkipSection_conf(conf, &lineNum, fname, section);
            continue;
        }
        if (do_Queues(conf, fname, &lineNum, &view, options)) {
            read = true;
            continue;
        }
        // Out of memory is the one section failure that ends the read. No record has been copied
        // to qConf yet, so the table owns the strings and is freed deep, while qConf is emptied
        // without touching strings.
        if (zukerrno == ZUKE_NO_MEM) {
            zukerrno = ZUKE_CONF_FATAL;
            freeWorkQueue(1);
            freeQConf(qConf, 0);
            free(table);
            return NULL;
        }
        // Any other failure counts as a warning, and the loop goes on with the next section.
        zukerrno = ZUKE_CONF_WARNING;
    }
    if (!read) {
        zo_syslog(LOG_ERR, "%s: Queue section missing or invalid.", readFn);
        zukerrno = ZUKE_CONF_WARNING;
    }
    if (numofqueues > 0) {
        size_t bytes = (size_t)numofqueues * sizeof(struct queueInfoEnt);
        qConf->queueInfo = (struct queueInfoEnt *)calloc((size_t)numofqueues, sizeof(struct queueInfoEnt));
        if (qConf->queueInfo == NULL) {
            confLogNoMemory_(readFn, "malloc", bytes);
            zukerrno = ZUKE_CONF_FATAL;
            // The strings still belong to the table alone at this point, hence the deep release.
            freeWorkQueue(1);
            qConf->numQueues = 0;
            free(table);
            return NULL;
        }
        for (int i = 0; i < numofqueues; i++) {
            // Must come before the copy: it frees and replaces the preemption text, and a copy
            // made earlier would keep a pointer to freed memory.
            checkPreemptQueues(queues[i]);
            // A copy by value: from here on both records point to the same strings, which the next
            // read frees through qConf.
            qConf->queueInfo[i] = *queues[i];
        }
        qConf->numQueues = numofqueues;
    }
    free(table);
    return qConf;
}
