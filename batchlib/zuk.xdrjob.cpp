// Job-information codecs: the classic request, the head with its host lists
// and dictionaries, and the sub-records of a job record with their size
// estimates. Decoders refuse counts that are negative or larger than the
// bytes left, and release what a member held before they replace it.
#include "zuk.xdrjob.h"
#include "lib.misc.h"
#include "zuk.xdrelem.h"

#include "lib.id.h"
#include "lib.xdr.h"
#include "zuk.util.h"
#include "zuk.hostpool.h"

#include <assert.h>
#include <limits.h>
#include <malloc.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <utility>


// Longest name the decoders accept, without its terminator; the buffer size below adds that byte,
// so a name of 255 characters fills 256 bytes exactly.
#define ZUK_HOSTNAME_MAX 255
#define ZUK_HOSTNAME_BUF (ZUK_HOSTNAME_MAX + 1)
// Compared with kvdClientHdrVersion and not with the header in hand: below this version
// codeReserveItem writes "slot" where the item says "slots".
#define RESERVE_SLOT_NAME_VERSION 26

// A string member: decoding releases what the member held first.
static bool_t codeStr(XDR *xdrs, char **s)
{
    return xdr_var_stringKept_(xdrs, s);
}

// xdr_float's bytes; a decoder takes the word straight from a memory stream.
template <typename S> static inline bool_t codeFloat(S &xdrs, float *value)
{
    // Encoding needs a real XDR stream, which xdrCall_ hands to the callback; just the decoder
    // reads the word itself.
    if (!xdrDecoding_(xdrs))
        return xdrCall_(xdrs, [value](XDR *x) { return xdr_float(x, value); });
    uint32_t word;
    static_assert(sizeof word == sizeof *value, "a float is one XDR word");
    if (!xdrUInt_(xdrs, &word))
        return FALSE;
    // The bits are copied, not converted: the word 0x3F800000 becomes 1.0f. memcpy also keeps
    // clear of the aliasing rules that a cast of the pointer would break.
    memcpy(value, &word, sizeof word);
    return TRUE;
}

// A run of fixed words of a record: ints, times (one unsigned word each),
// floats (their bits, as xdr_float) and a short (a whole word), each given
// by its member. A decoder on a memory stream takes the run in one step,
// with one bounds check, each word stored by its member's type; otherwise,
// and when the stream holds fewer words, word by word.
static inline void storeWord(int *at, uint32_t w)
{
    *at = (int)w;
}
// The word is unsigned on its way into the time: with a 64-bit time_t, 0x80000000 is stored as
// 2147483648 and not as a time before 1970.
static inline void storeWord(time_t *at, uint32_t w)
{
    *at = (time_t)w;
}
// Needs its own overload, since an assignment would convert the number: 0x3F800000 would turn into
// about 1.07 billion instead of 1.0f.
static inline void storeWord(float *at, uint32_t w)
{
    memcpy(at, &w, sizeof w);
}
// Keeps the low 16 bits of the word, so 65537 on the wire is stored as 1.
static inline void storeWord(u_short *at, uint32_t w)
{
    *at = (u_short)w;
}
// The codeWord overloads are the one-word path of codeFixedWords, the storeWord overloads its run
// path. Both must read a type the same way, so a new member type needs one of each.
template <typename S> static inline bool_t codeWord(S &xdrs, int *at)
{
    return xdrInt_(xdrs, at);
}
template <typename S> static inline bool_t codeWord(S &xdrs, time_t *at)
{
    return xdrTime_(xdrs, at);
}
template <typename S> static inline bool_t codeWord(S &xdrs, float *at)
{
    return codeFloat(xdrs, at);
}
// xdr_u_short works on a real XDR stream, which xdrCall_ supplies whether S is a stream or a
// copied position.
template <typename S> static inline bool_t codeWord(S &xdrs, u_short *at)
{
    return xdrCall_(xdrs, [at](XDR *x) { return xdr_u_short(x, at); });
}
// The order of the arguments is the wire order: codeFixedWords(xdrs, &a, &b) puts word 0 into a
// and word 1 into b. Swapping two members of one type changes the format and still compiles.
template <typename S, typename... T> static inline bool_t codeFixedWords(S &xdrs, T *...members)
{
    // The run is taken whole or not at all. With NULL nothing has been stored yet, and the fold at
    // the end codes the same words singly, which is also the path of an encoder.
    if (const char *run = xdrWordsIn_(xdrs, sizeof...(T))) {
        [&]<size_t... I>(std::index_sequence<I...>) {
            (storeWord(members, xdrWordAt_(run, (int)I)), ...);
        }(std::index_sequence_for<T...>{});
        return TRUE;
    }
    // The fold stops at the first member that fails; the members before it have been coded by
    // then, so a failed decode leaves the run partly stored.
    return (codeWord(xdrs, members) && ...);
}

// A text member of the job record, which the query reader decodes in
// place in the message it keeps.
template <typename S> static inline bool_t codeText(S &xdrs, char **s)
{
    return xdr_var_stringInPlace_(xdrs, s);
}
// The copied position of a decode in place over a record whose text
// members the pass before it released (dropReplyTexts): each member
// codeText fills is null, so its text goes in with nothing to release.
struct clearedMemIn_ : xdrMemIn_ {
};
// Chosen by the static type of the position. It relies on *s being null: the pointer is written
// over without a look at the old text, so a text the pass before missed would be lost here.
// UINT_MAX sets no limit on the text's length.
static inline bool_t codeText(clearedMemIn_ &m, char **s)
{
    return xdrTextInPlace_(m, s, UINT_MAX);
}
// A text member the record's conversion may replace with a copy of its
// own, which the pass before the decode keeps: the decode releases it.
template <typename S> static inline bool_t codeReplaceableText(S &xdrs, char **s)
{
    // This helper has no overload for clearedMemIn_, so a replaceable member goes through the
    // releasing form in the fast decode too; it may still hold a copy, which dropReplyTexts leaves
    // in place.
    return xdr_var_stringInPlace_(xdrs, s);
}

// The codec names each text member through the record's list
// (JOB_RECORD_TEXTS): one it decodes in place as REPLY_TEXT, one the
// conversion may replace as REPLACEABLE_TEXT.
#define REPLY_TEXT(r, member) ((void)LISTED_IN_PLACE_##member, &(r)->member)
// The comma operator drops the LISTED_ name and yields the member's address. The name has to be
// declared for the code to compile, so a member used under a kind that has no such name stops the
// build.
#define REPLACEABLE_TEXT(r, member) ((void)LISTED_REPLACEABLE_##member, &(r)->member)

// The member set to a copy of value; a text it held in the kept message
// (NULL: none) stays there.
static bool_t setStr(char **s, const char *value, const xdrKeptMsg_ *kept = NULL)
{
    // The old text goes before value is copied, so value must not point into the text that *s
    // holds. If strdup fails the member is left null and the caller sees FALSE.
    xdrReleaseText_(kept, s);
    *s = strdup(value);
    return *s != NULL;
}

// ---- Request ---------------------------------------------------------------

#define JOBINFOREQ_V_INDEX 8
// Header versions from which a part of the request travels, tested with >= in wire order. A
// version 23 peer thus sends the index, the application name and the string set, but no source
// cluster (26) and no second options word (34).
#define JOBINFOREQ_V_APP 17
#define JOBINFOREQ_V_SET 23
#define JOBINFOREQ_V_SRCCLUSTER 26
#define JOBINFOREQ_V_OPTIONS2 34

// Extension ids a decoder takes from the set into submitExt.
static const int reqExtWhitelist[] = {1003, 1005, 1009, 1012, 1013, 1015, 1016, 1017, 1022, 1024, 1026,
                                      1029, 1030, 1031, 1032, 1033, 1042, 1043, 1058, 1059, 1060, 1078,
                                      1079, 1080, 1081, 1082, 1088, 1089, 1090, 1092, 1101, 1102};

// Ties an id of the string set to the request member it belongs to, by offset, so that buildReqSet
// and takeReqSet share one table and cannot disagree on the pairs.
struct reqSetMember {
    int id;
    size_t offset;
};
// The offsets must name char * members, because reqMember casts the address to char **. A row
// added here is sent and received without further code, but its member must then be set in each
// request that is encoded.
static const reqSetMember reqSetMembers[] = {
    {JOBINFOREQ_ID_DESCRIPTION, offsetof(struct jobInfoReq, jobDescription)},
    {JOBINFOREQ_ID_PROJECT, offsetof(struct jobInfoReq, projectName)},
    {JOBINFOREQ_ID_JOBGROUP, offsetof(struct jobInfoReq, jobGroupName)},
    {JOBINFOREQ_ID_SLA, offsetof(struct jobInfoReq, serviceClassName)},
    {JOBINFOREQ_ID_LICENSE_PROJECT, offsetof(struct jobInfoReq, licenseProjectName)},
    {JOBINFOREQ_ID_RSVID, offsetof(struct jobInfoReq, rsvId)},
};

static char **reqMember(struct jobInfoReq *r, size_t offset)
{
    return (char **)((char *)r + offset);
}

// Collects the set an encoder sends: the description, then the extensions, then the other members
// of the table. A null text makes it fail, so the six table members and the extension values must
// be set, with "" where there is nothing to say. On failure the set may be half filled, and the
// caller frees it.
static bool_t buildReqSet(struct jobInfoReq *r, struct id_VarStringSet *set)
{
    auto add = [&](int id, const char *text) { return text != NULL && add_VarStringSet(set, id, text); };
    if (!add(JOBINFOREQ_ID_DESCRIPTION, r->jobDescription))
        return FALSE;
    for (int i = 0; r->submitExt != NULL && i < r->submitExt->count; i++)
        if (!add(r->submitExt->ids[i], r->submitExt->values[i]))
            return FALSE;
    // The description went in first and is skipped here, or its id would stand in the set twice.
    for (const auto &m : reqSetMembers)
        if (m.id != JOBINFOREQ_ID_DESCRIPTION && !add(m.id, *reqMember(r, m.offset)))
            return FALSE;
    return TRUE;
}

// Empties a decoded set into the request. An id of the table hands its string to the member, an id
// on the whitelist goes into submitExt, and an entry with an id in neither is dropped along with
// the set.
static void takeReqSet(struct jobInfoReq *r, struct id_VarStringSet *set)
{
    for (int i = 0; i < set->num; i++) {
        struct id_VarString *e = &set->entries[i];
        bool handed = false;
        for (const auto &m : reqSetMembers) {
            if (m.id == e->id) {
                char **member = reqMember(r, m.offset);
                // The old text is freed first, so if an id comes twice the last one stays and the
                // first does not leak.
                free(*member);
                *member = e->str;
                // The request owns the string from here on; with the entry nulled, the release of
                // the set below cannot reach it.
                e->str = NULL;
                handed = true;
                break;
            }
        }
        if (!handed && std::find(std::begin(reqExtWhitelist), std::end(reqExtWhitelist), e->id)
                           != std::end(reqExtWhitelist))
            add_pair2submit_ext(&r->submitExt, e->id, e->str);
    }
    freeId_VarStringSet(set);
}

// One body for the three operations. A decoder releases what the members held, so on entry they
// must be null or texts from the heap. A failed decode leaves the members read so far in the
// request, where the free operation finds them.
bool_t xdr_jobInfoReq(XDR *xdrs, struct jobInfoReq *r, ZORHeader *hdr)
{
    char **strings[] = {&r->userName, &r->jobName, &r->queueName, &r->hostName, &r->appName,
                        &r->jobDescription, &r->jobGroupName, &r->projectName, &r->licenseProjectName,
                        &r->serviceClassName, &r->sourceClusterName, &r->rsvId};
    // Handled before hdr is looked at, so freeing does not depend on the peer's version. The
    // pointers are nulled, which makes a second free of the same request harmless.
    if (xdrs->x_op == XDR_FREE) {
        for (char **s : strings) {
            free(*s);
            *s = NULL;
        }
        freeSubmitExt(&r->submitExt);
        return TRUE;
    }
    const int version = hdr->version;
    // The job id is split on the wire: the number comes after the user name, the array index after
    // the job name and just from version 8 on. A decoder can therefore put the 64-bit id together
    // only once both words are known.
    int job = 0, index = 0;
    if (!xdrDecoding_(xdrs))
        jobId64To32(r->jobId, &job, &index);
    if (!codeStr(xdrs, &r->userName) || !xdrInt_(xdrs, &job) || !xdrInt_(xdrs, &r->options)
        || !codeStr(xdrs, &r->queueName) || !codeStr(xdrs, &r->hostName) || !codeStr(xdrs, &r->jobName))
        return FALSE;
    if (version >= JOBINFOREQ_V_INDEX) {
        if (!xdrInt_(xdrs, &index))
            return FALSE;
    } else {
        // A peer below version 8 sends no array index; its request is read as index 0 and so names
        // the job itself.
        index = 0;
    }
    if (xdrDecoding_(xdrs))
        jobId32To64(&r->jobId, job, index);
    // An absent application name is read as "" and not as null, so later code can use the text
    // without asking for the peer's version.
    if (version >= JOBINFOREQ_V_APP) {
        if (!codeStr(xdrs, &r->appName))
            return FALSE;
    } else if (xdrDecoding_(xdrs) && !setStr(&r->appName, "")) {
        return FALSE;
    }
    if (version >= JOBINFOREQ_V_SET) {
        struct id_VarStringSet set;
        // The set lives on the stack with nothing but its count initialised; 0 makes it empty,
        // which buildReqSet needs before it adds the first entry.
        set.num = 0;
        if (xdrDecoding_(xdrs))
            freeSubmitExt(&r->submitExt);
        else if (!buildReqSet(r, &set)) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
        if (!xdr_id_VarStringSet(xdrs, &set)) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
        // The set is released once on each path: takeReqSet ends with the release for a decoder,
        // and an encoder frees the copy it built here, whose texts the request does not refer to.
        if (xdrDecoding_(xdrs))
            takeReqSet(r, &set);
        else
            freeId_VarStringSet(&set);
    } else if (xdrDecoding_(xdrs)) {
        // Below version 23 no set travels. These texts become "", and the extensions go as well,
        // since a request decoded over an earlier one would otherwise keep that one's pairs.
        for (char **s : {&r->jobDescription, &r->projectName, &r->jobGroupName, &r->serviceClassName,
                         &r->licenseProjectName})
            if (!setStr(s, ""))
                return FALSE;
        freeSubmitExt(&r->submitExt);
    }
    if (version >= JOBINFOREQ_V_SRCCLUSTER && !codeStr(xdrs, &r->sourceClusterName))
        return FALSE;
    if (version >= JOBINFOREQ_V_OPTIONS2) {
        if (!xdrInt_(xdrs, &r->options2) || !xdrInt_(xdrs, &r->reasonLevel))
            return FALSE;
    } else if (xdrDecoding_(xdrs)) {
        r->reasonLevel = 0;
    }
    return TRUE;
}

// ---- Head ------------------------------------------------------------------

#define JOBINFOHEAD_V_INDEX 8
#define JOBINFOHEAD_V_CLUSTERS 11
#define JOBINFOHEAD_V_DICTS 34
// Same number as the dictionaries but another rule. A decoder expects the dictionaries from 34 on,
// while the extension block comes at exactly 34 just when a header flag says so, and without a
// flag above 34.
#define JOBINFOHEAD_V_EXT 34

const structinfo __structinfo_extJobInfoHead[] = {
    {0, "planTime", offsetof(struct extJobInfoHead, planTime), FIELDTYPE_ELEM, &xdr_prim_time, NULL},
    {1, "options", offsetof(struct extJobInfoHead, options), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct extJobInfoHead),
};

// The arrays that decoded heads point into, kept and grown between heads.
static int64_t *keptJobIds;
// One set of arrays serves the heads one after the other: a second decode writes over the ids and
// names that the first head points to. Code that needs two heads at once has to copy the first.
static int keptJobIdCap;
static char **keptHostNames;
static int keptHostNameCap;

// Walks the capacity and not a head's count, because a shorter head leaves buffers past its own
// end. The capacities return to 0, so the next decode allocates afresh; heads that still point
// here must be reset by the caller, as xdr_jobInfoHead does with its own.
static void freeKeptHeadArrays(void)
{
    free(keptJobIds);
    keptJobIds = NULL;
    keptJobIdCap = 0;
    for (int i = 0; i < keptHostNameCap; i++)
        free(keptHostNames[i]);
    free(keptHostNames);
    keptHostNames = NULL;
    keptHostNameCap = 0;
}

// Uses calloc and not realloc, since the ids of the last head need no copying. The old array is
// freed after the new one exists, so on failure the kept array and its capacity still match.
static bool_t growKeptJobIds(int count)
{
    if (count <= keptJobIdCap)
        return TRUE;
    int64_t *ids = (int64_t *)calloc((size_t)count, sizeof(int64_t));
    if (ids == NULL)
        return FALSE;
    free(keptJobIds);
    keptJobIds = ids;
    keptJobIdCap = count;
    return TRUE;
}

// keptHostNameCap counts the buffers that exist and rises one by one. With 2 held and 7 wanted, a
// failure at the third new buffer leaves room for 7 but a capacity of 4: the free walk stops at
// the right place, and the next call goes on from there.
static bool_t growKeptHostNames(int count)
{
    if (count <= keptHostNameCap)
        return TRUE;
    char **grown = (char **)realloc(keptHostNames, (size_t)count * sizeof(char *));
    if (grown == NULL)
        return FALSE;
    keptHostNames = grown;
    while (keptHostNameCap < count) {
        if ((keptHostNames[keptHostNameCap] = (char *)calloc(1, ZUK_HOSTNAME_BUF)) == NULL)
            return FALSE;
        keptHostNameCap++;
    }
    return TRUE;
}

// Copes with lists that are half built. codeClusters calls it when one of its three allocations
// failed, so each array is tested by itself, and a cluster not yet read has a null name and no
// hosts from calloc.
static void freeClusterLists(struct jobInfoHead *h)
{
    for (int i = 0; i < h->numClusters; i++) {
        if (h->clusterNames != NULL)
            free(h->clusterNames[i]);
        if (h->remoteHosts != NULL && h->numRemoteHosts != NULL)
            freeStringsCounted_(&h->remoteHosts[i], &h->numRemoteHosts[i]);
    }
    free(h->clusterNames);
    free(h->numRemoteHosts);
    free(h->remoteHosts);
    h->clusterNames = NULL;
    h->numRemoteHosts = NULL;
    h->remoteHosts = NULL;
    h->numClusters = 0;
}

// The head's two arrays released here belong to the caller; a head fresh
// from the decoder keeps them in the codec's storage.
struct jobInfoHead *freeCompleteJobHead(struct jobInfoHead *h)
{
    if (h == NULL)
        return NULL;
    free(h->jobIds);
    h->jobIds = NULL;
    freeStringsCounted_(&h->hostNames, &h->numHosts);
    // The dictionaries are not released here; freeDictionaries runs in the codec's free operation
    // and before a head is decoded again.
    freeClusterLists(h);
    return h;
}

