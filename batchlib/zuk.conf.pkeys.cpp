// Keyword handlers of the Parameters section with rules of their own: the
// yes/no switches, the ranged integers and the texts are tables walked by
// one handler each; the keywords with a syntax of their own (lists, times,
// paths, bit words) have one function each. A rejected value is logged and
// left out; only a lost copy, a '/' in the default SLA and a bad archive
// time leave the rest of the section unapplied.
#include <ctype.h>
#include <limits.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.misc.h"
#include "lib.words.h"
#include "zo.h"
#include "zuk.conf.h"
#include "zuk.h"

// One below the largest int, so that doRange can add 1 to a row's upper limit without overflow.
#define PARAM_INT_MAX 2147483646
// Has two roles: the content of a field that is not set, and the answer of my_atoi that the
// handlers test for as a refusal. That is why the largest accepted number is one less.
#define PARAM_UNSET 2147483647
// This is 2 to the power 31, which a float holds exactly, so comparing with == is reliable;
// 2147483647 would be rounded.
#define PARAM_FLOAT_UNSET 2147483648.0f
// Slightly under zero, so that a factor of 0 lies above the lower limit handed to my_atof.
#define FLOAT_LOWER -0.001f
// The rows store real fallbacks such as -1, 0 and 1, so the marker has to be a number that no row
// wants to store.
#define KEEP_FIELD INT_MIN       // a rejected value leaves the field alone
// The largest stream size accepted is 2047, and 2047 * 1048576 = 2146435072 still fits an int,
// while 2048 times this would not.
#define MEGABYTE 1048576
#define WORK_TEXT_MAX 511        // working texts of the list keywords
#define PRIORITY_TEXT_MAX 99     // JOB_PRIORITY_OVER_TIME's working text
#define CPU_LIST_MAX 1023
// 2147483 * 1000 = 2147483000 fits an int; one second more would give 2147484000, which is above
// 2147483647.
#define SECONDS_IN_MS_MAX 2147483  // seconds whose milliseconds fit
// Stored as the longest interval when JOB_SCHEDULING_INTERVAL has a second word that is not a
// number.
#define SCHED_MAX_DEFAULT 45
// Both the lowest MAX_JOBID accepted and the value that replaces a refused one.
#define MAX_JOBID_LOW 999999

// Set to 1 by doYesNo when ZUK_SYNC_HOST_STAT_VORN has a valid value, be it Y or N; nothing here
// sets it back.
int appendSyncHostStatMsgForExpress;
// Copy of the last accepted FAIRSHARE_ADJUSTMENT_FACTOR. doFactor writes it beside the field, and
// not when FWD_JOB_FACTOR fills that same field.
float ParamadjustFactor;
float ParamfwdJobFactor;
// Written by doCleanPdoneTimeout; ZUK_CLEAN_PDONE_TIMEOUT has no field in parameterInfo that is
// set here.
int cleanTimeoutJobWait4PDone;
// Read by checkParamsAfterSection, so it has to be set before that call: while it is 0, a positive
// SCHEDULER_THREADS is reset to 0.
int isNewParserEnabled;
// Heap text owned by this variable and replaced by doDefaultResreqOrder; NULL stands for no order,
// also when the configured text was blank.
char *config_resreq_order;

void setNewParserEnabled(int enabled)
{
    isNewParserEnabled = enabled;
}

namespace {

// The function name printed in the messages, whichever handler writes them.
const char FN[] = "do_Param";

// The tables keep offsets and not addresses, so they can be constant and still reach whichever
// parameterInfo pConf->param points to when a handler runs. The offset carries no type: a row must
// name an int field in the yes/no, range and word tables, a char * in the text table and a float
// in the factor table.
#define P(member) offsetof(struct parameterInfo, member)

std::string textf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass measures, the second writes into a string of that size, so no
// message is cut short. The result is empty when the text is empty or the format fails.
std::string textf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(NULL, 0, fmt, ap);
    va_end(ap);
    if (n <= 0)
        return std::string();
    // One byte more than the text, since vsnprintf also writes a NUL; the resize below takes that
    // byte off again.
    std::string out((size_t)n + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started anew for the second.
    va_start(ap, fmt);
    vsnprintf(&out[0], out.size(), fmt, ap);
    va_end(ap);
    out.resize((size_t)n);
    return out;
}

// How a message begins; the three placeholders are the function, the file
// and the section's End line.
enum msgPrefix { PFX_SECTION, PFX_THE_SECTION, PFX_ENDING, PFX_FILE_NOBLANK, PFX_TAB, PFX_BLANKS };

// Indexed by msgPrefix, so the order must follow the enum. Each text takes the same four arguments
// in the same order: function, file, line and the finished tail.
const char *const prefixes[] = {
    "%s: File %s in section Parameters ending at line %d: %s",
    "%s: File %s in the Parameters section ending at line %d: %s",
    "%s: File %s ending at line %d: %s",
    "%s: File%s in section Parameters ending at line %d: %s",
    "\t%s: File %s in section Parameters ending at line %d: %s",
    "                        %s: File %s in section Parameters ending at line %d: %s",
};

// The tail is passed as an argument and not as a format, so a '%' in a configured value is printed
// as it stands. With warn false zukerrno is left alone, for callers that set another code or that
// merely inform.
void logParamAt(int level, const paramPlace *at, msgPrefix prefix, const std::string &tail, bool warn = true)
{
    zo_syslog(level, prefixes[prefix], FN, at->fname, at->lineNum, tail.c_str());
    if (warn)
        zukerrno = ZUKE_CONF_WARNING;
}

// The placeholders a table message takes after its prefix.
enum msgArgs { A_NONE, A_V, A_VK, A_KV, A_VKK, A_VN, A_VNN, A_VKN, A_VKNN, A_VKNNN };

// The args code must agree with the conversions in tail in number, order and type. The format is
// not a literal when logMsg uses it, so a mismatch would show up at run time and not when
// compiling.
struct paramMsg {
    msgPrefix prefix;
    const char *tail;
    msgArgs args;
};

const paramMsg MSG_INCORRECT = {PFX_SECTION, "incorrect value <%s> for the keyword %s; ignored", A_VK};
const paramMsg MSG_UNRECOGNIZABLE = {PFX_SECTION, "unrecognizable value <%s> for the keyword %s; ignored", A_VK};
const paramMsg MSG_FEATURE_DISABLED = {PFX_SECTION, "unrecognizable value <%s> for the keyword %s; feature disabled",
                                       A_VK};
const paramMsg MSG_Y_OR_N = {PFX_SECTION,
                             "You specified an incorrect value <%s> for the keyword %s. Y or N are valid values. This "
                             "parameter will be ignored",
                             A_VK};
const paramMsg MSG_NOT_VALID = {PFX_THE_SECTION, "Value <%s> for %s is not valid. Ignoring %s.", A_VKK};
const paramMsg MSG_SET_TO_N = {PFX_THE_SECTION, "Value <%s> for %s is not valid. Setting value to N.", A_VK};
// The number printed is the default and not a limit; a row gives it in n1, and it should equal the
// row's onBad.
const paramMsg MSG_ZERO_OR_POSITIVE = {
    PFX_SECTION, "Value <%s> of %s must be 0 or a positive integer; setting to the default value (%d).", A_VKN};
const paramMsg MSG_UP_TO = {PFX_SECTION, "Value <%s> of %s is not a positive integer between 1 and %d; ignored",
                            A_VKN};
// Takes the lower limit in n1 and the upper one in n2, whereas MSG_UP_TO takes the upper limit in
// n1.
const paramMsg MSG_BETWEEN = {PFX_SECTION, "Value <%s> of %s is not a positive integer between %d and %d; ignored",
                              A_VKNN};
const paramMsg MSG_FROM_0 = {PFX_SECTION, "Value <%s> of %s is not an integer between 0 and %d; ignored", A_VKN};
const paramMsg MSG_NOT_NUMBER = {PFX_SECTION, "Value <%s> of %s is not a positive number; ignored", A_VK};
const paramMsg MSG_NOT_RECOGNIZED = {PFX_SECTION, "Value <%s> for keyword %s is not recognized. %s is ignored.",
                                     A_VKK};
const paramMsg MSG_MUST_FROM_0 = {PFX_SECTION, "Value <%s> of <%s> must be a positive integer between 0 and %d. Ignored.",
                                  A_VKN};
const paramMsg MSG_MUST_FROM_1 = {PFX_SECTION, "Value <%s> of <%s> must be a positive integer between 1 and %d. Ignored.",
                                  A_VKN};
const paramMsg MSG_NON_NEGATIVE = {
    PFX_SECTION, "Value <%s> of <%s> must be a non-negative integer between 0 and %d. Ignored.", A_VKN};
const paramMsg MSG_FEATURE_OFF = {PFX_SECTION, "Unrecognizable value <%s> for the keyword %s; feature disabled", A_VK};
const paramMsg MSG_BETWEEN_0_IGNORING = {PFX_SECTION, "Value <%s> of <%s> must be a integer between 0 and %d. Ignoring.",
                                         A_VKN};
// The first number is the upper limit and the second the default, which the message merely names;
// storing it is not logMsg's work.
const paramMsg MSG_DEFAULT_USED = {
    PFX_SECTION, "Value <%s> of %s must be a positive integer between 1 and %d. Using the default value <%d>.", A_VKNN};
// The NULL tail makes logMsg return at once, so a row with this message neither logs nor sets
// zukerrno.
const paramMsg MSG_NONE = {PFX_SECTION, NULL, A_NONE};

// Picks the arguments by m.args and hands the text to logParamAt, which also sets the warning
// code. For MSG_UP_TO, the value "abc" and MAX_PEND_JOBS, the conversions take "abc", the keyword
// and n1 = 2147483646. Numbers that the code does not use are ignored.
void logMsg(int level, const paramPlace *at, const paramMsg &m, const char *key, const char *value, int n1 = 0,
            int n2 = 0, int n3 = 0)
{
    if (m.tail == NULL)
        return;
    std::string tail;
    switch (m.args) {
    case A_NONE:
        tail = m.tail;
        break;
    case A_V:
        tail = textf(m.tail, value);
        break;
    case A_VK:
        tail = textf(m.tail, value, key);
        break;
    case A_KV:
        tail = textf(m.tail, key, value);
        break;
    // The keyword is passed twice, as these texts name it once for the fault and once for what is
    // ignored.
    case A_VKK:
        tail = textf(m.tail, value, key, key);
        break;
    case A_VN:
        tail = textf(m.tail, value, n1);
        break;
    case A_VNN:
        tail = textf(m.tail, value, n1, n2);
        break;
    case A_VKN:
        tail = textf(m.tail, value, key, n1);
        break;
    case A_VKNN:
        tail = textf(m.tail, value, key, n1, n2);
        break;
    case A_VKNNN:
        tail = textf(m.tail, value, key, n1, n2, n3);
        break;
    }
    logParamAt(level, at, m.prefix, tail);
}

// A checked copy: a copy that cannot be made ends the section.
int storeParamText(char **field, const char *value)
{
    // The copy is made before the old text is freed, so when memory runs out the field still holds
    // its former value. The result is 1 to go on and -1 to stop, which most callers return
    // unchanged.
    char *copy = putstr_(value);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", FN, "malloc", (int)strlen(value) + 1);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    free(*field);
    *field = copy;
    return 1;
}

// The field must own its text. A field that is already NULL may be cleared again, since free
// accepts NULL.
void clearText(char **field)
{
    free(*field);
    *field = NULL;
}

// Looks at the section's raw text and not at the parsed field, so the answer does not depend on
// whether that keyword has been handled yet. It says nothing about the value being valid.
bool paramGiven(const paramPlace *at, int index)
{
    const char *v = at->keys[index].value;
    return v != NULL && v[0] != '\0';
}

// ---- Yes/no switches ------------------------------------------------------

enum yesNoWords {
    YN,          // Y and N
    YN_LONG,     // Y, YES, N, NO
    Y_ONLY,      // Y; anything else keeps the field without a word
    Y_ELSE_0,    // Y; anything else stores 0 without a word
    YES_ELSE_0,  // Y or YES; anything else stores 0 without a word
    Y_N_KEEPS,   // Y; N keeps the field without a word
};

// One row per switch, read by doYesNo. A refused value ends in onBad and msg together: the first
// decides what the field holds, the second what the log says.
struct yesNoKeyword {
    int index;
    size_t offset;
    yesNoWords words;
    int onBad;  // KEEP_FIELD or the value stored
    int level;
    paramMsg msg;
};

// What happens to the field is told by onBad and not by the message: MSG_INCORRECT goes with a
// stored 0 for ENABLE_HOST_INTERSECTION but with KEEP_FIELD for STRICT_UG_CONTROL. Check both
// columns when copying a row.
const yesNoKeyword yesNoKeywords[] = {
    {PARAM_ENABLE_EVENT_STREAM, P(ENABLE_EVENT_STREAM), YN, 0, LOG_ERR,
     {PFX_SECTION, "ENABLE_EVENT_STREAM value <%s> unrecognizable; ignored", A_V}},
    {PARAM_ZUK_SYNC_HOST_STAT_VORN, P(ZUK_SYNC_HOST_STAT_VORN), YN, 1, LOG_ERR,
     {PFX_SECTION, "ZUK_SYNC_HOST_STAT_VORN value <%s> unrecognizable; ignored.", A_V}},
    {PARAM_SLOT_RESERVE_JLU_QLIMIT, P(SLOT_RESERVE_JLU_QLIMIT), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_USE_SUSP_SLOTS, P(USE_SUSP_SLOTS), YN, 1, LOG_ERR, MSG_UNRECOGNIZABLE},
    {PARAM_PRIVILEGED_USER_FORCE_SKORV, P(PRIVILEGED_USER_FORCE_SKORV), Y_ONLY, KEEP_FIELD, LOG_ERR, MSG_NONE},
    {PARAM_GD_PERMIT_ALTERNATIVE_RESREQ, P(GD_PERMIT_ALTERNATIVE_RESREQ), YN_LONG, 0, LOG_ERR, MSG_INCORRECT},
    {PARAM_GD_HOST_DEFRAG_ACCT_DISABLE, P(GD_HOST_DEFRAG_ACCT_DISABLE), YN_LONG, 0, LOG_ERR, MSG_INCORRECT},
    {PARAM_CU_INTERACTION_WITH_HOST_PREF, P(CU_INTERACTION_WITH_HOST_PREF), YN, 1, LOG_ERR, MSG_UNRECOGNIZABLE},
    {PARAM_ADAPTIVE_CHUNKING, P(ADAPTIVE_CHUNKING), YN, -1, LOG_WARNING, MSG_NOT_VALID},
    {PARAM_FL_SORT_BY_SUBMIT_TIME, P(FL_SORT_BY_SUBMIT_TIME), YN, 0, LOG_WARNING, MSG_NOT_VALID},
    {PARAM_ENFORCE_SECURE_PATH, P(ENFORCE_SECURE_PATH), YN_LONG, 0, LOG_WARNING, MSG_SET_TO_N},
    {PARAM_GPU_REQ_MERGE, P(GPU_REQ_MERGE), YN, 0, LOG_WARNING, MSG_SET_TO_N},
    {PARAM_TRACK_ELIGIBLE_PENDINFO, P(TRACK_ELIGIBLE_PENDINFO), YN_LONG, 0, LOG_ERR, MSG_INCORRECT},
    {PARAM_IGNORE_HOSTNAME_CHECK, P(IGNORE_HOSTNAME_CHECK), YN_LONG, KEEP_FIELD, LOG_ERR, MSG_NONE},
    {PARAM_JOB_ARRAY_EVENTS_COMBINE, P(JOB_ARRAY_EVENTS_COMBINE), YN, 0, LOG_ERR, MSG_Y_OR_N},
    {PARAM_ENFORCE_ONE_UG_LIMITS, P(ENFORCE_ONE_UG_LIMITS), YN, 0, LOG_ERR, MSG_Y_OR_N},
    {PARAM_LOG_RUNTIME_EST_EXCEEDED, P(LOG_RUNTIME_EST_EXCEEDED), YN, KEEP_FIELD, LOG_ERR, MSG_INCORRECT},
    {PARAM_ENABLE_HOST_INTERSECTION, P(ENABLE_HOST_INTERSECTION), YN, 0, LOG_ERR, MSG_INCORRECT},
    {PARAM_KVD_VOQ_RECLAIM_BY_QUEUE, P(KVD_VOQ_RECLAIM_BY_QUEUE), YES_ELSE_0, 0, LOG_ERR, MSG_NONE},
    {PARAM_SARVEL_DUPLICATE_UNIX_UG, P(SARVEL_DUPLICATE_UNIX_UG), YN, KEEP_FIELD, LOG_ERR, MSG_INCORRECT},
    {PARAM_STRICT_UG_CONTROL, P(STRICT_UG_CONTROL), YN, KEEP_FIELD, LOG_ERR, MSG_INCORRECT},
    {PARAM_ENFORCE_UG_TREE, P(ENFORCE_UG_TREE), YN, KEEP_FIELD, LOG_ERR, MSG_INCORRECT},
    {PARAM_AR_RUNLIMIT_CHECK, P(AR_RUNLIMIT_CHECK), YN, 0, LOG_ERR,
     {PFX_SECTION, "AR_RUNLIMIT_CHECK value <%s> unrecognizable; ignored", A_V}},
    {PARAM_AR_ACCESS_CHECK, P(AR_ACCESS_CHECK), YN, 1, LOG_ERR,
     {PFX_SECTION, "AR_ACCESS_CHECK value <%s> unrecognizable; ignored", A_V}},
    {PARAM_ABS_RUNLIMIT, P(ABS_RUNLIMIT), YN, 0, LOG_ERR,
     {PFX_SECTION, "ABS_RUNLIMIT value <%s> unrecognizable; ignored", A_V}},
    {PARAM_DISABLE_UACCT_MAP, P(DISABLE_UACCT_MAP), YN, 0, LOG_ERR,
     {PFX_SECTION,
      "unrecognizable value <%s> for the keyword DISABLE_UACCT_MAP; assume user level account mapping is allowed",
      A_V}},
    {PARAM_ENFORCE_FAIRSHARE_PROJ, P(ENFORCE_FAIRSHARE_PROJ), YN, 0, LOG_ERR,
     {PFX_SECTION,
      "unrecognizable value <%s> for the keyword ENFORCE_FAIRSHARE_PROJ; do not enforce fairshare on -P <project> ",
      A_V}},
    {PARAM_ENABLE_HIST_RUN_TIME, P(ENABLE_HIST_RUN_TIME), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_ENABLE_GPU_HIST_RUN_TIME, P(ENABLE_GPU_HIST_RUN_TIME), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_SHARE_HOSTS_FOR_COMPOUND_RESREQ, P(SHARE_HOSTS_FOR_COMPOUND_RESREQ), YN, 0, LOG_ERR,
     MSG_FEATURE_DISABLED},
    {PARAM_RSV_PREFER_GPU_HOSTS, P(RSV_PREFER_GPU_HOSTS), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_RUN_TIME_DECAY, P(RUN_TIME_DECAY), YN, 0, LOG_ERR,
     {PFX_SECTION, "RUN_TIME_DECAY <%s> is not one of the valid values y|Y|n|N; Parameter set to N.", A_V}},
    {PARAM_ENABLE_USER_RESUME, P(ENABLE_USER_RESUME), YN, 0, LOG_ERR,
     {PFX_SECTION, "value <%s> for the keyword ENABLE_USER_RESUME must be Y or N; parameter ignored", A_V}},
    {PARAM_CHECK_PROJECT_UGRPMEMBERSHIP, P(CHECK_PROJECT_UGRPMEMBERSHIP), Y_ELSE_0, 0, LOG_ERR, MSG_NONE},
    {PARAM_SCHE_RAW_LOAD, P(SCHE_RAW_LOAD), Y_ELSE_0, 0, LOG_ERR, MSG_NONE},
    {PARAM_PARALLEL_SCHED_BY_SLOT, P(PARALLEL_SCHED_BY_SLOT), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_JOB_POSITION_CONTROL_BY_ADMIN, P(JOB_POSITION_CONTROL_BY_ADMIN), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_USE_SYMBOLIC_JOB_PRIORITY, P(USE_SYMBOLIC_JOB_PRIORITY), YN, 0, LOG_ERR,
     {PFX_SECTION,
      "unrecognizable value <%s> for the keyword USE_SYMBOLIC_JOB_PRIORITY; not to use symbolic priority for ambrisk "
      "jobs",
      A_V}},
    {PARAM_JOB_PRIORITY_MAPPING_ROUNDING, P(JOB_PRIORITY_MAPPING_ROUNDING), YN, 1, LOG_ERR,
     {PFX_SECTION,
      "unrecognizable value <%s> for the keyword JOB_PRIORITY_MAPPING_ROUNDING; not to use symbolic priority for "
      "ambrisk jobs",
      A_V}},
    {PARAM_ENABLE_EXIT_RATE_PER_SLOT, P(ENABLE_EXIT_RATE_PER_SLOT), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_SCHED_METRIC_ENABLE, P(SCHED_METRIC_ENABLE), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_NEWJOB_REFRESH, P(NEWJOB_REFRESH), YN, 0, LOG_ERR, MSG_NOT_RECOGNIZED},
    {PARAM_ZUK_STOP_ASKING_LICENSES_TO_DX, P(ZUK_STOP_ASKING_LICENSES_TO_DX), YN, 1, LOG_ERR, MSG_NONE},
    {PARAM_SIMPLIFIED_GUARANTEE, P(SIMPLIFIED_GUARANTEE), YN, 0, LOG_ERR,
     {PFX_SECTION, "%s value <%s> unrecognizable; ignored", A_KV}},
    {PARAM_JOB_INCLUDE_POSTPROC, P(JOB_INCLUDE_POSTPROC), YN, KEEP_FIELD, LOG_ERR, MSG_NOT_RECOGNIZED},
    {PARAM_SIM_CPU_FACTOR, P(SIM_CPU_FACTOR), YN, 0, LOG_ERR, MSG_NOT_RECOGNIZED},
    {PARAM_EXTEND_JOB_EXCEPTION_NOTIFY, P(EXTEND_JOB_EXCEPTION_NOTIFY), YN, 0, LOG_ERR, MSG_FEATURE_DISABLED},
    {PARAM_SCHED_PER_JOB_SORT, P(SCHED_PER_JOB_SORT), YN, KEEP_FIELD, LOG_ERR, MSG_NOT_RECOGNIZED},
    {PARAM_KINTAR_MODIFY_RUSAGE, P(KINTAR_MODIFY_RUSAGE), YN, KEEP_FIELD, LOG_ERR,
     {PFX_SECTION, "KINTAR_MODIFY_RUSAGE value <%s> is unrecognizable. Ignored.", A_V}},
    {PARAM_VOQ_SLOTBASED_VELOCITY_SLA, P(VOQ_SLOTBASED_VELOCITY_SLA), YN, 1, LOG_ERR, MSG_NOT_RECOGNIZED},
    {PARAM_RELEASE_MEM_FOR_SUSP_JOBS, P(RELEASE_MEM_FOR_SUSP_JOBS), Y_N_KEEPS, KEEP_FIELD, LOG_WARNING,
     MSG_NOT_RECOGNIZED},
    {PARAM_STRIPING_WITH_MINIMUM_NETWORK, P(STRIPING_WITH_MINIMUM_NETWORK), YN, 0, LOG_WARNING,
     {PFX_SECTION, "STRIPING_WITH_MINIMUM_NETWORK value <%s> unrecognizable; ignored", A_V}},
    {PARAM_MAX_JOB_PREEMPT_RESET, P(MAX_JOB_PREEMPT_RESET), YN, 1, LOG_ERR, MSG_NOT_RECOGNIZED},
    {PARAM_LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL, P(LOG_JOB_SIGNAL_FOR_HOST_UNAVAIL), YN, 0, LOG_WARNING,
     MSG_NOT_RECOGNIZED},
    {PARAM_DISABLE_STREAM_METRIC_LOG, P(DISABLE_STREAM_METRIC_LOG), YN, 0, LOG_WARNING, MSG_NOT_RECOGNIZED},
    {PARAM_PERSIST_LIVE_CONFIG, P(PERSIST_LIVE_CONF), YN_LONG, 1, LOG_ERR,
     {PFX_SECTION,
      "You specified an incorrect value <%s> for the keyword %s. Y/Yes or N/No are valid values. This parameter will "
      "be ignored",
      A_VK}},
    {PARAM_DOCKER_IMAGE_AFFINITY, P(DOCKER_IMAGE_AFFINITY), YN, 0, LOG_ERR, MSG_FEATURE_OFF},
    {PARAM_SAME_JOB_AFFINITY, P(SAME_JOB_AFFINITY), YN, 0, LOG_ERR, MSG_FEATURE_OFF},
    {PARAM_GLOBAL_LIMITS, P(GLOBAL_LIMITS), YN, 0, LOG_ERR, MSG_FEATURE_OFF},
};

// 1 for a yes word, 0 for a no word, -1 for anything else.
int yesNoValue(yesNoWords words, const char *v)
{
    // The long words count for two of the kinds only. "yes" is 1 for a YN_LONG row, while for a YN
    // row it is no match and gives -1, unless isYes_ itself takes it.
    bool longForm = words == YN_LONG || words == YES_ELSE_0;
    if (isYes_(v) || (longForm && strcasecmp(v, "YES") == 0))
        return 1;
    // For these two kinds nothing is ever bad, so their rows' onBad and message do not come into
    // play.
    if (words == Y_ELSE_0 || words == YES_ELSE_0)
        return 0;
    // -2 is a fourth result: a valid N that asks for no change. It has to differ from 0, which
    // doYesNo would store, and from -1, which it would report.
    if (words == Y_N_KEEPS && strcasecmp(v, "N") == 0)
        return -2;
    // Y_ONLY is left out, so its N falls through to -1; the row for that kind has KEEP_FIELD and
    // MSG_NONE, which makes this the silent case.
    if (words != Y_ONLY && (strcasecmp(v, "N") == 0 || (longForm && strcasecmp(v, "NO") == 0)))
        return 0;
    return -1;
}

// Stores the switch or the row's fallback. It returns 1 on each path, so a bad switch does not end
// the section.
int doYesNo(paramPlace *at, const yesNoKeyword &row, const char *key, const char *value)
{
    int *field = paramField_<int>(pConf->param, row.offset);
    // Tested before the value is looked at: with either flag at 1 the field becomes 0 whatever was
    // configured, even for an N.
    if (row.index == PARAM_ENABLE_HOST_INTERSECTION &&
        (getYaskelmExecutionFlag4Lib() == 1 || getYaskelmFlag4Lib() == 1)) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              "ENABLE_HOST_INTERSECTION is ignored in ZOR/VX cluster. The feature is disabled.");
        *field = 0;
        return 1;
    }
    int v = yesNoValue(row.words, value);
    if (v == -2)
        return 1;
    if (v >= 0) {
        *field = v;
        // Marks that the keyword was given with a valid word; an N sets it as well as a Y.
        if (row.index == PARAM_ZUK_SYNC_HOST_STAT_VORN)
            appendSyncHostStatMsgForExpress = 1;
        return 1;
    }
    // The fallback is written before the message, and KEEP_FIELD leaves what the field held before
    // this keyword.
    if (row.onBad != KEEP_FIELD)
        *field = row.onBad;
    logMsg(row.level, at, row.msg, key, value);
    return 1;
}

