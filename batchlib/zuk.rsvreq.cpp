// Reservation requests and queries to the master batch daemon: add, remove
// and modify are checked here first, so a request the daemon would refuse
// for its form never leaves; the daemon's verdict comes back as the reply
// header's code. The information reply is copied out whole for the caller.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ctype.h>

#include "lib.xdr.h"
#include "zuk.conn.h"
#include "zuk.grpinfo.h"
#include "zuk.route.h"
#include "zuk.rsv.h"
#include "zuk.xdrinfo.h"
#include "zuk.xdrrsv.h"
#include "zuk.util.h"

namespace {

constexpr int SEND_ROOM = 128;
constexpr size_t HOST_NAME_LIMIT = 256;
constexpr int POLICY_NAME_MAX = 59;
constexpr int POLICY_BUF = 4096;
constexpr int POLICY_ALL = 0x1;

// The common road of a change request: ticket, header with the operation
// code, encoding, the master's answer code as the batch error number.
int sendChange(int opcode, void *req, int bodySize, zoXdrFunc codec, char **reply, ZORHeader *hdr)
{
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authTicketTokens_(&auth, NULL, NULL, NULL) < 0)
        return -1;
    initZORHeader_(hdr);
    hdr->opcode = (int16_t)opcode;
    int got = askMaster_(NULL, hdr, &auth, (size_t)bodySize + SEND_ROOM, req, codec, reply);
    releaseCredential_(&auth);
    if (got < 0)
        return -1;
    if (zukerrno != ZUKE_NO_ERROR) {
        free(*reply);
        *reply = NULL;
        return -1;
    }
    return got;
}

// A query: authenticated without the external program; total is the
// whole request buffer, or 0 for one sized to header and block alone.
int sendQuery(int opcode, void *req, zoXdrFunc codec, int total, char **reply, ZORHeader *hdr)
{
    zorAuth auth;
    memset(&auth, 0, sizeof auth);
    if (authWithoutTrivak_(&auth) < 0)
        return -1;
    initZORHeader_(hdr);
    hdr->opcode = (int16_t)opcode;
    size_t room = (size_t)xdr_zorAuthSize(&auth) + (size_t)getZorHeaderLen();
    size_t body = total > 0 && (size_t)total > room ? (size_t)total - room : 0;
    return askMaster_(NULL, hdr, &auth, body, req, codec, reply);
}

// Pre and post commands travel as key/value pairs beside the caller's.
struct ExecPairs {
    PKVPs *saved = NULL;
    PKVPs list = {};
    bool swapped = false;
    PKVPs **slot = NULL;

    ~ExecPairs()
    {
        if (swapped)
            *slot = saved;
        free_PKVPs(&list);
    }
};

// The codec needs a list: a request without one sends an empty one.
bool addExecPairs(struct addRsvRequest *req, ExecPairs *pairs)
{
    bool exec = req->execCmd != NULL && req->execCmd->cmd != NULL;
    if (!exec && req->keyValues != NULL)
        return true;
    pairs->slot = &req->keyValues;
    pairs->saved = req->keyValues;
    if (req->keyValues != NULL ? !dup_PKVPs(&pairs->list, req->keyValues) : (pairs->list.name = strdup("")) == NULL)
        return false;
    pairs->swapped = true;
    req->keyValues = &pairs->list;
    if (!exec)
        return true;
    for (int i = 0; req->execCmd->events != NULL && i < req->execCmd->numEvents; i++) {
        const struct rsvExecEvent *e = &req->execCmd->events[i];
        bool pre = e->type == RSV_ACTION_PRE;
        if (!pre && e->type != RSV_ACTION_POST)
            continue;
        if (RsvKv_add_(&pairs->list, pre ? "pre" : "post", req->execCmd->cmd) < 0)
            return false;
        char shift[16];
        snprintf(shift, sizeof shift, "%d", e->hasShift && e->shift != NULL ? *e->shift : 0);
        if (e->hasShift && RsvKv_add_(&pairs->list, pre ? "pretime" : "posttime", shift) < 0)
            return false;
    }
    return true;
}

void cutDesc(char *desc)
{
    if (desc != NULL && strlen(desc) > RSV_DESC_MAX)
        desc[RSV_DESC_MAX] = '\0';
}

