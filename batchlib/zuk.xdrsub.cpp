// The submission request codec and its neighbours. Fields added release
// by release are gated on the header version: some are coded by both
// sides only from a version on, others always written and read only from
// that version, older peers getting fixed defaults. Texts too long for
// their inline field travel again in the record's id/string set.
#include "zuk.xdrsub.h"
#include "lib.misc.h"
#include "zuk.util.h"

#include <errno.h>
#include <inttypes.h>
#include <stddef.h>
#include <stdio.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>

int kvdClientHdrVersion = -1;
int caller_is_daemon = 0;

static const char fnSubmitReq[] = "xdr_submitReq";

// Version gates of the submission record.
enum {
    V_MAIL = 3,
    V_DULM = 4,
    V_TIMEEVENT = 5,
    V_SPOOL = 8,
    V_RSV = 11,
    V_JOBGROUP = 13,
    V_LICENSE = 14,
    V_JOBFILE = 17,
    V_ABSPRIO = 18,
    V_POSTEXEC = 19,
    V_REQUEUE = 20,
    V_HOMEDIR_FIRST = 21,
    V_NOTIFY = 21,
    V_SETEXTRA = 23,
    V_OPTIONS4 = 25,
    V_CLUSTERS = 26,
    V_NETWORK = 27,
    V_ALLOC = 30,
    V_EXT_BLOCK = 34,
};

#define FIXED_INLINE_MAX (SUBREQ_BUF_LEN - 1)

// Set ids that decoding keeps in the extension list under the same id.
static const struct subIdRange_ extIdRanges[] = {
    {1007, 1008}, {1010, 1010}, {1012, 1013}, {1015, 1017}, {1021, 1021}, {1028, 1028}, {1030, 1033},
    {1036, 1038}, {1040, 1040}, {1042, 1052}, {1058, 1060}, {1063, 1063}, {1069, 1073}, {1076, 1076},
    {1078, 1085}, {1088, 1092}, {1097, 1097}, {1101, 1103}, {1105, 1106},
};

static const int memberIds[] = {
    SUBREQ_ID_INFILE,       SUBREQ_ID_OUTFILE,       SUBREQ_ID_ERRFILE,   SUBREQ_ID_CWD,        XFILE_SUBFN_ID,
    XFILE_EXECFN_ID,        SUBREQ_ID_COMMAND,       SUBREQ_ID_JOBNAME,   SUBREQ_ID_INFILE_SPOOL,
    SUBREQ_ID_COMMAND_SPOOL, SUBREQ_ID_CHKPNTDIR,    SUBREQ_ID_USERGROUP, SUBREQ_ID_JOB_DESCRIPTION,
    SUBREQ_ID_RLIMITS64,    SUBREQ_ID_PROJECT,
};

static const struct subSetForm_ submitSetForm = {memberIds, sizeof memberIds / sizeof memberIds[0], extIdRanges,
                                                 sizeof extIdRanges / sizeof extIdRanges[0]};

static bool_t formTakes(const struct subSetForm_ *form, int id, bool_t *ext)
{
    *ext = FALSE;
    for (size_t i = 0; i < form->numMembers; i++)
        if (form->members[i] == id)
            return TRUE;
    for (size_t i = 0; i < form->numExt; i++)
        if (id >= form->ext[i].first && id <= form->ext[i].last)
            return *ext = TRUE;
    return FALSE;
}

static void freeXfiles(struct submitReq *r)
{
    for (int i = 0; r->xf != NULL && i < r->nxf; i++) {
        free(r->xf[i].subFn);
        free(r->xf[i].execFn);
    }
    free(r->xf);
    r->xf = NULL;
    r->nxf = 0;
}

void freeStinFiles_(struct stinFile **files, int *count)
{
    for (int i = 0; *files != NULL && i < *count; i++) {
        free((*files)[i].host);
        free((*files)[i].name);
        free((*files)[i].hash);
    }
    free(*files);
    *files = NULL;
    *count = 0;
}

// Decode and free prologue: every heap member the record owns, except the
// transfer files, the ticket bytes and the excluded user groups, which
// the record's owner releases. In the order a decode reads them, each as
// (name, member). The codec names each text through this list
// (SUBMIT_TEXT), and the pass before a decode in place and the release
// walk it: a text member the codec decodes is in them.
#define SUBMIT_TEXTS(X)                                                                                              \
    X(queue, queue) X(resReq, resReq) X(dependCond, dependCond) X(jobName, jobName) X(command, command)             \
    X(preExecCmd, preExecCmd) X(mailUser, mailUser) X(projectName, projectName) X(loginShell, loginShell)           \
    X(schedHostType, schedHostType) X(timeEvent, timeEvent) X(userGroup, userGroup) X(exceptList, exceptList)       \
    X(rsvId, rsvId) X(jobGroup, jobGroup) X(sla, sla) X(extsched, extsched) X(warningAction, warningAction)         \
    X(licenseProject, licenseProject) X(jobFileData, jobFileData.data) X(app, app)                                  \
    X(jobDescription, jobDescription) X(absPriority, absPriority) X(postExecCmd, postExecCmd)                       \
    X(requeueEValues, requeueEValues) X(notifyCmd, notifyCmd) X(flow_id, flow_id) X(subcwd, subcwd)                 \
    X(outdir, outdir) X(gdTmpls, gdTmpls) X(gdVmActions, gdVmActions) X(protocols, network.protocols)               \
    X(allocHostfilePath, allocHostfilePath) X(dataGrp, dataGrp)
#define LISTED_TEXT(name, member) SUBMIT_TEXT_##name,
enum submitText_ { SUBMIT_TEXTS(LISTED_TEXT) SUBREQ_NUM_STRINGS };
#undef LISTED_TEXT
// The member of record r, which must be listed above.
#define SUBMIT_TEXT(r, name, member) ((void)SUBMIT_TEXT_##name, &(r)->member)

#define TEXT_OFFSET(name, member) offsetof(struct submitReq, member),
static constexpr size_t submitStringOffsets[SUBREQ_NUM_STRINGS] = {SUBMIT_TEXTS(TEXT_OFFSET)};
#undef TEXT_OFFSET

// The one text a decode in place never leaves in the message.
static constexpr int jobDescriptionIndex = SUBMIT_TEXT_jobDescription;

static char **submitString(struct submitReq *r, int i)
{
    return (char **)((char *)r + submitStringOffsets[i]);
}

static void submitStringMembers(struct submitReq *r, char **out[SUBREQ_NUM_STRINGS])
{
    for (int i = 0; i < SUBREQ_NUM_STRINGS; i++)
        out[i] = submitString(r, i);
}

// The string buffers a record held before a decode: each member's old
// buffer takes its new text when large enough, so that decoding job after
// job into one record does not free and allocate every string again.
// Members that the decode does not read again are released at its end.
// A decode in place keeps only the buffer of the one text that never
// travels inline, the job description: the others stay in the message.
// A record decoded so has had its texts in a kept message passed over
// before (dropSubmitTexts_): what the members hold is their own.
struct SpareStrings {
    char **member[SUBREQ_NUM_STRINGS];
    char *buffer[SUBREQ_NUM_STRINGS];
    int count = 0;   // members kept
    int next = 0;    // where the search starts: members come in list order

    void keep(struct submitReq *r)
    {
        submitStringMembers(r, member);
        count = SUBREQ_NUM_STRINGS;
        for (int i = 0; i < count; i++) {
            buffer[i] = *member[i];
            *member[i] = NULL;
        }
    }
    void keepOne(char **m)
    {
        member[0] = m;
        buffer[0] = *m;
        *m = NULL;
        count = 1;
    }
    char *take(char **m)
    {
        if (count == 1) {   // a decode in place
            char *b = member[0] == m ? buffer[0] : NULL;
            if (b != NULL)
                buffer[0] = NULL;
            return b;
        }
        for (int k = 0; k < count; k++) {
            int i = (next + k) % count;
            if (member[i] == m) {
                char *b = buffer[i];
                buffer[i] = NULL;
                next = i + 1;
                return b;
            }
        }
        return NULL;
    }
    void release()
    {
        for (int i = 0; i < count; i++) {
            free(buffer[i]);
            buffer[i] = NULL;
        }
    }
};

// The pass below for a record whose last decode was not in place whole:
// its texts in the message forgotten, its own but the job description freed.
// noinline: one of seven functions of the listing kept out of line (what
// that buys: cutForceRunMark_, zuk.jobconv.cpp).
__attribute__((noinline)) static void dropMixedTexts(struct submitReq *r, uintptr_t start, size_t len)
{
    for (int i = 0; i < SUBREQ_NUM_STRINGS; i++) {
        char **s = submitString(r, i);
        if (*s == NULL || (i == jobDescriptionIndex && (uintptr_t)*s - start >= len))
            continue;
        if ((uintptr_t)*s - start >= len)
            free(*s);
        *s = NULL;
    }
}

void dropSubmitTexts_(struct submitReq *r, const xdrKeptMsg_ *kept, struct inPlaceMarks_ *marks)
{
    // The bounds held apart, which the stores below could otherwise change
    // for the compiler; a null text lies outside them.
    const uintptr_t start = (uintptr_t)kept->start;
    const size_t len = kept->len;
    if (!marks->borrowedOnly) {
        dropMixedTexts(r, start, len);
        marks->cleared = true;
        return;
    }
    marks->borrowedOnly = false;
#define CLEAR_TEXT(name, member) if (SUBMIT_TEXT_##name != jobDescriptionIndex) r->member = NULL;
    SUBMIT_TEXTS(CLEAR_TEXT)
#undef CLEAR_TEXT
    // The job description's own buffer stays for the next decode's text.
    if ((uintptr_t)r->jobDescription - start < len)
        r->jobDescription = NULL;
    marks->cleared = true;
}