// ---- Ranged integers ------------------------------------------------------

enum intFlags {
    // The rows with this flag also name a value in onBad, so the parsed number does not outlast a
    // refusal: doRange overwrites it.
    I_STORED_FIRST = 1,  // the parsed number is written before the test
    // For such a row doRange tests low only; its high is not read and stands as 0.
    I_EXT = 2,           // parsed with ext_atoi, no upper bound
    // Keeps one keyword from overwriting a field that another keyword, or an earlier value, has
    // already filled.
    I_ONLY_UNSET = 4,    // handled only while the field is not set
    I_SILENT = 8,        // a bad value sets neither message nor error
};

// low and high are the accepted limits themselves, both included; doRange widens them by one for
// my_atoi. So high may be at most PARAM_INT_MAX and low must be above INT_MIN.
struct rangeKeyword {
    int index;
    size_t offset;
    int low, high;
    // Multiplied in after the range test, so high * scale must fit an int.
    int scale;
    int flags;
    int onBad;  // KEEP_FIELD or the value stored
    int level;
    paramMsg msg;
    // Numbers for the message alone. They are not derived from low, high or onBad, so a changed
    // limit or default has to be changed here too.
    int n1, n2, n3;
};

// Worded as "less than", so its rows pass 2147483647, one above their high of 2147483646; both
// describe the same limit.
const paramMsg MSG_VENDRA = {PFX_SECTION,
                             "Value <%s> of %s must be an integer greater than or equal to 0 and less than %d", A_VKN};

