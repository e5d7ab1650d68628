// The submission option setter: one loop over the option scanner turning
// the words of a submission, modification or restart command line (or of
// the option lines of a job script) into settings of a submit record. Plain
// text and flag options come from one table; structured arguments go to
// their grammars. Masks protect what the caller already set; in
// modification mode every resettable option has its reset form.
#include "zuk.setoption.h"

#include <ctype.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "lib.misc.h"

#define BAD_ARGS "ZUK_BAD_MIRTARGS"
#define HOSTFILE_PATH_MAX 4095
// tasksGiven treats this value, the next one and 0 alike, as a record without a task count, so a
// host file is still accepted beside them.
#define TASKS_UNSET 2147483647
#define TASKS_DEFAULT 2147483646

// hOptFile sets this to 1 together with optionFileName. No function here sets it back to 0, so the
// value outlives the call that raised it.
int optionFlag = 0;
char optionFileName[ZUK_OPTFILE_NAME_MAX + 1] = "";
// hPack stores the argument pointer itself, not a copy, so the option word has to live as long as
// this is read.
char *pFile = NULL;
// When nonzero, both spooling options, -Zs and -is, fail with spoolOffMsg before they touch the
// record, their reset forms included.
int disableSpoolDir = 0;
// This array and the count below form one heap-owned pair. prepareAlternatives frees and recreates
// both at the start of each setOption_ call, so no pointer into them may be kept from one call to
// the next.
char **usageAlternatives = NULL;
int *usageAlternativeCount = NULL;

// The vector of the current call, for the help printer.
static int callArgc = 0;
// Borrowed from the caller and overwritten by each call of setOption_. Together with the other
// globals it means two calls must not run at the same time.
static char **callArgv = NULL;

const char resetMsg[] = "You cannot modify and reset at the same time";
// The option name fills the %s without its dash. applyOption prints this when a row has notInPack
// set and packMode is on.
static const char packMsg[] = "Option -%s is not supported in -pack job submission file";
static const char hostFileMsg[] = "You cannot specify a candidate host list (-m option) or number of tasks for a job "
                                  "(-n option) with a user-specified host file (-hostfile option)";
static const char extHostFileMsg[] =
    "Cannot specify external scheduling options (-ext[sched]) with a user-specified host file (-hostfile option)";
static const char spoolOffMsg[] = "The SPOOL_DIR Feature is disabled";

// Sends a message to one of two places. A caller that supplies *msg must give it at least
// ZUK_OPT_MSG_LEN bytes, and each new message overwrites the last one there. Without a buffer the
// text goes to stderr.
void vmsgOut(char **msg, const char *fmt, va_list ap)
{
    if (msg != NULL && *msg != NULL) {
        vsnprintf(*msg, ZUK_OPT_MSG_LEN, fmt, ap);
        return;
    }
    // The text is formatted first and written afterwards because its last character decides about
    // the newline. Anything beyond ZUK_OPT_MSG_LEN - 1 characters is cut, and vsnprintf still ends
    // the text with a NUL, so strlen stays inside the buffer.
    char buf[ZUK_OPT_MSG_LEN];
    vsnprintf(buf, sizeof(buf), fmt, ap);
    size_t n = strlen(buf);
    fputs(buf, stderr);
    // The test for n == 0 comes first because an empty text has no last character to look at. A
    // message that already ends in a newline gets no second one, while the text in a caller's
    // buffer is left without an added newline.
    if (n == 0 || buf[n - 1] != '\n')
        fputc('\n', stderr);
}

// For code that holds the message pointer but no optCall. It follows the same rules as optMsg,
// since both end in vmsgOut.
void msgOut(char **msg, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vmsgOut(msg, fmt, ap);
    va_end(ap);
}

// Unlike msgOut it adds no newline on stderr and reads no format, so a percent sign in the text is
// printed as it stands. With a caller's buffer it replaces the message already there, while on
// stderr it follows it.
void msgOutBare(char **msg, const char *text)
{
    if (msg != NULL && *msg != NULL)
        snprintf(*msg, ZUK_OPT_MSG_LEN, "%s", text);
    else
        fputs(text, stderr);
}

// The usual way for a handler to report a failure. It only writes the text, so the handler still
// has to return -1 itself to stop the option loop.
void optMsg(struct optCall *c, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vmsgOut(c->msg, fmt, ap);
    va_end(ap);
}

// One matching bit is enough when several are passed. The word indexes mask[0] to mask[5], so a
// row whose word is -1 must not get here; the rows of optTable that are marked masked have a real
// word.
bool maskAllows(const struct optCall *c, int word, unsigned int bit)
{
    return ((unsigned int)c->mask[word] & bit) != 0;
}

// The reset rule for options whose setting covers two bits, such as -k and -gd_livemigvm. It
// returns 1 when the reset is recorded, 0 when the caller should go on and apply the option, and
// -1 when setting and reset meet. delBit may hold both bits, so one reset deletes the pair.
int resetRule(struct optCall *c, const char *name, const char *base, bool present, int *delWord, int delBit)
{
    if (!c->modify)
        return 0;
    // Every name other than the base counts as the reset form here: with base "k", "kn" is a
    // reset. Callers must therefore pass only names that selectRow matched to this very row.
    if (strcmp(name, base) != 0) {
        if (present) {
            optMsg(c, "%s", resetMsg);
            return -1;
        }
        *delWord |= delBit;
        return 1;
    }
    // This is the opposite order, a setting after its reset. Both orders have to fail, otherwise
    // the record would ask for a new value and its deletion at once.
    if (*delWord & delBit) {
        optMsg(c, "%s", resetMsg);
        return -1;
    }
    return 0;
}

// Gives callers a -1 they can return directly, so a refused command line ends the option loop like
// any other failure.
int optBadArgs(struct optCall *c)
{
    // The first slot carries the option bits themselves, widened to pointer size, and not an
    // address, so whoever receives the array must read it as an integer. The second slot is the
    // caller's message pointer.
    void *arg[2] = {(void *)(intptr_t)c->req->options, (void *)c->msg};
    zuk_throw(BAD_ARGS, arg);
    return -1;
}

// Row kinds.
enum { K_TEXT, K_FLAG, K_SLOT, K_EXT5, K_SPECIAL };

// Words 0..3 are options..options4; 4 and 5 the fifth and sixth words kept
// in submitExt.
struct optRow;
// A return of 0 lets the option loop go on, anything else ends setOption_ with that value. The
// name is the form that was typed, which lets one handler serve several spellings, and arg may be
// NULL unless the row is marked early.
typedef int (*optHandler)(struct optCall *c, const struct optRow *row, const char *name, char *arg);

// One row describes one option name. For rows without a special handler, applyOption does the
// whole work from these fields; for the others many fields take effect only as far as the handler
// or prelude reads them.
struct optRow {
    const char *name;
    int kind;
    size_t field;        // K_TEXT: offset of the text field; K_SLOT: limit slot
    int word;            // option word of the bit, -1 none
    unsigned int bit;
    // applyOption tests this itself only for rows without a handler. A special row is masked
    // through prelude or by a maskAllows call of its own, so setting this on a new special row is
    // not enough by itself.
    bool masked;         // the option is applied only when its mask allows the bit
    // Allows the reset spelling, the name with an n appended. selectRow and isResetName both rely
    // on it, so without it "-Kn" does not reach the row of "-K".
    bool resettable;
    // Bits added to options2 when the option is applied, M_OLD, M_NEW or 0 for none. Rows without
    // a handler get them after the mask and the reset rule have let the option pass.
    int mark;
    size_t limit;        // K_TEXT: refused from this length on (0: none)
    const char *tooLong; // message for a refused length
    // When this is set applyOption hands over to it and never reaches its switch on kind, so for
    // such a row the kind has no effect.
    optHandler special;
    bool notInPack;
    int key;             // K_EXT5: submitExt key of the value
    // The handler of an early row can count on a non-NULL argument, on a mask that allows the
    // option and on a reset that is already dealt with. Clearing this would let NULL reach
    // handlers such as hOutErr, which take strlen of the argument at once.
    bool early;          // special row: mask, reset rule and mark applied first
};

// The offset becomes a field pointer again through submitTextField_, which only applyOptText
// calls. The special handlers here name their record field directly, and in K_SLOT rows the same
// column holds a slot number instead.
#define FIELD(f) offsetof(struct submit, f)
#define M_OLD SUB2_MARK_OLD
#define M_NEW SUB2_MARK_NEW

