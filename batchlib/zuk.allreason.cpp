// A job's pending reasons as records, for programs that lay them out
// themselves: one entry at a time, or every level at once (the classic
// words, the main reason, candidate and non-candidate hosts).
#include "zuk.h"
#include "zuk.pendtext.h"
#include "zuk.util.h"

#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <string>

// Turns the pending data of a job into reason records held in static storage. zuk_getOneReason
// renders one entry into a single reused record; zuk_getAllLevelReason calls it entry by entry and
// deep-copies each result into per-level arrays, which are kept between calls. Both results belong
// to this code: the caller must not free them, and the next call overwrites them. Asking for all
// levels can overwrite the single record too. Slots are emptied before each refill, so new ones
// must start with null pointers.
enum {
    REASON_TEXT_SIZE = 4096,
    REASON_HOST_SIZE = 256,
    NO_SUITABLE_HOST_CODE = 62,
    MAIN_NO_SUITABLE_HOST = -1,
    MAIN_JOB_LEVEL = -2,
};

static const char invalidMsg[] = "%s: The input parameters are invalid.";

// The working buffers behind the record zuk_getOneReason returns.
static char *oneMsg;
static char *oneObjMsg;
static char *oneHost;
static struct reasonMessage oneReason;

// The arrays behind the record zuk_getAllLevelReason returns; they only grow.
static struct reasonMessage *level1Tab, *level2Tab, *level3Tab, *mainTab;
static int level1Cap, level2Cap, level3Cap;
static struct allLevelReason allReasons;

// Cuts text that does not fit: 4096 bytes hold at most 4095 characters and the terminator.
static void boundedCopy(char *to, size_t size, const std::string &from)
{
    size_t n = from.size() < size - 1 ? from.size() : size - 1;
    memcpy(to, from.data(), n);
    to[n] = '\0';
}

struct reasonMessage *zuk_getOneReason(struct jobInfoHead *jInfoH, struct pendingReasonInfo *info, int index)
{
    if (jInfoH == NULL || info == NULL || index < 0 || index >= info->numReasonRefs || info->reasonRefs == NULL) {
        zo_syslog(LOG_ERR, invalidMsg, "zuk_getOneReason");
        return NULL;
    }
    if (oneMsg == NULL) {
        oneMsg = (char *)calloc(REASON_TEXT_SIZE, 1);
        oneObjMsg = (char *)calloc(REASON_TEXT_SIZE, 1);
        oneHost = (char *)calloc(REASON_HOST_SIZE, 1);
        if (oneMsg == NULL || oneObjMsg == NULL || oneHost == NULL) {
            zo_syslog(LOG_ERR, failedSysMsg_, "zuk_getOneReason", "calloc");
            free(oneMsg);
            free(oneObjMsg);
            free(oneHost);
            // Setting all three back to NULL lets the next call try again, since the test above
            // looks at oneMsg alone.
            oneMsg = oneObjMsg = oneHost = NULL;
            return NULL;
        }
    }
    const struct reasonRefEntry *e = &info->reasonRefs[index];
    std::string msg, objects;
    pendEntryText_(info, e->code3, e, msg, objects);
    boundedCopy(oneMsg, REASON_TEXT_SIZE, msg);
    boundedCopy(oneObjMsg, REASON_TEXT_SIZE, objects);
    oneReason.reasonCode = e->code3;
    oneReason.reasonText = oneMsg;
    oneReason.objects = oneObjMsg;
    oneReason.hostName = NULL;
    // A job-level reason has no host, shown by NULL; other reasons without a host id get an empty
    // string instead.
    if (info->pendVal2 != MAIN_JOB_LEVEL) {
        const char *host = e->code2 >= 0 ? getStrFromStringTable(info->pendVal3, e->code2) : NULL;
        boundedCopy(oneHost, REASON_HOST_SIZE, host != NULL ? host : "");
        oneReason.hostName = oneHost;
    }
    return &oneReason;
}

static char *copyReasonText(const char *text)
{
    if (text == NULL)
        return NULL;
    char *copy = strdup(text);
    if (copy == NULL)
        zo_syslog(LOG_ERR, failedSysMsg_, "copyReasonMessage", "strdup");
    return copy;
}