static void releaseTexts(struct submitReq *r, const xdrKeptMsg_ *kept)
{
    for (int i = 0; i < SUBREQ_NUM_STRINGS; i++)
        xdrReleaseText_(kept, submitString(r, i));
}

// Every text but the job description, which a decode in place keeps as the
// buffer of its own text.
static void releaseTextsButDescription(struct submitReq *r, const xdrKeptMsg_ *kept)
{
    for (int i = 0; i < SUBREQ_NUM_STRINGS; i++)
        if (i != jobDescriptionIndex)
            xdrReleaseText_(kept, submitString(r, i));
}

// The lists of releaseMembers. Most are empty in a job's record: the empty
// ones cost no call.
static void releaseLists(struct submitReq *r)
{
    if (r->requeue.exitValues != NULL) {
        free(r->requeue.exitValues);
        r->requeue.exitValues = NULL;
    }
    if (r->submitExt != NULL)
        freeSubmitExt(&r->submitExt);
    if (r->askedHosts != NULL)
        freeStringsCounted_(&r->askedHosts, &r->numAskedHosts);
    r->numAskedHosts = 0;
    if (r->askedClusters != NULL)
        freeStringsCounted_(&r->askedClusters, &r->numAskedClusters);
    r->numAskedClusters = 0;
    if (r->allocHosts != NULL)
        freeAllocHostInfo(&r->allocHosts);
    if (r->stinFile != NULL)
        freeStinFiles_(&r->stinFile, &r->nStinFile);
    r->nStinFile = 0;
    if (r->afsTokens.tokens != NULL)
        freeAFSTokens_(&r->afsTokens);
    r->afsTokens.ntokens = 0;
}

static void releaseMembers(struct submitReq *r)
{
    // Most members of a record from the field-keyed query were never set.
    releaseTexts(r, NULL);
    releaseLists(r);
}

static inline bool_t codeString(XDR *xdrs, char **s, SpareStrings *spare = NULL)
{
    if (spare != NULL && xdrs->x_op == XDR_DECODE)
        return xdr_var_stringInto_(xdrs, s, spare->take(s));
    return xdr_var_string(xdrs, s);
}

// A text decoded into the caller's buffer; at most 255 characters inline.
bool_t subFixed_(XDR *xdrs, char *buf)
{
    if (buf == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        return xdr_fixed_stringIn_(xdrs, buf, FIXED_INLINE_MAX);
    char *p = buf;
    return xdr_string(xdrs, &p, FIXED_INLINE_MAX);
}

// A fixed string with a long form: an encoder sends a text of 256
// characters or more as "" and puts it into the set under id.
bool_t subFixedLong_(XDR *xdrs, char *buf, struct id_VarStringSet *set, int id)
{
    if (xdrs->x_op != XDR_ENCODE)
        return subFixed_(xdrs, buf);
    char *p = buf;
    return xdr_longer_string(xdrs, &p, set, id);
}

// A heap string with a long form.
bool_t subStringLong_(XDR *xdrs, char **s, struct id_VarStringSet *set, int id, int limit,
                             SpareStrings *spare)
{
    if (xdrs->x_op != XDR_ENCODE)
        return codeString(xdrs, s, spare);
    return xdr_longer_stringNew(xdrs, s, set, id, limit);
}

// Strings of an array: a count that fits the stream, then count strings.
bool_t subStringArray_(XDR *xdrs, int *count, char ***array, bool_t logAlloc)
{
    if (!xdrInt_(xdrs, count)) {
        zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "xdr_int");
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        *array = NULL;
        if (*count == 0)
            return TRUE;
        if (!countFits_(xdrs, *count, 4)) {
            *count = 0;
            zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "xdr_int");
            return FALSE;
        }
        if (*count > 0 && (*array = (char **)calloc((size_t)*count, sizeof(char *))) == NULL) {
            *count = 0;
            if (logAlloc)
                zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "calloc");
            return FALSE;
        }
    } else if (*count > 0 && *array == NULL) {
        return FALSE;
    }
    for (int i = 0; i < *count; i++)
        if (!xdr_var_string(xdrs, &(*array)[i]))
            return FALSE;
    return TRUE;
}

// len as an int and then len bytes with no length word of their own.
bool_t subLenOpaque_(XDR *xdrs, struct lenData *ld, int extra, bool_t coded)
{
    if (xdrs->x_op == XDR_DECODE) {
        ld->data = NULL;
        if (!coded)
            ld->len = 0;
    }
    if (!coded)
        return TRUE;
    if (!xdrInt_(xdrs, &ld->len))
        return FALSE;
    if (ld->len == 0)
        return TRUE;
    if (ld->len < 0) {
        if (xdrs->x_op == XDR_DECODE)
            ld->len = 0;
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // A refused length is not left behind for the data that never came.
        if ((u_int)ld->len > xdrBytesLeft_(xdrs) ||
            (ld->data = (char *)calloc((size_t)ld->len + (size_t)extra, 1)) == NULL) {
            ld->len = 0;
            return FALSE;
        }
    } else if (ld->data == NULL) {
        return FALSE;
    }
    if (xdr_opaque(xdrs, ld->data, (u_int)ld->len))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        free(ld->data);
        ld->data = NULL;
        ld->len = 0;
    }
    return FALSE;
}

static bool_t xfileElem(XDR *xdrs, void *xf, ZORHeader *hdr, void *ctx)
{
    return xdr_xFile(xdrs, (struct xFile *)xf, hdr, ctx);
}

static bool_t allocHostElem(XDR *xdrs, void *list, ZORHeader *hdr)
{
    return xdr_allocHostInfo(xdrs, (struct allocHostInfo **)list, hdr);
}

static bool_t stinElem(XDR *xdrs, void *f, ZORHeader *hdr)
{
    return xdr_stinfile_(xdrs, (struct stinFile *)f, hdr);
}

bool_t subEmptyBuffers_(struct submitReq *r)
{
    for (char *b : {r->fromHost, r->jobFile, r->inFile, r->outFile, r->errFile, r->inFileSpool, r->commandSpool,
                    r->chkpntDir, r->hostSpec, r->cwd, r->subHomeDir}) {
        if (b == NULL)
            return FALSE;
        b[0] = '\0';
    }
    return TRUE;
}

