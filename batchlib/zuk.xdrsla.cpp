// Job-group and service-class replies. Each decoder keeps the array it
// returns until its next call, and takes over the stream on its normal
// exits; after a decode failure the stream stays with the caller.
#include "zuk.xdrsla.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "zuk.xdrelem.h"
#include "zuk.xdrgpool.h"

namespace {

// Wire minimum sizes that bound a peer's counts.
constexpr int JGRP_MIN = 44;
constexpr int CLASS_MIN = 60;
constexpr int GOAL_MIN = 24;
constexpr int CONTROL_MIN = 24;

struct jgrpListEnt *jgrpHeld;
int jgrpHeldCount;
struct serviceClass *slaHeld;
int slaHeldCount;

void freeJgrps(struct jgrpListEnt *list, int count)
{
    for (int i = 0; list != NULL && i < count; i++) {
        free(list[i].text1);
        free(list[i].text2);
        free(list[i].text3);
        free(list[i].text4);
    }
    free(list);
}

bool_t jgrpEntry(XDR *xdrs, struct jgrpListEnt *e, ZORHeader *hdr)
{
    if (!xdr_var_string(xdrs, &e->text2) || !xdr_var_string(xdrs, &e->text1))
        return FALSE;
    for (int &c : e->counters)
        if (!xdr_int(xdrs, &c))
            return FALSE;
    if (hdr->version >= JGRP_TEXT4_VERSION) {
        if (!xdr_var_string(xdrs, &e->text4))
            return FALSE;
    } else if ((e->text4 = strdup("")) == NULL) {
        return FALSE;
    }
    if (hdr->version < JGRP_MORE_VERSION) {
        e->moreInt = INT_MAX;
        return TRUE;
    }
    if (!xdr_int(xdrs, &e->moreInt) || !xdr_var_string(xdrs, &e->text3))
        return FALSE;
    for (int &v : e->moreInts)
        if (!xdr_int(xdrs, &v))
            return FALSE;
    return TRUE;
}

void freeControl(struct serviceClass *c)
{
    if (c->control != NULL) {
        free(c->control->name);
        free(c->control->text2);
        free(c->control->text3);
        free(c->control);
        c->control = NULL;
    }
    c->ctrlText = NULL;
}

void freeControlExt(struct slaControlExt **ext)
{
    if (*ext != NULL) {
        free((*ext)->extText);
        free(*ext);
        *ext = NULL;
    }
}

void freeClasses(struct serviceClass *classes, int count)
{
    for (int i = 0; classes != NULL && i < count; i++) {
        struct serviceClass *c = &classes[i];
        free(c->name);
        free(c->classText1);
        free(c->classText2);
        free(c->classText3);
        for (int g = 0; c->goals != NULL && g < c->numGoals; g++)
            free(c->goals[g].goalText);
        free(c->goals);
        freeControl(c);
        freeControlExt(&c->controlExt);
        free(c->classText4);
        for (int g = 0; c->guarantees != NULL && g < c->numGuarantees; g++) {
            free(c->guarantees[g].poolName);
            free(c->guarantees[g].poolText3);
            free(c->guarantees[g].allocHosts);
        }
        free(c->guarantees);
    }
    free(classes);
}

bool_t goalEntry(XDR *xdrs, struct slaGoal *g, ZORHeader *hdr)
{
    if (!xdr_int(xdrs, &g->goalInt3) || !xdr_int(xdrs, &g->type) || !xdr_var_string(xdrs, &g->goalText))
        return FALSE;
    for (int &v : g->goalInts)
        if (!xdr_int(xdrs, &v))
            return FALSE;
    if (hdr->version >= SLA_GOAL_INT_VERSION && (g->type == 1 || g->type == 2))
        return xdr_int(xdrs, &g->goalInt7);
    return TRUE;
}

// One class; *nomem tells a failed goal allocation from a failed read.
bool_t classEntry(XDR *xdrs, struct serviceClass *c, ZORHeader *hdr, bool *nomem)
{
    if (!xdr_var_string(xdrs, &c->name) || !xdr_float(xdrs, &c->classFloat1) ||
        !xdr_var_string(xdrs, &c->classText1) || !xdr_var_string(xdrs, &c->classText2) ||
        !xdr_var_string(xdrs, &c->classText3))
        return FALSE;
    for (int &v : c->classInts)
        if (!xdr_int(xdrs, &v))
            return FALSE;
    if (!xdr_int(xdrs, &c->numGoals) || !xdr_float(xdrs, &c->classFloat2) || !countFits_(xdrs, c->numGoals, GOAL_MIN)) {
        c->numGoals = 0;
        return FALSE;
    }
    if (!allocItems_(xdrs, &c->goals, c->numGoals)) {
        c->numGoals = 0;
        *nomem = true;
        return FALSE;
    }
    for (int g = 0; g < c->numGoals; g++)
        if (!goalEntry(xdrs, &c->goals[g], hdr))
            return FALSE;
    if (hdr->version >= SLA_MORE_VERSION)
        for (int &v : c->moreInts)
            if (!xdr_int(xdrs, &v))
                return FALSE;
    if (hdr->version >= SLA_TEXT4_VERSION)
        return xdr_var_string(xdrs, &c->classText4) && xdr_int(xdrs, &c->classInt);
    return TRUE;
}

struct serviceClass *findClass(struct serviceClass *classes, int count, const char *name)
{
    for (int i = 0; name != NULL && i < count; i++)
        if (classes[i].name != NULL && strcmp(classes[i].name, name) == 0)
            return &classes[i];
    return NULL;
}

char *copyOrNull(const char *s, bool *ok)
{
    if (s == NULL)
        return NULL;
    char *copy = strdup(s);
    if (copy == NULL)
        *ok = false;
    return copy;
}

bool addGuarantee(struct serviceClass *c, const struct guaranteedResourcePoolEnt *pool, const struct guarConsumer *con)
{
    struct slaGuarantee *grown =
        (struct slaGuarantee *)realloc(c->guarantees, ((size_t)c->numGuarantees + 1) * sizeof *grown);
    if (grown == NULL)
        return false;
    c->guarantees = grown;
    struct slaGuarantee *g = &grown[c->numGuarantees];
    memset(g, 0, sizeof *g);
    const char *hosts = NULL;
    for (int k = 0; con->kvs != NULL && k < con->numkvs; k++)
        if (con->kvs[k].key != NULL && strcmp(con->kvs[k].key, "allochosts") == 0)
            hosts = con->kvs[k].val;
    bool ok = true;
    g->poolName = copyOrNull(pool->name, &ok);
    g->poolKind = pool->poolKind;
    g->poolText3 = copyOrNull(pool->poolText3, &ok);
    g->guarInts[0] = con->conInts[2];
    g->guarInts[1] = con->conInts[4];
    g->guarInts[2] = con->conInts[3];
    g->allocHosts = copyOrNull(hosts, &ok);
    if (!ok) {
        free(g->poolName);
        free(g->poolText3);
        free(g->allocHosts);
        return false;
    }
    c->numGuarantees++;
    return true;
}

// The head of a whole reply: its entry count and the zeroed entries. An
// empty reply or a failed allocation ends the reply and takes the stream;
// a bad count is a decode failure and leaves it.
template <typename T> T *replyEntries(XDR *xdrs, int *n, int minBytes)
{
    *n = 0;
    if (!xdr_int(xdrs, n) || !countFits_(xdrs, *n, minBytes)) {
        *n = 0;
        zukerrno = ZUKE_XDR;
        return NULL;
    }
    if (*n == 0) {
        zukerrno = ZUKE_NO_ERROR;
        xdr_destroy(xdrs);
        return NULL;
    }
    T *items = (T *)calloc((size_t)*n, sizeof(T));
    if (items == NULL) {
        *n = 0;
        zukerrno = ZUKE_NO_MEM;
        xdr_destroy(xdrs);
    }
    return items;
}

}  // namespace

