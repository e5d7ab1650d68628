// Pack submission: every record of the caller's pack is prepared as a
// single submission is, the prepared ones travel in one request (operation
// 134), and the one reply is reported per pack-file line, or handed back
// in the caller's reply structure. One authentication block serves the
// process unless the site asks for one per pack.
#include "zuk.subpack.h"

#include <errno.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <syslog.h>
#include <unistd.h>

#include <vector>

#include "lib.confmisc.h"
#include "lib.table.h"
#include "lib.trivak.h"
#include "lib.xdr.h"
#include "zuk.arm.h"
#include "zuk.conn.h"
#include "zuk.mervot.h"
#include "zuk.route.h"
#include "zuk.spool.h"
#include "zuk.submit.h"
#include "zuk.subparams.h"
#include "zuk.subuser.h"
#include "zuk.xdrsub.h"
#include "zuk.util.h"

int *req2line = NULL;
char **err4Reqs = NULL;
int *zukerrno4Reqs = NULL;
int *badHostIndex4Reqs = NULL;

static zorAuth packAuth;
static int isAuthed = 0;
static int firstTime = 1;
static hTab subEnvForPack;

static const char submitPackLabel[] = "zuk_submitPack()";
static const char packLabel[] = "zuk_submit_pack";
static const char sendLabel[] = "send_pack_batch";

#define PACK_SUCCESS_EVALUES_MAX 511
#define PACK_ENV_TABLE_SLOTS 50
#define RESREQ_VALID 328
#define ZUK_OP_SUBMIT_PACK 134

static bool yesParam(int row)
{
    const char *v = zukParams[row].paramValue;
    return v != NULL && strcasecmp(v, "y") == 0;
}

static const char *verdictText(void)
{
    return getenv("MIRT_CHK_RESREQ") != NULL ? "Job cannot be submitted" : "Job not submitted";
}

void postPackSubMsg(const struct submit *req, int64_t jobId, const struct submitKvdReply *reply)
{
    FILE *out = getenv("MIRT_STDERR") != NULL ? stderr : stdout;
    const char *fmt = (req->options & (SUB_QUEUE | SUB_RESTART)) == 0 ? "Job <%s> is submitted to default queue <%s>.\n"
                                                                       : "Job <%s> is submitted to queue <%s>.\n";
    fprintf(out, fmt, zuk_jobid2str(jobId), reply != NULL && reply->queue != NULL ? reply->queue : "");
    fflush(stdout);
    prtBETime_(req);
    fflush(stderr);
}

// ---- preparing the records ----

static void removePackNewLines(struct submit *s)
{
    char *texts[] = {s->resReq,    s->dependCond,  s->preExecCmd,     s->mailUser,       s->timeEvent,
                     s->jobName,   s->queue,       s->inFile,         s->outFile,        s->errFile,
                     s->chkpntDir, s->projectName, s->userGroup,      s->rsvId,          s->jobGroup,
                     s->sla,       s->extsched,    s->warningAction,  s->licenseProject, s->app,
                     s->cwd,       s->postExecCmd, s->requeueEValues, s->notifyCmd};
    for (char *t : texts)
        subNewLine_(t);
    for (int i = 0; s->askedHosts != NULL && i < s->numAskedHosts; i++)
        subNewLine_(s->askedHosts[i]);
}

// The default queue of the environment, for a record that names none.
static void defaultQueue(struct submit *s, packRecord &p)
{
    const char *queue = nonEmptyEnv_("ZUK_DEFAULTQUEUE");
    if ((s->options & SUB_QUEUE) == 0 && queue != NULL) {
        s->queue = (char *)queue;
        s->options |= SUB_QUEUE;
        p.queueFromEnv = true;
    }
}

