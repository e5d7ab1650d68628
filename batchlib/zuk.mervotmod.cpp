// Answers of the site programs: the modify file, key=value lines applied
// to the submission through one table, and the modify-environment file,
// whose variables are set in the process and remembered for -env. A line
// that cannot be applied is logged and skipped; values of the environment
// file never reach the log.
#include "zuk.mervot.h"

#include <ctype.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "lib.confmisc.h"
#include "lib.misc.h"
#include "lib.words.h"
#include "zuk.conf.h"
#include "zuk.setoption.h"

// Names, without values, of the variables in the modify-environment file, ended by a NULL entry.
// saveMervotEnvContent fills it and clearMervotEnvs frees it.
char **savedMervotEnvs = NULL;

namespace {

const char LABEL[] = "mervotModifyJobOption";
const char SUB_FILE[] = "$ZUK_SUB_MODIFY_FILE";
const char SWITCH_FILE[] = "$ZUK_SWITCH_MODIFY_FILE";
// A key ends at any of these, so KEY=1 and KEY = 1 give the same key.
const char KEY_SEPARATORS[] = " \t=!@#$%^&*()";

// These values index onlyTexts, so both must keep the same order.
enum {
    MSG_INT,
    MSG_Y,
    MSG_YN,
    MSG_POSITIVE,
};

const char *const onlyTexts[] = {
    "an integer.",
    "'Y'.",
    "'Y' or 'N'.",
    "a positive integer.",
};

void badName(const char *key, const char *file)
{
    zo_syslog(LOG_WARNING, "%s: Bad parameter variable name(%s) read from %s, the setting will be ignored.", LABEL,
              key, file);
}

// Writes the value itself to the log, so it must not be used for lines of the environment file.
void warnBadValue(const char *value, const char *file, const char *key)
{
    zo_syslog(LOG_WARNING, "%s: Bad value(%s) read from %s for parameter %s, the setting will be ignored.", LABEL,
              value, file, key);
}

void emptyValue(const char *key)
{
    zo_syslog(LOG_WARNING, "%s: The value of parameter %s is empty, the setting will be ignored.", LABEL, key);
}

// Builds the list of allowed values from three pieces. MSG_INT gives "SUB_RESET or an integer.",
// MSG_Y gives "SUB_RESET or 'Y'." and MSG_YN gives "SUB_RESET, 'Y' or 'N'."
void onlyValue(int which, const char *value, const char *key)
{
    const char *lead = which == MSG_INT || which == MSG_POSITIVE ? "SUB_RESET or " : "SUB_RESET";
    zo_syslog(LOG_WARNING,
              "%s: Bad value(%s) read from $ZUK_SUB_MODIFY_FILE for parameter %s, the setting will be ignored. "
              "The value of this parameter can only be %s%s%s",
              LABEL, value, key, lead, which == MSG_Y ? " or " : which == MSG_YN ? ", " : "", onlyTexts[which]);
}

// The kinds of the program's answer lines: what a value may be and which
// option word it sets; a trailing digit names the word (2 for options2 ...,
// 5 and 6 the words kept under extension ids).
enum ModKind {
    MK_END = 0,           // the row that ends the table
    MK_INT = 1,           // SUB_RESET or an integer field, options
    MK_TEXT = 2,          // SUB_RESET or a quoted text field, options
    MK_INT_PLAIN = 3,     // an integer field without option bits
    MK_YES = 4,           // Y or SUB_RESET, options
    MK_INT2 = 5,
    MK_TEXT2 = 6,
    MK_YES2 = 7,
    MK_LIMIT = 8,         // a resource limit slot
    MK_HOSTS = 9,         // the asked-host list
    MK_TEXT3 = 10,
    MK_RERUN = 11,        // Y or N: rerunnable or not
    MK_INT3 = 12,
    MK_YES3 = 13,
    MK_INT_ZERO = 14,     // an integer field that SUB_RESET sets to 0
    MK_YES4 = 16,
    MK_EXT_TEXT4 = 17,    // a checked text under an extension id, options4
    MK_TEXT4 = 18,
    MK_YN5 = 19,          // Y or N under an extension id, fifth word
    MK_LONG_TEXT5 = 20,   // a long quoted text under an extension id
    MK_INT5 = 21,         // an integer under an extension id
    MK_NOTIFY_EXIT6 = 22, // Y only: notify on exit, sixth word
    MK_TEXT6 = 23         // a long quoted text, sixth word
};

// One key of the modify file. The kind picks the handler in applyRow and also decides how offset
// and bit are read, so the three must be chosen together.
struct ModRow {
    const char *key;
    enum ModKind kind;
    size_t offset;   // field, or limit slot / extension id for the extension kinds
    // May be a mask of several bits. It is 0 where the kind sets no option bit, or where the
    // handler sets one by itself.
    unsigned int bit;
};

// A byte offset carries no type, so the kind of the row must fit the field: an integer kind on a
// text field would overwrite part of a pointer.
#define F(field) offsetof(struct submit, field)

// Searched from the top for an exact key until the row with the NULL key. Different keys may share
// a field, as the processor and task counts do, and then the later line of the file wins.
const ModRow modRows[] = {
    {"ZUK_SUB_JOB_NAME", MK_TEXT, F(jobName), SUB_JOB_NAME},
    {"ZUK_SUB_QUEUE", MK_TEXT, F(queue), SUB_QUEUE},
    {"ZUK_SUB_IN_FILE", MK_TEXT, F(inFile), SUB_IN_FILE},
    {"ZUK_SUB_OUT_FILE", MK_TEXT, F(outFile), SUB_OUT_FILE},
    {"ZUK_SUB_ERR_FILE", MK_TEXT, F(errFile), SUB_ERR_FILE},
    {"ZUK_SUB_EXCLUSIVE", MK_YES, 0, SUB_EXCLUSIVE},
    {"ZUK_SUB_NOTIFY_END", MK_YES, 0, SUB_NOTIFY_END},
    {"ZUK_SUB_NOTIFY_BEGIN", MK_YES, 0, SUB_NOTIFY_BEGIN},
    {"ZUK_SUB_USER_GROUP", MK_TEXT, F(userGroup), SUB_USER_GROUP},
    {"ZUK_SUB_CHKPNT_PERIOD", MK_INT, F(chkpntPeriod), SUB_CHKPNT_PERIOD},
    {"ZUK_SUB_CHKPNT_DIR", MK_TEXT, F(chkpntDir), SUB_CHKPNT_DIR},
    {"ZUK_SUB_RESTART_FORCE", MK_YES, 0, SUB_RESTART_FORCE},
    {"ZUK_SUB_RESTART", MK_YES, 0, SUB_RESTART},
    {"ZUK_SUB_RERUNNABLE", MK_RERUN, 0, SUB_RERUNNABLE},
    {"ZUK_SUB_WINDOW_SIG", MK_YES, 0, SUB_WINDOW_SIG},
    {"ZUK_SUB_HOST_SPEC", MK_TEXT, F(hostSpec), SUB_HOST_SPEC},
    {"ZUK_SUB_DEPEND_COND", MK_TEXT, F(dependCond), SUB_DEPEND_COND},
    {"ZUK_SUB_RES_REQ", MK_TEXT, F(resReq), SUB_RES_REQ},
    {"ZUK_SUB_PRE_EXEC", MK_TEXT, F(preExecCmd), SUB_PRE_EXEC},
    {"ZUK_SUB_LOGIN_SHELL", MK_TEXT, F(loginShell), SUB_LOGIN_SHELL},
    {"ZUK_SUB_MAIL_USER", MK_TEXT, F(mailUser), SUB_MAIL_USER},
    {"ZUK_SUB_MODIFY", MK_YES, 0, SUB_MODIFY},
    {"ZUK_SUB_MODIFY_ONCE", MK_YES, 0, SUB_MODIFY_ONCE},
    {"ZUK_SUB_PROJECT_NAME", MK_TEXT, F(projectName), SUB_PROJECT_NAME},
    {"ZUK_SUB_INTERACTIVE", MK_YES, 0, SUB_INTERACTIVE},
    {"ZUK_SUB_PTY", MK_YES, 0, SUB_PTY},
    {"ZUK_SUB_PTY_SHELL", MK_YES, 0, SUB_PTY_SHELL},
    {"ZUK_SUB_TIME_EVENT", MK_TEXT, F(timeEvent), SUB_TIME_EVENT},
    {"ZUK_SUB_HOSTS", MK_HOSTS, 0, SUB_HOST},
    {"ZUK_SUB_EXCEPTION", MK_TEXT, F(exceptList), SUB_EXCEPTION},
    {"ZUK_SUB_HOLD", MK_YES2, 0, SUB2_HOLD},
    {"ZUK_SUB2_JOB_PRIORITY", MK_INT2, F(userPriority), SUB2_JOB_PRIORITY},
    {"ZUK_SUB_JOB_WARNING_ACTION", MK_TEXT2, F(warningAction), SUB2_WARNING_ACTION},
    {"ZUK_SUB_JOB_ACTION_WARNING_TIME", MK_INT2, F(warningTimePeriod), SUB2_WARNING_TIME_PERIOD},
    {"ZUK_SUB2_JOB_GROUP", MK_TEXT2, F(jobGroup), SUB2_JOB_GROUP},
    {"ZUK_SUB2_SLA", MK_TEXT2, F(sla), SUB2_SLA},
    {"ZUK_SUB2_LICENSE_PROJECT", MK_TEXT2, F(licenseProject), SUB2_LICENSE_PROJECT},
    {"ZUK_SUB3_APP", MK_TEXT3, F(app), SUB3_APP},
    {"ZUK_SUB3_ABSOLUTE_PRIORITY", MK_TEXT3, F(apsValue), SUB3_ABSOLUTE_PRIORITY},
    {"ZUK_SUB3_POST_EXEC", MK_TEXT3, F(postExecCmd), SUB3_POST_EXEC},
    {"ZUK_SUB3_USER_SHELL_LIMITS", MK_YES3, 0, SUB3_USER_SHELL_LIMITS},
    {"ZUK_SUB3_CWD", MK_TEXT3, F(cwd), SUB3_CWD},
    {"ZUK_SUB3_RUNTIME_ESTIMATION", MK_INT3, F(runtimeEstimation), SUB3_RUNTIME_ESTIMATION},
    {"ZUK_SUB3_JOB_REQUEUE", MK_TEXT3, F(requeueEValues), SUB3_JOB_REQUEUE},
    {"ZUK_SUB2_USE_RSV", MK_TEXT2, F(rsvId), SUB2_USE_RSV},
    {"ZUK_SUB_RLIMIT_CPU", MK_LIMIT, ZUK_RLIM_CPU, 0},
    {"ZUK_SUB_RLIMIT_FSIZE", MK_LIMIT, ZUK_RLIM_FSIZE, 0},
    {"ZUK_SUB_RLIMIT_DATA", MK_LIMIT, ZUK_RLIM_DATA, 0},
    {"ZUK_SUB_RLIMIT_STACK", MK_LIMIT, ZUK_RLIM_STACK, 0},
    {"ZUK_SUB_RLIMIT_CORE", MK_LIMIT, ZUK_RLIM_CORE, 0},
    {"ZUK_SUB_RLIMIT_RSS", MK_LIMIT, ZUK_RLIM_RSS, 0},
    {"ZUK_SUB_RLIMIT_NOFILE", MK_LIMIT, 6, 0},
    {"ZUK_SUB_RLIMIT_OPEN_MAX", MK_LIMIT, 7, 0},
    {"ZUK_SUB_RLIMIT_SWAP", MK_LIMIT, ZUK_RLIM_SWAP, 0},
    {"ZUK_SUB_RLIMIT_RUN", MK_LIMIT, ZUK_RLIM_RUN, 0},
    {"ZUK_SUB_RLIMIT_PROCESS", MK_LIMIT, ZUK_RLIM_PROCESS, 0},
    {"ZUK_SUB_RLIMIT_THREAD", MK_LIMIT, ZUK_RLIM_THREAD, 0},
    {"ZUK_SUB_NUM_PROCESSORS", MK_INT_PLAIN, F(numProcessors), 0},
    {"ZUK_SUB_MAX_NUM_PROCESSORS", MK_INT_PLAIN, F(maxNumProcessors), 0},
    {"ZUK_SUB_NUM_TASKS", MK_INT_PLAIN, F(numProcessors), 0},
    {"ZUK_SUB_MAX_NUM_TASKS", MK_INT_PLAIN, F(maxNumProcessors), 0},
    {"ZUK_SUB_BEGIN_TIME", MK_INT_ZERO, F(beginTime), 0},
    {"ZUK_SUB_TERM_TIME", MK_INT_ZERO, F(termTime), 0},
    {"ZUK_SUB_COMMAND_LINE", MK_TEXT, F(command), 0},
    {"ZUK_SUB3_INIT_CHKPNT_PERIOD", MK_INT3, F(initChkpntPeriod), SUB3_INIT_CHKPNT_PERIOD},
    {"ZUK_SUB3_MIG", MK_INT3, F(migThreshold), SUB3_MIG},
    {"ZUK_SUB3_RUNTIME_ESTIMATION_ACC", MK_INT3, F(runtimeEstimation), 0x4080},
    {"ZUK_SUB3_RUNTIME_ESTIMATION_PERC", MK_INT3, F(runtimeEstimation), 0x8080},
    {"ZUK_SUB3_INTERACTIVE_SSH", MK_YES3, 0, SUB3_INTERACTIVE_SSH},
    {"ZUK_SUB3_XJOB_SSH", MK_YES3, 0, SUB3_XJOB_SSH},
    {"ZUK_SUB3_AUTO_RESIZABLE", MK_YES3, 0, SUB3_AUTO_RESIZABLE},
    {"ZUK_SUB3_RESIZE_NOTIFY_CMD", MK_TEXT3, F(notifyCmd), SUB3_RESIZE_NOTIFY_CMD},
    {"ZUK_SUB3_INTERACTIVE_TTY", MK_YES3, 0, SUB3_INTERACTIVE_TTY},
    {"ZUK_SUB3_XFJOB", MK_YES3, 0, SUB3_XFJOB},
    {"ZUK_SUB3_XFJOB_EXCLUSIVE", MK_YES3, 0, SUB3_XFJOB_EXCLUSIVE},
    {"ZUK_SUB_JOB_DESCRIPTION", MK_TEXT3, F(jobDescription), SUB3_JOB_DESCRIPTION},
    {"ZUK_SUB4_GD_MTYPE_VM", MK_YES4, 0, SUB4_GD_MTYPE_VM},
    {"ZUK_SUB4_GD_MTYPE_PM", MK_YES4, 0, SUB4_GD_MTYPE_PM},
    {"ZUK_SUB4_GD_MTYPE_ANY", MK_YES4, 0, SUB4_GD_MTYPE_ANY},
    {"ZUK_SUB4_GD_PREEMPTACTION_VM", MK_TEXT4, F(gdVmActions), SUB4_GD_PREEMPTACTION_VM},
    {"ZUK_SUB4_GD_TEMPLATE", MK_TEXT4, F(gdTmpls), SUB4_GD_TEMPLATE},
    {"ZUK_SUB4_GD_MIGRATABLE", MK_YES4, 0, SUB4_GD_MIGRATABLE},
    {"ZUK_SUB4_GD_NOT_MIGRATABLE", MK_YES4, 0, SUB4_GD_NOT_MIGRATABLE},
    {"ZUK_FL_SUB_CLUSTERS", MK_TEXT4, 0, SUB4_CLUSTERS},
    {"ZUK_SUB4_OUTDIR", MK_TEXT4, F(outdir), SUB4_OUTDIR},
    {"ZUK_SUB4_NETWORK", MK_TEXT4, F(networkReq), SUB4_NETWORK},
    {"ZUK_SUB_FREQUENCY", MK_EXT_TEXT4, 1012, SUB4_FREQUENCY},
    {"ZUK_SUB_ENERGY_POLICY_DATA", MK_EXT_TEXT4, 1015, SUB4_ENERGY_POLICY_DATA},
    {"ZUK_SUB_ENERGY_POLICY", MK_EXT_TEXT4, 1016, SUB4_ENERGY_POLICY},
    {"ZUK_SUB4_ORPHAN_TERM_NO_WAIT", MK_YES4, 0, SUB4_ORPHAN_TERM_NO_WAIT},
    {"ZUK_SUB4_HOST_FILE", MK_TEXT4, F(hostFile), SUB4_HOST_FILE},
    {"ZUK_SUB_MEM_SWAP_HOST_LIMIT", MK_YES4, 0, SUB4_MEM_SWAP_HOST_LIMIT},
    {"ZOR_SUB4_SUB_ENV_VARS", MK_TEXT4, F(subEnvVars), SUB4_SUB_ENV_VARS},
    {"ZUK_SUB4_DATA_REQ", MK_TEXT4, F(dataReq), SUB4_DATA_REQ},
    {"ZUK_SUB4_DATA_USER_GROUP", MK_TEXT4, F(dataGrp), SUB4_DATA_USER_GROUP},
    {"ZUK_SUB4_COLLECT_ENERGY_USAGE", MK_EXT_TEXT4, 1028, SUB4_COLLECT_ENERGY_USAGE},
    {"ZUK_SUB4_PEND_TIME_LIMIT", MK_EXT_TEXT4, 1030, SUB4_PEND_TIME_LIMIT},
    {"ZUK_SUB4_ELIGIBLE_PEND_TIME_LIMIT", MK_EXT_TEXT4, 1031, SUB4_ELIGIBLE_PEND_TIME_LIMIT},
    {"ZUK_SUB4_GPU_REQ", MK_EXT_TEXT4, 1036, SUB4_GPU_REQ},
    {"ZUK_SUB5_KIB", MK_YN5, 1049, 0x8},
    {"ZUK_SUB5_STEP_CGROUP", MK_YN5, 1050, 0x10},
    {"ZUK_SUB5_CORE_ISOLATION", MK_INT5, 1047, 0x2},
    {"ZUK_SUB5_CN_MEM", MK_INT5, 1048, 0x4},
    {"ZUK_SUB5_ALLOC_FLAGS", MK_LONG_TEXT5, 1051, 0x20},
    {"ZUK_SUB4_STAGE", MK_EXT_TEXT4, 1063, SUB4_STAGE},
    {"ZUK_SWITCH_QUEUE", MK_TEXT, F(queue), SUB_QUEUE},
    {"ZUK_SUB5_SMT", MK_INT5, 1084, 0x80},
    {"ZUK_SUB6_NOTIFY_EXIT", MK_NOTIFY_EXIT6, 0, 0x1},
    {"ZUK_SUB6_JOBAFF", MK_TEXT6, 1104, 0x10},
    {NULL, MK_END, 0, 0},
};

#undef F

// The option and delete words of kinds by the word they work in.
int wordOfKind(enum ModKind kind)
{
    // Gives the index that the word helpers take, 0 for options up to 3 for options4. The default
    // also covers kinds that do not use the result, such as limits and hosts.
    switch (kind) {
    case MK_INT: case MK_TEXT: case MK_YES:
        return 0;
    case MK_INT2: case MK_TEXT2: case MK_YES2:
        return 1;
    case MK_TEXT3: case MK_INT3: case MK_YES3:
        return 2;
    default:
        return 3;
    }
}

// State of one pass over the modify file, handed to each handler. parserHosts has to last from
// line to line, since a later host line must know where the present list came from.
struct Ctx {
    struct submit *rec;
    int mode;
    char **parserHosts;      // lists the parsers keep; never freed here
};

// Keeps the rule that a bit is not both set and deleted: it goes into the option word and out of
// the matching delete word. A mask of several bits works the same way.
void setModBit(struct submit *rec, int w, unsigned int bit)
{
    *submitOptWord_(rec, w) |= (int)bit;
    *submitDelWord_(rec, w) &= ~(int)bit;
}

// The reverse of setModBit. The value in the field stays as it is; the delete bit is what records
// the reset.
void resetBit(struct submit *rec, int w, unsigned int bit)
{
    *submitOptWord_(rec, w) &= ~(int)bit;
    *submitDelWord_(rec, w) |= (int)bit;
}

int *intField(struct submit *rec, size_t offset)
{
    return (int *)((char *)rec + offset);
}

// Copies first, so a failed strdup leaves the old text in place. The old text is freed only under
// MERVOT_MODE_FREE, because otherwise the field may point to memory that belongs to someone else.
void storeRecText(Ctx &c, size_t offset, const char *text)
{
    char **field = submitTextField_(c.rec, offset);
    char *copy = strdup(text);
    if (copy == NULL)
        return;
    if (c.mode & MERVOT_MODE_FREE)
        free(*field);
    *field = copy;
}

void applyHosts(Ctx &c, const char *key, const char *value)
{
    struct submit *rec = c.rec;
    if (stringIsToken(value, "SUB_RESET")) {
        // A list noted in parserHosts belongs to the parser, so it is dropped without being freed.
        if ((c.mode & MERVOT_MODE_FREE) && rec->askedHosts != c.parserHosts)
            freeStrings_(rec->askedHosts, rec->numAskedHosts);
        rec->askedHosts = NULL;
        rec->numAskedHosts = 0;
        rec->options &= ~SUB_HOST;
        return;
    }
    const char *text = extractStringValue(value);
    if (text == NULL) {
        warnBadValue(value, SUB_FILE, key);
        return;
    }
    // Copied so that the parser works on memory held here, whatever becomes of the extracted text.
    std::string copy = text;
    if ((rec->options & SUB_HOST) && (c.mode & MERVOT_MODE_FREE) && rec->askedHosts != c.parserHosts) {
        freeStrings_(rec->askedHosts, rec->numAskedHosts);
        rec->askedHosts = NULL;
        rec->numAskedHosts = 0;
    }
    // The two parsers differ in who owns the result. The list of getAskedHosts2_ belongs to the
    // submission and can be freed with it, while that of getAskedHosts_ is noted in parserHosts
    // and left alone.
    bool own = packMode || (c.mode & MERVOT_MODE_FREE);
    int bad = 0;
    int rc = own ? getAskedHosts2_(copy.c_str(), &rec->askedHosts, &rec->numAskedHosts, &bad, 0)
                 : getAskedHosts_(copy.c_str(), &rec->askedHosts, &rec->numAskedHosts, &bad, 0);
    if (!own)
        c.parserHosts = rec->askedHosts;
    // After a parse error the option bit is cleared even if it was set before this line, so the
    // submission no longer asks for hosts.
    if (rc < 0) {
        rec->options &= ~SUB_HOST;
        zo_syslog(LOG_WARNING, "%s", zo_sysmsg());
    } else {
        rec->options |= SUB_HOST;
    }
}

// Works like applyHosts, but without any freeing. A list that cannot be parsed also clears the
// option bit.
void applyClusters(Ctx &c, const char *key, const char *value)
{
    struct submit *rec = c.rec;
    if (stringIsToken(value, "SUB_RESET")) {
        // Cluster lists come from the parser, which keeps them.
        rec->askedClusters = NULL;
        rec->numAskedClusters = 0;
        rec->options4 &= ~SUB4_CLUSTERS;
        return;
    }
    const char *text = extractStringValue(value);
    if (text == NULL) {
        warnBadValue(value, SUB_FILE, key);
        return;
    }
    std::string copy = text;
    if (getAskedClusters_(copy.c_str(), &rec->askedClusters, &rec->numAskedClusters) < 0) {
        rec->options4 &= ~SUB4_CLUSTERS;
        zo_syslog(LOG_WARNING, "%s", zo_sysmsg());
    } else {
        rec->options4 |= SUB4_CLUSTERS;
    }
}

// Handles the text kinds. The tests run from special to general: the command of a restart, empty,
// reset and clusters all return before a text is extracted, and the option bit is set last, once
// the text is stored.
void applyModText(Ctx &c, const ModRow &row, const char *value)
{
    struct submit *rec = c.rec;
    int w = wordOfKind(row.kind);
    const char *file = row.kind == MK_TEXT && (c.mode & MERVOT_MODE_SWITCH) ? SWITCH_FILE : SUB_FILE;
    bool command = strcmp(row.key, "ZUK_SUB_COMMAND_LINE") == 0;
    // A restarted job keeps its own command line, so the setting is passed over without a message.
    if (command && (rec->options & SUB_RESTART))
        return;
    if (checkEmptyString(value)) {
        emptyValue(row.key);
        return;
    }
    if (stringIsToken(value, "SUB_RESET")) {
        // The command line and the environment variable list cannot be reset, and such a line is
        // ignored.
        if (command || row.offset == offsetof(struct submit, subEnvVars))
            return;
        resetBit(rec, w, row.bit);
        return;
    }
    // Clusters are a list and not a text field, and their row holds offset 0, so this must branch
    // off before anything is stored through the offset.
    if (strcmp(row.key, "ZUK_FL_SUB_CLUSTERS") == 0) {
        applyClusters(c, row.key, value);
        return;
    }
    bool longText = command || strcmp(row.key, "ZUK_SUB_RES_REQ") == 0;
    const char *text = longText ? extractStringValue2(value) : extractStringValue(value);
    if (text == NULL) {
        warnBadValue(value, file, row.key);
        return;
    }
    std::string t = text;
    if (command) {
        const char *wrapped = wrapCommandLine(t.c_str());
        if (wrapped == NULL)
            return;
        storeRecText(c, row.offset, wrapped);
        // A modification carries the command in a second field with an option bit of its own. Each
        // field gets its own copy, so one can be freed without touching the other.
        if (rec->options & SUB_MODIFY) {
            storeRecText(c, offsetof(struct submit, modCommand), wrapped);
            rec->options2 |= SUB2_MODIFY_CMD;
            rec->delOptions2 &= ~SUB2_MODIFY_CMD;
        }
        return;
    }
    // The request is parsed only to check it, and the parsed form is released at once. What the
    // submission keeps is the text.
    if (row.offset == offsetof(struct submit, networkReq)) {
        struct networkReq req;
        memset(&req, 0, sizeof(req));
        int err = getNetworkReqFromString(t.c_str(), &req);
        freeNetworkReq(&req);
        if (err != 0) {
            zukerrno = err;
            zo_syslog(LOG_WARNING, "%s", zuk_sysmsg());
            rec->options4 &= ~SUB4_NETWORK;
            return;
        }
    }
    storeRecText(c, row.offset, t.c_str());
    // This text is stored without touching the option or delete word.
    if (row.offset == offsetof(struct submit, subEnvVars))
        return;
    // Must follow the store, because the conversion works on the field itself through its address.
    if (row.offset == offsetof(struct submit, resReq))
        convertCusValInResreq(&rec->resReq);
    setModBit(rec, w, row.bit);
    if (strcmp(row.key, "ZUK_SUB2_JOB_GROUP") == 0)
        rec->options3 &= ~0x8;
}

// Applies one resource limit. A bare number is taken as it stands, and a number with a unit is
// converted first where the slot allows units.
void applyLimit(Ctx &c, const ModRow &row, const char *value)
{
    struct submit *rec = c.rec;
    int slot = (int)row.offset;
    if (stringIsToken(value, "SUB_RESET")) {
        // The value -2 marks the reset in both the int and the 64-bit array. For the RSS slot the
        // hard mark goes too.
        rec->rLimits[slot] = -2;
        rec->rLimits64[slot] = -2;
        if (slot == ZUK_RLIM_RSS)
            disableJobHardMemoryLimit(&rec->submitExt);
        return;
    }
    int64_t v;
    bool hard = false;
    if (stringIsDigitNumber(value)) {
        v = atol(value);
    } else {
        // The unit mode handed to the conversion. With 0 the slot takes no unit, and anything but
        // a bare number is refused.
        int unit = slot == ZUK_RLIM_FSIZE ? 1
                   : slot == ZUK_RLIM_RSS || slot == ZUK_RLIM_DATA || slot == ZUK_RLIM_STACK ||
                           slot == ZUK_RLIM_CORE || slot == ZUK_RLIM_SWAP
                       ? -1
                       : 0;
        std::string t = value;
        // A trailing exclamation mark makes the memory limit hard: 4G! is converted as 4G with
        // hard set. Blanks after the mark are allowed.
        if (slot == ZUK_RLIM_RSS) {
            size_t n = t.find_last_not_of(" \t");
            if (n != std::string::npos && t[n] == '!') {
                t.erase(n, 1);
                hard = true;
            }
        }
        // The conversion needs a unit letter: a bare number marked hard is refused.
        v = unit != 0 && !stringIsDigitNumber(t.c_str()) ? convCustomizedUnit4Limit64(t.c_str(), unit) : -1;
        if (v == -1) {
            onlyValue(MSG_INT, value, row.key);
            return;
        }
    }
    // A value that does not fit an int goes to the 64-bit array: 1000 is stored in rLimits,
    // 3000000000 in rLimits64.
    if (v > 2147483647)
        rec->rLimits64[slot] = v;
    else
        rec->rLimits[slot] = (int)v;
    // Done for each accepted RSS line, so a later line without the mark takes an earlier hard
    // limit back.
    if (slot == ZUK_RLIM_RSS) {
        if (hard)
            enableJobHardMemoryLimit(&rec->submitExt);
        else
            disableJobHardMemoryLimit(&rec->submitExt);
    }
    // The same options2 bit that applyLine sets for a runtime estimate.
    if (slot == ZUK_RLIM_RSS || slot == ZUK_RLIM_SWAP)
        rec->options2 |= 0x800;
}

// An MK_EXT_TEXT4 value checked and turned into what is stored; false refuses it.
bool checkedExtValue(const ModRow &row, const char *text, struct submit *rec, std::string &out)
{
    // The extension id selects the check. A refused value leaves the submission unchanged, since
    // the one case that writes to it does so only after its parser has accepted the text.
    switch (row.offset) {
    case 1063: {
        int64_t mn = 0, mx = 0;
        char *in = NULL, *outp = NULL;
        // Only the verdict of the parser counts here. Its two strings are freed on success and
        // failure, and the text is stored as written.
        int rc = parseStageReq(text, &mn, &mx, &in, &outp);
        free(in);
        free(outp);
        out = text;
        return rc == 0;
    }
    case 1012: {
        int khz = 0;
        // The checked frequency is stored as a plain decimal number, and a result of zero or less
        // is refused.
        if (cpuFrequencyCheck(text, &khz) != 0 || khz <= 0)
            return false;
        out = std::to_string(khz);
        return true;
    }
    // Upper and lower case are equal on input, but the stored word is in capitals: Energy becomes
    // ENERGY.
    case 1028:
        if (strcasecmp(text, "y") == 0)
            out = "Y";
        else if (strcasecmp(text, "n") == 0)
            out = "N";
        else if (strcasecmp(text, "energy") == 0)
            out = "ENERGY";
        else
            return false;
        return true;
    case 1030:
    case 1031: {
        std::string copy = text;
        int minutes = parsePendTimeLimit(&copy[0]);
        if (minutes < 0)
            return false;
        // The parser returns minutes and the submission keeps seconds, so 90 is stored as 5400.
        // The product is taken in 64 bits because a large minute count would overflow an int.
        out = std::to_string((int64_t)minutes * 60);
        return true;
    }
    case 1036: {
        // One GPU request is spread over several extension pairs, so it writes them here and hands
        // back an empty text, which applyExt17 does not store.
        struct gpuReqEnt req;
        initGpuReq(&req);
        if (getGpuReqFromString(text, &req) != 0)
            return false;
        const struct {
            int id;
            int value;
        } nums[] = {{1036, req.num},         {1103, req.numScope}, {1037, req.mode},  {1038, req.mps},
                    {1040, req.j_exclusive}, {1085, req.aff},      {1105, req.block}, {1106, req.gpack}};
        // The numbers are stored in every case, the texts below only when they are not empty.
        for (const auto &n : nums)
            add_pair2submit_ext(&rec->submitExt, n.id, std::to_string(n.value).c_str());
        const struct {
            int id;
            const char *text;
        } texts[] = {{1070, req.gmodel}, {1071, req.gmem}, {1072, req.gtile}, {1073, req.nvlink}};
        for (const auto &t : texts)
            if (t.text[0] != '\0')
                add_pair2submit_ext(&rec->submitExt, t.id, t.text);
        out.clear();
        return true;
    }
    default:
        out = text;
        return true;
    }
}

// Handles checked texts kept under an extension id. The option bit in the fourth word is set only
// after the check has passed and the value is stored.
void applyExt17(Ctx &c, const ModRow &row, const char *value)
{
    struct submit *rec = c.rec;
    if (checkEmptyString(value)) {
        emptyValue(row.key);
        return;
    }
    if (stringIsToken(value, "SUB_RESET")) {
        resetBit(rec, 3, row.bit);
        return;
    }
    const char *text = extractStringValue(value);
    std::string stored;
    if (text == NULL || !checkedExtValue(row, std::string(text).c_str(), rec, stored)) {
        warnBadValue(value, SUB_FILE, row.key);
        return;
    }
    // The id comes from the bit and not from the row, so each new row of this kind, other than the
    // GPU one, also needs an entry in translateEnvToJDataFlag. Without it the value would go under
    // id -1.
    if (row.offset != 1036)
        add_pair2submit_ext(&rec->submitExt, translateEnvToJDataFlag((int)row.bit), stored.c_str());
    setModBit(rec, 3, row.bit);
}

// The fifth word lives in the extension data and holds both the option bits and their delete bits.
// A reset clears the option, removes the value and then sets the delete bit.
void reset5(struct submit *rec, const ModRow &row)
{
    clrbit4options5(&rec->submitExt, row.bit);
    remove_pairFromSubmit_ext(&rec->submitExt, (int)row.offset);
    setbit4options5(&rec->submitExt, mapSub5_to_delSub5(row.bit));
}

// The reverse of reset5: the delete bit is cleared, so an earlier SUB_RESET line for the same key
// no longer counts.
void set5(struct submit *rec, const ModRow &row, const char *text)
{
    setbit4options5(&rec->submitExt, row.bit);
    add_pair2submit_ext(&rec->submitExt, (int)row.offset, text);
    clrbit4options5(&rec->submitExt, mapSub5_to_delSub5(row.bit));
}

// Turns the allocated result of stripQuotes into a string that frees itself. A NULL result becomes
// an empty string, which the callers then refuse like any other wrong word.
std::string unquoted(const char *value)
{
    char *out = NULL;
    stripQuotes(value, &out);
    std::string s = out != NULL ? out : "";
    free(out);
    return s;
}

// Handles the kinds whose option bits are kept in the extension data, which setModBit and resetBit
// do not reach.
void applyWord56(Ctx &c, const ModRow &row, const char *value)
{
    struct submit *rec = c.rec;
    switch (row.kind) {
    case MK_YN5: {
        std::string v = unquoted(value);
        // The comparison is exact, so a small y or n is refused.
        if (v == "Y" || v == "N")
            set5(rec, row, v.c_str());
        else if (v == "SUB_RESET")
            reset5(rec, row);
        else
            onlyValue(MSG_YN, value, row.key);
        return;
    }
    case MK_LONG_TEXT5: {
        if (checkEmptyString(value)) {
            emptyValue(row.key);
        } else if (stringIsToken(value, "SUB_RESET")) {
            reset5(rec, row);
        } else if (const char *t = extractStringValue2(value)) {
            // Copied before the pairs are changed, so the text does not depend on how long the
            // extracted one lasts.
            std::string s = t;
            set5(rec, row, s.c_str());
        } else {
            warnBadValue(value, SUB_FILE, row.key);
        }
        return;
    }
    case MK_INT5: {
        if (stringIsToken(value, "SUB_RESET")) {
            reset5(rec, row);
            return;
        }
        std::string v = value;
        size_t a = v.find_first_not_of(" \t"), b = v.find_last_not_of(" \t");
        // A value of nothing but blanks has no first character to find, and substr would throw on
        // that position, so it becomes empty here.
        v = a == std::string::npos ? "" : v.substr(a, b - a + 1);
        bool digits = stringIsDigitNumber(value);
        if (row.offset == 1047) {
            // The limits 7 and -1 lie just outside the accepted range of 0 to 6, and INT_MAX is
            // the answer for a number that is not accepted.
            if (!digits || my_atoi(v.c_str(), 7, -1) == INT_MAX) {
                zo_syslog(LOG_WARNING,
                          "%s: Bad value(%s) read from $ZUK_SUB_MODIFY_FILE for parameter %s, the setting will be "
                          "ignored. The value of this parameter can only be SUB_RESET or an integer. Valid integer "
                          "values must be greater or equal to %d and less than or equal to %d.",
                          LABEL, value, row.key, 0, 6);
                return;
            }
        } else if (row.offset == 1084) {
            if (!digits || !isint_(v.c_str()) || atoi(v.c_str()) < 0) {
                onlyValue(MSG_POSITIVE, value, row.key);
                return;
            }
        } else if (!digits || atol(v.c_str()) <= 0) {
            onlyValue(MSG_INT, value, row.key);
            return;
        }
        // The trimmed text is stored, not the number, so the digits stay as they were written.
        set5(rec, row, v.c_str());
        return;
    }
    case MK_NOTIFY_EXIT6: {
        std::string v = unquoted(value);
        if (v == "Y") {
            // Notification on exit and on end exclude each other. Choosing exit takes the end
            // option out and swaps the two bits of the sixth word; the end row in applyRow swaps
            // them back.
            rec->options &= ~SUB_NOTIFY_END;
            setbit4key(&rec->submitExt, 0x1, SUBMIT_EXT_OPTIONS6);
            clrbit4key(&rec->submitExt, 0x2, SUBMIT_EXT_OPTIONS6);
        } else if (v == "SUB_RESET") {
            zo_syslog(LOG_WARNING,
                      "%s: Bad value(%s) read from $ZUK_SUB_MODIFY_FILE for parameter ZUK_SUB6_NOTIFY_EXIT, the "
                      "setting will be ignored. The value of this parameter can only be Y and please use "
                      "ZUK_SUB_NOTIFY_END to cancel it.",
                      LABEL, value);
        } else {
            onlyValue(MSG_YN, value, row.key);
        }
        return;
    }
    default: {
        if (checkEmptyString(value)) {
            emptyValue(row.key);
        } else if (stringIsToken(value, "SUB_RESET")) {
            // In the sixth word 0x10 is the option bit of this text and 0x20 its delete bit, so
            // each branch sets one and clears the other.
            clrbit4key(&rec->submitExt, 0x10, SUBMIT_EXT_OPTIONS6);
            remove_pairFromSubmit_ext(&rec->submitExt, (int)row.offset);
            setbit4key(&rec->submitExt, 0x20, SUBMIT_EXT_OPTIONS6);
        } else if (const char *t = extractStringValue2(value)) {
            std::string s = t;
            setbit4key(&rec->submitExt, 0x10, SUBMIT_EXT_OPTIONS6);
            add_pair2submit_ext(&rec->submitExt, (int)row.offset, s.c_str());
            clrbit4key(&rec->submitExt, 0x20, SUBMIT_EXT_OPTIONS6);
        } else {
            warnBadValue(value, SUB_FILE, row.key);
        }
        return;
    }
    }
}

// Sends one table row to its handler. Numbers and yes or no switches are settled here, and the
// kinds that need more checking go to functions of their own.
void applyRow(Ctx &c, const ModRow &row, const char *value)
{
    struct submit *rec = c.rec;
    int w = wordOfKind(row.kind);
    bool reset = stringIsToken(value, "SUB_RESET");
    bool digits = stringIsDigitNumber(value);
    switch (row.kind) {
    case MK_INT: case MK_INT2: case MK_INT3:
        if (reset) {
            // The number in the field is left alone, and the delete bit carries the reset.
            resetBit(rec, w, row.bit);
        } else if (digits) {
            *intField(rec, row.offset) = atoi(value);
            setModBit(rec, w, row.bit);
        } else {
            onlyValue(MSG_INT, value, row.key);
        }
        return;
    // These kinds have no option bit, so a reset has to be expressed by the value itself:
    // NOT_GIVEN for the processor counts and 0 for the times.
    case MK_INT_PLAIN: case MK_INT_ZERO:
        if (reset)
            *intField(rec, row.offset) = row.kind == MK_INT_PLAIN ? NOT_GIVEN : 0;
        else if (digits)
            *intField(rec, row.offset) = atoi(value);
        else
            onlyValue(MSG_INT, value, row.key);
        return;
    case MK_YES: case MK_YES2: case MK_YES3: case MK_YES4:
        if (stringIsToken(value, "Y"))
            setModBit(rec, w, row.bit);
        else if (reset)
            resetBit(rec, w, row.bit);
        else
            onlyValue(MSG_Y, value, row.key);
        // The kind is tested as well, because the same bit value may mean something else in
        // another option word.
        if (row.bit == SUB_NOTIFY_END && row.kind == MK_YES) {
            clrbit4key(&rec->submitExt, 0x1, SUBMIT_EXT_OPTIONS6);
            setbit4key(&rec->submitExt, 0x2, SUBMIT_EXT_OPTIONS6);
        }
        return;
    // Two bits in different words hold three states. Y sets rerunnable, N sets not rerunnable, and
    // SUB_RESET clears both and marks the deletion. No branch leaves both set.
    case MK_RERUN:
        if (stringIsToken(value, "Y")) {
            setModBit(rec, 0, SUB_RERUNNABLE);
            rec->options3 &= ~SUB3_NOT_RERUNNABLE;
        } else if (stringIsToken(value, "N")) {
            rec->options3 |= SUB3_NOT_RERUNNABLE;
            rec->options &= ~SUB_RERUNNABLE;
        } else if (reset) {
            resetBit(rec, 0, SUB_RERUNNABLE);
            rec->options3 &= ~SUB3_NOT_RERUNNABLE;
        } else {
            onlyValue(MSG_YN, value, row.key);
        }
        return;
    case MK_LIMIT:
        applyLimit(c, row, value);
        return;
    case MK_HOSTS:
        // Empty values are caught here because applyHosts itself does not test for them.
        if (checkEmptyString(value))
            emptyValue(row.key);
        else
            applyHosts(c, row.key, value);
        return;
    case MK_EXT_TEXT4:
        applyExt17(c, row, value);
        return;
    case MK_YN5: case MK_LONG_TEXT5: case MK_INT5: case MK_NOTIFY_EXIT6: case MK_TEXT6:
        applyWord56(c, row, value);
        return;
    default:
        applyModText(c, row, value);
        return;
    }
}

// The key and value of one logical line; false when the line has no key.
// A line without "=" has an empty value.
bool splitLine(char *line, std::string &key, std::string &value)
{
    char *cursor = line;
    char *k = getNextWordSet(&cursor, KEY_SEPARATORS);
    if (k == NULL)
        return false;
    key = k;
    // The search starts again from the beginning of the line and takes the first equals sign, so a
    // value may contain more of them: NAME = a=b gives the value a=b.
    const char *eq = strchr(line, '=');
    value.clear();
    if (eq != NULL) {
        eq++;
        while (isspace((unsigned char)*eq))
            eq++;
        value = eq;
    }
    return true;
}

// Applies one line. Keys matched by prefix come first, then the queue keys that do not suit the
// mode, then the table. The checks on the runtime estimate follow a table lookup, whatever key was
// found.
void applyLine(Ctx &c, const std::string &key, const std::string &value, bool *percDone)
{
    struct submit *rec = c.rec;
    const char *k = key.c_str(), *v = value.c_str();
    // Any key that begins with this text goes to processXFReq, which also gets the full key.
    if (startsWith_(k, "ZUK_SUB_OTHER_FILES")) {
        processXFReq(k, v, rec);
        return;
    }
    if (startsWith_(k, "ZUK_SUB_EXTSCHED_PARAM")) {
        const char *p = v;
        while (*p == ' ' || *p == '\t')
            p++;
        // A value that does not begin with a quote is taken as it stands, leading blanks included.
        const char *text = *p != '"' ? v : extractStringValue(v);
        if (text == NULL) {
            warnBadValue(v, SUB_FILE, k);
            return;
        }
        char *copy = strdup(text);
        if (copy == NULL)
            return;
        if (c.mode & MERVOT_MODE_FREE)
            free(rec->extsched);
        rec->extsched = copy;
        rec->options2 |= SUB2_EXTSCHED;
        return;
    }
    // Both queue keys set the same field, so each mode accepts only its own and reports the other
    // as a bad name.
    if ((c.mode & MERVOT_MODE_SWITCH) && startsWith_(k, "ZUK_SUB_QUEUE")) {
        badName(k, SWITCH_FILE);
        return;
    }
    if (!(c.mode & MERVOT_MODE_SWITCH) && startsWith_(k, "ZUK_SWITCH_QUEUE")) {
        badName(k, SUB_FILE);
        return;
    }
    const ModRow *row = modRows;
    for (; row->key != NULL && strcmp(row->key, k) != 0; row++)
        ;
    if (row->key != NULL)
        applyRow(c, *row, v);
    if (rec->options3 & SUB3_RUNTIME_ESTIMATION)
        rec->options2 |= 0x800;
    // The percentage is moved into the top byte: 50 becomes 838860800. The flag makes this happen
    // once per file, since the test runs again after later lines and a second shift would destroy
    // the value. The largest percentage, 100, still fits an int.
    if (!*percDone && (rec->options3 & SUB3_RUNTIME_ESTIMATION_PERC)) {
        *percDone = true;
        if (rec->runtimeEstimation >= 1 && rec->runtimeEstimation <= 100) {
            rec->runtimeEstimation <<= 24;
        } else {
            zo_syslog(LOG_WARNING,
                      "%s: Value(%d) read from $ZUK_SUB_MODIFY_FILE for parameter %s must be greater than 0 and "
                      "less than or equal to 100. The setting will be ignored.",
                      LABEL, rec->runtimeEstimation, "ZUK_SUB3_RUNTIME_ESTIMATION_PERC");
            // A percentage out of range withdraws the whole estimate, both option bits and the
            // value.
            rec->options3 &= ~(SUB3_RUNTIME_ESTIMATION_PERC | SUB3_RUNTIME_ESTIMATION);
            rec->runtimeEstimation = -1;
        }
    }
    if (row->key == NULL)
        badName(k, (c.mode & MERVOT_MODE_SWITCH) ? SWITCH_FILE : SUB_FILE);
}

} // namespace