// The handlers are declared ahead because optTable takes their addresses, while their bodies come
// after the table and the helpers they share.
static int hSlot(struct optCall *, const struct optRow *, const char *, char *);
static int hTime(struct optCall *, const struct optRow *, const char *, char *);
static int hTasks(struct optCall *, const struct optRow *, const char *, char *);
static int hGroup(struct optCall *, const struct optRow *, const char *, char *);
static int hHold(struct optCall *, const struct optRow *, const char *, char *);
static int hInteractive(struct optCall *, const struct optRow *, const char *, char *);
static int hBlock(struct optCall *, const struct optRow *, const char *, char *);
static int hNotify(struct optCall *, const struct optRow *, const char *, char *);
static int hOptFile(struct optCall *, const struct optRow *, const char *, char *);
static int hProject(struct optCall *, const struct optRow *, const char *, char *);
static int hResReq(struct optCall *, const struct optRow *, const char *, char *);
static int hVersion(struct optCall *, const struct optRow *, const char *, char *);
static int hEstimate(struct optCall *, const struct optRow *, const char *, char *);
static int hExcept(struct optCall *, const struct optRow *, const char *, char *);
static int hX11(struct optCall *, const struct optRow *, const char *, char *);
static int hModCmd(struct optCall *, const struct optRow *, const char *, char *);
static int hModSpool(struct optCall *, const struct optRow *, const char *, char *);
static int hMervot(struct optCall *, const struct optRow *, const char *, char *);
static int hClusters(struct optCall *, const struct optRow *, const char *, char *);
static int hKeyOnce(struct optCall *, const struct optRow *, const char *, char *);
static int hData(struct optCall *, const struct optRow *, const char *, char *);
static int hDataGrp(struct optCall *, const struct optRow *, const char *, char *);
static int hGdChkpnt(struct optCall *, const struct optRow *, const char *, char *);
static int hGdLiveMig(struct optCall *, const struct optRow *, const char *, char *);
static int hGdMtype(struct optCall *, const struct optRow *, const char *, char *);
static int hGdTmpl(struct optCall *, const struct optRow *, const char *, char *);
static int hOutErr(struct optCall *, const struct optRow *, const char *, char *);
static int hExt(struct optCall *, const struct optRow *, const char *, char *);
static int hFreq(struct optCall *, const struct optRow *, const char *, char *);
static int hJobGroup(struct optCall *, const struct optRow *, const char *, char *);
static int hGpu(struct optCall *, const struct optRow *, const char *, char *);
static int hHelp(struct optCall *, const struct optRow *, const char *, char *);
static int hHostFile(struct optCall *, const struct optRow *, const char *, char *);
static int hInFile(struct optCall *, const struct optRow *, const char *, char *);
static int hJobAff(struct optCall *, const struct optRow *, const char *, char *);
static int hJsdl(struct optCall *, const struct optRow *, const char *, char *);
static int hChkpnt(struct optCall *, const struct optRow *, const char *, char *);
static int hHosts(struct optCall *, const struct optRow *, const char *, char *);
static int hMig(struct optCall *, const struct optRow *, const char *, char *);
static int hNetwork(struct optCall *, const struct optRow *, const char *, char *);
static int hNNodes(struct optCall *, const struct optRow *, const char *, char *);
static int hPack(struct optCall *, const struct optRow *, const char *, char *);
static int hPend(struct optCall *, const struct optRow *, const char *, char *);
static int hRerun(struct optCall *, const struct optRow *, const char *, char *);
static int hSignal(struct optCall *, const struct optRow *, const char *, char *);
static int hPriority(struct optCall *, const struct optRow *, const char *, char *);
static int hStage(struct optCall *, const struct optRow *, const char *, char *);
static int hOrphan(struct optCall *, const struct optRow *, const char *, char *);
static int hDepend(struct optCall *, const struct optRow *, const char *, char *);
static int hWarnAction(struct optCall *, const struct optRow *, const char *, char *);
static int hWarnTime(struct optCall *, const struct optRow *, const char *, char *);
static int hFiles(struct optCall *, const struct optRow *, const char *, char *);
static int hKey(struct optCall *, const struct optRow *, const char *, char *);

// name kind field word bit masked resettable mark limit tooLong special notInPack key
static const struct optRow optTable[] = {
    {"B", K_FLAG, 0, 0, SUB_NOTIFY_BEGIN, false, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"C", K_SLOT, 4, -1, 0, false, true, M_OLD, 0, NULL, hSlot, false, 0, false},
    {"D", K_SLOT, 2, -1, 0, false, true, M_OLD, 0, NULL, hSlot, false, 0, false},
    {"E", K_TEXT, FIELD(preExecCmd), 0, SUB_PRE_EXEC, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"Ep", K_TEXT, FIELD(postExecCmd), 2, SUB3_POST_EXEC, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"F", K_SLOT, 1, -1, 0, false, true, M_OLD, 0, NULL, hSlot, false, 0, false},
    {"G", K_SPECIAL, 0, 0, SUB_USER_GROUP, true, true, M_OLD, 0, NULL, hGroup, false, 0, true},
    {"H", K_SPECIAL, 0, 1, SUB2_HOLD, false, true, 0, 0, NULL, hHold, false, 0, false},
    {"I", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hInteractive, true, 0, false},
    {"Ip", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hInteractive, true, 0, false},
    {"Is", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hInteractive, true, 0, false},
    {"IS", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hInteractive, true, 0, false},
    {"ISp", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hInteractive, true, 0, false},
    {"ISs", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hInteractive, true, 0, false},
    {"IX", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hInteractive, true, 0, false},
    {"J", K_TEXT, FIELD(jobName), 0, SUB_JOB_NAME, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"Jd", K_TEXT, FIELD(jobDescription), 2, SUB3_JOB_DESCRIPTION, true, true, M_NEW, 0, NULL, NULL, false, 0, false},
    {"K", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hBlock, true, 0, false},
    {"L", K_TEXT, FIELD(loginShell), 0, SUB_LOGIN_SHELL, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"Lp", K_TEXT, FIELD(licenseProject), 1, SUB2_LICENSE_PROJECT, false, true, M_OLD, 2048,
     "%s: licenseProject is too long", NULL, false, 0, false},
    {"M", K_SLOT, 5, -1, 0, false, true, M_NEW, 0, NULL, hSlot, false, 0, false},
    {"N", K_SPECIAL, 0, 0, SUB_NOTIFY_END, false, true, M_OLD, 0, NULL, hNotify, false, 0, false},
    {"Ne", K_SPECIAL, 0, -1, 0, false, false, M_OLD, 0, NULL, hNotify, false, 0, false},
    {"O", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hOptFile, false, 0, false},
    {"P", K_SPECIAL, FIELD(projectName), 0, SUB_PROJECT_NAME, true, true, M_OLD, 0, NULL, hProject, false, 0, false},
    {"Q", K_TEXT, FIELD(requeueEValues), 2, SUB3_JOB_REQUEUE, true, true, M_OLD, 512,
     "%s: Requeue exit values are too long", NULL, false, 0, false},
    {"R", K_SPECIAL, 0, 0, SUB_RES_REQ, true, true, 0, 0, NULL, hResReq, false, 0, false},
    {"S", K_SLOT, 3, -1, 0, false, true, M_OLD, 0, NULL, hSlot, false, 0, false},
    {"T", K_SLOT, 11, -1, 0, false, true, M_OLD, 0, NULL, hSlot, false, 0, false},
    {"U", K_TEXT, FIELD(rsvId), 1, SUB2_USE_RSV, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"V", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hVersion, true, 0, false},
    {"W", K_SLOT, 9, -1, 0, false, true, M_NEW, 0, NULL, hSlot, false, 0, false},
    {"We", K_SPECIAL, 0, 2, SUB3_RUNTIME_ESTIMATION, true, true, M_NEW, 0, NULL, hEstimate, false, 0, false},
    {"We+", K_SPECIAL, 0, 2, SUB3_RUNTIME_ESTIMATION, true, false, M_NEW, 0, NULL, hEstimate, false, 0, false},
    {"Wep", K_SPECIAL, 0, 2, SUB3_RUNTIME_ESTIMATION, true, false, M_NEW, 0, NULL, hEstimate, false, 0, false},
    {"X", K_SPECIAL, 0, 0, SUB_EXCEPTION, true, true, M_OLD, 0, NULL, hExcept, false, 0, true},
    {"XF", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hX11, true, 0, false},
    {"Z", K_SPECIAL, 0, -1, 0, false, false, M_OLD, 0, NULL, hModCmd, false, 0, false},
    {"Zs", K_SPECIAL, 0, 1, SUB2_JOB_CMD_SPOOL, true, true, M_OLD, 0, NULL, hModSpool, false, 0, false},
    {"a", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hMervot, false, 0, false},
    {"alloc_flags", K_EXT5, 0, 4, 0x20, true, true, M_OLD, 0, NULL, NULL, false, SUBMIT_EXT_ALLOC_FLAGS, false},
    {"app", K_TEXT, FIELD(app), 2, SUB3_APP, true, true, M_OLD, 61, "%s: Application profile name too long", NULL,
     false, 0, false},
    {"aps", K_TEXT, FIELD(apsValue), 2, SUB3_ABSOLUTE_PRIORITY, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"ar", K_FLAG, 0, 2, SUB3_AUTO_RESIZABLE, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"b", K_SPECIAL, 0, -1, 0, false, true, M_OLD, 0, NULL, hTime, false, 0, false},
    {"c", K_SLOT, 0, -1, 0, false, true, M_NEW, 0, NULL, hSlot, false, 0, false},
    {"clusters", K_SPECIAL, 0, 3, SUB4_CLUSTERS, true, true, 0, 0, NULL, hClusters, false, 0, true},
    {"cn_cu", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hKeyOnce, false, SUBMIT_EXT_CN_CU, false},
    {"cn_mem", K_EXT5, 0, 4, 0x4, true, true, M_OLD, 0, NULL, NULL, false, SUBMIT_EXT_CN_MEM, false},
    {"core_isolation", K_EXT5, 0, 4, 0x2, true, true, M_OLD, 0, NULL, NULL, false, SUBMIT_EXT_CORE_ISOLATION, false},
    {"ruv", K_EXT5, 0, 4, 0x1, true, false, 0, 0, NULL, NULL, false, SUBMIT_EXT_RUV, false},
    {"cwd", K_TEXT, FIELD(cwd), 2, SUB3_CWD, true, true, M_OLD, 4095, "%s: current working directory name too long",
     NULL, false, 0, false},
    {"data", K_SPECIAL, 0, 3, SUB4_DATA_REQ, true, true, M_OLD, 0, NULL, hData, false, 0, true},
    {"datachk", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hKey, false, SUBMIT_EXT_DATACHK, false},
    {"datagrp", K_SPECIAL, 0, 3, SUB4_DATA_USER_GROUP, true, true, M_OLD, 0, NULL, hDataGrp, false, 0, true},
    {"gd_chkpntvm", K_SPECIAL, 0, 3, SUB4_GD_CHKPNT_VM, true, false, M_OLD, 0, NULL, hGdChkpnt, false,
     SUBMIT_EXT_GD_CHKPNT, true},
    {"gd_livemigvm", K_SPECIAL, 0, 3, SUB4_GD_MIGRATABLE | SUB4_GD_NOT_MIGRATABLE, true, true, M_OLD, 0, NULL,
     hGdLiveMig, false, 0, false},
    {"gd_mtype", K_SPECIAL, 0, -1, 0, false, false, M_OLD, 0, NULL, hGdMtype, false, 0, false},
    {"gd_tmpl", K_SPECIAL, 0, 3, SUB4_GD_TEMPLATE, false, true, M_OLD, 0, NULL, hGdTmpl, false, 0, false},
    {"gd_vmaction", K_TEXT, FIELD(gdVmActions), 3, SUB4_GD_PREEMPTACTION_VM, true, true, M_OLD, 0, NULL, NULL, false,
     0, false},
    {"e", K_SPECIAL, FIELD(errFile), 0, SUB_ERR_FILE, true, true, M_NEW, 0, NULL, hOutErr, false, 0, true},
    {"eo", K_SPECIAL, FIELD(errFile), 0, SUB_ERR_FILE, true, false, M_NEW, 0, NULL, hOutErr, false, 0, true},
    {"env", K_TEXT, FIELD(subEnvVars), 3, SUB4_SUB_ENV_VARS, true, false, 0, 4095, "Invalid syntax for option -env",
     NULL, false, 0, false},
    {"eptl", K_SPECIAL, 0, 3, SUB4_ELIGIBLE_PEND_TIME_LIMIT, true, true, M_OLD, 0, NULL, hPend, false, 0, true},
    {"ext", K_SPECIAL, 0, -1, 0, false, false, M_NEW, 0, NULL, hExt, false, 0, false},
    {"f", K_SPECIAL, 0, 0, SUB_OTHER_FILES, true, true, M_OLD, 0, NULL, hFiles, false, 0, false},
    {"fid", K_TEXT, FIELD(flow_id), -1, 0, false, false, 0, 0, NULL, NULL, false, 0, false},
    {"freq", K_SPECIAL, 0, 3, SUB4_FREQUENCY, true, true, M_OLD, 0, NULL, hFreq, false, 0, true},
    {"g", K_SPECIAL, FIELD(jobGroup), 1, SUB2_JOB_GROUP, true, true, 0, 0, NULL, hJobGroup, false, 0, true},
    {"gpu", K_SPECIAL, 0, 3, SUB4_GPU_REQ, false, true, M_OLD, 0, NULL, hGpu, false, 0, false},
    {"help", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hHelp, true, 0, false},
    {"hl", K_FLAG, 0, 3, SUB4_MEM_SWAP_HOST_LIMIT, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"hostfile", K_SPECIAL, FIELD(hostFile), 3, SUB4_HOST_FILE, true, true, M_OLD, 0, NULL, hHostFile, false, 0, false},
    {"i", K_SPECIAL, FIELD(inFile), 0, SUB_IN_FILE, true, true, M_OLD, 0, NULL, hInFile, false, 0, false},
    {"is", K_SPECIAL, FIELD(inFile), 1, SUB2_IN_FILE_SPOOL, true, true, M_OLD, 0, NULL, hInFile, false, 0, false},
    {"jobaff", K_SPECIAL, 0, 5, 0x10, false, true, M_OLD, 0, NULL, hJobAff, false, SUBMIT_EXT_JOBAFF, false},
    {"jsdl", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hJsdl, true, 0, false},
    {"jsdl_strict", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hJsdl, true, 0, false},
    {"kib", K_EXT5, 0, 4, 0x8, true, true, M_OLD, 0, NULL, NULL, false, SUBMIT_EXT_KIB, false},
    {"k", K_SPECIAL, 0, 0, SUB_CHKPNT_DIR, false, true, M_OLD, 0, NULL, hChkpnt, false, 0, false},
    {"k8s", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hKey, false, SUBMIT_EXT_K8S, false},
    {"ln_mem", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hKeyOnce, false, SUBMIT_EXT_LN_MEM, false},
    {"ln_slots", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hKeyOnce, false, SUBMIT_EXT_LN_SLOTS, false},
    {"m", K_SPECIAL, 0, 0, SUB_HOST, true, true, M_OLD, 0, NULL, hHosts, false, 0, true},
    {"mig", K_SPECIAL, 0, 2, SUB3_MIG, true, true, M_OLD, 0, NULL, hMig, false, 0, true},
    {"n", K_SPECIAL, 0, -1, 0, false, true, M_OLD, 0, NULL, hTasks, false, 0, false},
    {"network", K_SPECIAL, FIELD(networkReq), 3, SUB4_NETWORK, true, true, M_OLD, 0, NULL, hNetwork, false, 0, true},
    {"nnodes", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hNNodes, false, SUBMIT_EXT_NNODES, false},
    {"notify", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hNotify, false, 0, false},
    {"notifyn", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hNotify, false, 0, false},
    {"o", K_SPECIAL, FIELD(outFile), 0, SUB_OUT_FILE, true, true, M_NEW, 0, NULL, hOutErr, false, 0, true},
    {"oo", K_SPECIAL, FIELD(outFile), 0, SUB_OUT_FILE, true, false, M_NEW, 0, NULL, hOutErr, false, 0, true},
    {"outdir", K_TEXT, FIELD(outdir), 3, SUB4_OUTDIR, true, true, M_OLD, 4095, "%s: output directory name too long",
     NULL, false, 0, false},
    {"p", K_SLOT, 10, -1, 0, false, true, M_OLD, 0, NULL, hSlot, false, 0, false},
    {"pack", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hPack, true, 0, false},
    {"ptl", K_SPECIAL, 0, 3, SUB4_PEND_TIME_LIMIT, true, true, M_OLD, 0, NULL, hPend, false, 0, true},
    {"q", K_TEXT, FIELD(queue), 0, SUB_QUEUE, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"r", K_SPECIAL, 0, -1, 0, false, false, M_NEW, 0, NULL, hRerun, false, 0, false},
    {"rn", K_SPECIAL, 0, -1, 0, false, false, M_NEW, 0, NULL, hRerun, false, 0, false},
    {"rnc", K_TEXT, FIELD(notifyCmd), 2, SUB3_RESIZE_NOTIFY_CMD, true, true, M_NEW, 4096,
     "%s: Notification command is too long", NULL, false, 0, false},
    {"s", K_SPECIAL, 0, 0, SUB_WINDOW_SIG, true, true, M_OLD, 0, NULL, hSignal, false, 0, true},
    {"sla", K_TEXT, FIELD(sla), 1, SUB2_SLA, true, true, M_OLD, 60, "%s:  SLA name too long", NULL, false, 0, false},
    {"smt", K_EXT5, 0, 4, 0x80, true, true, M_OLD, 0, NULL, NULL, false, SUBMIT_EXT_SMT, false},
    {"sp", K_SPECIAL, 0, 1, SUB2_JOB_PRIORITY, true, true, M_OLD, 0, NULL, hPriority, false, 0, true},
    {"stage", K_SPECIAL, 0, 3, SUB4_STAGE, true, true, M_OLD, 0, NULL, hStage, false, SUBMIT_EXT_STAGE, true},
    {"step_cgroup", K_EXT5, 0, 4, 0x10, true, true, M_OLD, 0, NULL, NULL, false, SUBMIT_EXT_STEP_CGROUP, false},
    {"t", K_SPECIAL, 0, -1, 0, false, true, M_OLD, 0, NULL, hTime, false, 0, false},
    {"ti", K_SPECIAL, 0, 3, SUB4_ORPHAN_TERM_NO_WAIT, false, true, M_OLD, 0, NULL, hOrphan, false, 0, false},
    {"tty", K_FLAG, 0, 2, SUB3_INTERACTIVE_TTY, false, false, 0, 0, NULL, NULL, false, 0, false},
    {"u", K_TEXT, FIELD(mailUser), 0, SUB_MAIL_USER, true, true, M_OLD, 512, "%s: Mail destination name too long",
     NULL, false, 0, false},
    {"ul", K_FLAG, 0, 2, SUB3_USER_SHELL_LIMITS, true, true, M_OLD, 0, NULL, NULL, false, 0, false},
    {"user", K_SPECIAL, 0, -1, 0, false, false, 0, 0, NULL, hKey, false, SUBMIT_EXT_USER, false},
    {"v", K_SLOT, 8, -1, 0, false, true, M_NEW, 0, NULL, hSlot, false, 0, false},
    {"w", K_SPECIAL, FIELD(dependCond), 0, SUB_DEPEND_COND, true, true, M_OLD, 0, NULL, hDepend, false, 0, false},
    {"wa", K_SPECIAL, 0, 1, SUB2_WARNING_ACTION, false, true, M_NEW, 0, NULL, hWarnAction, false, 0, true},
    {"wt", K_SPECIAL, 0, 1, SUB2_WARNING_TIME_PERIOD, false, true, M_NEW, 0, NULL, hWarnTime, false, 0, true},
    {"x", K_FLAG, 0, 0, SUB_EXCLUSIVE, false, true, M_OLD, 0, NULL, NULL, false, 0, false},
};

