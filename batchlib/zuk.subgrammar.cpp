// Argument grammars of the submission option setter: size, counted and
// time limits, run-time estimates, begin and termination times, task
// counts, checkpoints, resource requirements (several -R merged by
// sections), GPU requirements, user groups, notification, rerun, templates,
// pending time limits and CPU frequencies. Each stops at its first error.
#include "zuk.setoption.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <string>

#include "lib.misc.h"
#include "lib.words.h"
#include "zuk.mervot.h"
#include "zuk.init.h"
#include "zuk.util.h"

#define INT_LIMIT 2147483647LL
#define NAME_LEN_MAX 511
#define GPU_VALUE_MAX 511
#define PEND_LIMIT_MAX_MINUTES 35791394

static const char memMsg[] = "Memory allocation failed";

static bool isDecimal(const char *s)
{
    return s != NULL && *s != '\0' && isint_(s);
}

// Size limits: the first value wins; plain numbers in the 32-bit slot, big
// ones in the 64-bit slot, numbers with a unit converted (kilobytes for -F,
// the cluster's unit for the others).
struct sizeLimit {
    const char *name;
    int slot;
    const char *word;
};
static const struct sizeLimit sizeLimits[] = {
    {"F", 1, "FILE"}, {"D", 2, "DATA"}, {"S", 3, "STACK"}, {"C", 4, "CORE"}, {"M", 5, "MEM"}, {"v", 8, "SWAP"},
};

static int applySize(struct optCall *c, const struct sizeLimit *lim, const char *value, const char *arg);

int optSizeLimit(struct optCall *c, const char *name, const char *arg)
{
    const struct sizeLimit *lim = NULL;
    for (const auto &l : sizeLimits)
        if (name[0] == l.name[0])
            lim = &l;
    if (lim == NULL)
        return -1;
    struct submit *r = c->req;
    char *hard = NULL;
    const char *value = arg;
    if (lim->slot == 5) {
        size_t len = strlen(arg);
        if (len >= 2 && arg[len - 1] == '!') {
            enableJobHardMemoryLimit(&r->submitExt);
            if ((hard = putstr_(arg)) == NULL) {
                optMsg(c, "%s", memMsg);
                return -1;
            }
            hard[len - 1] = '\0';
            value = hard;
        } else
            disableJobHardMemoryLimit(&r->submitExt);
    }
    int rc = applySize(c, lim, value, arg);
    free(hard);
    return rc;
}

static int applySize(struct optCall *c, const struct sizeLimit *lim, const char *value, const char *arg)
{
    struct submit *r = c->req;
    if (r->rLimits[lim->slot] != -1 || r->rLimits64[lim->slot] != -1)
        return 0;
    bool zeroOk = lim->slot == 4;
    if (isint_(value)) {
        r->rLimits[lim->slot] = atoi(value);
        if (r->rLimits[lim->slot] > 0 || (zeroOk && r->rLimits[lim->slot] == 0))
            return 0;
    }
    r->rLimits[lim->slot] = -1;
    if (islongint_(value)) {
        long long v = atoll(value);
        if (v > 0) {
            r->rLimits64[lim->slot] = v;
            return 0;
        }
    }
    int64_t conv = convCustomizedUnit4Limit64(value, lim->slot == 1 ? 1 : 0);
    // A count of zero is no limit either: only -C takes 0, as a plain number.
    if (conv <= 0) {
        std::string fmt = std::string(lim->word) +
                          "LIMIT value <%s> is not valid. Limit must be a positive integer. You can use the "
                          "following units for the limit: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB "
                          "(or E), ZB (or Z)";
        optMsgValue(c, fmt.c_str(), arg);
        return -1;
    }
    if (conv <= INT_LIMIT)
        r->rLimits[lim->slot] = (int)conv;
    else
        r->rLimits64[lim->slot] = conv;
    return 0;
}

