// Master candidates, ports and feature switches built on the loaded
// configuration: the candidate list is resolved once through the host-name
// cache, the port decisions are taken on first use and cached.
#include "lib.master.h"
#include "lib.host.h"
#include "lib.initenv.h"
#include "lib.misc.h"
#include "lib.param.h"
#include "lib.words.h"

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

// Answers questions about master candidates, ports and optional features from the loaded parameter
// table and a few file-level flags. The parameters must be loaded first, and initMasterList_ has
// to run before the candidate lookups, which otherwise see an empty list. Lookups by name or
// number share masterList and numMasters, whereas isFirstMaster reads the configured text
// directly. Port answers stay in function statics once found, so later parameter changes do not
// reach them.
struct hostNetFilter zorHostNetFilter;

static char **masterList = NULL;
static int numMasters = 0;
// Records that the build was started, not that it succeeded; every later call returns 0 at once.
static int masterListBuilt = 0;
// Set when this host is in the list, and also when no list is configured at all.
static int localIsCandidate = 0;

static int voqModeFlag = 0;
static int voqOperationMode = 0;
static int gurmeshCalled = 0;
static int enforcePPortFlag = 0;
static int enableSupportIPv6 = 0;
static int dnsCacheDisabled = 0;

// The master list of the active product, with its quotes turned into
// blanks in place; NULL when none is configured.
static char *masterListText(void)
{
    char *text = genParams_[voqEnabled ? GP_VOQ_MASTER_LIST : GP_ZOR_MASTER_LIST].paramValue;
    if (text != NULL)
        for (char *p = text; *p != '\0'; p++)
            if (*p == '"')
                *p = ' ';
    return text;
}

// Compares the filled slots only, because the rest of the array is still NULL while the list is
// being built.
static int isInMasterList(const char *name, int filled)
{
    for (int i = 0; i < filled; i++)
        if (equalHost_(masterList[i], name))
            return 1;
    return 0;
}

// Counts the words, resolves each to its official name and stores the distinct ones in configured
// order. "h1 localhost h2 h1" allocates four slots and fills two, so numMasters is 2 and h2 has
// number 1. It fails when nothing usable remains or the local name is unknown.
int initMasterList_(void)
{
    if (masterListBuilt)
        return 0;
    masterListBuilt = 1;

    char *text = masterListText();
    if (text == NULL) {
        localIsCandidate = 1;
        return 0;
    }
    // The first pass only sizes the array. The count is an upper bound, since unresolved and
    // repeated names are dropped later.
    int words = 0;
    for (char *cur = text; getNextWord_(&cur) != NULL;)
        words++;
    if (words == 0) {
        zoerrno = ZOE_NO_HOST;
        return -1;
    }
    masterList = (char **)calloc((size_t)words, sizeof(char *));
    if (masterList == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }

    int filled = 0;
    char *word;
    for (char *cur = text; (word = getNextWord_(&cur)) != NULL;) {
        struct addrinfo *ai = NULL;
        // The name localhost means a different machine on each host that reads the list, so it is
        // no candidate. Testing it first also leaves ai NULL, so there is nothing to free before
        // continue.
        if (equalHost_(word, "localhost") || (ai = ns_getAddrinfoByName_(word)) == NULL) {
            // A dropped entry does not stop the build, but the code stays in zoerrno unless a
            // later step overwrites it.
            zoerrno = ZOE_VORN_IGNORE;
            continue;
        }
        // The official name may point into ai, so ai is released only after the name has been
        // compared and copied.
        const char *official = ai->ai_canonname != NULL ? ai->ai_canonname : word;
        if (isInMasterList(official, filled)) {
            zoerrno = ZOE_VORN_IGNORE;
        } else if ((masterList[filled] = putstr_(official)) != NULL) {
            filled++;
        } else {
            ns_freeaddrinfo(ai);
            zoerrno = ZOE_NO_MEM;
            // Records the names stored so far, so the count matches the filled slots even on this
            // failure.
            numMasters = filled;
            return -1;
        }
        ns_freeaddrinfo(ai);
    }
    numMasters = filled;
    if (numMasters == 0) {
        zoerrno = ZOE_NO_HOST;
        return -1;
    }

    const char *myName = zo_getmyhostname2();
    if (myName == NULL) {
        zoerrno = ZOE_NO_HOST;
        return -1;
    }
    localIsCandidate = isInMasterList(myName, numMasters);
    return 0;
}