// Frees what the table holds but not the table itself, which lies in the head's array. The same
// holds for the two functions after it; freeDictionaries frees the arrays once their entries are
// empty.
static void freeStrRefTable(struct StrRefTable *t)
{
    for (int i = 0; t->refStrings != NULL && i < t->numRefStrings; i++)
        free(t->refStrings[i].refString);
    free(t->refStrings);
    t->refStrings = NULL;
    t->numRefStrings = 0;
}

static void freeReasonMsgConf(struct ReasonMsgConf *r)
{
    free(r->reasonIds);
    free(r->reasonMsg);
    r->reasonIds = NULL;
    r->reasonMsg = NULL;
    r->reasonIdCnt = 0;
}

static void freeResourceMsgConf(struct ResourceMsgConf *r)
{
    free(r->rsrcName);
    free(r->rsrcMsg);
    r->rsrcName = r->rsrcMsg = NULL;
}

// Relies on the counts matching the arrays: codeDictionary sets a count only after its calloc, so
// after a failed decode the entries not reached are zero and are passed over without harm.
static void freeDictionaries(struct jobInfoHead *h)
{
    for (int i = 0; h->strRefTable != NULL && i < h->numStrRefTable; i++)
        freeStrRefTable(&h->strRefTable[i]);
    free(h->strRefTable);
    for (int i = 0; h->reasonMsgConf != NULL && i < h->numReasonMsgConf; i++)
        freeReasonMsgConf(&h->reasonMsgConf[i]);
    free(h->reasonMsgConf);
    for (int i = 0; h->rsrcMsgConf != NULL && i < h->numRsrcMsgConf; i++)
        freeResourceMsgConf(&h->rsrcMsgConf[i]);
    free(h->rsrcMsgConf);
    h->strRefTable = NULL;
    h->reasonMsgConf = NULL;
    h->rsrcMsgConf = NULL;
    h->numStrRefTable = h->numReasonMsgConf = h->numRsrcMsgConf = 0;
}

bool_t xdr_StrRefTable(XDR *xdrs, struct StrRefTable *t, ZORHeader *)
{
    static const char fn[] = "xdr_StrRefTable";

    if (xdrs == NULL || t == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeStrRefTable(t);
        return TRUE;
    }
    // Set to null without a free, so the table must be new or already released. In a head it comes
    // zeroed from codeDictionary, after freeDictionaries has run.
    if (xdrDecoding_(xdrs))
        t->refStrings = NULL;
    // An entry takes at least 8 bytes, its id and the length word of its text. With 400 bytes left
    // a count of 1000 is refused before calloc sees it, because 8000 bytes would be needed.
    if (!xdrInt_(xdrs, &t->tableId) || !xdrInt_(xdrs, &t->numRefStrings)
        || !countFits_(xdrs, t->numRefStrings, 8)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_INT32");
        if (xdrDecoding_(xdrs))
            t->numRefStrings = 0;
        return FALSE;
    }
    if (xdrDecoding_(xdrs) && t->numRefStrings > 0
        && (t->refStrings = (struct refStringEnt *)calloc((size_t)t->numRefStrings, sizeof(struct refStringEnt)))
               == NULL) {
        // Count and array must agree: with the array missing the count goes back to 0, so a later
        // walk or encode finds an empty table.
        t->numRefStrings = 0;
        zukerrno = ZUKE_NO_MEM;
        return FALSE;
    }
    // Stops an encoder whose table has a count but no array; a decoder has its array by now.
    if (t->numRefStrings > 0 && t->refStrings == NULL)
        return FALSE;
    for (int i = 0; i < t->numRefStrings; i++) {
        if (!xdrInt_(xdrs, &t->refStrings[i].stringId)) {
            zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_INT32");
            return FALSE;
        }
        if (!xdr_var_string(xdrs, &t->refStrings[i].refString)) {
            zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_var_string");
            return FALSE;
        }
    }
    return TRUE;
}

// A list of reason ids that share one message: the count, the framed ids, then the text. A decode
// that fails half way leaves its arrays in the struct, to be freed along with the head's
// dictionaries.
bool_t xdr_ReasonMsgConf(XDR *xdrs, struct ReasonMsgConf *r, ZORHeader *hdr)
{
    static const char fn[] = "xdr_ReasonMsgConf";

    if (xdrs == NULL || r == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeReasonMsgConf(r);
        return TRUE;
    }
    if (xdrDecoding_(xdrs)) {
        r->reasonIds = NULL;
        r->reasonMsg = NULL;
    }
    // A framed id is a length word and the id.
    if (!xdrInt_(xdrs, &r->reasonIdCnt) || !countFits_(xdrs, r->reasonIdCnt, 8)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_INT32");
        if (xdrDecoding_(xdrs))
            r->reasonIdCnt = 0;
        return FALSE;
    }
    if (xdrDecoding_(xdrs) && r->reasonIdCnt > 0
        && (r->reasonIds = (int *)calloc((size_t)r->reasonIdCnt, sizeof(int))) == NULL) {
        r->reasonIdCnt = 0;
        zukerrno = ZUKE_NO_MEM;
        return FALSE;
    }
    // For an encoder: a count without ids is refused here instead of being read through a null
    // pointer.
    if (r->reasonIdCnt > 0 && r->reasonIds == NULL)
        return FALSE;
    for (int i = 0; i < r->reasonIdCnt; i++) {
        if (!xdr_arrayElement(xdrs, &r->reasonIds[i], hdr, xdrIntElem_)) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_CoreArrayElement", "reasonIdCnt");
            return FALSE;
        }
    }
    if (!xdr_var_string(xdrs, &r->reasonMsg)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_var_string");
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_ResourceMsgConf(XDR *xdrs, struct ResourceMsgConf *r, ZORHeader *)
{
    static const char fn[] = "xdr_ResourceMsgConf";

    if (xdrs == NULL || r == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeResourceMsgConf(r);
        return TRUE;
    }
    if (xdrDecoding_(xdrs))
        r->rsrcName = r->rsrcMsg = NULL;
    if (!xdr_var_string(xdrs, &r->rsrcName) || !xdr_var_string(xdrs, &r->rsrcMsg)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_var_string");
        return FALSE;
    }
    return TRUE;
}

// One dictionary: a count, then every entry as a framed element.
template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)>
static bool_t codeDictionary(XDR *xdrs, int *count, T **entries, ZORHeader *hdr, const char *name,
                             bool (*sent)(const T *) = nullptr)
{
    static const char fn[] = "xdr_jobInfoHead";

    int n = *count;
    // With a filter the count sent is that of the entries that pass, and the loop below skips the
    // same ones. Of three entries whose second is turned down, n is 2 and two elements follow. The
    // filter must therefore give the same answer both times.
    if (!xdrDecoding_(xdrs) && sent != nullptr) {
        n = 0;
        for (int i = 0; *entries != NULL && i < *count; i++)
            n += sent(&(*entries)[i]);
    }
    if (!xdrInt_(xdrs, &n) || !countFits_(xdrs, n, 8)) {
        zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_int");
        return FALSE;
    }
    // The old array is not freed here; xdr_jobInfoHead has called freeDictionaries before the
    // first dictionary is decoded.
    if (xdrDecoding_(xdrs)) {
        *entries = NULL;
        *count = 0;
        if (n > 0 && (*entries = (T *)calloc((size_t)n, sizeof(T))) == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return FALSE;
        }
        *count = n;
    } else if (n > 0 && *entries == NULL) {
        return FALSE;
    }
    // Runs over *count and not n, because a filtering encoder has to pass the entries that it
    // leaves out. For a decoder the two are equal by now.
    for (int i = 0; i < *count; i++) {
        if (!xdrDecoding_(xdrs) && sent != nullptr && !sent(&(*entries)[i]))
            continue;
        if (!xdr_arrayElement(xdrs, &(*entries)[i], hdr, elemOf_<T, Codec>)) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_CoreArrayElement", name);
            return FALSE;
        }
    }
    return TRUE;
}

// The filter for the resource messages. xdrsize_jobInfoHead makes the same test, so a change here
// belongs there too, or the estimate no longer fits what is sent.
static bool rsrcHasText(const struct ResourceMsgConf *r)
{
    return r->rsrcMsg != NULL;
}

// Codes the clusters into three arrays that share one index: name, host count and host list. On
// the wire they are interleaved, each cluster's name followed by its count and its host names.
static bool_t codeClusters(XDR *xdrs, struct jobInfoHead *h)
{
    if (xdrDecoding_(xdrs))
        freeClusterLists(h);
    int n = h->numClusters;
    // A cluster is at least its name and its host count.
    if (!xdrInt_(xdrs, &n) || !countFits_(xdrs, n, 8))
        return FALSE;
    if (xdrDecoding_(xdrs) && n > 0) {
        h->clusterNames = (char **)calloc((size_t)n, sizeof(char *));
        h->numRemoteHosts = (int *)calloc((size_t)n, sizeof(int));
        h->remoteHosts = (char ***)calloc((size_t)n, sizeof(char **));
        // Set as soon as the arrays are asked for, so that freeClusterLists covers all n clusters
        // if an allocation or a later name fails.
        h->numClusters = n;
        if (h->clusterNames == NULL || h->numRemoteHosts == NULL || h->remoteHosts == NULL) {
            freeClusterLists(h);
            zukerrno = ZUKE_NO_MEM;
            return FALSE;
        }
    }
    if (n > 0 && (h->clusterNames == NULL || h->numRemoteHosts == NULL || h->remoteHosts == NULL))
        return FALSE;
    for (int c = 0; c < n; c++) {
        // For an encoder this is the count to send; for a decoder it is the 0 that calloc left,
        // overwritten by the read.
        int hosts = h->numRemoteHosts[c];
        if (!xdr_var_string(xdrs, &h->clusterNames[c]) || !xdrInt_(xdrs, &hosts) || !countFits_(xdrs, hosts, 4))
            return FALSE;
        if (xdrDecoding_(xdrs) && hosts > 0) {
            if ((h->remoteHosts[c] = (char **)calloc((size_t)hosts, sizeof(char *))) == NULL) {
                zukerrno = ZUKE_NO_MEM;
                return FALSE;
            }
            // Stored after the host array exists, so the count does not cover a missing array.
            // Hosts not yet read are null if the decode stops early.
            h->numRemoteHosts[c] = hosts;
        }
        if (hosts > 0 && h->remoteHosts[c] == NULL)
            return FALSE;
        for (int i = 0; i < hosts; i++)
            if (!xdr_var_string(xdrs, &h->remoteHosts[c][i]))
                return FALSE;
    }
    return TRUE;
}

// The counts come first, then the job numbers, the host names, the array indexes, the clusters,
// the dictionaries and the extension block, the later parts behind their versions. After a decode
// jobIds and hostNames belong to the codec's storage, while the cluster lists and dictionaries
// belong to the head.
bool_t xdr_jobInfoHead(XDR *xdrs, struct jobInfoHead *h, ZORHeader *hdr)
{
    static const char fn[] = "xdr_jobInfoHead";

    // The kept arrays are freed directly and the head's pointers to them dropped, not freed
    // through the head. This ends them for other decoded heads as well.
    if (xdrs->x_op == XDR_FREE) {
        freeKeptHeadArrays();
        h->jobIds = NULL;
        h->hostNames = NULL;
        h->numJobs = h->numHosts = 0;
        freeClusterLists(h);
        freeDictionaries(h);
        return TRUE;
    }
    const int version = hdr->version;
    if (!xdrInt_(xdrs, &h->numJobs) || !xdrInt_(xdrs, &h->numHosts))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        // A job is at least its number, a host name its length word.
        if (!countFits_(xdrs, h->numJobs, 4) || !countFits_(xdrs, h->numHosts, 4)) {
            h->numJobs = h->numHosts = 0;
            return FALSE;
        }
        if (!growKeptJobIds(h->numJobs) || !growKeptHostNames(h->numHosts)) {
            zukerrno = ZUKE_NO_MEM;
            h->numJobs = h->numHosts = 0;
            return FALSE;
        }
        // Lent and not given: the head must not free these two, and they hold good until the next
        // decode or the codec's free operation.
        h->jobIds = keptJobIds;
        h->hostNames = keptHostNames;
    } else if ((h->numJobs > 0 && h->jobIds == NULL) || (h->numHosts > 0 && h->hostNames == NULL)) {
        return FALSE;
    }
    // Numbers and indexes travel in two separate runs. A decoder stores the bare number in
    // jobIds[i] here and joins the index to it in the second loop below.
    for (int i = 0; i < h->numJobs; i++) {
        int job = 0, index = 0;
        if (!xdrDecoding_(xdrs))
            jobId64To32(h->jobIds[i], &job, &index);
        if (!xdrInt_(xdrs, &job))
            return FALSE;
        if (xdrDecoding_(xdrs))
            h->jobIds[i] = job;
    }
    for (int i = 0; i < h->numHosts; i++) {
        // xdr_string fills a buffer when the pointer it gets is not null, so a decoder writes into
        // the kept 256-byte buffer, with 255 characters as the limit. The local copy keeps the
        // array's own pointer out of its reach.
        char *name = h->hostNames[i];
        if (name == NULL || !xdr_string(xdrs, &name, ZUK_HOSTNAME_MAX))
            return FALSE;
    }
    for (int i = 0; i < h->numJobs; i++) {
        int job = 0, index = 0;
        if (!xdrDecoding_(xdrs))
            jobId64To32(h->jobIds[i], &job, &index);
        if (version >= JOBINFOHEAD_V_INDEX && !xdrInt_(xdrs, &index))
            return FALSE;
        // The slot still holds just the number from the first loop, so the cast to int loses
        // nothing. Peers below version 8 leave index at 0.
        if (xdrDecoding_(xdrs))
            jobId32To64(&h->jobIds[i], (int)h->jobIds[i], index);
    }
    if (version >= JOBINFOHEAD_V_CLUSTERS && !codeClusters(xdrs, h))
        return FALSE;

    // Done for peers of each version: an older head brings no dictionaries, and those of the head
    // decoded before must not pass for its own.
    if (xdrDecoding_(xdrs))
        freeDictionaries(h);
    // A decoder goes by the peer's version, an encoder by the head itself: a negative
    // numReasonMsgConf leaves the three dictionaries out of the message.
    if (xdrDecoding_(xdrs) ? version >= JOBINFOHEAD_V_DICTS : h->numReasonMsgConf >= 0) {
        if (!codeDictionary<struct StrRefTable, xdr_StrRefTable>(xdrs, &h->numStrRefTable, &h->strRefTable, hdr,
                                                                  "strRefTable")
            || !codeDictionary<struct ReasonMsgConf, xdr_ReasonMsgConf>(xdrs, &h->numReasonMsgConf,
                                                                        &h->reasonMsgConf, hdr, "reasonMsgConf")
            || !codeDictionary<struct ResourceMsgConf, xdr_ResourceMsgConf>(
                   xdrs, &h->numRsrcMsgConf, &h->rsrcMsgConf, hdr, "rsrcMsgConf", rsrcHasText))
            return FALSE;
    }

    // At version 34 the block is optional and the header flag tells whether it follows; above 34
    // it is read without asking. Otherwise the head ends here and extJobInfoHead keeps what it
    // held.
    if (xdrDecoding_(xdrs)) {
        if (version > JOBINFOHEAD_V_EXT || (version == JOBINFOHEAD_V_EXT && (hdr->reserved0 & JOBINFO_HDR_EXT_HEAD)))
            return xdr_complex(xdrs, &h->extJobInfoHead, __structinfo_extJobInfoHead);
        return TRUE;
    }
    if (version > JOBINFOHEAD_V_EXT || (h->extJobInfoHead.options & JOBINFO_HEAD_OPT_SEND_EXT)) {
        if (!xdr_complex(xdrs, &h->extJobInfoHead, __structinfo_extJobInfoHead)) {
            zo_syslog(LOG_ERR, failedMsg_, fn, "xdr_complex(XDR_ENCODE)");
            return FALSE;
        }
        // The flag is set after the block is written, so the header has to be encoded after this
        // call. A header encoded earlier would lack the flag, and a version 34 decoder would leave
        // the block unread.
        if (version == JOBINFOHEAD_V_EXT)
            hdr->reserved0 |= JOBINFO_HDR_EXT_HEAD;
    }
    return TRUE;
}

// For a decoder a missing count is no error: the failed read gives 0 and the call still succeeds.
// That works because the count is the last thing in the message; nothing can be added after it
// without another way to tell old peers apart.
static bool_t codeReplyFields(XDR *xdrs, int *numReplyFields)
{
    if (xdrDecoding_(xdrs)) {
        // An older daemon ends the message before the field count.
        if (!xdrInt_(xdrs, numReplyFields))
            *numReplyFields = 0;
        return TRUE;
    }
    return xdrInt_(xdrs, numReplyFields);
}

// A decoder takes a head left from an earlier call again and allocates one where there is none.
// The new one must be zeroed, because xdr_jobInfoHead frees the cluster lists and dictionaries it
// finds before it decodes. For an encoder this is a test for null.
static bool_t allocHead(XDR *xdrs, struct jobInfoHead **head)
{
    if (xdrDecoding_(xdrs) && *head == NULL && (*head = (struct jobInfoHead *)calloc(1, sizeof **head)) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return FALSE;
    }
    return *head != NULL;
}

// The head, the host groups and the number of reply fields, in that order. Freeing goes from the
// inside out: what the two blocks hold first, then the blocks, then the pointers are nulled so
// that the struct can be decoded into again.
bool_t xdr_jobInfoHeadExt(XDR *xdrs, struct jobInfoHeadExt *ext, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        if (ext->jobInfoHead != NULL)
            xdr_jobInfoHead(xdrs, ext->jobInfoHead, hdr);
        if (ext->hostGroupInfo != NULL)
            xdr_groupInfoReply(xdrs, ext->hostGroupInfo, hdr);
        free(ext->jobInfoHead);
        free(ext->hostGroupInfo);
        ext->jobInfoHead = NULL;
        ext->hostGroupInfo = NULL;
        return TRUE;
    }
    if (!allocHead(xdrs, &ext->jobInfoHead))
        return FALSE;
    if (xdrDecoding_(xdrs)) {
        // A host group block from an earlier decode is emptied but kept, so that the new groups
        // are decoded into the same block and the old ones do not leak.
        if (ext->hostGroupInfo != NULL)
            xdr_zorfree(elemOf_<struct groupInfoReply, xdr_groupInfoReply>, ext->hostGroupInfo, hdr);
        else if ((ext->hostGroupInfo = (struct groupInfoReply *)calloc(1, sizeof(struct groupInfoReply)))
                 == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return FALSE;
        }
    }
    if (ext->hostGroupInfo == NULL)
        return FALSE;
    return xdr_jobInfoHead(xdrs, ext->jobInfoHead, hdr) && xdr_groupInfoReply(xdrs, ext->hostGroupInfo, hdr)
           && codeReplyFields(xdrs, &ext->numReplyFields);
}