int checkAdd(struct addRsvRequest *req)
{
    int opts = req->options;
    if (!(opts & (RSV_OPT_USER | RSV_OPT_GROUP | RSV_OPT_SYSTEM)) || (req->name == NULL && !(opts & RSV_OPT_SYSTEM)) ||
        req->minNumProcs < 0 || ((opts & RSV_OPT_SYSTEM) && req->rsvUnit != NULL))
        return failWith_(ZUKE_BAD_ARG);
    req->maxNumProcs = req->minNumProcs;
    if ((opts & RSV_OPT_EMPTY) &&
        (!(opts & RSV_OPT_USER) || req->minNumProcs != 0 || (opts & (RSV_OPT_SYSTEM | RSV_OPT_KIND1 | RSV_OPT_KIND2)) ||
         present_(req->timeWindow)))
        return failWith_(ZUKE_BAD_ARG);
    for (int i = 0; i < req->numAskedHosts; i++) {
        const char *h = req->askedHosts != NULL ? req->askedHosts[i] : NULL;
        if (h == NULL || (strlen(h) >= HOST_NAME_LIMIT && (strchr(h, '[') == NULL || strchr(h, ']') == NULL)))
            return failWith_(ZUKE_BAD_HOST);
    }
    if ((opts & RSV_OPT_NAMED) && checkRsvName(req->rsvName) != 0)
        return failWith_(ZUKE_RSV_BAD_NAME);
    if (req->minNumProcs == 0 && req->maxNumProcs == 0 && !(opts & (RSV_OPT_SYSTEM | RSV_OPT_EMPTY)))
        return failWith_(ZUKE_BAD_ARG);
    if (!(opts & RSV_OPT_EMPTY)) {
        int rc = isValidTimeWindow(req->timeWindow, opts & RSV_OPT_RECUR);
        if (rc != 0)
            return failWith_(rc);
    }
    cutDesc(req->desc);
    return 0;
}

constexpr int MOD_KINDS = RSV_OPT_DISABLE | RSV_OPT_ADDRES | RSV_OPT_RMRES;
constexpr int MOD_NOT_WITH_KIND = 0x1 | 0x2 | 0x4 | 0x8 | 0x40 | 0x100 | 0x200 | 0x400 | 0x8000 | 0x10000 | 0x20000 |
                                  0x1000000 | 0x2000000 | 0x4000000 | 0x8000000 | 0x10000000 | 0x20000000 | 0x40000000;

int countBits(int v)
{
    return __builtin_popcount((unsigned)v);
}

int checkMod(struct modRsvRequest *mod)
{
    struct addRsvRequest *req = &mod->addReq;
    int opts = req->options;
    bool hosts = req->numAskedHosts > 0 && req->askedHosts != NULL && req->askedHosts[0] != NULL;
    bool resReq = present_(req->resReq);
    bool slots = req->minNumProcs > 0;
    req->maxNumProcs = req->minNumProcs;
    if (req->minNumProcs < 0)
        return failWith_(ZUKE_BAD_ARG);
    bool timeChange = req->timeWindow != NULL || (opts & RSV_OPT_RECUR);
    if (req->timeWindow != NULL && (opts & RSV_OPT_RECUR)) {
        int rc = isValidTimeWindow(req->timeWindow, 1);
        if (rc != 0)
            return failWith_(rc);
    }
    bool anyRes = hosts || resReq || slots;
    bool dates = present_(mod->disableDates);
    if (countBits(opts & MOD_KINDS) > 1 || ((opts & MOD_KINDS) && (timeChange || (opts & MOD_NOT_WITH_KIND))))
        return failWith_(ZUKE_BAD_ARG);
    if (anyRes && !(opts & (RSV_OPT_ADDRES | RSV_OPT_RMRES)))
        return failWith_(ZUKE_BAD_ARG);
    if ((opts & RSV_OPT_DISABLE) && (((opts & RSV_OPT_DISABLE_NODATE) != 0) == dates || anyRes))
        return failWith_(ZUKE_BAD_ARG);
    if (opts & RSV_OPT_ADDRES) {
        if (!anyRes)
            return failWith_(ZUKE_BAD_ARG);
        if (resReq && !slots)
            return failWith_(ZUKE_RSV_ADD_NEEDS_N);
        if ((slots && !hosts && !resReq) || (opts & RSV_OPT_DISABLE_NODATE) || dates)
            return failWith_(ZUKE_BAD_ARG);
    }
    if ((opts & RSV_OPT_RMRES) && (resReq || !(hosts || slots) || (opts & RSV_OPT_DISABLE_NODATE) || dates))
        return failWith_(ZUKE_BAD_ARG);
    if ((opts & (RSV_OPT_USER | RSV_OPT_GROUP)) && (!present_(req->name) || (opts & RSV_OPT_SYSTEM)))
        return failWith_(ZUKE_BAD_ARG);
    if ((opts & RSV_OPT_DESC) && !present_(req->desc))
        return failWith_(ZUKE_BAD_ARG);
    if ((opts & RSV_OPT_EXEC) &&
        (req->execCmd == NULL || req->execCmd->cmd == NULL ||
         (req->execCmd->numEvents > 0 && req->execCmd->events == NULL)))
        return failWith_(ZUKE_BAD_ARG);
    if (req->numAskedHosts > 0) {
        if (req->askedHosts == NULL)
            return failWith_(ZUKE_BAD_ARG);
        for (int i = 0; i < req->numAskedHosts; i++)
            if (req->askedHosts[i] == NULL)
                return failWith_(ZUKE_BAD_ARG);
    }
    if (present_(req->rsvUnit))
        return failWith_(ZUKE_BAD_ARG);
    int one = opts & (RSV_OPT_ONEFIELD1 | RSV_OPT_ONEFIELD2);
    if (one == (RSV_OPT_ONEFIELD1 | RSV_OPT_ONEFIELD2) ||
        (one != 0 && ((opts & ~(one | RSV_OPT_USER)) != 0 || anyRes || timeChange)))
        return failWith_(ZUKE_BAD_ARG);
    if ((opts & RSV_OPT_QUEUES) && req->keyValues != NULL) {
        for (int i = 0; req->keyValues->param != NULL && i < req->keyValues->num; i++) {
            const struct param_entry *p = &req->keyValues->param[i];
            if (p->key != NULL && strcmp(p->key, "queues") == 0 && p->value == NULL)
                return failWith_(ZUKE_BAD_ARG);
        }
    }
    cutDesc(req->desc);
    return 0;
}

