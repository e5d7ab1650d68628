// The submission as it travels to another cluster: the layout of releases
// before 6.0, then an extension part with everything added since, gated by
// the peer's version. Texts longer than the old limits travel again in an
// id/string set that both parts share; the post-execution command has a
// set of its own. A failed decode releases everything it allocated.
#include "zuk.xdrsub.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>

// Carries one submission to another cluster or reads it back, using one walk over the members for
// both directions, so the order of the calls is the wire order. xdr_submitReq4Rmt holds the set
// that ties the two parts together: the first gathers overlong texts in it while encoding, the
// second writes it out, or reads it and puts the texts back into the record. The numbers here are
// compared with hdr->version. Gated items are written whatever the version and tested only when
// reading, except the sets, the spool names and userTgt, which the encoder also leaves out for
// older peers.
enum {
    RMT_V_MAIL = 3,
    RMT_V_DULM = 4,
    RMT_V_TIMEEVENT = 5,
    RMT_V_SPOOL = 8,
    RMT_V_RSV = 11,
    RMT_V_JOBGROUP = 13,
    RMT_V_LICENSE = 14,
    RMT_V_SET = 17,
    RMT_V_POSTEXEC = 19,
    RMT_V_REQUEUE = 20,
    RMT_V_POSTEXEC_SET = 21,
    RMT_V_SETEXTRA = 23,
    RMT_V_OPTIONS4 = 25,
    RMT_V_CLUSTERS = 26,
    RMT_V_NETWORK = 27,
    RMT_V_STAGEIN = 30,
};

#define RMT_OPT2_EXT_ONLY 0x40000      // only the extension part may set it
#define RMT_OPT3_APP 0x1
#define RMT_OPT3_POSTEXEC 0x10
#define RMT_OPT3_RUNTIME 0x80
#define RMT_OPT3_MIGRATION 0x800
#define RMT_PROJECT_SENT_MAX 59        // the old form's project name length
#define RMT_LONG_CMD_LEN 512

// Entries that subDispatchSet_ applies to members of the record. The project name is among them
// because codeProject may have sent only its start. The post-execution command is absent: it has
// its own form below.
static const int rmtMemberIds[] = {
    SUBREQ_ID_INFILE,       SUBREQ_ID_OUTFILE,   SUBREQ_ID_ERRFILE,       SUBREQ_ID_CWD,
    XFILE_SUBFN_ID,         XFILE_EXECFN_ID,     SUBREQ_ID_COMMAND,       SUBREQ_ID_JOBNAME,
    SUBREQ_ID_INFILE_SPOOL, SUBREQ_ID_COMMAND_SPOOL, SUBREQ_ID_PREEXEC,   SUBREQ_ID_CHKPNTDIR,
    SUBREQ_ID_JOB_DESCRIPTION, SUBREQ_ID_RLIMITS64, SUBREQ_ID_PROJECT,
};

// Set ids that decoding keeps in the extension list under the same id.
static const struct subIdRange_ rmtExtIds[] = {
    {1007, 1007}, {1012, 1013}, {1028, 1028}, {1036, 1038}, {1040, 1040}, {1044, 1044},
    {1058, 1058}, {1070, 1073}, {1078, 1082}, {1085, 1085}, {1088, 1090}, {1092, 1092},
    {1103, 1106}, {1109, 1109},
};

static const struct subSetForm_ rmtSetForm = {rmtMemberIds, sizeof rmtMemberIds / sizeof rmtMemberIds[0], rmtExtIds,
                                              sizeof rmtExtIds / sizeof rmtExtIds[0]};

// The second set takes a single id and no extension ranges, so another id arriving in it is
// dropped.
static const int postExecIds[] = {SUBREQ_ID_POSTEXEC};
static const struct subSetForm_ postExecSetForm = {postExecIds, 1, NULL, 0};

// Gives the listed members the same text and stops at the first that fails; those already set are
// left to the caller's fail path.
static bool_t defaults(std::initializer_list<char **> members, const char *value = "")
{
    for (char **m : members)
        if (!subSetDefault_(m, value))
            return FALSE;
    return TRUE;
}

// The order inside the braces is the wire order, so reordering a list at a call changes the
// format.
static bool_t xdrStrings(XDR *xdrs, std::initializer_list<char **> members)
{
    for (char **m : members)
        if (!xdr_var_string(xdrs, m))
            return FALSE;
    return TRUE;
}