int optCountLimit(struct optCall *c, const char *name, const char *arg)
{
    bool threads = name[0] == 'T';
    int slot = threads ? 11 : 10;
    struct submit *r = c->req;
    if (r->rLimits[slot] != -1)
        return 0;
    if (!isDecimal(arg) || atoi(arg) <= 0) {
        if (threads)
            optMsgValue(c, "%s: THREADLIMIT value should be a positive integer\n", arg);
        else
            optMsgValue(c, "%s: PROCESSLIMIT value should be a positive integer", arg);
        return -1;
    }
    r->rLimits[slot] = atoi(arg);
    if (!checkLimit(r->rLimits[slot], 1)) {
        optMsgValue(c, threads ? "%s: THREADLIMIT value is too big\n" : "%s: PROCESSLIMIT value is too big\n", arg);
        return -1;
    }
    return 0;
}

// [hours:]minutes of -c, -W and -We into minutes, computed in 64 bits so
// that a big value is refused instead of wrapping into a small limit. Each
// number is a decimal integer of 0 or more, so the total is never negative.
// Returns 0, or -1 for a bad number.
static int readMinutes(char *text, long long *minutes)
{
    char *colon = strchr(text, ':');
    if (colon != NULL)
        *colon = '\0';
    if (!isDecimal(text) || atoll(text) < 0)
        return -1;
    *minutes = atoll(text);
    if (colon == NULL)
        return 0;
    if (!isDecimal(colon + 1) || atoll(colon + 1) < 0)
        return -1;
    *minutes = *minutes * 60 + atoll(colon + 1);
    return 0;
}

// The CPU-factor host named after "/": sets SUB_HOST_SPEC and points hostSpec
// at the suffix of the argument; the text before it goes into work.
static int takeHostSpec(struct optCall *c, const char *arg, char *work, bool dropTrailingSlash, bool *hadSpec)
{
    struct submit *r = c->req;
    *hadSpec = false;
    char *slash = strchr(work, '/');
    if (slash == NULL)
        return 0;
    if (slash[1] == '\0') {
        if (dropTrailingSlash)
            *slash = '\0';
        return 0;
    }
    *hadSpec = true;
    const char *spec = arg + (slash - work) + 1;
    r->options |= SUB_HOST_SPEC;
    if (r->hostSpec != NULL && strcmp(r->hostSpec, spec) != 0) {
        optMsg(c, "More than one host_spec is specified: <%s> and <%s>", r->hostSpec, spec);
        return -1;
    }
    r->hostSpec = (char *)spec;
    *slash = '\0';
    return 0;
}

int optTimeLimit(struct optCall *c, const char *name, const char *arg)
{
    bool cpu = name[0] == 'c';
    const char *word = cpu ? "CPULIMIT" : "RUNLIMIT";
    int slot = cpu ? 0 : 9;
    struct submit *r = c->req;
    if (r->rLimits[slot] != -1)
        return 0;
    char *work = putstr_(arg);
    if (work == NULL) {
        optMsg(c, "%s", memMsg);
        return -1;
    }
    bool hadSpec;
    int rc = takeHostSpec(c, arg, work, cpu, &hadSpec);
    long long minutes = 0;
    if (rc == 0) {
        if (readMinutes(work, &minutes) < 0) {
            optMsgValue(c, "%s: Bad %s specification", arg, word);
            rc = -1;
        } else if (minutes > INT_LIMIT || !checkLimit((int)minutes, 60)) {
            optMsgValue(c, "%s: %s value is too big", arg, word);
            rc = -1;
        } else
            r->rLimits[slot] = (int)minutes * 60;
    }
    free(work);
    return rc;
}

// -Wep: a completion percentage with at most two decimals, encoded as the
// integer part shifted left by 24 bits or the hundredths.
static int readPercent(struct optCall *c, const char *arg, char *work)
{
    char *dot = strchr(work, '.');
    if (dot != NULL)
        *dot = '\0';
    if (!isDecimal(work) || atoi(work) < 0) {
        if (strchr(arg, '%') != NULL)
            optMsgValue(c, "%s: Do not include the '%%' symbol when running kelvo -Wep", arg);
        else
            optMsgValue(c, "%s: Bad percentage specification", arg);
        return -1;
    }
    int whole = atoi(work);
    int hundredths = 0;
    if (dot != NULL) {
        const char *frac = dot + 1;
        if (strlen(frac) > 2) {
            optMsgValue(c, "%s: More than 2 digits after the decimal point", arg);
            return -1;
        }
        if (!isDecimal(frac) || atoi(frac) < 0) {
            if (strchr(arg, '%') != NULL)
                optMsgValue(c, "%s: Do not include the '%%' symbol when running kelvo -Wep", arg);
            else
                optMsgValue(c, "%s: Bad percentage specification", arg);
            return -1;
        }
        hundredths = atoi(frac);
        if (strlen(frac) == 1 && frac[0] != '0')
            hundredths *= 10;
    }
    long long scaled = (long long)whole * 100 + hundredths;
    if (scaled <= 0 || scaled > 10000) {
        optMsgValue(c, "%s: Completion percentage must be a value greater than 0 and less than or equal to 100", arg);
        return -1;
    }
    c->req->runtimeEstimation = (whole << 24) | hundredths;
    return 0;
}