// Returns the extension id for a fourth-word option bit, or -1 when the bit has none.
int translateEnvToJDataFlag(int bit)
{
    static const struct {
        int bit;
        int key;
    } map[] = {{SUB4_GD_TEMPLATE, 1007},
               {SUB4_FREQUENCY, 1012},
               {SUB4_ENERGY_POLICY_DATA, 1015},
               {SUB4_ENERGY_POLICY, 1016},
               {SUB4_COLLECT_ENERGY_USAGE, 1028},
               {SUB4_PEND_TIME_LIMIT, 1030},
               {SUB4_ELIGIBLE_PEND_TIME_LIMIT, 1031},
               {SUB4_GPU_REQ, 1036},
               {SUB4_STAGE, 1063}};
    for (const auto &m : map)
        if (m.bit == bit)
            return m.key;
    return -1;
}

// Applies the modify file line by line, so for a repeated key the later line usually decides. The
// file is removed afterwards, which means that its answers can be applied only once.
void mervotModifyJobOption(struct submit *rec, int mode)
{
    if (rec == NULL)
        return;
    const char *path = modifyFilePath_();
    if (FILE *fp = openHookFile_(path)) {
        Ctx c = {rec, mode, NULL};
        bool percDone = false;
        int lineNum = 0;
        for (char *line; (line = getNextLineC_(fp, &lineNum, 1)) != NULL;) {
            std::string key, value;
            if (splitLine(line, key, value))
                applyLine(c, key, value, &percDone);
        }
        fclose(fp);
        // Done after the last line, so the order of the two counts in the file does not matter: a
        // count of 8 with a maximum of 4 ends with a maximum of 8.
        if (rec->maxNumProcessors < rec->numProcessors)
            rec->maxNumProcessors = rec->numProcessors;
    }
    // Runs even if the file could not be opened. An empty path means there is no file to remove.
    if (path[0] != '\0')
        unlink(path);
    compactXFReq(rec);
}