// The old form has room for a shorter project name; the whole name follows
// in the extension list.
static bool_t codeProject(XDR *xdrs, char **project)
{
    // A name of 59 characters goes out whole, one of 60 is cut to its first 59. Decoding and a
    // null name take the plain path.
    if (xdrs->x_op != XDR_ENCODE || *project == NULL || strlen(*project) <= RMT_PROJECT_SENT_MAX)
        return xdr_var_string(xdrs, project);
    // The cut is made in a local copy, so the record keeps its full name.
    char cut[RMT_PROJECT_SENT_MAX + 1];
    memcpy(cut, *project, RMT_PROJECT_SENT_MAX);
    cut[RMT_PROJECT_SENT_MAX] = '\0';
    char *p = cut;
    return xdr_var_string(xdrs, &p);
}

// Each 32-bit limit from its 64-bit one, -1 where that does not fit.
static void limitsFrom64(struct submitReq *r)
{
    // For example, 3600 is copied, while 2147483648 and any negative value become -1. The result
    // overwrites rLimits in the record being encoded.
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
        r->rLimits[i] = r->rLimits64[i] >= 0 && r->rLimits64[i] <= INT32_MAX ? (int)r->rLimits64[i] : -1;
}

// A decode releases the record's old members before reading, so r must come in with valid or null
// pointers, not uninitialised ones. After a successful encode the set still holds the overlong
// texts, which the extension part has to send.
bool_t xdr_submitReq4Rmt_pre60(XDR *xdrs, struct submitReq *r, ZORHeader *hdr, struct id_VarStringSet *set)
{
    const int version = hdr->version;
    const bool_t dec = xdrs->x_op == XDR_DECODE;
    const bool_t enc = xdrs->x_op == XDR_ENCODE;

    set->num = 0;
    if (!enc) {
        freeSubmitReqMembers_(r);
        if (xdrs->x_op == XDR_FREE)
            return TRUE;
        if (!subEmptyBuffers_(r))
            return FALSE;
    }
    // Only a decode gives up the record's members on failure; while encoding they still belong to
    // the caller. The set is emptied either way.
    auto fail = [&]() {
        if (dec)
            freeSubmitReqMembers_(r);
        freeId_VarStringSet(set);
        set->num = 0;
        return FALSE;
    };
    // Read from version v on; the encoder always writes the item.
    auto gateE = [&](int v) { return enc || version >= v; };

    u_int options = (u_int)r->options;
    if (!xdr_u_int(xdrs, &options) || !xdrStrings(xdrs, {&r->queue, &r->resReq}) || !xdr_int(xdrs, &r->numProcessors))
        return fail();
    r->options = (int)options;

    if (!subFixed_(xdrs, r->fromHost) || !xdr_var_string(xdrs, &r->dependCond)
        || !subStringLong_(xdrs, &r->jobName, set, SUBREQ_ID_JOBNAME, ZO_LONGER_STRING_LEN)
        || !subStringLong_(xdrs, &r->command, set, SUBREQ_ID_COMMAND, ZO_LONGER_STRING_LEN)
        || !subFixed_(xdrs, r->jobFile) || !subFixedLong_(xdrs, r->inFile, set, SUBREQ_ID_INFILE)
        || !subFixedLong_(xdrs, r->outFile, set, SUBREQ_ID_OUTFILE)
        || !subFixedLong_(xdrs, r->errFile, set, SUBREQ_ID_ERRFILE)
        || !xdr_longer_stringNew(xdrs, &r->preExecCmd, set, SUBREQ_ID_PREEXEC, RMT_LONG_CMD_LEN))
        return fail();

    if (!subFixed_(xdrs, r->hostSpec) || !subStringArray_(xdrs, &r->numAskedHosts, &r->askedHosts, TRUE))
        return fail();

    // Has to precede subLimitsTimes_, which sends rLimits; otherwise the values sent would not
    // follow rLimits64.
    if (enc)
        limitsFrom64(r);
    if (!subLimitsTimes_(xdrs, r, TRUE))
        return fail();

    if (!subFixedLong_(xdrs, r->chkpntDir, set, SUBREQ_ID_CHKPNTDIR) || !subFixed_(xdrs, r->subHomeDir)
        || !subFixedLong_(xdrs, r->cwd, set, SUBREQ_ID_CWD))
        return fail();

    if (!subXfiles_(xdrs, r, hdr, set) || !xdr_afsTokens(xdrs, &r->afsTokens, hdr))
        return fail();

    if (gateE(RMT_V_MAIL)) {
        if (!xdr_var_string(xdrs, &r->mailUser) || !codeProject(xdrs, &r->projectName))
            return fail();
    } else if (!defaults({&r->mailUser, &r->projectName})) {
        return fail();
    }
    if (gateE(RMT_V_DULM)) {
        if (!xdr_int(xdrs, &r->dulmPort) || !xdr_int(xdrs, &r->maxNumProcessors)
            || !xdrStrings(xdrs, {&r->loginShell, &r->schedHostType}))
            return fail();
    } else {
        r->dulmPort = 0;
        // A peer below version 4 sends a single processor count, so it serves as the maximum too:
        // 4 read above gives a maximum of 4.
        r->maxNumProcessors = r->numProcessors;
        if (!defaults({&r->loginShell, &r->schedHostType}))
            return fail();
    }
    if (gateE(RMT_V_TIMEEVENT)) {
        if (!xdrStrings(xdrs, {&r->timeEvent, &r->userGroup, &r->exceptList}) || !xdr_int(xdrs, &r->options2))
            return fail();
    } else {
        r->options2 = 0;
        if (!defaults({&r->timeEvent, &r->userGroup, &r->exceptList}))
            return fail();
    }
    // Tested on the version alone, so the encoder too leaves these two out for a peer below 8,
    // whereas it writes userPriority regardless.
    if (version >= RMT_V_SPOOL
        && (!subFixedLong_(xdrs, r->inFileSpool, set, SUBREQ_ID_INFILE_SPOOL)
            || !subFixedLong_(xdrs, r->commandSpool, set, SUBREQ_ID_COMMAND_SPOOL)))
        return fail();
    if (!subGatedInt_(xdrs, &r->userPriority, gateE(RMT_V_SPOOL), -1))
        return fail();
    if (gateE(RMT_V_RSV) ? !xdr_var_string(xdrs, &r->rsvId) : !defaults({&r->rsvId}))
        return fail();
    if (dec) {
        if (!defaults({&r->sla, &r->extsched}))
            return fail();
        // The bit as received is dropped before the extension part runs; clearing it later could
        // undo what that part has set.
        r->options2 &= ~RMT_OPT2_EXT_ONLY;
        r->jobFileData.len = 0;   // not part of this form
    }
    return TRUE;
}