int optEstimate(struct optCall *c, const char *name, const char *arg)
{
    struct submit *r = c->req;
    bool acc = strcmp(name, "We+") == 0;
    bool perc = strcmp(name, "Wep") == 0;
    if (!maskAllows(c, 2, SUB3_RUNTIME_ESTIMATION))
        return 0;
    if (c->modify && ++c->estimates > 1) {
        optMsg(c, "You must use only one of -We, -We+, or -Wep to modify estimated run time");
        return -1;
    }
    r->options3 |= SUB3_RUNTIME_ESTIMATION;
    if (acc)
        r->options3 |= SUB3_RUNTIME_ESTIMATION_ACC;
    if (perc)
        r->options3 |= SUB3_RUNTIME_ESTIMATION_PERC;
    char *work = putstr_(arg);
    if (work == NULL) {
        optMsg(c, "%s", memMsg);
        return -1;
    }
    int rc = 0;
    char *slash = strchr(work, '/');
    if ((acc || perc) && slash != NULL && slash[1] != '\0') {
        optMsgValue(c, "%s: Host specification is not allowed for -We+ or -Wep. Execution host specification will be used",
               arg);
        rc = -1;
    } else if (perc)
        rc = readPercent(c, arg, work);
    else {
        bool hadSpec;
        rc = takeHostSpec(c, arg, work, false, &hadSpec);
        long long minutes = 0;
        if (rc == 0) {
            if (readMinutes(work, &minutes) < 0) {
                optMsgValue(c, "%s: Bad RUNTIME specification", arg);
                rc = -1;
            } else if (minutes > INT_LIMIT || !checkLimit((int)minutes, 60)) {
                optMsgValue(c, "%s: RUNTIME value is too big", arg);
                rc = -1;
            } else
                r->runtimeEstimation = (int)minutes * 60;
        }
    }
    free(work);
    return rc;
}

int optTime(struct optCall *c, const char *name, const char *arg)
{
    int *field = name[0] == 'b' ? &c->req->beginTime : &c->req->termTime;
    if (*field != 0)
        return 0;
    time_t when = 0;
    int rc = gettimeforTodayNew(arg, &when);
    if (rc == -2) {
        time_t last = (time_t)INT_LIMIT;
        optMsgValue(c, "%s: Time specified must be earlier than %s", arg, i18n_ctime(0, 2, &last));
        return -1;
    }
    if (rc < 0) {
        zukerrno = ZUKE_BAD_TIME_SPEC;
        if (c->msg != NULL && *c->msg != NULL)
            optMsgValue(c, "%s: %s", arg, zuk_sysmsg());
        else {
            sub_perror(arg);
            fputc('\n', stderr);
        }
        return -1;
    }
    *field = (int)when;
    return 0;
}

static const char *tasksMessage(void)
{
    return zukParamIs_(ZP_ZUK_ENABLE_HPC_ALLOCATION, "Y") ? "The number of tasks must be a positive integer"
                                                      : "The number of processors must be a positive integer";
}

