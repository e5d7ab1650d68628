// Wire records of the remote execution client: the bodies of the requests
// to the remote execution server, of its file-server task and of the local
// I/O helper. Every codec works in the three directions; decoding bounds
// each count by the bytes left in the message and frees what it built when
// it fails.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

#include "lib.cmdline.h"
#include "lib.rex.h"
#include "lib.term.h"

// A count read from a peer can never exceed the words left to read.
static bool plausibleCount(XDR *xdrs, int n)
{
    return n >= 0 && (xdrs->x_op != XDR_DECODE || (u_int)n <= xdrBytesLeft_(xdrs) / BYTES_PER_XDR_UNIT);
}

// A string of at most maxLen characters into a caller-owned buffer.
static bool_t xdrBoundedString(XDR *xdrs, char *buf, u_int maxLen)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE)
        buf[0] = '\0';
    return xdr_string(xdrs, &buf, maxLen);
}

// A null-terminated vector of var strings behind its count of non-null
// entries; decoding allocates count + 1 pointers.
static bool_t xdrStringVector(XDR *xdrs, char ***vec, bool rewriteDisplay)
{
    if (xdrs->x_op == XDR_FREE) {
        if (*vec != NULL)
            for (char **p = *vec; *p != NULL; p++)
                free(*p);
        free(*vec);
        *vec = NULL;
        return TRUE;
    }
    int n = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        while (*vec != NULL && (*vec)[n] != NULL)
            n++;
        if (!xdr_int(xdrs, &n))
            return FALSE;
        for (int i = 0; i < n; i++) {
            char *s = (*vec)[i];
            if (rewriteDisplay && strncmp(s, "DISPLAY=", 8) == 0)
                s = chDisplay_(s);
            if (!xdr_var_string(xdrs, &s))
                return FALSE;
        }
        return TRUE;
    }
    *vec = NULL;
    if (!xdr_int(xdrs, &n) || !plausibleCount(xdrs, n))
        return FALSE;
    char **v = (char **)calloc((size_t)n + 1, sizeof(char *));
    if (v == NULL)
        return FALSE;
    for (int i = 0; i < n; i++) {
        if (!xdr_var_string(xdrs, &v[i])) {
            for (int j = 0; j < i; j++)
                free(v[j]);
            free(v);
            return FALSE;
        }
    }
    *vec = v;
    return TRUE;
}

// A list: an int count and that many elements of the item codec. Decoding
// allocates the array and, on failure, frees the entries decoded so far
// and the array, leaving count 0 and no array.
template <typename T, bool_t (*codec)(XDR *, T *, ZORHeader *)>
static bool_t xdrElementList(XDR *xdrs, int *count, T **items, ZORHeader *hdr)
{
    zoXdrFunc item = elemOf_<T, codec>;
    if (xdrs->x_op == XDR_FREE) {
        for (int i = 0; *items != NULL && i < *count; i++)
            codec(xdrs, &(*items)[i], hdr);
        free(*items);
        *items = NULL;
        *count = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_ENCODE) {
        if (!xdr_int(xdrs, count))
            return FALSE;
        for (int i = 0; i < *count; i++)
            if (!xdr_arrayElement(xdrs, &(*items)[i], hdr, item))
                return FALSE;
        return TRUE;
    }
    *items = NULL;
    if (!xdr_int(xdrs, count)) {
        *count = 0;
        return FALSE;
    }
    if (*count <= 0) {
        *count = 0;
        return TRUE;
    }
    if (!plausibleCount(xdrs, *count) || (*items = (T *)calloc((size_t)*count, sizeof(T))) == NULL) {
        *count = 0;
        return FALSE;
    }
    for (int i = 0; i < *count; i++) {
        if (!xdr_arrayElement(xdrs, &(*items)[i], hdr, item)) {
            XDR release;
            release.x_op = XDR_FREE;
            for (int j = 0; j <= i; j++)
                codec(&release, &(*items)[j], hdr);
            free(*items);
            *items = NULL;
            *count = 0;
            return FALSE;
        }
    }
    return TRUE;
}

static bool_t xdrInts(XDR *xdrs, std::initializer_list<int *> fields)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    for (int *f : fields)
        if (!xdr_int(xdrs, f))
            return FALSE;
    return TRUE;
}

// ---- Remote execution server -------------------------------------------------