bool_t subXfiles_(XDR *xdrs, struct submitReq *r, ZORHeader *hdr, struct id_VarStringSet *set)
{
    const bool_t dec = xdrs->x_op == XDR_DECODE;
    if (!xdrInt_(xdrs, &r->nxf))
        return FALSE;
    if (dec && r->nxf == 0) {
        r->xf = NULL;
        return TRUE;
    }
    // A framed transfer file is at least a length, two names and an int.
    if (dec && (!countFits_(xdrs, r->nxf, 16) || !allocItems_(xdrs, &r->xf, r->nxf))) {
        r->xf = NULL;
        r->nxf = 0;
        return FALSE;
    }
    if (!dec && r->nxf > 0 && r->xf == NULL)
        return FALSE;
    for (int i = 0; i < r->nxf; i++) {
        struct xFileCtx ctx = {i, set};
        if (!xdr_arrayElement(xdrs, &r->xf[i], hdr, xfileElem, &ctx)) {
            if (dec) {
                r->nxf = i + 1;   // the failed one may hold a name already
                freeXfiles(r);
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t subStinFiles_(XDR *xdrs, struct submitReq *r, ZORHeader *hdr)
{
    const bool_t dec = xdrs->x_op == XDR_DECODE;
    if (!xdrInt_(xdrs, &r->nStinFile))
        return FALSE;
    if (dec && r->nStinFile == 0) {
        r->stinFile = NULL;
        return TRUE;
    }
    // A framed stage-in file is at least 32 bytes.
    if (dec && !countFits_(xdrs, r->nStinFile, 32)) {
        r->stinFile = NULL;
        r->nStinFile = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, &r->stinFile, r->nStinFile)) {
        r->nStinFile = 0;
        zukerrno = ZUKE_NO_MEM;
        return FALSE;
    }
    if (!dec && r->nStinFile > 0 && r->stinFile == NULL)
        return FALSE;
    for (int i = 0; i < r->nStinFile; i++) {
        if (!xdr_arrayElement(xdrs, &r->stinFile[i], hdr, stinElem)) {
            if (dec) {
                r->nStinFile = i + 1;   // the failed one may hold strings already
                freeStinFiles_(&r->stinFile, &r->nStinFile);
            }
            return FALSE;
        }
    }
    return TRUE;
}

bool_t subSetDefault_(char **member, const char *value)
{
    *member = strdup(value);
    return *member != NULL;
}

// A set entry takes the place of a buffer member. Its allocation keeps at
// least the buffer's size, so that a later decode into the same record can
// write a full inline string into it.
static bool_t takeIntoBuffer(char **member, char **entry)
{
    size_t len = strlen(*entry) + 1;
    if (len < SUBREQ_BUF_LEN) {
        char *grown = (char *)realloc(*entry, SUBREQ_BUF_LEN);
        if (grown == NULL)
            return FALSE;
        *entry = grown;
    }
    free(*member);
    *member = *entry;
    *entry = NULL;
    return TRUE;
}

static void takeString(char **member, char **entry, const xdrKeptMsg_ *kept)
{
    xdrReleaseText_(kept, member);
    *member = *entry;
    *entry = NULL;
}

static void parseLimits64(struct submitReq *r, const char *text)
{
    const char *p = text;
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
        char *end;
        errno = 0;
        long long v = strtoll(p, &end, 10);
        if (end == p || errno != 0)
            break;
        r->rLimits64[i] = (int64_t)v;
        p = end;
    }
}

bool_t subDispatchSet_(struct submitReq *r, struct id_VarStringSet *set, const struct subSetForm_ *form,
                       const xdrKeptMsg_ *kept)
{
    for (int i = 0; i < set->num; i++) {
        struct id_VarString *e = &set->entries[i];
        bool_t ext;
        if (e->str == NULL || !formTakes(form, e->id, &ext))
            continue;
        if (ext) {
            add_pair2submit_ext(&r->submitExt, e->id, e->str);
            continue;
        }
        switch (e->id) {
        case SUBREQ_ID_INFILE:
            if (!takeIntoBuffer(&r->inFile, &e->str))
                return FALSE;
            break;
        case SUBREQ_ID_OUTFILE:
            if (!takeIntoBuffer(&r->outFile, &e->str))
                return FALSE;
            break;
        case SUBREQ_ID_ERRFILE:
            if (!takeIntoBuffer(&r->errFile, &e->str))
                return FALSE;
            break;
        case SUBREQ_ID_CWD:
            if (!takeIntoBuffer(&r->cwd, &e->str))
                return FALSE;
            break;
        case SUBREQ_ID_INFILE_SPOOL:
            if (!takeIntoBuffer(&r->inFileSpool, &e->str))
                return FALSE;
            break;
        case SUBREQ_ID_COMMAND_SPOOL:
            if (!takeIntoBuffer(&r->commandSpool, &e->str))
                return FALSE;
            break;
        case XFILE_SUBFN_ID:
        case XFILE_EXECFN_ID: {
            char *end;
            long index = strtol(e->str, &end, 10);
            if (end == e->str || *end != ' ' || index < 0 || index >= r->nxf || r->xf == NULL)
                break;
            char *copy = strdup(end + 1);
            if (copy == NULL)
                return FALSE;
            char **name = e->id == XFILE_SUBFN_ID ? &r->xf[index].subFn : &r->xf[index].execFn;
            free(*name);
            *name = copy;
            break;
        }
        case SUBREQ_ID_COMMAND:
            takeString(&r->command, &e->str, kept);
            break;
        case SUBREQ_ID_JOBNAME:
            takeString(&r->jobName, &e->str, kept);
            break;
        case SUBREQ_ID_PREEXEC:
            takeString(&r->preExecCmd, &e->str, kept);
            break;
        case SUBREQ_ID_POSTEXEC:
            takeString(&r->postExecCmd, &e->str, kept);
            break;
        case SUBREQ_ID_CHKPNTDIR:
            if (r->chkpntDir != NULL)
                snprintf(r->chkpntDir, SUBREQ_CHKPNTDIR_LEN, "%s", e->str);
            break;
        case SUBREQ_ID_USERGROUP:
            takeString(&r->userGroup, &e->str, kept);
            break;
        case SUBREQ_ID_JOB_DESCRIPTION:
            takeString(&r->jobDescription, &e->str, kept);
            break;
        case SUBREQ_ID_RLIMITS64:
            parseLimits64(r, e->str);
            break;
        case SUBREQ_ID_PROJECT: {
            char *copy = strdup(e->str);
            if (copy == NULL)
                return FALSE;
            add_pair2submit_ext(&r->submitExt, e->id, e->str);
            xdrReleaseText_(kept, &r->projectName);
            r->projectName = copy;
            break;
        }
        }
    }
    freeId_VarStringSet(set);
    return TRUE;
}

bool_t subAddSetEntries_(struct submitReq *r, struct id_VarStringSet *set)
{
    if (r->jobDescription != NULL && !add_VarStringSet(set, SUBREQ_ID_JOB_DESCRIPTION, r->jobDescription)) {
        zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "add_VarStringSet");
        return FALSE;
    }
    char text[ZUK_RLIM_NLIMITS * 22 + 1];
    size_t used = 0;
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        used += (size_t)snprintf(text + used, sizeof text - used, "%" PRId64 " ", r->rLimits64[i]);
    if (!add_VarStringSet(set, SUBREQ_ID_RLIMITS64, text)) {
        zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "add_VarStringSet");
        return FALSE;
    }
    for (int i = 0; r->submitExt != NULL && i < r->submitExt->count; i++) {
        const char *value = r->submitExt->values[i] ? r->submitExt->values[i] : "";
        if (!add_VarStringSet(set, r->submitExt->ids[i], value)) {
            zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "add_VarStringSet");
            return FALSE;
        }
    }
    return TRUE;
}

// A daemon sends the 64-bit limits that fit 32 bits in the 32-bit list too.
static void refreshDaemonLimits(struct submitReq *r)
{
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        if (r->rLimits64[i] <= INT32_MAX)
            r->rLimits[i] = (int)(uint32_t)(uint64_t)r->rLimits64[i];
}

// A limit list of another length than the encoder's, its count read.
static bool_t limitsIn(XDR *xdrs, struct submitReq *r, int count, bool_t refuseNegative)
{
    if (count < 0) {
        if (refuseNegative)
            return FALSE;
        count = 0;
    }
    if (!countFits_(xdrs, count, 4))
        return FALSE;
    for (int i = 0; i < count; i++) {
        int v;
        if (!xdrInt_(xdrs, &v))
            return FALSE;
        if (i < ZUK_RLIM_NLIMITS)
            r->rLimits[i] = v;
    }
    for (int i = count; i < ZUK_RLIM_NLIMITS; i++)
        r->rLimits[i] = -1;
    return TRUE;
}

// Decoding takes a full limit list and the seven words after it, as every
// encoder sends them, in one run where the stream allows.
template <typename S> static bool_t limitsTimesIn(S &xdrs, struct submitReq *r, bool_t refuseNegative)
{
    enum { TIME_WORDS = 7 };
    int count;
    int words[ZUK_RLIM_NLIMITS + TIME_WORDS];
    int *times = words + ZUK_RLIM_NLIMITS;
    if (!xdrInt_(xdrs, &count))
        return FALSE;
    if (count == ZUK_RLIM_NLIMITS) {
        if (const char *run = xdrWordsIn_(xdrs, ZUK_RLIM_NLIMITS + TIME_WORDS)) {
            // Each word stored where it goes.
            forEachIndex_<ZUK_RLIM_NLIMITS>([&](auto i) { r->rLimits[i] = (int)xdrWordAt_(run, (int)i); });
            run += 4 * ZUK_RLIM_NLIMITS;
            r->subTime = (time_t)xdrWordAt_(run, 0);
            r->beginTime = (time_t)xdrWordAt_(run, 1);
            r->termTime = (time_t)xdrWordAt_(run, 2);
            r->umask = (int)xdrWordAt_(run, 3);
            r->sigValue = (int)xdrWordAt_(run, 4);
            r->restartPid = (int)xdrWordAt_(run, 5);
            r->chkpntPeriod = (time_t)xdrWordAt_(run, 6);
            return TRUE;
        }
        if (!xdrCall_(xdrs, [&](XDR *x) { return xdr_intRun_(x, words, ZUK_RLIM_NLIMITS + TIME_WORDS); }))
            return FALSE;
        memcpy(r->rLimits, words, sizeof r->rLimits);
    } else if (!xdrCall_(xdrs, [&](XDR *x) {
                   return limitsIn(x, r, count, refuseNegative) && xdr_intRun_(x, times, TIME_WORDS);
               })) {
        return FALSE;
    }
    // Times travel unsigned.
    r->subTime = (time_t)(u_int)times[0];
    r->beginTime = (time_t)(u_int)times[1];
    r->termTime = (time_t)(u_int)times[2];
    r->umask = times[3];
    r->sigValue = times[4];
    r->restartPid = times[5];
    r->chkpntPeriod = (time_t)(u_int)times[6];
    return TRUE;
}

bool_t subLimitsTimes_(XDR *xdrs, struct submitReq *r, bool_t refuseNegative)
{
    if (xdrs->x_op == XDR_DECODE)
        return limitsTimesIn(xdrs, r, refuseNegative);
    int count = ZUK_RLIM_NLIMITS;
    if (!xdrInt_(xdrs, &count))
        return FALSE;
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        if (!xdrInt_(xdrs, &r->rLimits[i]))
            return FALSE;
    return xdrTime_(xdrs, &r->subTime) && xdrTime_(xdrs, &r->beginTime) && xdrTime_(xdrs, &r->termTime)
           && xdrInt_(xdrs, &r->umask) && xdrInt_(xdrs, &r->sigValue) && xdrInt_(xdrs, &r->restartPid)
           && xdrTime_(xdrs, &r->chkpntPeriod);
}

bool_t subGatedInt_(XDR *xdrs, int *value, bool_t coded, int dflt)
{
    if (coded)
        return xdrInt_(xdrs, value);
    if (xdrs->x_op == XDR_DECODE)
        *value = dflt;
    return TRUE;
}

bool_t subNetwork_(XDR *xdrs, struct submitReq *r, ZORHeader *hdr, bool_t coded)
{
    if (coded)
        return xdr_networkReq(xdrs, &r->network, hdr);
    r->network.options = r->network.nInstance = r->network.nProtocol = 0;
    r->network.protocols = NULL;
    return TRUE;
}

// A network request of no protocol (most records) taken from the copied
// position as xdr_networkReq reads it; false, the position unmoved, for
// any other and on any other stream.
static bool networkWordsIn(xdrMemIn_ &m, struct networkReq *nr)
{
    if (m.left < 12 || (int)xdrWordAt_(m.at, 2) >= 1)
        return false;
    nr->options = (int)xdrWordAt_(m.at, 0);
    nr->nInstance = (int)xdrWordAt_(m.at, 1);
    nr->nProtocol = (int)xdrWordAt_(m.at, 2);
    nr->protocols = NULL;
    m.at += 12;
    m.left -= 12;
    return true;
}
static bool networkWordsIn(XDR *, struct networkReq *)
{
    return false;
}