// The form without host groups: the field count follows straight after the head. A decoder cannot
// tell the two forms apart from the bytes, so the caller must know which one was asked for.
bool_t xdr_jobInfoHead4Query(XDR *xdrs, struct jobInfoHead4Query *q, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        if (q->jobInfoHead != NULL)
            xdr_jobInfoHead(xdrs, q->jobInfoHead, hdr);
        free(q->jobInfoHead);
        q->jobInfoHead = NULL;
        return TRUE;
    }
    return allocHead(xdrs, &q->jobInfoHead) && xdr_jobInfoHead(xdrs, q->jobInfoHead, hdr)
           && codeReplyFields(xdrs, &q->numReplyFields);
}

// An estimate for sizing a buffer: 8 bytes for the table id and the count, then for each entry the
// word of its id, 8 bytes more and the padded text.
int xdrsize_StrRefTable(const struct StrRefTable *t)
{
    if (t == NULL)
        return 0;
    int size = 8;
    for (int i = 0; t->refStrings != NULL && i < t->numRefStrings; i++)
        size += 4 + 8 + xdrsize_pad_(t->refStrings[i].refString);
    return size;
}

// An id is framed and takes 8 bytes, its length word and its value. Three ids give 4 + 24 + 8 = 36
// bytes before the message text is added.
int xdrsize_ReasonMsgConf(const struct ReasonMsgConf *r)
{
    if (r == NULL)
        return 0;
    return 4 + 8 * r->reasonIdCnt + 8 + xdrsize_pad_(r->reasonMsg);
}

int xdrsize_ResourceMsgConf(const struct ResourceMsgConf *r)
{
    if (r == NULL)
        return 0;
    return 8 + xdrsize_pad_(r->rsrcName) + 8 + xdrsize_pad_(r->rsrcMsg);
}

// Adds up in 64 bits, so large counts cannot overflow the sum, and caps the result at INT_MAX. A
// null head gives -1, unlike the estimates above, which give 0.
int xdrsize_jobInfoHead(const struct jobInfoHead *h)
{
    if (h == NULL)
        return -1;
    // The 8 bytes for each job are its number and its array index, which travel in separate runs:
    // 100 jobs start the sum at 864.
    int64_t size = 64 + 8 * (int64_t)h->numJobs;
    for (int i = 0; h->hostNames != NULL && i < h->numHosts; i++)
        size += getXdrStrlen(h->hostNames[i]);
    for (int c = 0; h->clusterNames != NULL && c < h->numClusters; c++)
        size += getXdrStrlen(h->clusterNames[c]);
    size += 8 * (int64_t)h->numClusters;
    for (int c = 0; h->numRemoteHosts != NULL && h->remoteHosts != NULL && c < h->numClusters; c++) {
        if (h->numRemoteHosts[c] <= 0 || h->remoteHosts[c] == NULL)
            continue;
        size += 4 * (int64_t)h->numRemoteHosts[c];
        for (int i = 0; i < h->numRemoteHosts[c]; i++)
            size += getXdrStrlen(h->remoteHosts[c][i]);
    }
    // Each dictionary adds the word of its count, and each of its entries the length word of its
    // frame. Resources without a message text are left out, as codeDictionary leaves them out.
    size += 4;
    for (int i = 0; h->strRefTable != NULL && i < h->numStrRefTable; i++)
        size += 4 + xdrsize_StrRefTable(&h->strRefTable[i]);
    size += 4;
    for (int i = 0; h->reasonMsgConf != NULL && i < h->numReasonMsgConf; i++)
        size += 4 + xdrsize_ReasonMsgConf(&h->reasonMsgConf[i]);
    size += 4;
    for (int i = 0; h->rsrcMsgConf != NULL && i < h->numRsrcMsgConf; i++)
        if (h->rsrcMsgConf[i].rsrcMsg != NULL)
            size += 4 + xdrsize_ResourceMsgConf(&h->rsrcMsgConf[i]);
    size += xdrsize_complex((void *)&h->extJobInfoHead, __structinfo_extJobInfoHead);
    return size > INT_MAX ? INT_MAX : (int)size;
}

// ---- Sub-records of a job record ---------------------------------------------

int allocLoadIdx(float **loadSched, float **loadStop, int *size, int count)
{
    // The old arrays go first whatever the count is, so their values are not carried over. On
    // return either both arrays exist and *size is the count, or both are null, *size is 0 and the
    // result is -1.
    free(*loadSched);
    free(*loadStop);
    *loadSched = *loadStop = NULL;
    *size = 0;
    if (count < 0)
        return -1;
    // calloc of nothing may give NULL; a zero-length array is still one.
    size_t n = count > 0 ? (size_t)count : 1;
    *loadSched = (float *)calloc(n, sizeof(float));
    *loadStop = (float *)calloc(n, sizeof(float));
    if (*loadSched == NULL || *loadStop == NULL) {
        free(*loadSched);
        free(*loadStop);
        *loadSched = *loadStop = NULL;
        return -1;
    }
    *size = count;
    return 0;
}

// kept says whose text the name may be: one in the kept message is not the item's to free, one
// outside it is. numValues is left as it stands, which codeReserveItem allows for by counting 0
// old values when the array is null.
static void releaseReserveItem(struct reserveItem *item, const xdrKeptMsg_ *kept)
{
    if (item == NULL)
        return;
    xdrReleaseText_(kept, &item->rsrcName);
    free(item->values);
    item->values = NULL;
}

void freeReserveItem(struct reserveItem *item)
{
    releaseReserveItem(item, NULL);
}

// The item's name buffer and values array are taken again where they hold
// the new ones.
template <typename S> static inline bool_t codeReserveItem(S &xdrs, struct reserveItem *item)
{
    // Read before the new count lands in numValues, since it tells how many floats the array can
    // take. After 4 values a list of 2 goes into the same array; a list of 3 after that finds 2
    // and gets a new one.
    int oldValues = item->values != NULL ? item->numValues : 0;
    if (xdrDecoding_(xdrs)) {
        if (!codeText(xdrs, &item->rsrcName))
            return FALSE;
    } else {
        // Peers of old versions know the slot resource by its old name.
        char oldName[] = "slot";
        // Only the pointer handed to the encoder changes; the item in memory goes on being called
        // "slots".
        char *name = item->rsrcName;
        if (name != NULL && strcmp(name, "slots") == 0 && kvdClientHdrVersion < RESERVE_SLOT_NAME_VERSION)
            name = oldName;
        if (!xdrCall_(xdrs, [&](XDR *x) { return xdr_var_string(x, &name); }))
            return FALSE;
    }
    int n;
    if (!xdrInt_(xdrs, &item->numValues) || !xdrInt_(xdrs, &item->itemInt)
        || !countFits_(xdrs, item->numValues, 4)) {
        if (xdrDecoding_(xdrs))
            item->numValues = 0;
        return FALSE;
    }
    n = item->numValues;
    // Allocates anew instead of growing, because all n values are read again anyway. A count of 0
    // drops the array, so an empty item holds null.
    if (xdrDecoding_(xdrs) && (n > oldValues || n == 0)) {
        free(item->values);
        item->values = NULL;
        if (n > 0 && (item->values = (float *)calloc((size_t)n, sizeof(float))) == NULL) {
            item->numValues = 0;
            return FALSE;
        }
    }
    if (n > 0 && item->values == NULL)
        return FALSE;
    for (int i = 0; i < n; i++)
        if (!codeFloat(xdrs, &item->values[i]))
            return FALSE;
    return TRUE;
}

bool_t xdr_reserveItem(XDR *xdrs, struct reserveItem *item, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        freeReserveItem(item);
        return TRUE;
    }
    // Both paths run the same template and so read the same format; the copied position just saves
    // going through the stream for each word.
    if (xdrMemDecoding_(xdrs))
        return xdrOnMemIn_(xdrs, [&](xdrMemIn_ &m) { return codeReserveItem(m, item); });
    return codeReserveItem(xdrs, item);
}

#define GKINFO_VERSION 25

// A host list of a record decoded again: the names go into the buffers of
// the last decode's names, the array is kept while it is long enough, and
// names past the new count are released. The count always covers the
// names the array holds.
template <typename S> static inline bool_t decodeGkHosts(S &xdrs, int n, int *count, char ***list)
{
    // The held array's length is the last count, which is why the count may change only together
    // with the array. Without an array the old count means nothing and is taken as 0.
    int old = *list != NULL ? *count : 0;
    for (int i = n; i < old; i++)
        xdrReleaseText_(xdrKeptOf_(xdrs), &(*list)[i]);
    if (n <= 0) {
        // With no names left the array goes too. codeGk uses this with n = 0 to empty the lists
        // for a peer that does not send them.
        free(*list);
        *list = NULL;
        *count = 0;
        return TRUE;
    }
    if (n > old) {
        // If this fails the old array and its count are untouched and still match, so the caller
        // can release the block in the usual way.
        char **grown = (char **)realloc(*list, sizeof(char *) * (size_t)n);
        if (grown == NULL)
            return FALSE;
        // The new slots are nulled because codeText treats what it finds there as an older text to
        // be released.
        for (int i = old; i < n; i++)
            grown[i] = NULL;
        *list = grown;
    }
    *count = n;
    // The array held apart: the texts stored would reload it for each.
    char **names = *list;
    for (int i = 0; i < n; i++)
        if (!codeText(xdrs, &names[i]))
            return FALSE;
    return TRUE;
}

// Forgets a text that lies in the buffer from start on, len bytes; a null
// text lies outside it.
static inline void forgetIn(char **s, uintptr_t start, size_t len)
{
    // One unsigned comparison does for both bounds. With start 1000 and len 200, a text at 1100
    // gives 100 and is forgotten; one at 900 wraps round to a huge number and stays. A null
    // pointer wraps in the same way.
    if ((uintptr_t)*s - start < len)
        *s = NULL;
}

// Frees a text unless it lies in that buffer; the member becomes null.
static inline void releaseIn(char **s, uintptr_t start, size_t len)
{
    char *text = *s;
    // The same range test turned round: outside the buffer means the text has memory of its own.
    // Null has to be sorted out first here, as it would count as outside.
    if (text != NULL && (uintptr_t)text - start >= len)
        free(text);
    *s = NULL;
}

// Forgets the texts of a block that lie in the kept message (NULL: none);
// the block's release frees what is left.
static inline void forgetBorrowedGk(struct gkInfo *gk, const xdrKeptMsg_ *kept)
{
    // Without a kept message no text can be borrowed, so there is nothing to forget.
    if (gk == NULL || kept == NULL)
        return;
    // The buffer's bounds read once: the stores below may alias them.
    const uintptr_t start = (uintptr_t)kept->start;
    const size_t len = kept->len;
    forgetIn(&gk->reqId, start, len);
    for (int i = 0; gk->vmHosts != NULL && i < gk->numVmHosts; i++)
        forgetIn(&gk->vmHosts[i], start, len);
    for (int i = 0; gk->otherHosts != NULL && i < gk->numOtherHosts; i++)
        forgetIn(&gk->otherHosts[i], start, len);
}

static void releaseGkInfo(struct gkInfo *gk, const xdrKeptMsg_ *kept)
{
    // The order matters: a text inside the message is not a heap block of its own, so it must be
    // nulled before freeGkInfo frees what is left. The block is spent afterwards, and codeGkInfo
    // and freeGkInfoOf_ drop their pointer to it.
    forgetBorrowedGk(gk, kept);
    freeGkInfo(gk);
}

template <typename S> static inline bool_t codeGk(S &xdrs, struct gkInfo *gk, ZORHeader *hdr)
{
    // Nothing of the block travels below version 25. The lists and the id left by the last record
    // are emptied; the three scalars are not touched here, because codeGkInfo has cleared them
    // before the call.
    if (xdrDecoding_(xdrs) && hdr->version < GKINFO_VERSION) {
        decodeGkHosts(xdrs, 0, &gk->numVmHosts, &gk->vmHosts);
        decodeGkHosts(xdrs, 0, &gk->numOtherHosts, &gk->otherHosts);
        xdrReleaseText_(xdrKeptOf_(xdrs), &gk->reqId);
        return TRUE;
    }
    // The counts are read into locals, since numVmHosts and numOtherHosts must go on describing
    // the arrays held until decodeGkHosts has resized them. Reading straight into the members
    // would lose the old lengths, and with them the names to release.
    int numVm = gk->numVmHosts, numOther = gk->numOtherHosts;
    // Both counts come before the request id and the two runs of names, so they are checked one
    // after the other against the bytes left. A failure at any point falls through to the release
    // below instead of returning here.
    bool_t ok = xdrInt_(xdrs, &gk->flag) && xdrTime_(xdrs, &gk->provStartTime)
                && xdrTime_(xdrs, &gk->provEndTime) && xdrInt_(xdrs, &numVm) && xdrInt_(xdrs, &numOther)
                && countFits_(xdrs, numVm, 4) && countFits_(xdrs, numOther, 4)
                && (xdrDecoding_(xdrs) ? codeText(xdrs, &gk->reqId)
                                       : xdrCall_(xdrs, [&](XDR *x) { return xdr_var_string(x, &gk->reqId); }));
    if (xdrDecoding_(xdrs)) {
        // The lists named one by one: through a table their members are
        // loaded again for every name.
        ok = ok && decodeGkHosts(xdrs, numVm, &gk->numVmHosts, &gk->vmHosts)
             && decodeGkHosts(xdrs, numOther, &gk->numOtherHosts, &gk->otherHosts);
        // The whole block is given up, not just the list that failed, so the caller must forget
        // its pointer after a failed decode.
        if (!ok)
            releaseGkInfo(gk, xdrKeptOf_(xdrs));
        return ok;
    }
    struct {
        int count;
        int *member;
        char ***list;
    } lists[] = {{numVm, &gk->numVmHosts, &gk->vmHosts}, {numOther, &gk->numOtherHosts, &gk->otherHosts}};
    for (auto &l : lists) {
        if (!ok)
            break;
        // An encoder whose count is positive but whose array is missing fails here instead of
        // reading through null.
        if (l.count > 0 && *l.list == NULL) {
            ok = FALSE;
            break;
        }
        for (int i = 0; ok && i < l.count; i++)
            ok = xdrCall_(xdrs, [&](XDR *x) { return xdr_var_string(x, &(*l.list)[i]); });
    }
    return ok;
}

bool_t xdr_gkInfo(XDR *xdrs, struct gkInfo *gk, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        releaseGkInfo(gk, NULL);
        return TRUE;
    }
    return codeGk(xdrs, gk, hdr);
}

int xdrsize_gkInfo(const struct gkInfo *gk)
{
    if (gk == NULL)
        return 0;
    int size = 60 + xdrsize_pad_(gk->reqId);
    for (int i = 0; gk->vmHosts != NULL && i < gk->numVmHosts; i++)
        size += 8 + xdrsize_pad_(gk->vmHosts[i]);
    size += 4;
    for (int i = 0; gk->otherHosts != NULL && i < gk->numOtherHosts; i++)
        size += 8 + xdrsize_pad_(gk->otherHosts[i]);
    return size;
}

static void freeNetworkAlloc(struct networkAlloc *na, const xdrKeptMsg_ *kept)
{
    xdrReleaseText_(kept, &na->networkID);
}

template <typename S> static inline bool_t codeNetworkAlloc(S &xdrs, struct networkAlloc *na)
{
    // The two directions part at the text: a decoder may leave it in the kept message, while an
    // encoder needs xdr_var_string on a real stream.
    return xdrInt_(xdrs, &na->num_window)
           && (xdrDecoding_(xdrs) ? codeText(xdrs, &na->networkID)
                                  : xdrCall_(xdrs, [na](XDR *x) { return xdr_var_string(x, &na->networkID); }));
}

bool_t xdr_networkAlloc(XDR *xdrs, struct networkAlloc *na, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        freeNetworkAlloc(na, NULL);
        return TRUE;
    }
    return codeNetworkAlloc(xdrs, na);
}

// The struct itself lies in the record's array and is not freed. Pointers and count are cleared,
// so releasing the list after a codec has already cleaned up one element does no harm.
static void freeHostAffinity(struct hostAffinityAlloc *ha)
{
    free(ha->host);
    ha->host = NULL;
    for (int i = 0; ha->tasks != NULL && i < ha->numTasks; i++)
        free(ha->tasks[i].ids);
    free(ha->tasks);
    ha->tasks = NULL;
    ha->numTasks = 0;
}

bool_t xdr_hostAffinityAlloc(XDR *xdrs, struct hostAffinityAlloc *ha, ZORHeader *hdr)
{
    if (ha == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeHostAffinity(ha);
        return TRUE;
    }
    // Cleared without a free: codeElemList hands in zeroed elements, and a caller with a used one
    // must release it first.
    if (xdrDecoding_(xdrs)) {
        ha->host = NULL;
        ha->tasks = NULL;
    }
    // A framed task is a length word and at least six words.
    bool_t ok = xdr_var_string(xdrs, &ha->host) && xdrInt_(xdrs, &ha->numTasks)
                && countFits_(xdrs, ha->numTasks, 28) && codeFloat(xdrs, &ha->memSize);
    if (ok && xdrDecoding_(xdrs) && ha->numTasks > 0)
        ok = (ha->tasks = (struct taskAffinityAlloc *)calloc((size_t)ha->numTasks, sizeof(struct taskAffinityAlloc)))
             != NULL;
    if (ok && ha->numTasks > 0 && ha->tasks == NULL)
        ok = FALSE;
    for (int i = 0; ok && i < ha->numTasks; i++)
        ok = xdr_arrayElement(xdrs, &ha->tasks[i], hdr, elemOf_<struct taskAffinityAlloc, xdr_taskAffinityAlloc>);
    // A failed decode cleans up after itself. The count is set to 0 where no array stands behind
    // it; if the array exists, the tasks not reached are zero from calloc and the walk passes
    // them.
    if (!ok && xdrDecoding_(xdrs)) {
        if (ha->tasks == NULL || ha->numTasks < 0)
            ha->numTasks = 0;
        freeHostAffinity(ha);
    }
    return ok;
}

// Releases what a block holds; the block itself lives in its owner's array.
static void releasePendingReasonInfo(struct pendingReasonInfo *pri)
{
    for (int i = 0; pri->reasonRefs != NULL && i < pri->numReasonRefs; i++)
        free(pri->reasonRefs[i].refs);
    free(pri->reasonRefs);
    pri->reasonRefs = NULL;
    pri->numReasonRefs = 0;
    free(pri->reasonMsg);
    pri->reasonMsg = NULL;
}