// Defaults of the environment; the record gets its own values back when
// the call ends.
static int envDefaults(struct submit *s, packRecord &p)
{
    const char *group = nonEmptyEnv_("ZUK_DEFAULT_USERGROUP");
    if ((s->options & SUB_USER_GROUP) == 0 && group != NULL) {
        s->userGroup = (char *)group;
        s->options |= SUB_USER_GROUP;
        p.groupFromEnv = true;
    }
    const char *resReq = nonEmptyEnv_("ZUK_DEFAULT_RESREQ");
    if ((s->options & SUB_RES_REQ) == 0 && resReq != NULL) {
        char *copy = strdup(resReq);
        if (copy == NULL) {
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
        p.ownResReq = s->resReq;
        s->resReq = copy;
        s->options |= SUB_RES_REQ;
        p.resReqFromEnv = true;
    }
    if (getenv("MIRT_CHK_RESREQ") != NULL)
        s->options3 |= SUB3_CHECK_RES_REQ;
    defaultQueue(s, p);
    return 0;
}

static void exportGroupOnce(void)
{
    if (!firstTime)
        return;
    firstTime = 0;
    exportSubmitGroup_(packLabel);
}

// A fresh selection table holding a copy of the pack's environment; -1
// when memory runs out.
static int copyPackEnv(void)
{
    freeReadyTable_(&subEnvVarTable);
    h_initTab_(&subEnvVarTable, PACK_ENV_TABLE_SLOTS);
    if (!h_tabReady_(&subEnvForPack))
        return 0;
    hTabIter iter;
    for (hEnt *e = h_firstEnt_(&subEnvForPack, &iter); e != NULL; e = h_nextEnt_(&iter)) {
        int isNew = 0;
        hEnt *n = h_addEnt_(&subEnvVarTable, e->key, &isNew);
        if (n == NULL || (e->data != NULL && (n->data = strdup((const char *)e->data)) == NULL)) {
            zukerrno = ZUKE_NO_MEM;
            return -1;
        }
    }
    return 0;
}

// A text of the request shrunk to what it holds.
static void fitText(char **text)
{
    if (*text == NULL)
        return;
    char *fit = (char *)realloc(*text, strlen(*text) + 1);
    if (fit != NULL)
        *text = fit;
}

// Keeps a spooled path that the shared spool record received.
static bool keepSpooled(char **to, char **field, const char *path)
{
    if (path[0] == '\0')
        return true;
    if ((*to = strdup(path)) == NULL)
        return false;
    *field = *to;
    return true;
}

enum recordOutcome { REC_OK, REC_FAILED, REC_END };

// Steps 5 to 16 of one record: REC_OK, REC_FAILED (the batch error says
// why), or REC_END when the call must end without sending anything.
static recordOutcome prepareSubmitRecord(struct submit *s, packRecord &p, char *homeBuf, char *spoolRec, int *badHost)
{
    static const char fn[] = "zuk_submit_pack";
    struct submitReq *r = p.req;
    if ((r->cwd = (char *)calloc(SUBREQ_CWD_LEN, 1)) == NULL)
        return REC_END;
    exportGroupOnce();
    if (enableGaskol)
        makeCleanToRunMervot();
    if (getUserInfo(r, s) < 0) {
        zo_syslog(LOG_DEBUG, "%s: getUserInfo() failed, zukerrno=%d zoerrno=%d", fn, zukerrno, zoerrno);
        return REC_FAILED;
    }
    defaultQueue(s, p);
    if (enableGaskol) {
        mervotModifyJobOption(s, MERVOT_MODE_SUBMIT);
        if (s->subEnvVars != NULL) {
            if (saveMervotEnvContent() < 0) {
                zo_syslog(LOG_DEBUG, "%s: saveMervotEnvContent() failed", fn);
                return REC_FAILED;
            }
            logEnvSpec(fn, s->subEnvVars);
        }
        mervotModifyEnv(NULL, s);
    }
    struct submitJobReply local = {NULL, 0, NULL, -1};
    if (getCommonParams(s, r, &local) < 0) {
        zo_syslog(LOG_DEBUG, "%s: getCommonParams() failed, zukerrno=%d zoerrno=%d", fn, zukerrno, zoerrno);
        *badHost = local.badIndex;
        return REC_FAILED;
    }
    if (!isAuthed) {
        int tokens[2] = {0, 0};
        struct authAuxInfo server;
        memset(&server, 0, sizeof server);
        if (authTicketTokens_(&packAuth, tokens, NULL, &server) < 0) {
            zo_syslog(LOG_DEBUG, "%s: authTicketTokens_() failed, zukerrno=%d zoerrno=%d", fn, zukerrno, zoerrno);
            return REC_FAILED;
        }
        isAuthed = 1;
    }
    setARM4Correlator(s);
    r->subHomeDir = homeBuf;
    if ((s->options & SUB_RES_REQ) && s->resReq != NULL &&
        (r->resReq = (char *)calloc(strlen(s->resReq) + 1, 1)) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return REC_END;
    }
    if ((r->command = (char *)calloc(SUBREQ_CMD_LEN, 1)) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return REC_END;
    }
    memset(spoolRec, 0, SUB_SPOOL_REC_LEN);
    int rc = getOtherParams(s, r, &local, &packAuth, spoolRec);
    if (!keepSpooled(&p.spoolIn, &r->inFileSpool, spoolRec) ||
        !keepSpooled(&p.spoolCmd, &r->commandSpool, spoolRec + SUB_SPOOL_PATH_LEN)) {
        zukerrno = ZUKE_NO_MEM;
        return REC_END;
    }
    if (rc < 0) {
        zo_syslog(LOG_DEBUG, "%s: getOtherParams() failed, zukerrno=%d zoerrno=%d errno=%d", fn, zukerrno, zoerrno,
                  errno);
        return REC_FAILED;
    }
    fitText(&r->command);
    fitText(&r->cwd);
    if (s->subEnvVars != NULL) {
        rc = copyPackEnv() < 0 ? -1 : processEnvVarRequest(s->subEnvVars);
        freeReadyTable_(&subEnvVarTable);
        if (rc < 0)
            return REC_FAILED;
    }
    rc = createJobInfoFile(s, &p.jobFile);
    r->submitExt = s->submitExt;
    if (rc < 0) {
        zo_syslog(LOG_DEBUG, "%s: createJobInfoFile() failed, zukerrno=%d", fn, zukerrno);
        freeReadyTable_(&processEnvVarTable);
        return REC_FAILED;
    }
    if (s->subEnvVars != NULL)
        freeReadyTable_(&processEnvVarTable);
    r->jobFileData = p.jobFile;
    r->userTgt = {0, NULL};
    if (yesParam(ZP_ZUK_KRB_TGT_FWD) || yesParam(ZP_ZOR_FORWARD_USER_TGT))
        getUserTGT(&r->userTgt);
    return REC_OK;
}

static void releaseRecord(struct submit *s, packRecord &p)
{
    struct submitReq *r = p.req;
    if (r != NULL) {
        if (!p.submitted) {
            removeSpooledFile_(p.spoolIn);
            removeSpooledFile_(p.spoolCmd);
        }
        free(r->cwd);
        free(r->subcwd);
        free(r->command);
        free(r->resReq);
        free(r->dataGrp);
        free(r->allocHostfilePath);
        freeAllocHostInfo(&r->allocHosts);
        free(r->userTgt.data);
        free(r->network.protocols);
        if (r->requeue.exitValues != NULL) {
            free(r->requeueEValues);
            free(r->requeue.exitValues);
        }
        for (int i = 0; r->stinFile != NULL && i < r->nStinFile; i++) {
            free(r->stinFile[i].host);
            free(r->stinFile[i].name);
            free(r->stinFile[i].hash);
        }
        free(r->stinFile);
        free(r);
    }
    free(p.jobFile.data);
    free(p.spoolIn);
    free(p.spoolCmd);
    if (p.queueFromEnv) {
        s->queue = NULL;
        s->options &= ~SUB_QUEUE;
    }
    if (p.groupFromEnv) {
        s->userGroup = NULL;
        s->options &= ~SUB_USER_GROUP;
    }
    if (p.resReqFromEnv) {
        free(s->resReq);
        s->resReq = p.ownResReq;
        s->options &= ~SUB_RES_REQ;
    }
}

// ---- sending and reporting ----

static void freeReplyList(struct packSubmitReply *list)
{
    for (int i = 0; list->replies != NULL && i < list->num; i++) {
        if (list->replies[i] != NULL) {
            free(list->replies[i]->queue);
            free(list->replies[i]->badName);
            free(list->replies[i]);
        }
    }
    free(list->replies);
    free(list->errs);
    list->replies = NULL;
    list->errs = NULL;
    list->num = 0;
}

static bool allocReplyList(struct packSubmitReply *list, int num)
{
    list->num = 0;
    list->errs = (int *)calloc((size_t)(num > 0 ? num : 1), sizeof(int));
    list->replies = (struct submitJobReply **)calloc((size_t)(num > 0 ? num : 1), sizeof(struct submitJobReply *));
    return list->errs != NULL && list->replies != NULL;
}

static struct submitJobReply *newReply(int64_t jobId, int badIndex, const char *queue, const char *badName)
{
    struct submitJobReply *r = (struct submitJobReply *)calloc(1, sizeof *r);
    if (r == NULL)
        return NULL;
    r->jobId = jobId;
    r->badIndex = badIndex;
    r->queue = queue != NULL ? strdup(queue) : NULL;
    r->badName = badName != NULL ? strdup(badName) : NULL;
    if ((queue != NULL && r->queue == NULL) || (badName != NULL && r->badName == NULL)) {
        free(r->queue);
        free(r->badName);
        free(r);
        return NULL;
    }
    return r;
}

// The command's view of its lines: how many req2line holds before its 0.
static int knownLines(void)
{
    int n = 0;
    while (req2line != NULL && req2line[n] != 0)
        n++;
    return n;
}

static void linePrefix(FILE *out, int line, int lines)
{
    if (line < lines)
        fprintf(out, "Line#%d ", req2line[line]);
}

static const char *rejectedLine(int line, int lines)
{
    return err4Reqs != NULL && line < lines ? err4Reqs[line] : NULL;
}

// The encoded request of the records to be sent, or -1.
static int encodePack(struct submitReq **reqs, int num, struct zorAuth *auth, int size, char **request)
{
    struct packSubmitReq pack = {num, reqs};
    int total = size + 4 + xdr_zorAuthSize(auth);
    int len = encodeRequest_(ZUK_OP_SUBMIT_PACK, &pack, (zoXdrFunc)xdr_packSubmitReq, auth, total, request);
    if (len < 0 && zukerrno == ZUKE_NO_MEM)
        zo_syslog(LOG_DEBUG, "%s: request_buf malloc (%d) failed: %m", sendLabel, total);
    return len;
}

struct walkState {
    struct packSubmitReply *reply;
    struct packSubmitReply *hulmer;
    int accepted = 0, rejected = 0;
    int lines = 0;
};

// A record refused before it was sent.
static bool reportUnsent(struct submit *s, int index, int line, walkState &w)
{
    int err = zukerrno4Reqs[index];
    int badIndex = err == ZUKE_BAD_HOST ? badHostIndex4Reqs[index] : 0;
    if (w.reply == NULL) {
        zukerrno = err;
        linePrefix(stderr, line, w.lines);
        char empty[1] = "";
        struct submitKvdReply fake = {0, empty, badIndex, empty};
        prtPackErrMsg(s, &fake);
        fprintf(stderr, ". %s.\n", verdictText());
    } else {
        w.reply->errs[index] = err;
        if (err == ZUKE_BAD_HOST && (w.reply->replies[index] = newReply(0, badIndex, NULL, NULL)) == NULL)
            return false;
        w.reply->num = index + 1;
    }
    w.hulmer->errs[index] = err;
    w.hulmer->num = index + 1;
    w.rejected++;
    return true;
}

// A record the daemon answered.
static bool reportSent(struct submit *s, int index, int line, const struct submitKvdReply &res, int err,
                       packRecord &p, walkState &w)
{
    bool checking = getenv("MIRT_CHK_RESREQ") != NULL;
    bool accepted = err == 0 || (checking && err == RESREQ_VALID);
    if (w.reply == NULL) {
        if (err == 0) {
            if (getenv("MIRT_QUIET") == NULL) {
                linePrefix(getenv("MIRT_STDERR") != NULL ? stderr : stdout, line, w.lines);
                postPackSubMsg(s, res.jobId, &res);
            }
        } else {
            zukerrno = err;
            linePrefix(stderr, line, w.lines);
            prtPackErrMsg(s, &res);
            if (accepted)
                fprintf(stderr, ".\n");
            else
                fprintf(stderr, ". %s.\n", checking ? "Job cannot be submitted" : "Job not submitted");
        }
    } else {
        if ((w.reply->replies[index] = newReply(res.jobId, res.badItemIndex, res.queue, res.detail)) == NULL)
            return false;
        w.reply->errs[index] = err;
        w.reply->num = index + 1;
    }
    if (err == 0) {
        p.submitted = 1;
        if ((w.hulmer->replies[index] = newReply(res.jobId, 0, res.queue, NULL)) == NULL)
            return false;
    }
    w.hulmer->errs[index] = err;
    w.hulmer->num = index + 1;
    if (accepted)
        w.accepted++;
    else
        w.rejected++;
    return true;
}

int send_pack_batch(struct submit **subs, packRecord *recs, int num, struct packSubmitReply *reply,
                    struct zorAuth *auth, int *accepted, int *rejected, struct packSubmitReply *hulmer)
{
    zukerrno = ZUKE_BAD_ARG;
    zo_syslog(LOG_DEBUG, "%s: Entering this routine...", sendLabel);

    std::vector<struct submitReq *> toSend;
    std::vector<char *> ownExtsched((size_t)num, NULL);
    std::vector<bool> digested((size_t)num, false);
    int size = 0;
    for (int i = 0; i < num; i++) {
        struct submitReq *r = recs[i].req;
        if (r == NULL || zukerrno4Reqs[i] != 0)
            continue;
        // The digest covers the working directory as it travels.
        subNewLine_(r->cwd);
        subNewLine_(r->subcwd);
        if (zukCommIntegrityCheck == 1) {
            ownExtsched[(size_t)i] = r->extsched;
            if (appDigToSubmitReqExt(r, auth, &ownExtsched[(size_t)i]) < 0) {
                zukerrno4Reqs[i] = zukerrno != 0 ? zukerrno : ZUKE_BAD_ARG;
                zukerrno = ZUKE_BAD_ARG;
                if (!skipErrorLine) {
                    num = i + 1;
                    break;
                }
                continue;
            }
            digested[(size_t)i] = true;
        }
        toSend.push_back(r);
        size += xdrSubReqSize(r) + xdrIdVarStrSubSize(r) + 4;
    }

    struct packSubmitKvdReply kvd = {0, NULL, NULL};
    bool decoded = false;
    zukerrno = ZUKE_NO_ERROR;
    if (!toSend.empty()) {
        char *request = NULL;
        int len = encodePack(toSend.data(), (int)toSend.size(), auth, size, &request);
        for (int i = 0; i < num; i++) {
            if (digested[(size_t)i]) {
                free(recs[i].req->extsched);
                recs[i].req->extsched = ownExtsched[(size_t)i];
            }
        }
        if (len < 0) {
            if (zukerrno != ZUKE_NO_MEM)
                zukerrno = ZUKE_XDR;
            *accepted = *rejected = -1;
            return -1;
        }
        char *body = NULL;
        ZORHeader hdr;
        memset(&hdr, 0, sizeof hdr);
        int cc = callmaster(NULL, request, len, &body, &hdr, NULL, 0, NULL);
        free(request);
        if (cc < 0) {
            zo_syslog(LOG_DEBUG, "%s: callmaster() failed; cc=%d", sendLabel, cc);
        } else {
            zukerrno = (int16_t)hdr.opcode;
            if (cc > 0 && body != NULL) {
                XDR xdrs;
                xdrmem_create(&xdrs, body, (u_int)cc, XDR_DECODE);
                decoded = xdr_packSubmitKvdReply(&xdrs, &kvd, &hdr);
                xdr_destroy(&xdrs);
                if (!decoded) {
                    XDR fx;
                    xdrmem_create(&fx, NULL, 0, XDR_FREE);
                    xdr_packSubmitKvdReply(&fx, &kvd, &hdr);
                    xdr_destroy(&fx);
                    zukerrno = ZUKE_XDR;
                }
            }
            if (kvd.numReplies < (int)toSend.size())
                skipErrorLine = 0;
        }
        free(body);
    }

    int result = -1;
    walkState w;
    w.reply = reply;
    w.hulmer = hulmer;
    w.lines = knownLines();
    if (zukerrno != ZUKE_NO_ERROR) {
        *accepted = *rejected = -1;
        goto out;
    }
    if ((reply != NULL && !allocReplyList(reply, num)) || !allocReplyList(hulmer, num)) {
        zukerrno = ZUKE_NO_MEM;
        *accepted = *rejected = -1;
        goto out;
    }
    {
        int r = 0, k = 0, line = 0;
        // A record left without a verdict by a short reply is no success.
        bool stopped = false, unanswered = false;
        while (r < num && !stopped) {
            zukerrno = ZUKE_NO_ERROR;
            if (!skipErrorLine && kvd.numReplies < (int)toSend.size() && r > kvd.numReplies) {
                unanswered = true;
                break;
            }
            const char *msg = rejectedLine(line, w.lines);
            if (msg != NULL) {
                if (reply == NULL) {
                    linePrefix(stderr, line, w.lines);
                    fprintf(stderr, "%s. %s.\n", msg, verdictText());
                }
                w.rejected++;
                line++;
                continue;
            }
            if (zukerrno4Reqs[r] != 0) {
                stopped = !reportUnsent(subs[r], r, line, w);
            } else {
                if (k >= kvd.numReplies) {
                    skipErrorLine = 0;
                    unanswered = true;
                    break;
                }
                stopped = !reportSent(subs[r], r, line, kvd.replies[k], kvd.errors[k], recs[r], w);
                k++;
            }
            if (stopped)
                zukerrno = ZUKE_NO_MEM;
            r++;
            line++;
        }
        if (!stopped)
            zukerrno = ZUKE_NO_ERROR;
        for (const char *msg; (msg = rejectedLine(line, w.lines)) != NULL && (skipErrorLine || w.rejected == 0);
             line++) {
            linePrefix(stderr, line, w.lines);
            fprintf(stderr, "%s. %s.\n", msg, verdictText());
            w.rejected++;
        }
        *accepted = w.accepted;
        *rejected = w.rejected;
        result = w.rejected > 0 || stopped || unanswered ? -1 : 1;
    }

out:
    if (decoded) {
        XDR fx;
        xdrmem_create(&fx, NULL, 0, XDR_FREE);
        ZORHeader hdr;
        memset(&hdr, 0, sizeof hdr);
        xdr_packSubmitKvdReply(&fx, &kvd, &hdr);
        xdr_destroy(&fx);
    }
    return result;
}

// ---- the call ----

int zuk_submit_pack(struct packSubmit *pack, struct packSubmitReply *reply, int *acceptedNum, int *rejectedNum)
{
    zo_syslog(LOG_DEBUG, "%s: Entering this routine...", packLabel);
    if (yesParam(ZP_ZUK_TRIVAK_EACH_SUBPACK))
        isAuthed = 0;
    zukerrno = ZUKE_BAD_ARG;
    int localAccepted, localRejected;
    int *accepted = acceptedNum != NULL ? acceptedNum : &localAccepted;
    int *rejected = rejectedNum != NULL ? rejectedNum : &localRejected;
    *accepted = *rejected = -1;
    if (pack == NULL || pack->num < 0 || (pack->num > 0 && pack->reqs == NULL))
        return -1;
    if (!isAuthed) {
        memset(&packAuth, 0, sizeof packAuth);
        const char *success = getenv("ZUK_SUCCESS_EXIT_VALUES");
        if (success != NULL) {
            if (strlen(success) > PACK_SUCCESS_EVALUES_MAX) {
                fprintf(stderr, "%s: ZUK_SUCCESS_EXIT_VALUES is too long", success);
                return -1;
            }
            if (checkSuccessEValues(success) < 0)
                return -1;
        }
    }

    int num = pack->num;
    std::vector<packRecord> recs;
    std::vector<char> spoolRec(SUB_SPOOL_REC_LEN);
    char homeBuf[SUBREQ_HOME_LEN] = "";
    zukerrno4Reqs = (int *)calloc((size_t)(num > 0 ? num : 1), sizeof(int));
    badHostIndex4Reqs = (int *)calloc((size_t)(num > 0 ? num : 1), sizeof(int));
    struct packSubmitReply hulmer = {0, NULL, NULL};
    int result = -1, counted = 0;
    bool ended = false;
    if (zukerrno4Reqs == NULL || badHostIndex4Reqs == NULL) {
        zukerrno = ZUKE_NO_MEM;
        goto cleanup;
    }
    recs.resize((size_t)num);

    for (int i = 0; i < num && pack->reqs[i] != NULL; i++) {
        struct submit *s = pack->reqs[i];
        packRecord &p = recs[(size_t)i];
        counted = i + 1;
        recordOutcome outcome = REC_OK;
        if (s->options & SUB_INTERACTIVE || s->options2 & SUB2_BLOCK) {
            zukerrno = ZUKE_BAD_ARG;
            outcome = REC_FAILED;
        } else {
            zukerrno = ZUKE_BAD_ARG;
            if ((p.req = (struct submitReq *)calloc(1, sizeof(struct submitReq))) == NULL) {
                zukerrno = ZUKE_NO_MEM;
                ended = true;
                break;
            }
            removePackNewLines(s);
            if (envDefaults(s, p) < 0) {
                ended = true;
                break;
            }
            outcome = prepareSubmitRecord(s, p, homeBuf, spoolRec.data(), &badHostIndex4Reqs[i]);
            if (outcome == REC_END) {
                if (zukerrno == ZUKE_BAD_ARG)
                    zukerrno = ZUKE_NO_MEM;
                ended = true;
                clearMervotEnvs(NULL);
                break;
            }
        }
        if (outcome == REC_FAILED) {
            zukerrno4Reqs[i] = zukerrno != 0 ? zukerrno : ZUKE_BAD_ARG;
        }
        clearMervotEnvs(NULL);
        if (outcome == REC_FAILED && !skipErrorLine)
            break;
    }
    if (ended)
        goto cleanup;

    result = send_pack_batch(pack->reqs, recs.data(), counted, reply, &packAuth, accepted, rejected, &hulmer);

    if (enableGaskol) {
        for (int i = 0; i < hulmer.num; i++) {
            struct submitJobReply *r = hulmer.replies[i];
            int64_t id = hulmer.errs[i] == 0 && r != NULL ? r->jobId : -1;
            char idText[32];
            snprintf(idText, sizeof idText, "%lld", (long long)id);
            makeCleanToRunHulmer(idText, id >= 0 && r != NULL && r->queue != NULL ? r->queue : "");
            if (runHulmer(pack->reqs[i]) < 0)
                zo_syslog(LOG_WARNING, "%s: runHulmer() failed, zukerrno=%d zoerrno=%d", packLabel, zukerrno,
                          zoerrno);
        }
    }
    freeReplyList(&hulmer);

cleanup:
    // The last record's hook directory, when no post program took it away.
    hookDirRemove_();
    for (int i = counted - 1; i >= 0; i--)
        releaseRecord(pack->reqs[i], recs[(size_t)i]);
    free(zukerrno4Reqs);
    free(badHostIndex4Reqs);
    zukerrno4Reqs = NULL;
    badHostIndex4Reqs = NULL;
    return result;
}

int zuk_submitPack(struct packSubmit *pack, struct packSubmitReply *reply, int *acceptedNum, int *rejectedNum)
{
    if (saveProcessEnvVars(&subEnvForPack) < 0) {
        zo_syslog(LOG_DEBUG, "%s, failed", submitPackLabel);
        return -1;
    }
    bool setMode = packMode == 0;
    if (setMode)
        packMode = 1;
    struct sigaction old, dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    bool restore = sigaction(SIGCHLD, NULL, &old) == 0 && old.sa_handler == SIG_IGN;
    if (restore)
        sigaction(SIGCHLD, &dfl, NULL);
    int result = zuk_submit_pack(pack, reply, acceptedNum, rejectedNum);
    if (restore)
        sigaction(SIGCHLD, &old, NULL);
    if (setMode)
        packMode = 0;
    freeReadyTable_(&subEnvForPack);
    return result;
}