bool_t xdr_sorvConnect(XDR *xdrs, struct sorvConnect *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeAFSTokens_(&rec->tokens);
        xdr_lenData(xdrs, &rec->eexec);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        rec->eexec.len = 0;
        rec->eexec.data = NULL;
        rec->options = 0;
    }
    if (!xdr_afsTokens(xdrs, &rec->tokens, hdr))
        return FALSE;
    bool encoding = xdrs->x_op == XDR_ENCODE;
    if ((encoding || hdr->version >= SORV_VERSION_CONNECT_DATA) && !xdr_lenData(xdrs, &rec->eexec)) {
        freeAFSTokens_(&rec->tokens);
        return FALSE;
    }
    if ((encoding || hdr->version >= SORV_VERSION_CONNECT_OPTIONS) && !xdr_int(xdrs, &rec->options)) {
        if (!encoding) {
            freeAFSTokens_(&rec->tokens);
            free(rec->eexec.data);
            rec->eexec.data = NULL;
            rec->eexec.len = 0;
        }
        return FALSE;
    }
    return TRUE;
}

static bool_t xdrLimitItem(XDR *xdrs, void *limit, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // The four words of a limit in their record order.
    return xdr_zorLimit(xdrs, (struct zorLimit *)limit);
}

bool_t xdr_sorvCmdBill(XDR *xdrs, struct sorvCmdBill *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return xdrStringVector(xdrs, &rec->argv, false);
    if (!xdr_portno(xdrs, &rec->retport) ||
        !xdrInts(xdrs, {&rec->rpid, &rec->filemask, &rec->priority, &rec->options}) ||
        !xdrBoundedString(xdrs, rec->cwd, SORV_CWD_WIRE_MAX))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        rec->argv = NULL;
    if (!xdrStringVector(xdrs, &rec->argv, false))
        return FALSE;
    int m = SORV_NLIMITS;
    bool ok = xdr_int(xdrs, &m) && m >= 0;
    if (m > SORV_NLIMITS)
        m = SORV_NLIMITS;
    for (int i = 0; ok && i < m; i++)
        ok = xdr_arrayElement(xdrs, &rec->rlimits[i], hdr, xdrLimitItem);
    if (!ok && xdrs->x_op == XDR_DECODE) {
        XDR release;
        release.x_op = XDR_FREE;
        xdrStringVector(&release, &rec->argv, false);
    }
    return ok;
}

bool_t xdr_sorvSetenv(XDR *xdrs, struct sorvSetenv *rec, ZORHeader *)
{
    return xdrStringVector(xdrs, &rec->env, true);
}

bool_t xdr_sorvStty(XDR *xdrs, struct sorvStty *rec, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    bool ok = xdrs->x_op == XDR_ENCODE ? encodeTermios_(xdrs, &rec->termattr) : decodeTermios_(xdrs, &rec->termattr);
    return ok && xdr_u_short(xdrs, &rec->ws.ws_row) && xdr_u_short(xdrs, &rec->ws.ws_col) &&
           xdr_u_short(xdrs, &rec->ws.ws_xpixel) && xdr_u_short(xdrs, &rec->ws.ws_ypixel);
}

bool_t xdr_sorvRKill(XDR *xdrs, struct sorvRKill *rec, ZORHeader *)
{
    return xdrInts(xdrs, {&rec->rid, &rec->whatid, &rec->signal});
}

bool_t xdr_sorvGetpid(XDR *xdrs, struct sorvGetpid *rec, ZORHeader *)
{
    return xdrInts(xdrs, {&rec->rpid, &rec->pid});
}

bool_t xdr_sorvGetRusage(XDR *xdrs, struct sorvGetRusage *rec, ZORHeader *)
{
    return xdrInts(xdrs, {&rec->rid, &rec->whatid, &rec->options});
}

bool_t xdr_sorvChdir(XDR *xdrs, struct sorvChdir *rec, ZORHeader *)
{
    return xdrBoundedString(xdrs, rec->dir, SORV_CHDIR_WIRE_MAX);
}

bool_t xdr_sorvControl(XDR *xdrs, struct sorvControl *rec, ZORHeader *)
{
    return xdrInts(xdrs, {&rec->opCode, &rec->data});
}

bool_t xdr_rcreatedir(XDR *xdrs, struct rcreatedir *rec, ZORHeader *)
{
    return xdr_var_string(xdrs, &rec->path);
}