// Lists that a failed decode releases, by how far the decode had come.
enum { STAGE_NONE, STAGE_HOSTS, STAGE_XFILES, STAGE_CLUSTERS, STAGE_STIN, STAGE_SET, STAGE_EXCLUDED };

static void releaseOnFailure(struct submitReq *r, int stage)
{
    if (stage == STAGE_NONE)
        return;
    if (stage == STAGE_EXCLUDED) {
        freeStringsCounted_(&r->excludeUsrGroups, &r->numExcludeUsrGroups);
        return;
    }
    freeStringsCounted_(&r->askedHosts, &r->numAskedHosts);
    freeStringsCounted_(&r->excludeUsrGroups, &r->numExcludeUsrGroups);
    if (stage >= STAGE_XFILES)
        freeXfiles(r);
    if (stage >= STAGE_CLUSTERS)
        freeStringsCounted_(&r->askedClusters, &r->numAskedClusters);
    if (stage >= STAGE_STIN)
        freeStinFiles_(&r->stinFile, &r->nStinFile);
}

// A run of empty texts next on the copied position of a stream decoded in
// place, as most records send them: each member then holds its text's zero
// length word, the terminator, as xdrTextInPlace_ leaves it, and the
// position moves past the run. False, the position unmoved, for any other
// run and on any other stream.
template <typename... T>
static inline bool emptyTextsIn(xdrMemIn_ &m, T... members)
{
    constexpr u_int n = sizeof...(members);
    if (m.left < 4 * n)
        return false;
    uint32_t any = 0;
    forEachIndex_<n>([&](auto i) {
        uint32_t w;
        memcpy(&w, m.at + 4 * i, sizeof w);
        any |= w;
    });
    if (any != 0)
        return false;
    char *at = m.at;
    ((*members = at, at += 4), ...);
    m.at = at;
    m.left -= 4 * n;
    return true;
}
template <typename... T> static inline bool emptyTextsIn(XDR *, T...)
{
    return false;
}

static bool encoding(const XDR *xdrs)
{
    return xdrs->x_op == XDR_ENCODE;
}
static bool encoding(const xdrMemIn_ &)
{
    return false;
}