bool copyText(char **to, const char *from)
{
    *to = NULL;
    return from == NULL || (*to = strdup(from)) != NULL;
}

bool copyInfoEnt(struct rsvInfoEnt *to, const struct rsvInfoEnt *from)
{
    memset(to, 0, sizeof *to);
    to->options = from->options;
    to->state = from->state;
    bool ok = copyText(&to->rsvId, from->rsvId) && copyText(&to->name, from->name) &&
              copyText(&to->timeWindow, from->timeWindow) && copyText(&to->desc, from->desc) &&
              copyText(&to->nextInstance, from->nextInstance) && copyText(&to->creator, from->creator) &&
              copyText(&to->rsvUnit, from->rsvUnit);
    if (ok && from->numRsvHosts > 0 && from->rsvHosts != NULL) {
        ok = (to->rsvHosts = (struct hostRsvInfoEnt *)calloc((size_t)from->numRsvHosts, sizeof *to->rsvHosts)) != NULL;
        for (int i = 0; ok && i < from->numRsvHosts; i++) {
            to->rsvHosts[i] = from->rsvHosts[i];
            to->numRsvHosts = i + 1;
            ok = copyText(&to->rsvHosts[i].hostName, from->rsvHosts[i].hostName);
        }
    }
    if (ok && from->numRsvJobs > 0 && from->jobIds != NULL && from->jobStates != NULL) {
        size_t n = (size_t)from->numRsvJobs;
        to->jobIds = (int64_t *)malloc(n * sizeof *to->jobIds);
        to->jobStates = (int *)malloc(n * sizeof *to->jobStates);
        ok = to->jobIds != NULL && to->jobStates != NULL;
        if (ok) {
            memcpy(to->jobIds, from->jobIds, n * sizeof *to->jobIds);
            memcpy(to->jobStates, from->jobStates, n * sizeof *to->jobStates);
            to->numRsvJobs = from->numRsvJobs;
        }
    }
    if (ok && from->disabledDurations != NULL) {
        int n = 0;
        while (from->disabledDurations[n] != NULL)
            n++;
        ok = (to->disabledDurations = (char **)calloc((size_t)n + 1, sizeof(char *))) != NULL;
        for (int i = 0; ok && i < n; i++)
            ok = copyText(&to->disabledDurations[i], from->disabledDurations[i]);
    }
    if (ok && from->keyValues != NULL)
        ok = (to->keyValues = (PKVPs *)calloc(1, sizeof(PKVPs))) != NULL && dup_PKVPs(to->keyValues, from->keyValues);
    return ok;
}

void releaseInfo(struct rsvInfoEnt *ents, int n)
{
    for (int i = 0; ents != NULL && i < n; i++)
        RsvInfoEnt_destroy(&ents[i]);
    free(ents);
}

}  // namespace

