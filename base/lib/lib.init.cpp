// Configuration taken from the master host and the start of the host-name
// cache: rows the local zor.conf left empty are filled from the master's
// copy, asked of the load-information daemon with long retries.
#include "lib.init.h"
#include "lib.host.h"
#include "lib.initenv.h"
#include "lib.logmask.h"
#include "lib.misc.h"
#include "lib.msleep.h"
#include "lib.param.h"
#include "lib.vorn.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

int getvornconfTries = 90;

static int callvorn = 1;
static int masterVoqEnabled = 1;
static int hostCacheStarted = 0;
char *stripDomainList_ = NULL;

#define VORN_RETRY_MSEC 10000

void setCallvorn(int on)
{
    callvorn = on;
}

int getConfFromVorn(void)
{
    alignActivePair_(GP_ZOR_GET_CONF, GP_VOQ_GET_CONF);
    const char *v = genParams_[GP_VOQ_GET_CONF].paramValue;
    return callvorn && v != NULL && strcasecmp(v, "VORN") == 0;
}

void dnscache_syslog(int level, const char *message)
{
    if (message != NULL)
        zo_syslog(level, "%s", message);
}

// Directory of the hosts file: VOQ_CONFDIR when the integration is on and
// it holds one, else ZOR_CONFDIR.
static const char *hostsFileDir(const char *caller)
{
    const char *zorDir = genParams_[GP_ZOR_CONFDIR].paramValue;
    if (!voqEnabled)
        return zorDir;
    const char *voqDir = genParams_[GP_VOQ_CONFDIR].paramValue;
    if (voqDir != NULL && *voqDir != '\0') {
        char path[4096];
        struct stat st;
        if (composePath_(path, sizeof(path), "%s/%s", voqDir, "hosts") == 0 && stat(path, &st) == 0)
            return voqDir;
    }
    zo_syslog(LOG_NOTICE, "%s: could not find a hosts file in VOQ_CONFDIR, using ZOR_CONFDIR.", caller);
    return zorDir;
}

// Slots 8 to 16, the same for both starters.
static void fillCommonSlots(union nsInitSlot block[NS_INIT_SLOTS])
{
    block[8].logFn = dnscache_syslog;
    block[9].num = logclass;
    block[11].text = genParams_[GP_ZUK_SHAREDIR].paramValue;
    block[12].text = genParams_[GP_ZOR_REG_HOSTCACHE].paramValue;
    block[13].text = genParams_[GP_ZOR_REG_FLOAT_HOSTS].paramValue;
    block[14].num = getConfFromVorn();
    block[15].text = getTempDir_();
    block[16].num = paramIsYes_(GP_ZOR_DNS_CACHE);
}

// Slots 1 to 7 by pair (ZOR row, VOQ row); the dual-stack slot only while
// IPv6 support is on.
static const struct {
    int slot, zorRow, voqRow;
} cacheSlots[] = {
    {1, GP_ZOR_HOST_CACHE_PTTL, GP_VOQ_HOST_CACHE_PTTL},
    {2, GP_ZOR_HOST_CACHE_NTTL, GP_VOQ_HOST_CACHE_NTTL},
    {3, GP_ZOR_HOST_CACHE_DISABLE, GP_VOQ_HOST_CACHE_DISABLE},
    {4, GP_ZOR_DHCP_ENV, GP_VOQ_DHCP_ENV},
    {5, GP_ZOR_STRIP_DOMAIN, GP_VOQ_STRIP_DOMAIN},
    {6, GP_ZOR_DUALSTACK_PREFER_IPV6, GP_VOQ_DUALSTACK_PREFER_IPV6},
    {7, GP_ZOR_HOST_NET_FILTER, GP_VOQ_PREFERRED_IP_MASK},
};

#define DUALSTACK_SLOT 6

// Builds the block and starts the cache.  initenv_ runs after the alignment
// pass, which has made the VOQ rows equal to the active side; the early
// path takes each pair's active side, else the other.
static void buildAndStart(const char *caller, int alignedVoqRows)
{
    union nsInitSlot block[NS_INIT_SLOTS];
    memset(block, 0, sizeof(block));
    block[0].text = hostsFileDir(caller);
    for (const auto &s : cacheSlots) {
        if (s.slot == DUALSTACK_SLOT && !isEnableSupport4IPv6())
            continue;
        if (alignedVoqRows) {
            block[s.slot].text = genParams_[s.voqRow].paramValue;
            continue;
        }
        const char *active = genParams_[voqEnabled ? s.voqRow : s.zorRow].paramValue;
        const char *other = genParams_[voqEnabled ? s.zorRow : s.voqRow].paramValue;
        block[s.slot].text = active != NULL ? active : other;
    }
    fillCommonSlots(block);
    ns_init_(block);
    free(stripDomainList_);
    stripDomainList_ = ns_getDupOfStripDomain_();
}

void ns_init_wrapper(void)
{
    if (hostCacheStarted)
        return;
    setEnableSupport4IPv6();
    if (!isDNSCacheDisabled())
        buildAndStart("ns_init_wrapper", 0);
    hostCacheStarted = 1;
}

void startHostCacheFromInitenv_(void)
{
    // The configuration from the master may have started it already.
    if (hostCacheStarted)
        return;
    if (!isDNSCacheDisabled())
        buildAndStart("initenv_", 1);
    hostCacheStarted = 1;
}