// The record on any stream (S is XDR *) or on the copied position of a
// memory stream being decoded (xdrMemIn_), encoding or decoding; InPlace,
// decoding the copied position of the stream that decodes in place.
// marks are the reader's, for a decode in place only.
template <bool InPlace, typename S>
static bool_t codeSubmitReq(S &xdrs, struct submitReq *r, ZORHeader *hdr, struct inPlaceMarks_ *marks = NULL)
{
    // The kept message of a decode in place: texts there are the message's.
    const xdrKeptMsg_ *kept = xdrKeptOf_(xdrs);
    const int version = hdr->version;
    const bool_t dec = xdrDecoding_(xdrs);
    const bool_t enc = encoding(xdrs);
    // An E-gated field is always written, and read from its version on (else
    // the default): the version that the gates compare.
    const int readFrom = enc ? INT_MAX : version;
    struct id_VarStringSet set;
    int stage = STAGE_NONE;
    set.num = 0;

    // Declared before the first failure path: every exit releases what the
    // decode left unused.
    SpareStrings spare;
    struct SpareRelease {
        SpareStrings &s;
        ~SpareRelease() { s.release(); }
    } spareRelease{spare};
    // Whether a text of the decode's own (a default, a set entry) went
    // into a member that the message would otherwise hold.
    bool owns = false;
    if (dec) {
        // In place, the members' last texts go first (unless the pass that
        // forgot them left them null), so that each text is written as it
        // is read; the job description keeps its buffer.
        if (InPlace) {
            marks->borrowedOnly = false;
            if (!marks->cleared)
                releaseTextsButDescription(r, kept);
            marks->cleared = false;
            spare.keepOne(&r->jobDescription);
        } else {
            spare.keep(r);
        }
        releaseLists(r);
        if (!subEmptyBuffers_(r))
            return FALSE;
    }

    auto fail = [&]() -> bool_t {
        if (dec) {
            releaseOnFailure(r, stage);
            // Members that the decode did not reach may still hold texts of
            // the record before.
            if (InPlace)
                releaseTexts(r, kept);
        }
        freeId_VarStringSet(&set);
        return FALSE;
    };
    auto text = [&](char **m) -> bool_t {
        if constexpr (InPlace)
            return xdrTextInPlace_(xdrs, m, UINT_MAX);
        else
            return xdrCall_(xdrs, [&](XDR *x) { return codeString(x, m, &spare); });
    };
    // The lambdas that decode a text take it by copy: one that held it by
    // reference would keep the position in memory, every read and advance
    // a store.
    auto longText = [&, text](char **m, int id, int limit) -> bool_t {
        return enc ? xdrCall_(xdrs, [&](XDR *x) { return subStringLong_(x, m, &set, id, limit); }) : text(m);
    };
    auto fixed = [&](char *buf, int longId = 0) -> bool_t {
        // The decode's start found and emptied every buffer: an empty text,
        // as most are, leaves it as it is.
        if (dec)
            return xdrZeroWordIn_(xdrs) || xdr_fixed_stringIn_(xdrs, buf, FIXED_INLINE_MAX);
        return xdrCall_(xdrs, [&](XDR *x) {
            return longId == 0 ? subFixed_(x, buf) : subFixedLong_(x, buf, &set, longId);
        });
    };
    // What an older peer does not send; an empty text goes into the buffer
    // the member kept, where there is one.
    auto dflt = [&](char **m, const char *value) -> bool_t {
        owns = owns || m != &r->jobDescription;
        xdrReleaseText_(kept, m);
        char *kept = value[0] == '\0' ? spare.take(m) : NULL;
        if (kept == NULL)
            return subSetDefault_(m, value);
        kept[0] = '\0';
        *m = kept;
        return TRUE;
    };
    auto gated = [&, text](char **m, int v) -> bool_t { return readFrom >= v ? text(m) : dflt(m, ""); };
    // An empty list or no bytes, as most records send, taken from the copied
    // position; false on any other stream.
    auto none = [&](int *count, auto **items) -> bool {
        if (!xdrZeroWordIn_(xdrs))
            return false;
        *count = 0;
        *items = NULL;
        return true;
    };
    // Texts read one after the other from version v on: all empty taken in
    // one step where the decode is in place.
    auto emptyRun = [&](int v, auto... members) -> bool {
        if constexpr (InPlace)
            return readFrom >= v && emptyTextsIn(xdrs, members...);
        else
            return false;
    };
    auto gatedInt = [&](int *value, bool_t coded, int d) -> bool_t {
        if (coded)
            return xdrInt_(xdrs, value);
        if (dec)
            *value = d;
        return TRUE;
    };

    u_int options = (u_int)r->options;
    if (!xdrUInt_(xdrs, &options) || !text(SUBMIT_TEXT(r, queue, queue)) || !text(SUBMIT_TEXT(r, resReq, resReq)) || !xdrInt_(xdrs, &r->numProcessors)) {
        zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "xdr_u_int | xdr_var_string | xdr_int");
        return fail();
    }
    r->options = (int)options;

    if (!fixed(r->fromHost) || !text(SUBMIT_TEXT(r, dependCond, dependCond)) || !longText(SUBMIT_TEXT(r, jobName, jobName), SUBREQ_ID_JOBNAME, ZO_LONGER_STRING_LEN)
        || !longText(SUBMIT_TEXT(r, command, command), SUBREQ_ID_COMMAND, ZO_LONGER_STRING_LEN) || !fixed(r->jobFile)) {
        zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq,
                  enc ? "XDR_ENCODE:xdr_string | xdr_var_string | xdr_longer_string"
                      : "XDR_DECODE:xdr_string | xdr_var_string");
        return fail();
    }
    if (!fixed(r->inFile, SUBREQ_ID_INFILE) || !fixed(r->outFile, SUBREQ_ID_OUTFILE)
        || !fixed(r->errFile, SUBREQ_ID_ERRFILE)) {
        if (dec)
            zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "XDR_DECODE:xdr_string | xdr_var_string");
        return fail();
    }
    if (!text(SUBMIT_TEXT(r, preExecCmd, preExecCmd)) || !fixed(r->hostSpec)) {
        zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "xdr_var_string | xdr_string");
        return fail();
    }

    if (dec)
        r->excludeUsrGroups = NULL, r->numExcludeUsrGroups = 0;
    if (!none(&r->numAskedHosts, &r->askedHosts)
        && !xdrCall_(xdrs, [&](XDR *x) { return subStringArray_(x, &r->numAskedHosts, &r->askedHosts, TRUE); }))
        return fail();
    stage = STAGE_HOSTS;

    if (enc && caller_is_daemon)
        refreshDaemonLimits(r);
    if (!(dec ? limitsTimesIn(xdrs, r, FALSE) : xdrCall_(xdrs, [&](XDR *x) { return subLimitsTimes_(x, r, FALSE); })))
        return fail();

    bool_t homeFirst = enc ? !(kvdClientHdrVersion >= 1 && kvdClientHdrVersion < V_HOMEDIR_FIRST)
                           : version >= V_HOMEDIR_FIRST;
    bool_t dirsOk = homeFirst ? fixed(r->subHomeDir) && fixed(r->chkpntDir, SUBREQ_ID_CHKPNTDIR)
                              : fixed(r->chkpntDir, SUBREQ_ID_CHKPNTDIR) && fixed(r->subHomeDir);
    if (!dirsOk || !fixed(r->cwd, SUBREQ_ID_CWD))
        return fail();

    if (!none(&r->nxf, &r->xf) && !xdrCall_(xdrs, [&](XDR *x) { return subXfiles_(x, r, hdr, &set); }))
        return fail();
    stage = STAGE_XFILES;
    // Most records carry no tokens.
    if (xdrZeroWordIn_(xdrs)) {
        r->afsTokens.ntokens = 0;
        r->afsTokens.tokens = NULL;
    } else if (!xdrCall_(xdrs, [&](XDR *x) { return xdr_afsTokens(x, &r->afsTokens, hdr); })) {
        return fail();
    }

    if (readFrom >= V_MAIL) {
        if (!text(SUBMIT_TEXT(r, mailUser, mailUser)) || !text(SUBMIT_TEXT(r, projectName, projectName)))
            return fail();
    } else if (!dflt(SUBMIT_TEXT(r, mailUser, mailUser), "") || !dflt(SUBMIT_TEXT(r, projectName, projectName), "")) {
        return fail();
    }
    if (readFrom >= V_DULM) {
        if (!xdrInt_(xdrs, &r->dulmPort) || !xdrInt_(xdrs, &r->maxNumProcessors)
            || (!emptyRun(V_DULM, SUBMIT_TEXT(r, loginShell, loginShell), SUBMIT_TEXT(r, schedHostType, schedHostType))
                && (!text(SUBMIT_TEXT(r, loginShell, loginShell)) || !text(SUBMIT_TEXT(r, schedHostType, schedHostType)))))
            return fail();
    } else {
        r->dulmPort = 0;
        r->maxNumProcessors = r->numProcessors;
        if (!dflt(SUBMIT_TEXT(r, loginShell, loginShell), "") || !dflt(SUBMIT_TEXT(r, schedHostType, schedHostType), ""))
            return fail();
    }
    if (readFrom >= V_TIMEEVENT) {
        if ((!emptyRun(V_TIMEEVENT, SUBMIT_TEXT(r, timeEvent, timeEvent), SUBMIT_TEXT(r, userGroup, userGroup), SUBMIT_TEXT(r, exceptList, exceptList))
             && (!text(SUBMIT_TEXT(r, timeEvent, timeEvent)) || !longText(SUBMIT_TEXT(r, userGroup, userGroup), SUBREQ_ID_USERGROUP, SUBREQ_USERGROUP_LONG)
                 || !text(SUBMIT_TEXT(r, exceptList, exceptList))))
            || !xdrInt_(xdrs, &r->options2))
            return fail();
    } else {
        r->options2 = 0;
        if (!dflt(SUBMIT_TEXT(r, timeEvent, timeEvent), "") || !dflt(SUBMIT_TEXT(r, userGroup, userGroup), "") || !dflt(SUBMIT_TEXT(r, exceptList, exceptList), ""))
            return fail();
    }
    if (version >= V_SPOOL) {
        if (!fixed(r->inFileSpool, SUBREQ_ID_INFILE_SPOOL) || !fixed(r->commandSpool, SUBREQ_ID_COMMAND_SPOOL)) {
            zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "xdr_longer_string");
            return fail();
        }
    }
    if (!gatedInt(&r->userPriority, readFrom >= V_SPOOL, -1))
        return fail();
    if (!emptyRun(V_JOBGROUP, SUBMIT_TEXT(r, rsvId, rsvId), SUBMIT_TEXT(r, jobGroup, jobGroup), SUBMIT_TEXT(r, sla, sla), SUBMIT_TEXT(r, extsched, extsched), SUBMIT_TEXT(r, warningAction, warningAction))
        && (!gated(SUBMIT_TEXT(r, rsvId, rsvId), V_RSV) || !gated(SUBMIT_TEXT(r, jobGroup, jobGroup), V_JOBGROUP) || !gated(SUBMIT_TEXT(r, sla, sla), V_JOBGROUP)
            || !gated(SUBMIT_TEXT(r, extsched, extsched), V_JOBGROUP) || !gated(SUBMIT_TEXT(r, warningAction, warningAction), V_JOBGROUP)))
        return fail();
    if (!gatedInt(&r->warningTimePeriod, readFrom >= V_JOBGROUP, -1) || !gated(SUBMIT_TEXT(r, licenseProject, licenseProject), V_LICENSE))
        return fail();

    if (!(version >= V_JOBFILE && none(&r->jobFileData.len, &r->jobFileData.data))
        && !xdrCall_(xdrs, [&](XDR *x) { return subLenOpaque_(x, &r->jobFileData, 1, version >= V_JOBFILE); }))
        return fail();
    if (readFrom >= V_JOBFILE) {
        if (!xdrInt_(xdrs, &r->options3) || !text(SUBMIT_TEXT(r, app, app)))
            return fail();
    } else {
        r->options3 = 0;
        if (!dflt(SUBMIT_TEXT(r, app, app), ""))
            return fail();
    }
    if (dec) {
        // Two limits a store: a fill of the bytes -1, or a copy from a
        // table, becomes a string operation.
        typedef int64_t unlimitedPair __attribute__((vector_size(16)));
        const unlimitedPair unlimited = {-1, -1};
        static_assert(ZUK_RLIM_NLIMITS % 2 == 0, "limits in pairs");
        forEachIndex_<ZUK_RLIM_NLIMITS / 2>([&](auto i) { memcpy(&r->rLimits64[2 * i], &unlimited, sizeof unlimited); });
    }
    if (version >= V_JOBFILE) {
        if (enc && version >= V_SETEXTRA && !subAddSetEntries_(r, &set))
            return fail();
        if (xdrZeroWordIn_(xdrs))
            set.num = 0;   // most records carry no entries
        else if (!xdrCall_(xdrs, [&](XDR *x) { return xdr_id_VarStringSet(x, &set); })) {
            if (dec)
                stage = STAGE_STIN;
            return fail();
        }
        // Most records carry no entries.
        if (set.num > 0) {
            owns = true;
            if (dec && !subDispatchSet_(r, &set, &submitSetForm, kept)) {
                stage = STAGE_STIN;
                return fail();
            }
            freeId_VarStringSet(&set);
            set.num = 0;
        }
    }
    if (dec && caller_is_daemon)
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            if (r->rLimits64[i] <= INT32_MAX)
                r->rLimits64[i] = r->rLimits[i];
    if (dec && version < V_SETEXTRA) {
        r->options3 &= ~SUBREQ_OPT3_JOB_DESCRIPTION;
        xdrReleaseText_(kept, &r->jobDescription);
    }
    if (dec && r->jobDescription == NULL && !dflt(SUBMIT_TEXT(r, jobDescription, jobDescription), ""))
        return fail();

    if ((!emptyRun(V_POSTEXEC, SUBMIT_TEXT(r, absPriority, absPriority), SUBMIT_TEXT(r, postExecCmd, postExecCmd))
         && (!gated(SUBMIT_TEXT(r, absPriority, absPriority), V_ABSPRIO) || !gated(SUBMIT_TEXT(r, postExecCmd, postExecCmd), V_POSTEXEC)))
        || !gatedInt(&r->runtimeEstimation, readFrom >= V_POSTEXEC, -1))
        return fail();
    if (readFrom >= V_REQUEUE) {
        // Most records requeue on no exit values.
        auto requeueIn = [&]() -> bool_t {
            if (!xdrZeroWordIn_(xdrs))
                return xdrCall_(xdrs, [&](XDR *x) { return xdr_requeue(x, &r->requeue, hdr); });
            r->requeue.numExitValues = 0;
            r->requeue.exitValues = NULL;
            return TRUE;
        };
        if (!text(SUBMIT_TEXT(r, requeueEValues, requeueEValues)) || !requeueIn()
            || !xdrInt_(xdrs, &r->initChkpntPeriod)
            || !xdrInt_(xdrs, &r->migThreshold))
            return fail();
    } else {
        r->requeue.numExitValues = 0;
        r->requeue.exitValues = NULL;
        r->initChkpntPeriod = 0;
        r->migThreshold = -1;
        if (!dflt(SUBMIT_TEXT(r, requeueEValues, requeueEValues), ""))
            return fail();
    }
    if (readFrom >= V_NOTIFY) {
        if (!text(SUBMIT_TEXT(r, notifyCmd, notifyCmd)))
            return fail();
    } else {
        r->options3 &= ~SUBREQ_OPT3_NOTIFY_CMD;
        if (!dflt(SUBMIT_TEXT(r, notifyCmd, notifyCmd), ""))
            return fail();
    }
    if (!gatedInt(&r->options4, readFrom >= V_OPTIONS4, 0))
        return fail();
    if (readFrom >= V_CLUSTERS) {
        if (!none(&r->numAskedClusters, &r->askedClusters)
            && !xdrCall_(xdrs, [&](XDR *x) { return subStringArray_(x, &r->numAskedClusters, &r->askedClusters, FALSE); })) {
            stage = STAGE_CLUSTERS;
            return fail();
        }
    } else {
        r->numAskedClusters = 0;
        r->askedClusters = NULL;
    }
    stage = STAGE_CLUSTERS;
    if (!gated(SUBMIT_TEXT(r, flow_id, flow_id), V_CLUSTERS)
        || (!(version >= V_CLUSTERS && none(&r->userTgt.len, &r->userTgt.data))
            && !xdrCall_(xdrs, [&](XDR *x) { return subLenOpaque_(x, &r->userTgt, 0, version >= V_CLUSTERS); })))
        return fail();
    if (readFrom >= V_CLUSTERS) {
        if (!text(SUBMIT_TEXT(r, subcwd, subcwd)))
            return fail();
    } else if (!dflt(SUBMIT_TEXT(r, subcwd, subcwd), r->cwd)) {
        return fail();
    }
    if (!emptyRun(V_CLUSTERS, SUBMIT_TEXT(r, outdir, outdir), SUBMIT_TEXT(r, gdTmpls, gdTmpls), SUBMIT_TEXT(r, gdVmActions, gdVmActions))
        && (!gated(SUBMIT_TEXT(r, outdir, outdir), V_CLUSTERS) || !gated(SUBMIT_TEXT(r, gdTmpls, gdTmpls), V_CLUSTERS) || !gated(SUBMIT_TEXT(r, gdVmActions, gdVmActions), V_CLUSTERS)))
        return fail();
    if (!(readFrom >= V_NETWORK && networkWordsIn(xdrs, &r->network))
        && !xdrCall_(xdrs, [&](XDR *x) { return subNetwork_(x, r, hdr, readFrom >= V_NETWORK); }))
        return fail();
    if (readFrom >= V_ALLOC) {
        if (!text(SUBMIT_TEXT(r, allocHostfilePath, allocHostfilePath)))
            return fail();
        // The element framed inline; most records allocate no hosts.
        auto hostsIn = [&](xdrMemIn_ &m) -> bool_t {
            if (xdrZeroWordIn_(m)) {
                r->allocHosts = NULL;
                return TRUE;
            }
            return xdrCall_(m, [&](XDR *x) { return xdr_allocHostInfo(x, &r->allocHosts, hdr); });
        };
        if (!xdrFramed_(xdrs, hostsIn,
                        [&](XDR *x) { return xdr_arrayElement(x, &r->allocHosts, hdr, allocHostElem); })) {
            zo_syslog(LOG_ERR, failedItemMsg_, fnSubmitReq, "xdr_arrayElement", "xdr_allocHostInfo");
            return fail();
        }
        if (!none(&r->nStinFile, &r->stinFile) && !xdrCall_(xdrs, [&](XDR *x) { return subStinFiles_(x, r, hdr); }))
            return fail();
        stage = STAGE_STIN;
        // A record without a data group sends an empty text.
        if (enc ? !xdrCall_(xdrs, [&](XDR *x) { return xdr_var_string2(x, &r->dataGrp); }) : !text(SUBMIT_TEXT(r, dataGrp, dataGrp)))
            return fail();
    } else {
        r->nStinFile = 0;
        r->stinFile = NULL;
        r->allocHosts = NULL;
        if (!dflt(SUBMIT_TEXT(r, allocHostfilePath, allocHostfilePath), "") || !dflt(SUBMIT_TEXT(r, dataGrp, dataGrp), ""))
            return fail();
    }

    if (enc && version == V_EXT_BLOCK)
        hdr->reserved0 |= SUBREQ_HDR_EXT_BLOCK;
    if ((version == V_EXT_BLOCK && (hdr->reserved0 & SUBREQ_HDR_EXT_BLOCK)) || version > V_EXT_BLOCK) {
        stage = STAGE_EXCLUDED;
        if (!xdrInt_(xdrs, &r->numExcludeUsrGroups)) {
            zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "xdr_int");
            return fail();
        }
        if (dec) {
            r->excludeUsrGroups = NULL;
            if (r->numExcludeUsrGroups != 0
                && !countFits_(xdrs, r->numExcludeUsrGroups, 4)) {
                r->numExcludeUsrGroups = 0;
                zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "xdr_int");
                return fail();
            }
            if (r->numExcludeUsrGroups > 0
                && (r->excludeUsrGroups = (char **)calloc((size_t)r->numExcludeUsrGroups, sizeof(char *)))
                       == NULL) {
                r->numExcludeUsrGroups = 0;
                zo_syslog(LOG_ERR, failedMsg_, fnSubmitReq, "calloc");
                return fail();
            }
        } else if (r->numExcludeUsrGroups > 0 && r->excludeUsrGroups == NULL) {
            return fail();
        }
        for (int i = 0; i < r->numExcludeUsrGroups; i++)
            if (!xdrCall_(xdrs, [&](XDR *x) { return xdr_var_string(x, &r->excludeUsrGroups[i]); }))
                return fail();
    }
    if (set.num > 0)
        freeId_VarStringSet(&set);
    if (InPlace && !owns && *SUBMIT_TEXT(r, jobFileData, jobFileData.data) == NULL
        && *SUBMIT_TEXT(r, protocols, network.protocols) == NULL)
        marks->borrowedOnly = true;
    return TRUE;
}