// links must stay the first member, because freeEnvEntry casts the list entry back to this type.
struct envEntry {
    listEntry links;
    char *name;
};

// Sets each variable of the file in this process and then deletes the file. With a list, the names
// are kept so that clearMervotEnvs can unset them later. The list pointer is overwritten at the
// start, so an earlier list must be cleared before the call.
void mervotModifyEnv(listHeader **list, struct submit *rec)
{
    if (list != NULL)
        *list = listCreate("mervot envs");
    const char *path = modifyEnvFilePath_();
    FILE *fp = openHookFile_(path);
    if (fp == NULL) {
        if (path[0] != '\0')
            unlink(path);
        return;
    }
    int lineNum = 0;
    for (char *line; (line = getNextLineC_(fp, &lineNum, 1)) != NULL;) {
        char *cursor = line;
        char *k = getNextWordSet(&cursor, KEY_SEPARATORS);
        if (k == NULL)
            continue;
        std::string key = k;
        char *eq = strchr(line, '=');
        std::string value;
        if (eq != NULL) {
            char *vc = eq + 1;
            const char *v = getNextValueQ_(&vc, '"', '"');
            // A key without a value still sets its variable, to an empty string.
            value = v != NULL ? v : "";
        }
        if (rec != NULL) {
            // These variables are also stored in the submission under the given extension ids,
            // besides being set in the environment.
            static const struct {
                const char *name;
                int id;
            } kept[] = {{"ZUK_CONTAINER_IMAGE", 1083}, {"ZUK_DOCKER_IMAGE_AFFINITY", 1091}, {"ZUK_JOBAFF_REQ", 1104}};
            for (const auto &e : kept)
                if (key == e.name)
                    add_pair2submit_ext(&rec->submitExt, e.id, value.c_str());
        }
        putEnv(key.c_str(), value.c_str());
        if (list != NULL && *list != NULL) {
            struct envEntry *e = (struct envEntry *)calloc(1, sizeof(*e));
            // The variable is already set at this point, so a failure here costs only the record
            // of its name. The message leaves out the value.
            if (e == NULL || (e->name = strdup(key.c_str())) == NULL) {
                free(e);
                zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "mervotModifyEnv()", "malloc");
                continue;
            }
            listInsertEntryAtBack(*list, &e->links);
        }
    }
    fclose(fp);
    unlink(path);
}