// Two pairs of keywords share a field. VENDRA_MAX_RUNTIME fills its field only while it is unset,
// whereas VENDRA_MAX_RUNLIMIT writes the same field whenever its value is valid, so the latter
// wins in either order. DEP_JOBS_EVAL and EVALUATE_JOB_DEPENDENCY both write without such a test,
// so of two valid values the one handled last stays.
const rangeKeyword rangeKeywords[] = {
    {PARAM_MAX_EVENT_STREAM_SIZE, P(MAX_EVENT_STREAM_SIZE), 1, 2047, MEGABYTE, 0, PARAM_UNSET, LOG_ERR,
     {PFX_SECTION,
      "MAX_EVENT_STREAM_SIZE value must be an integer greater than 0 and less than 2048. Ignored. Using 2047 MB for "
      "MAX_EVENT_STREAM_SIZE.",
      A_NONE},
     0, 0, 0},
    {PARAM_SLA_TIMER, P(SLA_TIMER), 1, PARAM_INT_MAX, 1, I_STORED_FIRST, 10, LOG_WARNING,
     {PFX_SECTION, "invalid value of SLA_TIMER %s, using default 10s", A_V}, 0, 0, 0},
    {PARAM_KVD_VOQ_TIME2LIVE, P(KVD_VOQ_TIME2LIVE), 1, PARAM_INT_MAX, 1, I_STORED_FIRST, -1, LOG_WARNING,
     {PFX_SECTION, "invalid value of KVD_VOQ_TIME2LIVE %s", A_V}, 0, 0, 0},
    {PARAM_KVD_VOQ_READ_TIMEOUT, P(KVD_VOQ_READ_TIMEOUT), 1, PARAM_INT_MAX, 1, I_STORED_FIRST, -1, LOG_WARNING,
     {PFX_SECTION, "invalid value of KVD_VOQ_READ_TIMEOUT %s", A_V}, 0, 0, 0},
    {PARAM_KVD_VOQ_CONNECT_TIMEOUT, P(KVD_VOQ_CONNECT_TIMEOUT), 1, PARAM_INT_MAX, 1, I_STORED_FIRST, -1,
     LOG_WARNING, {PFX_SECTION, "invalid value of KVD_VOQ_CONNECT_TIMEOUT %s", A_V}, 0, 0, 0},
    {PARAM_DEFAULT_SLA_VELOCITY, P(DEFAULT_SLA_VELOCITY), 1, PARAM_INT_MAX, 1, I_STORED_FIRST, 1, LOG_WARNING,
     {PFX_TAB, "invalid value of DEFAULT_SLA_VELOCITY %s, value must be greater than 0", A_V}, 0, 0, 0},
    {PARAM_VMR_UPDATE_SUMMARY_INTERVAL, P(VMR_UPDATE_SUMMARY_INTERVAL), 0, PARAM_INT_MAX, 1, I_STORED_FIRST,
     PARAM_UNSET, LOG_WARNING,
     {PFX_SECTION, "Value <%s> of VMR_UPDATE_SUMMARY_INTERVAL is not an integer between 0 and %d; ignored", A_VN},
     PARAM_INT_MAX, 0, 0},
    {PARAM_VENDRA_UPDATE_SUMMARY_INTERVAL, P(VENDRA_UPDATE_SUMMARY_INTERVAL), 0, PARAM_INT_MAX, 1, I_STORED_FIRST,
     PARAM_UNSET, LOG_WARNING, MSG_VENDRA, PARAM_UNSET, 0, 0},
    {PARAM_VENDRA_UPDATE_SUMMARY_BY_TASK, P(VENDRA_UPDATE_SUMMARY_BY_TASK), 0, PARAM_INT_MAX, 1, I_STORED_FIRST,
     PARAM_UNSET, LOG_WARNING, MSG_VENDRA, PARAM_UNSET, 0, 0},
    {PARAM_VENDRA_REQUEUE_LIMIT, P(VENDRA_REQUEUE_LIMIT), 0, PARAM_INT_MAX, 1, I_STORED_FIRST, PARAM_UNSET,
     LOG_WARNING, MSG_VENDRA, PARAM_UNSET, 0, 0},
    {PARAM_VENDRA_RETRY_LIMIT, P(VENDRA_RETRY_LIMIT), 0, PARAM_INT_MAX, 1, I_STORED_FIRST, PARAM_UNSET,
     LOG_WARNING, MSG_VENDRA, PARAM_UNSET, 0, 0},
    {PARAM_VENDRA_MAX_TASKS, P(VENDRA_MAX_TASKS), 0, PARAM_INT_MAX, 1, I_STORED_FIRST, PARAM_UNSET, LOG_WARNING,
     MSG_VENDRA, PARAM_UNSET, 0, 0},
    {PARAM_VENDRA_MAX_RUNTIME, P(VENDRA_MAX_RUNTIME), 0, PARAM_INT_MAX, 1, I_STORED_FIRST | I_ONLY_UNSET,
     PARAM_UNSET, LOG_WARNING,
     {PFX_TAB, "Value <%s> of VENDRA_MAX_RUNLIMIT must be an integer greater than or equal to 0 and less than %d",
      A_VN},
     PARAM_UNSET, 0, 0},
    {PARAM_VENDRA_MAX_RUNLIMIT, P(VENDRA_MAX_RUNTIME), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_WARNING,
     {PFX_SECTION,
      "Value <%s> of VENDRA_MAX_RUNLIMIT must be an integer greater than or equal to 0 and less than %d", A_VN},
     PARAM_UNSET, 0, 0},
    {PARAM_MAX_JOB_PREEMPT, P(MAX_JOB_PREEMPT), 1, PARAM_INT_MAX, 1, I_STORED_FIRST, PARAM_UNSET, LOG_WARNING,
     {PFX_SECTION, "Value <%s> of MAX_JOB_PREEMPT is not a positive integer between 1 and %d; ignored", A_VN},
     PARAM_INT_MAX, 0, 0},
    {PARAM_MAX_JOB_REQUEUE, P(MAX_JOB_REQUEUE), 1, PARAM_INT_MAX, 1, I_STORED_FIRST, PARAM_UNSET, LOG_WARNING,
     {PFX_SECTION, "Value <%s> of MAX_JOB_REQUEUE is not a positive integer between  1 and %d; ignored", A_VN},
     PARAM_INT_MAX, 0, 0},
    {PARAM_THRESHOLD_JOBS_DISPATCHED_PER_SESSION, P(THRESHOLD_JOBS_DISPATCHED_PER_SESSION), 1, 100, 1, 0,
     PARAM_UNSET, LOG_ERR,
     {PFX_SECTION, "value <%s> of <%s> not valid: ignored. Valid values are between 1 and 100.", A_VK}, 0, 0, 0},
    {PARAM_MAX_EVENT_STREAM_FILE_NUMBER, P(MAX_EVENT_STREAM_FILE_NUMBER), 1, PARAM_INT_MAX, 1, 0, 10, LOG_ERR,
     {PFX_SECTION, "Value <%s> of %s is not a positive integer between %d and %d; use the default value %d.",
      A_VKNNN},
     1, PARAM_INT_MAX, 10},
    {PARAM_GD_JOB_DISPATCH_RETRY_NUM, P(GD_JOB_DISPATCH_RETRY_NUM), 0, PARAM_INT_MAX, 1, 0, 5, LOG_WARNING,
     MSG_ZERO_OR_POSITIVE, 5, 0, 0},
    {PARAM_GD_JOBVM_RESTORE_DELAY_TIME, P(GD_JOBVM_RESTORE_DELAY_TIME), 0, PARAM_INT_MAX, 1, 0, 0, LOG_WARNING,
     MSG_ZERO_OR_POSITIVE, 0, 0, 0},
    {PARAM_GD_TIMEOUT_WAITING_HVD_START, P(GD_TIMEOUT_WAITING_HVD_START), 0, PARAM_INT_MAX, 1, 0, 1800,
     LOG_WARNING, MSG_ZERO_OR_POSITIVE, 1800, 0, 0},
    {PARAM_GD_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS, P(GD_HOST_DEFRAG_MAX_CONCURRENT_NUM_JOBS), 1, PARAM_INT_MAX, 1,
     0, PARAM_UNSET, LOG_ERR, MSG_UP_TO, PARAM_INT_MAX, 0, 0},
    {PARAM_MAX_JOB_RESERVED, P(MAX_JOB_RESERVED), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_WARNING, MSG_NOT_VALID,
     0, 0, 0},
    {PARAM_SECURE_JOB_INFO_LEVEL, P(SECURE_JOB_INFO_LEVEL), 0, 5, 1, 0, 0, LOG_WARNING,
     {PFX_SECTION, "Value <%s> of %s must be 0-5; setting to the default value (%d).", A_VKN}, 0, 0, 0},
    {PARAM_NO_PREEMPT_INTERVAL, P(NO_PREEMPT_INTERVAL), 0, 0, 1, I_EXT | I_STORED_FIRST, -1, LOG_WARNING,
     {PFX_SECTION,
      "Value <%s> of NO_PREEMPT_INTERVAL must be 0 or a positive integer; setting to the default value (0).", A_V},
     0, 0, 0},
    {PARAM_MAX_TOTAL_TIME_PREEMPT, P(MAX_TOTAL_TIME_PREEMPT), 1, 0, 1, I_EXT | I_STORED_FIRST, -1, LOG_WARNING,
     {PFX_SECTION,
      "Value <%s> of MAX_TOTAL_TIME_PREEMPT must be a positive integer; setting to the default value (largest "
      "allowed integer).",
      A_V},
     0, 0, 0},
    {PARAM_SUB_TRY_INTERVAL, P(SUB_TRY_INTERVAL), 1, PARAM_INT_MAX, 1, 0, 60, LOG_ERR, MSG_UP_TO, PARAM_INT_MAX, 0,
     0},
    {PARAM_MAX_PEND_JOBS, P(MAX_PEND_JOBS), 1, PARAM_INT_MAX, 1, 0, PARAM_UNSET, LOG_ERR, MSG_UP_TO, PARAM_INT_MAX,
     0, 0},
    {PARAM_MAX_PEND_SLOTS, P(MAX_PEND_SLOTS), 1, PARAM_INT_MAX, 1, 0, PARAM_UNSET, LOG_ERR,
     {PFX_BLANKS, "Value <%s> of %s is not a positive integer between 1 and %d; ignored", A_VKN}, PARAM_INT_MAX, 0,
     0},
    {PARAM_MIN_SWITCH_PERIOD, P(MIN_SWITCH_PERIOD), 1, PARAM_INT_MAX, 1, 0, 0, LOG_ERR, MSG_UP_TO, PARAM_INT_MAX, 0,
     0},
    {PARAM_MAX_JOBINFO_QUERY_PERIOD, P(MAX_JOBINFO_QUERY_PERIOD), 1, PARAM_INT_MAX, 1, 0, PARAM_UNSET, LOG_ERR,
     MSG_UP_TO, PARAM_INT_MAX, 0, 0},
    {PARAM_MAX_ACCT_ARCHIVE_FILE, P(MAX_ACCT_ARCHIVE_FILE), 1, PARAM_INT_MAX, 1, 0, -1, LOG_ERR, MSG_UP_TO,
     PARAM_INT_MAX, 0, 0},
    {PARAM_ACCT_ARCHIVE_SIZE, P(ACCT_ARCHIVE_SIZE), 1, PARAM_INT_MAX, 1, 0, -1, LOG_ERR, MSG_UP_TO, PARAM_INT_MAX,
     0, 0},
    {PARAM_ACCT_ARCHIVE_AGE, P(ACCT_ARCHIVE_AGE), 1, PARAM_INT_MAX, 1, 0, -1, LOG_ERR, MSG_UP_TO, PARAM_INT_MAX, 0,
     0},
    {PARAM_SHARED_RESOURCE_UPDATE_FACTOR, P(SHARED_RESOURCE_UPDATE_FACTOR), 1, PARAM_INT_MAX, 1, 0, PARAM_UNSET,
     LOG_ERR, MSG_UP_TO, PARAM_INT_MAX, 0, 0},
    {PARAM_PEND_REASON_UPDATE_INTERVAL, P(PEND_REASON_UPDATE_INTERVAL), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR,
     MSG_UP_TO, PARAM_INT_MAX, 0, 0},
    {PARAM_MAX_CONCURRENT_JOB_QUERY, P(MAX_CONCURRENT_JOB_QUERY), 1, 1000, 1, 0, PARAM_UNSET, LOG_ERR, MSG_BETWEEN,
     1, 1000, 0},
    {PARAM_PG_SUSP_IT, P(PG_SUSP_IT), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR, MSG_FROM_0, PARAM_INT_MAX, 0, 0},
    {PARAM_JOB_EXIT_RATE_DURATION, P(JOB_EXIT_RATE_DURATION), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR,
     MSG_FROM_0, PARAM_INT_MAX, 0, 0},
    {PARAM_ROVAIN_TRIGGER_DURATION, P(ROVAIN_TRIGGER_DURATION), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR,
     MSG_FROM_0, PARAM_INT_MAX, 0, 0},
    {PARAM_PREEMPTION_WAIT_TIME, P(PREEMPTION_WAIT_TIME), 300, PARAM_INT_MAX, 1, 0, 300, LOG_ERR,
     {PFX_SECTION, "Value <%s> of %s is not a positive integer between %d and %d; use the default value %d ",
      A_VKNNN},
     300, PARAM_INT_MAX, 300},
    {PARAM_FL_PLUGIN_UPDATE_INTERVAL, P(FL_UPDATE_INTERVAL), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR,
     {PFX_ENDING, "Value <%s> of %s is not zero or a positive integer.", A_VK}, 0, 0, 0},
    {PARAM_EVENT_UPDATE_INTERVAL, P(EVENT_UPDATE_INTERVAL), 2, PARAM_INT_MAX, 1, I_SILENT, -1, LOG_ERR, MSG_NONE, 0,
     0, 0},
    {PARAM_KB_RECV_TIMEOUT, P(KB_RECV_TIMEOUT), 2, PARAM_INT_MAX, 1, I_SILENT, 0, LOG_ERR, MSG_NONE, 0, 0, 0},
    {PARAM_FL_PENDING_REASON_UPDATE_INTERVAL, P(FL_PENDING_REASON_UPDATE_INTERVAL), 0, PARAM_INT_MAX, 1, 0,
     KEEP_FIELD, LOG_ERR, {PFX_SECTION, "FL pending reason update interval <%s> is not within range; ignored", A_V},
     0, 0, 0},
    {PARAM_FL_PENDING_REASON_PKG_SIZE, P(FL_PENDING_REASON_PKG_SIZE), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR,
     {PFX_SECTION, "FL pending reason package size <%s> is not within range; ignored", A_V}, 0, 0, 0},
    {PARAM_DETECT_IDLE_JOB_AFTER, P(DETECT_IDLE_JOB_AFTER), 1, PARAM_INT_MAX, 1, 0, 0, LOG_ERR, MSG_FROM_0,
     PARAM_INT_MAX, 0, 0},
    {PARAM_MAX_INFO_DIRS, P(MAX_INFO_DIRS), 1, 1024, 1, 0, KEEP_FIELD, LOG_ERR, MSG_UP_TO, 1024, 0, 0},
    {PARAM_JOB_RUNLIMIT_RATIO, P(JOB_RUNLIMIT_RATIO), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR, MSG_MUST_FROM_0,
     PARAM_INT_MAX, 0, 0},
    {PARAM_JOB_POSTPROC_TIMEOUT, P(JOB_POSTPROC_TIMEOUT), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR,
     MSG_MUST_FROM_1, PARAM_INT_MAX, 0, 0},
    {PARAM_ADVRSV_USER_LIMIT, P(ADVRSV_USER_LIMIT), 1, 10000, 1, 0, 100, LOG_ERR,
     {PFX_SECTION,
      "Value <%s> of %s is not a positive integer between %d and %d; ignored. Default value %d will be used.",
      A_VKNNN},
     1, 10000, 100},
    {PARAM_PREEMPT_DELAY, P(PREEMPT_DELAY), 0, PARAM_INT_MAX, 1, 0, -1, LOG_ERR, MSG_NON_NEGATIVE, PARAM_INT_MAX, 0,
     0},
    {PARAM_JOB_PREPROC_TIMEOUT, P(JOB_PREPROC_TIMEOUT), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR,
     MSG_MUST_FROM_1, PARAM_INT_MAX, 0, 0},
    {PARAM_VX_RES_UPDATE_INTERVAL, P(VX_RES_UPDATE_INTERVAL), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR,
     MSG_MUST_FROM_0, PARAM_INT_MAX, 0, 0},
    {PARAM_DEP_JOBS_EVAL, P(DEP_JOBS_EVAL), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR, MSG_MUST_FROM_1,
     PARAM_INT_MAX, 0, 0},
    {PARAM_EVALUATE_JOB_DEPENDENCY, P(DEP_JOBS_EVAL), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR, MSG_MUST_FROM_1,
     PARAM_INT_MAX, 0, 0},
    {PARAM_MAX_PROTOCOL_INSTANCES, P(MAX_PROTOCOL_INSTANCES), 1, PARAM_INT_MAX, 1, 0, -1, LOG_WARNING, MSG_UP_TO,
     PARAM_INT_MAX, 0, 0},
    {PARAM_POWER_SUSPEND_TIMEOUT, P(POWER_SUSPEND_TIMEOUT), 1, PARAM_INT_MAX, 1, 0, 600, LOG_ERR, MSG_BETWEEN, 1,
     PARAM_INT_MAX, 0},
    {PARAM_POWER_STATUS_LOG_MAX, P(POWER_STATUS_LOG_MAX), 1, PARAM_INT_MAX, 1, 0, 10000, LOG_ERR, MSG_BETWEEN, 1,
     PARAM_INT_MAX, 0},
    {PARAM_POWER_ON_WAIT, P(POWER_ON_WAIT), 0, PARAM_INT_MAX, 1, 0, 0, LOG_ERR,
     {PFX_SECTION, "Value <%s> of %s must be a non-negative integer between 0 and %d; ignored", A_VKN},
     PARAM_INT_MAX, 0, 0},
    {PARAM_MAX_CONCURRENT_QUERY, P(MAX_CONCURRENT_QUERY), 1, 1000, 1, 0, PARAM_UNSET, LOG_ERR, MSG_BETWEEN, 1, 1000,
     0},
    {PARAM_ORPHAN_JOB_TERM_GRACE_PERIOD, P(ORPHAN_JOB_TERM_GRACE_PERIOD), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD,
     LOG_ERR, {PFX_SECTION, "Value <%s> of <%s> must be an integer between 0 and %d. Ignored.", A_VKN},
     PARAM_INT_MAX, 0, 0},
    {PARAM_DEFAULT_OSTREL_TIMEOUT, P(DEFAULT_OSTREL_TIMEOUT), 1, 525600, 1, 0, KEEP_FIELD, LOG_ERR, MSG_MUST_FROM_1,
     525600, 0, 0},
    {PARAM_ROVAIN_TRIGGER_INTERVAL, P(ROVAIN_TRIGGER_INTERVAL), 0, PARAM_INT_MAX - 1, 1, 0, 0, LOG_ERR,
     {PFX_SECTION, "Value <%s> of %s is not a positive integer between %d and %d; use the default value %d.",
      A_VKNNN},
     0, PARAM_INT_MAX, 0},
    {PARAM_RC_MAX_REQUESTS, P(RC_MAX_REQUESTS), 0, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR, MSG_BETWEEN_0_IGNORING,
     PARAM_INT_MAX, 0, 0},
    {PARAM_ATTR_MAX_NUM, P(ATTR_MAX_NUM), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD, LOG_ERR, MSG_BETWEEN_0_IGNORING,
     PARAM_INT_MAX, 0, 0},
    {PARAM_JOB_DISPATCH_PACK_SIZE, P(JOB_DISPATCH_PACK_SIZE), 0, PARAM_INT_MAX, 1, 0, 300, LOG_ERR,
     {PFX_SECTION, "JOB_DISPATCH_PACK_SIZE value <%s> is not an integer between 0 and %d; use the default value %d.",
      A_VNN},
     PARAM_INT_MAX, 300, 0},
    {PARAM_ESTIMATOR_MAX_TIME_PREDICTION, P(ESTIMATOR_MAX_TIME_PREDICTION), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD,
     LOG_ERR, MSG_DEFAULT_USED, PARAM_INT_MAX, 10080, 0},
    {PARAM_ESTIMATOR_MAX_JOBS_PREDICTION, P(ESTIMATOR_MAX_JOBS_PREDICTION), 1, PARAM_INT_MAX, 1, 0, KEEP_FIELD,
     LOG_ERR, MSG_DEFAULT_USED, PARAM_INT_MAX, 1000, 0},
    {PARAM_ESTIMATOR_MAX_JOBS_PER_REPORT, P(ESTIMATOR_MAX_JOBS_PER_REPORT), 1, 1000, 1, I_SILENT, KEEP_FIELD,
     LOG_ERR, MSG_NONE, 0, 0, 0},
    {PARAM_ESTIMATOR_REPORT_INTERVAL, P(ESTIMATOR_REPORT_INTERVAL), 0, PARAM_INT_MAX, 1, I_SILENT, KEEP_FIELD,
     LOG_ERR, MSG_NONE, 0, 0, 0},
    {PARAM_ESTIMATOR_SIM_MAX_STEP_TIME, P(ESTIMATOR_SIM_MAX_STEP_TIME), 1, PARAM_INT_MAX, 1, I_SILENT, KEEP_FIELD,
     LOG_ERR, MSG_NONE, 0, 0, 0},
    {PARAM_ESTIMATOR_SIM_ROUND_UP_TIME, P(ESTIMATOR_SIM_ROUND_UP_TIME), 0, PARAM_INT_MAX, 1, I_SILENT, KEEP_FIELD,
     LOG_ERR, MSG_NONE, 0, 0, 0},
};

// Parses, tests, scales and stores one number, or applies the row's fallback. It returns 1
// throughout: a bad number does not end the section.
int doRange(paramPlace *at, const rangeKeyword &row, const char *key, const char *value)
{
    int *field = paramField_<int>(pConf->param, row.offset);
    // Returns before parsing, so a bad value is not reported either once the field is set.
    if ((row.flags & I_ONLY_UNSET) && *field != PARAM_UNSET)
        return 1;
    int n;
    bool ok;
    // ext_atoi's refusal is tested as -2147483647 and not as PARAM_UNSET. NO_PREEMPT_INTERVAL has
    // low 0 here, so 0 passes, and MAX_TOTAL_TIME_PREEMPT has low 1, so it does not.
    if (row.flags & I_EXT) {
        n = ext_atoi(value);
        ok = n != -2147483647 && n >= row.low;
    } else {
        // my_atoi takes limits that lie just outside the range. For MAX_INFO_DIRS, 1 to 1024, the
        // call passes 1025 and 0; a number beyond them comes back as PARAM_UNSET.
        n = my_atoi(value, row.high + 1, row.low - 1);
        ok = n != PARAM_UNSET;
    }
    if (row.flags & I_STORED_FIRST)
        *field = n;
    // Scaled as it is stored: MAX_EVENT_STREAM_SIZE 100 becomes 104857600, in bytes. Most rows
    // have scale 1.
    if (ok) {
        *field = n * row.scale;
        return 1;
    }
    // With PREEMPTION_WAIT_TIME set to 200, below its low of 300, the field gets 300; with
    // MAX_INFO_DIRS set to 2000 the row has KEEP_FIELD and the former value stays.
    if (row.onBad != KEEP_FIELD)
        *field = row.onBad;
    // doAdminRole reads this mark, because the field alone cannot tell a configured 0 from a
    // refused value replaced by 0. SECURE_JOB_INFO_LEVEL must therefore be handled before
    // ENABLE_JOB_INFO_BY_ADMIN_ROLE.
    if (row.index == PARAM_SECURE_JOB_INFO_LEVEL)
        at->secureLevelRejected = 1;
    if (row.flags & I_SILENT)
        return 1;
    logMsg(row.level, at, row.msg, key, value, row.n1, row.n2, row.n3);
    return 1;
}

// ---- Words with codes -------------------------------------------------------

struct codedWord {
    const char *word;
    int code;
};

// A row holds up to three words; a shorter list is filled up with a NULL word, which doWord passes
// over. The codes are what is stored in the field, so they cannot be renumbered for tidiness.
struct wordKeyword {
    int index;
    size_t offset;
    codedWord words[3];
    int onBad;
    int level;
    paramMsg msg;
};

const wordKeyword wordKeywords[] = {
    {PARAM_JOB_GROUP_CLEAN, P(JOB_GROUP_CLEAN), {{"Y", 1}, {"N", 0}, {"ALL", 2}}, 0, LOG_ERR,
     {PFX_SECTION, "value <%s> for the keyword JOB_GROUP_CLEAN must be Y or N or ALL; parameter ignored", A_V}},
    {PARAM_LOCAL_MAX_PREEXEC_RETRY_ACTION, P(LOCAL_MAX_PREEXEC_RETRY_ACTION), {{"EXIT", 1}, {"SUSPEND", 0}, {NULL, 0}},
     0, LOG_ERR,
     {PFX_THE_SECTION, "<%s> action is not supported for LOCAL_MAX_PREEXEC_RETRY_ACTION. Ignoring...", A_V}},
    {PARAM_JOB_DISTRIBUTE_ON_HOST, P(JOB_DISTRIBUTE_ON_HOST), {{"any", 1}, {"balance", 2}, {"pack", 3}}, 1,
     LOG_WARNING,
     {PFX_SECTION, "value <%s> for keyword JOB_DISTRIBUTE_ON_HOST not recognized. Default value \"any\" is used",
      A_V}},
};

// Compares without regard to case and stores the code of the first match: "Balance" for
// JOB_DISTRIBUTE_ON_HOST gives 2. No match stores onBad, reports the value and still returns 1, so
// the section goes on.
int doWord(paramPlace *at, const wordKeyword &row, const char *key, const char *value)
{
    int *field = paramField_<int>(pConf->param, row.offset);
    for (const codedWord &w : row.words) {
        // The NULL test comes first because strcasecmp may not be given a NULL word.
        if (w.word != NULL && strcasecmp(value, w.word) == 0) {
            *field = w.code;
            return 1;
        }
    }
    *field = row.onBad;
    logMsg(row.level, at, row.msg, key, value);
    return 1;
}

// ---- Texts stored as given ------------------------------------------------

struct textKeyword {
    int index;
    size_t offset;
    bool checked;  // false: a lost copy leaves the field empty
};

const textKeyword textKeywords[] = {
    {PARAM_FL_RESOURCE_MATCHING_CRITERIA, P(FL_RESOURCE_MATCHING_CRITERIA), true},
    {PARAM_DEFAULT_QUEUE, P(DEFAULT_QUEUE), true},
    {PARAM_DEFAULT_APPLICATION, P(DEFAULT_APPLICATION), true},
    {PARAM_DEFAULT_HOST_SPEC, P(DEFAULT_HOST_SPEC), true},
    {PARAM_PREEMPTABLE_RESOURCES, P(PREEMPTABLE_RESOURCES), true},
    {PARAM_DEFAULT_USER_GROUP, P(DEFAULT_USER_GROUP), false},
    {PARAM_SYSTEM_MAPPING_ACCOUNT, P(SYSTEM_MAPPING_ACCOUNT), false},
};

// A checked row returns what storeParamText returns, so a failed copy gives -1 and ends the
// section, with the old text kept. An unchecked row frees the old text first and goes on with
// whatever strdup gave, which may be NULL.
int doText(const textKeyword &row, const char *value)
{
    char **field = paramField_<char *>(pConf->param, row.offset);
    if (row.checked)
        return storeParamText(field, value);
    free(*field);
    *field = strdup(value);
    return 1;
}

// ---- Factors ----------------------------------------------------------------

struct factorKeyword {
    int index;
    size_t offset;
};