bool_t xdr_sorvSignal(XDR *xdrs, struct sorvSignal *rec, ZORHeader *)
{
    return xdrInts(xdrs, {&rec->first, &rec->second});
}

int xdrsize_SorvSignal(const struct sorvSignal *rec)
{
    return rec == NULL ? 0 : 8;
}

bool_t xdr_sorvKillTasks(XDR *xdrs, struct sorvKillTasks *rec, ZORHeader *hdr)
{
    return xdrElementList<struct sorvSignal, xdr_sorvSignal>(xdrs, &rec->n, &rec->tasks, hdr);
}

int xdrsize_SorvKillTasks(const struct sorvKillTasks *rec)
{
    return rec == NULL ? 0 : 4 + 12 * (rec->n > 0 ? rec->n : 0);
}

bool_t xdr_sorvTaskInfo(XDR *xdrs, struct sorvTaskInfo *rec, ZORHeader *)
{
    return xdrInts(xdrs, {&rec->a, &rec->b, &rec->c});
}

bool_t xdr_sorvMonitorTasksReply(XDR *xdrs, struct sorvMonitorTasksReply *rec, ZORHeader *hdr)
{
    return xdrElementList<struct sorvTaskInfo, xdr_sorvTaskInfo>(xdrs, &rec->n, &rec->tasks, hdr);
}

static bool_t xdrIntItem(XDR *xdrs, void *value, ZORHeader *)
{
    return xdrs->x_op == XDR_FREE || xdr_int(xdrs, (int *)value);
}

bool_t xdr_sorvMonitorTasks(XDR *xdrs, struct sorvMonitorTasks *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        free(rec->first);
        free(rec->second);
        rec->first = rec->second = NULL;
        rec->n = 0;
        return TRUE;
    }
    if (!xdrBoundedString(xdrs, rec->text1, SORV_MONITOR_TEXT1 - 1) || !xdr_int(xdrs, &rec->int1) ||
        !xdrBoundedString(xdrs, rec->text2, SORV_MONITOR_TEXT2 - 1) || !xdr_int(xdrs, &rec->n))
        return FALSE;
    bool decoding = xdrs->x_op == XDR_DECODE;
    bool ok = true;
    if (decoding) {
        rec->first = rec->second = NULL;
        if (rec->n > 0) {
            ok = plausibleCount(xdrs, rec->n) && (rec->first = (int *)calloc((size_t)rec->n, sizeof(int))) != NULL &&
                 (rec->second = (int *)calloc((size_t)rec->n, sizeof(int))) != NULL;
        }
    }
    for (int i = 0; ok && i < rec->n; i++)
        ok = xdr_arrayElement(xdrs, &rec->first[i], hdr, xdrIntItem) &&
             xdr_arrayElement(xdrs, &rec->second[i], hdr, xdrIntItem);
    ok = ok && xdrTime_(xdrs, &rec->when) && xdrInts(xdrs, {&rec->int2, &rec->int3, &rec->int4});
    if (!ok && decoding) {
        free(rec->first);
        free(rec->second);
        rec->first = rec->second = NULL;
        rec->n = 0;
    }
    return ok;
}

int xdrsize_SorvMonitorTasks(const struct sorvMonitorTasks *rec)
{
    if (rec == NULL)
        return 0;
    return 1828 + (rec->n > 0 ? 12 * rec->n : 0);
}


bool_t xdr_sorvMonitorTasksRusage(XDR *xdrs, struct sorvMonitorTasksRusage *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        if (rec->ru != NULL) {
            xdr_jRusage2(xdrs, rec->ru, hdr);
            xdr_jruKVP(xdrs, rec->ru, hdr);
            free(rec->ru);
            rec->ru = NULL;
        }
        return TRUE;
    }
    if (!xdrInts(xdrs, {&rec->second, &rec->third}))
        return FALSE;
    bool decoding = xdrs->x_op == XDR_DECODE;
    if (decoding && (rec->ru = (struct jRusage *)calloc(1, sizeof(struct jRusage))) == NULL)
        return FALSE;
    if (rec->ru == NULL)
        return FALSE;
    bool ok = xdr_arrayElement(xdrs, rec->ru, hdr, elemOf_<struct jRusage, xdr_jRusage2>) &&
              (hdr->version < SORV_VERSION_RUSAGE_KVP || xdr_jruKVP(xdrs, rec->ru, hdr));
    if (!ok && decoding) {
        xdr_zorfree(elemOf_<struct jRusage, xdr_jRusage2>, rec->ru, hdr);
        xdr_zorfree(elemOf_<struct jRusage, xdr_jruKVP>, rec->ru, hdr);
        free(rec->ru);
        rec->ru = NULL;
    }
    return ok;
}

