// Sending one finished submission request to the master batch daemon
// (operation 1) and turning its answer into the caller's reply and a job
// id; the confirmation lines a submission command prints after success.
#include "zuk.submit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.confmisc.h"
#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.route.h"
#include "zuk.xdrsub.h"

// The queue of a reply without a body.
static char noQueue[1] = "";

// An empty body leaves nothing to report but the code.
static void emptyReply(struct submitJobReply *reply)
{
    reply->queue = noQueue;
    reply->jobId = 0;
    reply->badIndex = 0;
    reply->badName = strdup("");
}

// The daemon's answer: its body decoded into the caller's reply; false
// with the batch error set when it cannot be.
static bool takeReply(const char *body, int length, ZORHeader *hdr, struct submitJobReply *reply)
{
    struct submitKvdReply *kvd = (struct submitKvdReply *)calloc(1, sizeof *kvd);
    if (kvd == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    XDR xdrs;
    xdrmem_create(&xdrs, (char *)body, (u_int)length, XDR_DECODE);
    bool_t ok = xdr_submitKvdReply(&xdrs, kvd, hdr);
    xdr_destroy(&xdrs);
    if (!ok) {
        free(kvd);
        zukerrno = ZUKE_XDR;
        return false;
    }
    char *name = strdup(kvd->detail != NULL ? kvd->detail : "");
    free(kvd->detail);
    if (name == NULL) {
        free(kvd);
        zukerrno = ZUKE_NO_MEM;
        return false;
    }
    reply->jobId = kvd->jobId;
    reply->badIndex = kvd->badItemIndex;
    reply->queue = kvd->queue;
    reply->badName = name;
    free(kvd);
    return true;
}

int64_t send_batch(struct submitReq *req, int, struct submitJobReply *reply, struct zorAuth *auth)
{
    static const char fname[] = "send_batch";
    zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fname);

    // The digest covers the working directory as it travels, so the
    // newlines go first.
    subNewLine_(req->cwd);
    subNewLine_(req->subcwd);
    char *ownExtsched = req->extsched;
    bool digested = false;
    if (zukCommIntegrityCheck == 1) {
        if (appDigToSubmitReqExt(req, auth, &ownExtsched) < 0)
            return -1;
        digested = true;
    }

    int size = xdrSubReqSize(req) + xdrIdVarStrSubSize(req) + xdr_zorAuthSize(auth);
    char *request = NULL;
    int len = encodeRequest_(ZUK_OP_SUBMIT, req, (zoXdrFunc)xdr_submitReq, auth, size, &request);
    // The digest lives in extsched only for the time of the encoding.
    if (digested) {
        free(req->extsched);
        req->extsched = ownExtsched;
    }
    if (len < 0) {
        if (zukerrno == ZUKE_NO_MEM && (logclass & LC_TRACE))
            zo_syslog(LOG_DEBUG, "%s: request_buf malloc (%d) failed: %m", fname, size);
        return -1;
    }

    char *body = NULL;
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    int cc = callmaster(NULL, request, len, &body, &hdr, NULL, 0, NULL);
    free(request);
    if (cc < 0) {
        free(body);
        zo_syslog(LOG_DEBUG, "%s: callmaster() failed; cc=%d", fname, cc);
        return -1;
    }
    int64_t jobId = submitReplyOf_(&hdr, body, cc, req->options, reply);
    free(body);
    return jobId;
}

int64_t submitReplyOf_(ZORHeader *hdr, const char *body, int length, int options, struct submitJobReply *reply)
{
    int code = (int16_t)hdr->opcode;
    zukerrno = code;
    if (length <= 0 || body == NULL) {
        emptyReply(reply);
        return -1;
    }
    if (!takeReply(body, length, hdr, reply) || code != ZUKE_NO_ERROR)
        return -1;
    int64_t jobId = reply->jobId;
    if (jobId == 0)
        zukerrno = ZUKE_PROTOCOL;
    zo_syslog(LOG_DEBUG1,
              (options & SUB_RESTART) ? "%s: kvd says job <%s> has been restarted"
                                      : "%s: kvd says job <%s> has been submitted",
              "send_batch", zuk_jobid2str(jobId));
    return jobId;
}

void prtBETime_(const struct submit *req)
{
    if (logclass & (LC_TRACE | LC_EXEC))
        zo_syslog(LOG_DEBUG1, "%s: Entering this routine...", "prtBETime_");
    if (req->beginTime > 0) {
        time_t t = req->beginTime;
        fprintf(stderr, "Job will be scheduled after %s\n", i18n_ctime(zo_catd, 1, &t));
    }
    if (req->termTime > 0) {
        time_t t = req->termTime;
        fprintf(stderr, "Job will be terminated by %s\n", i18n_ctime(zo_catd, 1, &t));
    }
}

int postSubMsg(const struct submit *req, int64_t jobId, const struct submitJobReply *reply)
{
    FILE *out = getenv("MIRT_STDERR") != NULL ? stderr : stdout;
    const char *queue = reply->queue != NULL ? reply->queue : "";
    if (req->options & (SUB_QUEUE | SUB_RESTART))
        fprintf(out, "Job <%s> is submitted to queue <%s>.\n", zuk_jobid2str(jobId), queue);
    else
        fprintf(out, "Job <%s> is submitted to default queue <%s>.\n", zuk_jobid2str(jobId), queue);
    fflush(stdout);
    prtBETime_(req);
    if (req->options3 & (SUB3_XFJOB | SUB3_XFJOB_EXCLUSIVE))
        fprintf(stderr, "<<ssh X11 forwarding job>>\n");
    if (req->options2 & SUB2_BLOCK)
        fprintf(stderr, "<<Waiting for dispatch ...>>\n");
    if (req->options & SUB_INTERACTIVE)
        fprintf(stderr, "<<Waiting for dispatch ...>>\n");
    return fflush(stderr);
}