// Overwrites the pointers in the target without freeing them, so run freeReasonMessage on a used
// one first. A failed strdup is logged and leaves NULL in that field, but the result is still 0.
int copyReasonMessage(struct reasonMessage *to, const struct reasonMessage *from)
{
    if (to == NULL || from == NULL) {
        zo_syslog(LOG_ERR, invalidMsg, "copyReasonMessage");
        return -1;
    }
    to->reasonCode = from->reasonCode;
    to->reasonText = copyReasonText(from->reasonText);
    to->objects = copyReasonText(from->objects);
    to->hostName = copyReasonText(from->hostName);
    return 0;
}

// Each pointer in the record must be NULL or heap memory. Clearing them makes a second call on the
// same record harmless.
int freeReasonMessage(struct reasonMessage *rec)
{
    if (rec == NULL) {
        zo_syslog(LOG_ERR, invalidMsg, "freeReasonMessage");
        return -1;
    }
    rec->reasonCode = -1;
    free(rec->reasonText);
    free(rec->objects);
    free(rec->hostName);
    rec->reasonText = rec->objects = rec->hostName = NULL;
    return 0;
}

// Grows *tab to hold need records, clearing the new slots.
static bool reserveRecords(struct reasonMessage **tab, int *cap, int need)
{
    if (need <= *cap)
        return true;
    // On failure the old array and its capacity stay valid, so releaseAll can still free them.
    struct reasonMessage *grown = (struct reasonMessage *)realloc(*tab, (size_t)need * sizeof(**tab));
    if (grown == NULL)
        return false;
    // Going from 2 to 5 clears slots 2, 3 and 4; realloc leaves them undefined, and the first fill
    // frees their pointers.
    for (int i = *cap; i < need; i++) {
        grown[i] = reasonMessage{};
        grown[i].reasonCode = -1;
    }
    *tab = grown;
    *cap = need;
    return true;
}

static void releaseAll(void)
{
    struct reasonMessage **tabs[] = {&level1Tab, &level2Tab, &level3Tab, &mainTab};
    int *caps[] = {&level1Cap, &level2Cap, &level3Cap, NULL};
    for (int t = 0; t < 4; t++) {
        // mainTab has no capacity counter: it holds one record once allocated.
        int n = caps[t] != NULL ? *caps[t] : (*tabs[t] != NULL ? 1 : 0);
        for (int i = 0; i < n; i++)
            freeReasonMessage(&(*tabs[t])[i]);
        free(*tabs[t]);
        *tabs[t] = NULL;
        if (caps[t] != NULL)
            *caps[t] = 0;
    }
}

// Fills rec with copies of entry index's record; false when it has none.
static bool fillFromEntry(struct reasonMessage *rec, struct jobInfoHead *jInfoH, struct pendingReasonInfo *info,
                          int index)
{
    freeReasonMessage(rec);
    struct reasonMessage *one = zuk_getOneReason(jInfoH, info, index);
    return one != NULL && copyReasonMessage(rec, one) == 0;
}

// Builds a record from a bare code with no entry behind it, so objects and hostName stay NULL.
static void fillFromCode(struct reasonMessage *rec, const struct pendingReasonInfo *info, int code)
{
    freeReasonMessage(rec);
    std::string msg, objects;
    pendEntryText_(info, code, NULL, msg, objects);
    rec->reasonCode = code;
    rec->reasonText = copyReasonText(msg.c_str());
}

