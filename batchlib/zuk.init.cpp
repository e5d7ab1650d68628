// Start of the batch library: zukParams loaded from zor.conf and the
// environment, the globals taken from it, the command log and the table of
// named exceptions; also the predicates of the large-scale forwarding mode.
#include "zuk.h"
#include "zuk.init.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <errno.h>

#include "lib.initenv.h"
#include "lib.logmask.h"
#include "lib.master.h"
#include "lib.misc.h"
#include "lib.table.h"
#include "zuk.util.h"

// Loads the configuration table, copies chosen rows into plain globals with checked values, then
// sets up the log and the exception handlers. zuk_init drives this in a fixed order: the globals,
// the cluster tests and the log mask read the table, so it is filled first, and the exception
// table is made before a handler is registered in it. The cluster predicates compare the broker
// name in the table with the local cluster name and the job's environment, so they need a loaded
// table.
struct config_param zukParams[ZP_NROWS + 1] = {
#define ZP_TABLE_ROW(name) {#name, NULL},
    ZUK_PARAMS_ROWS(ZP_TABLE_ROW)
#undef ZP_TABLE_ROW
    {NULL, NULL}};

int _zuk_conntimeout = ZUK_DEFAULT_CONNTIMEOUT;
int _zuk_recvtimeout = 0;
int _zuk_maxAskedHosts = ZUK_DEFAULT_MAX_ASKED_HOSTS;
int _zuk_nonPriviledgePort = 0;
int zukMode_ = ZUK_MODE_BATCH;
int enableGaskol = 1;
int yelmarRequeueJobDouble = 1;
int skipErrorLine = 0;
int maxJobsPerPack = 0;
int filterRecalledJobs = 0;
int zukCommIntegrityCheck = 0;
int zukDisplayYear = 0;
int zukGdDispProvisionTime = 0;
int ZORHPCExtensions = 0;

hTab *bExceptionTab = NULL;

static int initDone = 0;

// Commands that refuse to run inside a job forwarded to an execution cluster.
static const char *const embCmd[] = {"dorvik", "ploven", "yelmar", "urmaf"};

// Commands that never open a command log of their own.
static const char *const noLogCmd[] = {"tazik", "Wendrik", "gordlin", "Kavrel"};

static const char PACK_ENV_NAME[] = "ZUK_INTERNAL_DISABLE_PACK_ENV";
static const char BAD_SUB_ARGS[] = "ZUK_BAD_MIRTARGS";

static void applyPackRows(void)
{
    if (zukParamIs_(ZP_ZUK_PACK_GASKOL, "N"))
        enableGaskol = 0;
    if (zukParamIs_(ZP_ZUK_PACK_SKIP_ERROR, "Y"))
        skipErrorLine = 1;
    if (zukParam_(ZP_ZUK_MAX_PACK_JOBS) != NULL) {
        const char *v = zukParam_(ZP_ZUK_MAX_PACK_JOBS);
        maxJobsPerPack = isint_(v) ? atoi(v) : 0;
        if (maxJobsPerPack < 0)
            maxJobsPerPack = 0;
    }
    // These two are assigned either way and differ in their default: an unset row gives 0 for the
    // first but 1 for the second, which takes an explicit n to turn off.
    filterRecalledJobs = zukParamIs_(ZP_ZUK_FL_RECALLED_JOBS_HIDE, "y") ? 1 : 0;
    yelmarRequeueJobDouble = zukParamIs_(ZP_ZUK_YELMAR_REQUEUE_JOB_DOUBLE_COUNTING, "n") ? 0 : 1;
}

// Zero is accepted in both rows and only a negative number falls back: -5 gives 10 for the
// connection and 0 for the receive timeout. An unset row leaves the global as it was.
static void applyTimeouts(void)
{
    const char *v = zukParam_(ZP_ZUK_API_CONNTIMEOUT);
    if (v != NULL) {
        _zuk_conntimeout = atoi(v);
        if (_zuk_conntimeout < 0)
            _zuk_conntimeout = ZUK_DEFAULT_CONNTIMEOUT;
    }
    v = zukParam_(ZP_ZUK_API_RECVTIMEOUT);
    if (v != NULL) {
        _zuk_recvtimeout = atoi(v);
        if (_zuk_recvtimeout < 0)
            _zuk_recvtimeout = 0;
    }
}