bool_t xdr_sorvReportTasksInfo(XDR *xdrs, struct sorvReportTasksInfo *rec, ZORHeader *hdr)
{
    return xdrElementList<struct sorvMonitorTasksRusage, xdr_sorvMonitorTasksRusage>(xdrs, &rec->n, &rec->tasks, hdr);
}

bool_t xdr_sorvJobAttachInfo(XDR *xdrs, struct sorvJobAttachInfo *rec, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &rec->str1);
        xdr_var_string(xdrs, &rec->str2);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        rec->str1 = rec->str2 = NULL;
    // The first int travels twice; a decoder keeps the second copy.
    if (!xdrInts(xdrs, {&rec->int1, &rec->int4, &rec->int3, &rec->int5, &rec->int1, &rec->int2}) ||
        !xdrTime_(xdrs, &rec->when) || !xdr_var_string(xdrs, &rec->str1))
        return FALSE;
    if (!xdr_var_string(xdrs, &rec->str2)) {
        if (xdrs->x_op == XDR_DECODE) {
            free(rec->str1);
            rec->str1 = NULL;
        }
        return FALSE;
    }
    return TRUE;
}

// ---- Remote file server ----------------------------------------------------------

// Local open flags and the wire bits that carry them; a flag with two bits
// sends both and is recognised by either.
static const struct {
    int local;
    int wire;
} openFlagMap[] = {
    {O_WRONLY, 0x1},   {O_RDWR, 0x2},    {O_NONBLOCK, 0x4 | 0x8}, {O_APPEND, 0x10},
    {O_CREAT, 0x20},   {O_TRUNC, 0x40},  {O_EXCL, 0x80 | 0x800},  {O_NOCTTY, 0x100},
};

static int openFlagsToWire(int flags)
{
    int wire = 0;
    for (const auto &m : openFlagMap) {
        // Read-only is no bit at all; the access mode is a field, not bits.
        bool set = m.local == O_WRONLY || m.local == O_RDWR ? (flags & O_ACCMODE) == m.local : (flags & m.local) != 0;
        if (set)
            wire |= m.wire;
    }
    return wire;
}

static int openFlagsFromWire(int wire)
{
    int flags = 0;
    for (const auto &m : openFlagMap)
        if (wire & m.wire)
            flags |= m.local;
    return flags;
}

bool_t xdr_ropenReq(XDR *xdrs, struct ropenReq *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    struct id_VarStringSet set;
    set.num = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        char empty[1] = "";
        char *path = rec->fn;
        if (strlen(rec->fn) >= ROPEN_PATH_WIRE_MAX) {
            path = empty;
            if (!add_VarStringSet(&set, ROPEN_LONG_PATH_ID, rec->fn))
                return FALSE;
        }
        int wire = openFlagsToWire(rec->flags);
        bool ok = xdr_string(xdrs, &path, ROPEN_PATH_WIRE_MAX) && xdr_int(xdrs, &wire) && xdr_int(xdrs, &rec->mode) &&
                  xdr_id_VarStringSet(xdrs, &set);
        freeId_VarStringSet(&set);
        return ok;
    }
    int wire = 0;
    if (!xdrBoundedString(xdrs, rec->fn, ROPEN_PATH_WIRE_MAX) || !xdr_int(xdrs, &wire) || !xdr_int(xdrs, &rec->mode))
        return FALSE;
    rec->flags = openFlagsFromWire(wire);
    if (hdr->version < ROPEN_SET_VERSION)
        return TRUE;
    if (!xdr_id_VarStringSet(xdrs, &set))
        return FALSE;
    bool ok = true;
    if (set.num > 0 && set.entries[0].id == ROPEN_LONG_PATH_ID && set.entries[0].str != NULL) {
        // The path buffer bounds what a peer may send as a long path.
        ok = strlen(set.entries[0].str) < sizeof(rec->fn);
        if (ok)
            strcpy(rec->fn, set.entries[0].str);
    }
    freeId_VarStringSet(&set);
    return ok;
}

bool_t xdr_rrdwrReq(XDR *xdrs, struct rrdwrReq *rec, ZORHeader *)
{
    return xdrInts(xdrs, {&rec->fd, &rec->len});
}