// Read the arrays only up to their counts: slots beyond them may still hold text from an earlier
// job.
struct allLevelReason *zuk_getAllLevelReason(struct jobInfoEnt *job, struct jobInfoHead *jInfoH)
{
    if (job == NULL) {
        zo_syslog(LOG_ERR, invalidMsg, "zuk_getAllLevelReason");
        return NULL;
    }
    allReasons = allLevelReason{};
    struct pendingReasonInfo *info = job->pendingReasonInfo;
    int numEntries = info != NULL && info->reasonRefs != NULL ? info->numReasonRefs : 0;
    int numCand = info != NULL ? info->pendVal1 : 0;
    // The first pendVal1 entries are the candidate hosts and the rest are not. With 5 entries, a
    // value of 2 splits them into 2 and 3, 8 is capped to 5 and 0, and 0 makes them all
    // non-candidates.
    int nCand = numCand > 0 ? (numCand < numEntries ? numCand : numEntries) : 0;
    int nNonCand = numEntries - (numCand > 0 ? numCand : 0);
    if (nNonCand < 0)
        nNonCand = 0;
    // A job-level main reason files entry 0 into both host levels.
    int need2 = nCand > 1 ? nCand : 1, need3 = nNonCand > 1 ? nNonCand : 1;
    if (!reserveRecords(&level1Tab, &level1Cap, job->nReasons > 0 ? job->nReasons : 1) ||
        !reserveRecords(&level2Tab, &level2Cap, need2) || !reserveRecords(&level3Tab, &level3Cap, need3) ||
        (mainTab == NULL && (mainTab = (struct reasonMessage *)calloc(1, sizeof(*mainTab))) == NULL)) {
        zo_syslog(LOG_ERR, failedSysMsg_, "zuk_getAllLevelReason", "calloc");
        releaseAll();
        return NULL;
    }
    struct pendJob_ view = {};
    struct loadIndexLog *ld = pendLoadIndex_(pendView_(job, &view), NULL);
    for (int i = 0; i < job->nReasons && job->reasonTb != NULL; i++) {
        freeReasonMessage(&level1Tab[i]);
        // The low 16 bits are the code, so 0x00030017 gives 23, while the text lookup gets the
        // full word.
        level1Tab[i].reasonCode = job->reasonTb[i] & 0xffff;
        level1Tab[i].reasonText =
            copyReasonText(zuk_pendreason(1, &job->reasonTb[i], NULL, ld, -1));
    }
    allReasons.numLevel1 = job->nReasons > 0 && job->reasonTb != NULL ? job->nReasons : 0;
    allReasons.level1 = level1Tab;
    // Without usable entries the caller gets the classic reasons alone, with mainReason and both
    // host levels left empty.
    if (jInfoH == NULL || numEntries < 1 || info->reasonRefs[0].code3 == 0)
        return &allReasons;

    allReasons.mainReason = mainTab;
    int mainReason = info->pendVal2;
    if (mainReason == MAIN_JOB_LEVEL) {
        // Entry 0 is rendered three times because each record owns and frees its own strings.
        if (!fillFromEntry(mainTab, jInfoH, info, 0) || !fillFromEntry(&level2Tab[0], jInfoH, info, 0) ||
            !fillFromEntry(&level3Tab[0], jInfoH, info, 0))
            return NULL;
        allReasons.numLevel2 = allReasons.numLevel3 = 1;
        allReasons.level2 = level2Tab;
        allReasons.level3 = level3Tab;
        return &allReasons;
    }
    // pendVal2 is an entry index when zero or more and a coded reason when negative: -1 means code
    // 62, and -30 gives -(-30 + 10) = 20.
    if (mainReason == MAIN_NO_SUITABLE_HOST)
        fillFromCode(mainTab, info, NO_SUITABLE_HOST_CODE);
    else if (mainReason < MAIN_JOB_LEVEL)
        fillFromCode(mainTab, info, -(mainReason + 10));
    else if (mainReason < numEntries)
        fillFromEntry(mainTab, jInfoH, info, mainReason);
    else
        freeReasonMessage(mainTab);  // an index past the entries names no reason

    // A copy that fails leaves its record emptied with code -1, yet still counted.
    for (int k = 0; k < nCand; k++)
        fillFromEntry(&level2Tab[k], jInfoH, info, k);
    allReasons.numLevel2 = nCand;
    allReasons.level2 = nCand > 0 ? level2Tab : NULL;
    int firstNonCand = numCand > 0 ? numCand : 0;
    for (int k = 0; k < nNonCand; k++)
        fillFromEntry(&level3Tab[k], jInfoH, info, firstNonCand + k);
    allReasons.numLevel3 = nNonCand;
    allReasons.level3 = nNonCand > 0 ? level3Tab : NULL;
    return &allReasons;
}