// The comparison is exact and case matters, so "p" and "P" are different rows. Each name stands in
// the table once, which makes the order of the rows irrelevant.
static const struct optRow *findRow(const char *name)
{
    for (const auto &row : optTable)
        if (strcmp(row.name, name) == 0)
            return &row;
    return NULL;
}

// The row an option name selects: its exact row, the row of X for its
// reset form Xn, or the row of a family of names.
static const struct optRow *selectRow(const char *name, bool *isReset)
{
    *isReset = false;
    // The exact name goes first so that options which themselves end in n keep their own row:
    // "notifyn" and "rn" are found here and are not taken for resets of "notify" and "r".
    const struct optRow *row = findRow(name);
    if (row != NULL)
        return row;
    size_t len = strlen(name);
    // The length test keeps "-n" from becoming a reset of an empty name. For "Jdn" the base is
    // "Jd", whose row is resettable, so the result is that row with isReset true.
    if (len > 1 && name[len - 1] == 'n') {
        char base[64];
        if (len - 1 < sizeof(base)) {
            memcpy(base, name, len - 1);
            base[len - 1] = '\0';
            row = findRow(base);
            // A base that exists but has no reset form falls through to the families below. "XFn"
            // thus still ends at the XF row, while "Kn" finds nothing and is refused.
            if (row != NULL && row->resettable) {
                *isReset = true;
                return row;
            }
        }
    }
    // This must stand before the test for a plain X, which would otherwise take every XF spelling
    // into the -X row.
    if (strncmp(name, "XF", 2) == 0)
        return findRow("XF");
    if (name[0] == 'X') {
        *isReset = strcmp(name, "Xn") == 0;
        return findRow("X");
    }
    // Prefix families: longer spellings such as "extsched" share the row of "ext". The handlers
    // get the full name, so they can still tell the spellings apart.
    if (strncmp(name, "help", 4) == 0)
        return findRow("help");
    if (strncmp(name, "ext", 3) == 0)
        return findRow("ext");
    // An unknown N spelling is not refused here but handed on to hNotify, which passes the name to
    // optNotify for the decision.
    if (name[0] == 'N')
        return findRow("N");
    // Names such as "jobaff" were already found as exact rows. What is left over goes to hJsdl,
    // which stores a file only for its two exact names.
    if (name[0] == 'j')
        return findRow("jsdl");
    return NULL;
}