// Returns the position in the list, or -1 for NULL or an unknown name. Slots emptied by
// freeupMasterCandidate_ are skipped.
short getMasterCandidateNoByName_(const char *name)
{
    if (name == NULL)
        return -1;
    for (int i = 0; i < numMasters; i++)
        if (masterList[i] != NULL && equalHost_(masterList[i], name))
            return (short)i;
    return -1;
}

int isAMasterCandidate(const char *name)
{
    return name != NULL && getMasterCandidateNoByName_(name) >= 0;
}

// The name still belongs to the list. NULL means a number out of range or a slot that has been
// emptied.
char *getMasterCandidateNameByNo_(int index)
{
    if (index < 0 || index >= numMasters)
        return NULL;
    return masterList[index];
}

int getNumMasterCandidates_(void)
{
    return numMasters;
}

int getIsMasterCandidate_(void)
{
    return localIsCandidate;
}

// Hands out the internal array rather than a copy, so the caller must not free it and has to
// expect NULL in emptied slots.
int getMasterCandidateList(char ***list)
{
    if (list == NULL)
        return 0;
    *list = numMasters >= 1 ? masterList : NULL;
    return numMasters;
}

// Empties the slot without closing the gap or lowering numMasters, so the other candidates keep
// their numbers.
void freeupMasterCandidate_(int index)
{
    if (index < 0 || index >= numMasters)
        return;
    free(masterList[index]);
    masterList[index] = NULL;
}

// Works on the configured text, so it needs no built list and also accepts a first name that the
// build would drop.
int isFirstMaster(const char *host)
{
    char *text = masterListText();
    if (text == NULL || host == NULL)
        return 0;
    char *cur = text;
    char *first = getNextWord_(&cur);
    return first != NULL && equalHost_(first, host);
}

// Decides once and keeps the answer. A yes in GP_VOQ_SIMPLIFIED_WEM wins over the port parameter;
// after that an unset, affirmative or unrecognised value gives 1, the last with a warning.
// Privileged ports are chosen by the one-letter value N, in either case.
int nonPrivilegedPorts(void)
{
    static const char fname[] = "nonPrivilegedPorts()";
    static int decision = -1;

    if (decision >= 0)
        return decision;
    const char *value = genParams_[GP_ZOR_NON_PRIVILEGED_PORTS].paramValue;
    if (isYes_(genParams_[GP_VOQ_SIMPLIFIED_WEM].paramValue)) {
        decision = 1;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, "%s: ZOR will use non-privileged ports to communicate", fname);
    } else if (value == NULL) {
        decision = 1;
    } else if (isYes_(value)) {
        decision = 1;
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG, "%s: ZOR will use non-privileged ports to communicate", fname);
    } else if (strcasecmp(value, "N") == 0) {
        decision = 0;
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG, "%s: ZOR will use privileged ports to communicate", fname);
    } else {
        decision = 1;
        zo_syslog(LOG_WARNING, "%s: ZOR_NON_PRIVILEGED_PORTS has invalid value.", fname);
    }
    return decision;
}

void setEnforcePPort(void)
{
    enforcePPortFlag = 1;
}

// Needs both the switch and a real user id of 0; getuid ignores an effective id gained through
// set-user-id.
int enforcePPort(void)
{
    return enforcePPortFlag && getuid() == 0;
}

void setGurmeshUsed(void)
{
    gurmeshCalled = 1;
}

int overrideNonPriPortsSetting(void)
{
    return gurmeshCalled && getuid() == 0;
}