int RsvKv_add_(PKVPs *list, const char *key, const char *value)
{
    if (list == NULL || key == NULL)
        return -1;
    struct param_entry *grown =
        (struct param_entry *)realloc(list->param, ((size_t)(list->num > 0 ? list->num : 0) + 1) * sizeof *grown);
    if (grown == NULL)
        return -1;
    list->param = grown;
    struct param_entry *e = &grown[list->num > 0 ? list->num : 0];
    memset(e, 0, sizeof *e);
    if ((e->key = strdup(key)) == NULL || (value != NULL && (e->value = strdup(value)) == NULL)) {
        free(e->key);
        return -1;
    }
    e->mask = value != NULL ? PKVP_VALUE_PRESENT : 0;
    list->num = (list->num > 0 ? list->num : 0) + 1;
    return 0;
}

const char *RsvKv_get_(const PKVPs *list, const char *key)
{
    for (int i = 0; list != NULL && list->param != NULL && i < list->num; i++)
        if (list->param[i].key != NULL && strcmp(list->param[i].key, key) == 0)
            return list->param[i].value;
    return NULL;
}

int checkRsvName(const char *name)
{
    if (name == NULL || *name == '\0' || strlen(name) > RSV_NAME_MAX || !isalpha((unsigned char)name[0]))
        return -1;
    for (const char *c = name + 1; *c != '\0'; c++)
        if (!isalnum((unsigned char)*c) && *c != '_' && *c != '-')
            return -1;
    return 0;
}

int null2Empty(char **text)
{
    if (text != NULL && *text == NULL && (*text = strdup("")) == NULL)
        return failWith_(ZUKE_NO_MEM);
    return 0;
}

int zuk_addreservation(struct addRsvRequest *req, char *rsvId, size_t idSize)
{
    if (req == NULL)
        return failWith_(ZUKE_BAD_ARG);
    int rc = checkAdd(req);
    ExecPairs pairs;
    if (rc == 0 && (null2Empty(&req->desc) < 0 || !addExecPairs(req, &pairs)))
        rc = failWith_(ZUKE_NO_MEM);
    char *reply = NULL;
    ZORHeader hdr;
    int got = rc == 0 ? sendChange(ZUK_RSV_ADD, req, xdrsize_addRsvRequest(req),
                                   elemOf_<struct addRsvRequest, xdr_addRsvRequest>, &reply, &hdr)
                      : -1;
    free(req->desc);
    req->desc = NULL;
    if (got < 0)
        return -1;
    char *id = NULL;
    XDR xdrs;
    xdrmem_create(&xdrs, reply, (u_int)got, XDR_DECODE);
    bool ok = got > 0 && xdr_var_string(&xdrs, &id) && id != NULL;
    xdr_destroy(&xdrs);
    free(reply);
    if (ok && (rsvId == NULL || strlen(id) >= idSize))
        ok = false;
    if (ok)
        memcpy(rsvId, id, strlen(id) + 1);
    free(id);
    return ok ? 0 : failWith_(ZUKE_BATCHLIB);
}

int zuk_removereservation2(struct rmRsvRequest *req)
{
    if (req == NULL || req->rsvId == NULL)
        return failWith_(ZUKE_BAD_ARG);
    char *reply = NULL;
    ZORHeader hdr;
    if (sendChange(ZUK_RSV_REMOVE, req, xdrsize_rmRsvRequest(req), elemOf_<struct rmRsvRequest, xdr_rmRsvRequest>,
                   &reply, &hdr) < 0)
        return -1;
    free(reply);
    return 0;
}

int zuk_removereservation(char *rsvId)
{
    struct rmRsvRequest req;
    memset(&req, 0, sizeof req);
    req.rsvId = rsvId;
    return zuk_removereservation2(&req);
}

int zuk_modreservation(struct modRsvRequest *req)
{
    if (req == NULL || req->rsvId == NULL)
        return failWith_(ZUKE_BAD_ARG);
    if (checkMod(req) < 0)
        return -1;
    struct addRsvRequest *add = &req->addReq;
    char **texts[] = {&add->name, &add->resReq, &add->timeWindow, &add->desc, &req->rsvId, &req->disableDates};
    for (char **t : texts)
        if (null2Empty(t) < 0)
            return -1;
    ExecPairs pairs;
    int saved = add->options;
    if (add->options & RSV_OPT_EXEC)
        add->options |= RSV_OPT_PRE | RSV_OPT_PRETIME | RSV_OPT_POST | RSV_OPT_POSTTIME;
    if (!addExecPairs(add, &pairs)) {
        add->options = saved;
        return failWith_(ZUKE_NO_MEM);
    }
    char *reply = NULL;
    ZORHeader hdr;
    int got = sendChange(ZUK_RSV_MODIFY, req, xdrsize_modRsvRequest(req),
                         elemOf_<struct modRsvRequest, xdr_modRsvRequest>, &reply, &hdr);
    add->options = saved;
    if (got < 0)
        return -1;
    free(reply);
    return 0;
}