// Two rows, FAIRSHARE_ADJUSTMENT_FACTOR and FWD_JOB_FACTOR, have cases of their own in doFactor,
// which name the fields directly; their offsets are not used there.
const factorKeyword factorKeywords[] = {
    {PARAM_RUN_TIME_FACTOR, P(RUN_TIME_FACTOR)},
    {PARAM_WAIT_TIME_FACTOR, P(WAIT_TIME_FACTOR)},
    {PARAM_RUN_JOB_FACTOR, P(RUN_JOB_FACTOR)},
    {PARAM_CPU_TIME_FACTOR, P(CPU_TIME_FACTOR)},
    {PARAM_COMMITTED_RUN_TIME_FACTOR, P(COMMITTED_RUN_TIME_FACTOR)},
    {PARAM_FAIRSHARE_ADJUSTMENT_FACTOR, P(FAIRSHARE_ADJUSTMENT_FACTOR)},
    {PARAM_FWD_PEND_JOB_FACTOR, P(FWD_PEND_JOB_FACTOR)},
    {PARAM_FWD_JOB_FACTOR, P(FWD_JOB_FACTOR)},
    {PARAM_GPU_RUN_TIME_FACTOR, P(GPU_RUN_TIME_FACTOR)},
};

// One place for the limits, so that doFactor, its look at FWD_JOB_FACTOR and doHistHours judge a
// text alike. A refusal comes back as PARAM_FLOAT_UNSET.
float factorOf(const char *value)
{
    return my_atof(value, PARAM_FLOAT_UNSET, FLOAT_LOWER);
}

// A plain factor goes to its row's field; two factors also write related fields and a global. A
// refused number is reported and leaves the field as it was.
int doFactor(paramPlace *at, const factorKeyword &row, const char *key, const char *value)
{
    struct parameterInfo *param = pConf->param;
    float f = factorOf(value);
    if (f == PARAM_FLOAT_UNSET) {
        logMsg(LOG_ERR, at, MSG_NOT_NUMBER, key, value);
        return 1;
    }
    switch (row.index) {
    case PARAM_FAIRSHARE_ADJUSTMENT_FACTOR:
        // FWD_JOB_FACTOR writes FAIRSHARE_ADJUSTMENT_FACTOR too, so a valid one takes precedence
        // over this keyword. Its raw text is parsed here, which makes the outcome independent of
        // the order of the two; an invalid FWD_JOB_FACTOR does not stand in the way.
        if (paramGiven(at, PARAM_FWD_JOB_FACTOR) && factorOf(at->keys[PARAM_FWD_JOB_FACTOR].value) != PARAM_FLOAT_UNSET) {
            logParamAt(LOG_ERR, at, PFX_SECTION,
                  textf("Value <%s> of %s is not compatible with FWD_JOB_FACTOR; ignored", value, key));
            return 1;
        }
        param->FAIRSHARE_ADJUSTMENT_FACTOR = f;
        ParamadjustFactor = f;
        // The pending-job factor follows this one. FWD_PEND_JOB_FACTOR given as a keyword writes
        // the same field through the default case, so the one handled last stays.
        param->FWD_PEND_JOB_FACTOR = f;
        return 1;
    case PARAM_FWD_JOB_FACTOR:
        param->FWD_JOB_FACTOR = f;
        // Sets the adjustment factor as well, while ParamadjustFactor and FWD_PEND_JOB_FACTOR are
        // left alone; only the case above writes those two together.
        param->FAIRSHARE_ADJUSTMENT_FACTOR = f;
        ParamfwdJobFactor = f;
        return 1;
    default:
        *paramField_<float>(pConf->param, row.offset) = f;
        return 1;
    }
}

// ---- Keywords of their own: first group -----------------------------------

int doZukManager(paramPlace *, const char *, char *value)
{
    zo_syslog(LOG_WARNING, "%s: Ignore ZUK_MANAGER value <%s>; use MANAGERS  defined in cluster file instead", FN,
              value);
    zukerrno = ZUKE_CONF_WARNING;
    return 1;
}

// The value is not even looked at: the field becomes 0 whatever was configured, and a warning says
// so.
int doSchedulerThreads(paramPlace *at, const char *, char *)
{
    logParamAt(LOG_WARNING, at, PFX_SECTION, "SCHEDULER_THREADS is not supported at current platform.");
    pConf->param->SCHEDULER_THREADS = 0;
    return 1;
}

int doJobSwitch2Event(paramPlace *, const char *, char *)
{
    zo_syslog(LOG_WARNING, "%s: JOB_SWITCH2_EVENT is obsolete, use JOB_ARRAY_EVENTS_COMBINE instead.", FN);
    zukerrno = ZUKE_CONF_WARNING;
    pConf->param->JOB_SWITCH2_EVENT = 0;
    return 1;
}

// Needs ENABLE_DEFAULT_VOQ_SLA to have been handled before it, since it tests that field for NULL.
// The field starts at 0 and a yes word alone raises it to 1, so other words mean 0 without a
// message.
int doKvdUseVoqMxj(paramPlace *at, const char *, char *value)
{
    struct parameterInfo *param = pConf->param;
    param->KVD_USE_VOQ_MXJ = 0;
    if (param->ENABLE_DEFAULT_VOQ_SLA == NULL) {
        logParamAt(LOG_WARNING, at, PFX_SECTION,
              textf("ENABLE_DEFAULT_VOQ_SLA is not defined, KVD_USE_VOQ_MXJ setting %s ignored", value));
        return 1;
    }
    if (isYes_(value) || strcasecmp(value, "YES") == 0)
        param->KVD_USE_VOQ_MXJ = 1;
    return 1;
}

// Reads TRACK_ELIGIBLE_PENDINFO, which must be settled first; while that is 0 the line is reported
// and the interval keeps its former value. With tracking on, a number from 1 upward is stored and
// anything else gives 5.
int doSnapshotInterval(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *param = pConf->param;
    if (param->TRACK_ELIGIBLE_PENDINFO == 0) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value of %s will not take effect until TRACK_ELIGIBLE_PENDINFO is enabled. Ignoring line.", key));
        return 1;
    }
    int n = my_atoi(value, PARAM_UNSET, 0);
    if (n != PARAM_UNSET) {
        param->ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL = n;
        return 1;
    }
    param->ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL = 5;
    logParamAt(LOG_WARNING, at, PFX_SECTION,
          textf("Value <%s> of %s must be a positive integer between 1 and 2147483646; setting to the default value "
                "(%d).",
                value, key, 5));
    return 1;
}

// Uses the results of ENABLE_HIST_RUN_TIME and HIST_HOURS, so both have to be handled earlier. A
// value survives only when the first is not 0 and the second is practically 0; otherwise the field
// ends as -1.
int doExpiredTime(paramPlace *at, const char *, char *value)
{
    struct parameterInfo *param = pConf->param;
    int n = my_atoi(value, PARAM_UNSET, 0);
    param->EXPIRED_TIME = n;
    if (n == PARAM_UNSET) {
        logParamAt(LOG_WARNING, at, PFX_SECTION,
              textf("Value <%s> of EXPIRED_TIME is not a positive integer between 1 and %d. Ignored", value,
                    PARAM_INT_MAX));
        param->EXPIRED_TIME = -1;
    }
    // Tested for a refused number too, so one bad line can produce both messages. HIST_HOURS is a
    // float holding a whole number, so "above 0.01" stands for "not zero".
    if (param->ENABLE_HIST_RUN_TIME == 0 || param->HIST_HOURS > 0.01f) {
        logParamAt(LOG_ERR, at, PFX_SECTION, "when ENABLE_HIST_RUN_TIME=n or HIST_HOURS!=0, EXPIRED_TIME is ignored.");
        param->EXPIRED_TIME = -1;
    }
    return 1;
}

// A '/' returns -1, which ends the section, unlike the bad values of most other keywords. The
// field is untouched in that case, and doKvdUseVoqMxj then judges by what it held before.
int doDefaultVoqSla(paramPlace *at, const char *, char *value)
{
    if (strchr(value, '/') != NULL) {
        logParamAt(LOG_WARNING, at, PFX_SECTION,
              "ENABLE_DEFAULT_VOQ_SLA contains illegal character '/', default SLA is not set.");
        return -1;
    }
    return storeParamText(&pConf->param->ENABLE_DEFAULT_VOQ_SLA, value);
}

// Stores the path first and then clears it again if a check fails, so NULL afterwards means the
// default location. Returns 1 after a failed check and -1 only for a lost copy.
int doEventStreamFile(paramPlace *at, const char *, char *value)
{
    char **field = &pConf->param->EVENT_STREAM_FILE;
    if (storeParamText(field, value) < 0)
        return -1;
    // The checks run only when the real user is the first administrator. access tests the rights
    // of the real user, so for somebody else the answer would not be about the account that
    // matters here; the path is then kept unchecked.
    if (adminIDarray == NULL || getuid() != (uid_t)adminIDarray[0])
        return 1;
    std::string dir = value;
    size_t slash = dir.rfind('/');
    // The last slash is kept: "/a/b/stream" is tested as "/a/b/". A name without a slash stays
    // whole and is tested itself.
    if (slash != std::string::npos)
        dir.resize(slash + 1);
    if (access(dir.c_str(), W_OK) != 0) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("the path <%s> to EVENT_STREAM_FILE does not exist or has no write permission;ignored. Default "
                    "stream file location used",
                    dir.c_str()));
        clearText(field);
        return 1;
    }
    struct stat st;
    // A file that does not exist yet passes, since its directory is writable; what is refused is a
    // path that names an existing directory.
    if (stat(value, &st) == 0 && S_ISDIR(st.st_mode)) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("EVENT_STREAM_FILE <%s> is a directory; ignored. Default stream file location used", value));
        clearText(field);
    }
    return 1;
}

// Has three outcomes: an existing directory is stored, a well-formed path that is not one is
// stored too but with a message, and a malformed path clears the field.
int doVendraAcctDir(paramPlace *at, const char *, char *value)
{
    char **field = &pConf->param->VENDRA_ACCT_DIR;
    // This call may shorten value in place, dropping leading blanks and one trailing separator, so
    // the texts stored and printed below are the shortened ones.
    if (checkJobAttaDir(value))
        return storeParamText(field, value);
    if (checkSpoolDir(value) == 0) {
        free(*field);
        *field = putstr_(value);
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of VENDRA_ACCT_DIR must be an absolute directory path to an existing directory. Make "
                    "sure the vendra accounting directory exists before running vendra.",
                    value));
        return 1;
    }
    clearText(field);
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("Value <%s> of VENDRA_ACCT_DIR not valid; ignored", value));
    return 1;
}

// Accepts the word bare or inside double quotes, in either case, and stores the table's own
// spelling: "FULL" in quotes is kept as full. Readers of the field can thus compare with three
// fixed words; a refused value becomes brief.
int doResReqDisplay(paramPlace *at, const char *, char *value)
{
    static const char *const shown[] = {"none", "brief", "full"};
    char **field = &pConf->param->TARVO_RES_REQ_DISPLAY;
    for (const char *word : shown) {
        std::string quoted = std::string("\"") + word + "\"";
        if (strcasecmp(value, word) == 0 || strcasecmp(value, quoted.c_str()) == 0) {
            free(*field);
            *field = putstr_(word);
            return 1;
        }
    }
    logParamAt(LOG_WARNING, at, PFX_SECTION,
          textf("Value for TARVO_RES_REQ_DISPLAY <%s> is not valid. Default value <brief> used instead", value));
    free(*field);
    *field = putstr_("brief");
    return 1;
}

// Checks a list of CPU numbers but stores the text as given, separators included. A text of more
// than 1023 characters leaves the field alone, whereas a bad number inside the list sets it to
// NULL.
int doCpuList(paramPlace *at, const char *key, char *value, char **field)
{
    if (strlen(value) > CPU_LIST_MAX) {
        logParamAt(LOG_WARNING, at, PFX_SECTION,
              textf("Value <%s> of %s is too long, the length of string must be fewer than <%d> characters. "
                    "Ignored...",
                    value, key, CPU_LIST_MAX + 1));
        return 1;
    }
    // strtok_r writes NULs into the text it cuts, while value is still needed whole for the
    // messages and the stored copy.
    std::string copy = value;
    bool rejected = false;
    char *save = NULL;
    for (char *piece = strtok_r(&copy[0], " \t;,", &save); piece != NULL; piece = strtok_r(NULL, " \t;,", &save)) {
        // The lower limit of -1 lets 0 through, which gets a warning of its own below but does not
        // reject the list: "0,4;6" is reported once and stored in full.
        int n = my_atoi(piece, PARAM_UNSET, -1);
        if (n == PARAM_UNSET) {
            logParamAt(LOG_WARNING, at, PFX_SECTION,
                  textf("Value <%s> of %s must be a list of positive integers between 0 and %d. Ignored...", value,
                        key, PARAM_INT_MAX));
            rejected = true;
            break;
        }
        if (n == 0)
            logParamAt(LOG_WARNING, at, PFX_SECTION,
                  textf("Value <%s> of %s; you should not include CPU #0 in the CPU list", value, key));
    }
    // value belongs to the section's key list and not to the field, so it is still valid for the
    // copy after the old text is freed.
    free(*field);
    *field = rejected ? NULL : putstr_(value);
    return 1;
}

int doKvdQueryCpus(paramPlace *at, const char *key, char *value)
{
    return doCpuList(at, key, value, &pConf->param->KVD_QUERY_CPUS);
}

int doEstimatorCpus(paramPlace *at, const char *key, char *value)
{
    return doCpuList(at, key, value, &pConf->param->ESTIMATOR_CPUS);
}

struct namedBit {
    const char *name;
    int bit;
};

// Collects role names into a bit set: "queue cluster" gives 2 | 1 = 3. An unknown word is reported
// and left out, and the known ones beside it still count.
int doAdminRole(paramPlace *at, const char *, char *value)
{
    static const namedBit roles[] = {{"cluster", 1}, {"queue", 2}, {"usergroup", 4}};
    struct parameterInfo *param = pConf->param;
    // A level that is given but was refused counts as missing. The field holds 0 in that case too,
    // so the mark left by doRange is needed to see it.
    if (!paramGiven(at, PARAM_SECURE_JOB_INFO_LEVEL) || at->secureLevelRejected) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameters: ENABLE_JOB_INFO_BY_ADMIN_ROLE cannot be defined without "
                  "SECURE_JOB_INFO_LEVEL configuration in zuk.params; ignored ENABLE_JOB_INFO_BY_ADMIN_ROLE.",
                  FN, at->fname);
        zukerrno = ZUKE_CONF_WARNING;
        param->ENABLE_JOB_INFO_BY_ADMIN_ROLE = 0;
        return 1;
    }
    int bits = 0;
    std::string copy = value;
    char *cursor = &copy[0];
    for (char *word; (word = getNextWord_(&cursor)) != NULL;) {
        bool known = false;
        for (const namedBit &r : roles) {
            if (strcasecmp(word, r.name) == 0) {
                bits |= r.bit;
                known = true;
                break;
            }
        }
        if (!known)
            logParamAt(LOG_ERR, at, PFX_SECTION,
                  textf("Value <%s> of ENABLE_JOB_INFO_BY_ADMIN_ROLE must be usergroup, queue, cluster or a "
                        "combination of; Ignored.",
                        word));
    }
    // Overwrites the former set and does not add to it; a value of unknown words alone stores 0.
    param->ENABLE_JOB_INFO_BY_ADMIN_ROLE = bits;
    return 1;
}

// Each name is one bit, so that doScheduleEnhance can combine and test them with masks; a new
// value must be the next power of two.
enum scheduleEnhance {
    FL_RESOURCE_ONLY = 1,
    FL_COUNT_PREEMPTABLE = 2,
    FL_HIGH_QUEUE_PRIORITY = 4,
    FL_PREEMPTABLE_QUEUE_PRIORITY = 8,
    FL_PENDING_WHEN_NOSLOTS = 16,
    FL_DYN_CLUSTER_WEIGHTING = 32,
};

// Two settings must stand alone, and three others bring FL_COUNT_PREEMPTABLE with them. Any
// rejected word or combination keeps the whole line from being stored, unlike doAdminRole, which
// keeps the good words.
int doScheduleEnhance(paramPlace *at, const char *, char *value)
{
    static const namedBit names[] = {
        {"RESOURCE_ONLY", FL_RESOURCE_ONLY},
        {"COUNT_PREEMPTABLE", FL_COUNT_PREEMPTABLE},
        {"HIGH_QUEUE_PRIORITY", FL_HIGH_QUEUE_PRIORITY},
        {"PREEMPTABLE_QUEUE_PRIORITY", FL_PREEMPTABLE_QUEUE_PRIORITY},
        {"PENDING_WHEN_NOSLOTS", FL_PENDING_WHEN_NOSLOTS},
        {"DYN_CLUSTER_WEIGHTING", FL_DYN_CLUSTER_WEIGHTING},
    };
    // The mask is 4 | 8 | 16 = 28.
    const int needsCount = FL_HIGH_QUEUE_PRIORITY | FL_PREEMPTABLE_QUEUE_PRIORITY | FL_PENDING_WHEN_NOSLOTS;
    int bits = 0;
    bool rejected = false;
    std::string copy = value;
    char *cursor = &copy[0];
    for (char *word; (word = getNextWord_(&cursor)) != NULL;) {
        bool known = false;
        for (const namedBit &n : names) {
            if (strcasecmp(word, n.name) == 0) {
                bits |= n.bit;
                known = true;
                break;
            }
        }
        if (!known) {
            logParamAt(LOG_ERR, at, PFX_ENDING, textf("FL_PLUGIN_SCHEDULE_ENHANCE value <%s> is not valid; Line ignored", word));
            // Only marks the line: the loop goes on, so each unknown word gets its message, and
            // the combination tests below still run on the known ones.
            rejected = true;
        }
    }
    if (bits != 0) {
        // Equality with the single bit means that nothing else was given. RESOURCE_ONLY with
        // HIGH_QUEUE_PRIORITY gives 1 | 4 = 5, which differs from 1 and is rejected.
        if ((bits & FL_RESOURCE_ONLY) && bits != FL_RESOURCE_ONLY) {
            logParamAt(LOG_ERR, at, PFX_ENDING,
                  "RESOURCE_ONLY cannot be used with other FL_PLUGIN_SCHEDULE_ENHANCE settings. Line ignored.");
            rejected = true;
        } else if ((bits & FL_DYN_CLUSTER_WEIGHTING) && bits != FL_DYN_CLUSTER_WEIGHTING) {
            logParamAt(LOG_ERR, at, PFX_ENDING,
                  "DYN_CLUSTER_WEIGHTING cannot be used with other FL_PLUGIN_SCHEDULE_ENHANCE settings. Line ignored.");
            rejected = true;
        } else if ((bits & needsCount) && !(bits & FL_COUNT_PREEMPTABLE)) {
            logParamAt(LOG_ERR, at, PFX_ENDING,
                  "if any one of HIGH_QUEUE_PRIORITY, PREEMPTABLE_QUEUE_PRIORITY or PENDING_WHEN_NOSLOTS is set, "
                  "COUNT_PREEMPTABLE is automatically set.");
        }
        if (bits & needsCount)
            bits |= FL_COUNT_PREEMPTABLE;
    }
    // On rejection the field keeps its former set. A value without words passes with 0 and clears
    // it.
    if (!rejected)
        pConf->param->FL_SCHEDULING_ENHANCE = bits;
    return 1;
}