// A block without references (most) is five words, read as one run from
// the copied position. False, nothing read or stored, for any other.
static inline bool pendingWordsIn(xdrMemIn_ &m, struct pendingReasonInfo *pri)
{
    const char *run = m.at;
    // Word 0 is the number of references. If it is not 0 the block is longer than five words;
    // nothing has been consumed then, so the general codec can start from the same place.
    if (m.left < 20 || xdrWordAt_(run, 0) != 0)
        return false;
    // Moves the position on only now that the form is certain; run still points at the first of
    // the five words.
    xdrWordsIn_(m, 5);
    pri->reasonRefs = NULL;
    pri->numReasonRefs = 0;
    pri->pendVal1 = (int)xdrWordAt_(run, 1);
    pri->pendVal2 = (int)xdrWordAt_(run, 2);
    pri->pendVal3 = (int)xdrWordAt_(run, 3);
    pri->pendVal4 = (int)xdrWordAt_(run, 4);
    return true;
}
// Lets decodePendingReasons be written once: on a plain stream the short form is not tried and the
// general codec follows.
static inline bool pendingWordsIn(XDR *, struct pendingReasonInfo *)
{
    return false;
}

bool_t xdr_pendingReasonInfo(XDR *xdrs, struct pendingReasonInfo *pri, ZORHeader *hdr)
{
    static const char fn[] = "xdr_pendingReasonInfo";

    if (xdrs == NULL || pri == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        releasePendingReasonInfo(pri);
        return TRUE;
    }
    if (xdrDecoding_(xdrs)) {
        pri->reasonRefs = NULL;
        if (xdrMemDecoding_(xdrs)) {
            // The fast form works on a copy of the position and writes it back just on success.
            // When it declines, the stream stands where it stood and the reads below begin with
            // the reference count.
            xdrMemIn_ m = xdrMemIn(xdrs);
            if (pendingWordsIn(m, pri)) {
                xdrMemSync_(m);
                return TRUE;
            }
        }
    }
    // A framed entry is a length word and at least four words.
    bool_t ok = xdrInt_(xdrs, &pri->numReasonRefs) && countFits_(xdrs, pri->numReasonRefs, 20);
    if (ok && xdrDecoding_(xdrs) && pri->numReasonRefs > 0) {
        pri->reasonRefs = (struct reasonRefEntry *)calloc((size_t)pri->numReasonRefs, sizeof(struct reasonRefEntry));
        if (pri->reasonRefs == NULL) {
            zo_syslog(LOG_ERR, failedMsg_, fn, "calloc");
            ok = FALSE;
        }
    }
    if (ok && pri->numReasonRefs > 0 && pri->reasonRefs == NULL)
        ok = FALSE;
    for (int i = 0; ok && i < pri->numReasonRefs; i++)
        ok = xdr_arrayElement(xdrs, &pri->reasonRefs[i], hdr, elemOf_<struct reasonRefEntry, xdr_reasonRefEntry>);
    ok = ok && xdrInt_(xdrs, &pri->pendVal1) && xdrInt_(xdrs, &pri->pendVal2) && xdrInt_(xdrs, &pri->pendVal3)
         && xdrInt_(xdrs, &pri->pendVal4);
    if (!ok && xdrDecoding_(xdrs)) {
        if (pri->reasonRefs == NULL)
            pri->numReasonRefs = 0;
        // Everything read so far is released, so a caller that releases its list again finds null
        // pointers and a count of 0.
        releasePendingReasonInfo(pri);
    }
    return ok;
}

// A block without references comes to 4 + 16 = 20 bytes, the same five words that pendingWordsIn
// looks for. Each reference adds the length word of its frame.
int xdrsize_pendingReasonInfo(const struct pendingReasonInfo *pri)
{
    if (pri == NULL)
        return 0;
    int size = 4;
    for (int i = 0; pri->reasonRefs != NULL && i < pri->numReasonRefs; i++)
        size += 4 + xdrsize_reasonRefEntry(&pri->reasonRefs[i]);
    return size + 16;
}

static void freeEstResults(struct estResults **est, const xdrKeptMsg_ *kept = NULL)
{
    if (*est == NULL)
        return;
    xdrReleaseText_(kept, &(*est)->estJobAlloc);
    free(*est);
    *est = NULL;
}

static const char estFn[] = "xdr_jobInfoReply_estResults";

template <typename S> static inline bool_t codeEstResults(S &xdrs, struct jobInfoReply *reply)
{
    const char *fn = estFn;
    // What an encoder sends is whether the record holds a block. A decoder overwrites the value
    // and takes 1, and nothing else, to mean that the fields follow.
    int has = reply->estResults != NULL;
    if (!xdrInt_(xdrs, &has)) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_int", "hasEstResults");
        return FALSE;
    }
    if (xdrDecoding_(xdrs) && reply->estResults != NULL) {
        // Decoded record after record: the block of the last one is taken
        // again, its allocation text's buffer for the new text; a block
        // that travels has each member decoded over, one that does not is
        // cleared.
        if (has != 1) {
            // Released before the memset, which would wipe the only pointer to the text.
            xdrReleaseText_(xdrKeptOf_(xdrs), &reply->estResults->estJobAlloc);
            memset(reply->estResults, 0, sizeof *reply->estResults);
        }
    } else if (xdrDecoding_(xdrs)) {
        if ((reply->estResults = (struct estResults *)calloc(1, sizeof(struct estResults))) == NULL) {
            zo_syslog(LOG_ERR, failedItemMsg_, fn, "vyd_calloc", "estResults");
            return FALSE;
        }
    }
    // After a decode the block exists whether or not the peer sent estimates, zeroed if it did
    // not. A null test on estResults therefore does not tell the two apart; its fields do.
    if (has != 1)
        return TRUE;
    struct estResults *e = reply->estResults;
    if (!xdrInt_(xdrs, &e->flag)) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_int", "flag");
        return FALSE;
    }
    if (!xdrTime_(xdrs, &e->estJobStartTime)) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_time_t", "estJobStartTime");
        return FALSE;
    }
    if (!(xdrDecoding_(xdrs) ? codeText(xdrs, &e->estJobAlloc)
                             : xdrCall_(xdrs, [e](XDR *x) { return xdr_var_string2(x, &e->estJobAlloc); }))) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_var_string", "estJobAlloc");
        return FALSE;
    }
    if (!xdrTime_(xdrs, &e->estStartTime)) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_time_t", "estStartTime");
        return FALSE;
    }
    if (!xdrTime_(xdrs, &e->estUpdateTime)) {
        zo_syslog(LOG_ERR, failedItemMsg_, fn, "xdr_time_t", "estUpdateTime");
        return FALSE;
    }
    return TRUE;
}

bool_t xdr_jobInfoReply_estResults(XDR *xdrs, struct jobInfoReply *reply, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        freeEstResults(&reply->estResults);
        return TRUE;
    }
    return codeEstResults(xdrs, reply);
}

// ---- Job record ---------------------------------------------------------------

#define JGRP_HEAD_COUNTERS 8
// One less than the buffer in the record, so that the terminator fits after the longest name.
#define JOBINFO_USER_NAME_MAX (JOBINFO_USER_NAME_LEN - 1)
#define ZOR_USER_BUF_LEN 60