// Returns the port ready for a socket address, or 0 while no valid one is known. A text of 70000
// exceeds 65535 and leaves it 0. The first valid port is kept, so setGenParamsVornPort has to run
// before that to have an effect.
unsigned short getVornPort(void)
{
    static unsigned short port = 0;  // network byte order

    // Comes first because the code below reads only the VOQ row, whichever product is active.
    alignActivePair_(GP_ZOR_VORN_PORT, GP_VOQ_VORN_PORT);
    char **voq = &genParams_[GP_VOQ_VORN_PORT].paramValue;
    // A text that is no port number leaves the port unknown rather than
    // wrapping it onto some other port.
    if (port == 0 && *voq != NULL && isint_(*voq)) {
        long n = strtol(*voq, NULL, 10);
        if (n > 0 && n <= 65535)
            port = htons((unsigned short)n);
    }
    return port;
}

// NULL clears the parameter. The copy is made before the old value is freed, so a failed
// allocation keeps the old value and text may even be that old value.
void setGenParamsVornPort(const char *text)
{
    char *copy = text != NULL ? putstr_(text) : NULL;
    if (text != NULL && copy == NULL)
        return;
    free(genParams_[GP_VOQ_VORN_PORT].paramValue);
    genParams_[GP_VOQ_VORN_PORT].paramValue = copy;
}

// The active product's parameter decides, and the other product's is consulted only when the first
// is unset. Just the first letter counts: "yes" and "Y" switch the support on, "1" does not.
void setEnableSupport4IPv6(void)
{
    const char *voq = genParams_[GP_VOQ_ENABLE_SUPPORT_IPV6].paramValue;
    const char *zor = genParams_[GP_ZOR_ENABLE_SUPPORT_IPV6].paramValue;
    const char *first = voqEnabled ? voq : zor;
    const char *value = first != NULL ? first : voqEnabled ? zor : voq;
    enableSupportIPv6 = value != NULL && (value[0] == 'y' || value[0] == 'Y');
    controlSupport4IPv6(enableSupportIPv6);
}

int isEnableSupport4IPv6(void)
{
    return enableSupportIPv6;
}

void setDisableDNSCache(int value)
{
    // Values other than 0 and 1 are ignored and the earlier setting stays.
    if (value == 0 || value == 1)
        dnsCacheDisabled = value;
}

int isDNSCacheDisabled(void)
{
    return dnsCacheDisabled;
}

// Each word owns one bit. The bits go up to 0x4000, which keeps them clear of HPC_HOST_RUSAGE, and
// CUMULATIVE_RUSAGE must keep the same value as the define below.
static const struct {
    const char *word;
    int bit;
} hpcExtensions[] = {
    {"SHORT_PIDLIST", 0x1},
    {"SHORT_EVENTFILE", 0x2},
    {"TV_SGITAZIK", 0x4},
    {"CUMULATIVE_RUSAGE", 0x8},
    {"DISP_RES_USAGE_LIMITS", 0x10},
    {"RESERVE_BY_STARTTIME", 0x20},
    {"RUSKEL_WITH_TOPOLOGY", 0x40},
    {"ZUK_KYO_AUTHENTICATION", 0x80},
    {"ZUK_KYO_ALLOCATION", 0x100},
    {"TASK_SWAPLIMIT", 0x200},
    {"TASK_MEMLIMIT", 0x400},
    {"SCH_SERIAL_JOB_SAME", 0x800},
    {"ZUK_HCLOSE_BY_SORV", 0x1000},
    {"TAZIK_REQUEUE_SELECT_TIMEOUT", 0x2000},
    {"TAZIK_SORV_PING_ENH", 0x4000},
    {NULL, 0}
};

#define HPC_HOST_RUSAGE       0x8000
#define HPC_CUMULATIVE_RUSAGE 0x8