// The check itself logs and is handed the field. Its failures, lack of memory included, become a
// warning here and the result stays 1, so the section goes on.
int doVmMemsizeStep(paramPlace *at, const char *key, char *value)
{
    if (setMemsizeRoundupUnit(value, at->fname, &at->lineNum, key, &pConf->param->GD_VM_MEMSIZE_STEP) < 0)
        zukerrno = ZUKE_CONF_WARNING;
    return 1;
}

int doVmJobMemReq(paramPlace *at, const char *key, char *value)
{
    if (setVmJobDefaultMemsize(value, at->fname, &at->lineNum, key, &pConf->param->GD_VMJOB_MEM_REQ) < 0)
        zukerrno = ZUKE_CONF_WARNING;
    return 1;
}

// ---- Keywords of their own: second group ----------------------------------

int doHistHours(paramPlace *at, const char *key, char *value)
{
    float f = factorOf(value);
    // Subtracting the whole part leaves the fraction: 5.5 - 5 = 0.5 is refused and 5 - 5 = 0
    // passes. A refused value leaves HIST_HOURS as it was, which doExpiredTime reads later.
    if (f != PARAM_FLOAT_UNSET && !(f - (float)(long)f > 0)) {
        pConf->param->HIST_HOURS = f;
        return 1;
    }
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("Value <%s> of %s is not a positive integer; ignored", value, key));
    return 1;
}

enum preemptForBits {
    PF_GROUP_MAX = 1,
    PF_GROUP_JLP = 2,
    PF_USER_JLP = 4,
    PF_HOST_JLU = 8,
    PF_MINI_JOB = 16,
    PF_LEAST_RUN_TIME = 32,
    PF_OPTIMAL_MINI_JOB = 64,
    PF_BUSY = 128,
};

// The bits are added to what PREEMPT_FOR already holds; nothing here clears it first, in contrast
// to doPreemptJobtype. Unknown words are reported and passed over.
int doPreemptFor(paramPlace *at, const char *, char *value)
{
    static const namedBit names[] = {
        {"GROUP_MAX", PF_GROUP_MAX},   {"USER_JLP", PF_USER_JLP},
        {"GROUP_JLP", PF_GROUP_JLP},   {"HOST_JLU", PF_HOST_JLU},
        {"MINI_JOB", PF_MINI_JOB},     {"LEAST_RUN_TIME", PF_LEAST_RUN_TIME},
        {"OPTIMAL_MINI_JOB", PF_OPTIMAL_MINI_JOB}, {"BUSY", PF_BUSY},
    };
    int &field = pConf->param->PREEMPT_FOR;
    std::string copy = value;
    char *cursor = &copy[0];
    for (char *word; (word = getNextWord_(&cursor)) != NULL;) {
        bool known = false;
        for (const namedBit &n : names) {
            if (strcasecmp(word, n.name) == 0) {
                field |= n.bit;
                known = true;
                break;
            }
        }
        if (!known)
            logParamAt(LOG_ERR, at, PFX_SECTION, textf("PREEMPT_FOR value <%s> unrecognizable; ignored", word));
    }
    // Tests the whole field, so a bit that was there before this line counts as well. With both
    // words given, 16 | 64 = 80 is reduced to 64 and OPTIMAL_MINI_JOB wins.
    if ((field & PF_MINI_JOB) && (field & PF_OPTIMAL_MINI_JOB)) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("PREEMPT_FOR value <%s>, MINI_JOB and OPTIMAL_MINI_JOB cannot be defined at the same time; "
                    "ignoring MINI_JOB",
                    value));
        field &= ~PF_MINI_JOB;
    }
    return 1;
}

// Y and ALL store 1, and everything else stores 0. Of those other words just N is silent; PARTIAL
// has a message of its own as an obsolete word.
int doCondensePendingReasons(paramPlace *at, const char *, char *value)
{
    int &field = pConf->param->CONDENSE_PENDING_REASONS;
    if (isYes_(value) || strcasecmp(value, "ALL") == 0) {
        field = 1;
        return 1;
    }
    field = 0;
    if (strcasecmp(value, "N") == 0)
        return 1;
    if (strcasecmp(value, "PARTIAL") == 0)
        logParamAt(LOG_ERR, at, PFX_SECTION,
              "value PARTIAL in parameter CONDENSE_PENDING_REASONS is obsolete; parameter ignored");
    else
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("unrecognizable value <%s> for the keyword CONDENSE_PENDING_REASONS; Default value is used",
                    value));
    return 1;
}

// Tries the text as a plain number first and as a percentage second, and writes the one field that
// fits: "30" goes to count, "30%" to percent. The other field is not touched on success; a text
// that is neither sets both to -1.
int doNoPreempt(paramPlace *at, const char *key, const char *value, int *count, int *percent)
{
    int n = my_atoi(value, PARAM_UNSET, 0);
    if (n != PARAM_UNSET) {
        *count = n;
        return 1;
    }
    // The limits 100 and 0 lie outside the accepted range, so the percentages run from 1 to 99, as
    // the message says.
    int pct = my_atop(value, 100, 0);
    if (pct != PARAM_UNSET) {
        *percent = pct;
        return 1;
    }
    logParamAt(LOG_ERR, at, PFX_SECTION,
          textf("Value <%s> of %s is not a positive integer between 1 and %d or a percentage between 1%% and 99%%; "
                "ignored",
                value, key, PARAM_INT_MAX));
    *count = -1;
    *percent = -1;
    return 1;
}

int doNoPreemptRunTime(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *p = pConf->param;
    return doNoPreempt(at, key, value, &p->NO_PREEMPT_RUN_TIME, &p->NO_PREEMPT_RUN_TIME_PERCENT);
}

int doNoPreemptFinishTime(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *p = pConf->param;
    return doNoPreempt(at, key, value, &p->NO_PREEMPT_FINISH_TIME, &p->NO_PREEMPT_FINISH_TIME_PERCENT);
}

// Turns runs of blanks and quotes into one space and drops those at the start, so that readers
// find plain words. The text "a  'b' c" becomes "a b c".
int doArAvailableStatus(paramPlace *at, const char *key, char *value)
{
    std::string work;
    bool afterWord = false;
    for (const char *p = value; *p != '\0'; p++) {
        if (*p == ' ' || *p == '\'' || *p == '"') {
            // The space is added only after a word; afterWord is then cleared, which swallows the
            // rest of the run. A quote that closes the text still leaves one space at the end.
            if (afterWord)
                work += ' ';
            afterWord = false;
            continue;
        }
        work += *p;
        afterWord = true;
    }
    // Measured after the clean-up, so a longer raw text may still fit. Too long a text leaves the
    // field as it was.
    if (work.size() > WORK_TEXT_MAX) {
        logMsg(LOG_ERR, at, MSG_INCORRECT, key, value);
        return 1;
    }
    return storeParamText(&pConf->param->AR_AVAILABLE_STATUS, work.c_str());
}

// The form of the path is all that is checked, not whether the directory exists. A refused path
// clears the field, so an earlier value does not stay in force.
int doJobSpoolDir(paramPlace *, const char *, char *value)
{
    char **field = &pConf->param->JOB_SPOOL_DIR;
    if (checkSpoolDir(value) == 0)
        return storeParamText(field, value);
    clearText(field);
    zo_syslog(LOG_ERR, "%s: Invalid JOB_SPOOL_DIR!", FN);
    zukerrno = ZUKE_CONF_WARNING;
    return 1;
}

// Stricter than JOB_SPOOL_DIR: the directory has to exist. checkJobAttaDir answers 1 for yes, so
// its result is used directly and not compared with 0.
int doJobAttaDir(paramPlace *, const char *, char *value)
{
    char **field = &pConf->param->JOB_ATTA_DIR;
    if (checkJobAttaDir(value))
        return storeParamText(field, value);
    clearText(field);
    zo_syslog(LOG_ERR, "%s: Invalid JOB_ATTA_DIR!.", FN);
    zukerrno = ZUKE_CONF_WARNING;
    return 1;
}

int doDefaultProject(paramPlace *at, const char *, char *value)
{
    if (strlen(value) > WORK_TEXT_MAX) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("The length of the project name <%s> in DEFAULT_PROJECT cannot exceed 511 characters; ignored",
                    value));
        return 1;
    }
    return storeParamText(&pConf->param->DEFAULT_PROJECT, value);
}

// Three tests in turn: length, form of the name, and the kind of cluster. Whichever fails, the
// field keeps what it held and the section goes on.
int doDefaultJobgroup(paramPlace *at, const char *, char *value)
{
    if (strlen(value) > WORK_TEXT_MAX) {
        logParamAt(LOG_ERR, at, PFX_SECTION, textf("DEFAULT_JOBGROUP value <%s> is too long; ignored", value));
        return 1;
    }
    if (!checkJgrpOption(value)) {
        logParamAt(LOG_ERR, at, PFX_SECTION, textf("DEFAULT_JOBGROUP value <%s> is bad Job Group name; ignored", value));
        return 1;
    }
    // Tested last, so a name that is bad as such is reported as bad even on an execution cluster.
    if (getYaskelmExecutionFlag4Lib() != 0) {
        logParamAt(LOG_WARNING, at, PFX_SECTION,
              textf("Cannot define the job group in the ZOR/VX execution cluster. DEFAULT_JOBGROUP setting %s is "
                    "ignored",
                    value));
        return 1;
    }
    return storeParamText(&pConf->param->DEFAULT_JOBGROUP, value);
}

// The text of one ':'-separated part at p, advancing p past it.
std::string takeTimePart(const char *&p)
{
    // Stops on the ':' and does not step over it; the caller skips the colons. At the end of the
    // text the part is empty, which the caller takes as "not given".
    size_t n = strcspn(p, ":");
    std::string part(p, n);
    p += n;
    return part;
}

// Brings the time to the form hh:mm by way of the local clock and stores that, not the configured
// text: "8" is completed to "8:00" and stored as "08:00". A time that cannot be read returns -1
// and ends the section.
int doAcctArchiveTime(paramPlace *at, const char *key, char *value)
{
    // Static because timedConfCall is handed their addresses on each run and what it keeps there
    // has to last from one call to the next.
    static double timing[3];
    static int site;
    // A text that starts with ':' after its blanks has no hour and is refused before it is cut up.
    const char *p = value + strspn(value, " \t");
    bool ok = *p != ':';
    std::string work;
    if (ok) {
        p = value;
        std::string hour = takeTimePart(p);
        ok = !hour.empty();
        // Skips a run of colons, so "8::30" reads like "8:30".
        p += strspn(p, ":");
        std::string minute = takeTimePart(p);
        work = hour + ":" + (minute.empty() ? "00" : minute);
        p += strspn(p, ":");
        std::string third = takeTimePart(p);
        // A third part does not make the time invalid: for "8:30:15" the "15" is reported,
        // zukerrno becomes ZUKE_BAD_TIME, and 08:30 is stored all the same.
        if (ok && !third.empty()) {
            logParamAt(LOG_ERR, at, PFX_SECTION,
                  textf("Value <%s> of %s is illegal. %s should be changed to hh:mm <hh is between 0 and 23 ; mm is "
                        "between 0 and 59> format. %s in %s is ignored.",
                        value, key, key, third.c_str(), key),
                  false);
            zukerrno = ZUKE_BAD_TIME;
        }
    }
    time_t when = 0;
    if (ok)
        ok = gettimefortoday(work.c_str(), &when) >= 0;
    struct tm local;
    // The ok tests chain the steps, so localtime_r gets a time only if gettimefortoday gave one,
    // and local is read below only after the return for a failure.
    if (ok)
        ok = timedConfCall(&site, "localtime", timing, [&] { return localtime_r(&when, &local); }) != NULL;
    if (!ok) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of %s is illegal and ignored. %s should be changed to hh:mm <hh is between 0 and 23 ; "
                    "mm is between 0 and 59> format.",
                    value, key, key),
              false);
        zukerrno = ZUKE_BAD_TIME;
        return -1;
    }
    char text[16];
    snprintf(text, sizeof(text), "%02d:%02d", local.tm_hour, local.tm_min);
    return storeParamText(&pConf->param->ACCT_ARCHIVE_TIME, text);
}

// Reads the text as a plain number first. Failing that, it takes the last character as a unit:
// "5m" is 5 with unit code 2, and "5x" is refused since its code is 0.
int doJobAcceptInterval(paramPlace *at, const char *, char *value)
{
    struct parameterInfo *param = pConf->param;
    int n = my_atoi(value, PARAM_UNSET, -1);
    if (n != PARAM_UNSET) {
        // The unit field is left as it stands, so a plain number is read in whatever unit was in
        // force.
        param->JOB_ACCEPT_INTERVAL = n;
        return 1;
    }
    std::string number = value;
    char unit = number.empty() ? '\0' : number.back();
    if (!number.empty())
        number.pop_back();
    n = my_atoi(number.c_str(), PARAM_UNSET, -1);
    // The codes are 1 for s or S and 2 for m or M; 0 means no known unit and makes the test below
    // fail.
    int unitCode = (unit == 's' || unit == 'S') ? 1 : (unit == 'm' || unit == 'M') ? 2 : 0;
    if (n != PARAM_UNSET && unitCode != 0) {
        param->JOB_ACCEPT_INTERVAL = n;
        param->JOB_ACCEPT_INTERVAL_UNIT = unitCode;
        return 1;
    }
    logParamAt(LOG_ERR, at, PFX_SECTION,
          textf("Incorrect JOB_ACCEPT_INTERVAL value <%s>. JOB_ACCEPT_INTERVAL must be an integer between 0 and %d. "
                "Optional interval units are S|s|M|m. Ignored.",
                value, PARAM_INT_MAX));
    return 1;
}

// Keeps the first few index names, each followed by a blank, in one text. An optional leading
// number sets how many; without it the limit is 4.
int doDbSelectLoad(paramPlace *at, const char *key, char *value)
{
    // Words in value are parted by at least one character, so the names with a blank between them
    // need at most its length; one more byte is for the last blank and one for the NUL.
    size_t room = strlen(value) + 2;
    char *names = (char *)malloc(room);
    if (names == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", FN, "malloc", (int)room);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    names[0] = '\0';
    // The buffer goes into the field while still empty and is filled through names afterwards, so
    // from here on the field owns it and no later path has to free it.
    char **field = &pConf->param->DB_SELECT_LOAD;
    free(*field);
    *field = names;
    std::string copy = value;
    char *cursor = &copy[0];
    char *word = getNextWord_(&cursor);
    int limit = 4;
    // With "2 r1m mem ut" the limit becomes 2 and the first name is the word after the number.
    if (word != NULL && isdigit((unsigned char)word[0])) {
        limit = atoi(word);
        word = getNextWord_(&cursor);
    }
    for (int kept = 0; kept < limit && word != NULL; kept++) {
        strcat(names, word);
        strcat(names, " ");
        word = getNextWord_(&cursor);
    }
    // A word left over means that the list was longer than the limit. In the example "r1m mem " is
    // stored and the message names 2 as the limit.
    if (word != NULL)
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of %s has more than <%d> load indices; the first <%d> <%s> is used", value, key, limit,
                    limit, names));
    return 1;
}

// Splits the text at the first '/', so "10/60" stores 10 as the value and 60 as the minutes. Both
// halves have to be positive numbers, and neither field is written unless both are good.
int doPriorityOverTime(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *param = pConf->param;
    std::string work = value;
    size_t slash = work.find('/');
    // Starting from PARAM_UNSET lets a text without a slash, or one longer than 99 characters,
    // fall into the same refusal as a bad number.
    int prio = PARAM_UNSET, minutes = PARAM_UNSET;
    if (work.size() <= PRIORITY_TEXT_MAX && slash != std::string::npos) {
        prio = my_atoi(work.substr(0, slash).c_str(), PARAM_UNSET, 0);
        minutes = my_atoi(work.substr(slash + 1).c_str(), PARAM_UNSET, 0);
    }
    if (prio == PARAM_UNSET || minutes == PARAM_UNSET) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of %s is not in format value/time (time in minutes) or value is not positive; ignored",
                    value, key));
        return 1;
    }
    // Not final: checkParamsAfterSection sets both back to -1 when MAX_USER_PRIORITY is not
    // positive.
    param->JOB_PRIORITY_OVER_TIME_VALUE = prio;
    param->JOB_PRIORITY_OVER_TIME_MINUTES = minutes;
    return 1;
}

// Outside an execution cluster a number from 999999 upward is stored, and all else, such as 500 or
// "abc", is replaced by 999999 with a message.
int doMaxJobId(paramPlace *at, const char *, char *value)
{
    struct parameterInfo *param = pConf->param;
    int n = my_atoi(value, PARAM_UNSET, 0);
    // In an execution cluster a valid number is reported and the field set to PARAM_UNSET; a text
    // that is not a positive number is passed over without a word.
    if (getYaskelmExecutionFlag4Lib() == 1) {
        if (n == PARAM_UNSET)
            return 1;
        param->MAX_JOBID = PARAM_UNSET;
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("MAX_JOBID is ignored in ZOR/VX execution cluster, use default value %d.", PARAM_UNSET));
        return 1;
    }
    if (n != PARAM_UNSET && n >= MAX_JOBID_LOW) {
        param->MAX_JOBID = n;
        return 1;
    }
    param->MAX_JOBID = MAX_JOBID_LOW;
    logParamAt(LOG_ERR, at, PFX_FILE_NOBLANK,
          textf("maxJobId value %s not in [%d, %d], use default value %d;", value, MAX_JOBID_LOW, PARAM_INT_MAX,
                MAX_JOBID_LOW));
    return 1;
}

// Three keywords write RESOURCE_RESERVE_PER_TASK. This oldest one gives way whenever
// RESOURCE_RESERVE_PER_SLOT has a value in the section, and doResourceReservePerSlot is the one
// that reports the clash.
int doSlotResourceReserve(paramPlace *at, const char *, char *value)
{
    if (!paramGiven(at, PARAM_RESOURCE_RESERVE_PER_SLOT))
        pConf->param->RESOURCE_RESERVE_PER_TASK = isYes_(value) ? 1 : 0;
    return 1;
}

// Works for its successor: the value is stored in RESOURCE_RESERVE_PER_TASK, and a log line names
// the new keyword without setting the warning code.
int doResourceReservePerSlot(paramPlace *at, const char *, char *value)
{
    if (paramGiven(at, PARAM_SLOT_RESOURCE_RESERVE)) {
        zo_syslog(LOG_WARNING,
                  "%s: SLOT_RESOURCE_RESERVE and RESOURCE_RESERVE_PER_SLOT are both set in zuk.params. "
                  "SLOT_RESOURCE_RESERVE is obsolete; parameter ignored. Using RESOURCE_RESERVE_PER_SLOT.",
                  FN);
        zukerrno = ZUKE_CONF_WARNING;
    }
    zo_syslog(LOG_INFO, "%s: RESOURCE_RESERVE_PER_SLOT is obsolete, please use RESOURCE_RESERVE_PER_TASK instead.",
              FN);
    pConf->param->RESOURCE_RESERVE_PER_TASK = isYes_(value) ? 1 : 0;
    return 1;
}