// The job query's road, apart so that the texts' member writes and the
// position share no code and no registers with the other decodes; the
// position copied in and out, so that it stays in registers.
// noinline: one of seven functions of the listing kept out of line (what
// that buys: cutForceRunMark_, zuk.jobconv.cpp).
__attribute__((flatten, noinline)) bool_t decodeSubmitInPlace_(xdrMemIn_ &in, struct submitReq *r, ZORHeader *hdr,
                                                              struct inPlaceMarks_ *marks)
{
    xdrMemIn_ m = in;
    bool_t ok = codeSubmitReq<true>(m, r, hdr, marks);
    in = m;
    return ok;
}

// Flattened: the small codecs and text decoders it calls, inline each, cost
// a job record more in calls than in their own work, and the copied
// position of a memory stream stays a local kept in registers.
// noinline: one of seven functions of the listing kept out of line (what
// that buys: cutForceRunMark_, zuk.jobconv.cpp).
__attribute__((flatten, noinline)) static bool_t codeAnyStream(XDR *xdrs, struct submitReq *r, ZORHeader *hdr)
{
    if (xdrMemDecoding_(xdrs))
        return xdrOnMemIn_(xdrs, [&](xdrMemIn_ &m) { return codeSubmitReq<false>(m, r, hdr); });
    return codeSubmitReq<false>(xdrs, r, hdr);
}

bool_t xdr_submitReq(XDR *xdrs, struct submitReq *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        releaseMembers(r);
        return TRUE;
    }
    return codeAnyStream(xdrs, r, hdr);
}

bool_t xdr_submitReq_short(XDR *xdrs, struct submitReq *r, ZORHeader *)
{
    char **texts[] = {&r->jobName, &r->queue, &r->fromHost};
    if (xdrs->x_op == XDR_FREE) {
        for (char **p : texts) {
            free(*p);
            *p = NULL;
        }
        return TRUE;
    }
    // Decoded job after job: each text goes into the buffer the last one left
    // where it holds it.
    auto code = [&](auto &in) {
        for (char **p : texts)
            if (!xdr_var_stringKept_(in, p))
                return FALSE;
        return xdrTime_(in, &r->subTime);
    };
    if (xdrMemDecoding_(xdrs))
        return xdrOnMemIn_(xdrs, [&](xdrMemIn_ &m) { return code(m); });
    return code(xdrs);
}

// ---- Packs of submissions --------------------------------------------------

// A record that decoding allocates: zeroed, with its own buffers.
static struct submitReq *newDecodeRecord(void)
{
    struct submitReq *r = (struct submitReq *)calloc(1, sizeof(*r));
    if (r == NULL)
        return NULL;
    char **buffers[] = {&r->fromHost, &r->jobFile, &r->inFile, &r->outFile, &r->errFile, &r->inFileSpool,
                        &r->commandSpool, &r->hostSpec, &r->cwd, &r->subHomeDir};
    bool_t ok = TRUE;
    for (char **b : buffers)
        ok = ok && (*b = (char *)calloc(1, SUBREQ_BUF_LEN)) != NULL;
    ok = ok && (r->chkpntDir = (char *)calloc(1, SUBREQ_CHKPNTDIR_LEN)) != NULL;
    if (!ok) {
        for (char **b : buffers)
            free(*b);
        free(r->chkpntDir);
        free(r);
        return NULL;
    }
    return r;
}

void releaseSubmitReqOwnerLists_(struct submitReq *r)
{
    // Released before every job's decode: the empty lists cost no call.
    if (r->xf != NULL)
        freeXfiles(r);
    r->nxf = 0;
    if (r->userTgt.data != NULL)
        free(r->userTgt.data);
    r->userTgt.data = NULL;
    r->userTgt.len = 0;
    if (r->excludeUsrGroups != NULL)
        freeStringsCounted_(&r->excludeUsrGroups, &r->numExcludeUsrGroups);
    r->numExcludeUsrGroups = 0;
}

void freeSubmitReqMembers_(struct submitReq *r)
{
    releaseMembers(r);
    releaseSubmitReqOwnerLists_(r);
}

// Everything a record decoded by the pack owns, the record included.
void freeDecodedSubmitReq_(struct submitReq *r, ZORHeader *hdr)
{
    if (r == NULL)
        return;
    xdr_zorfree(elemOf_<struct submitReq, xdr_submitReq>, r, hdr);
    releaseSubmitReqOwnerLists_(r);
    for (char *b : {r->fromHost, r->jobFile, r->inFile, r->outFile, r->errFile, r->inFileSpool, r->commandSpool,
                    r->chkpntDir, r->hostSpec, r->cwd, r->subHomeDir})
        free(b);
    free(r);
}

