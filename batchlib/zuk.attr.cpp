// Host attributes: create and delete them on batch server hosts and list
// them. A create or delete request is checked and its lists cleaned before
// it leaves (duplicates dropped, "all" on delete standing for every host);
// the daemon's refusals come back as a reply code and the offending names.
#include "zuk.attr.h"

#include <ctype.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.table.h"
#include "zuk.conn.h"
#include "zuk.route.h"
#include "lib.misc.h"

// Carries a request from the caller's record to the daemon and the answer back. zuk_attrReq runs
// validateAttrInfoReq, which cleans the request in place, then encodes and sends it and turns a
// refusal into text through attrRetMsgs; zuk_attrInfo shares the sending step but decodes a reply
// record for its caller. The descriptor tables drive encoding, decoding and sizing, and also the
// release of requests and replies, so they must agree with the structs. The daemon's reply code
// travels in the global zukerrno, which the refusal routines read, so nothing may change it before
// they run.
static const structinfo _attrUserHostInfo[] = {
    {0, "creator", offsetof(attrUserHostInfo, creator), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "desc", offsetof(attrUserHostInfo, desc), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {2, "hostNum", offsetof(attrUserHostInfo, hostNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "hosts", offsetof(attrUserHostInfo, hosts), 2, &xdr_prim_string, NULL},
    STRUCTINFO_END(attrUserHostInfo)};

// The fourth value is FIELDTYPE_ELEM for a single value, or else the index of the entry that holds
// the array's count: uHostInfos says 2, which is uNum. Moving an entry therefore means renumbering
// these references too. An array of records has no codec and names a nested table instead.
static const structinfo _attrInfo[] = {
    {0, "attrName", offsetof(attrInfo, attrName), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "ttl", offsetof(attrInfo, ttl), FIELDTYPE_ELEM, &xdr_prim_time, NULL},
    {2, "uNum", offsetof(attrInfo, uNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "uHostInfos", offsetof(attrInfo, uHostInfos), 2, NULL, _attrUserHostInfo},
    STRUCTINFO_END(attrInfo)};

const structinfo _attrInfoReq[] = {
    {0, "action", offsetof(attrInfoReq, action), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "attrNum", offsetof(attrInfoReq, attrNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "attrs", offsetof(attrInfoReq, attrs), 1, &xdr_prim_string, NULL},
    {3, "hostNum", offsetof(attrInfoReq, hostNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {4, "hosts", offsetof(attrInfoReq, hosts), 3, &xdr_prim_string, NULL},
    {5, "user", offsetof(attrInfoReq, user), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {6, "desc", offsetof(attrInfoReq, desc), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(attrInfoReq)};

const structinfo _attrErrReply[] = {
    {0, "attrName", offsetof(attrErrReply, attrName), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "hostName", offsetof(attrErrReply, hostName), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(attrErrReply)};

// attrInfos nests _attrInfo, which nests _attrUserHostInfo, so one call walks the whole reply down
// to the host names.
const structinfo _attrInfoReply[] = {
    {0, "attrNum", offsetof(attrInfoReply, attrNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "attrInfos", offsetof(attrInfoReply, attrInfos), 0, NULL, _attrInfo},
    STRUCTINFO_END(attrInfoReply)};

static const char *const attrKeywords[] = {"attribute", "samehost", "samecu"};

// ---- Codecs ----------------------------------------------------------------

// A list whose count says it holds nothing (a caller's calloc(0), say) is
// sent as no list: the count already tells the daemon there is none, and
// the engine refuses a block of no elements. A host list that shares the
// block of an attribute list counting some of it needs no block of its
// own, and keeps its reference to that one.
bool_t xdr_attrInfoReq(XDR *xdrs, struct attrInfoReq *req, ZORHeader *hdr)
{
    // Only encoding needs the adjustment below; decoding has to fill the caller's own record.
    if (xdrs == NULL || req == NULL || xdrs->x_op != XDR_ENCODE)
        return xdr_complexNamed_("xdr_attrInfoReq", xdrs, req, _attrInfoReq, hdr);
    // A shallow copy, so clearing a pointer changes what is sent and not the caller's record,
    // which still needs its pointers for the release.
    struct attrInfoReq sent = *req;
    if (sent.attrNum < 1)
        sent.attrs = NULL;
    // This test relies on attrs having been settled first. With attrNum 2, hostNum 0 and equal
    // pointers, hosts stays; with attrNum 0 as well, attrs has just been cleared and hosts is
    // cleared too.
    if (sent.hostNum < 1 && (sent.hosts != req->attrs || sent.attrs == NULL))
        sent.hosts = NULL;
    return xdr_complexNamed_("xdr_attrInfoReq", xdrs, &sent, _attrInfoReq, hdr);
}

bool_t xdr_attrInfoReply(XDR *xdrs, struct attrInfoReply *reply, ZORHeader *hdr)
{
    return xdr_complexNamed_("xdr_attrInfoReply", xdrs, reply, _attrInfoReply, hdr);
}

bool_t xdr_attrErrReply(XDR *xdrs, struct attrErrReply *reply, ZORHeader *hdr)
{
    return xdr_complexNamed_("xdr_attrErrReply", xdrs, reply, _attrErrReply, hdr);
}

int xdrsize_attrInfoReq(struct attrInfoReq *req)
{
    return req != NULL ? xdrsize_complex(req, _attrInfoReq) : 0;
}

int xdrsize_attrInfoReply(struct attrInfoReply *reply)
{
    return reply != NULL ? xdrsize_complex(reply, _attrInfoReply) : 0;
}

int xdrsize_attrErrReply(struct attrErrReply *reply)
{
    return reply != NULL ? xdrsize_complex(reply, _attrErrReply) : 0;
}

// ---- Release routines ------------------------------------------------------

// The request and the reply are released by the engine over their
// descriptors: a decoded record whose arrays share a block (which the wire
// allows) has that block released once, as any record the engine made.
void freeAttrInfoReqFields(struct attrInfoReq *req)
{
    if (req != NULL)
        xdrfree_complex(req, _attrInfoReq);
}

// Pointers are cleared as they are freed, so a second call on the same record does no harm.
void freeAttrErrReplyFields(struct attrErrReply *reply)
{
    if (reply == NULL)
        return;
    free(reply->attrName);
    reply->attrName = NULL;
    free(reply->hostName);
    reply->hostName = NULL;
}

void freeAttrUserHostInfoFields(struct attrUserHostInfo *info)
{
    if (info == NULL)
        return;
    free(info->creator);
    info->creator = NULL;
    free(info->desc);
    info->desc = NULL;
    freeStringsCounted_(&info->hosts, &info->hostNum);
}

// A release of one record as the object-array release calls it: through a
// function of its own type, never a cast function pointer.
template <typename T, void (*fieldsFn)(T *)> static void asVoid(void *record)
{
    fieldsFn((T *)record);
}

void freeAttrInfoFields(struct attrInfo *info)
{
    if (info == NULL)
        return;
    free(info->attrName);
    info->attrName = NULL;
    info->ttl = 0;
    // uNum must still hold the count here, so it is zeroed only after the array and the strings
    // inside its records are gone.
    freeObjectArray(info->uNum, (void **)&info->uHostInfos, sizeof(struct attrUserHostInfo),
                    asVoid<struct attrUserHostInfo, freeAttrUserHostInfoFields>);
    info->uHostInfos = NULL;
    info->uNum = 0;
}

void freeAttrInfoReplyFields(struct attrInfoReply *reply)
{
    if (reply != NULL)
        xdrfree_complex(reply, _attrInfoReply);
}

void freeHostAttrInfoFields(struct hostAttrInfo *info)
{
    if (info == NULL)
        return;
    free(info->attr);
    info->attr = NULL;
    info->ttl = 0;
    free(info->creator);
    info->creator = NULL;
    free(info->desc);
    info->desc = NULL;
}

void freeAttrUserKvdFields(struct attrUserKvd *user)
{
    if (user == NULL)
        return;
    // The table's content goes first, then the hTab block, which is a separate allocation.
    // h_freeRefTab_ does not free the hTab itself, which is why validateAndRefineList can use it
    // on a local one.
    if (user->hosts != NULL) {
        h_freeRefTab_(user->hosts);
        free(user->hosts);
        user->hosts = NULL;
    }
    free(user->name);
    user->name = NULL;
}

// Adapter with the signature h_freeTab_ wants for an entry's data. The user goes through its own
// release routine, so its hosts table is released along with it.
void freeAttrUserKvd4HData(void *data)
{
    struct attrUserKvd *user = (struct attrUserKvd *)data;
    freeAttrUserKvd(&user);
}

void freeAttrInfoKvdFields(struct attrInfoKvd *kvd)
{
    if (kvd == NULL)
        return;
    if (kvd->users != NULL) {
        // Unlike a user's hosts table, this one owns the data of its entries, so it is emptied
        // with a destructor before the hTab block is freed.
        h_freeTab_(kvd->users, freeAttrUserKvd4HData);
        free(kvd->users);
        kvd->users = NULL;
    }
    kvd->num = 0;
}

// The plain forms release one record through the object-array release.
#define FREE_ONE(name, type, fieldsFn)                                                   \
    void name(type **rec)                                                                \
    {                                                                                    \
        if (rec == NULL || *rec == NULL)                                                 \
            return;                                                                      \
        freeObjectArray(1, (void **)rec, sizeof(type), asVoid<type, fieldsFn>);          \
    }

// A NULL address or a NULL record does nothing, which lets zuk_attrInfo call freeAttrInfoReply on
// a caller's empty pointer. The record must be a heap block of its own, not an element of an
// array.
FREE_ONE(freeAttrInfoReq, struct attrInfoReq, freeAttrInfoReqFields)
FREE_ONE(freeAttrErrReply, struct attrErrReply, freeAttrErrReplyFields)
FREE_ONE(freeAttrInfoReply, struct attrInfoReply, freeAttrInfoReplyFields)
FREE_ONE(freeAttrInfo, struct attrInfo, freeAttrInfoFields)
FREE_ONE(freeAttrUserHostInfo, struct attrUserHostInfo, freeAttrUserHostInfoFields)
FREE_ONE(freeAttrInfoKvd, struct attrInfoKvd, freeAttrInfoKvdFields)
FREE_ONE(freeHostAttrInfo, struct hostAttrInfo, freeHostAttrInfoFields)
FREE_ONE(freeAttrUserKvd, struct attrUserKvd, freeAttrUserKvdFields)

// ---- Client-side checks ----------------------------------------------------

const char *getActionName(int action)
{
    // Indexed by action code, so the order must follow the ATTR_ACTION codes. A code outside the
    // array gives "unknown" instead of a read past its end.
    static const char *const names[] = {"create", "delete", "show"};
    return action >= 0 && action < (int)(sizeof names / sizeof names[0]) ? names[action] : "unknown";
}

// The match is exact and case-sensitive: samehost is reserved, SameHost is not.
int isAttrKeyword_(const char *name)
{
    for (const char *kw : attrKeywords)
        if (strcmp(name, kw) == 0)
            return 1;
    return 0;
}

// Trims both ends within the caller's buffer and moves *text to the first kept character: two
// blanks, ab and a blank become ab, with the pointer two bytes further on. The new pointer may lie
// inside the allocation, so it is not one to free. A text of blanks alone gives -1, with *text
// unmoved and now an empty string.
int trimSpaces(char **text)
{
    if (text == NULL || *text == NULL)
        return -1;
    char *p = *text;
    while (isspace((unsigned char)*p))
        *p++ = '\0';
    size_t len = strlen(p);
    while (len > 0 && isspace((unsigned char)p[len - 1]))
        p[--len] = '\0';
    if (*p == '\0')
        return -1;
    *text = p;
    return 0;
}

// The first rule broken wins, so a create with neither hosts nor attributes reports the hosts.
// Create and delete need both and take no user, a description goes with create alone, and show
// needs no list. A broken option rule only writes errBuf; zukerrno is set just for a NULL request
// or an action out of range.
int checkAttrActionOptions(struct attrInfoReq *req, char *errBuf)
{
    if (req == NULL || req->action < ATTR_ACTION_CREATE || req->action > ATTR_ACTION_SHOW) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    const char *name = getActionName(req->action);
    const char *missing = NULL;
    const char *unsupported = NULL;
    if (req->action != ATTR_ACTION_SHOW && (req->hosts == NULL || req->hostNum < 1))
        missing = "'-m host'";
    else if (req->action != ATTR_ACTION_SHOW && req->attrNum < 1)
        missing = "attribute";
    else if (req->action != ATTR_ACTION_SHOW && req->user != NULL)
        unsupported = "'-u user'";
    else if (req->action != ATTR_ACTION_CREATE && req->desc != NULL)
        unsupported = "'-d description'";
    if (missing != NULL)
        snprintf(errBuf, ATTR_MSG_LEN, "%s must be specified for <%s>", missing, name);
    else if (unsupported != NULL)
        snprintf(errBuf, ATTR_MSG_LEN, "%s is not supported for <%s>", unsupported, name);
    else
        return 0;
    return -1;
}

// Shared by both name checks for a length outside 1 to limit - 1. It returns -1 so that a caller
// can pass the result straight on.
static int nameError(char *errBuf, int err, const char *kind, const char *name, int limit)
{
    zukerrno = err;
    if (*name == '\0')
        snprintf(errBuf, ATTR_MSG_LEN, "Empty %s name specified", kind);
    else
        snprintf(errBuf, ATTR_MSG_LEN, "%s name <%s> must be less than %d characters", kind, name, limit);
    return -1;
}

// Accepts plain names and names with bracketed lists, such as host[1-3,5]. Blanks are stripped in
// the caller's buffer, so the list element itself changes.
int checkHostName(char *name, char *errBuf)
{
    if (name == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    stripSpaces(name);
    size_t len = strlen(name);
    if (len == 0 || len >= ATTR_HOST_NAME_LEN)
        return nameError(errBuf, ZUKE_BAD_HOST_NAME, "host", name, ATTR_HOST_NAME_LEN);
    // Tells whether a bracket is open. Brackets cannot nest, so host[[1]] fails at the second one,
    // but several groups may follow each other, as in r[1]n[2-4].
    bool inBracket = false;
    bool valid = true;
    // Within brackets a dash, comma or colon must stand between two digits, so host[1-] fails.
    // Looking one character ahead is within the string even at the last position, where it finds
    // the terminator.
    for (size_t i = 0; valid && i < len; i++) {
        unsigned char c = (unsigned char)name[i];
        if (isalnum(c) || c == '.' || c == '_')
            continue;
        // In this branch and the next, valid is judged with the old state before inBracket
        // changes. host[] fails because the closing bracket directly follows the opening one.
        if (c == '[')
            valid = !inBracket, inBracket = true;
        else if (c == ']')
            valid = inBracket && name[i - 1] != '[', inBracket = false;
        else if (c == '-' && !inBracket)
            continue;
        else if (inBracket && (c == '-' || c == ',' || c == ':'))
            valid = i > 0 && isdigit((unsigned char)name[i - 1]) && isdigit((unsigned char)name[i + 1]);
        else
            valid = false;
    }
    // A bracket still open at the end, as in host[1, is an error although each character passed on
    // its own.
    if (valid && !inBracket)
        return 0;
    zukerrno = ZUKE_BAD_HOST_NAME;
    snprintf(errBuf, ATTR_MSG_LEN, "<%s> is not a valid host name", name);
    return -1;
}

int checkAttrName(char *name, char *errBuf)
{
    if (name == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    char *text = name;
    // The result can be ignored: a blank text ends up with length 0 and is refused below as an
    // empty name.
    trimSpaces(&text);
    size_t len = strlen(text);
    if (len == 0 || len >= ATTR_NAME_LEN)
        return nameError(errBuf, ZUKE_BAD_ATTR_NAME, "attribute", text, ATTR_NAME_LEN);
    // The first rule broken picks the message, so 9ab is told about its first character before the
    // others are looked at. Each format takes exactly one name.
    const char *fmt = NULL;
    // The cast keeps bytes above 127 from turning negative, which isalpha does not accept.
    if (!isalpha((unsigned char)text[0]))
        fmt = "Attribute name <%s> must begin with a letter";
    else if (isAttrKeyword_(text))
        fmt = "Attribute name <%s> is a reserved ZOR keyword";
    else if (strspn(text, ATTR_NAME_CHARS) != len)
        fmt = "Attribute name <%s> is not valid. Attributes can only contain alphanumberic "
              "characters, or one of the following special characters: = . _ -";
    if (fmt == NULL)
        return 0;
    zukerrno = ZUKE_BAD_ATTR_NAME;
    snprintf(errBuf, ATTR_MSG_LEN, fmt, text);
    return -1;
}

// Runs check on the elements, then either keeps the list or replaces it with a fresh one without
// repeats. A NULL or empty list passes untouched, since checkAttrActionOptions decides whether one
// is required. On -1 the caller's array and count stay as they were, though check may have trimmed
// strings in it. The array and its strings must be heap blocks, because a replacement frees them.
int validateAndRefineList(char ***list, int *count, char *errBuf, attrElemCheck check, int allAllowed)
{
    if (list == NULL || count == NULL)
        return -1;
    if (*list == NULL || *count < 1)
        return 0;
    hTab tab;
    h_initTab_(&tab, 5);
    bool changed = false;
    bool all = false;
    int result = 0;
    for (int i = 0; i < *count; i++) {
        char *elem = (*list)[i];
        if (elem == NULL) {
            zukerrno = ZUKE_BAD_ARG;
            result = -1;
            break;
        }
        // Comes before the table lookup because checkHostName strips the element in place, and the
        // table has to compare the stripped names.
        if (check(elem, errBuf) < 0) {
            result = -1;
            break;
        }
        // h_addEnt_ leaves a zero here for a key the table already holds, which marks a repeat.
        int isNew = 0;
        if (*elem == '\0')
            changed = true;
        else if (h_addEnt_(&tab, elem, &isNew) != NULL && !isNew)
            changed = true;
        // Only the host list of a delete allows this; for a create, "all" is an ordinary name and
        // is sent on as given.
        if (allAllowed && strcmp(elem, "all") == 0)
            all = true;
    }
    int distinct = HTAB_NUM_ELEMENTS(&tab);
    // No new list is needed when nothing was dropped and "all" is absent or alone. So h1, h2 stays
    // as it is, while h1, h2, h1 is rebuilt with two names and all, h1 shrinks to all.
    if (result == 0 && ((!changed && !all) || (!changed && all && distinct == 1))) {
        h_freeRefTab_(&tab);
        return 0;
    }
    if (result == 0 && distinct == 0) {
        zukerrno = ZUKE_BAD_ARG;
        result = -1;
    }
    char **fresh = NULL;
    // distinct is also the number of entries the copying loop visits, so k stays within the array.
    // The rebuilt list follows the table's order, not the caller's.
    int n = all ? 1 : distinct;
    if (result == 0 && (fresh = (char **)calloc((size_t)n, sizeof *fresh)) == NULL)
        result = -1;
    if (result == 0 && all) {
        result = (fresh[0] = strdup("all")) != NULL ? 0 : -1;
    } else if (result == 0) {
        hTabIter iter;
        int k = 0;
        for (hEnt *e = h_firstEnt_(&tab, &iter); e != NULL && result == 0; e = h_nextEnt_(&iter))
            result = (fresh[k++] = strdup(e->key)) != NULL ? 0 : -1;
    }
    // Released only now, because the loop above reads the keys from the table.
    h_freeRefTab_(&tab);
    if (result < 0) {
        // A non-NULL fresh means that a strdup failed; calloc left the unfilled slots NULL, which
        // free accepts. After a failed check fresh is NULL, and zukerrno keeps the reason that
        // check gave.
        if (fresh != NULL) {
            for (int i = 0; i < n; i++)
                free(fresh[i]);
            free(fresh);
            zukerrno = ZUKE_NO_MEM;
        }
        return -1;
    }
    // The old list goes only after every copy has succeeded, so a failure above costs the caller
    // nothing.
    freeStringsCounted_(list, count);
    *list = fresh;
    *count = n;
    return 0;
}

// A decoded request may name one block in both lists, as the wire allows.
// Refining a list frees its old block, so before either is refined the
// lists are parted: the block stays with the list that counts the most of
// its elements (the release counts that many), and the other takes copies
// of its own elements.
static int partSharedLists(struct attrInfoReq *req)
{
    // Lists that are already apart return at once, so the second call, from validateAttrsField,
    // changes nothing after validateHostsField has run.
    if (req->hosts == NULL || req->hosts != req->attrs)
        return 0;
    // On a tie the hosts keep the block. With attrNum 3 and hostNum 1, attrs keeps the block of
    // three and hosts gets a new list of one.
    bool hostsKeep = req->hostNum >= req->attrNum;
    char ***parted = hostsKeep ? &req->attrs : &req->hosts;
    int count = hostsKeep ? req->attrNum : req->hostNum;
    // A list that counts nothing becomes NULL instead of a copy, so NULL means failure only when
    // count is positive.
    char **copy = count > 0 ? dupStrArray(*parted, count) : NULL;
    if (count > 0 && copy == NULL)
        return -1;
    *parted = copy;
    return 0;
}

int validateHostsField(struct attrInfoReq *req, char *errBuf)
{
    if (req == NULL || errBuf == NULL || partSharedLists(req) < 0)
        return -1;
    return validateAndRefineList(&req->hosts, &req->hostNum, errBuf, checkHostName,
                                 req->action == ATTR_ACTION_DELETE);
}

int validateAttrsField(struct attrInfoReq *req, char *errBuf)
{
    if (req == NULL || errBuf == NULL || partSharedLists(req) < 0)
        return -1;
    return validateAndRefineList(&req->attrs, &req->attrNum, errBuf, checkAttrName, 0);
}

// A missing description passes. The text is stripped before it is measured, and ATTR_DESC_LEN - 1
// characters still pass. A refusal writes errBuf and leaves zukerrno alone.
int validateDescField(char *desc, char *errBuf)
{
    if (desc == NULL)
        return 0;
    stripSpaces(desc);
    if (strlen(desc) < ATTR_DESC_LEN)
        return 0;
    snprintf(errBuf, ATTR_MSG_LEN, "Description must be less than %d characters", ATTR_DESC_LEN);
    return -1;
}

// A NULL argument for %s is undefined in the printf family, and the dump sees requests whose
// elements have not been checked yet.
static const char *nullText(const char *s)
{
    return s != NULL ? s : "NULL";
}

void dumpAttrInfoReq(const struct attrInfoReq *req)
{
    if (req == NULL)
        return;
    zo_syslog(LOG_DEBUG, "%s: Attribute req info begins:", "dumpAttrInfoReq");
    zo_syslog(LOG_DEBUG, "\treq->hostNum = %d", req->hostNum);
    // The dump runs before validation, so a positive count may still come with a NULL list.
    for (int i = 0; req->hosts != NULL && i < req->hostNum; i++)
        zo_syslog(LOG_DEBUG, "\t\thosts[%d] = %s", i, nullText(req->hosts[i]));
    zo_syslog(LOG_DEBUG, "\treq->attrNum = %d", req->attrNum);
    for (int i = 0; req->attrs != NULL && i < req->attrNum; i++)
        zo_syslog(LOG_DEBUG, "\t\tattrs[%d] = %s", i, nullText(req->attrs[i]));
    zo_syslog(LOG_DEBUG, "\tuser = %s", nullText(req->user));
    zo_syslog(LOG_DEBUG, "\tdesc = %s", nullText(req->desc));
}

// Runs the checks in a fixed order and stops at the first failure. The options come first because
// validateHostsField relies on a known action to decide about "all". Lists may be replaced and
// strings trimmed on the way, and zuk_attrReq then sends the request in that altered form.
int validateAttrInfoReq(struct attrInfoReq *req, char *msg)
{
    static const char *const fn = "validateAttrInfoReq";
    if (req == NULL || msg == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    bool debug = (logclass & LC_TRACE) != 0;
    if (debug) {
        zo_syslog(LOG_DEBUG, "%s: Entering this routine...", fn);
        dumpAttrInfoReq(req);
    }
    // Serves both as failure flag and as debug format, so each text must hold one %s for the
    // function name.
    const char *failed = NULL;
    if (checkAttrActionOptions(req, msg) < 0)
        failed = "%s: checkAttrActionOptions failed...";
    else if (validateHostsField(req, msg) < 0)
        failed = "%s: validateHostsField failed...";
    else if (validateAttrsField(req, msg) < 0)
        failed = "%s: validateAttrsField failed...";
    else if (validateDescField(req->desc, msg) < 0)
        failed = "%s: validateDescField failed...";
    if (failed == NULL)
        return 0;
    if (debug)
        zo_syslog(LOG_INFO, failed, fn);
    return -1;
}

// ---- Daemon refusals -------------------------------------------------------

enum { NEED_ATTR = 1, NEED_HOST = 2, NEED_BOTH = 3 };

// One refusal per row, found by code and action. needs is a bit mask of the names the format uses;
// a format with both takes the attribute first, then the host.
struct attrRetMsg {
    int code;
    int action;   // -1: any action
    int needs;
    const char *format;
};

// ZUKE_ATTR_EXISTS has two rows because the same code means a clash on create and another user's
// attribute on delete.
static const struct attrRetMsg attrRetMsgs[] = {
    {ZUKE_PERMISSION, -1, NEED_ATTR, "No permission to delete another user's attribute <%s>"},
    {ZUKE_ATTR_BAD_HOST, -1, NEED_HOST, "The specified host <%s> is not a valid server in cluster"},
    {ZUKE_ATTR_EXISTS, ATTR_ACTION_CREATE, NEED_BOTH,
     "The specified attribute <%s> already exists on host <%s>"},
    {ZUKE_ATTR_EXISTS, ATTR_ACTION_DELETE, NEED_BOTH,
     "No permission to delete another user's attribute <%s> on host <%s>"},
    {ZUKE_ATTR_NOT_FOUND, -1, NEED_ATTR, "The specified attribute <%s> was not found"},
    {ZUKE_ATTR_NOT_ON_HOST, -1, NEED_BOTH, "The specified attribute <%s> was not found on host <%s>"},
};

// Uses the message table as the list of codes whose reply body names an attribute or a host.
// zuk_attrReq decodes the body only for these.
int isAttrErrInfoNo(void)
{
    for (const attrRetMsg &m : attrRetMsgs)
        if (zukerrno == m.code)
            return 1;
    return 0;
}

// Reads the reply code from zukerrno, so it must run while that still holds the daemon's answer.
// Only the first row that matches code and action is used; without a match msg stays as it was.
void setAttrRetMsg(int action, const struct attrErrReply *detail, char *msg)
{
    if (detail == NULL || msg == NULL)
        return;
    for (const attrRetMsg &m : attrRetMsgs) {
        if (m.code != zukerrno || (m.action != -1 && m.action != action))
            continue;
        // A name that the format needs but the reply lacks ends the search with msg unchanged, so
        // that no NULL reaches snprintf.
        if (((m.needs & NEED_ATTR) && detail->attrName == NULL) ||
            ((m.needs & NEED_HOST) && detail->hostName == NULL))
            return;
        if (m.needs == NEED_BOTH)
            snprintf(msg, ATTR_MSG_LEN, m.format, detail->attrName, detail->hostName);
        else
            snprintf(msg, ATTR_MSG_LEN, m.format, m.needs == NEED_ATTR ? detail->attrName : detail->hostName);
        return;
    }
}

// ---- Requests --------------------------------------------------------------

static bool_t attrInfoReqBody(XDR *xdrs, void *req, ZORHeader *hdr)
{
    return xdr_attrInfoReq(xdrs, (struct attrInfoReq *)req, hdr);
}

// Sends the request under opcode; on success the reply body and header,
// with the reply code as the batch error number.
static int sendAttrRequest(int opcode, struct attrInfoReq *req, char **body, ZORHeader *replyHdr)
{
    // A negative result means there is no reply to read; otherwise it is the body's length, which
    // the callers give to xdrmem_create. ATTR_MSG_LEN is added to the record's size as a margin.
    return callmasterAuth_(opcode, req, attrInfoReqBody, xdrsize_attrInfoReq(req) + ATTR_MSG_LEN, body, replyHdr);
}

int zuk_attrReq(struct attrInfoReq *req, char **msg)
{
    zukerrno = ZUKE_NO_ERROR;
    if (req == NULL || msg == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    // On entry *msg must be NULL or a heap block. Once the new buffer is allocated it belongs to
    // the caller on success and failure alike, and it is an empty string when there is nothing to
    // tell.
    free(*msg);
    if ((*msg = (char *)calloc(ATTR_MSG_LEN, 1)) == NULL) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    if (validateAttrInfoReq(req, *msg) < 0)
        return -1;
    char *body = NULL;
    ZORHeader hdr;
    int cc = sendAttrRequest(ZUK_ATTR_REQ, req, &body, &hdr);
    if (cc < 0)
        return -1;
    // The exchange itself worked, but the daemon may still have refused; its reply code is in
    // zukerrno.
    int result = zukerrno == ZUKE_NO_ERROR ? 0 : -1;
    if (result < 0 && isAttrErrInfoNo()) {
        // Kept because decoding and releasing the detail may change zukerrno, while the caller
        // should see the daemon's code.
        int code = zukerrno;
        // Zeroed, so that the release after a decode that stopped halfway meets NULL and not stray
        // pointers.
        struct attrErrReply *detail = (struct attrErrReply *)calloc(1, sizeof *detail);
        if (detail == NULL) {
            zukerrno = ZUKE_NO_MEM;
        } else {
            XDR xdrs;
            xdrmem_create(&xdrs, body, (u_int)cc, XDR_DECODE);
            if (xdr_attrErrReply(&xdrs, detail, &hdr))
                setAttrRetMsg(req->action, detail, *msg);
            else
                zukerrno = ZUKE_XDR;
            xdr_destroy(&xdrs);
            freeAttrErrReply(&detail);
            // A body that cannot be decoded is reported as ZUKE_XDR in place of the daemon's code;
            // otherwise the saved code is put back.
            if (zukerrno != ZUKE_XDR)
                zukerrno = code;
        }
    }
    free(body);
    return result;
}

// Sends the request without running validateAttrInfoReq, so its lists go out as the caller built
// them, apart from what the encoder leaves out.
int zuk_attrInfo(struct attrInfoReq *req, struct attrInfoReply **reply)
{
    zukerrno = ZUKE_NO_ERROR;
    if (req == NULL || reply == NULL) {
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    // A record from an earlier query is released first, so *reply must be NULL or a heap record on
    // entry.
    freeAttrInfoReply(reply);
    char *body = NULL;
    ZORHeader hdr;
    int cc = sendAttrRequest(ZUK_ATTR_INFO, req, &body, &hdr);
    if (cc < 0)
        return -1;
    int result = -1;
    // A refused query has no detail to decode: the result is -1 and zukerrno keeps the daemon's
    // code.
    if (zukerrno == ZUKE_NO_ERROR) {
        struct attrInfoReply *fresh = (struct attrInfoReply *)calloc(1, sizeof *fresh);
        if (fresh == NULL) {
            zukerrno = ZUKE_NO_MEM;
        } else {
            XDR xdrs;
            xdrmem_create(&xdrs, body, (u_int)cc, XDR_DECODE);
            // The caller gets the record only after a complete decode and must then release it
            // with freeAttrInfoReply. A partly decoded one is freed here, which the zeroed
            // allocation makes possible.
            if (xdr_attrInfoReply(&xdrs, fresh, &hdr)) {
                *reply = fresh;
                result = 0;
            } else {
                zukerrno = ZUKE_XDR;
                freeAttrInfoReply(&fresh);
            }
            xdr_destroy(&xdrs);
        }
    }
    free(body);
    return result;
}