int optTasks(struct optCall *c, const char *name, const char *arg)
{
    struct submit *r = c->req;
    if (strcmp(name, "nn") == 0 && c->modify) {
        if (r->numProcessors != 0) {
            optMsg(c, "%s", resetMsg);
            return -1;
        }
        r->numProcessors = r->maxNumProcessors = (int)INT_LIMIT;
        r->delOptions2 |= SUB2_DEFAULT_PROCS;
        return 0;
    }
    if (r->options4 & SUB4_HOST_FILE) {
        optMsg(c, "Cannot specify a candidate host list (-m option) or number of tasks for a job (-n option) with a "
                  "user-specified host file (-hostfile option)");
        return -1;
    }
    if (r->numProcessors != 0 || *arg == '\0')
        return 0;
    int lo, hi;
    char *cursor = (char *)arg;
    if (getValPair(&cursor, &lo, &hi) < 0) {
        optMsg(c, "Bad argument for option -n");
        return -1;
    }
    if ((lo != ZO_ATOI_MARKER && lo <= 0) || (hi != ZO_ATOI_MARKER && hi <= 0)) {
        optMsg(c, "%s", tasksMessage());
        return -1;
    }
    if (lo != ZO_ATOI_MARKER)
        r->numProcessors = r->maxNumProcessors = lo;
    if (hi != ZO_ATOI_MARKER) {
        r->maxNumProcessors = hi;
        if (lo == ZO_ATOI_MARKER)
            r->numProcessors = 1;
    }
    if (r->numProcessors > r->maxNumProcessors) {
        optMsg(c, "Bad argument for option -n");
        return -1;
    }
    return 0;
}

int optChkpnt(struct optCall *c, const char *name, const char *arg)
{
    (void)name;
    struct submit *r = c->req;
    if (!maskAllows(c, 0, SUB_CHKPNT_DIR))
        return 0;
    const char *p = arg;
    while (*p == ' ')
        p++;
    const char *dirEnd = p;
    while (*dirEnd != '\0' && *dirEnd != ' ')
        dirEnd++;
    char *rest = putstr_(dirEnd);
    if (rest == NULL) {
        optMsg(c, "%s", memMsg);
        return -1;
    }
    bool period = false, method = false, init = false;
    int rc = 0;
    char *cursor = rest;
    for (char *w; rc == 0 && (w = getNextWord_(&cursor)) != NULL;) {
        if (isdigit((unsigned char)w[0])) {
            if (period || !isDecimal(w) || atoi(w) <= 0 || !checkLimit(atoi(w), 60)) {
                optMsgValue(c, "%s: Bad checkpoint period value", w);
                rc = -1;
                break;
            }
            period = true;
            r->chkpntPeriod = atoi(w) * 60;
            r->options |= SUB_CHKPNT_PERIOD;
        } else if (strncmp(w, "method=", 7) == 0) {
            if (method || w[7] == '\0') {
                optMsgValue(c, "%s: Syntax error. Correct syntax is method=name of your checkpoint method", w);
                rc = -1;
                break;
            }
            method = true;
            setenv("ZUK_WOLMEK_METHOD", w + 7, 1);
        } else if (strncmp(w, "init=", 5) == 0) {
            if (init) {
                optMsgValue(c, "%s: Incorrect initial checkpoint period value. Specify a positive integer", w);
                rc = -1;
            } else if (w[5] == '\0') {
                optMsgValue(c, "%s: Syntax error. Specify a positive integer for initial checkpoint period: init=<minutes>",
                       w);
                rc = -1;
            } else if (!isDecimal(w + 5) || atoi(w + 5) <= 0 || !checkLimit(atoi(w + 5), 60)) {
                optMsgValue(c, "%s: Incorrect initial checkpoint period value. Specify a positive integer", w);
                rc = -1;
            } else {
                init = true;
                r->initChkpntPeriod = atoi(w + 5) * 60;
                r->options3 |= SUB3_INIT_CHKPNT_PERIOD;
            }
        } else {
            optMsgValue(c,
                   "%s: Syntax error. Correct syntax is mirt -k \"chkpnt_dir [init=<initial_checkpoint_period>] "
                   "[<checkpoint_period>] [method=<checkpoint_method>]\"",
                   w);
            rc = -1;
        }
    }
    free(rest);
    if (rc == 0) {
        // Like every text field, the directory points into the argument,
        // which is cut after the directory word.
        *(char *)dirEnd = '\0';
        r->chkpntDir = (char *)p;
        r->options |= SUB_CHKPNT_DIR;
    }
    return rc;
}

void freeCallSections(struct optCall *c)
{
    for (int i = 0; i < RESREQ_NSECTIONS; i++) {
        free(c->sects[i]);
        c->sects[i] = NULL;
    }
}