static int applyDisplayRows(void)
{
    if (zukParamIs_(ZP_ZUK_MODE, "qo"))
        zukMode_ = ZUK_MODE_QO;
    else if (zukParamIs_(ZP_ZUK_MODE, "batch_qo"))
        zukMode_ = ZUK_MODE_BATCH_QO;
    if (zukParamIs_(ZP_ZUK_COMM_INTEGRITY_CHECK, "y") || zukParamIs_(ZP_ZUK_COMM_INTEGRITY_CHECK, "yes"))
        zukCommIntegrityCheck = 1;
    zukDisplayYear = zukParamIs_(ZP_ZUK_DISPLAY_YEAR, "y") ? 1 : 0;
    zukGdDispProvisionTime = zukParamIs_(ZP_ZUK_GD_DISP_PROVISION_TIME, "y") ? 1 : 0;
    const char *v = zukParam_(ZP_ZUK_MAX_ASKED_HOSTS_NUMBER);
    if (v != NULL && isint_(v)) {
        _zuk_maxAskedHosts = atoi(v);
        if (_zuk_maxAskedHosts <= 0)
            _zuk_maxAskedHosts = ZUK_DEFAULT_MAX_ASKED_HOSTS;
    }
    // The default is written into the table itself, so later readers of the row see Y. It has to
    // be a heap copy, because clearParams frees the value of each row.
    if (zukParam_(ZP_ZUK_TARVO_EXPAND_JOBID) == NULL) {
        zukParams[ZP_ZUK_TARVO_EXPAND_JOBID].paramValue = putstr_("Y");
        if (zukParams[ZP_ZUK_TARVO_EXPAND_JOBID].paramValue == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
    }
    return 0;
}

// Each attempt loads the table afresh: the loader only fills empty rows.
static void clearParams(void)
{
    for (int r = 0; r < ZP_NROWS; r++) {
        free(zukParams[r].paramValue);
        zukParams[r].paramValue = NULL;
    }
}

static bool inNameTable(const char *name, const char *const *list, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (strcmp(name, list[i]) == 0)
            return true;
    return false;
}

static void openCommandLog(const char *appName)
{
    // The command mask wins when set. Without it the two named commands log with no mask, and the
    // others take the general log mask.
    const char *mask;
    if (zukParam_(ZP_ZUK_CMD_LOG_MASK) != NULL)
        mask = zukParam_(ZP_ZUK_CMD_LOG_MASK);
    else if (appName != NULL && (strcmp(appName, "kormi") == 0 || strcmp(appName, "wenmor") == 0))
        mask = NULL;
    else
        mask = zukParam_(ZP_ZOR_LOG_MASK);

    if (appName != NULL && inNameTable(appName, noLogCmd, sizeof(noLogCmd) / sizeof(noLogCmd[0])))
        return;
    // Without a directory the log goes to the system log.
    zo_openlog(appName != NULL ? appName : "tozmek", zukParam_(ZP_ZUK_CMD_LOGDIR), 0, mask);
}

// Returns 0, or -1 with zukerrno set. A call that fails before initDone is set leaves the next
// call to start over with an emptied table.
int zuk_init(const char *appName)
{
    if (initDone)
        return 0;

    // The variable is meant to exist only while the loader and the digest seed are read, so each
    // later way out of this stretch has to unset it; otherwise child processes would inherit it.
    if (setenv(PACK_ENV_NAME, "Y", 1) < 0) {
        zukerrno = ZUKE_SYS_CALL;
        return -1;
    }
    clearParams();
    if (initenv_(zukParams, NULL) < 0) {
        if (zoerrno == ZOE_NO_CONFFILE || zoerrno == ZOE_NO_VOQCONF) {
            // Opening the log may change errno, and %m prints errno, so the loader's value is kept
            // across the call.
            int saved = errno;
            zo_openlog(appName != NULL ? appName : "zukcmd", NULL, 0, NULL);
            errno = saved;
            zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", "zuk_init", "initenv_:fopen", confFullPath);
        }
        unsetenv(PACK_ENV_NAME);
        zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    // Whatever the configuration says, this row reads as unset from here on; the pointer is
    // cleared so that clearParams cannot free it twice.
    free(zukParams[ZP_ZUK_RUV_DEFAULT_SMT].paramValue);
    zukParams[ZP_ZUK_RUV_DEFAULT_SMT].paramValue = NULL;
    if (readDigestSeed_() < 0) {
        unsetenv(PACK_ENV_NAME);
        return -1;
    }
    unsetenv(PACK_ENV_NAME);

    applyPackRows();
    applyTimeouts();

    if (zukParam_(ZP_ZUK_SHAREDIR) == NULL) {
        zukerrno = ZUKE_NO_ENV;
        return -1;
    }
    if (applyDisplayRows() < 0)
        return -1;
    initDone = 1;

    if (appName != NULL) {
        const char *slash = strrchr(appName, '/');
        const char *base = slash != NULL ? slash + 1 : appName;
        // Refusal needs a definite 1: when the local cluster name is not known the predicate gives
        // -1 and the command goes on. The lookup uses the bare name, so /opt/bin/yelmar is found
        // as yelmar.
        if (isServerGridExecutionCluster() == 1 &&
            inNameTable(base, embCmd, sizeof(embCmd) / sizeof(embCmd[0])) && isEmbCmdFromYKJob() == 1) {
            zukerrno = ZUKE_EMBED_CMD;
            return -1;
        }
    }

    openCommandLog(appName);
    getLogClass_(zukParam_(ZP_ZUK_DEBUG_CMD), zukParam_(ZP_ZUK_TIME_CMD));
    ZORHPCExtensions = getZORHPCExtensions_(zukParam_(ZP_ZOR_HPC_EXTENSIONS));

    if (bExceptionTabInit() < 0) {
        zukerrno = ZUKE_BATCHLIB;
        return -1;
    }
    if (zuk_catch(BAD_SUB_ARGS, mySubUsage_) < 0)
        return -1;
    if (appName != NULL && strncmp(appName, "AMBRISK_", 8) == 0)
        _zuk_nonPriviledgePort = 1;
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s: ZOR_UNIT_FOR_LIMITS=<%d>", "zuk_init()", unifiedUnit);

    zukerrno = ZUKE_NO_ERROR;
    zoerrno = ZOE_NO_ERR;
    return 0;
}

// Loads the table and nothing else: no globals, log or handlers. The share directory row serves as
// the sign of an earlier load, and the result is the loader's own.
int sch_zuk_init(void)
{
    if (zukParam_(ZP_ZUK_SHAREDIR) != NULL)
        return 0;
    clearParams();
    return initenv_(zukParams, NULL);
}

int isEmbCmdFromYKJob(void)
{
    return getenv("ZOR_VX_CLUSTER") != NULL ? 1 : 0;
}

// Gives 1 when a broker is configured and the local cluster has another name, 0 when there is no
// broker or it is the local cluster, and -1 when the local name cannot be had. Callers therefore
// compare with 1 or 0 instead of testing for truth.
int isServerGridExecutionCluster(void)
{
    const char *broker = zukParam_(ZP_ZOR_VX);
    if (broker == NULL)
        return 0;
    const char *local = zo_getclustername();
    if (local == NULL)
        return -1;
    return strcmp(local, broker) != 0 ? 1 : 0;
}

// Stricter than isEmbCmdFromYKJob: the variable must hold the configured broker's name. The
// pointer returned belongs to zukParams and dies with the next clearParams.
const char *isCmdFromYKJob(void)
{
    if (isServerGridExecutionCluster() != 1)
        return NULL;
    const char *fromJob = getenv("ZOR_VX_CLUSTER");
    if (fromJob == NULL || strcmp(fromJob, zukParam_(ZP_ZOR_VX)) != 0)
        return NULL;
    return zukParam_(ZP_ZOR_VX);
}

int isServerYaskelm(void)
{
    const char *broker = zukParam_(ZP_ZOR_VX);
    if (broker == NULL)
        return 0;
    // A command inside a job forwarded from the broker counts as a yes although the local cluster
    // has another name, so this test has to come before the name comparison.
    if (isCmdFromYKJob() != NULL)
        return 1;
    const char *local = zo_getclustername();
    if (local == NULL)
        return -1;
    return strcmp(local, broker) == 0 ? 1 : 0;
}

int HPC_Allocation_configured(void)
{
    return zukParamIs_(ZP_ZUK_ENABLE_HPC_ALLOCATION, "Y") ? 1 : 0;
}

// A 0 from the predicate covers both having no broker and being the broker; 1 and -1 each make the
// answer 0.
int isCmdFromFLForwardJob(void)
{
    return getenv("ZUK_SUB_CLUSTER") != NULL && isServerGridExecutionCluster() == 0 ? 1 : 0;
}

int bExceptionTabInit(void)
{
    if (bExceptionTab != NULL)
        return 0;
    hTab *tab = (hTab *)calloc(1, sizeof(*tab));
    if (tab == NULL)
        return -1;
    h_initTab_(tab, ZUK_EXCEPTION_SLOTS);
    if (tab->slots == NULL) {
        free(tab);
        return -1;
    }
    // The global is set only after the slots exist, so zuk_catch meets either NULL or a usable
    // table.
    bExceptionTab = tab;
    return 0;
}

struct zukException *bExceptionCreate(void)
{
    return (struct zukException *)calloc(1, sizeof(struct zukException));
}

// A second call with the same name keeps the record and its stored name and replaces the handler,
// so the last registration wins.
int zuk_catch(const char *name, zukExceptionHandler handler)
{
    if (name == NULL || *name == '\0') {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    if (bExceptionTab == NULL) {
        zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    struct zukException *exc;
    hEnt *ent = h_getEnt_(bExceptionTab, name);
    if (ent != NULL) {
        exc = (struct zukException *)ent->data;
    } else {
        exc = bExceptionCreate();
        int isNew;
        // The record is tested first: if its allocation failed, no entry is added that would later
        // be found with NULL data.
        if (exc == NULL || (ent = h_addEnt_(bExceptionTab, name, &isNew)) == NULL) {
            free(exc);
            fprintf(stderr, "%s: failed to create a exception for key %s\n", "zuk_catch()", name);
            zukerrno = ZUKE_BATCHLIB;
            return -1;
        }
        ent->data = exc;
    }
    if (exc->name == NULL)
        exc->name = putstr_(name);
    exc->handler = handler;
    return 0;
}

// The usage argument is two words: the options word and the message.
int mySubUsage_(void *args)
{
    void **words = (void **)args;
    subUsage_((int)(intptr_t)words[0], (const char *)words[1]);
    return 0;
}