int doResourceReservePerTask(paramPlace *, const char *, char *value)
{
    int &field = pConf->param->RESOURCE_RESERVE_PER_TASK;
    // A 1 already stored stays, so an N here does not undo a Y that one of the two older keywords
    // has set before.
    if (field != 1)
        field = isYes_(value) ? 1 : 0;
    return 1;
}

// The list is replaced as a whole. The old array is freed before the result is looked at, so a
// refused value leaves an empty list and not the former one.
int doRuvValidSmt(paramPlace *at, const char *key, char *value)
{
    struct paramIntList &list = pConf->param->RUV_VALID_SMT;
    char *copy = NULL;
    stripQuotes(value, &copy);
    int count = 0;
    int *values = NULL;
    // Ownership of values comes with a result of 0 or more; copy is no longer needed after this
    // call and is freed at once.
    int rc = checkRuvValidSmt(copy, &count, &values);
    free(copy);
    free(list.values);
    list.values = NULL;
    list.count = 0;
    if (rc < 0) {
        logParamAt(LOG_ERR, at, PFX_SECTION, textf("invalid value <%s> of <%s> : ignored;", value, key));
        return 1;
    }
    // The result 1 means that repeated numbers were dropped; the shortened list is still stored
    // below.
    if (rc > 0)
        logParamAt(LOG_WARNING, at, PFX_SECTION, textf("duplicate values <%s> of <%s> : duplicates ignored;", value, key));
    list.count = count;
    // From here the parameter structure owns the array, and the next RUV_VALID_SMT line frees it.
    list.values = values;
    return 1;
}

// The first word is the interval, in seconds unless the text contains "ms", and is stored in
// milliseconds; an optional second word is the longest interval. "5 60" stores 5000 and 60,
// "500ms" stores 500.
int doSchedulingInterval(paramPlace *at, const char *, char *value)
{
    struct parameterInfo *param = pConf->param;
    std::string work = value;
    // Too long a text is not cut into words at all; it takes the same way as a number that cannot
    // be read.
    bool refused = work.size() > WORK_TEXT_MAX;
    bool seconds = true;
    size_t ms = work.find("ms");
    if (ms != std::string::npos) {
        // Two blanks take the place of the unit, so the number before it ends cleanly as a word
        // and the text keeps its length.
        work.replace(ms, 2, "  ");
        seconds = false;
    }
    char *cursor = &work[0];
    char *word = refused ? NULL : getNextWord_(&cursor);
    if (refused || word != NULL) {
        int n = word != NULL ? my_atoi(word, PARAM_UNSET, -1) : PARAM_UNSET;
        // The second test applies to seconds alone, as these are multiplied by 1000 below; 2147484
        // would overflow.
        if (n == PARAM_UNSET || (seconds && n > SECONDS_IN_MS_MAX)) {
            logParamAt(LOG_ERR, at, PFX_SECTION, textf("value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored", value));
            return 1;
        }
        param->JOB_SCHEDULING_INTERVAL = seconds ? n * 1000 : n;
    }
    word = getNextWord_(&cursor);
    if (word == NULL)
        return 1;
    // Set before the second word is parsed, so a bad one leaves 45 behind its message. The first
    // interval has already been stored and stays.
    param->MAX_JOB_SCHEDULING_INTERVAL = SCHED_MAX_DEFAULT;
    int n = my_atoi(word, PARAM_UNSET, -1);
    if (n == PARAM_UNSET) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored <%s> ", value, word));
        return 1;
    }
    param->MAX_JOB_SCHEDULING_INTERVAL = n;
    // A third word is reported, but both numbers before it remain in force.
    word = getNextWord_(&cursor);
    if (word != NULL)
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("value <%s> of JOB_SCHEDULING_INTERVAL format error; ignored <%s> ", value, word));
    return 1;
}

int doEnableAutoadjust(paramPlace *at, const char *key, char *)
{
    anounceObsoleteParam(FN, at->fname, at->lineNum, key);
    pConf->param->ENABLE_AUTOADJUST = 0;
    return 1;
}

// Shared by several retired keywords, which need no field reset; key, taken from the section,
// names the right one in the message.
int doObsolete(paramPlace *at, const char *key, char *)
{
    anounceObsoleteParam(FN, at->fname, at->lineNum, key);
    return 1;
}

int doUserAdvanceReservation(paramPlace *at, const char *, char *)
{
    logParamAt(LOG_ERR, at, PFX_SECTION, "Keyword USER_ADVANCE_RESERVATION is obsoleted; parameter ignored");
    pConf->param->USER_ADVANCE_RESERVATION = 0;
    return 1;
}

// ---- Keywords of their own: third group -----------------------------------

int doPendReasonObsolete(paramPlace *at, const char *key, char *)
{
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("%s is obsolete, ignoring the line", key));
    struct parameterInfo *p = pConf->param;
    (strcmp(key, "PEND_REASON_MAX_JOBS") == 0 ? p->PEND_REASON_MAX_JOBS : p->PEND_REASON_UPDATEALL_INTERVAL) = -1;
    return 1;
}

// query is the one value known, with or without double quotes, and it is stored in this lower-case
// spelling whatever the input's case. Another word leaves the field as it was.
int doEnableDiagnose(paramPlace *at, const char *, char *value)
{
    if (strcasecmp(value, "query") == 0 || strcasecmp(value, "\"query\"") == 0)
        return storeParamText(&pConf->param->ENABLE_DIAGNOSE, "query");
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("ENABLE_DIAGNOSE value <%s> unrecognizable; ignored", value));
    return 1;
}

// Parsed with ext_atoi, so no upper limit is tested here; a negative result is taken as the
// refusal and stores -1.
int doJobCwdTtl(paramPlace *, const char *, char *value)
{
    int n = ext_atoi(value);
    if (n >= 0) {
        pConf->param->JOB_CWD_TTL = n;
        return 1;
    }
    zo_syslog(LOG_WARNING, "%s: JOB_CWD_TTL must be a non-negative integer between 0 and %d; ignored", FN,
              PARAM_UNSET);
    zukerrno = ZUKE_CONF_WARNING;
    pConf->param->JOB_CWD_TTL = -1;
    return 1;
}

int doGlobalExitRate(paramPlace *at, const char *key, char *value)
{
    // Calls my_atof directly because the lower limit here is 0 itself and not the slightly
    // negative one in factorOf.
    float f = my_atof(value, PARAM_FLOAT_UNSET, 0.0f);
    if (f != PARAM_FLOAT_UNSET) {
        pConf->param->GLOBAL_EXIT_RATE = f;
        return 1;
    }
    zo_syslog(LOG_ERR,
              "%s: File %s at line %d: Invalid value <%s> for key <%s>; no global job exit rate threshold is assumed",
              FN, at->fname, at->lineNum, value, key);
    zukerrno = ZUKE_CONF_WARNING;
    return 1;
}

// Periods under 60 seconds are raised to 60: "30" and "abc" both end as 60, with different
// messages, and "90" is stored as it is.
int doSchedMetricSamplePeriod(paramPlace *at, const char *key, char *value)
{
    const int least = 60;
    int &field = pConf->param->SCHED_METRIC_SAMPLE_PERIOD;
    int n = my_atoi(value, PARAM_UNSET, 0);
    if (n == PARAM_UNSET) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("invalid value <%s> of <%s> : default value <%d> will be used.", value, key, least));
        field = least;
    } else if (n < least) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf(" Value <%s> of %s is less than %d seconds : default value <%d> will be used.", value, key, least,
                    least));
        field = least;
    } else {
        field = n;
    }
    return 1;
}

// The limits 720 and 0 are outside the range, so 1 to 719 is accepted. The result goes to a
// global, a bad value gives 0, and zukerrno is not set.
int doCleanPdoneTimeout(paramPlace *at, const char *key, char *value)
{
    int n = my_atoi(value, 720, 0);
    if (n != PARAM_UNSET) {
        cleanTimeoutJobWait4PDone = n;
    } else {
        zo_syslog(LOG_INFO,
                  "%s defined in zuk.params should be larger than 0 and less than 720, invalid setting is ignored.",
                  key);
        cleanTimeoutJobWait4PDone = 0;
    }
    zo_syslog(LOG_DEBUG, "%s: ZUK_CLEAN_PDONE_TIMEOUT was set to %d multiple CLEAN_PERIOD", at->fname,
              cleanTimeoutJobWait4PDone);
    return 1;
}

#define STREAM_TEXT_MAX 1023

// The event-stream keywords mean nothing while the stream is off.
bool streamOn(paramPlace *at, const char *key)
{
    // Needs ENABLE_EVENT_STREAM to be settled before the keywords that call this; otherwise they
    // would be judged by its former value. The message is written here, so a caller has only to
    // return.
    if (pConf->param->ENABLE_EVENT_STREAM != 0)
        return true;
    logParamAt(LOG_ERR, at, PFX_SECTION,
          textf("Value of %s will not take effect until ENABLE_EVENT_STREAM is enabled. Ignoring line.", key));
    return false;
}

bool streamTextFits(paramPlace *at, const char *key, const char *value)
{
    if (strlen(value) <= STREAM_TEXT_MAX)
        return true;
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("Value <%s> of <%s> length greater than 1023 characters. Ignored.", value, key));
    return false;
}

// Checks in the order stream, event names, length, and stores the text only when all three pass; a
// refusal leaves the former list in force.
int doAllowEventType(paramPlace *at, const char *key, char *value)
{
    if (!streamOn(at, key))
        return 1;
    // The result is the first name not recognised, or NULL when the list is good.
    const char *bad = checkEventTypes(value, at->fname, &at->lineNum);
    if (bad != NULL) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of <%s> contains unrecognized event <%s>. Ignored.", value, key, bad));
        return 1;
    }
    if (!streamTextFits(at, key, value))
        return 1;
    return storeParamText(&pConf->param->ALLOW_EVENT_TYPE, value);
}

int doRuntimeLogInterval(paramPlace *at, const char *key, char *value)
{
    if (!streamOn(at, key))
        return 1;
    int &field = pConf->param->RUNTIME_LOG_INTERVAL;
    if (!isint_(value)) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of %s isn't a positive integer between 1 and %d; ignored", value, key, PARAM_INT_MAX));
        field = -1;
        return 1;
    }
    int n = my_atoi(value, PARAM_UNSET, 0);
    // No separate test for my_atoi's refusal is needed, as PARAM_UNSET is above 60. So 5 and 60
    // are accepted, 4 and 61 store -1.
    if (n < 5 || n > 60) {
        logParamAt(LOG_ERR, at, PFX_SECTION, textf("Value <%s> of %s isn't a positive integer between 5 and 60; ignored", value, key));
        field = -1;
        return 1;
    }
    field = n;
    return 1;
}

// Common path of the stream keywords that are kept as plain text; the callers differ in the field
// alone. A text is not examined beyond its length, and a refused one leaves the field as it was.
int doStreamText(paramPlace *at, const char *key, char *value, char **field)
{
    if (!streamOn(at, key) || !streamTextFits(at, key, value))
        return 1;
    return storeParamText(field, value);
}

int doGroupPendJobsBy(paramPlace *at, const char *key, char *value)
{
    return doStreamText(at, key, value, &pConf->param->GROUP_PEND_JOBS_BY);
}

int doPendingReasonsExclude(paramPlace *at, const char *key, char *value)
{
    return doStreamText(at, key, value, &pConf->param->PENDING_REASONS_EXCLUDE);
}

int doPendingTimeRanking(paramPlace *at, const char *key, char *value)
{
    return doStreamText(at, key, value, &pConf->param->PENDING_TIME_RANKING);
}

// Borrows yesNoValue with the short words and not the yes/no table, since the stream has to be
// checked first. An unreadable word turns the setting on, storing 1.
int doIncludeDetailReasons(paramPlace *at, const char *key, char *value)
{
    if (!streamOn(at, key))
        return 1;
    int v = yesNoValue(YN, value);
    if (v >= 0) {
        pConf->param->INCLUDE_DETAIL_REASONS = v;
        return 1;
    }
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("INCLUDE_DETAIL_REASONS value <%s> unrecognizable; ignored", value));
    pConf->param->INCLUDE_DETAIL_REASONS = 1;
    return 1;
}

int doPendingReasonsTmpDir(paramPlace *at, const char *key, char *value)
{
    if (!streamOn(at, key))
        return 1;
    struct stat st;
    // stat follows symbolic links, so a link to a directory is accepted. Each refusal leaves the
    // field as it was.
    if (stat(value, &st) != 0 || !S_ISDIR(st.st_mode)) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of %s is not a directory; ignoring line. Default location (/tmp) is used", value, key));
        return 1;
    }
    if (access(value, W_OK) != 0) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("PENDING_REASONS_TMP_DIR <%s> is not accessible; ignoring line. Default location (/tmp) is used",
                    value));
        return 1;
    }
    return storeParamText(&pConf->param->PENDING_REASONS_TMP_DIR, value);
}

// Works in two passes: the first gathers the known words once each, the second drops JOBEXIT when
// JOBEXIT_NONZOR was seen. Of "JOBEXIT JOBINIT JOBEXIT_NONZOR" there remains "JOBINIT
// JOBEXIT_NONZOR ". The words are compared with their case, unlike those of most other keywords.
int doExitRateType(paramPlace *at, const char *key, char *value)
{
    static const char *const types[] = {"JOBEXIT", "JOBINIT", "HPCINIT", "JOBEXIT_NONZOR"};
    const std::string both = textf("Both <JOBEXIT> and <JOBEXIT_NONZOR> are defined for the keyword %s ; ignoring "
                                   "<JOBEXIT>.",
                                   key);
    std::string collected, result;
    bool nonZor = false;
    std::string copy = value;
    char *cursor = &copy[0];
    for (char *word; (word = getNextWord_(&cursor)) != NULL;) {
        bool known = false;
        for (const char *t : types)
            known = known || strcmp(word, t) == 0;
        if (!known) {
            logParamAt(LOG_ERR, at, PFX_SECTION,
                  textf("unrecognizable value <%s> for the keyword %s ; ignored.", word, key));
            continue;
        }
        if (strcmp(word, "JOBEXIT_NONZOR") == 0)
            nonZor = true;
        // find looks for the letters anywhere in the text, so after JOBEXIT_NONZOR a JOBEXIT
        // counts as present and is not gathered. The branch below reports that case, since the
        // second pass will not meet the word.
        if (collected.find(word) == std::string::npos) {
            collected += word;
            collected += ' ';
        } else if (strcmp(word, "JOBEXIT") == 0 && nonZor) {
            logParamAt(LOG_ERR, at, PFX_SECTION, both);
        }
    }
    // Also reached when the value held unknown words alone; each of those has had its message by
    // then.
    if (collected.empty()) {
        zo_syslog(LOG_ERR, "%s: File %s: No valid exit rate type defined. Using the default type <JOBEXIT_NONZOR>",
                  FN, at->fname);
        zukerrno = ZUKE_CONF_WARNING;
        result = "JOBEXIT_NONZOR";
    } else {
        char *walk = &collected[0];
        for (char *word; (word = getNextWord_(&walk)) != NULL;) {
            // Needed as a second pass, because JOBEXIT may come before JOBEXIT_NONZOR, and the
            // first pass cannot yet know that it has to go.
            if (nonZor && strcmp(word, "JOBEXIT") == 0) {
                logParamAt(LOG_ERR, at, PFX_SECTION, both);
                continue;
            }
            result += word;
            result += ' ';
        }
    }
    return storeParamText(&pConf->param->EXIT_RATE_TYPE, result.c_str());
}

// Starts from 0, so a new line replaces the former set; "exclusive AFFINITY" gives 1 | 4 = 5.
// Words are parted by blanks only, and unknown ones are reported and skipped.
int doPreemptJobtype(paramPlace *at, const char *key, char *value)
{
    static const namedBit types[] = {{"EXCLUSIVE", 1}, {"BACKFILL", 2}, {"AFFINITY", 4}};
    int &field = pConf->param->PREEMPT_JOBTYPE;
    field = 0;
    const char *p = value;
    while (true) {
        while (*p == ' ')
            p++;
        if (*p == '\0')
            break;
        bool matched = false;
        for (const namedBit &t : types) {
            size_t n = strlen(t.name);
            // The character after the name must end the word, or EXCLUSIVEX would pass as
            // EXCLUSIVE. After n equal characters p[n] is at worst the NUL, so the test stays
            // inside the text.
            if (strncasecmp(p, t.name, n) == 0 && (p[n] == ' ' || p[n] == '\0')) {
                field |= t.bit;
                p += n;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        size_t n = strcspn(p, " ");
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("the value <%s> for keyword <%s> is not valid.  Value ignored.", std::string(p, n).c_str(), key));
        // Steps over the unknown word. p stands on a character that is not a blank here, so n is
        // at least 1 and the loop moves on.
        p += n;
    }
    return 1;
}

int doJobPriorityMapping(paramPlace *, const char *, char *value)
{
    parseSymbolicMap(value);
    return storeParamText(&pConf->param->JOB_PRIORITY_MAPPING, value);
}

int doPreexecExcludeExitValues(paramPlace *at, const char *, char *value)
{
    // Both conditions are needed: zukerrno may still hold a code from an earlier keyword, so it is
    // looked at only after the result 0. Other failures do not end the section.
    if (checkPreExecRequeEValues(pConf->param, value, at->fname, &at->lineNum) == 0 && zukerrno == ZUKE_NO_MEM)
        return -1;
    return 1;
}

// The parser is used as a syntax check, and what is kept is the text itself. Wrong syntax clears
// the field, so an earlier value is dropped too.
int doRemoveHungJobsFor(paramPlace *at, const char *, char *value)
{
    char **field = &pConf->param->REMOVE_HUNG_JOBS_FOR_STR;
    if (parseRemoveHungJob(value, 0) == 0)
        return storeParamText(field, value);
    clearText(field);
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("Incorrect syntax for REMOVE_HUNG_JOBS_FOR value <%s>. Ignored.", value));
    return 1;
}

bool forwardingCluster()
{
    return getYaskelmExecutionFlag4Lib() == 1 || getYaskelmFlag4Lib() == 1;
}

// Yes sets the lowest bit and keeps the others; a no, or a word not recognised, clears the whole
// field. In a forwarding cluster the value is not read and the field becomes 0.
int doResizableJobs(paramPlace *at, const char *key, char *value)
{
    int &field = pConf->param->RESIZABLE_JOBS;
    if (forwardingCluster()) {
        zo_syslog(LOG_ERR, "%s: Ignoring RESIZABLE_JOBS in the Parameters section ending at line %d in %s for ZOR/VX cluster.",
                  FN, at->lineNum, at->fname);
        zukerrno = ZUKE_CONF_WARNING;
        field = 0;
        return 1;
    }
    if (isYes_(value)) {
        field |= 1;
    } else {
        field = 0;
        if (strcasecmp(value, "N") != 0)
            logMsg(LOG_ERR, at, MSG_NOT_RECOGNIZED, key, value);
    }
    return 1;
}