// Present: the option's bit set in its word (options5/options6 in submitExt).
static bool bitPresent(struct submit *r, int word, unsigned int bit)
{
    // Rows without a bit have no trace in the record, so they count as not given and can never
    // conflict with a reset.
    if (word < 0)
        return false;
    // The fifth and sixth words are not plain fields of the record but values kept in submitExt,
    // so they need their accessors. submitOptWord_ is used for words 0 to 3 only.
    if (word == 4)
        return (getvalue4options5(r->submitExt) & bit) != 0;
    if (word == 5)
        return (getvalue4key(r->submitExt, SUBMIT_EXT_OPTIONS6) & bit) != 0;
    return ((unsigned int)*submitOptWord_(r, word) & bit) != 0;
}

// A word of -1 is silently ignored. applyOptText depends on that for "fid", which stores a text
// but has no bit.
static void setOptBit(struct submit *r, int word, unsigned int bit)
{
    if (word == 4)
        setbit4options5(&r->submitExt, bit);
    else if (word == 5)
        setbit4key(&r->submitExt, bit, SUBMIT_EXT_OPTIONS6);
    else if (word >= 0)
        *submitOptWord_(r, word) |= (int)bit;
}

// The reset rule for a row whose delete bit lives in delOptions..4 (the
// same bit as the setting) or in options5/options6.
static int rowReset(struct optCall *c, const struct optRow *row, bool isReset)
{
    // Returns 1 when a reset was recorded, 0 when the option should be applied and -1 on a
    // conflict. Outside modification mode there is nothing to delete, so the rule is off and 0 is
    // returned even for a reset name.
    if (!c->modify || row->word < 0)
        return 0;
    struct submit *r = c->req;
    bool present = bitPresent(r, row->word, row->bit);
    // The last two words have no parallel delete word. Setting and deletion share one word under
    // different bits, so the delete bit has to be mapped from the setting bit before it can be
    // tested or set.
    if (row->word >= 4) {
        unsigned int del =
            row->word == 4 ? mapSub5_to_delSub5(row->bit) : (unsigned int)mapSub6_to_delSub6((int)row->bit);
        bool delSet = bitPresent(r, row->word, del);
        if (isReset) {
            if (present) {
                optMsg(c, "%s", resetMsg);
                return -1;
            }
            // Only the delete bit is written, the setting bit stays clear. A repeated reset is
            // harmless because only the setting bit counts as a conflict.
            setOptBit(r, row->word, del);
            return 1;
        }
        if (delSet) {
            optMsg(c, "%s", resetMsg);
            return -1;
        }
        return 0;
    }
    // For words 0 to 3 the deletion uses the same bit value in a separate word, so -qn sets
    // SUB_QUEUE in the delete word while -q sets it in the option word.
    int *del = submitDelWord_(r, row->word);
    if (isReset) {
        if (present) {
            optMsg(c, "%s", resetMsg);
            return -1;
        }
        *del |= (int)row->bit;
        return 1;
    }
    // The setting comes after its reset here, as in "-qn -q night", and is refused just like "-q
    // night -qn".
    if ((unsigned int)*del & row->bit) {
        optMsg(c, "%s", resetMsg);
        return -1;
    }
    return 0;
}

// Stores the argument pointer in the record without copying, so the command line or the script's
// option text must outlive the use of the record. A later use of the same option simply replaces
// the pointer.
static int applyOptText(struct optCall *c, const struct optRow *row, char *arg)
{
    struct submit *r = c->req;
    // For -Q the bit is set before the length check, so it is set even when the text is refused.
    // For the other text options a refused length leaves both the bit and the field as they were.
    bool bitFirst = strcmp(row->name, "Q") == 0;
    if (bitFirst)
        setOptBit(r, row->word, row->bit);
    // The limit is the first length that is refused, not the longest one allowed: with 61 for
    // "app", a name of 60 characters passes and one of 61 fails. A limit of 0 turns the check off.
    if (row->limit > 0 && strlen(arg) >= row->limit) {
        optMsgValue(c, row->tooLong, arg);
        return -1;
    }
    *submitTextField_(r, row->field) = arg;
    setOptBit(r, row->word, row->bit);
    return 0;
}

// The fifth-word options with a value under a submitExt key.
static int applyExt5(struct optCall *c, const struct optRow *row, char *arg)
{
    struct submit *r = c->req;
    const char *name = row->name;
    // Stays NULL unless a test fails; alloc_flags and ruv have no test and are stored as given.
    // core_isolation takes exactly one digit, so "6" passes while "7" and "06" fail. kib also
    // takes d, which the kib key of a RUV_REQ text refuses with 777.
    const char *bad = NULL;
    if (strcmp(name, "cn_mem") == 0 && !isint_(arg))
        bad = "the value must be a positive integer";
    else if (strcmp(name, "core_isolation") == 0 && !(arg[0] >= '0' && arg[0] <= '6' && arg[1] == '\0'))
        bad = "value must be 0|1|2|3|4|5|6";
    else if (strcmp(name, "kib") == 0 && !(strcasecmp(arg, "y") == 0 || strcasecmp(arg, "n") == 0 ||
                                           strcasecmp(arg, "d") == 0))
        bad = "value must be y, Y, n, N, d, or D";
    else if (strcmp(name, "step_cgroup") == 0 && !(strcasecmp(arg, "y") == 0 || strcasecmp(arg, "n") == 0))
        bad = "value must be y, Y, n, or N";
    else if (strcmp(name, "smt") == 0 && (!isint_(arg) || atoi(arg) < 0))
        bad = "This value must be a positive integer";
    // The check comes before anything is stored, so a refused value leaves neither a pair nor a
    // bit in the record.
    if (bad != NULL) {
        optMsg(c, "%s: %s", (std::string("-") + name).c_str(), bad);
        return -1;
    }
    // The number is written out again in its shortest form, so a value such as "004", once it has
    // passed the check, is stored as "4". The other options keep the text as typed.
    if (strcmp(name, "smt") == 0) {
        char buf[32];
        snprintf(buf, sizeof(buf), "%d", atoi(arg));
        add_pair2submit_ext(&r->submitExt, row->key, buf);
    } else
        add_pair2submit_ext(&r->submitExt, row->key, arg);
    // The bit is what rowReset later looks at, so a pair stored without it would escape the
    // conflict with the reset form.
    setOptBit(r, row->word, row->bit);
    return 0;
}

static int prelude(struct optCall *c, const struct optRow *row, const char *name);

// Takes one option from its name to the record: find the row, refuse it in a pack file, settle the
// reset form, then either hand over to the handler or apply mask, reset rule, mark and value in
// that order. An option the mask forbids is skipped and still returns 0.
static int applyOption(struct optCall *c, const char *name, char *arg)
{
    bool isReset = false;
    const struct optRow *row = selectRow(name, &isReset);
    if (row == NULL) {
        if (name[0] == 'I') {
            // An unknown interactive form is taken as -I before it is refused.
            c->interactive++;
            c->req->options |= SUB_INTERACTIVE;
        }
        return optBadArgs(c);
    }
    // This comes before any step that changes the record, so an option refused in a pack file
    // leaves no trace in it.
    if (packMode && row->notInPack) {
        optMsg(c, packMsg, name);
        return -1;
    }
    // Outside modification mode a reset form is the option itself; one
    // that needs an argument it did not get has nothing to set.
    if (isReset && !c->modify) {
        // Clearing the flag makes the rest of the function see the plain option: on a submission
        // "-xn" sets the same bit as "-x". A special handler still gets the typed name, for
        // example "Hn", so it has to test c->modify itself before it takes the name for a reset.
        isReset = false;
        // A submission with "-qn" and no text ends here with success and an unchanged record.
        // Flags go on because they need no argument, and special rows go on because their handler
        // decides.
        if (arg == NULL && row->kind != K_FLAG && row->special == NULL)
            return 0;
    }
    // A positive result of prelude means the option is finished, either masked out or recorded as
    // a reset, so it becomes 0 here and the handler is not called. A missing argument also ends
    // the option quietly, after its mark has been set.
    if (row->special != NULL && row->early) {
        int rc = prelude(c, row, isReset ? (std::string(row->name) + "n").c_str() : name);
        if (rc != 0 || arg == NULL)
            return rc < 0 ? -1 : 0;
    }
    if (row->special != NULL)
        return row->special(c, row, isReset ? (std::string(row->name) + "n").c_str() : name, arg);
    // A masked option is not an error: the caller has already set it and its value wins over the
    // one given here.
    if (row->masked && !maskAllows(c, row->word, row->bit))
        return 0;
    int rc = rowReset(c, row, isReset);
    // A recorded reset stops here, before the mark is added. Only an option that is really set
    // leaves its mark in options2 on this path.
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    if (row->mark)
        c->req->options2 |= row->mark;
    // Without an argument a text or fifth-word option leaves just its mark behind and neither its
    // bit nor its value is changed.
    switch (row->kind) {
    case K_FLAG:
        setOptBit(c->req, row->word, row->bit);
        return 0;
    case K_TEXT:
        return arg == NULL ? 0 : applyOptText(c, row, arg);
    case K_EXT5:
        return arg == NULL ? 0 : applyExt5(c, row, arg);
    default:
        return 0;
    }
}

// True only for the exact row name followed by a single n: for the row "Zs" that is "Zsn", not
// "Zs" or "Zsnn". It does not look at the mode, so callers combine it with c->modify.
static bool isResetName(const struct optRow *row, const char *name)
{
    size_t n = strlen(row->name);
    return row->resettable && strncmp(name, row->name, n) == 0 && strcmp(name + n, "n") == 0;
}

// Mask, reset rule and mark of a special row: 1 done, -1 failed, 0 apply.
static int prelude(struct optCall *c, const struct optRow *row, const char *name)
{
    // The 1 for a masked option is the same result as for a recorded reset, because to the caller
    // both mean that nothing is left to do.
    if (row->masked && !maskAllows(c, row->word, row->bit))
        return 1;
    // Rows with a word of -1 always get 0 from rowReset, so for them this step neither records nor
    // refuses anything.
    int rc = rowReset(c, row, c->modify && isResetName(row, name));
    if (rc != 0)
        return rc;
    if (row->mark)
        c->req->options2 |= row->mark;
    return 0;
}

// The limit slots and their reset forms (-2).
static bool slotPresent(const struct submit *r, int slot)
{
    int v = r->rLimits[slot];
    int64_t v64 = r->rLimits64[slot];
    // A value in either width counts as given. -2 is the reset mark written by hSlot and -1
    // likewise stands for no value, so neither of them conflicts with a reset.
    return (v != -1 && v != -2) || (v64 != -1 && v64 != -2);
}