static int sortHeld(struct optCall *c)
{
    struct submit *r = c->req;
    int rc = sortBySections(r->resReq, c->sects, c->first, c->counts, &usageAlternatives, usageAlternativeCount);
    if (rc != 0) {
        if (zukerrno > 0) {
            if (c->msg != NULL && *c->msg != NULL)
                optMsg(c, "%s", zuk_sysmsg());
            else {
                sub_perror(NULL);
                fputc('\n', stderr);
            }
        }
        return rc;
    }
    return 0;
}

static int sectionFailed(struct optCall *c, int rc)
{
    zukerrno = ZUKE_BAD_RESREQ;
    if (c->msg != NULL && *c->msg != NULL)
        optMsg(c, "%s", zuk_sysmsg());
    else {
        sub_perror(NULL);
        fputc('\n', stderr);
    }
    return rc;
}

int optResReq(struct optCall *c, const char *name, char *arg)
{
    (void)name;
    struct submit *r = c->req;
    if (!c->compound)
        c->compound = chkCompoundResReq(arg);
    if (!c->multiPhase)
        c->multiPhase = chkMultiPhaseResReq(arg);
    if (!maskAllows(c, 0, SUB_RES_REQ))
        return 0;
    // rCount counts the -R options this call applied: from the second on,
    // the text held in resReq is sorted into the sections and replaced.
    if (c->rCount > 0) {
        c->severalR = 1;
        if (!chkResOptions(1, c->compound, c->multiPhase, c->msg))
            return -1;
        int rc = sortHeld(c);
        if (rc != 0)
            return rc;
        free(r->resReq);
        r->resReq = NULL;
    }
    char *copy = putstr_(arg);
    if (copy == NULL) {
        optMsg(c, "%s", memMsg);
        return -1;
    }
    r->resReq = replaceDashwithTypeEqualAny(copy);
    free(copy);
    if (r->resReq == NULL)
        return -1;
    c->rCount++;
    convertCusValInResreq(&r->resReq);

    char *sect[RESREQ_NSECTIONS];
    int counts[RESREQ_NSECTIONS] = {0};
    int rc = getSections(r->resReq, sect, counts);
    if (rc != 0)
        return sectionFailed(c, rc);
    if (zukParamIs_(ZP_ZUK_MIRT_REJECT_COMMA, "y") && strchr(sect[0], ',') != NULL) {
        optMsg(c, "Syntax error in resource requirements. Commas are not supported in the select statement");
        return -1;
    }
    if (sect[1][0] != '\0' && strcmp(sect[1], " ") != 0) {
        trimSpaces(sect[1]);
        if (!isExclamationMarkValidInOrderSection(sect[1], NULL)) {
            optMsg(c, "Specify \"!\" at the start of the order[] section for resource requirement");
            return -1;
        }
    }
    if (sect[2][0] != '\0' && strcmp(sect[2], " ") != 0) {
        trimSpaces(sect[2]);
        if (isSlotsInRusageSection(sect[2])) {
            optMsg(c, "Built-in resource \"slots\" is not supported in an rusage[] section. Specify the built-in "
                      "resource \"slots\" in the select[] or order[] section of the resource requirement");
            return -1;
        }
    }
    r->options |= SUB_RES_REQ;
    return 0;
}

int optResReqEnd(struct optCall *c)
{
    if (!c->severalR)
        return 0;
    struct submit *r = c->req;
    int rc = sortHeld(c);
    if (rc != 0)
        return rc;
    free(r->resReq);
    r->resReq = mergeSections(c->sects, c->counts);
    freeCallSections(c);
    return r->resReq == NULL ? -1 : 0;
}

// The methods of a list as one text: names, arguments in parentheses,
// one blank between methods.
// Bounds of the combined method text.
#define MERVOT_METHOD_TEXT_MAX 4095
#define MERVOT_LIST_TEXT_MAX 16415

static std::string mervotText(listHeader *list)
{
    std::string out;
    for (listEntry *e = list != NULL ? list->forw : NULL; e != NULL && e != (listEntry *)list; e = e->forw) {
        const struct mervotNode *m = (const struct mervotNode *)e;
        std::string one = m->name != NULL ? m->name : "";
        if (m->argText != NULL)
            one += std::string("(") + m->argText + ")";
        if (one.size() > MERVOT_METHOD_TEXT_MAX)
            one.resize(MERVOT_METHOD_TEXT_MAX);
        if (!out.empty())
            out += ' ';
        out += one;
    }
    if (out.size() > MERVOT_LIST_TEXT_MAX)
        out.resize(MERVOT_LIST_TEXT_MAX);
    return out;
}