static void freeEnvEntry(listEntry *e)
{
    struct envEntry *entry = (struct envEntry *)e;
    // The name is needed for this call, so it must come before the name is freed.
    unsetenv(entry->name);
    free(entry->name);
    free(entry);
}

// Frees the saved names and, when a list is given, unsets its variables and frees it too. Both
// pointers end as NULL, so a repeated call does nothing.
void clearMervotEnvs(listHeader **list)
{
    if (savedMervotEnvs != NULL) {
        for (char **p = savedMervotEnvs; *p != NULL; p++)
            free(*p);
        free(savedMervotEnvs);
        savedMervotEnvs = NULL;
    }
    if (list != NULL && *list != NULL) {
        listDestroy(*list, freeEnvEntry);
        *list = NULL;
    }
}

// Collects the variable names for later use and leaves the file in place. It must run before
// mervotModifyEnv, which deletes the file, and after any earlier names are cleared, because the
// array pointer is overwritten. Having no file counts as success.
int saveMervotEnvContent(void)
{
    const char *path = modifyEnvFilePath_();
    if (path[0] == '\0' || access(path, F_OK) != 0)
        return 0;
    int capacity = 50, count = 0;
    // The extra slot and the zeroed memory keep the array ended by NULL at every moment, even if
    // reading stops halfway.
    savedMervotEnvs = (char **)calloc((size_t)capacity + 1, sizeof(char *));
    if (savedMervotEnvs == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    FILE *fp = openHookFile_(path);
    if (fp == NULL) {
        clearMervotEnvs(NULL);
        return -1;
    }
    int lineNum = 0, rc = 0;
    for (char *line; rc == 0 && (line = getNextLineC_(fp, &lineNum, 1)) != NULL;) {
        char *cursor = line;
        char *k = getNextWordSet(&cursor, KEY_SEPARATORS);
        if (k == NULL)
            continue;
        if (count == capacity) {
            // Doubles the room, from 50 names to 100 at first. A fresh calloc is used and not
            // realloc, so that the unused slots are NULL.
            char **grown = (char **)calloc((size_t)capacity * 2 + 1, sizeof(char *));
            if (grown == NULL) {
                rc = -1;
                break;
            }
            memcpy(grown, savedMervotEnvs, (size_t)count * sizeof(char *));
            free(savedMervotEnvs);
            savedMervotEnvs = grown;
            capacity *= 2;
        }
        // If the copy fails, the slot holds NULL and ends the array, so clearMervotEnvs can still
        // walk it.
        if ((savedMervotEnvs[count] = strdup(k)) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            rc = -1;
            break;
        }
        count++;
    }
    fclose(fp);
    // No partial list is left behind: either each name is saved or the array is gone.
    if (rc != 0)
        clearMervotEnvs(NULL);
    return rc;
}

// Applies both answers to a new submission. No list is passed, so the variables stay set, and both
// files are gone afterwards. A caller that needs the names must call saveMervotEnvContent first.
void modifyJobInformation(struct submit *rec)
{
    mervotModifyJobOption(rec, MERVOT_MODE_SUBMIT);
    mervotModifyEnv(NULL, rec);
}