// These rows have no option bit: the slot value itself shows whether the option was given or
// reset. That is why this handler keeps its own reset rule instead of calling rowReset, and why
// the mark is set even for a reset.
static int hSlot(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    struct submit *r = c->req;
    int slot = (int)row->field;
    if (row->mark)
        r->options2 |= row->mark;
    if (c->modify && isResetName(row, name)) {
        if (slotPresent(r, slot)) {
            optMsg(c, "%s", resetMsg);
            return -1;
        }
        // The reset is noted in the 32-bit slot alone, which is also the only one the check below
        // reads when a setting follows a reset.
        r->rLimits[slot] = -2;
        // Slot 5 belongs to -M, whose reset also has to reach a setting kept in submitExt, outside
        // the limit slots.
        if (slot == 5)
            disableJobHardMemoryLimit(&r->submitExt);
        return 0;
    }
    // Refuses a setting after its reset, for example "-Wn -W 10". The other order was caught above
    // through slotPresent.
    if (c->modify && r->rLimits[slot] == -2) {
        optMsg(c, "%s", resetMsg);
        return -1;
    }
    if (arg == NULL)
        return 0;
    // The first letter picks the grammar: T and p are counts, c and W are times, and the remaining
    // slot rows C, D, F, M, S and v are sizes. A new slot row falls into the size grammar unless
    // it is added here.
    switch (row->name[0]) {
    case 'T':
    case 'p':
        return optCountLimit(c, row->name, arg);
    case 'c':
    case 'W':
        return optTimeLimit(c, row->name, arg);
    default:
        return optSizeLimit(c, row->name, arg);
    }
}

// Serves -b and -t, whose field is also their state: 0 means not given, -2 means reset and any
// other value is a time. The row carries no option bit, so the reset rule is spelled out here.
static int hTime(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    int *field = row->name[0] == 'b' ? &c->req->beginTime : &c->req->termTime;
    c->req->options2 |= row->mark;
    if (c->modify && isResetName(row, name)) {
        // A field that is already -2 passes, so "-bn -bn" is accepted, while a real time before
        // the reset is refused.
        if (*field != 0 && *field != -2) {
            optMsg(c, "%s", resetMsg);
            return -1;
        }
        *field = -2;
        return 0;
    }
    // The check must precede optTime, which would otherwise put a time over the reset mark and
    // lose the request to delete.
    if (c->modify && *field == -2) {
        optMsg(c, "%s", resetMsg);
        return -1;
    }
    return arg == NULL ? 0 : optTime(c, row->name, arg);
}

static int hTasks(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    c->req->options2 |= row->mark;
    // optTasks takes "nn" as the reset form and records it. There is no row bit to test, so the
    // conflict checks for a reset are left to it.
    if (c->modify && isResetName(row, name))
        return optTasks(c, "nn", arg);
    // SUB2_DEFAULT_PROCS in the delete word stands for an earlier -nn, so a task count after it is
    // refused.
    if (c->modify && (c->req->delOptions2 & SUB2_DEFAULT_PROCS)) {
        optMsg(c, "%s", resetMsg);
        return -1;
    }
    return arg == NULL ? 0 : optTasks(c, row->name, arg);
}

static int hGroup(struct optCall *c, const struct optRow *, const char *name, char *arg)
{
    // prelude has already applied the reset rule to SUB_USER_GROUP. This is a second delete bit,
    // in the fourth word, which that rule does not look at.
    if (c->modify && (c->req->delOptions4 & SUB4_EXCLUDE_USER_GROUPS)) {
        optMsg(c, "%s", resetMsg);
        return -1;
    }
    return arg == NULL ? 0 : optUserGroup(c, name, arg);
}

static int hHold(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)arg;
    // -H has neither a mask nor a mark, so of the common steps only the reset rule is needed. Its
    // row lies in word 1, which is options2, the word set below.
    int rc = rowReset(c, row, c->modify && isResetName(row, name));
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    c->req->options2 |= SUB2_HOLD;
    return 0;
}

static int hInteractive(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)row;
    (void)arg;
    struct submit *r = c->req;
    // One interactive form is allowed per call, and none beside -K. hBlock makes the same test
    // from its side, so the pair is refused in either order.
    if (++c->interactive > 1 || c->block > 0)
        return optBadArgs(c);
    r->options |= SUB_INTERACTIVE;
    bool ssh = name[1] == 'S' || name[1] == 'X';
    if (ssh)
        r->options3 |= SUB3_INTERACTIVE_SSH;
    const char *mode = name + (name[1] == 'S' ? 2 : 1);
    if (strcmp(mode, "p") == 0)
        r->options |= SUB_PTY;
    else if (strcmp(mode, "s") == 0)
        r->options |= SUB_PTY | SUB_PTY_SHELL;
    // An X-window job needs a display to connect to, so a missing DISPLAY is reported now, before
    // anything is submitted.
    if (strcmp(name, "IX") == 0) {
        r->options3 |= SUB3_XJOB_SSH;
        if (getenv("DISPLAY") == NULL) {
            optMsg(c, "You cannot submit an interactive X-window job without setting the DISPLAY environment "
                      "variable. \nDefine DISPLAY in your environment before submitting interactive X-window job");
            return -1;
        }
    }
    return 0;
}

static int hBlock(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)row;
    (void)name;
    (void)arg;
    // The counters belong to one call, so a second -K on the same command line is refused, but an
    // earlier call that set SUB2_BLOCK is not counted.
    if (c->interactive > 0 || ++c->block > 1)
        return optBadArgs(c);
    c->req->options2 |= SUB2_BLOCK;
    return 0;
}

// Shared by -N, -Ne, -notify, -notifyn and the unknown N spellings. Their rows carry different
// marks, and the name is passed on because optNotify has to tell the forms apart, the reset "Nn"
// included.
static int hNotify(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    if (row->mark)
        c->req->options2 |= row->mark;
    return optNotify(c, name, arg);
}

static int hOptFile(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)row;
    (void)name;
    struct submit *r = c->req;
    // The meaning of -O depends on what is already in options. With any bit set it raises
    // SUB_MODIFY_ONCE and ignores its argument; with none it names an option file.
    if (r->options != 0) {
        r->options |= SUB_MODIFY_ONCE;
        return 0;
    }
    if (arg == NULL)
        return 0;
    // A name that does not fit is refused, never cut.
    if (strlen(arg) > ZUK_OPTFILE_NAME_MAX) {
        optMsgValue(c, "%s: File name too long", arg);
        return -1;
    }
    // The flag and the name are set together and only after the length check, so a raised flag
    // always has a complete name beside it. The buffer has one byte more than the longest accepted
    // name, for the final NUL.
    optionFlag = 1;
    mystrncpy(optionFileName, arg, sizeof(optionFileName));
    return 0;
}

static int hProject(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    // The quotes are checked before prelude, so such a name is refused even when the mask would
    // have dropped the option.
    if (arg != NULL && (strchr(arg, '\'') != NULL || strchr(arg, '"') != NULL)) {
        optMsgValue(c, "%s: Project names cannot contain single quotes ('), or double quotes (\")", arg);
        return -1;
    }
    int rc = prelude(c, row, name);
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    if (arg == NULL)
        return 0;
    // 511 characters are accepted and 512 are not. endChecks repeats the limit on the record for a
    // name that did not come through this handler.
    if (strlen(arg) > 511) {
        optMsgValue(c, "%s: The length of the project name cannot exceed 511 characters.", arg);
        return -1;
    }
    c->req->projectName = arg;
    c->req->options |= SUB_PROJECT_NAME;
    return 0;
}

// Setting and reset take separate paths because several -R options add up in optResReq, while a
// reset is only one delete bit.
static int hResReq(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    if (c->modify && isResetName(row, name)) {
        if (!maskAllows(c, 0, SUB_RES_REQ))
            return 0;
        return rowReset(c, row, true) < 0 ? -1 : 0;
    }
    if (arg == NULL)
        return 0;
    // The mask decides here only whether the reset rule applies. optResReq is called for a masked
    // option too, so dealing with the mask for the requirement itself is left to it.
    if (maskAllows(c, 0, SUB_RES_REQ) && rowReset(c, row, false) < 0)
        return -1;
    return optResReq(c, name, arg);
}

static int hVersion(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)c;
    (void)row;
    (void)name;
    (void)arg;
    fputs("ZOR 1.0.0, " __DATE__ "\n", stderr);
    // Ends the whole process with status 0, so options after -V are not read and setOption_ does
    // not return to its caller.
    exit(0);
}

static int hEstimate(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    if (!maskAllows(c, 2, SUB3_RUNTIME_ESTIMATION))
        return 0;
    // Only "Wen" is a reset. "We+" and "Wep" have rows of their own without a reset form, and all
    // three spellings share one option bit, so a reset conflicts with each of them.
    int rc = rowReset(c, row, c->modify && strcmp(name, "Wen") == 0);
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    c->req->options2 |= row->mark;
    return arg == NULL ? 0 : optEstimate(c, name, arg);
}

static int hExcept(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    if (addExcept(c->req, arg, c->msg) < 0)
        return -1;
    c->req->options |= SUB_EXCEPTION;
    return 0;
}

static int hX11(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)row;
    (void)name;
    (void)arg;
    // Only counted here. The conflicts of -XF depend on options that may still follow, so
    // endChecks judges them once the command line has been read.
    c->x11++;
    return 0;
}

static int hModCmd(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)name;
    struct submit *r = c->req;
    r->options2 |= row->mark;
    // -Z, -Zs and -Zsn exclude each other. The delete word is tested as well because -Zsn leaves
    // its trace only there. hModSpool makes the matching check for a -Z that came first.
    if ((r->options2 & SUB2_JOB_CMD_SPOOL) || (r->delOptions2 & SUB2_JOB_CMD_SPOOL)) {
        optMsg(c, "%s options are exclusive", "Zsn|Zs|Z");
        return -1;
    }
    if (arg == NULL)
        return 0;
    // The longest accepted command is 4095 characters, which with its final NUL fills 4096 bytes.
    if (strlen(arg) >= 4096) {
        optMsgValue(c, "%s: File name too long", arg);
        return -1;
    }
    r->modCommand = arg;
    r->options2 |= SUB2_MODIFY_CMD;
    return 0;
}