// In the fourth column a plain number is the index of the row that holds the array's length: aff
// says 3, which is numAff. Moving or renumbering rows has to carry these references along.
const structinfo __structinfo_jobAllocRsrcInfoEnt[] = {
    {0, "host", offsetof(struct jobAllocRsrcInfoEnt, host), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "rsrc", offsetof(struct jobAllocRsrcInfoEnt, rsrc), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {2, "amount", offsetof(struct jobAllocRsrcInfoEnt, amount), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "numAff", offsetof(struct jobAllocRsrcInfoEnt, numAff), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "aff", offsetof(struct jobAllocRsrcInfoEnt, aff), 3, &xdr_prim_string, NULL},
    STRUCTINFO_END(struct jobAllocRsrcInfoEnt),
};

const structinfo __structinfo__kubernetesPodRusage_[] = {
    {0, "cputime", offsetof(struct _kubernetesPodRusage_, cputime), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "memory", offsetof(struct _kubernetesPodRusage_, memory), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct _kubernetesPodRusage_),
};

// The pod phase travels twice, as fields 4 and 6.
const structinfo __structinfo__kubernetesPodData_[] = {
    {0, "ns", offsetof(struct _kubernetesPodData_, ns), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "name", offsetof(struct _kubernetesPodData_, name), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {2, "state", offsetof(struct _kubernetesPodData_, state), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "rusage", offsetof(struct _kubernetesPodData_, rusage), FIELDTYPE_PTR, NULL,
     __structinfo__kubernetesPodRusage_},
    {4, "phase", offsetof(struct _kubernetesPodData_, phase), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {5, "exitCode", offsetof(struct _kubernetesPodData_, exitCode), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {6, "phase", offsetof(struct _kubernetesPodData_, phase), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {7, "reason", offsetof(struct _kubernetesPodData_, reason), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {8, "node", offsetof(struct _kubernetesPodData_, node), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {9, "gpu", offsetof(struct _kubernetesPodData_, gpu), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(struct _kubernetesPodData_),
};

const structinfo __structinfo_guarPoolForJob[] = {
    {0, "name", offsetof(struct guarPoolForJob, name), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "numRsrc", offsetof(struct guarPoolForJob, numRsrc), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "type", offsetof(struct guarPoolForJob, type), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "mem", offsetof(struct guarPoolForJob, mem), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "slots", offsetof(struct guarPoolForJob, slots), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    STRUCTINFO_END(struct guarPoolForJob),
};

// member may be a path such as futureAlloc.allocRsrc; offsetof then gives the distance from the
// start of the whole struct, so inner structs held by value need no table of their own.
#define EXTJOB_FIELD(idx, name, member, count, prim, nested) \
    {idx, name, offsetof(struct extJobInfoEnt, member), count, prim, nested}

// Rows 6, 9, 12 and 15 are arrays and name rows 5, 8, 11 and 14 as their counts. Each count stands
// right before its array; a row put in between would need those numbers changed.
const structinfo __structinfo_extJobInfoEnt[] = {
    EXTJOB_FIELD(0, "flag", flag, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(1, "estRunTimeHow", estRunTimeHow, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(2, "futureAlloc.allocPriority", futureAlloc.allocPriority, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(3, "futureAlloc.allocStartTime", futureAlloc.allocStartTime, FIELDTYPE_ELEM, &xdr_prim_time,
                 NULL),
    EXTJOB_FIELD(4, "futureAlloc.allocFinishTime", futureAlloc.allocFinishTime, FIELDTYPE_ELEM, &xdr_prim_time,
                 NULL),
    EXTJOB_FIELD(5, "futureAlloc.allocNumRsrc", futureAlloc.allocNumRsrc, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(6, "futureAlloc.allocRsrc", futureAlloc.allocRsrc, 5, NULL, __structinfo_jobAllocRsrcInfoEnt),
    EXTJOB_FIELD(7, "gpuAlloc", gpuAlloc, FIELDTYPE_PTR, NULL, __structinfo_gpuJobData),
    EXTJOB_FIELD(8, "sigExt.numkvs", sigExt.numkvs, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(9, "sigExt.kvs", sigExt.kvs, 8, NULL, __structinfo_keyVal),
    EXTJOB_FIELD(10, "numReqSlot", numReqSlot, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(11, "nPod", nPod, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(12, "pod", pod, 11, NULL, __structinfo__kubernetesPodData_),
    EXTJOB_FIELD(13, "isLoaningGSLA", isLoaningGSLA, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(14, "nPool", nPool, FIELDTYPE_ELEM, &xdr_prim_int, NULL),
    EXTJOB_FIELD(15, "guarPool", guarPool, 14, NULL, __structinfo_guarPoolForJob),
    STRUCTINFO_END(struct extJobInfoEnt),
};

bool_t xdrfree_complex_extJobInfoEnt(struct extJobInfoEnt *ext)
{
    return xdrfree_complex(ext, __structinfo_extJobInfoEnt);
}

// The codec's own arrays, for the records that no reader decodes in place:
// valid until the next such decode or the codec's free operation, as its
// callers are told (a reader keeps its own).
static struct replyArrays_ codecArrays;

// Texts of a record decoded in place may lie in its message.
static void releaseExtMsg(struct jobExternalMsgReply *msg, const xdrKeptMsg_ *kept)
{
    if (msg == NULL)
        return;
    xdrReleaseText_(kept, &msg->desc);
    xdrReleaseText_(kept, &msg->userName);
}

void freeJobExternalMsgReply(struct jobExternalMsgReply *msg)
{
    releaseExtMsg(msg, NULL);
}

// The list is an array of pointers to separate blocks, so the texts go first, then each block,
// then the array. A slot may be null after a failed resize, which releaseExtMsg and free both
// accept.
void freeExtMsgs_(struct jobInfoReply *r, const xdrKeptMsg_ *kept)
{
    for (int i = 0; r->extMsg != NULL && i < r->numExtMsg; i++) {
        releaseExtMsg(r->extMsg[i], kept);
        free(r->extMsg[i]);
    }
    free(r->extMsg);
    r->extMsg = NULL;
    r->numExtMsg = 0;
}

static void freeReserveItems(struct jobInfoReply *r, const xdrKeptMsg_ *kept)
{
    for (int i = 0; r->reserveItems != NULL && i < r->numReserveItems; i++)
        releaseReserveItem(&r->reserveItems[i], kept);
    free(r->reserveItems);
    r->reserveItems = NULL;
    r->numReserveItems = 0;
}

static void freeNetworkAllocs(struct jobInfoReply *r, const xdrKeptMsg_ *kept)
{
    for (int i = 0; r->networkAlloc != NULL && i < r->numNetworkAlloc; i++)
        freeNetworkAlloc(&r->networkAlloc[i], kept);
    free(r->networkAlloc);
    r->networkAlloc = NULL;
    r->numNetworkAlloc = 0;
}

// A separate overload, because codeElemList takes its release function as a pointer with one
// parameter, and a default argument is not part of a function's type.
static void freeReserveItems(struct jobInfoReply *r)
{
    freeReserveItems(r, NULL);
}

static void freeNetworkAllocs(struct jobInfoReply *r)
{
    freeNetworkAllocs(r, NULL);
}

static void freeHostAffinities(struct jobInfoReply *r)
{
    for (int i = 0; r->hostAffinity != NULL && i < r->numHostAffinity; i++)
        freeHostAffinity(&r->hostAffinity[i]);
    free(r->hostAffinity);
    r->hostAffinity = NULL;
    r->numHostAffinity = 0;
}

void freePendingReasons_(struct jobInfoReply *r)
{
    for (int i = 0; r->pendingReasonInfo != NULL && i < r->numPendingReasonInfo; i++)
        releasePendingReasonInfo(&r->pendingReasonInfo[i]);
    free(r->pendingReasonInfo);
    r->pendingReasonInfo = NULL;
    r->numPendingReasonInfo = 0;
}

static void freeHostRusages(struct jobInfoReply *r)
{
    // Most records carry none.
    if (r->hRusage != NULL) {
        freeHostRusage(r->numHRusage, &r->hRusage);
        free(r->hRusage);
    }
    r->hRusage = NULL;
    r->numHRusage = 0;
}

void freeGkInfoOf_(struct jobInfoReply *r, const xdrKeptMsg_ *kept)
{
    releaseGkInfo(r->gkinfo, kept);
    r->gkinfo = NULL;
}

bool_t xdr_extJobBlockKept_(XDR *xdrs, struct extJobInfoEnt *ext, struct extBlockRoom_ *room)
{
    // The room is bound to the first block that uses it. Another block goes through the plain
    // walk, so one pool does not serve two blocks at the same time.
    if (room->block != NULL && room->block != ext)
        return xdr_complex(xdrs, ext, __structinfo_extJobInfoEnt);
    room->block = ext;
    return xdr_complexPooled_(xdrs, ext, __structinfo_extJobInfoEnt, &room->pool);
}

void freeExtBlockRoom_(struct extBlockRoom_ *room)
{
    // Frees the pool's memory and clears the binding too, so the room can be bound to a new block.
    // The block itself belongs to its owner.
    free(room->pool.room);
    free(room->pool.owning);
    *room = {};
}

void freeExtJobBlock_(struct extJobInfoEnt *ext)
{
    // The engine's walk releases each block once, also one that two fields
    // share; most jobs hold nothing here, and the walk is for those that do.
    if (ext->futureAlloc.allocRsrc != NULL || ext->gpuAlloc != NULL || ext->sigExt.kvs != NULL || ext->pod != NULL
        || ext->guarPool != NULL)
        xdrfree_complex(ext, __structinfo_extJobInfoEnt);
    // Every job's read clears the block: in a few stores, with no call.
    *ext = extJobInfoEnt{};
}

// Either list is reason enough for the release. The counts are cleared in both cases, so no count
// from an earlier record stays beside a null pointer.
static inline void freeRusageLists(struct jRusage *ru, ZORHeader *hdr)
{
    // Most records carry no processes.
    if (ru->pidInfo != NULL || ru->pgid != NULL)
        xdr_zorfree(elemOf_<struct jRusage, xdr_jRusage>, ru, hdr);
    ru->npids = ru->npgids = 0;
}

static void freeRusageKvps(struct jRusage *ru, ZORHeader *hdr)
{
    if (ru->kvps.array != NULL)
        xdr_zorfree(elemOf_<struct jRusage, xdr_jruKVP>, ru, hdr);
    ru->kvps.numKVP = 0;
    ru->kvps.array = NULL;
}

// Names of at most maxLen characters in buffers of maxLen + 1 bytes.
template <typename S> static inline bool_t codeBoundedName(S &xdrs, char *buf, u_int maxLen)
{
    if (xdrDecoding_(xdrs))
        return buf != NULL && xdr_fixed_stringIn_(xdrs, buf, maxLen);
    // xdr_string wants the address of a pointer; the copy keeps the caller's own pointer out of
    // it.
    char *p = buf;
    return buf != NULL && xdrCall_(xdrs, [&](XDR *x) { return xdr_string(x, &p, maxLen); });
}

static_assert(ZUK_HOSTNAME_BUF == HOST_NAME_BUF_LEN, "one size of host-name buffer");

// Whether the decode's host lists hold no names, which the pass before an
// in-place decode released.
template <typename S> static inline bool hostNamesCleared(const S &)
{
    // The answer lies in the type of the position, so once the template is instantiated it is a
    // constant and the branch that depends on it can be dropped.
    return false;
}
static inline bool hostNamesCleared(const clearedMemIn_ &)
{
    return true;
}

// A decode in place puts as many names or fewer into its list's array,
// held by the reader from the last record (zuk.hostpool.cpp), which else
// goes back to the pool; a decode with no reader (held NULL) gives it back
// at once.
static inline void holdHostList(struct heldArray_ *held, char ***list, int *count, bool namesCleared,
                                const xdrKeptMsg_ *kept)
{
    // A record with no list (a pending job's hosts) leaves the array held
    // for the next one that has a list, not handed to the pool and taken
    // back.
    if (*list == NULL) {
        *count = 0;
        return;
    }
    if (held == NULL) {
        releaseHostList_(list, count, kept);
        return;
    }
    // The names are given back while the array and its count still belong together. On a cleared
    // position they are null already and the walk is saved.
    if (!namesCleared)
        releaseHostNames_(*list, *count, kept);
    // The array changes hands here: the holder gets it with its length, and the record's pointer
    // is nulled below so that it has one owner.
    holdHostArray_(held, *list, *count);
    *list = NULL;
    *count = 0;
}

// Frees a list of a record and its texts but those left in the kept
// message (NULL: none).
static void releaseTexts(char ***list, int *count, const xdrKeptMsg_ *kept = NULL)
{
    for (int i = 0; *list != NULL && i < *count; i++)
        xdrReleaseText_(kept, &(*list)[i]);
    free(*list);
    *list = NULL;
    *count = 0;
}

// The n host names of a list whose count travelled already; decoding
// leaves each name in the message that the query reader keeps, or else
// gives it a buffer of its own, and leaves nothing behind when the list
// fails. The buffers need no zeroing: a decoded name is terminated.
template <typename S>
static inline bool_t codeHostNames(S &xdrs, int n, int *count, char ***list, struct heldArray_ *held)
{
    if (xdrDecoding_(xdrs) && n > 0) {
        *count = 0;
        // In place the names will point into the message and the array needs no buffers; otherwise
        // each name gets one from the pool. The two ways also differ in how they clean up after a
        // failure.
        bool inPlace = xdrBorrowing_(xdrs);
        if (inPlace && held != NULL && (*list = takeHeldHostArray_(held, n)) != NULL)
            ;   // the last record's array
        else if ((*list = takeHostList_(n, !inPlace)) == NULL)
            return FALSE;
        if (inPlace) {
            for (int i = 0; i < n; i++) {
                // The slots from i on have not been written by this decode, so the count is cut to
                // i before the release, which then looks at the names just read and no others.
                if (!xdrTextInPlace_(xdrs, &(*list)[i], ZUK_HOSTNAME_MAX)) {
                    *count = i;   // the names read
                    releaseHostList_(list, count, xdrKeptOf_(xdrs));
                    return FALSE;
                }
            }
            *count = n;
            return TRUE;
        }
        *count = n;
        for (int i = 0; i < n; i++) {
            if (((*list)[i] = takeHostBuf_()) == NULL) {
                freeStringsCounted_(list, count);
                return FALSE;
            }
            (*list)[i][0] = '\0';
        }
    }
    if (n > 0 && *list == NULL)
        return FALSE;
    // Shared by the encoder and by a decoder that copies its names. The count is not written here;
    // it travelled earlier, for toHosts even in another part of the record.
    for (int i = 0; i < n; i++) {
        if (!codeBoundedName(xdrs, (*list)[i], ZUK_HOSTNAME_MAX)) {
            // An encoder's list still belongs to the record and must outlive the failure; just a
            // decoder takes its own list down.
            if (xdrDecoding_(xdrs))
                freeStringsCounted_(list, count);
            return FALSE;
        }
    }
    return TRUE;
}

// A count and that many host names.
template <typename S>
static inline bool_t codeCountedHosts(S &xdrs, int *count, char ***list, struct heldArray_ *held)
{
    int n = *count;
    // In place over names the pass before released, a list that fits the
    // last record's array takes it straight, not held apart.
    if (hostNamesCleared(xdrs) && *list != NULL && held != NULL && held->list == NULL) {
        // The count is read before the array is given away. After a record with 5 hosts, one with
        // 3 writes three pointers into the same array and its count becomes 3; a record with 5
        // after that no longer fits and takes the path below.
        bool_t counted = xdrInt_(xdrs, &n) && countFits_(xdrs, n, 4);
        if (counted && n > 0 && n <= *count) {
            char **names = *list;
            for (int i = 0; i < n; i++) {
                if (!xdrTextInPlace_(xdrs, &names[i], ZUK_HOSTNAME_MAX)) {
                    *count = i;   // the names read
                    releaseHostList_(list, count, xdrKeptOf_(xdrs));
                    return FALSE;
                }
            }
            *count = n;
            return TRUE;
        }
        // Also reached when the count could not be read: the array still goes to the holder, so
        // the record is left without a list and without a count, and only then is the failure
        // returned.
        holdHostList(held, list, count, true, xdrKeptOf_(xdrs));
        return counted && codeHostNames(xdrs, n, count, list, held);
    }
    if (xdrDecoding_(xdrs))
        holdHostList(held, list, count, hostNamesCleared(xdrs), xdrKeptOf_(xdrs));
    if (!xdrInt_(xdrs, &n) || !countFits_(xdrs, n, 4))
        return FALSE;
    return codeHostNames(xdrs, n, count, list, held);
}

// A decoded list of count items of minBytes each on the wire, allocated
// zeroed after its count is read; the old list is released by the caller.
template <typename S, typename T>
static inline bool_t allocList(S &xdrs, int *count, T **list, int minBytes)
{
    // For a decoder *count has come from the wire and is cut to 0 on refusal, so that no count is
    // left over a list that was not allocated.
    if (!countFits_(xdrs, *count, minBytes)) {
        if (xdrDecoding_(xdrs))
            *count = 0;
        return FALSE;
    }
    // An encoder allocates nothing; it just makes sure that a positive count has an array behind
    // it.
    if (!xdrDecoding_(xdrs))
        return *count <= 0 || *list != NULL;
    *list = NULL;
    if (*count > 0 && (*list = (T *)calloc((size_t)*count, sizeof(T))) == NULL) {
        *count = 0;
        return FALSE;
    }
    return TRUE;
}

// Gives back FALSE, so that a caller can log the step that failed and leave in one return
// statement.
static bool_t logged(const char *what)
{
    zo_syslog(LOG_ERR, failedMsg_, "xdr_jobInfoReply", what);
    return FALSE;
}

// Reads the count of a list decoded over the last record's list and
// resizes that list to it, keeping the items that the new count covers
// for the decode over them; added items are zeroed. On failure the list
// is released; a count of 0 leaves it released too.
template <typename S, typename T, typename ReleaseItem, typename Release>
static inline bool_t takeListOver(S &xdrs, int *count, T **list, int minBytes, int *n,
                                                                 ReleaseItem releaseItem, Release release)
{
    // The number of items the array really holds. The new count goes into the separate n, so that
    // *count stays true to the array until it has been resized.
    int old = *list != NULL ? *count : 0;
    *n = 0;
    if (!xdrInt_(xdrs, n)) {
        release();
        return logged("xdr_int");
    }
    // Refused before anything is resized. release() still sees the old list with its old count and
    // frees it whole.
    if (!countFits_(xdrs, *n, minBytes)) {
        *n = 0;
        release();
        return logged("calloc");
    }
    if (*n == 0) {
        release();
        return TRUE;
    }
    // From 5 items to 3, items 3 and 4 are released and the array shrinks; from 2 to 4, items 2
    // and 3 are added as zeros. With equal counts the array is used as it stands.
    if (*n != old) {
        for (int i = *n; i < old; i++)
            releaseItem(&(*list)[i]);
        auto *grown = (T *)realloc(*list, sizeof(T) * (size_t)*n);
        // realloc leaves the old array in place when it fails. Items past the new count are
        // already released by then, so the smaller of the two counts is what the release may still
        // walk.
        if (grown == NULL) {
            *count = *n < old ? *n : old;
            *n = 0;
            release();
            return logged("calloc");
        }
        if (*n > old)
            memset((void *)&grown[old], 0, sizeof(T) * (size_t)(*n - old));
        *list = grown;
    }
    *count = *n;
    return TRUE;
}

// A counted list of texts decoded over the last record's list.
template <typename S>
static inline bool_t decodeTextList(S &xdrs, char ***list, int *count)
{
    int n;
    const xdrKeptMsg_ *kept = xdrKeptOf_(xdrs);
    if (!takeListOver(xdrs, count, list, 4, &n, [kept](char **text) { xdrReleaseText_(kept, text); },
                      [&] { releaseTexts(list, count, kept); }))
        return FALSE;
    // Held in a local so that the array's address is not loaded again after each text.
    // takeListOver has set the count already, so on failure the whole list, old and new texts
    // mixed, can be released.
    char **texts = *list;
    for (int i = 0; i < n; i++) {
        if (!codeText(xdrs, &texts[i])) {
            releaseTexts(list, count, kept);
            return logged("xdr_string");
        }
    }
    return TRUE;
}

// Resizes the decoded message list to n, keeping the first messages and
// their texts for the decode over them; new ones are zeroed.
static bool_t resizeExtMsgs(struct jobInfoReply *r, int n, const xdrKeptMsg_ *kept)
{
    int old = r->extMsg != NULL ? r->numExtMsg : 0;
    if (n <= 0) {
        freeExtMsgs_(r, kept);
        return TRUE;
    }
    if (n == old)
        return TRUE;
    for (int i = n; i < old; i++) {
        releaseExtMsg(r->extMsg[i], kept);
        free(r->extMsg[i]);
    }
    auto *list = (struct jobExternalMsgReply **)realloc(r->extMsg, sizeof(void *) * (size_t)n);
    if (list == NULL) {
        // The messages from n on have just been freed, so the count shrinks to those still alive
        // before the rest is released.
        r->numExtMsg = n < old ? n : old;
        freeExtMsgs_(r, kept);
        return FALSE;
    }
    // The slots are nulled before the count covers them and before the first block is allocated.
    // If a calloc fails half way, freeExtMsgs_ meets null slots and no stray pointers.
    for (int i = old; i < n; i++)
        list[i] = NULL;
    r->extMsg = list;
    r->numExtMsg = n;
    for (int i = old; i < n; i++)
        if ((list[i] = (struct jobExternalMsgReply *)calloc(1, sizeof(struct jobExternalMsgReply))) == NULL) {
            freeExtMsgs_(r, kept);
            return FALSE;
        }
    return TRUE;
}

// xdr_long: one word, taken unsigned as a memory stream's get operation
// takes it.
static inline bool_t codeLong(xdrMemIn_ &m, long *value)
{
    // With a 64-bit long the word 0xFFFFFFFF gives 4294967295 and not -1.
    u_int word;
    if (!xdrUInt_(m, &word))
        return FALSE;
    *value = (long)word;
    return TRUE;
}
static inline bool_t codeLong(XDR *xdrs, long *value)
{
    return xdr_long(xdrs, value);
}

// The messages without their posters' names. Those come later on the wire and are coded by
// codePosters over the same list, so the list must not change in between.
template <typename S> static inline bool_t codeExtMsgs(S &xdrs, struct jobInfoReply *r)
{
    // The count to send for an encoder; a decoder reads over it and leaves r->numExtMsg alone
    // until the list has been resized.
    int n = r->numExtMsg;
    // A message is at least a length word and five further words.
    if (!xdrInt_(xdrs, &n) || !countFits_(xdrs, n, 24)) {
        if (xdrDecoding_(xdrs))
            freeExtMsgs_(r, xdrKeptOf_(xdrs));
        return logged("xdr_int");
    }
    // Most records carry as many messages as the one before.
    if (xdrDecoding_(xdrs) && !(n > 0 && r->extMsg != NULL && n == r->numExtMsg) && !resizeExtMsgs(r, n, xdrKeptOf_(xdrs)))
        return logged("calloc");
    if (n > 0 && r->extMsg == NULL)
        return FALSE;
    for (int i = 0; i < n; i++) {
        struct jobExternalMsgReply *m = r->extMsg[i];
        if (m == NULL
            || !(xdrDecoding_(xdrs) ? codeText(xdrs, &m->desc)
                                    : xdrCall_(xdrs, [m](XDR *x) { return xdr_var_string(x, &m->desc); }))
            || !xdrInt_(xdrs, &m->msgIdx) || !xdrInt_(xdrs, &m->userId)
            || !codeLong(xdrs, &m->msgLong) || !xdrTime_(xdrs, &m->msgTime)
            || !xdrInt_(xdrs, &m->msgInt)) {
            // After one bad message the list goes as a whole, so the record does not end up with
            // some messages of this job and some of the last.
            if (xdrDecoding_(xdrs))
                freeExtMsgs_(r, xdrKeptOf_(xdrs));
            return logged("xdr_int | xdr_var_string | xdr_long | xdr_time_t");
        }
    }
    return TRUE;
}

// No count of its own travels: the names go with the messages read before. From REPLY_V_POSTER on
// the name is on the wire; at exactly REPLY_V_MSGS it is looked up from the user id on this
// machine and nothing is read or written; at other versions the member is left alone.
template <typename S> static inline bool_t codePosters(S &xdrs, struct jobInfoReply *r, int version)
{
    for (int i = 0; r->extMsg != NULL && i < r->numExtMsg; i++) {
        struct jobExternalMsgReply *m = r->extMsg[i];
        if (version >= REPLY_V_POSTER) {
            if (!(xdrDecoding_(xdrs) ? codeText(xdrs, &m->userName)
                                     : xdrCall_(xdrs, [m](XDR *x) { return xdr_var_string(x, &m->userName); }))) {
                if (xdrDecoding_(xdrs))
                    freeExtMsgs_(r, xdrKeptOf_(xdrs));
                return logged("xdr_string");
            }
        } else if (version == REPLY_V_MSGS) {
            char name[ZOR_USER_BUF_LEN];
            if (getZORUserByUid_((uid_t)m->userId, name, sizeof name) != 0 || !setStr(&m->userName, name, xdrKeptOf_(xdrs))) {
                if (xdrDecoding_(xdrs))
                    freeExtMsgs_(r, xdrKeptOf_(xdrs));
                return FALSE;
            }
        }
    }
    return TRUE;
}

// The list codecs call an element through zoXdrFunc, which takes a void pointer. These four give
// the typed codecs that shape without casting function pointers.
static bool_t reserveItemElem(XDR *xdrs, void *item, ZORHeader *hdr)
{
    return xdr_reserveItem(xdrs, (struct reserveItem *)item, hdr);
}
static bool_t hRusageElem(XDR *xdrs, void *item, ZORHeader *hdr)
{
    return xdr_hRusage(xdrs, (struct hostRusage *)item, hdr);
}
static bool_t networkAllocElem(XDR *xdrs, void *item, ZORHeader *hdr)
{
    return xdr_networkAlloc(xdrs, (struct networkAlloc *)item, hdr);
}
static bool_t hostAffinityElem(XDR *xdrs, void *item, ZORHeader *hdr)
{
    return xdr_hostAffinityAlloc(xdrs, (struct hostAffinityAlloc *)item, hdr);
}

// A counted list of framed records; a failed record releases the list.
template <typename S, typename T>
static inline bool_t codeElemList(S &xdrs, int *count, T **list, ZORHeader *hdr, zoXdrFunc codec, int minBytes,
                                  void (*release)(struct jobInfoReply *), struct jobInfoReply *r)
{
    // The release has to come before the count is read: it walks the old list by *count, and the
    // next read stores the new count in that same place.
    if (xdrDecoding_(xdrs))
        release(r);
    if (!xdrInt_(xdrs, count))
        return logged("xdr_int");
    if (!allocList(xdrs, count, list, minBytes))
        return logged("calloc");
    for (int i = 0; i < *count; i++) {
        T *item = &(*list)[i];
        // Two ways to read one format. On a copied position the frame is dealt with by xdrFramed_
        // and the callback decodes the body; on a plain stream xdr_arrayElement does both.
        if (!xdrFramed_(
                xdrs,
                [&](xdrMemIn_ &m) {
                    return xdrCall_(m, [&](XDR *x) { return codec(x, item, hdr); });
                },
                [&](XDR *x) { return xdr_arrayElement(x, item, hdr, codec); })) {
            if (xdrDecoding_(xdrs))
                release(r);
            return logged("xdr_arrayElement");
        }
    }
    return TRUE;
}

// A counted list of framed items decoded over the last record's items,
// which keep their buffers; items past the new count are released, and a
// failed list is released whole. inMem decodes an item on the copied
// position of a memory stream, codec on any other stream.
template <typename S, typename T, typename InMem>
static inline bool_t decodeItemsOver(S &xdrs, int *count, T **list, ZORHeader *hdr, zoXdrFunc codec, int minBytes,
                                     void (*releaseItem)(T *, const xdrKeptMsg_ *),
                                     void (*release)(struct jobInfoReply *, const xdrKeptMsg_ *),
                                     struct jobInfoReply *r, InMem inMem)
{
    int n;
    const xdrKeptMsg_ *kept = xdrKeptOf_(xdrs);
    // From here the list has the new length, its first items still holding the buffers of the last
    // record. Both callbacks carry kept along, so that texts in the message are not freed.
    if (!takeListOver(xdrs, count, list, minBytes, &n, [kept, releaseItem](T *item) { releaseItem(item, kept); },
                      [&] { release(r, kept); }))
        return FALSE;
    for (int i = 0; i < n; i++) {
        T *item = &(*list)[i];
        // The cast brings back the position's own type, so that on a cleared position the text
        // inside an item is read by the codeText overload for it.
        if (!xdrFramed_(
                xdrs, [&](auto &m) { return inMem(static_cast<S &>(m), item); },
                [&](XDR *x) { return xdr_arrayElement(x, item, hdr, codec); })) {
            release(r, kept);
            return logged("xdr_arrayElement");
        }
    }
    return TRUE;
}

// An entry stays behind if it has no name, if its name is the word "NULL", or if its memory is
// negative. codeHostRusages asks twice, for the count and for the entries, so the answer must
// depend on the entry alone.
bool hRusageSent_(const struct hostRusage *h)
{
    return h->name != NULL && strcmp(h->name, "NULL") != 0 && h->mem >= 0;
}

// For encoders. The count on the wire may be smaller than numHRusage: of three entries, one with
// mem at -1, two are announced and two follow. The record itself is not changed.
static bool_t codeHostRusages(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    int n = 0;
    for (int i = 0; r->hRusage != NULL && i < r->numHRusage; i++)
        n += hRusageSent_(&r->hRusage[i]);
    if (!xdrInt_(xdrs, &n))
        return logged("xdr_int");
    for (int i = 0; r->hRusage != NULL && i < r->numHRusage; i++)
        if (hRusageSent_(&r->hRusage[i]) && !xdr_arrayElement(xdrs, &r->hRusage[i], hdr, hRusageElem))
            return logged("xdr_arrayElement");
    return TRUE;
}

// A decoder takes the record the last decode left, with its lists and
// texts, and decodes over it.
template <typename S> static inline bool_t codeGkInfo(S &xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    // Unlike the estimates, where just 1 counts, a value here other than 0 means that the block
    // follows.
    int has = r->gkinfo != NULL;
    if (!xdrInt_(xdrs, &has)) {
        if (xdrDecoding_(xdrs))
            freeGkInfoOf_(r, xdrKeptOf_(xdrs));
        return logged("xdr_int");
    }
    if (has == 0) {
        // The block of the last record goes, so that a null gkinfo tells the reader that this job
        // has none.
        if (xdrDecoding_(xdrs))
            freeGkInfoOf_(r, xdrKeptOf_(xdrs));
        return TRUE;
    }
    if (xdrDecoding_(xdrs) && r->gkinfo == NULL
        && (r->gkinfo = (struct gkInfo *)calloc(1, sizeof(struct gkInfo))) == NULL)
        return logged("calloc");
    if (xdrDecoding_(xdrs)) {
        // An older peer sends no scalars: they read as in a new record.
        r->gkinfo->flag = 0;
        r->gkinfo->provStartTime = r->gkinfo->provEndTime = 0;
    }
    if (r->gkinfo == NULL)
        return FALSE;
    if (!codeGk(xdrs, r->gkinfo, hdr)) {
        if (xdrDecoding_(xdrs))
            r->gkinfo = NULL;   // released by the codec
        return FALSE;
    }
    return TRUE;
}

// The blocks decoded over the last record's array, kept while its length
// holds; only the first block travels, the others stay zeroed.
template <typename S>
static inline bool_t decodePendingReasons(S &xdrs, struct jobInfoReply *r,
                                                                        ZORHeader *hdr)
{
    int n;
    // The count is checked at one byte a block, because the blocks after the first are not on the
    // wire: a count of 3 with 20 bytes left is right, and asking for 20 bytes each would refuse
    // it.
    if (!takeListOver(xdrs, &r->numPendingReasonInfo, &r->pendingReasonInfo, 1, &n, releasePendingReasonInfo,
                      [&] { freePendingReasons_(r); }))
        return FALSE;
    if (n == 0)
        return TRUE;
    struct pendingReasonInfo *pri = &r->pendingReasonInfo[0];
    // Most blocks hold no references and no message.
    if (pri->reasonRefs != NULL || pri->reasonMsg != NULL)
        releasePendingReasonInfo(pri);
    pri->numReasonRefs = 0;
    // Tried first and without a call. If it declines, nothing has been consumed, and the general
    // codec reads the same block through a real stream.
    if (pendingWordsIn(xdrs, pri))
        return TRUE;
    if (!xdrCall_(xdrs, [&](XDR *x) { return xdr_pendingReasonInfo(x, pri, hdr); })) {
        freePendingReasons_(r);
        return logged("xdr_pendingReasonInfo");
    }
    return TRUE;
}

static bool_t codePendingReasons(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (xdrDecoding_(xdrs))
        return decodePendingReasons(xdrs, r, hdr);
    if (!xdrInt_(xdrs, &r->numPendingReasonInfo))
        return logged("xdr_int");
    // Only the first block travels.
    if (!allocList(xdrs, &r->numPendingReasonInfo, &r->pendingReasonInfo, 1))
        return logged("calloc");
    // The estimate in jobInfoReplyXdrBufLen counts the first block alone as well; sending more
    // would need a change in both places and in the decoder.
    if (r->numPendingReasonInfo > 0 && !xdr_pendingReasonInfo(xdrs, &r->pendingReasonInfo[0], hdr)) {
        if (xdrDecoding_(xdrs))
            freePendingReasons_(r);
        return logged("xdr_pendingReasonInfo");
    }
    return TRUE;
}

static bool_t appendKvp(KVPair *kvp, const char *key, int64_t value)
{
    // Large enough: a 64-bit number takes at most 20 characters with its sign.
    char text[32];
    snprintf(text, sizeof text, "%lld", (long long)value);
    struct keyValue *grown = (struct keyValue *)realloc(kvp->array, (size_t)(kvp->numKVP + 1) * sizeof *grown);
    if (grown == NULL)
        return FALSE;
    kvp->array = grown;
    grown[kvp->numKVP].key = strdup(key);
    grown[kvp->numKVP].value = strdup(text);
    // Counted before the copies are checked. If a strdup failed, the pair is within the count and
    // truncateKvps frees the half that exists.
    kvp->numKVP++;
    return grown[kvp->numKVP - 1].key != NULL && grown[kvp->numKVP - 1].value != NULL;
}

// Cuts the list back to its first keep pairs. The array stays at its grown size, except that with
// nothing kept it is freed, so that an empty list holds null.
static void truncateKvps(KVPair *kvp, int keep)
{
    for (int i = keep; i < kvp->numKVP; i++) {
        free(kvp->array[i].key);
        free(kvp->array[i].value);
    }
    kvp->numKVP = keep;
    if (keep == 0) {
        free(kvp->array);
        kvp->array = NULL;
    }
}

// An encoder adds its large values to the usage's pairs for the length of the call and takes them
// off again. A decoder does the reverse: it reads the pairs, moves those with a known key into the
// 64-bit values and leaves the others in the list. Values whose key does not come keep what the
// caller put there.
bool_t xdr_usageKvpValues_(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr, const struct usageKvpValue_ *values,
                           int n)
{
    KVPair *kvp = &ru->kvps;
    if (xdrDecoding_(xdrs)) {
        freeRusageKvps(ru, hdr);
        if (!xdr_jruKVP(xdrs, ru, hdr))
            return FALSE;
        // The list is closed up in place. kept does not run ahead of i, so a pair moves down over
        // a slot already dealt with: from A, a known key and B the list becomes A and B, and the
        // known pair's two texts are freed.
        int kept = 0;
        for (int i = 0; kvp->array != NULL && i < kvp->numKVP; i++) {
            struct keyValue *p = &kvp->array[i];
            int64_t *target = NULL;
            for (int v = 0; p->key != NULL && target == NULL && v < n; v++)
                if (strcmp(p->key, values[v].key) == 0)
                    target = values[v].value;
            if (target == NULL) {
                // The pair moves with its two texts; nothing is copied, and the slot it leaves is
                // either overwritten or falls outside the new count.
                kvp->array[kept++] = *p;
                continue;
            }
            if (p->value != NULL)
                *target = strtoll(p->value, NULL, 10);
            free(p->key);
            free(p->value);
        }
        if (kvp->array != NULL)
            kvp->numKVP = kept;
        if (kept == 0) {
            free(kvp->array);
            kvp->array = NULL;
            kvp->numKVP = 0;
        }
        return TRUE;
    }
    // The number of pairs the record had before, which is where the list is cut back to
    // afterwards.
    int own = kvp->array != NULL ? kvp->numKVP : 0;
    bool_t ok = TRUE;
    // A value up to 2147483647 fits the plain word sent earlier in the record and needs no pair;
    // 2147483648 is the first that gets one.
    for (int v = 0; ok && v < n; v++)
        if (*values[v].value > INT_MAX)
            ok = appendKvp(kvp, values[v].key, *values[v].value);
    ok = ok && xdr_jruKVP(xdrs, ru, hdr);
    // Done after a failed encode too, or the record would keep the added pairs and send them twice
    // the next time.
    if (kvp->numKVP > own)
        truncateKvps(kvp, own);
    return ok;
}

// The exact memory values above 32 bits travel as pairs of the usage's
// key/value extension; a decoder takes them back out.
static bool_t codeUsageKvps(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    // Comes after the 32-bit words of both values in the record, so a decoded pair replaces the 0
    // that the word left for a value too large for it.
    const struct usageKvpValue_ values[] = {{JOBINFORPLY_MAXMEM_KEY, &r->maxMem}, {JOBINFORPLY_AVGMEM_KEY, &r->avgMem}};
    return xdr_usageKvpValues_(xdrs, &r->runRusage, hdr, values, 2);
}

int rLimit32_(int64_t limit)
{
    // 4096 stays 4096, and 2147483648 or more becomes -1 because it has no 32-bit form. A limit of
    // -1 comes out as -1 as well, through the casts that keep the low 32 bits.
    return limit > INT32_MAX ? -1 : (int)(uint32_t)(uint64_t)limit;
}

// Runs before each encode of a job record, so the 32-bit limits follow the 64-bit ones; a value
// written to rLimits alone would be lost here.
static void refreshLimits32(struct submitReq *req)
{
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        req->rLimits[i] = rLimit32_(req->rLimits64[i]);
}

// Decoder: point the thresholds and reason codes into the kept arrays.
template <typename S> static inline bool_t attachKeptArrays(S &xdrs, struct jobInfoReply *r, struct replyArrays_ &a)
{
    // Each load index travels as two floats, each reason as one int.
    if (!countFits_(xdrs, r->nIdx, 8) || !countFits_(xdrs, r->numToHosts, 4) || r->numReasons < 0) {
        // The counts of a refused record are cleared along with the pointers, so that it does not
        // show counts over arrays that it does not have.
        r->nIdx = r->numToHosts = r->numReasons = 0;
        r->loadSched = r->loadStop = NULL;
        r->reasonTb = NULL;
        return logged("xdr_int");
    }
    // The arrays grow and do not shrink, loadSize being the length they have. Growing replaces
    // them, so a record decoded earlier into the same arrays must not be read any more.
    if (r->nIdx > a.loadSize && allocLoadIdx(&a.loadSched, &a.loadStop, &a.loadSize, r->nIdx) != 0) {
        r->nIdx = 0;
        return logged("allocLoadIdx");
    }
    r->loadSched = a.loadSched;
    r->loadStop = a.loadStop;
    r->reasonTb = NULL;
    // A job that shares another job's reasons sends no codes: numReasons keeps its value while
    // reasonTb is null. Readers must go by firstJobId or the pointer. It is also why the count is
    // checked against the bytes left only after this line.
    if (r->firstJobId != 0)
        return TRUE;
    if (!countFits_(xdrs, r->numReasons, 4)) {
        r->numReasons = 0;
        return logged("xdr_int");
    }
    if (r->numReasons > a.reasonCap) {
        int *grown = (int *)calloc((size_t)r->numReasons, sizeof(int));
        if (grown == NULL) {
            r->numReasons = 0;
            return logged("calloc");
        }
        // The old array is freed after the new one exists; the codes in it belong to the last
        // record and need no copy.
        free(a.reasons);
        a.reasons = grown;
        a.reasonCap = r->numReasons;
    }
    r->reasonTb = a.reasons;
    return TRUE;
}

static void freeReplyArrays(struct replyArrays_ &a)
{
    free(a.loadSched);
    free(a.loadStop);
    free(a.reasons);
    a = {};
}

// The short form for a job group, which codeReply turns to after the type, names and first
// counters. The record must bring a user name buffer and a submission, since three of the group's
// texts live in the latter. The free operation does nothing; freeJobInfoReply releases the record.
bool_t xdr_jgrpInfoReply(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    const int version = hdr->version;
    struct submitReq *bill = r->jobBill;
    if (bill == NULL || r->userName == NULL)
        return FALSE;
    char **billStrings[] = {&bill->dependCond, &bill->timeEvent, &bill->jobName};
    if (xdrDecoding_(xdrs)) {
        // A group has a host count but no host list: a job decoded before
        // into this record must not leave its list under the group's count.
        r->userName[0] = '\0';
        releaseHostList_(&r->toHosts, &r->numToHosts);
        for (char **s : billStrings)
            xdrReleaseText_(NULL, s);
    }
    int job = 0, index = 0;
    if (!xdrDecoding_(xdrs))
        jobId64To32(r->jobId, &job, &index);
    if (!xdrInt_(xdrs, &job) || !xdrInt_(xdrs, &r->status) || !xdrInt_(xdrs, &r->reasons)
        || !xdrInt_(xdrs, &r->reasons2) || !xdrTime_(xdrs, &r->startTime) || !xdrTime_(xdrs, &r->eStartTime)
        || !xdrTime_(xdrs, &r->endTime) || !xdrTime_(xdrs, &r->lastEventTime)
        || !xdrTime_(xdrs, &r->nextEventTime) || !xdrInt_(xdrs, &r->eventTimeLeft)
        || !codeFloat(xdrs, &r->cpuTime) || !xdrInt_(xdrs, &r->numToHosts) || !xdrInt_(xdrs, &r->fixedInt)
        || !codeBoundedName(xdrs, r->userName, JOBINFO_USER_NAME_MAX))
        return FALSE;
    // An encoder writes these fields whatever the version, while a decoder reads them from
    // REPLY_V_GROUP on. The array index below follows the same pattern with REPLY_V_MSGS.
    if (!xdrDecoding_(xdrs) || version >= REPLY_V_GROUP) {
        if (!xdr_var_string(xdrs, &bill->dependCond) || !xdr_var_string(xdrs, &bill->timeEvent)
            || !xdrTime_(xdrs, &bill->subTime) || !xdr_var_string(xdrs, &bill->jobName)) {
            if (xdrDecoding_(xdrs))
                for (char **s : billStrings)
                    xdrReleaseText_(NULL, s);
            return FALSE;
        }
    }
    if (!xdrDecoding_(xdrs) || version >= REPLY_V_MSGS) {
        if (!xdrInt_(xdrs, &index))
            return FALSE;
    } else {
        index = 0;
    }
    if (xdrDecoding_(xdrs)) {
        // The number was the first word of the short form and the index comes only now, so the id
        // is put together here.
        jobId32To64(&r->jobId, job, index);
        if (version < REPLY_V_FORWARD)
            return TRUE;
    }
    if (version >= REPLY_V_FORWARD) {
        // On the wire both numbers come before both indexes: ids[0] and ids[2] make up the source
        // job, ids[1] and ids[3] the destination.
        int ids[4] = {0, 0, 0, 0};
        if (!xdrDecoding_(xdrs)) {
            jobId64To32(r->srcJobId, &ids[0], &ids[2]);
            jobId64To32(r->dstJobId, &ids[1], &ids[3]);
        }
        for (int &v : ids)
            if (!xdrInt_(xdrs, &v))
                return FALSE;
        if (xdrDecoding_(xdrs)) {
            jobId32To64(&r->srcJobId, ids[0], ids[2]);
            jobId32To64(&r->dstJobId, ids[1], ids[3]);
        }
    }
    if (!codeText(xdrs, &r->srcCluster)) {
        if (xdrDecoding_(xdrs))
            xdrReleaseText_(NULL, &r->srcCluster);
        return FALSE;
    }
    return TRUE;
}

// The record on any stream (S is XDR *) or on the copied position of a
// memory stream being decoded (xdrMemIn_). Taken into xdr_jobInfoReply,
// where the copied position is a local kept in registers.
// A Version other than 0 is the header's version, known where the record
// is taken in, its gates then settled there.
template <typename S, int Version = 0>
static inline bool_t codeReply(S &xdrs, struct jobInfoReply *r, ZORHeader *hdr, struct jobReader_ *rd = NULL)
{
    // With the version as a template argument the comparisons below are constants and the branches
    // for other versions drop out. The caller must have checked that the header says the same, as
    // readJobInPlace_ does.
    const int version = Version != 0 ? Version : hdr->version;
    const bool_t dec = xdrDecoding_(xdrs);
    // The kept message of a decode in place: texts there are the message's.
    const xdrKeptMsg_ *kept = xdrKeptOf_(xdrs);
    // A text an older peer does not send, defaulted to one of the record's
    // own: the reader's record is no longer read whole in place.
    // The arrays of the reader's host lists (none without a reader).
    auto heldOf = [rd](int which) { return rd != NULL ? &rd->held[which] : (struct heldArray_ *)NULL; };
    auto ownText = [kept, rd](char **s) {
        // The text about to be set is a heap copy, so the next pass can no longer just null the
        // members; with the mark off it looks at each one and frees it.
        if (rd != NULL)
            rd->jobMarks.borrowedOnly = false;
        return setStr(s, "", kept);
    };
    // Gate of a field the encoder always writes and a decoder reads from v on.
    auto readFrom = [=](int v) { return !dec || version >= v; };

    // 1. The job-group part.
    if (version >= REPLY_V_GROUP) {
        // The type comes first because it decides what follows the counters: 2 leads into the
        // short form for groups, other values into the job record.
        if (!xdrInt_(xdrs, &r->jType) || !codeText(xdrs, REPLY_TEXT(r, parentGroup)) || !codeText(xdrs, REPLY_TEXT(r, groupName)))
            return logged("xdr_int | xdr_var_string");
        static_assert(JGRP_HEAD_COUNTERS == 8, "the head counters");
        int *c = r->counter;
        if (!codeFixedWords(xdrs, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5],
                                   &c[6], &c[7]))
            return logged("xdr_int");
        if (r->jType == 2) {
            // A group's own short form: the mark is for job records.
            if (rd != NULL)
                rd->jobMarks.borrowedOnly = false;
            return xdrCall_(xdrs, [&](XDR *x) { return xdr_jgrpInfoReply(x, r, hdr); });
        }
    } else if (dec) {
        // A peer too old to know groups sends jobs alone, so the type is set to 1 and what the
        // last record left of group names and counters is cleared.
        r->jType = 1;
        for (char **s : {&r->parentGroup, &r->groupName})
            xdrReleaseText_(kept, s);
        memset(r->counter, 0, sizeof r->counter);
    }

    // 2-4. The fixed part.
    if (r->userName == NULL || r->jobBill == NULL)
        return logged("xdr_int | xdr_time_t | xdr_float | xdr_string");
    int job = 0, index = 0;
    if (dec) {
        r->userName[0] = '\0';
        // Must run before the fixed words are read, since numToHosts is among them: the old names
        // are given back by the old count.
        holdHostList(heldOf(HELD_TO_HOSTS), &r->toHosts, &r->numToHosts, hostNamesCleared(xdrs), kept);
    } else {
        jobId64To32(r->jobId, &job, &index);
    }
    if (!codeFixedWords(xdrs, &job, &r->status, &r->reasons, &r->reasons2,
                               &r->startTime, &r->endTime, &r->cpuTime,
                               &r->numToHosts, &r->nIdx, &r->numReasons, &r->fixedInt)
        || !codeBoundedName(xdrs, r->userName, JOBINFO_USER_NAME_MAX)) {
        // The old list is gone and the new one not yet read, so a count that did arrive must not
        // stay without a list.
        if (dec)
            r->numToHosts = 0;
        return logged("xdr_int | xdr_time_t | xdr_float | xdr_string");
    }

    // 5. The job whose reasons this one shares.
    if (version >= REPLY_V_PENDING) {
        // The caller must settle firstJobId before it encodes: 0 sends the job's own reasons,
        // another id refers to that job's. The marker says that nobody has, and sending it would
        // mislead the reader.
        if (!dec && r->firstJobId == NOT_ENCODE_FIRST_JOB_ID) {
            zo_syslog(LOG_ERR,
                      "%s: internal error, the firstJobId of jobInfoReply should not be NOT_ENCODE_FIRST_JOB_ID",
                      "xdr_jobInfoReply");
            return FALSE;
        }
        if (!codeLongId_(xdrs, &r->firstJobId, hdr))
            return logged("xdr_int");
    } else {
        // Set for an encoder too: a peer that does not know shared reasons has to get this job's
        // codes in full, which is what 0 brings about below.
        r->firstJobId = 0;
    }

    // 6-8. Thresholds and reason codes.
    if (dec) {
        if (!attachKeptArrays(xdrs, r, rd != NULL ? rd->arrays : codecArrays))
            return FALSE;
    } else if ((r->nIdx > 0 && (r->loadSched == NULL || r->loadStop == NULL))
               || (r->firstJobId == 0 && r->numReasons > 0 && r->reasonTb == NULL)) {
        return logged("xdr_float");
    }
    // The counts are bounded by the bytes left above.
    if (const char *run = r->nIdx > 0 ? xdrWordsIn_(xdrs, 2 * (u_int)r->nIdx) : NULL) {
        // The thresholds are interleaved, sched and stop for each index: index 0 is in words 0 and
        // 1, index 3 in words 6 and 7.
        for (int i = 0; i < r->nIdx; i++) {
            uint32_t sched = xdrWordAt_(run, 2 * i), stop = xdrWordAt_(run, 2 * i + 1);
            memcpy(&r->loadSched[i], &sched, sizeof sched);
            memcpy(&r->loadStop[i], &stop, sizeof stop);
        }
    } else {
        for (int i = 0; i < r->nIdx; i++)
            if (!codeFloat(xdrs, &r->loadSched[i]) || !codeFloat(xdrs, &r->loadStop[i]))
                return logged("xdr_float");
    }
    if (r->firstJobId == 0) {
        if (const char *run = r->numReasons > 0 ? xdrWordsIn_(xdrs, (u_int)r->numReasons) : NULL) {
            for (int i = 0; i < r->numReasons; i++)
                r->reasonTb[i] = (int)xdrWordAt_(run, i);
        } else {
            for (int i = 0; i < r->numReasons; i++)
                if (!xdrInt_(xdrs, &r->reasonTb[i]))
                    return logged("xdr_int");
        }
    }

    // 9. Execution hosts, the count read above.
    if (!codeHostNames(xdrs, r->numToHosts, &r->numToHosts, &r->toHosts, heldOf(HELD_TO_HOSTS)))
        return logged("xdr_string");

    // 10. The submission.
    if (dec)
        releaseSubmitReqOwnerLists_(r->jobBill);
    else
        refreshLimits32(r->jobBill);
    // The submission is framed, and a decoder has three ways in: texts left in the kept message, a
    // copying decode on the copied position, and xdr_arrayElement on a plain stream. The three
    // must read the same bytes.
    if (!xdrFramed_(
            xdrs,
            [&](xdrMemIn_ &m) {
                // A kept message means that readJobInPlace_ is the caller, which passes its reader
                // along, so rd is not null here.
                if (m.kept != NULL)
                    return decodeSubmitInPlace_(m, r->jobBill, hdr, &rd->submitMarks);
                return xdrCall_(m, [&](XDR *x) { return xdr_submitReq(x, r->jobBill, hdr); });
            },
            [&](XDR *x) { return xdr_arrayElement(x, r->jobBill, hdr, elemOf_<struct submitReq, xdr_submitReq>); }))
        return logged("xdr_arrayElement");

    // 11-13.
    if (readFrom(REPLY_V_EXEC)) {
        if (!xdrInt_(xdrs, &r->exitStatus) || !xdrInt_(xdrs, &r->ver3Int) || !codeText(xdrs, REPLY_TEXT(r, execHome))
            || !codeText(xdrs, REPLY_TEXT(r, execCwd)) || !codeText(xdrs, REPLY_TEXT(r, execUsername)))
            return logged("xdr_int | xdr_var_string");
    } else {
        r->exitStatus = 0;
        // Older peers have no word of their own for this member; it takes the value of the one
        // from the fixed part.
        r->ver3Int = r->fixedInt;
        if (!ownText(&r->execHome) || !ownText(&r->execCwd) || !ownText(&r->execUsername))
            return logged("calloc");
    }
    if (readFrom(REPLY_V_RESERVE)) {
        if (!codeFixedWords(xdrs, &r->reserveTime, &r->ver4Int, &r->fixedTime))
            return logged("xdr_int | xdr_time_t");
    } else {
        r->reserveTime = 0;
        r->ver4Int = 0;
        // fixedTime is on the wire in each version, so it is read on this branch as well; leaving
        // it out would shift all that follows by a word.
        if (!xdrTime_(xdrs, &r->fixedTime))
            return logged("xdr_time_t");
    }

    // 14. Run-time usage.
    if (dec)
        freeRusageLists(&r->runRusage, hdr);
    // A false from the run form means that it does not apply and is not yet an error; the full
    // codec then reads the usage and decides.
    if (!xdrJRusageRunIn_(xdrs, &r->runRusage, hdr)
        && !xdrCall_(xdrs, [&](XDR *x) { return xdr_jRusage(x, &r->runRusage, hdr); }))
        return logged("xdr_jRusage");

    // 15-18.
    if (readFrom(REPLY_V_GROUP)) {
        if (!codeFixedWords(xdrs, &r->lastEventTime, &r->nextEventTime, &r->eventTimeLeft,
                                   &r->eStartTime))
            return logged("xdr_int | xdr_time_t");
    } else {
        r->lastEventTime = r->nextEventTime = r->eStartTime = 0;
        r->eventTimeLeft = 0;
    }
    if (readFrom(REPLY_V_SHORT)) {
        if (!codeFixedWords(xdrs, &r->ver6Short))
            return logged("xdr_int");
    } else {
        r->ver6Short = 0;
    }

    // 18-21. Priority, external messages, array index, posters.
    if (readFrom(REPLY_V_MSGS)) {
        if (!xdrInt_(xdrs, &r->jobpriority))
            return logged("xdr_int");
        if (!codeExtMsgs(xdrs, r))
            return FALSE;
        if (!xdrInt_(xdrs, &index))
            return logged("xdr_int");
    } else {
        r->jobpriority = -1;
        freeExtMsgs_(r, kept);
        index = 0;
    }
    // The job's number came with the fixed part and its array index only after the messages, so
    // the 64-bit id can be built no earlier.
    if (dec)
        jobId32To64(&r->jobId, job, index);
    if (!codePosters(xdrs, r, version))
        return FALSE;

    // 22-28.
    if (version >= REPLY_V_CLUSTER && !xdrInt_(xdrs, &r->remoteClusterIdx))
        return logged("xdr_int");
    if (version >= REPLY_V_DETAIL && !codeText(xdrs, REPLY_TEXT(r, detailReason)))
        return logged("xdr_string");
    if (readFrom(REPLY_V_IDLE)) {
        // The thread count belongs to the usage decoded above but travels here, apart from the
        // rest of it.
        if (!codeFixedWords(xdrs, &r->runRusage.nthreads, &r->idleFactor, &r->excptMask))
            return logged("xdr_int");
    } else {
        r->runRusage.nthreads = 0;
        r->idleFactor = -1.0f;
        r->excptMask = -1;
    }
    if (version >= REPLY_V_IDLE && !codeReplaceableText(xdrs, REPLACEABLE_TEXT(r, ver13Text)))
        return logged("xdr_string");
    if (version >= REPLY_V_EXECRUSAGE && !codeText(xdrs, REPLY_TEXT(r, execRusage)))
        return logged("xdr_string");
    if (version >= REPLY_V_TEXTS && !xdrTime_(xdrs, &r->ver15Time))
        return logged("xdr_time_t");
    // Three ways for one list: a decoder of an older peer's record empties it, a decoder reads
    // over the last record's texts, and an encoder writes a count and the texts.
    if (!readFrom(REPLY_V_TEXTS)) {
        releaseTexts(&r->ver15Texts, &r->ver15NumTexts, kept);
    } else if (dec) {
        if (!decodeTextList(xdrs, &r->ver15Texts, &r->ver15NumTexts))
            return FALSE;
    } else {
        if (!xdrCall_(xdrs, [&](XDR *x) {
                int n = r->ver15NumTexts;
                if (!xdrInt_(x, &n) || !allocList(x, &n, &r->ver15Texts, 4))
                    return logged("xdr_int");
                for (int i = 0; i < n; i++)
                    if (!xdr_var_string(x, &r->ver15Texts[i]))
                        return logged("xdr_string");
                return (bool_t)TRUE;
            }))
            return FALSE;
    }
    if (version >= REPLY_V_APS
        && !codeFixedWords(xdrs, &r->apsValue1, &r->apsValue2, &r->apsValue3))
        return logged("xdr_float");
    // Eight counters went with the job-group part and these six follow much later. If
    // JGRP_NUM_COUNTERS changes, the build stops here until the words listed below are brought
    // into line.
    static_assert(JGRP_NUM_COUNTERS - JGRP_HEAD_COUNTERS == 6, "the later counters");
    int *later = &r->counter[JGRP_HEAD_COUNTERS];
    if (version >= REPLY_V_COUNTERS
        && !codeFixedWords(xdrs, &later[0], &later[1], &later[2], &later[3],
                                  &later[4], &later[5]))
        return logged("xdr_int");

    // 29-30. Reserved resources and the version 21 members.
    if (version >= REPLY_V_RESERVEITEMS) {
        if (!xdrInt_(xdrs, &r->runTime))
            return logged("xdr_int");
        // The least size is 16 bytes an item: the frame's length word, the name's length word, the
        // number of values and itemInt.
        if (dec ? !decodeItemsOver(xdrs, &r->numReserveItems, &r->reserveItems, hdr, reserveItemElem, 16,
                                   releaseReserveItem, freeReserveItems, r,
                                   [](auto &m, struct reserveItem *item) {
                                       return codeReserveItem(m, item);
                                   })
                : !xdrCall_(xdrs, [&](XDR *x) {
                      return codeElemList(x, &r->numReserveItems, &r->reserveItems, hdr, reserveItemElem, 16,
                                          freeReserveItems, r);
                  }))
            return FALSE;
    }
    if (readFrom(REPLY_V_RESERVEITEMS)) {
        if (!codeFixedWords(xdrs, &r->apsInt, &r->ver21Int, &r->apsTime, &r->ver21Time))
            return logged("xdr_int | xdr_time_t");
        if (!codeCountedHosts(xdrs, &r->ver21NumHosts, &r->ver21Hosts, heldOf(HELD_START_HOSTS)))
            return logged("xdr_string");
    } else {
        r->apsInt = r->ver21Int = 0;
        r->apsTime = r->ver21Time = 0;
        releaseTexts(&r->ver21Hosts, &r->ver21NumHosts, kept);
    }

    // 31-33.
    if (version >= REPLY_V_CHARGE) {
        if (!codeText(xdrs, REPLY_TEXT(r, chargeGroup)))
            return logged("xdr_string");
    } else if (dec && !ownText(&r->chargeGroup)) {
        return logged("calloc");
    }
    if (version >= REPLY_V_EXITINFO) {
        if (!xdrInt_(xdrs, &r->exitInfo))
            return logged("xdr_int");
    } else if (dec) {
        r->exitInfo = -1;
    }
    // Encoding has a function of its own, because it leaves out entries that hRusageSent_ turns
    // down, which the general list codec cannot do.
    if (version >= REPLY_V_HRUSAGE
        && !(dec ? codeElemList(xdrs, &r->numHRusage, &r->hRusage, hdr, hRusageElem, 24, freeHostRusages, r)
                 : xdrCall_(xdrs, [&](XDR *x) { return codeHostRusages(x, r, hdr); })))
        return FALSE;

    // 34-38. Memory, forwarding and the cluster pair.
    if (readFrom(REPLY_V_FORWARD)) {
        // A value too large for the word is sent as 0 here and in full as a pair near the end: for
        // 3000000000 the word is 0 and the pair says "3000000000". A decoder stores the 0 first,
        // and codeUsageKvps replaces it.
        int avg = r->avgMem <= INT_MAX ? (int)r->avgMem : 0;
        int max = r->maxMem <= INT_MAX ? (int)r->maxMem : 0;
        if (!codeFixedWords(xdrs, &avg, &max))
            return logged("xdr_int");
        if (dec) {
            r->avgMem = avg;
            r->maxMem = max;
        }
        if (!codeFixedWords(xdrs, &r->fwdtime) || !codeText(xdrs, REPLY_TEXT(r, dstCluster)))
            return logged("xdr_int | xdr_var_string");
        // Named one by one: a loop over them costs more than their texts.
        if (!(dec ? codeReplaceableText(xdrs, REPLACEABLE_TEXT(r, ver26Text1)) && codeReplaceableText(xdrs, REPLACEABLE_TEXT(r, ver26Text2))
                        && codeText(xdrs, REPLY_TEXT(r, combinedResReq)) && codeText(xdrs, REPLY_TEXT(r, effectiveResReq))
                  : xdrCall_(xdrs, [r](XDR *x) {
                        return xdr_var_string2(x, &r->ver26Text1) && xdr_var_string2(x, &r->ver26Text2)
                               && xdr_var_string2(x, &r->combinedResReq) && xdr_var_string2(x, &r->effectiveResReq);
                    })))
            return logged("xdr_string");
    } else {
        r->avgMem = r->maxMem = 0;
        for (char **s : {&r->ver26Text1, &r->ver26Text2, &r->combinedResReq, &r->effectiveResReq})
            if (!ownText(s))
                return logged("calloc");
    }
    if (version >= REPLY_V_FORWARD) {
        // Same layout as in the group form: the two job numbers first, then the two array indexes,
        // source before destination in both pairs.
        int ids[4] = {0, 0, 0, 0};
        if (!dec) {
            jobId64To32(r->srcJobId, &ids[0], &ids[2]);
            jobId64To32(r->dstJobId, &ids[1], &ids[3]);
        }
        if (!codeFixedWords(xdrs, &ids[0], &ids[1], &ids[2], &ids[3]))
            return logged("xdr_int");
        if (dec) {
            jobId32To64(&r->srcJobId, ids[0], ids[2]);
            jobId32To64(&r->dstJobId, ids[1], ids[3]);
        }
    }
    if (readFrom(REPLY_V_FORWARD) && !codeText(xdrs, REPLY_TEXT(r, srcCluster)))
        return logged("xdr_string");

    // 39-43. Provisioning, output, network, affinity, slots.
    if (readFrom(REPLY_V_GKINFO)) {
        if (!codeGkInfo(xdrs, r, hdr))
            return FALSE;
    } else {
        freeGkInfoOf_(r, kept);
    }
    if (readFrom(REPLY_V_FORWARD)) {
        if (!codeText(xdrs, REPLY_TEXT(r, outputdir)) || !codeFixedWords(xdrs, &r->isInProvisioning, &r->ver26Int))
            return logged("xdr_int | xdr_var_string");
    } else {
        r->isInProvisioning = r->ver26Int = 0;
        if (!ownText(&r->outputdir))
            return logged("calloc");
    }
    if (readFrom(REPLY_V_NETWORK)) {
        // An allocation takes at least 12 bytes: the frame's length word, num_window and the
        // length word of the id.
        if (dec ? !decodeItemsOver(xdrs, &r->numNetworkAlloc, &r->networkAlloc, hdr, networkAllocElem, 12,
                                   freeNetworkAlloc, freeNetworkAllocs, r,
                                   [](auto &m, struct networkAlloc *na) {
                                       return codeNetworkAlloc(m, na);
                                   })
                : !xdrCall_(xdrs, [&](XDR *x) {
                      return codeElemList(x, &r->numNetworkAlloc, &r->networkAlloc, hdr, networkAllocElem, 12,
                                          freeNetworkAllocs, r);
                  }))
            return FALSE;
        // These records are not decoded over the old ones: codeElemList releases the last record's
        // list and builds a new one, in place or not, so their texts are heap copies.
        if (!xdrCall_(xdrs, [&](XDR *x) {
                return codeElemList(x, &r->numHostAffinity, &r->hostAffinity, hdr, hostAffinityElem, 16,
                                    freeHostAffinities, r);
            }))
            return FALSE;
    } else {
        freeNetworkAllocs(r, kept);
        freeHostAffinities(r);
    }
    if (readFrom(REPLY_V_TEXT29) && !codeText(xdrs, REPLY_TEXT(r, ver29Text)))
        return logged("xdr_string");
    if (readFrom(REPLY_V_SLOTS)) {
        if (!codeCountedHosts(xdrs, &r->ver30NumHosts, &r->ver30Hosts, heldOf(HELD_VER30_HOSTS))
            || !codeCountedHosts(xdrs, &r->nallocslot, &r->allocslot, heldOf(HELD_SLOT_HOSTS)))
            return logged("xdr_string");
    } else {
        releaseTexts(&r->ver30Hosts, &r->ver30NumHosts, kept);
        releaseTexts(&r->allocslot, &r->nallocslot, kept);
    }

    // 44-47. Pending reasons, estimates, pending times, usage pairs.
    if (version >= REPLY_V_PENDING && r->firstJobId == 0) {
        // A job that shares another's reasons sends no blocks here, just as it sent no codes
        // above; the reader finds both with the job that firstJobId names.
        if (!(dec ? decodePendingReasons(xdrs, r, hdr)
                  : xdrCall_(xdrs, [&](XDR *x) { return codePendingReasons(x, r, hdr); })))
            return FALSE;
    } else if (dec) {
        freePendingReasons_(r);
    }
    if (readFrom(REPLY_V_PENDING)) {
        if (!codeEstResults(xdrs, r))
            return FALSE;
        if (!codeFixedWords(xdrs, &r->pendState, &r->pendIneligibleTime, &r->totalPendingTime))
            return FALSE;
    } else {
        // Older peers leave the record with no estimates block at all, while a newer peer without
        // estimates leaves a zeroed one.
        freeEstResults(&r->estResults, kept);
        r->pendState = r->pendIneligibleTime = r->totalPendingTime = 0;
    }
    // Most records send no pairs.
    if (version >= REPLY_V_PENDING && !xdrEmptyKvpIn_(xdrs, &r->runRusage.kvps)
        && !xdrCall_(xdrs, [&](XDR *x) { return codeUsageKvps(x, r, hdr); }))
        return FALSE;

    // 48-49. Trailing blocks, marked by header flags at version 34.
    const unsigned flags = hdr->reserved0;
    // An encoder writes the text in any case and marks it in the header at the end; a decoder asks
    // replySendsBlock_, which goes by the version and the flags.
    if (!dec || replySendsBlock_(version, flags, JOBINFO_HDR_APSDETAIL)) {
        if (!codeText(xdrs, REPLY_TEXT(r, apsdetail)))
            return FALSE;
    } else if (!ownText(&r->apsdetail)) {
        return FALSE;
    }
    if (dec) {
        // Cleared before the flags are looked at, so that a record without the block does not show
        // that of the job before it.
        freeExtJobBlock_(&r->extJobInfoEnt);
        if (replySendsBlock_(version, flags, JOBINFO_HDR_EXT_JOB)) {
            if (!xdrCall_(xdrs, [&](XDR *x) { return xdr_complex(x, &r->extJobInfoEnt, __structinfo_extJobInfoEnt); })) {
                freeExtJobBlock_(&r->extJobInfoEnt);
                return FALSE;
            }
        }
        return TRUE;
    }
    if (!xdrCall_(xdrs, [&](XDR *x) { return xdr_complex(x, &r->extJobInfoEnt, __structinfo_extJobInfoEnt); })) {
        zo_syslog(LOG_ERR, failedMsg_, "xdr_jobInfoReply", "xdr_complex(XDR_ENCODE)");
        freeExtJobBlock_(&r->extJobInfoEnt);
        return FALSE;
    }
    // The flags are set after both blocks have been written, so the header has to be encoded after
    // the record; a header encoded earlier would not announce them.
    if (version == REPLY_V_EXT)
        hdr->reserved0 |= JOBINFO_HDR_REPLY_FLAGS;
    return TRUE;
}

// Flattened: the record's many small field codecs, inline each, cost it
// more in calls than in their own work, and the copied position of a
// memory stream stays a local kept in registers.
__attribute__((flatten)) bool_t xdr_jobInfoReply(XDR *xdrs, struct jobInfoReply *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        // Frees the codec's shared arrays and the pool of host names, not the record, which
        // freeJobInfoReply releases. The record's pointers into those arrays are nulled, as they
        // would point at freed memory.
        freeReplyArrays(codecArrays);
        freeHostPool_();
        r->loadSched = r->loadStop = NULL;
        r->reasonTb = NULL;
        return TRUE;
    }
    // A memory decode runs on a copied position, any other stream on the XDR itself. Neither
    // passes a reader, so the texts are copies and the arrays are the codec's own.
    if (xdrMemDecoding_(xdrs))
        return xdrOnMemIn_(xdrs, [&](xdrMemIn_ &m) { return codeReply(m, r, hdr); });
    return codeReply(xdrs, r, hdr);
}

// The pass before a decode in place: the texts of the last decode that lie
// in its message forgotten (the message may be gone), the record's own
// texts of the members the decode fills freed, its host names given back
// to the pool, each of them left null; the texts that the conversion may
// have replaced are only forgotten where they lie in the message, a copy
// being released by the decode.
static void dropReplyTexts(struct jobReader_ *rd)
{
    struct jobInfoReply *r = &rd->job;
    // The message's bounds read once: the stores below may alias them.
    const uintptr_t start = (uintptr_t)rd->msg.start;
    const size_t len = rd->msg.len;
    // A record read whole in place holds no text of its own in the members
    // below but those its conversion may replace: they are only cleared.
    const bool borrowedOnly = rd->jobMarks.borrowedOnly;
    // Taken down at once, as the mark describes the last decode; readJobInPlace_ sets it again
    // when it starts a new one.
    rd->jobMarks.borrowedOnly = false;
    auto release = [start, len, borrowedOnly](char **s) {
        if (borrowedOnly)
            *s = NULL;
        else
            releaseIn(s, start, len);
    };
    // The field-keyed query's own texts are no decode's in place.
#define PASS_IN_PLACE(member) release(&r->member);
// Such a text may be a heap copy that the conversion put in, so the mark for a borrowed record
// does not speak for it. It is nulled if it lies in the message and otherwise left for
// codeReplaceableText to release.
#define PASS_REPLACEABLE(member) forgetIn(&r->member, start, len);
#define PASS_FIELD_ONLY(member)
#define PASS_TEXT(kind, member, pub) PASS_##kind(member)
    // The list calls PASS_TEXT for each text member, and the kind pasted onto PASS_ picks one of
    // the three actions. A new text of the record thus joins this pass by being entered in the
    // list.
    JOB_RECORD_TEXTS(PASS_TEXT)
#undef PASS_TEXT
#undef PASS_FIELD_ONLY
#undef PASS_REPLACEABLE
#undef PASS_IN_PLACE
    // Lists taken by value: stored through, their members would be loaded
    // again for every text.
    auto releaseList = [&release](char **list, int count) {
        for (int i = 0; list != NULL && i < count; i++)
            release(&list[i]);
    };
    releaseList(r->ver15Texts, r->ver15NumTexts);
    // The blocks and arrays stay for the next decode to fill; just their texts are dropped. The
    // same goes for the lists that follow.
    for (int i = 0; r->extMsg != NULL && i < r->numExtMsg; i++) {
        if (r->extMsg[i] != NULL) {
            release(&r->extMsg[i]->desc);
            release(&r->extMsg[i]->userName);
        }
    }
    for (int i = 0; r->reserveItems != NULL && i < r->numReserveItems; i++)
        release(&r->reserveItems[i].rsrcName);
    for (int i = 0; r->networkAlloc != NULL && i < r->numNetworkAlloc; i++)
        release(&r->networkAlloc[i].networkID);
    if (r->estResults != NULL)
        release(&r->estResults->estJobAlloc);
    if (struct gkInfo *gk = r->gkinfo) {
        release(&gk->reqId);
        releaseList(gk->vmHosts, gk->numVmHosts);
        releaseList(gk->otherHosts, gk->numOtherHosts);
    }
    // A promise to the fast decode that the texts it writes through codeText are null. A new text
    // member outside JOB_RECORD_TEXTS must be added to this pass, or a copy it holds will be
    // written over and lost.
    rd->jobMarks.cleared = true;
    // The host lists' own names (copies the conversion put in among them
    // too) go back to the pool.
    auto releaseNames = [start, len](char **list, int count) {
        for (int i = 0; list != NULL && i < count; i++) {
            char *name = list[i];
            // Outside the message means a buffer of the name's own, which the pool takes back; a
            // borrowed name is just nulled. The arrays and their counts stay, so that the next
            // decode can use them again.
            if (name != NULL && (uintptr_t)name - start >= len)
                giveBackHostBuf_(name);
            list[i] = NULL;
        }
    };
    releaseNames(r->toHosts, r->numToHosts);
    releaseNames(r->ver21Hosts, r->ver21NumHosts);
    releaseNames(r->ver30Hosts, r->ver30NumHosts);
    releaseNames(r->allocslot, r->nallocslot);
    dropSubmitTexts_(&rd->submit, &rd->msg, &rd->submitMarks);
}

// Flattened as xdr_jobInfoReply is.
__attribute__((flatten)) bool_t readJobInPlace_(struct jobReader_ *rd, char *body, u_int len, ZORHeader *hdr)
{
    // The reader must be wired up beforehand: the job's submission is the one inside the reader,
    // and the user name buffer exists. The body is written into and pointed to by the record, so
    // it must outlive the use of the record.
    assert(rd->job.jobBill == &rd->submit && rd->job.userName != NULL && body != NULL);
    // Has to run before rd->msg is set to the new message, because the old bounds are what tells
    // borrowed texts from heap texts.
    dropReplyTexts(rd);
    rd->msg = {body, len, NULL};
    // Taken and reset in one go: the promise holds for this decode alone, and a record filled
    // again is no longer cleared.
    const bool cleared = rd->jobMarks.cleared;
    rd->jobMarks.cleared = false;
    // Until the decode defaults a text to one of the record's own.
    rd->jobMarks.borrowedOnly = true;
    XDR xdrs;
    xdrmem_create(&xdrs, body, len, XDR_DECODE);
    bool_t ok;
    // Both conditions are needed: the cleared position skips releasing, and the fixed version
    // settles the gates. Records of other versions go through the general form with its checks at
    // run time.
    if (cleared && hdr->version == REPLY_V_EXT) {
        // The common record: of the current version over texts the pass
        // released, each written with nothing to release.
        clearedMemIn_ m{xdrMemIn(&xdrs, &rd->msg)};
        ok = codeReply<clearedMemIn_, REPLY_V_EXT>(m, &rd->job, hdr, rd);
        // Writes the copied position back to the stream, after a failed decode as well.
        xdrMemSync_(m);
    } else {
        xdrMemIn_ m = xdrMemIn(&xdrs, &rd->msg);
        ok = codeReply(m, &rd->job, hdr, rd);
        xdrMemSync_(m);
    }
    xdr_destroy(&xdrs);
    // A record that failed half way may hold a mixture of texts, so the next pass must look at
    // each one by itself.
    if (!ok)
        rd->jobMarks.borrowedOnly = false;
    assert(jobReaderBorrowsOnly_(rd));
    return ok;
}

// Backs the assertion after a decode: with the mark set, each text that the pass would simply null
// has to be null or lie in the message. A heap text found here would leak at the next record. With
// the mark off there is nothing to prove.
bool jobReaderBorrowsOnly_(const struct jobReader_ *rd)
{
    if (!rd->jobMarks.borrowedOnly)
        return true;
    const struct jobInfoReply *r = &rd->job;
    auto lent = [rd](const char *s) { return s == NULL || xdrInKept_(&rd->msg, s); };
// Expands to a further && term after the true below. Replaceable and field-only texts add no term,
// since the pass does not treat them as borrowed.
#define LENT_IN_PLACE(member) &&lent(r->member)
#define LENT_REPLACEABLE(member)
#define LENT_FIELD_ONLY(member)
#define LENT_TEXT(kind, member, pub) LENT_##kind(member)
    bool ok = true JOB_RECORD_TEXTS(LENT_TEXT);
#undef LENT_TEXT
#undef LENT_FIELD_ONLY
#undef LENT_REPLACEABLE
#undef LENT_IN_PLACE
    // The lists' texts, which the pass clears alike.
    for (int i = 0; r->ver15Texts != NULL && i < r->ver15NumTexts; i++)
        ok = ok && lent(r->ver15Texts[i]);
    for (int i = 0; r->extMsg != NULL && i < r->numExtMsg; i++)
        ok = ok && (r->extMsg[i] == NULL || (lent(r->extMsg[i]->desc) && lent(r->extMsg[i]->userName)));
    for (int i = 0; r->reserveItems != NULL && i < r->numReserveItems; i++)
        ok = ok && lent(r->reserveItems[i].rsrcName);
    for (int i = 0; r->networkAlloc != NULL && i < r->numNetworkAlloc; i++)
        ok = ok && lent(r->networkAlloc[i].networkID);
    if (r->estResults != NULL)
        ok = ok && lent(r->estResults->estJobAlloc);
    if (const struct gkInfo *gk = r->gkinfo) {
        ok = ok && lent(gk->reqId);
        for (int i = 0; gk->vmHosts != NULL && i < gk->numVmHosts; i++)
            ok = ok && lent(gk->vmHosts[i]);
        for (int i = 0; gk->otherHosts != NULL && i < gk->numOtherHosts; i++)
            ok = ok && lent(gk->otherHosts[i]);
    }
    return ok;
}

void releaseJobReader_(struct jobReader_ *rd)
{
    // First of all, while the message's bounds are still known: freeJobInfoReply below frees each
    // text it finds, and one inside the message is not a block of its own.
    dropReplyTexts(rd);
    // The submission lies inside the reader, and the reason codes and thresholds belong to
    // rd->arrays. They are taken out of the record so that freeJobInfoReply does not free them;
    // the lines below release them with their owner.
    rd->job.jobBill = NULL;
    rd->job.reasonTb = NULL;
    rd->job.loadSched = rd->job.loadStop = NULL;
    freeReplyArrays(rd->arrays);
    freeJobInfoReply(&rd->job);
    freeSubmitReqMembers_(&rd->submit);
    struct submitReq *b = &rd->submit;
    for (char **buf : {&b->fromHost, &b->jobFile, &b->inFile, &b->outFile, &b->errFile, &b->inFileSpool,
                       &b->commandSpool, &b->chkpntDir, &b->hostSpec, &b->cwd, &b->subHomeDir}) {
        free(*buf);
        *buf = NULL;
    }
    // The arrays set aside by holdHostList belong to no record at this point, so the reader has to
    // give them up itself.
    for (struct heldArray_ &held : rd->held)
        dropHeldHostArray_(&held);
    // The message body goes last, when no pointer into it is needed any more; clearing the reader
    // then leaves it ready for a new start.
    free(rd->keptBody);
    *rd = {};
}

// Frees what the record holds and hands the record itself back, so a caller can free it or use it
// again. Each text is freed as a heap block here, so a record decoded in place has to go through
// dropReplyTexts first, as releaseJobReader_ does.
struct jobInfoReply *freeJobInfoReply(struct jobInfoReply *r)
{
    if (r == NULL)
        return NULL;
    // The release functions below expect a header. The record does not keep the one it came with,
    // so a zeroed one of version REPLY_V_EXT stands in.
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = REPLY_V_EXT;
    // The thresholds and reason codes of a decoded record are the codec's.
    if (r->reasonTb != codecArrays.reasons)
        free(r->reasonTb);
    r->reasonTb = NULL;
    r->numReasons = 0;
    releaseTexts(&r->toHosts, &r->numToHosts);
    if (r->loadSched != codecArrays.loadSched)
        free(r->loadSched);
    if (r->loadStop != codecArrays.loadStop)
        free(r->loadStop);
    r->loadSched = r->loadStop = NULL;
    r->nIdx = 0;
    free(r->userName);
    r->userName = NULL;
#define FREE_TEXT(kind, member, pub) xdrReleaseText_(NULL, &r->member);
    JOB_RECORD_TEXTS(FREE_TEXT)
#undef FREE_TEXT
    freeDecodedSubmitReq_(r->jobBill, &hdr);
    // freeDecodedSubmitReq_ has released the submission, so the pointer is dropped.
    r->jobBill = NULL;
    freeRusageLists(&r->runRusage, &hdr);
    freeRusageKvps(&r->runRusage, &hdr);
    freeExtMsgs_(r);
    releaseTexts(&r->ver15Texts, &r->ver15NumTexts);
    freeReserveItems(r);
    releaseTexts(&r->ver21Hosts, &r->ver21NumHosts);
    freeNetworkAllocs(r);
    releaseTexts(&r->ver30Hosts, &r->ver30NumHosts);
    releaseTexts(&r->allocslot, &r->nallocslot);
    // Members a decode attaches besides those above.
    freeHostRusages(r);
    freeGkInfoOf_(r);
    freeHostAffinities(r);
    freePendingReasons_(r);
    freeEstResults(&r->estResults);
    freeExtJobBlock_(&r->extJobInfoEnt);
    return r;
}

// An estimate made before encoding, from which a buffer can be sized. It must grow with each field
// added to codeReply. The sum is kept in 64 bits and cut to INT_MAX at the end; a null record
// needs 0.
int jobInfoReplyXdrBufLen(const struct jobInfoReply *r)
{
    if (r == NULL)
        return 0;
    auto str = [](const char *s) { return (int64_t)xdrsize_str_(s); };
    // A host takes 260 bytes, a length word and a 255-character name padded to 256; a load index
    // takes two floats, a reason one word. With 10 reasons, 2 hosts and 11 indexes the sum starts
    // at 656 + 40 + 520 + 88 + 44 = 1348.
    int64_t size = 656 + 4 * (int64_t)r->numReasons + 260 * (int64_t)r->numToHosts + 8 * (int64_t)r->nIdx + 44;
    size += xdrsize_jRusage2(&r->runRusage);
    if (r->jobBill != NULL)
        size += xdrSubReqSize(r->jobBill) + xdrsize_afsTokens(&r->jobBill->afsTokens);
    for (int i = 0; r->extMsg != NULL && i < r->numExtMsg; i++)
        if (r->extMsg[i] != NULL)
            size += 40 + str(r->extMsg[i]->userName) + str(r->extMsg[i]->desc);
    size += 4;
    for (int i = 0; r->ver15Texts != NULL && i < r->ver15NumTexts; i++)
        size += str(r->ver15Texts[i]);
    for (int i = 0; r->reserveItems != NULL && i < r->numReserveItems; i++)
        size += str(r->reserveItems[i].rsrcName) + 4 * (int64_t)r->reserveItems[i].numValues + 8;
    size += 260 * (int64_t)r->ver21NumHosts + 4;
    for (int i = 0; r->hRusage != NULL && i < r->numHRusage; i++) {
        const struct hostRusage *h = &r->hRusage[i];
        // The length is rounded down to a multiple of 4 and 8 is added, which covers the length
        // word and the padding: a name of 6 characters gives 4 + 8 = 12, exactly its word and 8
        // padded bytes. A null name counts as empty.
        size += 40 + (int64_t)((h->name ? strlen(h->name) : 0) & ~(size_t)3) + 8 + xdrsize_PKVPs(h->extInfo);
    }
    size += xdrsize_gkInfo(r->gkinfo);
    size += 4;
    for (int i = 0; r->networkAlloc != NULL && i < r->numNetworkAlloc; i++)
        size += str(r->networkAlloc[i].networkID) + 8;
    size += 4;
    for (int i = 0; r->hostAffinity != NULL && i < r->numHostAffinity; i++) {
        const struct hostAffinityAlloc *ha = &r->hostAffinity[i];
        size += str(ha->host) + 4;
        for (int t = 0; ha->tasks != NULL && t < ha->numTasks; t++)
            size += str(ha->tasks[t].ids) + 24;
        size += 4 * (int64_t)ha->numTasks;
    }
    size += 4 * (int64_t)r->numHostAffinity;
    size += 4 + 260 * (int64_t)r->ver30NumHosts + 260 * (int64_t)r->nallocslot;
    // The same gate as in the encoder: a job that shares another's reasons sends neither the count
    // nor a block. Otherwise the count is there even when no block follows.
    if (r->firstJobId == 0) {
        size += 4;
        if (r->pendingReasonInfo != NULL && r->numPendingReasonInfo > 0)
            size += xdrsize_pendingReasonInfo(&r->pendingReasonInfo[0]);
    }
    size += xdrsize_jruKVP((KVPair *)&r->runRusage.kvps);
    // The texts the classic codec sends.
#define SIZE_IN_PLACE(member) size += str(r->member);
// Counted like the texts decoded in place, since the difference between the two kinds matters to a
// decoder and not to the wire; field-only texts add nothing.
#define SIZE_REPLACEABLE(member) size += str(r->member);
#define SIZE_FIELD_ONLY(member)
#define SIZE_TEXT(kind, member, pub) SIZE_##kind(member)
    JOB_RECORD_TEXTS(SIZE_TEXT)
#undef SIZE_TEXT
#undef SIZE_FIELD_ONLY
#undef SIZE_REPLACEABLE
#undef SIZE_IN_PLACE
    size += xdrsize_complex((void *)&r->extJobInfoEnt, __structinfo_extJobInfoEnt);
    return size > INT_MAX ? INT_MAX : (int)size;
}