// The user's methods after the site's mandatory ones: a user method named
// there already is dropped, the others move behind them in order.
static listHeader *mergeMandatory(listHeader *user)
{
    listHeader *mandatory = NULL;
    const char *site = zukParams[ZP_ZUK_MERVOT_METHOD].paramValue;
    if (site == NULL || parseMervotNameAndArgs(site, &mandatory) != 0 || mandatory == NULL)
        return user;
    if (mandatory->numEnts == 0) {
        freeMervotList(mandatory);
        return user;
    }
    while (user->forw != (listEntry *)user) {
        listEntry *e = user->forw;
        listRemoveEntry(user, e);
        struct mervotNode *m = (struct mervotNode *)e;
        if (findMervot(mandatory, m->name) != NULL)
            freeMervotNode(m);
        else
            listInsertEntryAtBack(mandatory, e);
    }
    freeMervotList(user);
    return mandatory;
}

int optMervot(struct optCall *c, const char *arg)
{
    struct submit *r = c->req;
    listHeader *user = NULL;
    int rc = parseMervotNameAndArgs(arg, &user);
    switch (rc) {
    case 0:
        break;
    case 1:
        optMsgValue(c, "%s: Parentheses specifying mervot/hulmer arguments do not match", arg);
        return -1;
    case 2:
        optMsgValue(c, "%s: Incorrect use of mervot/hulmer argument parentheses", arg);
        return -1;
    case 3:
        optMsgValue(c, "%s: The number of mervot/hulmer arguments exceeds %d", arg, MERVOT_ARGS_MAX);
        return -1;
    case 4:
        optMsgValue(c, "%s: Mervot/Hulmer argument exceeds %d characters", arg, MERVOT_ARG_LEN_MAX);
        return -1;
    case 5:
        return -1;
    default:
        break;
    }
    listHeader *methods = user != NULL ? mergeMandatory(user) : NULL;
    std::string text = mervotText(methods);
    freeMervotList(methods);
    if (packMode)
        add_pair2submit_ext(&r->submitExt, SUBMIT_EXT_PACK_ADDITIONAL, arg);
    else if (pFile != NULL)
        return optBadArgs(c);
    else
        setMervotAdditonal(arg);
    add_pair2submit_ext(&r->submitExt, SUBMIT_EXT_MERVOT_METHOD, text.c_str());
    return 0;
}

static void putExtInt(struct submit *r, int key, int value)
{
    char buf[GPU_VALUE_MAX + 1];
    snprintf(buf, sizeof(buf), "%d", value);
    add_pair2submit_ext(&r->submitExt, key, buf);
}

static void putExtText(struct submit *r, int key, const char *value)
{
    char buf[GPU_VALUE_MAX + 1];
    mystrncpy(buf, value, sizeof(buf));
    add_pair2submit_ext(&r->submitExt, key, buf);
}

int optGpu(struct optCall *c, const char *name, const char *arg)
{
    (void)name;
    struct submit *r = c->req;
    struct gpuReqEnt gpu;
    initGpuReq(&gpu);
    int rc = 0;
    bool parsed = maskAllows(c, 3, SUB4_GPU_REQ);
    if (parsed)
        rc = getGpuReqFromString(arg, &gpu);
    if (zukParamIs_(ZP_ZUK_GPU_NEW_SYNTAX, "y") &&
        (gpu.gmodel[0] != '\0' || gpu.gmem[0] != '\0' || gpu.gtile[0] != '\0' || gpu.nvlink[0] != '\0' ||
         gpu.reserved >= 0)) {
        zukerrno = ZUKE_GPU_SYNTAX;
        sub_perror(NULL);
        fputc('\n', stderr);
        return -1;
    }
    if (rc != 0) {
        if (strcmp(arg, "-") != 0) {
            zukerrno = rc;
            sub_perror(NULL);
            fputc('\n', stderr);
            return -1;
        }
        initGpuReq(&gpu);
        gpu.num = -1;
        gpu.mode = 4;
        gpu.mps = -1;
        gpu.j_exclusive = -1;
        gpu.reserved = -1;
    }
    putExtInt(r, 1036, gpu.num);
    putExtInt(r, 1037, gpu.mode);
    putExtInt(r, 1038, gpu.mps);
    putExtInt(r, 1040, gpu.j_exclusive);
    putExtText(r, 1070, gpu.gmodel);
    putExtText(r, 1071, gpu.gmem);
    putExtText(r, 1072, gpu.gtile);
    putExtText(r, 1073, gpu.nvlink);
    putExtInt(r, 1085, gpu.reserved);
    putExtInt(r, 1105, gpu.aff);
    putExtInt(r, 1106, gpu.block);
    putExtInt(r, 1103, gpu.gpack);
    r->options4 |= SUB4_GPU_REQ;
    return 0;
}