static int hModSpool(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    struct submit *r = c->req;
    // Tested first, so with spooling switched off even the reset form is refused.
    if (disableSpoolDir) {
        optMsg(c, "%s", spoolOffMsg);
        return -1;
    }
    if (r->options2 & SUB2_MODIFY_CMD) {
        optMsg(c, "%s options are exclusive", "Zsn|Zs|Z");
        return -1;
    }
    int rc = prelude(c, row, name);
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    r->options2 |= SUB2_JOB_CMD_SPOOL;
    // Only a modification takes a new command from this option. On a submission the argument is
    // ignored and just the spool bit is set.
    if (c->modify && arg != NULL) {
        if (strlen(arg) >= 4096) {
            optMsgValue(c, "%s: File name too long", arg);
            return -1;
        }
        r->modCommand = arg;
        r->options2 |= SUB2_MODIFY_CMD;
    }
    return 0;
}

static int hMervot(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)row;
    (void)name;
    return arg == NULL ? 0 : optMervot(c, arg);
}

static int hClusters(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    struct submit *r = c->req;
    if (getAskedClusters_(arg, &r->askedClusters, &r->numAskedClusters) < 0) {
        zukerrno = ZUKE_ZOLIB;
        optMsg(c, "%s", zo_sysmsg());
        return -1;
    }
    // A list that was read without error but names no cluster is treated as a malformed command
    // line, so SUB4_CLUSTERS is never set beside a count of 0.
    if (r->numAskedClusters == 0)
        return optBadArgs(c);
    r->options4 |= SUB4_CLUSTERS;
    return 0;
}

static bool numericText(const char *arg)
{
    return arg != NULL && isint_(arg);
}

// Serves the options whose first value wins. -cn_cu alone may hold a text that is not a number;
// the others are refused unless isint_ accepts them.
static int hKeyOnce(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)name;
    if (arg == NULL)
        return 0;
    if (row->key != SUBMIT_EXT_CN_CU && !numericText(arg)) {
        optMsg(c, "%s: %s", (std::string("-") + row->name).c_str(), "the value should be a positive integer");
        return -1;
    }
    // A repeated option is dropped without a message, but its value has already been checked, so a
    // bad second value still fails.
    if (get_pairFromSubmit_ext(c->req->submitExt, row->key) == NULL)
        add_pair2submit_ext(&c->req->submitExt, row->key, arg);
    return 0;
}

// Stores without any check of the value. -datachk is a plain switch, so it is stored as "Y" with
// or without an argument, while the other keys need one.
static int hKey(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)name;
    if (row->key == SUBMIT_EXT_DATACHK)
        add_pair2submit_ext(&c->req->submitExt, row->key, "Y");
    else if (arg != NULL)
        add_pair2submit_ext(&c->req->submitExt, row->key, arg);
    return 0;
}

static int hNNodes(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    int rc = hKeyOnce(c, row, name, arg);
    // The bit is set whenever a valid value was given, even when hKeyOnce kept an earlier one, so
    // the pair and the bit are present together.
    if (rc == 0 && arg != NULL)
        setbit4options5(&c->req->submitExt, 0x40);
    return rc;
}

static int hData(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    if (arg == NULL || *arg == '\0') {
        optMsg(c, "Data specification file must be specified");
        return -1;
    }
    // Several -data options add up: the new text is merged with the one already in the record and
    // the result takes its place. On failure dataReq and its bit are left alone and no message is
    // written here.
    char *merged = mergeDataSpec(c->req->dataReq, arg);
    if (merged == NULL)
        return -1;
    c->req->dataReq = merged;
    c->req->options4 |= SUB4_DATA_REQ;
    return 0;
}

static int hDataGrp(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    if (arg == NULL || *arg == '\0') {
        optMsg(c, "Data group must be specified");
        return -1;
    }
    // The old group is released before the new one is checked, so dataGrp must be NULL or heap
    // memory on entry. After a group that is not valid it is NULL and never a pointer to freed
    // memory.
    free(c->req->dataGrp);
    c->req->dataGrp = checkDataUserGroup(arg);
    if (c->req->dataGrp == NULL) {
        optMsgValue(c, "Data group <%s> is not valid. Specify an existing group", arg);
        return -1;
    }
    c->req->options4 |= SUB4_DATA_USER_GROUP;
    return 0;
}

static int hGdChkpnt(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    int rc = prelude(c, row, name);
    if (rc != 0 || arg == NULL)
        return rc < 0 ? -1 : 0;
    add_pair2submit_ext(&c->req->submitExt, row->key, arg);
    c->req->options4 |= SUB4_GD_CHKPNT_VM;
    return 0;
}

static int hGdLiveMig(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    struct submit *r = c->req;
    // The option stands for two bits, yes and no, and is skipped only when the mask allows neither
    // of them.
    if (!maskAllows(c, 3, SUB4_GD_MIGRATABLE) && !maskAllows(c, 3, SUB4_GD_NOT_MIGRATABLE))
        return 0;
    r->options2 |= row->mark;
    const int both = SUB4_GD_MIGRATABLE | SUB4_GD_NOT_MIGRATABLE;
    // Both bits are treated as one setting, so the reset form deletes both and conflicts with
    // either answer. A test of a single bit would miss the other one.
    int rc = resetRule(c, name, row->name, (r->options4 & both) != 0, &r->delOptions4, both);
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    // A missing argument is not passed over here as in many other handlers: it ends in the last
    // branch and is refused, with an empty text in the message.
    if (arg != NULL && (strcasecmp(arg, "y") == 0 || strcasecmp(arg, "yes") == 0))
        r->options4 |= SUB4_GD_MIGRATABLE;
    else if (arg != NULL && (strcasecmp(arg, "n") == 0 || strcasecmp(arg, "no") == 0))
        r->options4 |= SUB4_GD_NOT_MIGRATABLE;
    else {
        optMsgValue(c, "gd_livemigvm %s is not valid. Valid values are y|yes|n|no.", arg != NULL ? arg : "");
        return -1;
    }
    return 0;
}

static int hGdMtype(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)name;
    c->req->options2 |= row->mark;
    if (arg != NULL && strcasecmp(arg, "vm") == 0)
        c->req->options4 |= SUB4_GD_MTYPE_VM;
    else if (arg != NULL && strcasecmp(arg, "pm") == 0)
        c->req->options4 |= SUB4_GD_MTYPE_PM;
    else if (arg != NULL && strcasecmp(arg, "any") == 0)
        c->req->options4 |= SUB4_GD_MTYPE_ANY;
    else {
        optMsgValue(c, "%s: Incorrect machine type. Specify vm or pm or any", arg != NULL ? arg : "");
        return -1;
    }
    return 0;
}

static int hGdTmpl(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    // A template can be given or explicitly refused, each with a bit of its own, so either bit in
    // the mask is enough to let the option through.
    if (!maskAllows(c, 3, SUB4_GD_TEMPLATE_NONE) && !maskAllows(c, 3, SUB4_GD_TEMPLATE))
        return 0;
    int rc = rowReset(c, row, c->modify && isResetName(row, name));
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    c->req->options2 |= row->mark;
    return arg == NULL ? 0 : optGdTmpl(c, arg);
}

static int hOutErr(struct optCall *c, const struct optRow *row, const char *, char *arg)
{
    struct submit *r = c->req;
    // The four rows o, oo, e and eo share this handler. The first letter chooses the stream and
    // the doubled length, tested below, chooses overwriting.
    bool out = row->name[0] == 'o';
    if (strlen(arg) >= 4096) {
        optMsgValue(c, "%s: File name too long", arg);
        return -1;
    }
    int overwrite = out ? SUB2_OVERWRITE_OUT_FILE : SUB2_OVERWRITE_ERR_FILE;
    // Cleared before it is set again so that the last option decides: in "-oo a -o b" the second
    // option takes the overwrite flag back.
    r->options2 &= ~overwrite;
    if (strlen(row->name) == 2)
        r->options2 |= overwrite;
    if (out) {
        r->outFile = arg;
        r->options |= SUB_OUT_FILE;
        c->outGiven = true;
    } else {
        r->errFile = arg;
        r->options |= SUB_ERR_FILE;
        c->errGiven = true;
    }
    // The same file for both streams: only the output file stays.
    if (c->outGiven && c->errGiven && r->outFile != NULL && r->errFile != NULL && strcmp(r->outFile, r->errFile) == 0) {
        // The comparison runs after each of the two options, so their order does not matter: "-o a
        // -e a" and "-e a -o a" both keep outFile "a" and leave errFile empty. The empty text is a
        // literal, so errFile must not be freed or written to.
        r->options &= ~SUB_ERR_FILE;
        r->errFile = (char *)"";
    }
    return 0;
}

static int hExt(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)name;
    struct submit *r = c->req;
    // A host file fixes the placement and excludes external scheduling options. hHostFile makes
    // the same test for the other order.
    if (r->options4 & SUB4_HOST_FILE) {
        optMsg(c, "%s", extHostFileMsg);
        return -1;
    }
    // The first -ext wins. Later ones, and any after a value the caller already set, are skipped
    // without a message and without a syntax check.
    if (r->options2 & SUB2_EXTSCHED)
        return 0;
    r->options2 |= row->mark;
    if (arg == NULL)
        return 0;
    // The text is checked before it is stored, and only the pointer is kept, so the argument must
    // outlive the record's use of it.
    if (!extSyntaxChk(arg)) {
        optMsg(c, "%s\n", extStrError());
        msgOutBare(c->msg, "Extsched option syntax error");
        return -1;
    }
    r->extsched = arg;
    r->options2 |= SUB2_EXTSCHED;
    return 0;
}

static int hFiles(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    struct submit *r = c->req;
    // On a restart -f means force and takes no file list, so this is decided before the mask and
    // the reset rule of the file option come into play.
    if (r->options & SUB_RESTART) {
        r->options |= SUB_RESTART_FORCE;
        return 0;
    }
    int rc = prelude(c, row, name);
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    if (arg == NULL)
        return 0;
    if (parseXF(r, arg, c->msg) < 0)
        return -1;
    r->options |= SUB_OTHER_FILES;
    return 0;
}

static int hFreq(struct optCall *c, const struct optRow *, const char *name, char *arg)
{
    return arg == NULL ? 0 : optFreq(c, name, arg);
}

static int hJobGroup(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    // A name of 511 characters passes, one of 512 does not. Mask, reset and missing argument were
    // settled by prelude before this point.
    if (strlen(arg) > 511) {
        optMsgValue(c, "%s:  job group name too long", arg);
        return -1;
    }
    c->req->jobGroup = arg;
    c->req->options2 |= SUB2_JOB_GROUP;
    c->req->options3 &= ~0x8;
    return 0;
}