// Result 0 stores the text, -1 is reported as an error in the value and the rest as one in the
// format. A refused text leaves the field as it was.
int doVxResRatio(paramPlace *at, const char *, char *value)
{
    int rc = checkPerClusSlotFactor(value);
    if (rc == 0)
        return storeParamText(&pConf->param->VX_RES_RATIO, value);
    // Read before the messages, since the warning code set at the end would hide a lack of memory,
    // which must end the section.
    if (zukerrno == ZUKE_NO_MEM)
        return -1;
    if (rc == -1)
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameters ending line %d: value <%s> of VX_RES_RATIO value error. parameter "
                  "ignored",
                  FN, at->fname, at->lineNum, value);
    else
        zo_syslog(LOG_ERR,
                  "%s: File %s in section Parameters ending line %d: value <%s> of VX_RES_RATIO format error. "
                  "parameter ignored",
                  FN, at->fname, at->lineNum, value);
    zukerrno = ZUKE_CONF_WARNING;
    return 1;
}

int doDefaultJobCwd(paramPlace *, const char *, char *value)
{
    char **field = &pConf->param->DEFAULT_JOB_CWD;
    if (checkJobCwdDir(value, "DEFAULT_JOB_CWD") == 0)
        return storeParamText(field, value);
    clearText(field);
    zo_syslog(LOG_ERR, "%s: DEFAULT_JOB_CWD is not valid, ignored", FN);
    zukerrno = ZUKE_CONF_WARNING;
    return 1;
}

// The quotes are taken off before the path is checked, so the check and the field see the same
// bare path.
int doDefaultJobOutdir(paramPlace *, const char *, char *value)
{
    char **field = &pConf->param->DEFAULT_JOB_OUTDIR;
    char *copy = NULL;
    stripQuotes(value, &copy);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", FN, "malloc", (int)strlen(value) + 1);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    // The field takes over the copy and the check then runs on the field's text, so clearText is
    // enough to undo it and nothing else has to be freed.
    free(*field);
    *field = copy;
    if (checkJobCwdDir(*field, "DEFAULT_JOB_OUTDIR") != 0) {
        clearText(field);
        zo_syslog(LOG_ERR, "%s: DEFAULT_JOB_OUTDIR is not valid, ignored", FN);
        zukerrno = ZUKE_CONF_WARNING;
    }
    return 1;
}

int doDiagnoseLogdir(paramPlace *at, const char *, char *value)
{
    char **field = &pConf->param->DIAGNOSE_LOGDIR;
    // The directory has to exist already. The stored text is the one checkJobAttaDir leaves in
    // value, without a trailing separator.
    if (checkJobAttaDir(value))
        return storeParamText(field, value);
    clearText(field);
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("Value <%s> of DIAGNOSE_LOGDIR not valid; ignored", value));
    return 1;
}

int doTundelUpdateInterval(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *param = pConf->param;
    // Keeps the text as configured for the second half of the message, since value itself is
    // handed to checkParamTimeUnit and may be changed there.
    std::string whole = value;
    size_t len = strlen(value);
    // At least two characters are asked for, so a lone "m" is not taken as a unit without a
    // number. The unit field is 1 for minutes and 0 for hours, and it is written even if the
    // number is refused below.
    if (len >= 2 && value[len - 1] == 'm') {
        checkParamTimeUnit(value, 3);
        param->TUNDEL_UPDATE_INTERVAL_UNIT = 1;
    } else {
        param->TUNDEL_UPDATE_INTERVAL_UNIT = 0;
    }
    int n = my_atoi(value, PARAM_UNSET, 0);
    if (n == PARAM_UNSET) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("When specifying hours, the value <%s> for <%s> must be a positive integer between 1 and %d. When "
                    "specifying minutes, the value <%s> for <%s> must be a positive integer between 1 and %d and "
                    "specify the 'm' suffix. Ignored.",
                    value, key, PARAM_INT_MAX, whole.c_str(), key, PARAM_INT_MAX));
        return 1;
    }
    param->TUNDEL_UPDATE_INTERVAL = n;
    return 1;
}

// Common path of the three power commands. An empty command is stored as NULL, which
// checkParamsAfterSection counts as not configured; a value given in a forwarding cluster is
// reported and leaves the field alone.
int doPowerCmd(paramPlace *at, const char *key, char *value, char **field)
{
    if (forwardingCluster()) {
        logParamAt(LOG_ERR, at, PFX_SECTION, textf("Value <%s> of %s Cannot be defined in ZOR/VX mode; ignored", value, key));
        return 1;
    }
    char *cmd = dupStringCommand(value);
    if (cmd == NULL) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", FN, "malloc", (int)strlen(value) + 1);
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (*cmd == '\0') {
        logParamAt(LOG_ERR, at, PFX_SECTION, textf("%s is empty; ignored", key));
        free(cmd);
        cmd = NULL;
    }
    // cmd already belongs to this function, so it is handed over and not copied once more.
    free(*field);
    *field = cmd;
    return 1;
}

int doPowerSuspendCmd(paramPlace *at, const char *key, char *value)
{
    return doPowerCmd(at, key, value, &pConf->param->POWER_SUSPEND_CMD);
}

int doPowerResumeCmd(paramPlace *at, const char *key, char *value)
{
    return doPowerCmd(at, key, value, &pConf->param->POWER_RESUME_CMD);
}

int doPowerResetCmd(paramPlace *at, const char *key, char *value)
{
    return doPowerCmd(at, key, value, &pConf->param->POWER_RESET_CMD);
}

// ---- Keywords of their own: fourth group ----------------------------------

#define EST_START_DEFAULT 30
// doUnitTimeout multiplies by 1000 at most, and 1000000 * 1000 is 1000000000, which fits an int.
#define TIMEOUT_MAX 1000000
#define PLANNER_WINDOW_MAX 525600
#define PLANNER_TIME_MAX 35791394
// Both limits are in minutes, the unit in which doAttrTtl stores the value: 6000 minutes are the
// 100 hours named in its message.
#define ATTR_TTL_MAX 6000
#define ATTR_TTL_MIN 10
#define ROUNDUP_SCAN_MAX 512
#define ROUNDUP_COUNT_MAX 10

int doSecureInfodirUserAccess(paramPlace *at, const char *, char *value)
{
    int &field = pConf->param->SECURE_INFODIR_USER_ACCESS;
    int v = yesNoValue(YN, value);
    // A third choice beside Y and N, stored as 2. It is tried only after the yes/no words have
    // failed; an unreadable word stores 0.
    if (v < 0 && strcasecmp(value, "G") == 0)
        v = 2;
    if (v >= 0) {
        field = v;
        return 1;
    }
    logParamAt(LOG_WARNING, at, PFX_SECTION, textf("SECURE_INFODIR_USER_ACCESS value <%s> unrecognizable; ignored", value));
    field = 0;
    return 1;
}

// Has to be handled before ESTIMATOR_MAX_RUNTIME_PREDICTION, which takes this interval as its
// limit. A refused number is reported and the field not written.
int doSimStartInterval(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *param = pConf->param;
    int n = my_atoi(value, PARAM_UNSET, 0);
    if (n == PARAM_UNSET) {
        logMsg(LOG_ERR, at, MSG_DEFAULT_USED, key, value, PARAM_INT_MAX, EST_START_DEFAULT);
        return 1;
    }
    param->ESTIMATOR_SIM_START_INTERVAL = n;
    // The prediction may not exceed the interval, so an interval of 20 also brings the prediction
    // to 20. If the section gives that keyword itself, its own handler applies the limit.
    if (n < EST_START_DEFAULT && !paramGiven(at, PARAM_ESTIMATOR_MAX_RUNTIME_PREDICTION))
        param->ESTIMATOR_MAX_RUNTIME_PREDICTION = n;
    return 1;
}

// The limit is the start interval when it is positive and 30 otherwise. With an interval of 20,
// the value 15 is stored, and 40 is reported and stored as 20.
int doMaxRuntimePrediction(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *param = pConf->param;
    int start = param->ESTIMATOR_SIM_START_INTERVAL;
    int n = my_atoi(value, PARAM_UNSET, 0);
    if (n == PARAM_UNSET) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of %s must be a positive integer between 1 and %d. Using the smaller value between "
                    "default value <%d> and value of ESTIMATOR_SIM_START_INTERVAL <%d>.",
                    value, key, PARAM_INT_MAX, EST_START_DEFAULT, start > 0 ? start : EST_START_DEFAULT));
        // After an unreadable number the smaller of 30 and the interval applies, so there is
        // something to write only if the interval is below 30.
        if (start >= 1 && start < EST_START_DEFAULT)
            param->ESTIMATOR_MAX_RUNTIME_PREDICTION = start;
        return 1;
    }
    int limit = start > 0 ? start : EST_START_DEFAULT;
    if (n <= limit) {
        param->ESTIMATOR_MAX_RUNTIME_PREDICTION = n;
        return 1;
    }
    logParamAt(LOG_ERR, at, PFX_SECTION,
          textf("Value of ESTIMATOR_MAX_RUNTIME_PREDICTION <%d> cannot be larger than the value of "
                "ESTIMATOR_SIM_START_INTERVAL <%d>. Using the value of ESTIMATOR_SIM_START_INTERVAL <%d>.",
                n, limit, limit));
    param->ESTIMATOR_MAX_RUNTIME_PREDICTION = start;
    return 1;
}

int doUnitTimeout(paramPlace *at, const char *key, char *value, int *field)
{
    // The unit is taken from the text before the number is read, and my_atoi works on value as
    // that call leaves it.
    int unit = getTimeConfigUnit(value);
    int n = my_atoi(value, TIMEOUT_MAX + 1, 0);
    if (n == PARAM_UNSET) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("%s value <%s> is not an integer between 1 and %d; ignored", key, value, TIMEOUT_MAX));
        return 1;
    }
    *field = unit == 1 ? n : n * 1000;
    return 1;
}

int doDependencyTimeout(paramPlace *at, const char *key, char *value)
{
    return doUnitTimeout(at, key, value, &pConf->param->EVALUATE_JOB_DEPENDENCY_TIMEOUT);
}

int doWaitConditionTimeout(paramPlace *at, const char *key, char *value)
{
    return doUnitTimeout(at, key, value, &pConf->param->EVALUATE_WAIT_CONDITION_TIMEOUT);
}

// The blanks are trimmed in the stored copy and value stays as it was. A text of blanks alone ends
// as NULL, so a reader has one test for "no order".
int doDefaultResreqOrder(paramPlace *, const char *, char *value)
{
    clearText(&config_resreq_order);
    if (storeParamText(&config_resreq_order, value) < 0)
        return -1;
    trimSpaces(config_resreq_order);
    if (config_resreq_order[0] == '\0')
        clearText(&config_resreq_order);
    return 1;
}

// Stores a copy first and checks that copy, since checkSpoolDir may move the text to drop leading
// blanks. Each failed check clears the field, which leaves the default file in force.
int doPerformanceThresholdFile(paramPlace *at, const char *, char *value)
{
    char **field = &pConf->param->PERFORMANCE_THRESHOLD_FILE;
    if (storeParamText(field, value) < 0)
        return -1;
    if (checkSpoolDir(*field) != 0) {
        zo_syslog(LOG_ERR,
                  "%s: File %s in Parameters section ending at line %d: PERFORMANCE_THRESHOLD_FILE <%s> must be an "
                  "absolute file path.",
                  FN, at->fname, at->lineNum, value);
        zukerrno = ZUKE_CONF_WARNING;
        clearText(field);
        return 1;
    }
    struct stat st;
    // Unlike the event stream file, this one is only read, so it must exist already; a directory
    // is refused in the second branch.
    if (stat(*field, &st) != 0) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("The path <%s> to PERFORMANCE_THRESHOLD_FILE does not exist or has no read permission; Ignored. "
                    "Default performance threshold file location used: "
                    "$ZOR_ENVDIR/zukelto/cluster_name/configdir/zuk.threshold.",
                    *field));
        clearText(field);
    } else if (S_ISDIR(st.st_mode)) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("PERFORMANCE_THRESHOLD_FILE <%s> is not a full file path; Ignored. Default performance threshold "
                    "file location used: $ZOR_ENVDIR/zukelto/cluster_name/configdir/zuk.threshold.",
                    value));
        clearText(field);
    }
    return 1;
}

// The window[m] max_time[n] settings of ALLOCATION_PLANNER; false on any fault.
bool plannerSettings(const char *value, int *window, int *maxTime)
{
    // Walks over name[number] groups: in "window[60] max_time[10]" the first '[' is at 6, the name
    // is "window", the number "60", and the walk resumes after the ']'. A text without groups
    // yields true with nothing written.
    std::string text = std::string(value).substr(0, 1023);
    size_t p = 0;
    while ((p = text.find_first_not_of(' ', p)) != std::string::npos) {
        size_t open = text.find('[', p);
        // A '[' as the last character has no room for a number, so it is refused before the text
        // behind it is read.
        if (open == std::string::npos || open + 1 >= text.size())
            return false;
        std::string name = confTrimmed(text.substr(p, open - p));
        size_t close = text.find(']', open + 1);
        if (name.empty() || close == std::string::npos)
            return false;
        std::string number = confTrimmed(text.substr(open + 1, close - open - 1));
        if (number.empty() || !isint_(number.c_str()))
            return false;
        if (strncasecmp(name.c_str(), "window", 6) == 0) {
            // The limits are passed one outside the range, so 1 and 525600 are themselves
            // accepted. A false result may come after one of the outputs was written; the caller
            // resets both.
            int n = my_atoi(number.c_str(), PLANNER_WINDOW_MAX + 1, 0);
            if (n == PARAM_UNSET)
                return false;
            *window = n;
        } else if (strncasecmp(name.c_str(), "max_time", 8) == 0) {
            int n = my_atoi(number.c_str(), PLANNER_TIME_MAX + 1, 0);
            if (n == PARAM_UNSET)
                return false;
            *maxTime = n;
        } else {
            return false;
        }
        // Goes on behind the bracket, so blanks between the groups are allowed but not required.
        p = close + 1;
    }
    return true;
}

int doAllocationPlanner(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *param = pConf->param;
    // Starts as switched on with neither setting, which is what Y means; -1 marks a setting that
    // was not given. "window[60]" alone therefore leaves the longest time at -1.
    param->ALLOCATION_PLANNER = 1;
    param->ALLOC_PLANNER_WINDOW = -1;
    param->ALLOC_PLANNER_MAX_TIME = -1;
    if (isYes_(value))
        return 1;
    if (strcasecmp(value, "N") == 0) {
        param->ALLOCATION_PLANNER = 0;
        return 1;
    }
    if (plannerSettings(value, &param->ALLOC_PLANNER_WINDOW, &param->ALLOC_PLANNER_MAX_TIME))
        return 1;
    logParamAt(LOG_ERR, at, PFX_SECTION,
          textf("You specified an incorrect value <%s> for the keyword %s. Valid value are Y|y|N|n, or "
                "window[m]|max_time[n] where m is a positive integer between 1 and %d, and n is in between 1 and  %d "
                "respectively. Ignoring.",
                value, key, PLANNER_WINDOW_MAX, PLANNER_TIME_MAX));
    // Undoes everything, including a window that was good before a bad max_time; the planner ends
    // switched off.
    param->ALLOCATION_PLANNER = 0;
    param->ALLOC_PLANNER_WINDOW = -1;
    param->ALLOC_PLANNER_MAX_TIME = -1;
    return 1;
}

// ALLOCATION_PLANNER must be handled first, since its field decides whether the value is read at
// all. A planner that is off forces ENABLE_RESERVE to 0.
int doPlan(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *param = pConf->param;
    if (param->ALLOCATION_PLANNER == 0) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("You specified <%s> for the keyword %s, but ALLOCATION_PLANNER is not enabled. Ignoring.", value,
                    key));
        param->ENABLE_RESERVE = 0;
        return 1;
    }
    // A positive result means on, 0 a valid "no" and a negative one a fault; the last two both
    // store 0, but only the fault is reported.
    int rc = validatePlanSettings(value, &param->PLAN_DELAY, &param->PLAN_MAX_JOBS, &param->PLAN_RSCHED_TIME);
    param->ENABLE_RESERVE = rc > 0 ? 1 : 0;
    if (rc < 0)
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("You specified an incorrect value <%s> for the keyword %s. Valid values are y|yes|n|no, "
                    "delay[n] (minutes) or max_jobs[m] rsched_time[t] (minutes) where n or t is a positive integer "
                    "between 0 and %d, and m is a positive integer between 1 and %d. Ignoring.",
                    value, key, PLANNER_WINDOW_MAX, PARAM_UNSET));
    return 1;
}

// A run time needs a host specification unless ABS_RUNLIMIT is set. It comes from the value
// itself, else from DEFAULT_HOST_SPEC, else needMaxHostSpec is raised for later. So
// DEFAULT_HOST_SPEC and ABS_RUNLIMIT must be settled before this keyword.
int doEstimatedRuntime(paramPlace *at, const char *key, char *value)
{
    struct parameterInfo *param = pConf->param;
    if (parseTimeLimit(value, key, FN, at->fname, at->lineNum, &param->ESTIMATED_RUNTIME,
                       &param->HOSTSPEC_ESTIMATED_RUNTIME) != 0) {
        // Time and host specification belong together, so after a failed parse both are reset,
        // even if one of them could be read.
        zukerrno = ZUKE_CONF_WARNING;
        param->ESTIMATED_RUNTIME = -1;
        clearText(&param->HOSTSPEC_ESTIMATED_RUNTIME);
        return 1;
    }
    if (param->HOSTSPEC_ESTIMATED_RUNTIME != NULL || param->ABS_RUNLIMIT != 0)
        return 1;
    if (param->DEFAULT_HOST_SPEC == NULL) {
        needMaxHostSpec = 1;
        return 1;
    }
    if (storeParamText(&param->HOSTSPEC_ESTIMATED_RUNTIME, param->DEFAULT_HOST_SPEC) < 0)
        return -1;
    logParamAt(LOG_INFO, at, PFX_SECTION,
          textf("The value <%s> for ESTIMATED_RUNTIME does not specify a hostspec. Using the value <%s> configured for "
                "DEFAULT_HOST_SPEC.",
                value, param->HOSTSPEC_ESTIMATED_RUNTIME),
          false);
    return 1;
}

// The parser writes into param itself, so on failure both of its numbers are put back to -1 here
// to leave no half-read pair.
int doKillJobsOverRunlimit(paramPlace *at, const char *, char *value)
{
    struct parameterInfo *param = pConf->param;
    if (parseKillJobsOverRunlimit(value, param, at->fname, at->lineNum) >= 0)
        return 1;
    logParamAt(LOG_ERR, at, PFX_SECTION, textf("Failed to parse KILL_JOBS_OVER_RUNLIMIT=%s. Ignoring.", value));
    param->KILL_JOBS_OVER_RUNLIMIT_INTERVAL = -1;
    param->KILL_JOBS_OVER_RUNLIMIT_WAITTIME = -1;
    return 1;
}