// Two bits are on unless their NO_ word appears, so NULL gives 0x8008. "SHORT_PIDLIST
// NO_HOST_RUSAGE" gives 0x1 plus 0x8, that is 0x9. Words are matched without regard to case, and
// unknown ones are ignored.
int getZORHPCExtensions_(const char *text)
{
    int bits = 0;
    int noHostRusage = 0;
    int noCumulativeRusage = 0;

    if (text != NULL) {
        // The scanner takes a mutable cursor but never writes the text.
        char *cur = const_cast<char *>(text);
        char *word;
        while ((word = getNextWord_(&cur)) != NULL) {
            for (int i = 0; hpcExtensions[i].word != NULL; i++)
                if (strcasecmp(word, hpcExtensions[i].word) == 0)
                    bits |= hpcExtensions[i].bit;
            if (strcasecmp(word, "NO_HOST_RUSAGE") == 0)
                noHostRusage = 1;
            if (strcasecmp(word, "NO_CUMULATIVE_RUSAGE") == 0)
                noCumulativeRusage = 1;
        }
    }
    if (!noHostRusage)
        bits |= HPC_HOST_RUSAGE;
    // Skipping this does not clear the bit: if the list also holds CUMULATIVE_RUSAGE, the loop has
    // already set it.
    if (!noCumulativeRusage)
        bits |= HPC_CUMULATIVE_RUSAGE;
    return bits;
}

// Logs nothing at all when no bad filter was recorded, not even extraMsg. Missing texts are
// printed as "NULL" instead of passing a null pointer to the format.
void logBadZorHostNetFIlters(const char *caller, const char *extraMsg)
{
    const char *name = caller != NULL ? caller : "logBadZorHostNetFIlters";

    if (zorHostNetFilter.nBad < 1)
        return;
    if (extraMsg != NULL)
        zo_syslog(LOG_WARNING, "%s: %s", name, extraMsg);
    for (int i = 0; i < zorHostNetFilter.nBad; i++) {
        const char *bad = zorHostNetFilter.badFilters != NULL ? zorHostNetFilter.badFilters[i] : NULL;
        zo_syslog(LOG_WARNING, "%s: a component of ZOR_HOST_NET_FILTER has an incorrect format, <%s>",
                  name, bad != NULL ? bad : "NULL");
    }
}

void setVoqMode(void)
{
    voqModeFlag = 1;
}

void unsetVoqMode(void)
{
    voqModeFlag = 0;
}

int isVoqMode(void)
{
    // The flag counts only while the batch product is enabled; it is kept, not cleared, when it
    // does not apply.
    return voqEnabled ? voqModeFlag : 0;
}

void setVoqOperationMode(int value)
{
    voqOperationMode = value;
}

int getVoqOperationMode(void)
{
    return voqOperationMode;
}

// Unlike setGenParamsVornPort, NULL changes nothing here. The old value is freed only after the
// copy has succeeded.
void resetGenParamsStrictCheck(const char *text)
{
    if (text == NULL)
        return;
    char *copy = putstr_(text);
    if (copy == NULL)
        return;
    free(genParams_[GP_ZOR_STRICT_CHECKING].paramValue);
    genParams_[GP_ZOR_STRICT_CHECKING].paramValue = copy;
}

// Returns the parameter table's own string, so the caller must not free it; NULL means it is not
// configured.
char *getGKConfDir(void)
{
    return genParams_[GP_ZOR_GD_CONFDIR].paramValue;
}

char *getGK_qevTopDir(void)
{
    return genParams_[GP_ZOR_OSKRA_INSTALL_DIR].paramValue;
}

int isGKEnabled(void)
{
    return getGKConfDir() != NULL || getGK_qevTopDir() != NULL;
}

#define GK_DEFAULT_TIMEOUT 5

// Zero is a valid setting. An unset, non-integer or negative value falls back to the default of 5.
int get_GK_timeout(void)
{
    const char *value = genParams_[GP_ZOR_GD_TIMEOUT].paramValue;
    if (value == NULL || !isint_(value))
        return GK_DEFAULT_TIMEOUT;
    int seconds = atoi(value);
    return seconds >= 0 ? seconds : GK_DEFAULT_TIMEOUT;
}