int optUserGroup(struct optCall *c, const char *name, const char *arg)
{
    (void)name;
    struct submit *r = c->req;
    if (strchr(arg, '~') != NULL) {
        if (processUserGroups(arg, &r->excludeUsrGroups, &r->numExcludeUsrGroups) < 0) {
            if (zukerrno == ZUKE_UGROUP_EXCLUDE)
                optMsgValue(c, "%s: Cannot exclude and enforce user groups for the same job", arg);
            else {
                zukerrno = ZUKE_ZOLIB;
                optMsg(c, "%s", zo_sysmsg());
            }
            return -1;
        }
        if (r->numExcludeUsrGroups > 0) {
            r->options4 |= SUB4_EXCLUDE_USER_GROUPS;
            if (c->modify)
                r->delOptions |= SUB_USER_GROUP;
        }
        return 0;
    }
    if (strlen(arg) > NAME_LEN_MAX) {
        optMsgValue(c, "%s:  user group name too long", arg);
        return -1;
    }
    r->userGroup = (char *)arg;
    r->options |= SUB_USER_GROUP;
    if (c->modify)
        r->delOptions4 |= SUB4_EXCLUDE_USER_GROUPS;
    return 0;
}

static bool opt6(const struct optCall *c, unsigned int bit)
{
    return (getvalue4key(c->req->submitExt, SUBMIT_EXT_OPTIONS6) & bit) != 0;
}

int optNotify(struct optCall *c, const char *name, const char *arg)
{
    struct submit *r = c->req;
    if (strcmp(name, "notify") == 0) {
        char *list = checkNotificationStatus(arg);
        if (list == NULL) {
            optMsgValue(c,
                   "%s: The notification request only supports one or more of the following arguments: exit, done, "
                   "start, and suspend",
                   arg);
            return -1;
        }
        if (maskAllows(c, 5, 0x4)) {
            setbit4key(&r->submitExt, 0x4, SUBMIT_EXT_OPTIONS6);
            if (c->modify && opt6(c, 0x8)) {
                free(list);
                optMsg(c, "%s", resetMsg);
                return -1;
            }
        }
        add_pair2submit_ext(&r->submitExt, SUBMIT_EXT_NOTIFY_LIST, list);
        free(list);
        return 0;
    }
    if (strcmp(name, "notifyn") == 0) {
        setbit4key(&r->submitExt, 0x8, SUBMIT_EXT_OPTIONS6);
        if (c->modify && opt6(c, 0x4)) {
            optMsg(c, "%s", resetMsg);
            return -1;
        }
        return 0;
    }
    if (strcmp(name, "Ne") == 0) {
        if (c->nnGiven) {
            optMsg(c, "Cannot specify -Nn and -Ne at the same time");
            return -1;
        }
        if (c->nGiven) {
            optMsg(c, "Cannot specify -N and -Ne at the same time");
            return -1;
        }
        c->neGiven = true;
        if (maskAllows(c, 5, 0x1))
            setbit4key(&r->submitExt, 0x1, SUBMIT_EXT_OPTIONS6);
        r->options &= ~SUB_NOTIFY_END;
        return 0;
    }
    bool reset = strcmp(name, "Nn") == 0;
    if (c->neGiven) {
        optMsg(c, reset ? "Cannot specify -Nn and -Ne at the same time" : "Cannot specify -N and -Ne at the same time");
        return -1;
    }
    if (reset)
        c->nnGiven = true;
    else
        c->nGiven = true;
    setbit4key(&r->submitExt, 0x2, SUBMIT_EXT_OPTIONS6);
    if (reset && c->modify) {
        int rc = resetRule(c, name, "N", (r->options & SUB_NOTIFY_END) != 0, &r->delOptions, SUB_NOTIFY_END);
        return rc < 0 ? -1 : 0;
    }
    if (c->modify && (r->delOptions & SUB_NOTIFY_END)) {
        optMsg(c, "%s", resetMsg);
        return -1;
    }
    r->options |= SUB_NOTIFY_END;
    return 0;
}

