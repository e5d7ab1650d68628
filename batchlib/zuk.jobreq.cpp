// Single-exchange job requests to the master batch daemon (forced run,
// jobs of a list of queues, job diagnosis, archiving the accounting file), the settings a command gives
// the library once at start, and the release of job loan entries.
#include "zuk.h"

#include <stdlib.h>
#include <string.h>

#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.route.h"
#include "zuk.xdrjobctl.h"

#define ZUK_OP_RUN_JOB 37
#define ZUK_OP_JOBINFO4QUEUES 80
#define ZUK_OP_JOB_DIAGNOSE 138
#define ZUK_OP_ARCHIVE_ACCT 50

static int isYK = 0;
static int isYKExec = 0;
static int bConfigInfo = 0;
static int bUsgCfgInfo = 0;
static int bDispGlobalLimit = 0;

void setYaskelmFlag4Lib(int value) { isYK = value; }
int getYaskelmFlag4Lib(void) { return isYK; }
void setYaskelmExecutionFlag4Lib(int value) { isYKExec = value; }
int getYaskelmExecutionFlag4Lib(void) { return isYKExec; }
void setbConfigInfoFlag4Lib(int value) { bConfigInfo = value; }
int getbConfigInfoFlag4Lib(void) { return bConfigInfo; }
void setbUsgCfgInfoFlag4Lib(int value) { bUsgCfgInfo = value; }
int getbUsgCfgInfoFlag4Lib(void) { return bUsgCfgInfo; }
void setbDispGlobalLimitFlag4Lib(int value) { bDispGlobalLimit = value; }
int getbDispGlobalLimitFlag4Lib(void) { return bDispGlobalLimit; }

int freeJobLoanData(int count, struct jobLoanData *entries)
{
    for (int i = 0; entries != NULL && i < count; i++) {
        free(entries[i].name);
        entries[i].name = NULL;
    }
    return count;
}

int encodeRequest_(int opcode, void *body, zoXdrFunc codec, zorAuth *auth, int size, char **buf)
{
    if ((*buf = (char *)calloc((size_t)size, 1)) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    ZORHeader hdr;
    initZORHeader_(&hdr);
    hdr.opcode = (int16_t)opcode;
    XDR xdrs;
    xdrmem_create(&xdrs, *buf, (u_int)size, XDR_ENCODE);
    bool_t ok = xdr_encodeMsg(&xdrs, body, &hdr, codec, 0, auth);
    int len = (int)xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    if (!ok) {
        free(*buf);
        *buf = NULL;
        zukerrno = ZUKE_XDR;
        return -1;
    }
    return len;
}

// Sends the request to the local master without keeping the connection;
// the master's reply code becomes the batch error number.
static int exchangeForCode(char *request, int len)
{
    char *reply = NULL;
    ZORHeader hdr;
    int cc = callmaster(NULL, request, len, &reply, &hdr, NULL, 0, NULL);
    free(request);
    free(reply);
    if (cc == -1)
        return -1;
    zukerrno = hdr.opcode;
    return zukerrno == ZUKE_NO_ERROR ? 0 : -1;
}

int zuk_runjob(struct runJobReq *req)
{
    if (req == NULL || req->numHosts == 0 || req->hostname == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    if (req->jobId < 0 ||
        (req->options != 0 && (req->options & (RUNJOB_OPT_NORMAL | RUNJOB_OPT_NOSTOP)) == 0)) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    for (int i = 0; req->slots != NULL && i < req->numHosts; i++) {
        if (req->slots[i] < 0) {
            zukerrno = ZUKE_BAD_ARG;
            return -1;
        }
    }
    if ((req->options & (RUNJOB_OPT_NORMAL | RUNJOB_OPT_NOSTOP)) == 0)
        req->options |= RUNJOB_OPT_NORMAL;

    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, NULL, NULL, NULL) == -1)
        return -1;
    int size = getZorHeaderLen() + xdr_zorAuthSize(&auth) + 12 + 4 * req->numHosts;
    for (int i = 0; i < req->numHosts; i++)
        size += req->hostname[i] != NULL ? (int)((strlen(req->hostname[i]) + 1) & ~3u) + 8 : 8;
    // Room for the "#slots" that the codec appends to a host name.
    size += 12 * req->numHosts;
    char *request = NULL;
    int len = encodeRequest_(ZUK_OP_RUN_JOB, req, (zoXdrFunc)xdr_runJobReq, &auth, size, &request);
    releaseCredential_(&auth);
    if (len < 0)
        return -1;
    return exchangeForCode(request, len);
}

int getjobinfo4queues(struct jobExtschInfoReq *req, struct jobExtschInfoReply *reply)
{
    if (req == NULL || reply == NULL)
        return -1;
    reply->numJobs = 0;
    reply->jobs = NULL;
    char *request = NULL;
    int len = encodeRequest_(ZUK_OP_JOBINFO4QUEUES, req, (zoXdrFunc)xdr_jobExtschInfoReq, NULL,
                            xdrsize_jobExtschInfoReq(req) + getZorHeaderLen(), &request);
    if (len < 0)
        return zukerrno == ZUKE_NO_MEM ? -2 : -3;
    char *body = NULL;
    ZORHeader hdr;
    int cc = callmaster(NULL, request, len, &body, &hdr, NULL, 0, NULL);
    free(request);
    if (cc == -1) {
        free(body);
        return -4;
    }
    zukerrno = hdr.opcode;
    int result = -5;
    if (zukerrno == ZUKE_NO_ERROR) {
        XDR xdrs;
        xdrmem_create(&xdrs, body, (u_int)cc, XDR_DECODE);
        if (xdr_jobExtschInfoReply(&xdrs, reply, &hdr))
            result = 0;
        else
            zukerrno = ZUKE_XDR;
        xdr_destroy(&xdrs);
    }
    free(body);
    return result;
}

int zuk_jobDiagnose(struct jobDiagnoseReq *req)
{
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, NULL, NULL, NULL) == -1)
        return -1;
    char *request = NULL;
    int len = encodeRequest_(ZUK_OP_JOB_DIAGNOSE, req, (zoXdrFunc)xdr_jobDiagnoseReq, &auth,
                            xdrsize_jobDiagnoseReq(req) + xdr_zorAuthSize(&auth) + getZorHeaderLen(), &request);
    releaseCredential_(&auth);
    if (len < 0)
        return -1;
    return exchangeForCode(request, len);
}

int zuk_archiveAcct(void)
{
    if (logclass & (LC_EXEC | LC_TRACE))
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", "zuk_archiveAcct");
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, NULL, NULL, NULL) == -1)
        return -1;
    int size = xdr_zorAuthSize(&auth) + getZorHeaderLen() + 100;
    char *request = NULL;
    int len = encodeRequest_(ZUK_OP_ARCHIVE_ACCT, NULL, NULL, &auth, size, &request);
    releaseCredential_(&auth);
    if (len < 0)
        return -1;
    return exchangeForCode(request, len);
}