#define WIRE_SEEK_CUR 2
#define WIRE_SEEK_END 4

bool_t xdr_rlseekReq(XDR *xdrs, struct rlseekReq *rec, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    int whence = 0;
    if (xdrs->x_op == XDR_ENCODE)
        whence = rec->whence == SEEK_CUR ? WIRE_SEEK_CUR : rec->whence == SEEK_END ? WIRE_SEEK_END : 0;
    if (!xdr_int(xdrs, &rec->fd) || !xdr_int(xdrs, &whence) || !xdr_int(xdrs, &rec->offset))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        rec->whence = (whence & WIRE_SEEK_CUR) ? SEEK_CUR : (whence & WIRE_SEEK_END) ? SEEK_END : SEEK_SET;
    return TRUE;
}

bool_t xdr_noxdr(XDR *xdrs, int len, ZORHeader *)
{
    if (len < 0)
        return FALSE;
    return xdr_setpos(xdrs, (u_int)getZorHeaderLen() + (u_int)len);
}

// ---- I/O helper ------------------------------------------------------------------

bool_t xdr_dulmConnect(XDR *xdrs, struct dulmConnect *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (!xdr_int(xdrs, &rec->first))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE && hdr->version < DULM_VERSION_CONNECT) {
        rec->second = rec->third = -1;
        return TRUE;
    }
    return xdr_int(xdrs, &rec->second) && xdr_int(xdrs, &rec->third);
}

bool_t xdr_kvp(XDR *xdrs, struct kvp *rec, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE) {
        xdr_var_string(xdrs, &rec->key);
        xdr_var_string(xdrs, &rec->value);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        rec->key = rec->value = NULL;
    if (xdr_var_string(xdrs, &rec->key) && xdr_var_string(xdrs, &rec->value))
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        free(rec->key);
        free(rec->value);
        rec->key = rec->value = NULL;
    }
    return FALSE;
}

static int stringSize(const char *s)
{
    return (s == NULL ? 0 : (int)((strlen(s) + 1) & ~3u)) + 8;
}

int xdrsize_kvp(const struct kvp *rec)
{
    return rec == NULL ? 0 : stringSize(rec->key) + stringSize(rec->value);
}

bool_t xdr_dulmConnectKVP(XDR *xdrs, struct dulmConnectKVP *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE)
        memset(rec, 0, sizeof(*rec));
    if (!xdrInts(xdrs, {&rec->first, &rec->second, &rec->third}))
        return FALSE;
    return xdrElementList<struct kvp, xdr_kvp>(xdrs, &rec->n, &rec->pairs, hdr);
}

int xdrsize_dulmConnectKVP(const struct dulmConnectKVP *rec)
{
    if (rec == NULL)
        return 0;
    int size = 16;
    for (int i = 0; i < rec->n; i++)
        size += xdrsize_kvp(&rec->pairs[i]) + 4;
    return size;
}

bool_t xdr_dulmReplyKVP(XDR *xdrs, struct dulmReplyKVP *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_DECODE)
        memset(rec, 0, sizeof(*rec));
    return xdrElementList<struct kvp, xdr_kvp>(xdrs, &rec->n, &rec->pairs, hdr);
}

int xdrsize_dulmReplyKVP(const struct dulmReplyKVP *rec)
{
    if (rec == NULL)
        return 0;
    int size = 4;
    for (int i = 0; i < rec->n; i++)
        size += xdrsize_kvp(&rec->pairs[i]) + 4;
    return size;
}

static bool_t xdrZorRusageItem(XDR *xdrs, void *ru, ZORHeader *)
{
    return xdrs->x_op == XDR_FREE || xdr_zorRusage(xdrs, (struct zorRusage *)ru);
}

bool_t xdr_dulmStatus(XDR *xdrs, struct dulmStatus *rec, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (!xdr_int(xdrs, &rec->status))
        return FALSE;
    if (rec->status != 1)
        return TRUE;
    struct zorRusage zru;
    memset(&zru, 0, sizeof(zru));
    if (xdrs->x_op == XDR_ENCODE)
        zo_ruunix2zor(&rec->ru, &zru);
    if (!xdr_int(xdrs, &rec->value) || !xdr_arrayElement(xdrs, &zru, hdr, xdrZorRusageItem))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        zo_ruzor2unix(&zru, &rec->ru);
    return TRUE;
}