int optRerun(struct optCall *c, const char *name)
{
    struct submit *r = c->req;
    bool reset = strcmp(name, "rn") == 0;
    static const char both[] = "You cannot set a job to be rerunnable and not-rerunnable at the same time";
    if (c->modify) {
        if (reset)
            return resetRule(c, name, "r", (r->options & SUB_RERUNNABLE) != 0, &r->delOptions, SUB_RERUNNABLE) < 0
                       ? -1
                       : 0;
        r->options |= SUB_RERUNNABLE;
        return 0;
    }
    if (reset) {
        if (r->options & SUB_RERUNNABLE) {
            optMsg(c, "%s", both);
            return -1;
        }
        r->options3 |= SUB3_NOT_RERUNNABLE;
        return 0;
    }
    if (r->options3 & SUB3_NOT_RERUNNABLE) {
        optMsg(c, "%s", both);
        return -1;
    }
    r->options |= SUB_RERUNNABLE;
    return 0;
}

int optGdTmpl(struct optCall *c, const char *arg)
{
    struct submit *r = c->req;
    if (maskAllows(c, 3, SUB4_GD_TEMPLATE_NONE)) {
        char *copy = putstr_(arg);
        if (copy == NULL) {
            optMsg(c, "%s", memMsg);
            return -1;
        }
        int none = 0, other = 0;
        char *cursor = copy;
        for (char *w; (w = getNextWord2_(&cursor)) != NULL;) {
            if (strcasecmp(w, "none") == 0)
                none++;
            else
                other++;
        }
        free(copy);
        if (none > 0 && other == 0)
            r->options4 |= SUB4_GD_TEMPLATE_NONE;
    }
    if (r->options4 & SUB4_GD_TEMPLATE_NONE)
        return 0;
    if (maskAllows(c, 3, SUB4_GD_TEMPLATE)) {
        r->gdTmpls = (char *)arg;
        r->options4 |= SUB4_GD_TEMPLATE;
    }
    return 0;
}

int optPendLimit(struct optCall *c, const char *name, const char *arg)
{
    bool eligible = strncmp(name, "eptl", 4) == 0;
    const char *word = eligible ? "EligiblePendTimeLimit" : "PendTimeLimit";
    char *copy = putstr_(arg);
    if (copy == NULL) {
        optMsg(c, "%s", memMsg);
        return -1;
    }
    int minutes = parsePendTimeLimit(copy);
    free(copy);
    if (minutes == -1) {
        optMsgValue(c, "%s: Invalid specified value for %s", arg, word);
        return -1;
    }
    if (minutes == -2) {
        optMsgValue(c, "%s: The specified value for %s must be a positive integer", arg, word);
        return -1;
    }
    if (minutes == -3 || minutes < 0) {
        optMsgValue(c, "%s: The specified value for %s is too large. %s cannot be greater than %d minutes", arg, word, word,
               PEND_LIMIT_MAX_MINUTES);
        return -1;
    }
    putExtInt(c->req, eligible ? 1031 : 1030, minutes * 60);
    c->req->options4 |= eligible ? SUB4_ELIGIBLE_PEND_TIME_LIMIT : SUB4_PEND_TIME_LIMIT;
    return 0;
}

int optFreq(struct optCall *c, const char *name, const char *arg)
{
    (void)name;
    int khz = 0;
    if (arg == NULL || cpuFrequencyCheck(arg, &khz) != 0 || khz <= 0) {
        optMsgValue(c,
               "CPU frequency <%s> is not valid. CPU frequency must be between 1KHz and 1000GHz and include a "
               "supported unit (KHz, MHz or GHz - unit is GHz if not specified)",
               arg != NULL ? arg : "");
        return -1;
    }
    putExtInt(c->req, 1012, khz);
    c->req->options4 |= SUB4_FREQUENCY;
    return 0;
}