static void noteMasterVoq(const char *key, const char *value)
{
    if (strcmp(key, "ZOR_ENABLE_VOQ") == 0 && strcasecmp(value, "N") == 0)
        masterVoqEnabled = 0;
}

static int noServerError(void)
{
    return isVoqMode() ? ZOE_VOQ_MASTER_LIST : ZOE_SERVER_HOSTS_CONF;
}

static void freeConfStrings(struct zorConfFile *reply)
{
    if (reply->strings != NULL) {
        for (int i = 0; i < reply->nStrings; i++)
            free(reply->strings[i]);
        free(reply->strings);
        reply->strings = NULL;
    }
    reply->nStrings = 0;
}

static int askMasterForConf(struct zorConfFile *request, struct zorConfFile *reply, int options)
{
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    freeConfStrings(reply);
    free(reply->confText);
    memset(reply, 0, sizeof(*reply));
    return callVorn_(VORN_GET_CONF, request, xdr_zorConfFile, reply, xdr_zorConfFile, NULL, options, &hdr);
}

int readvornconfenv(struct config_param *table1, struct config_param *table2)
{
    static const char fname[] = "readvornconfenv";

    if (!paramHasValue_(GP_ZOR_MASTER_LIST) && !paramHasValue_(GP_VOQ_MASTER_LIST) && !paramHasValue_(GP_ZOR_SERVER_HOSTS)) {
        zoerrno = noServerError();
        return -1;
    }
    ns_init_wrapper();

    struct zorConfFile request, reply;
    memset(&request, 0, sizeof(request));
    memset(&reply, 0, sizeof(reply));
    mystrncpy(request.confFileName, voqEnabled ? "voq.conf" : "zor.conf", sizeof(request.confFileName));
    int rc = askMasterForConf(&request, &reply, 0);

    alignActivePair_(GP_ZOR_GETCONF_MAX, GP_VOQ_GETCONF_MAX);
    const char *max = genParams_[GP_VOQ_GETCONF_MAX].paramValue;
    if (max != NULL && isint_(max) && atoi(max) >= 1)
        getvornconfTries = atoi(max);

    for (int attempt = 1; rc < 0 && attempt <= getvornconfTries; attempt++) {
        if (logclass & (LC_TRACE | LC_COMM))
            zo_syslog(LOG_DEBUG, "%s: fails to get conf from master: retry in 10 seconds", fname);
        millisleep_(VORN_RETRY_MSEC);
        int options = attempt >= 2 && paramIsYes_(GP_ZOR_CALL_VORN_WITH_TCP) ? VORN_CALL_TCP : 0;
        rc = askMasterForConf(&request, &reply, options);
    }
    if (rc < 0) {
        freeConfStrings(&reply);
        free(reply.confText);
        zoerrno = noServerError();
        return -1;
    }
    freeConfStrings(&reply);
    if (reply.confText == NULL) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }

    // Only rows that the local file left empty are filled.
    char *cursor = reply.confText;
    int stored = storeConfLines_(NULL, &cursor, table1, table2, NULL, 0, noteMasterVoq);
    free(reply.confText);
    if (stored < 0)
        return -1;
    if (voqEnabled == masterVoqEnabled)
        return 0;
    zo_syslog(LOG_ERR,
              "%s(): The administrator has %s VOQ for this cluster. You cannot %s VOQ on a compute host only. "
              "Modify ZOR_ENABLE_VOQ in zor.conf on this host to match what is set on the master host for "
              "this cluster (ZOR_ENABLE_VOQ=%s).",
              fname, masterVoqEnabled ? "enabled" : "disabled", voqEnabled ? "enable" : "disable",
              masterVoqEnabled ? "Y" : "N");
    return -1;
}

int readconfFromMaster_(struct config_param *table1, struct config_param *table2)
{
    const char *envLogDir = trustedGetenv_(isVoqMode() ? "VOQ_LOGDIR" : "ZOR_LOGDIR");

    alignActivePair_(GP_ZOR_DEBUG_VORN, GP_VOQ_DEBUG_VORN);
    alignActivePair_(GP_ZOR_TIME_VORN, GP_VOQ_TIME_VORN);
    alignActivePair_(GP_ZOR_VORN_DEBUG, GP_VOQ_VORN_DEBUG);
    getLogClass_(genParams_[GP_VOQ_DEBUG_VORN].paramValue, genParams_[GP_VOQ_TIME_VORN].paramValue);

    int dirRow = isVoqMode() ? GP_VOQ_LOGDIR : GP_ZOR_LOGDIR;
    int maskRow = isVoqMode() ? GP_VOQ_LOG_MASK : GP_ZOR_LOG_MASK;
    int toStderr = 1;
    if (envLogDir != NULL) {
        char *copy = putstr_(envLogDir);
        if (copy != NULL) {
            free(genParams_[dirRow].paramValue);
            genParams_[dirRow].paramValue = copy;
        }
        const char *level = genParams_[GP_VOQ_VORN_DEBUG].paramValue;
        toStderr = level != NULL && strcmp(level, "2") == 0;
    }
    _zo_openlog("vorn", genParams_[dirRow].paramValue, toStderr, genParams_[maskRow].paramValue);
    return readvornconfenv(table1, table2);
}