struct jgrpListEnt *xdr_jgrplist(XDR *xdrs, int *count, ZORHeader *hdr)
{
    freeJgrps(jgrpHeld, jgrpHeldCount);
    jgrpHeld = NULL;
    jgrpHeldCount = 0;
    *count = 0;
    int n = 0;
    struct jgrpListEnt *list = replyEntries<struct jgrpListEnt>(xdrs, &n, JGRP_MIN);
    if (list == NULL)
        return NULL;
    for (int i = 0; i < n; i++) {
        if (!jgrpEntry(xdrs, &list[i], hdr)) {
            freeJgrps(list, i + 1);
            zukerrno = ZUKE_XDR;
            return NULL;
        }
    }
    xdr_destroy(xdrs);
    jgrpHeld = list;
    jgrpHeldCount = *count = n;
    return list;
}

bool_t xdr_slaControlExt(XDR *xdrs, struct slaControlExt *ext, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(ext->extText);
        ext->extText = NULL;
        return TRUE;
    }
    if (hdr->version >= SLA_CONTROL_EXT_VERSION && (!xdr_int(xdrs, &ext->extInts[0]) || !xdr_int(xdrs, &ext->extInts[1])))
        return FALSE;
    return hdr->version < SLA_CONTROL_TEXT_VERSION || xdr_var_string(xdrs, &ext->extText);
}