static int hGpu(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    // The mask guards the reset here. A setting goes on to optGpu without a mask test in this
    // handler, because one -gpu option follows another into the same parser.
    if (c->modify && isResetName(row, name)) {
        if (!maskAllows(c, 3, SUB4_GPU_REQ))
            return 0;
        return rowReset(c, row, true) < 0 ? -1 : 0;
    }
    if (c->modify && rowReset(c, row, false) < 0)
        return -1;
    c->req->options2 |= row->mark;
    return arg == NULL ? 0 : optGpu(c, name, arg);
}

static int hHelp(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)row;
    (void)name;
    (void)arg;
    // The third word of the command line, if there is one, is taken as the topic: in "cmd -help q"
    // it is "q". With fewer words the printer gets NULL.
    const char *word = callArgc >= 3 ? callArgv[2] : NULL;
    if (zukPrintCommandHelpMsg(callArgv[0], word, mirt_help) == 0)
        optBadArgs(c);
    exit(0);
}

static bool tasksGiven(const struct submit *r)
{
    // The lowest and the highest count must both be real numbers. A record with 4 and 4 has tasks,
    // one with 4 and TASKS_UNSET has none.
    auto given = [](int n) { return n != 0 && n != TASKS_UNSET && n != TASKS_DEFAULT; };
    return given(r->numProcessors) && given(r->maxNumProcessors);
}

static int hHostFile(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    struct submit *r = c->req;
    if (strlen(arg) >= HOSTFILE_PATH_MAX) {
        optMsg(c, "User-specified host file path too long. Limited to %d characters", HOSTFILE_PATH_MAX);
        return -1;
    }
    // Hosts or tasks given earlier exclude a host file. For -m the other order is refused in
    // hHosts through SUB4_HOST_FILE.
    if (r->numAskedHosts != 0 || tasksGiven(r)) {
        optMsg(c, "%s", hostFileMsg);
        return -1;
    }
    if (r->options2 & SUB2_EXTSCHED) {
        optMsg(c, "%s", extHostFileMsg);
        return -1;
    }
    r->hostFile = arg;
    r->options4 |= SUB4_HOST_FILE;
    return 0;
}

static int hInFile(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    struct submit *r = c->req;
    bool spool = strcmp(row->name, "is") == 0;
    if (spool && disableSpoolDir) {
        optMsg(c, "%s", spoolOffMsg);
        return -1;
    }
    // -i and -is share the field inFile but have bits in different words, so each form looks for
    // the bits of the other. The delete words count too: "-i data -isn" is refused like "-i data
    // -is data".
    bool other = spool ? ((r->options & SUB_IN_FILE) || (r->delOptions & SUB_IN_FILE))
                       : ((r->options2 & SUB2_IN_FILE_SPOOL) || (r->delOptions2 & SUB2_IN_FILE_SPOOL));
    if (other) {
        optMsg(c, "%s options are exclusive", "is|i");
        return -1;
    }
    int rc = prelude(c, row, name);
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    if (arg == NULL)
        return 0;
    if (strlen(arg) >= 4096) {
        optMsgValue(c, "%s: File name too long", arg);
        return -1;
    }
    r->inFile = arg;
    // The row selects the word, options for -i and options2 for -is, which is how the record tells
    // a plain input file from a spooled one.
    setOptBit(r, row->word, row->bit);
    return 0;
}

static int hJobAff(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    struct submit *r = c->req;
    bool reset = c->modify && isResetName(row, name);
    // The mask decides only whether the text is stored. The syntax check below runs for a masked
    // option as well, so a malformed text is still refused.
    if (maskAllows(c, 5, 0x10)) {
        int rc = rowReset(c, row, reset);
        if (rc != 0)
            return rc < 0 ? -1 : 0;
        r->options2 |= row->mark;
        if (arg != NULL) {
            add_pair2submit_ext(&r->submitExt, row->key, arg);
            setOptBit(r, 5, 0x10);
        }
    }
    if (arg == NULL || reset)
        return 0;
    struct jobAffReq *aff = NULL;
    // Parsed only to check the syntax. The record keeps the text, and the parsed form is released
    // before the result is looked at, so both outcomes free it.
    int rc = parseJobAff(arg, &aff, 0);
    freeupJobAffReq(aff);
    if (rc != 0) {
        fprintf(stderr, "%s\n", getJobaffReqSynErrMsg());
        return -1;
    }
    return 0;
}

static int hJsdl(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)row;
    // One JSDL option per call, whichever spelling, so -jsdl and -jsdl_strict exclude each other.
    if (c->jsdlGiven)
        return optBadArgs(c);
    c->jsdlGiven = true;
    // Other names starting with j also arrive here through selectRow. They use up the one
    // permitted option but store nothing.
    if (strcmp(name, "jsdl") == 0 || strcmp(name, "jsdl_strict") == 0) {
        c->req->jsdlFile = arg;
        c->req->jsdlMode = strcmp(name, "jsdl") == 0 ? 1 : 0;
    }
    return 0;
}

static int hChkpnt(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    struct submit *r = c->req;
    if (!maskAllows(c, 0, SUB_CHKPNT_DIR))
        return 0;
    r->options2 |= row->mark;
    // Directory and period are two parts of one option, so they are set, tested and deleted as a
    // pair: -kn conflicts with either one. The mask is asked only for the directory bit.
    const int both = SUB_CHKPNT_DIR | SUB_CHKPNT_PERIOD;
    int rc = resetRule(c, name, row->name, (r->options & both) != 0, &r->delOptions, both);
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    return arg == NULL ? 0 : optChkpnt(c, name, arg);
}

static int hHosts(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    struct submit *r = c->req;
    if (r->options4 & SUB4_HOST_FILE) {
        optMsg(c, "%s", hostFileMsg);
        return -1;
    }
    int bad = 0;
    // A bad host name alone does not end the option, since the other names of the list may still
    // be usable. The count tested next decides whether any were.
    if (getAskedHosts_(arg, &r->askedHosts, &r->numAskedHosts, &bad, 0) < 0 && zoerrno != ZOE_BAD_HOSTNAME) {
        zukerrno = ZUKE_ZOLIB;
        optMsg(c, "%s", zo_sysmsg());
        return -1;
    }
    if (r->numAskedHosts == 0)
        return optBadArgs(c);
    r->options |= SUB_HOST;
    return 0;
}

static int hMig(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    // Zero is a valid threshold, unlike the priority in hPriority, where the smallest accepted
    // value is 1.
    if (!isint_(arg) || atoi(arg) < 0) {
        optMsgValue(c, "%s: Incorrect migration threshold value. Specify a number greater than or equal to zero (0)", arg);
        return -1;
    }
    c->req->migThreshold = atoi(arg);
    c->req->options3 |= SUB3_MIG;
    return 0;
}

static int hNetwork(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    struct networkReq net;
    memset(&net, 0, sizeof(net));
    // Parsed into a scratch record to find errors early; the submit record keeps the original
    // text. The scratch parts are released before the error is examined, so the failure path needs
    // no cleanup of its own.
    int err = getNetworkReqFromString(arg, &net);
    freeNetworkReq(&net);
    if (err != 0) {
        zukerrno = err;
        sub_perror(NULL);
        fputc('\n', stderr);
        return -1;
    }
    c->req->networkReq = arg;
    c->req->options4 |= SUB4_NETWORK;
    return 0;
}

static int hPack(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)row;
    (void)name;
    if (additionMervotInfo != NULL)
        return optBadArgs(c);
    pFile = arg;
    return 0;
}

static int hPend(struct optCall *c, const struct optRow *row, const char *, char *arg)
{
    return arg == NULL ? 0 : optPendLimit(c, row->name, arg);
}

static int hRerun(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)arg;
    c->req->options2 |= row->mark;
    return optRerun(c, name);
}

static int hSignal(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    int sig = getSigVal(arg);
    // Only a negative result means an unknown signal, so a value of 0 is accepted and stored.
    if (sig < 0) {
        optMsgValue(c, "%s: Illegal signal value", arg);
        return -1;
    }
    c->req->sigValue = sig;
    c->req->options |= SUB_WINDOW_SIG;
    return 0;
}

static int hPriority(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    // The sign test alone would let 0 through, so the comparison is with 0 included: "0" is
    // refused and "1" is the lowest priority.
    if (!isint_(arg) || atoi(arg) <= 0) {
        optMsgValue(c, "%s: Illegal job priority", arg);
        return -1;
    }
    c->req->userPriority = atoi(arg);
    c->req->options2 |= SUB2_JOB_PRIORITY;
    return 0;
}

static int hStage(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    if (c->modify && isResetName(row, name))
        return 0;
    // The flag belongs to the call and not to the record, so a stage requirement stored by an
    // earlier call does not block this one.
    if (c->stageGiven) {
        optMsg(c, "Multiple -stage options are not supported");
        return -1;
    }
    c->stageGiven = true;
    if (arg == NULL || *arg == '\0') {
        optMsg(c, "Stage requirement must be specified");
        return -1;
    }
    int64_t lo = 0, hi = 0;
    char *in = NULL, *out = NULL;
    // A trial parse whose results are thrown away. in and out start as NULL so that they can be
    // freed whatever the parser did, and only a text that passed is stored under the key.
    int bad = parseStageReq(arg, &lo, &hi, &in, &out);
    free(in);
    free(out);
    if (bad != 0) {
        optMsg(c, "Stage requirement syntax is not valid");
        return -1;
    }
    add_pair2submit_ext(&c->req->submitExt, row->key, arg);
    c->req->options4 |= SUB4_STAGE;
    return 0;
}

static int hOrphan(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    (void)arg;
    struct submit *r = c->req;
    r->options2 |= row->mark;
    static const char both[] = "Cannot specify -ti and -tin at the same time";
    // The name is tested in every mode, so "-tin" on a submission also records the deletion
    // instead of being taken as "-ti".
    if (strcmp(name, "tin") == 0) {
        if (r->options4 & SUB4_ORPHAN_TERM_NO_WAIT) {
            optMsg(c, "%s", both);
            return -1;
        }
        r->delOptions4 |= SUB4_ORPHAN_TERM_NO_WAIT;
        return 0;
    }
    if (r->delOptions4 & SUB4_ORPHAN_TERM_NO_WAIT) {
        optMsg(c, "%s", both);
        return -1;
    }
    // Dropping the dependency while asking for orphan termination contradicts itself. This catches
    // -wn before -ti, and hDepend catches the other order.
    if (r->delOptions & SUB_DEPEND_COND) {
        optMsg(c, "Cannot specify -wn and -ti at the same time");
        return -1;
    }
    r->options4 |= SUB4_ORPHAN_TERM_NO_WAIT;
    return 0;
}