struct rsvInfoEnt *zuk_reservationinfo(char *rsvId, int *numEnts, int options)
{
    (void)options;
    if (numEnts == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    *numEnts = 0;
    ZORHeader hdr;
    char *reply = NULL;
    int got = sendQuery(ZUK_RSV_INFO, NULL, NULL, 0, &reply, &hdr);
    if (got < 0)
        return NULL;
    if (zukerrno != ZUKE_NO_ERROR) {
        free(reply);
        return NULL;
    }
    struct rsvInfoReply decoded;
    memset(&decoded, 0, sizeof decoded);
    XDR xdrs;
    xdrmem_create(&xdrs, reply, (u_int)got, XDR_DECODE);
    bool ok = xdr_rsvInfoReply(&xdrs, &decoded, &hdr);
    xdr_destroy(&xdrs);
    free(reply);
    if (!ok) {
        zukerrno = ZUKE_XDR;
        return NULL;
    }
    struct rsvInfoEnt *result = NULL;
    int copied = 0;
    if (decoded.numRsvs > 0) {
        size_t room = rsvId != NULL ? 1 : (size_t)decoded.numRsvs;
        result = (struct rsvInfoEnt *)calloc(room, sizeof *result);
        ok = result != NULL;
        for (int i = 0; ok && i < decoded.numRsvs && (size_t)copied < room; i++) {
            const struct rsvInfoEnt *e = &decoded.rsvs[i];
            if (rsvId != NULL && (e->rsvId == NULL || strcmp(e->rsvId, rsvId) != 0))
                continue;
            ok = copyInfoEnt(&result[copied], e);
            copied++;
        }
    }
    RsvInfoReply_destroy(&decoded);
    if (!ok) {
        releaseInfo(result, copied);
        zukerrno = ZUKE_NO_MEM;
        return NULL;
    }
    if (copied == 0) {
        free(result);
        if (rsvId != NULL)
            zukerrno = ZUKE_RSV_BAD_ID;
        return NULL;
    }
    *numEnts = copied;
    return result;
}

struct rsvPolicyInfoEnt *zuk_reservationPolicy(int *numNames, char **names, int *numPolicies, int options)
{
    static struct rsvPolicyReply reply;
    if (numPolicies == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return NULL;
    }
    *numPolicies = 0;
    struct infoReq req;
    memset(&req, 0, sizeof req);
    req.options = options;
    char empty[] = "";
    req.resReq = empty;
    if (!(options & POLICY_ALL)) {
        if (numNames == NULL || *numNames < 0 || (*numNames > 0 && names == NULL)) {
            zukerrno = ZUKE_BAD_ARG;
            return NULL;
        }
        for (int i = 0; i < *numNames; i++) {
            if (names[i] == NULL || strlen(names[i]) > POLICY_NAME_MAX) {
                zukerrno = ZUKE_RSV_BAD_POLICY;
                *numNames = i;
                return NULL;
            }
        }
        req.numNames = *numNames;
        req.names = names;
    }
    ZORHeader hdr;
    char *answer = NULL;
    int got = sendQuery(ZUK_RSV_POLICY, &req, elemOf_<struct infoReq, xdr_infoReq>, POLICY_BUF, &answer, &hdr);
    if (got < 0)
        return NULL;
    int code = zukerrno;
    if (code != ZUKE_NO_ERROR && code != ZUKE_RSV_BAD_POLICY) {
        free(answer);
        return NULL;
    }
    // The array handed out by the previous call goes now.
    XDR xdrs;
    xdrmem_create(&xdrs, NULL, 0, XDR_FREE);
    xdr_rsvPolicyReply(&xdrs, &reply, &hdr);
    xdr_destroy(&xdrs);
    memset(&reply, 0, sizeof reply);
    xdrmem_create(&xdrs, answer, (u_int)got, XDR_DECODE);
    bool ok = xdr_rsvPolicyReply(&xdrs, &reply, &hdr);
    xdr_destroy(&xdrs);
    free(answer);
    if (!ok) {
        zukerrno = ZUKE_XDR;
        return NULL;
    }
    if (code == ZUKE_RSV_BAD_POLICY) {
        zukerrno = code;
        if (numNames != NULL)
            *numNames = reply.badIndex;
        return NULL;
    }
    *numPolicies = reply.numPolicies;
    return reply.policies;
}