// Stores minutes; a number without a suffix is in hours. "2" gives 120, "90m" gives 90, "200"
// would be 12000 and is cut to 6000, and "5m" is raised to 10.
int doAttrTtl(paramPlace *at, const char *key, char *value)
{
    char *copy = strdup(value);
    if (copy == NULL) {
        zo_syslog(LOG_ERR, "%s: Error in %s().", at->fname, "strdup");
        zukerrno = ZUKE_NO_MEM;
        return 1;
    }
    std::string number = copy;
    free(copy);
    bool minutes = !number.empty() && (number.back() == 'm' || number.back() == 'M');
    if (minutes)
        number.pop_back();
    // The suffix is gone by now, so the rest must be a pure number. my_atoi refuses numbers beyond
    // the int range, which is what lets atoll and the product below be taken without a further
    // test.
    if (!isint_(number.c_str()) || atol(number.c_str()) < 0 || my_atoi(number.c_str(), PARAM_UNSET, -1) == PARAM_UNSET) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of <%s> must be a integer greater than 0. Ignoring.", number.c_str(), key));
        return 1;
    }
    // Done in long long, because the largest number accepted times 60 is far beyond an int; the
    // limits below bring it back into range before the cast.
    long long ttl = atoll(number.c_str()) * (minutes ? 1 : 60);
    int &field = pConf->param->ATTR_TTL;
    if (ttl > ATTR_TTL_MAX) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of <%s> exceeds maximum allowed value, Setting to 100 hours.", number.c_str(), key));
        field = ATTR_TTL_MAX;
    } else if (ttl < ATTR_TTL_MIN) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of <%s> below minimum allowed value. Setting to 10 minutes.", value, key));
        field = ATTR_TTL_MIN;
    } else {
        field = (int)ttl;
    }
    return 1;
}

// Accepts "none" alone, or names with or without "all". Once "all" is there the names add nothing,
// so "u1 all" is stored as "all". The comparison respects case, so "None" counts as a name.
int doAttrCreateUsers(paramPlace *at, const char *key, char *value)
{
    std::vector<std::string> seen;
    int nones = 0, alls = 0, names = 0;
    std::string duplicate;
    std::string copy = value;
    char *cursor = &copy[0];
    for (char *w; (w = getNextWord_(&cursor)) != NULL;) {
        std::string word = w;
        bool again = false;
        // Compares with all words seen so far, and the first repeat ends the loop; it is reported
        // as a repeat before the mix of words is judged.
        for (const std::string &s : seen)
            again = again || s == word;
        if (again) {
            duplicate = word;
            break;
        }
        if (word == "none") {
            nones++;
        } else if (word == "all") {
            alls++;
        } else {
            names++;
            // "none" followed by a name is already invalid, so reading on is pointless. The other
            // order, a name and then "none", is caught by the counts after the loop.
            if (nones > 0)
                break;
        }
        seen.push_back(word);
    }
    if (!duplicate.empty()) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of <%s> is specified multiple times. Ignoring line.", duplicate.c_str(), key));
        return 1;
    }
    // A value without words makes all three counts 0 and is refused here as well.
    if ((nones > 0 && (alls > 0 || names > 0)) || nones + alls + names == 0) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("Value <%s> of <%s> is invalid. Valid syntax is \"none |(users user_groups ...)|(all)\". Ignoring "
                    "line.",
                    value, key));
        return 1;
    }
    return storeParamText(&pConf->param->ATTR_CREATE_USERS, alls > 0 ? "all" : value);
}

// Rewrites the text in one form: capitals, no blanks except one after each ']'. "mem[2] swp[3]" is
// stored as "MEM[2] SWP[3] ". A fault stores "Y" in place of the value.
int doRoundupDigits(paramPlace *at, const char *key, char *value)
{
    char **field = &pConf->param->ROUNDUP_DIGITS;
    if (strcasecmp(value, "N") == 0) {
        free(*field);
        *field = putstr_("N");
        return 1;
    }
    std::string out, count;
    bool open = false, bad = false;
    // bad ends the loop in the pass after it is set, so one fault is enough; characters beyond the
    // first 512 are not read.
    for (size_t i = 0; value[i] != '\0' && i < ROUNDUP_SCAN_MAX && !bad; i++) {
        char c = value[i];
        if (c == ' ')
            continue;
        if (c == '[') {
            // A second '[' before the ']' is a fault; count starts empty for each bracket.
            bad = open;
            open = true;
            count.clear();
            out += c;
        } else if (c == ']') {
            // A ']' without its '[' is given PARAM_UNSET and so fails the same test as a number
            // outside 1 to 10.
            int n = open ? my_atoi(count.c_str(), ROUNDUP_COUNT_MAX + 1, 0) : PARAM_UNSET;
            bad = n == PARAM_UNSET;
            open = false;
            out += "] ";
        } else if (open) {
            // The largest number, 10, has two digits, so a third character inside the brackets is
            // refused at once.
            bad = count.size() == 2;
            count += c;
            out += c;
        } else {
            out += (char)toupper((unsigned char)c);
        }
    }
    // Catches a bracket that is still open at the end, which no character in the loop could
    // reveal.
    bad = bad || open;
    free(*field);
    if (bad) {
        logParamAt(LOG_ERR, at, PFX_SECTION,
              textf("You specified an incorrect value <%s> for the keyword %s. Valid values are Y|N, <attribute>[n] "
                    "where n is a positive integer between 1 and %d. Ignoring.",
                    value, key, ROUNDUP_COUNT_MAX));
        *field = putstr_("Y");
        return 1;
    }
    *field = putstr_(out.c_str());
    return 1;
}

int doRelaxJobDispatchOrder(paramPlace *at, const char *, char *value)
{
    processRelaxJobDispatchOrder(value, pConf->param, FN, at->fname, at->lineNum);
    return 1;
}

// The check may hand back a text of its own, which is freed here in either case. When it accepts,
// that text is stored if there is one, otherwise the value; when it refuses, the field stays NULL.
int doReschedUponRuvSetupError(paramPlace *at, const char *, char *value)
{
    const char *setting = "REQUEUE_SETUP_RUV_API_ERROR";
    char **field = &pConf->param->RESCHED_UPON_RUV_SETUP_ERROR;
    char *text = NULL;
    int rc = checkRequeueSetupRuvApiError(value, &text);
    free(*field);
    *field = NULL;
    if (rc != 0) {
        if (text != NULL)
            logParamAt(LOG_ERR, at, PFX_SECTION,
                  textf("Configured value <%s> for the keyword %s; %s feature disabled", value, setting, text));
        else
            logParamAt(LOG_ERR, at, PFX_SECTION, textf("Configured value <%s> for the keyword %s; feature disabled", value, setting));
    } else {
        *field = putstr_(text != NULL ? text : value);
    }
    free(text);
    return 1;
}

// ---- Dispatch ---------------------------------------------------------------

typedef int (*keywordHandler)(paramPlace *at, const char *key, char *value);

// A handler returns 1 to go on with the section, also after a refused value, and -1 to end it. It
// gets key so that one function can serve several keywords, and a writable value, which some
// handlers change.
struct ownKeyword {
    int index;
    keywordHandler handler;
};

// A keyword that needs another one's result depends on the order in which the section is walked,
// and not on the order of these rows: the table is searched by index.
const ownKeyword ownKeywords[] = {
    {PARAM_ZUK_MANAGER, doZukManager},
    {PARAM_SCHEDULER_THREADS, doSchedulerThreads},
    {PARAM_JOB_SWITCH2_EVENT, doJobSwitch2Event},
    {PARAM_KVD_USE_VOQ_MXJ, doKvdUseVoqMxj},
    {PARAM_ELIGIBLE_PENDINFO_SNAPSHOT_INTERVAL, doSnapshotInterval},
    {PARAM_EXPIRED_TIME, doExpiredTime},
    {PARAM_ENABLE_DEFAULT_VOQ_SLA, doDefaultVoqSla},
    {PARAM_EVENT_STREAM_FILE, doEventStreamFile},
    {PARAM_VENDRA_ACCT_DIR, doVendraAcctDir},
    {PARAM_TARVO_RES_REQ_DISPLAY, doResReqDisplay},
    {PARAM_KVD_QUERY_CPUS, doKvdQueryCpus},
    {PARAM_ESTIMATOR_CPUS, doEstimatorCpus},
    {PARAM_ENABLE_JOB_INFO_BY_ADMIN_ROLE, doAdminRole},
    {PARAM_FL_PLUGIN_SCHEDULE_ENHANCE, doScheduleEnhance},
    {PARAM_GD_VM_MEMSIZE_STEP, doVmMemsizeStep},
    {PARAM_GD_VMJOB_MEM_REQ, doVmJobMemReq},
    {PARAM_HIST_HOURS, doHistHours},
    {PARAM_PREEMPT_FOR, doPreemptFor},
    {PARAM_CONDENSE_PENDING_REASONS, doCondensePendingReasons},
    {PARAM_NO_PREEMPT_RUN_TIME, doNoPreemptRunTime},
    {PARAM_NO_PREEMPT_FINISH_TIME, doNoPreemptFinishTime},
    {PARAM_AR_AVAILABLE_STATUS, doArAvailableStatus},
    {PARAM_JOB_SPOOL_DIR, doJobSpoolDir},
    {PARAM_JOB_ATTA_DIR, doJobAttaDir},
    {PARAM_DEFAULT_PROJECT, doDefaultProject},
    {PARAM_DEFAULT_JOBGROUP, doDefaultJobgroup},
    {PARAM_ACCT_ARCHIVE_TIME, doAcctArchiveTime},
    {PARAM_JOB_ACCEPT_INTERVAL, doJobAcceptInterval},
    {PARAM_DB_SELECT_LOAD, doDbSelectLoad},
    {PARAM_JOB_PRIORITY_OVER_TIME, doPriorityOverTime},
    {PARAM_MAX_JOBID, doMaxJobId},
    {PARAM_SLOT_RESOURCE_RESERVE, doSlotResourceReserve},
    {PARAM_RESOURCE_RESERVE_PER_SLOT, doResourceReservePerSlot},
    {PARAM_RESOURCE_RESERVE_PER_TASK, doResourceReservePerTask},
    {PARAM_RUV_VALID_SMT, doRuvValidSmt},
    {PARAM_JOB_SCHEDULING_INTERVAL, doSchedulingInterval},
    {PARAM_ENABLE_AUTOADJUST, doEnableAutoadjust},
    {PARAM_AUTOADJUST_AT_NUM_PEND, doObsolete},
    {PARAM_AUTOADJUST_AT_PERCENT, doObsolete},
    {PARAM_USER_ADVANCE_RESERVATION, doUserAdvanceReservation},
    {PARAM_PEND_REASON_UPDATEALL_INTERVAL, doPendReasonObsolete},
    {PARAM_PEND_REASON_MAX_JOBS, doPendReasonObsolete},
    {PARAM_ENABLE_DIAGNOSE, doEnableDiagnose},
    {PARAM_JOB_CWD_TTL, doJobCwdTtl},
    {PARAM_GLOBAL_EXIT_RATE, doGlobalExitRate},
    {PARAM_SCHED_METRIC_SAMPLE_PERIOD, doSchedMetricSamplePeriod},
    {PARAM_ZUK_CLEAN_PDONE_TIMEOUT, doCleanPdoneTimeout},
    {PARAM_ALLOW_EVENT_TYPE, doAllowEventType},
    {PARAM_RUNTIME_LOG_INTERVAL, doRuntimeLogInterval},
    {PARAM_GROUP_PEND_JOBS_BY, doGroupPendJobsBy},
    {PARAM_PENDING_REASONS_EXCLUDE, doPendingReasonsExclude},
    {PARAM_PENDING_TIME_RANKING, doPendingTimeRanking},
    {PARAM_INCLUDE_DETAIL_REASONS, doIncludeDetailReasons},
    {PARAM_PENDING_REASONS_TMP_DIR, doPendingReasonsTmpDir},
    {PARAM_EXIT_RATE_TYPE, doExitRateType},
    {PARAM_PREEMPT_JOBTYPE, doPreemptJobtype},
    {PARAM_JOB_PRIORITY_MAPPING, doJobPriorityMapping},
    {PARAM_PREEXEC_EXCLUDE_EXIT_VALUES, doPreexecExcludeExitValues},
    {PARAM_PREEXEC_EXCLUDE_HOST_EXIT_VALUES, doPreexecExcludeExitValues},
    {PARAM_REMOVE_HUNG_JOBS_FOR, doRemoveHungJobsFor},
    {PARAM_RESIZABLE_JOBS, doResizableJobs},
    {PARAM_VX_RES_RATIO, doVxResRatio},
    {PARAM_DEFAULT_JOB_CWD, doDefaultJobCwd},
    {PARAM_DEFAULT_JOB_OUTDIR, doDefaultJobOutdir},
    {PARAM_DIAGNOSE_LOGDIR, doDiagnoseLogdir},
    {PARAM_TUNDEL_UPDATE_INTERVAL, doTundelUpdateInterval},
    {PARAM_POWER_SUSPEND_CMD, doPowerSuspendCmd},
    {PARAM_POWER_RESUME_CMD, doPowerResumeCmd},
    {PARAM_POWER_RESET_CMD, doPowerResetCmd},
    {PARAM_SECURE_INFODIR_USER_ACCESS, doSecureInfodirUserAccess},
    {PARAM_ESTIMATOR_SIM_START_INTERVAL, doSimStartInterval},
    {PARAM_ESTIMATOR_MAX_RUNTIME_PREDICTION, doMaxRuntimePrediction},
    {PARAM_EVALUATE_JOB_DEPENDENCY_TIMEOUT, doDependencyTimeout},
    {PARAM_EVALUATE_WAIT_CONDITION_TIMEOUT, doWaitConditionTimeout},
    {PARAM_DEFAULT_RESREQ_ORDER, doDefaultResreqOrder},
    {PARAM_PERFORMANCE_THRESHOLD_FILE, doPerformanceThresholdFile},
    {PARAM_ALLOCATION_PLANNER, doAllocationPlanner},
    {PARAM_PLAN, doPlan},
    {PARAM_ESTIMATED_RUNTIME, doEstimatedRuntime},
    {PARAM_KILL_JOBS_OVER_RUNLIMIT, doKillJobsOverRunlimit},
    {PARAM_ATTR_TTL, doAttrTtl},
    {PARAM_ATTR_CREATE_USERS, doAttrCreateUsers},
    {PARAM_ROUNDUP_DIGITS, doRoundupDigits},
    {PARAM_RELAX_JOB_DISPATCH_ORDER, doRelaxJobDispatchOrder},
    {PARAM_RESCHED_UPON_RUV_SETUP_ERROR, doReschedUponRuvSetupError},
    {PARAM_RESIZABLE_JOBS_CMPND_RESREQ, doObsolete},
};

#undef P

}  // namespace

// Searches the tables one after the other and runs the handler of the first row with this index,
// so a keyword belongs in one table only; a second row for it would not be reached. Returns 0 if
// no table has it, otherwise the handler's 1 or -1.
int doParamKeyword(struct paramPlace *at, int index, const char *key, char *value)
{
    for (const ownKeyword &row : ownKeywords)
        if (row.index == index)
            return row.handler(at, key, value);
    for (const yesNoKeyword &row : yesNoKeywords)
        if (row.index == index)
            return doYesNo(at, row, key, value);
    for (const rangeKeyword &row : rangeKeywords)
        if (row.index == index)
            return doRange(at, row, key, value);
    for (const wordKeyword &row : wordKeywords)
        if (row.index == index)
            return doWord(at, row, key, value);
    for (const textKeyword &row : textKeywords)
        if (row.index == index)
            return doText(row, value);
    for (const factorKeyword &row : factorKeywords)
        if (row.index == index)
            return doFactor(at, row, key, value);
    return 0;
}

// Settles the rules that join several keywords. It reads final values, so it must run after the
// last keyword of the section; run earlier, it would clear a setting whose partner has merely not
// been read yet.
void checkParamsAfterSection(const struct paramPlace *at)
{
    struct parameterInfo *param = pConf->param;
    bool suspend = param->POWER_SUSPEND_CMD != NULL, resume = param->POWER_RESUME_CMD != NULL;
    // True when exactly one of the two commands is set. The feature then goes off as a whole, so
    // the reset command is cleared as well.
    if (suspend != resume) {
        zo_syslog(LOG_ERR,
                  "%s: File%s in section Parameters : %s must be set when %s is defined in zuk.params: WEV power "
                  "control feature disabled",
                  FN, at->fname, suspend ? "POWER_RESUME_CMD" : "POWER_SUSPEND_CMD",
                  suspend ? "POWER_SUSPEND_CMD" : "POWER_RESUME_CMD");
        zukerrno = ZUKE_CONF_WARNING;
        clearText(&param->POWER_SUSPEND_CMD);
        clearText(&param->POWER_RESUME_CMD);
        clearText(&param->POWER_RESET_CMD);
    }
    // After the step above the two commands are both set or both missing, so this is the case of a
    // reset command on its own.
    if (param->POWER_RESET_CMD != NULL && param->POWER_SUSPEND_CMD == NULL && param->POWER_RESUME_CMD == NULL) {
        zo_syslog(LOG_ERR,
                  "%s: File%s in section Parameters : POWER_RESET_CMD cannot be defined without POWER_SUSPEND_CMD and "
                  "POWER_RESUME_CMD configuration in zuk.params; ignored POWER_RESET_CMD",
                  FN, at->fname);
        zukerrno = ZUKE_CONF_WARNING;
        clearText(&param->POWER_RESET_CMD);
    }
    // A priority can grow over time only up to a user maximum, so without a positive
    // MAX_USER_PRIORITY the pair is dropped. Both go to -1 together, as one is of no use without
    // the other.
    if (param->MAX_USER_PRIORITY <= 0 && param->JOB_PRIORITY_OVER_TIME_VALUE > 0 &&
        param->JOB_PRIORITY_OVER_TIME_MINUTES > 0) {
        zo_syslog(LOG_ERR,
                  "%s: File%s in section Parameters : MAX_USER_PRIORITY should be defined first so that "
                  "JOB_PRIORITY_OVER_TIME can be used: job priority control disabled",
                  FN, at->fname);
        zukerrno = ZUKE_CONF_WARNING;
        param->JOB_PRIORITY_OVER_TIME_VALUE = -1;
        param->JOB_PRIORITY_OVER_TIME_MINUTES = -1;
    }
    // The default is the value of RUN_JOB_FACTOR, which is not known for certain before the
    // section has been read; that is why it is filled in here and not by doFactor.
    if (param->FWD_PEND_JOB_FACTOR == PARAM_FLOAT_UNSET)
        param->FWD_PEND_JOB_FACTOR = param->RUN_JOB_FACTOR;
    // Depends on setNewParserEnabled having been called by now; threads without the new parser are
    // switched off with a warning.
    if (param->SCHEDULER_THREADS > 0 && isNewParserEnabled == 0) {
        zo_syslog(LOG_WARNING, "%s: SCHEDULER_THREADS must be used together with ZOR_STRICT_RESREQ parameter.",
                  at->fname);
        zukerrno = ZUKE_CONF_WARNING;
        param->SCHEDULER_THREADS = 0;
    }
}