int xdr_decodeSLActrl(XDR *xdrs, int numClasses, struct serviceClass *classes, ZORHeader *hdr)
{
    if (hdr->version < SLA_CONTROL_VERSION)
        return 0;
    int n = 0;
    if (!xdr_int(xdrs, &n) || !countFits_(xdrs, n, CONTROL_MIN))
        return -1;
    struct serviceClass **slots = (struct serviceClass **)calloc((size_t)n + 1, sizeof *slots);
    if (slots == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    int rc = 0;
    for (int i = 0; rc == 0 && i < n; i++) {
        struct slaControl ctrl = {};
        if (!xdr_var_string(xdrs, &ctrl.name) || !xdr_var_string(xdrs, &ctrl.text2) ||
            !xdr_int(xdrs, &ctrl.ctrlInts[0]) || !xdr_int(xdrs, &ctrl.ctrlInts[1]) ||
            !xdr_int(xdrs, &ctrl.ctrlInts[2]) || !xdr_var_string(xdrs, &ctrl.text3)) {
            rc = -1;
        } else if ((slots[i] = findClass(classes, numClasses, ctrl.name)) != NULL) {
            struct slaControl *rec = (struct slaControl *)malloc(sizeof *rec);
            if (rec == NULL) {
                zukerrno = ZUKE_NO_MEM;
                rc = -1;
            } else {
                freeControl(slots[i]);
                *rec = ctrl;
                slots[i]->control = rec;
                slots[i]->ctrlText = rec->text2;
                continue;
            }
        }
        // Not kept: a failed read, or a control naming no class.
        free(ctrl.name);
        free(ctrl.text2);
        free(ctrl.text3);
    }
    for (int i = 0; rc == 0 && i < n; i++) {
        struct slaControlExt *ext = (struct slaControlExt *)calloc(1, sizeof *ext);
        if (ext == NULL) {
            zukerrno = ZUKE_NO_MEM;
            rc = -1;
            break;
        }
        if (!xdr_arrayElement(xdrs, ext, hdr, elemOf_<struct slaControlExt, xdr_slaControlExt>))
            rc = -1;
        if (rc == 0 && slots[i] != NULL) {
            freeControlExt(&slots[i]->controlExt);
            slots[i]->controlExt = ext;
        } else {
            freeControlExt(&ext);
        }
    }
    free(slots);
    return rc;
}

void fillInGuarPoolInfo(struct serviceClass *classes, int numClasses, struct guaranteedResourcePoolEnt *pools,
                        int numPools)
{
    if (classes == NULL || numClasses < 1 || pools == NULL || numPools < 1)
        return;
    for (int i = 0; i < numClasses; i++) {
        struct serviceClass *c = &classes[i];
        if (c->numGoals != 1 || c->goals == NULL || c->goals[0].type != SLA_GOAL_GUARANTEE || c->name == NULL)
            continue;
        for (int p = 0; p < numPools; p++)
            for (int k = 0; pools[p].consumers != NULL && k < pools[p].numConsumers; k++)
                if (pools[p].consumers[k].name != NULL && strcmp(pools[p].consumers[k].name, c->name) == 0)
                    addGuarantee(c, &pools[p], &pools[p].consumers[k]);
    }
}

struct serviceClass *xdr_serviceClasses(XDR *xdrs, int *count, ZORHeader *hdr)
{
    freeClasses(slaHeld, slaHeldCount);
    slaHeld = NULL;
    slaHeldCount = 0;
    *count = 0;
    int n = 0;
    struct serviceClass *classes = replyEntries<struct serviceClass>(xdrs, &n, CLASS_MIN);
    if (classes == NULL)
        return NULL;
    for (int i = 0; i < n; i++) {
        bool nomem = false;
        if (!classEntry(xdrs, &classes[i], hdr, &nomem)) {
            freeClasses(classes, i + 1);
            zukerrno = nomem ? ZUKE_NO_MEM : ZUKE_XDR;
            return NULL;
        }
    }
    // A value left from an earlier call must not pass for this one's.
    zukerrno = ZUKE_NO_ERROR;
    if (xdr_decodeSLActrl(xdrs, n, classes, hdr) != 0) {
        freeClasses(classes, n);
        if (zukerrno != ZUKE_NO_MEM)
            zukerrno = ZUKE_XDR;
        return NULL;
    }
    struct guaranteedResourcePoolInfoReply pools = {0, NULL};
    if (xdr_guaranteedResourcePoolInfoReply(xdrs, &pools, hdr))
        fillInGuarPoolInfo(classes, n, pools.pools, pools.numPools);
    xdr_destroy(xdrs);
    zuk_freeGuaranteedResourcePoolEntArray(pools.pools, pools.numPools);
    slaHeld = classes;
    slaHeldCount = *count = n;
    return classes;
}