static int hDepend(struct optCall *c, const struct optRow *row, const char *name, char *arg)
{
    struct submit *r = c->req;
    // Tested before prelude, which would otherwise have recorded the deletion of the condition by
    // the time the conflict is reported.
    if (c->modify && isResetName(row, name) && (r->options4 & SUB4_ORPHAN_TERM_NO_WAIT)) {
        optMsg(c, "Cannot specify -wn and -ti at the same time");
        return -1;
    }
    int rc = prelude(c, row, name);
    if (rc != 0)
        return rc < 0 ? -1 : 0;
    if (arg == NULL)
        return 0;
    // An empty condition is accepted at this point. It is refused in endChecks, and only when -ti
    // is present, since -ti may still follow.
    r->dependCond = arg;
    r->options |= SUB_DEPEND_COND;
    return 0;
}

static int hWarnAction(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    // The parsed text is heap memory owned by this handler until it is stored in the record. The
    // failure path below must free it, and free accepts the NULL of a failed parse.
    char *action = parseWarningAction(arg);
    // The checkpoint action is no signal of the host but is a warning
    // action all the same.
    if (action == NULL || (strcmp(action, "SIG_CHKPNT") != 0 && getSigVal(action) < 0)) {
        free(action);
        zukerrno = ZUKE_BAD_WARN_ACTION;
        optMsgValue(c, "%s: %s", arg, zuk_sysmsg());
        return -1;
    }
    // A second -wa of the call replaces the text the first one made.
    if (c->warnActionMade)
        free(c->req->warningAction);
    // Remembers that the text in the record was allocated here. A warningAction the caller had put
    // there before the call is replaced but not freed, since its owner is not known.
    c->warnActionMade = true;
    c->req->warningAction = action;
    c->req->options2 |= SUB2_WARNING_ACTION;
    return 0;
}

static int hWarnTime(struct optCall *c, const struct optRow *, const char *, char *arg)
{
    int seconds = parseWarningPeriod(arg);
    // Zero is refused together with negative results: a warning period has to lie at least one
    // second ahead.
    if (seconds <= 0) {
        zukerrno = ZUKE_BAD_WARN_PERIOD;
        optMsgValue(c, "%s: %s", arg, zuk_sysmsg());
        return -1;
    }
    c->req->warningTimePeriod = seconds;
    c->req->options2 |= SUB2_WARNING_TIME_PERIOD;
    return 0;
}

// The usage alternatives of several -R options start empty in every call:
// alternatives kept from an earlier call would be crossed into this job's
// requirement.
static int prepareAlternatives(void)
{
    // Frees each text first, then the array that holds them, then the count that bounded the loop.
    // Clearing both pointers sends the code on to the allocation below.
    if (usageAlternatives != NULL && usageAlternativeCount != NULL) {
        for (int i = 0; i < *usageAlternativeCount; i++)
            free(usageAlternatives[i]);
        free(usageAlternatives);
        free(usageAlternativeCount);
        usageAlternatives = NULL;
        usageAlternativeCount = NULL;
    }
    // Reached with both pointers NULL or with only one of the pair set. A single survivor is
    // released first, so the pair is always created together.
    if (usageAlternatives == NULL || usageAlternativeCount == NULL) {
        if (usageAlternatives != NULL && usageAlternativeCount == NULL)
            free(usageAlternatives);
        free(usageAlternativeCount);
        // calloc makes this an array with one NULL entry and a count of 0, so both pointers are
        // usable although there is no alternative yet.
        usageAlternatives = (char **)calloc(1, sizeof(char *));
        usageAlternativeCount = (int *)calloc(1, sizeof(int));
        // If one allocation fails the other is given back and both are cleared, so the next call
        // starts again from an empty pair.
        if (usageAlternatives == NULL || usageAlternativeCount == NULL) {
            free(usageAlternatives);
            free(usageAlternativeCount);
            usageAlternatives = NULL;
            usageAlternativeCount = NULL;
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
    }
    return 0;
}

// Checks that need the whole command line, because options may come in any order. It runs once
// after the last option, and the record keeps the settings already made when a check fails.
static int endChecks(struct optCall *c)
{
    struct submit *r = c->req;
    // Asked only when the record had no option bits on entry. In a later call the condition may
    // belong to the job already, so a lone -ti is not refused there.
    if (c->firstCall && (r->options4 & SUB4_ORPHAN_TERM_NO_WAIT) && !(r->options & SUB_DEPEND_COND)) {
        optMsg(c, "Cannot specify -ti without -w");
        return -1;
    }
    if ((c->firstCall || c->modify) && (r->options4 & SUB4_ORPHAN_TERM_NO_WAIT) && r->dependCond != NULL &&
        r->dependCond[0] == '\0') {
        optMsg(c, "Cannot specify -ti with an empty -w string");
        return -1;
    }
    if (r->projectName != NULL && strlen(r->projectName) > 511) {
        optMsgValue(c, "%s: The length of the project name cannot exceed 511 characters", r->projectName);
        return -1;
    }
    // Runs before the job name and X11 checks, and its result is returned unchanged, so it may be
    // a value other than -1.
    int rc = optResReqEnd(c);
    if (rc != 0)
        return rc;
    // A job name with an opening bracket, such as "run[1-10]", is taken as a job array. The name
    // counts only when its bit is set as well.
    bool array = (r->options & SUB_JOB_NAME) && r->jobName != NULL && strchr(r->jobName, '[') != NULL;
    if ((r->options & SUB_INTERACTIVE) && array) {
        optMsg(c, "Interactive job not supported for job arrays");
        return -1;
    }
    if ((r->options2 & SUB2_BLOCK) && array) {
        optMsg(c, "Job array doesn't support -K option");
        return -1;
    }
    if (c->x11 > 0) {
        if (r->options & SUB_RERUNNABLE) {
            optMsg(c, "ssh X11 forwarding job cannot be rerunnable");
            return -1;
        }
        if (r->options3 & SUB3_XJOB_SSH) {
            optMsg(c, "ssh X11 forwarding job does not support -IX option");
            return -1;
        }
        if (r->options2 & SUB2_BLOCK) {
            optMsg(c, "ssh X11 forwarding job does not support -K option");
            return -1;
        }
        // Needed although arrays were tested above: that test looks at SUB_INTERACTIVE, which an
        // -XF job without -I gets only further down.
        if (r->jobName != NULL && strchr(r->jobName, '[') != NULL) {
            optMsg(c, "ssh X11 forwarding does not work with job arrays");
            return -1;
        }
        // Beside an interactive option -XF only adds forwarding. Alone it makes the job
        // interactive itself and records that with a different bit, so the two cases can be told
        // apart later.
        if (r->options & SUB_INTERACTIVE)
            r->options3 |= SUB3_XFJOB;
        else {
            r->options |= SUB_INTERACTIVE;
            r->options3 |= SUB3_XFJOB_EXCLUSIVE;
        }
    }
    // Succeeds with 0 only when standard input is seekable and still at its start, for example a
    // redirected file nobody has read. On a pipe lseek fails with -1 and no pair is added.
    if (lseek(STDIN_FILENO, 0, SEEK_CUR) == 0)
        add_pair2submit_ext(&r->submitExt, SUBMIT_EXT_STDIN_UNREAD, "1");
    return 0;
}

// Applies the options in command line order and stops at the first failure, returning its code.
// Nothing is rolled back, so after a failure the record holds the settings made so far. Many
// fields point into the argument texts, which must therefore outlive the record.
int setOption_(int argc, char **argv, char *optList, struct submit *req, int mask, int mask2, int mask3, int mask4,
               int mask5, int mask6, char **msg)
{
    if (req == NULL || argv == NULL || optList == NULL)
        return -1;
    // State that lives for one call only: counters, given flags and masks start at zero each time,
    // so limits such as one -K or one -stage hold per call and not for the record.
    struct optCall c;
    memset(&c, 0, sizeof(c));
    c.req = req;
    c.mask[0] = mask;
    c.mask[1] = mask2;
    c.mask[2] = mask3;
    c.mask[3] = mask4;
    c.mask[4] = mask5;
    c.mask[5] = mask6;
    c.msg = msg;
    // Read before the loop together with firstCall, because the handlers change req->options.
    // Taken later, firstCall would be false as soon as one option had set a bit there.
    c.modify = (req->options & SUB_MODIFY) != 0;
    c.firstCall = req->options == 0;
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        c.first[i] = -1;
    callArgc = argc;
    callArgv = argv;

    // Must come before the first option is read, since a -R option may add to the alternatives.
    if (prepareAlternatives() < 0)
        return -1;
    // These variables are removed from the process environment on each call, so values inherited
    // from the shell or left by an earlier call do not remain for this job.
    static const char *const dropped[] = {"ZUK_SHMODE", "ZUK_USEPTY", "ZUK_DOCKER_OPTIONS", "ZUK_CONTAINER_OPTIONS",
                                          "ZUK_DOCKER_LIMITS_OPTIONS"};
    for (const char *name : dropped)
        unsetenv(name);

    for (;;) {
        // The scanner gets the message buffer only if the caller supplied one. It returns one
        // option name at a time, leaves the argument in optarg, and returns NULL at the end of the
        // options.
        char *name = my_getopt(argc, argv, optList, msg != NULL && *msg != NULL ? *msg : NULL);
        if (name == NULL)
            break;
        // A colon as the name is the scanner's sign for a malformed option, so it goes to the
        // usage error and never to selectRow.
        if (strcmp(name, ":") == 0) {
            optBadArgs(&c);
            freeCallSections(&c);
            return -1;
        }
        char opt[64];
        // The copy holds at most 63 characters, so a longer name is cut here and then looked up in
        // its cut form. It also keeps the base name in selectRow within its own 64 bytes.
        mystrncpy(opt, name, sizeof(opt));
        int rc = applyOption(&c, opt, optarg);
        if (rc != 0) {
            // The sections gathered during the call must be released on each way out of the loop,
            // here as well as after endChecks.
            freeCallSections(&c);
            return rc;
        }
    }
    int rc = endChecks(&c);
    // Freed only after endChecks, because optResReqEnd works on the same call state when it
    // completes the resource requirement.
    freeCallSections(&c);
    return rc;
}