bool_t xdr_packSubmitReq(XDR *xdrs, struct packSubmitReq *pack, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; pack->reqs != NULL && i < pack->num; i++)
            freeDecodedSubmitReq_(pack->reqs[i], hdr);
        free(pack->reqs);
        pack->reqs = NULL;
        pack->num = 0;
        return TRUE;
    }
    if (!xdrInt_(xdrs, &pack->num))
        return FALSE;
    if (xdrs->x_op == XDR_ENCODE) {
        for (int i = 0; i < pack->num; i++)
            if (pack->reqs == NULL || !xdr_arrayElement(xdrs, pack->reqs[i], hdr, elemOf_<struct submitReq, xdr_submitReq>))
                return FALSE;
        return TRUE;
    }
    pack->reqs = NULL;
    if (!countFits_(xdrs, pack->num, 4)) {
        pack->num = 0;
        return FALSE;
    }
    if (pack->num > 0 && (pack->reqs = (struct submitReq **)calloc((size_t)pack->num, sizeof(void *))) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        pack->num = 0;
        return FALSE;
    }
    for (int i = 0; i < pack->num; i++) {
        struct submitReq *r = newDecodeRecord();
        bool_t ok = r != NULL && xdr_arrayElement(xdrs, r, hdr, elemOf_<struct submitReq, xdr_submitReq>);
        if (!ok) {
            if (r == NULL)
                zukerrno = ZUKE_NO_MEM;
            freeDecodedSubmitReq_(r, hdr);
            for (int j = i - 1; j >= 0; j--)
                freeDecodedSubmitReq_(pack->reqs[j], hdr);
            free(pack->reqs);
            pack->reqs = NULL;
            pack->num = 0;
            return FALSE;
        }
        pack->reqs[i] = r;
    }
    return TRUE;
}

// ---- Size estimates --------------------------------------------------------

static int padLen5(const char *s)
{
    return (int)((strlen(s ? s : "") + 5) & ~(size_t)3) + 4;
}

int xdrSubReqSize(const struct submitReq *r)
{
    // Counts and lengths come from peers: summed wide, and an estimate past
    // the int range is the largest one.
    int64_t size = 1528;
    for (const char *s : {r->queue, r->fromHost, r->dependCond, r->timeEvent, r->jobName, r->command, r->jobFile,
                          r->inFile, r->outFile, r->errFile, r->inFileSpool, r->commandSpool, r->preExecCmd,
                          r->hostSpec, r->chkpntDir, r->subHomeDir, r->cwd, r->mailUser, r->projectName,
                          r->exceptList, r->rsvId, r->userGroup, r->jobGroup, r->sla, r->extsched,
                          r->warningAction, r->licenseProject, r->loginShell, r->schedHostType, r->app,
                          r->absPriority, r->flow_id, r->subcwd, r->outdir, r->postExecCmd, r->requeueEValues})
        size += xdrsize_str_(s);
    if (r->resReq != NULL)
        size += (int)(strlen(r->resReq) & ~(size_t)3) + 8;
    size += 28 + 24 * (int64_t)std::max(r->requeue.numExitValues, 0);
    for (int i = 0; r->askedHosts != NULL && i < r->numAskedHosts; i++)
        size += padLen5(r->askedHosts[i]);
    for (int i = 0; r->askedClusters != NULL && i < r->numAskedClusters; i++)
        size += padLen5(r->askedClusters[i]);
    for (int i = 0; r->xf != NULL && i < r->nxf; i++)
        size += 32 + (int64_t)padLen5(r->xf[i].subFn) + padLen5(r->xf[i].execFn);
    size += 32 + (int64_t)(std::max(r->jobFileData.len, 0) & ~3) + 8;
    size += (int64_t)xdrsize_str_(r->notifyCmd) + xdrsize_pad_(r->jobDescription) + 12;
    size += (int64_t)xdrsize_submit_ext(r->submitExt) + 16 + (std::max(r->userTgt.len, 0) & ~3) + 8;
    for (const char *s : {r->gdTmpls, r->gdVmActions, r->allocHostfilePath})
        if (s != NULL)
            size += xdrsize_str_(s);
    size += (int64_t)xdrsize_networkReq(&r->network) + xdrsize_allocHostInfo(r->allocHosts) + 4;
    for (int i = 0; r->stinFile != NULL && i < r->nStinFile; i++)
        size += xdrsize_stinfile_(&r->stinFile[i]);
    size += xdrsize_str_(r->dataGrp ? r->dataGrp : "");
    for (int i = 0; r->excludeUsrGroups != NULL && i < r->numExcludeUsrGroups; i++)
        size += padLen5(r->excludeUsrGroups[i]);
    return size > INT_MAX ? INT_MAX : (int)size;
}

int xdrIdVarStrSubSize(const struct submitReq *r)
{
    int size = 4 + ZO_VARSTRING_SET_MAX * 16;
    for (const char *s : {r->cwd, r->inFile, r->errFile, r->outFile})
        if (s != NULL && strlen(s) >= ZO_LONGER_STRING_LEN - 1)
            size += xdrsize_str_(s);
    return size;
}

// ---- Job modification ------------------------------------------------------

#define MODIFY_JOBIDSTR_VERSION 6
#define MODIFY_DELOPT2_VERSION 8
#define MODIFY_DELOPT3_VERSION 17
#define MODIFY_DELOPT4_VERSION 25
#define MODIFY_JOBLIST_VERSION 34

bool_t xdr_modifyReq(XDR *xdrs, struct modifyReq *m, ZORHeader *hdr)
{
    const int version = hdr->version;
    const bool_t dec = xdrs->x_op == XDR_DECODE;
    int number = 0, index = 0;

    if (xdrs->x_op == XDR_FREE) {
        if (version >= MODIFY_JOBIDSTR_VERSION) {
            free(m->jobIdStr);
            m->jobIdStr = NULL;
        }
        xdr_submitReq(xdrs, &m->submitReq, hdr);
        free(m->jobIds);
        m->jobIds = NULL;
        m->numJobIds = 0;
        return TRUE;
    }
    if (dec) {
        free(m->jobIdStr);
        m->jobIdStr = NULL;
    } else {
        jobId64To32(m->jobId, &number, &index);
    }
    if (!xdrInt_(xdrs, &number) || !xdrInt_(xdrs, &m->delOptions)
        || !xdr_arrayElement(xdrs, &m->submitReq, hdr, elemOf_<struct submitReq, xdr_submitReq>))
        return FALSE;
    if (version >= MODIFY_JOBIDSTR_VERSION && !xdr_var_string(xdrs, &m->jobIdStr))
        return FALSE;
    if (version >= MODIFY_DELOPT2_VERSION && !xdrInt_(xdrs, &m->delOptions2))
        return FALSE;
    if (!dec || version >= MODIFY_DELOPT2_VERSION) {
        if (!xdrInt_(xdrs, &index))
            return FALSE;
    } else {
        index = 0;
    }
    if (dec) {
        jobId32To64(&m->jobId, number, index);
        if (m->jobIdStr == NULL && (m->jobIdStr = strdup(zuk_jobid2str(m->jobId))) == NULL)
            return FALSE;
    }
    if (version >= MODIFY_DELOPT3_VERSION && !xdrInt_(xdrs, &m->delOptions3))
        return FALSE;
    if (!dec || version >= MODIFY_DELOPT4_VERSION) {
        if (!xdrInt_(xdrs, &m->delOptions4))
            return FALSE;
    } else {
        m->delOptions4 = 0;
    }
    if (version < MODIFY_JOBLIST_VERSION) {
        if (dec) {
            m->numJobIds = 0;
            m->jobIds = NULL;
        }
        return TRUE;
    }
    if (!xdrInt_(xdrs, &m->numJobIds))
        return FALSE;
    if (dec) {
        free(m->jobIds);
        m->jobIds = NULL;
        if (!countFits_(xdrs, m->numJobIds, 8)) {
            m->numJobIds = 0;
            return FALSE;
        }
        if (m->numJobIds > 0 && (m->jobIds = (int64_t *)calloc((size_t)m->numJobIds, sizeof(int64_t))) == NULL) {
            m->numJobIds = 0;
            return FALSE;
        }
    } else if (m->numJobIds > 0 && m->jobIds == NULL) {
        return FALSE;
    }
    for (int i = 0; i < m->numJobIds; i++) {
        if (!dec)
            jobId64To32(m->jobIds[i], &number, &index);
        if (!xdrInt_(xdrs, &number) || !xdrInt_(xdrs, &index))
            return FALSE;
        if (dec)
            jobId32To64(&m->jobIds[i], number, index);
    }
    return TRUE;
}

// ---- Bulk submission -------------------------------------------------------

static bool_t bulkReqElem(XDR *xdrs, void *e, ZORHeader *hdr)
{
    return xdr_bulkSubReqElem(xdrs, (struct bulkSubReqElem *)e, hdr);
}

static bool_t authElem(XDR *xdrs, void *a, ZORHeader *hdr)
{
    return xdr_zorAuth(xdrs, (zorAuth *)a, hdr);
}

bool_t xdr_bulkSubReq(XDR *xdrs, struct bulkSubReq *req, ZORHeader *hdr)
{
    if (!xdrInt_(xdrs, &req->numElems))
        return FALSE;
    if (xdrs->x_op != XDR_ENCODE)
        return TRUE;
    for (int i = 0; i < req->numElems; i++)
        if (req->elems == NULL || !xdr_arrayElement(xdrs, &req->elems[i], hdr, bulkReqElem))
            return FALSE;
    return TRUE;
}

bool_t xdr_bulkSubReqElem(XDR *xdrs, struct bulkSubReqElem *e, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return xdr_zorAuth(xdrs, &e->auth, hdr);
    if (xdrs->x_op == XDR_ENCODE)
        e->req.options3 |= SUBREQ_OPT3_BULK;
    return xdr_arrayElement(xdrs, &e->auth, hdr, authElem) && xdr_arrayElement(xdrs, &e->req, hdr, elemOf_<struct submitReq, xdr_submitReq>);
}