// Expects the record and set just handled by the first part: it sends or applies the gathered
// texts and falls back on rLimits and cwd, which that part has decoded.
bool_t xdr_submitReq4Rmt_ext(XDR *xdrs, struct submitReq *r, ZORHeader *hdr, struct id_VarStringSet *set)
{
    const int version = hdr->version;
    const bool_t dec = xdrs->x_op == XDR_DECODE;
    const bool_t enc = xdrs->x_op == XDR_ENCODE;

    if (xdrs->x_op == XDR_FREE) {
        free(r->jobDescription);
        r->jobDescription = NULL;
        freeSubmitExt(&r->submitExt);
        return TRUE;
    }
    struct id_VarStringSet postExecSet;
    // Must be zero before fail can run, since fail releases this set too.
    postExecSet.num = 0;
    auto fail = [&]() {
        // This also drops what the first part decoded, so no half-read record is left.
        if (dec)
            freeSubmitReqMembers_(r);
        freeId_VarStringSet(set);
        set->num = 0;
        freeId_VarStringSet(&postExecSet);
        return FALSE;
    };
    auto gateE = [&](int v) { return enc || version >= v; };

    if (gateE(RMT_V_JOBGROUP)) {
        if (!xdrStrings(xdrs, {&r->jobGroup, &r->warningAction}) || !xdr_int(xdrs, &r->warningTimePeriod))
            return fail();
    } else {
        r->warningTimePeriod = -1;
        if (!defaults({&r->jobGroup, &r->warningAction}))
            return fail();
    }
    if (gateE(RMT_V_LICENSE) ? !xdr_var_string(xdrs, &r->licenseProject) : !defaults({&r->licenseProject}))
        return fail();
    if (gateE(RMT_V_SET)) {
        if (!xdr_int(xdrs, &r->options3))
            return fail();
    } else {
        r->options3 = 0;
    }
    // The name travels only with its bit, so options3 has to be coded first. An encoder without
    // the bit reaches the else branch as well, hence the dec test there.
    if (gateE(RMT_V_SET) && (r->options3 & RMT_OPT3_APP)) {
        if (!xdr_var_string(xdrs, &r->app))
            return fail();
    } else if (dec && !defaults({&r->app})) {
        return fail();
    }

    // These entries must be in the set before it is written below. A peer from 17 to 22 gets a set
    // without them.
    if (enc && version >= RMT_V_SETEXTRA && !subAddSetEntries_(r, set))
        return fail();
    if (dec) {
        if (version < RMT_V_SETEXTRA)
            r->options3 &= ~SUBREQ_OPT3_JOB_DESCRIPTION;
        // -1 marks a limit that no entry has supplied; the loop after the set replaces it from
        // rLimits.
        std::fill(r->rLimits64, r->rLimits64 + ZUK_RLIM_NLIMITS, (int64_t)-1);
    }
    if (version >= RMT_V_SET) {
        if (!xdr_id_VarStringSet(xdrs, set) || (dec && !subDispatchSet_(r, set, &rmtSetForm)))
            return fail();
    }
    freeId_VarStringSet(set);
    set->num = 0;
    if (dec) {
        if (r->jobDescription == NULL && !defaults({&r->jobDescription}))
            return fail();
        // A limit of 5000000000 arrives as -1 in rLimits and in full through entry 1086, so it is
        // kept; with no entry, a 3600 in rLimits is copied here. A limit that is -1 in both stays
        // -1.
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            if (r->rLimits64[i] == -1)
                r->rLimits64[i] = r->rLimits[i];
    }

    bool_t postExec = gateE(RMT_V_POSTEXEC);
    if (postExec && (r->options3 & RMT_OPT3_POSTEXEC)) {
        if (!xdr_longer_stringNew(xdrs, &r->postExecCmd, &postExecSet, SUBREQ_ID_POSTEXEC, RMT_LONG_CMD_LEN))
            return fail();
    } else if (dec && !defaults({&r->postExecCmd})) {
        return fail();
    }
    // Needs both version 19 and the runtime bit; otherwise nothing is coded and a decode stores
    // -1.
    if (!subGatedInt_(xdrs, &r->runtimeEstimation, postExec && (r->options3 & RMT_OPT3_RUNTIME), -1))
        return fail();

    if (gateE(RMT_V_REQUEUE)) {
        if (!xdr_var_string(xdrs, &r->requeueEValues) || !xdr_requeue(xdrs, &r->requeue, hdr)
            || !xdr_int(xdrs, &r->initChkpntPeriod))
            return fail();
        if (!subGatedInt_(xdrs, &r->migThreshold, r->options3 & RMT_OPT3_MIGRATION, -1))
            return fail();
    } else {
        r->requeue.numExitValues = 0;
        r->requeue.exitValues = NULL;
        r->initChkpntPeriod = 0;
        r->migThreshold = -1;
        if (!defaults({&r->requeueEValues}))
            return fail();
    }

    if (version >= RMT_V_POSTEXEC_SET) {
        if (!xdr_id_VarStringSet(xdrs, &postExecSet) || (dec && !subDispatchSet_(r, &postExecSet, &postExecSetForm)))
            return fail();
    }
    // After a decode subDispatchSet_ has already released the set; this call covers the encoder.
    freeId_VarStringSet(&postExecSet);
    postExecSet.num = 0;

    if (gateE(RMT_V_POSTEXEC_SET)) {
        if (!xdr_var_string(xdrs, &r->notifyCmd))
            return fail();
    } else {
        // Reached only when decoding from a peer below 21, which sends no command for the flag to
        // refer to.
        r->options3 &= ~SUBREQ_OPT3_NOTIFY_CMD;
        if (!defaults({&r->notifyCmd}))
            return fail();
    }
    if (!subGatedInt_(xdrs, &r->options4, gateE(RMT_V_OPTIONS4), 0)
        || !subLenOpaque_(xdrs, &r->userTgt, 0, version >= RMT_V_CLUSTERS))
        return fail();
    if (gateE(RMT_V_CLUSTERS)) {
        if (!xdrStrings(xdrs, {&r->subcwd, &r->outdir, &r->gdTmpls, &r->gdVmActions}))
            return fail();
    } else if (!defaults({&r->subcwd}, r->cwd) || !defaults({&r->outdir, &r->gdTmpls, &r->gdVmActions})) {
        return fail();
    }
    if (!subNetwork_(xdrs, r, hdr, gateE(RMT_V_NETWORK)))
        return fail();
    if (gateE(RMT_V_STAGEIN)) {
        if (!subStinFiles_(xdrs, r, hdr) || !xdr_var_string2(xdrs, &r->dataGrp))
            return fail();
    } else {
        r->nStinFile = 0;
        r->stinFile = NULL;
        if (!defaults({&r->dataGrp}))
            return fail();
    }
    return TRUE;
}

// The second part runs only if the first succeeded, because a failed decode has already released
// the record's members.
bool_t xdr_submitReq4Rmt(XDR *xdrs, struct submitReq *r, ZORHeader *hdr)
{
    struct id_VarStringSet set;
    set.num = 0;
    bool_t ok = xdr_submitReq4Rmt_pre60(xdrs, r, hdr, &set) && xdr_submitReq4Rmt_ext(xdrs, r, hdr, &set);
    freeId_VarStringSet(&set);
    return ok;
}