static bool_t bulkReplyElem(XDR *xdrs, void *e, ZORHeader *hdr)
{
    return xdr_bulkSubReplyElem(xdrs, (struct bulkSubReplyElem *)e, hdr);
}

static bool_t headerElem(XDR *xdrs, void *h, ZORHeader *)
{
    return xdr_ZORHeader(xdrs, (ZORHeader *)h);
}

static bool_t submitReplyElem(XDR *xdrs, void *r, ZORHeader *hdr)
{
    return xdr_submitReply(xdrs, (struct submitReply *)r, hdr);
}

bool_t xdr_bulkSubReply(XDR *xdrs, struct bulkSubReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; reply->replies != NULL && i < reply->numReplies; i++)
            xdr_submitReply(xdrs, &reply->replies[i].reply, hdr);
        free(reply->replies);
        reply->replies = NULL;
        reply->numReplies = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        reply->replies = NULL;
    if (!xdrInt_(xdrs, &reply->numReplies))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        // A framed reply element is at least a header and a reply of 20 bytes.
        if (!countFits_(xdrs, reply->numReplies, 44)) {
            reply->numReplies = 0;
            return FALSE;
        }
        if (reply->numReplies > 0
            && (reply->replies = (struct bulkSubReplyElem *)calloc((size_t)reply->numReplies,
                                                                   sizeof(struct bulkSubReplyElem)))
                   == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "xdr_bulkSubReply", "calloc");
            reply->numReplies = 0;
            return FALSE;
        }
    } else if (reply->numReplies > 0 && reply->replies == NULL) {
        return FALSE;
    }
    for (int i = 0; i < reply->numReplies; i++)
        if (!xdr_arrayElement(xdrs, &reply->replies[i], hdr, bulkReplyElem))
            return FALSE;
    return TRUE;
}

bool_t xdr_bulkSubReplyElem(XDR *xdrs, struct bulkSubReplyElem *e, ZORHeader *hdr)
{
    return xdr_arrayElement(xdrs, &e->hdr, hdr, headerElem) && xdr_arrayElement(xdrs, &e->reply, hdr, submitReplyElem);
}

bool_t xdr_submitReply(XDR *xdrs, struct submitReply *r, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        free(r->text1);
        free(r->text2);
        r->text1 = r->text2 = NULL;
        return TRUE;
    }
    int number = 0, index = 0;
    if (xdrs->x_op == XDR_ENCODE)
        jobId64To32(r->jobId, &number, &index);
    else
        r->text1 = r->text2 = NULL;
    if (!xdr_var_string(xdrs, &r->text1) || !xdr_var_string(xdrs, &r->text2) || !xdrInt_(xdrs, &r->value)
        || !xdrInt_(xdrs, &number) || !xdrInt_(xdrs, &index))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        jobId32To64(&r->jobId, number, index);
    return TRUE;
}

int xdrsize_submitReply(const struct submitReply *r)
{
    return ((12 + xdrsize_pad_(r->text2) + 8 + xdrsize_pad_(r->text1) + 8) & ~3) + 4;
}

int xdrsize_bulkSubReplyElem(const struct bulkSubReplyElem *e)
{
    return ((getZorHeaderLen() + 4 + xdrsize_submitReply(&e->reply) + 4) & ~3) + 4;
}

int xdrsize_bulkSubReply(int count, const struct bulkSubReplyElem *replies)
{
    int sum = 0;
    for (int i = 0; replies != NULL && i < count; i++)
        sum += xdrsize_bulkSubReplyElem(&replies[i]) + 4;
    return ((4 + sum) & ~3) + 4;
}

int xdrsize_bulkSubReqElem(const struct bulkSubReqElem *e)
{
    return ((xdr_zorAuthSize(&e->auth) + 4 + xdrSubReqSize(&e->req) + xdrIdVarStrSubSize(&e->req) + 4) & ~3) + 4;
}

int xdrsize_bulkSubReq(const struct bulkSubReq *req)
{
    int sum = 0;
    for (int i = 0; req->elems != NULL && i < req->numElems; i++)
        sum += xdrsize_bulkSubReqElem(&req->elems[i]) + 4;
    return ((4 + sum) & ~3) + 4;
}

// ---- Replies to submissions ------------------------------------------------

#define SUBMIT_REPLY_INDEX_VERSION 8
#define SUBMIT_REPLY_SET_VERSION 19

static char queueName[SUBMIT_QUEUE_NAME_LEN];

bool_t xdr_submitKvdReply(XDR *xdrs, struct submitKvdReply *r, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(r->detail);
        r->detail = NULL;
        return TRUE;
    }
    const bool_t dec = xdrs->x_op == XDR_DECODE;
    int number = 0, index = 0;
    if (!dec)
        jobId64To32(r->jobId, &number, &index);
    if (!xdrInt_(xdrs, &number) || !xdrInt_(xdrs, &r->badItemIndex))
        return FALSE;
    if (dec) {
        memset(queueName, 0, sizeof queueName);
        r->queue = queueName;
        r->detail = NULL;
    } else if (r->queue != NULL && strlen(r->queue) >= SUBMIT_QUEUE_NAME_LEN) {
        r->queue[SUBMIT_QUEUE_NAME_LEN - 1] = '\0';
    }
    if (!xdr_string(xdrs, &r->queue, SUBMIT_QUEUE_NAME_LEN - 1))
        return FALSE;
    struct id_VarStringSet set;
    set.num = 0;
    bool_t ok = dec ? xdr_string(xdrs, &r->detail, ZO_LONGER_STRING_LEN - 1)
                    : xdr_longer_string(xdrs, &r->detail, &set, SUBMIT_REPLY_DETAIL_ID);
    if (ok && (!dec || hdr->version >= SUBMIT_REPLY_INDEX_VERSION))
        ok = xdrInt_(xdrs, &index);
    if (ok && dec)
        jobId32To64(&r->jobId, number, index);
    if (ok && hdr->version >= SUBMIT_REPLY_SET_VERSION) {
        ok = xdr_id_VarStringSet(xdrs, &set);
        for (int i = 0; ok && dec && i < set.num; i++) {
            if (set.entries[i].id == SUBMIT_REPLY_DETAIL_ID && set.entries[i].str != NULL)
                takeString(&r->detail, &set.entries[i].str, NULL);
        }
    }
    freeId_VarStringSet(&set);
    if (!ok && dec) {
        free(r->detail);
        r->detail = NULL;
    }
    return ok;
}

int xdrsize_submitKvdReply(struct submitKvdReply r)
{
    return ((12 + xdrsize_str_(r.detail) + xdrsize_str_(r.queue)) & ~3) + 4;
}

static bool_t kvdReplyElem(XDR *xdrs, void *r, ZORHeader *hdr)
{
    return xdr_submitKvdReply(xdrs, (struct submitKvdReply *)r, hdr);
}

static void freePackReplies(struct packSubmitKvdReply *p, int count)
{
    for (int i = 0; p->replies != NULL && i < count; i++) {
        free(p->replies[i].detail);
        free(p->replies[i].queue);
    }
    free(p->replies);
    free(p->errors);
    p->replies = NULL;
    p->errors = NULL;
}

bool_t xdr_packSubmitKvdReply(XDR *xdrs, struct packSubmitKvdReply *p, ZORHeader *hdr)
{
    static const char fn[] = "xdr_packSubmitKvdReply";

    if (xdrs->x_op == XDR_FREE) {
        freePackReplies(p, p->numReplies);
        return TRUE;
    }
    const bool_t dec = xdrs->x_op == XDR_DECODE;
    if (!xdrInt_(xdrs, &p->numReplies))
        return FALSE;
    if (dec) {
        p->replies = NULL;
        p->errors = NULL;
        // A framed reply from the oldest peer is at least 20 bytes, its framed error 8.
        if (!countFits_(xdrs, p->numReplies, 28)) {
            p->numReplies = 0;
            return FALSE;
        }
        if (p->numReplies > 0) {
            p->replies = (struct submitKvdReply *)calloc((size_t)p->numReplies, sizeof(struct submitKvdReply));
            p->errors = (int *)calloc((size_t)p->numReplies, sizeof(int));
            if (p->replies == NULL || p->errors == NULL) {
                zukerrno = ZUKE_NO_MEM;
                zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "calloc");
                freePackReplies(p, 0);
                p->numReplies = 0;
                return FALSE;
            }
        }
    } else if (p->numReplies > 0 && (p->replies == NULL || p->errors == NULL)) {
        return FALSE;
    }
    for (int i = 0; i < p->numReplies; i++) {
        if (!xdr_arrayElement(xdrs, &p->replies[i], hdr, kvdReplyElem)) {
            if (dec) {
                // The element's codec may have read its detail before the frame failed.
                free(p->replies[i].detail);
                p->replies[i].queue = NULL;
                freePackReplies(p, i);
                p->numReplies = 0;
            }
            return FALSE;
        }
        if (dec && (p->replies[i].queue = strdup(queueName)) == NULL) {
            freePackReplies(p, i + 1);
            p->numReplies = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < p->numReplies; i++) {
        if (!xdr_arrayElement(xdrs, &p->errors[i], hdr, [](XDR *x, void *v, ZORHeader *) {
                return xdr_int(x, (int *)v);
            })) {
            if (dec) {
                freePackReplies(p, p->numReplies);
                p->numReplies = 0;
            }
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_packSubmitKvdReply(const struct packSubmitKvdReply *p)
{
    int sum = 4 + 8 * p->numReplies;
    for (int i = 0; p->replies != NULL && i < p->numReplies; i++)
        sum += xdrsize_submitKvdReply(p->replies[i]) + 4;
    return (sum & ~3) + 4;
}
