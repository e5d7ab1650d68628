// The provisioning add-on's replies: requests with their actions, the
// add-on's parameters, provisioned hosts and machine templates. Single
// strings travel as never-NULL strings, list elements as plain variable
// strings, entries framed. A failed decode releases the record it was
// filling through the record's free routine, so nothing leaks; free mode
// runs the same routines.
#include "zuk.xdrprov.h"
#include "zuk.xdrelem.h"

#include "zuk.xdrentries.h"

#include <stdlib.h>
#include <string.h>

// Smallest framed entries: the frame word and the fixed words of each.
#define GK_ACTION_MIN (4 * (1 + 9))
#define GK_PROVISION_MIN (4 * (1 + 9))
// Twelve string length words and the thirteen fixed words that xdrsize_gkHostInfoEnt counts as 52
// bytes; with the frame word that makes 104 bytes.
#define GK_HOST_MIN (4 * (1 + 25))
// Seven strings, an enum, two ints and numNames1 make eleven words, 48 bytes with the frame.
// numNames2 stays out because a peer below version 25 does not send it.
#define GK_TEMPLATE_MIN (4 * (1 + 11))

// Moves the add-on's records through an XDR stream and estimates their encoded size. Free mode
// hands the record to its free routine and returns before the stream is touched. A decode first
// clears what it will fill, then the members travel in one short-circuit chain whose order is the
// wire order; finish gets the result of that chain. A count travels before its list, and nested
// entries run their own codec through xdrFramedEntries_. The size functions must be changed
// together with the codecs, as their constants are the fixed words counted by hand.
static bool_t codeTexts(XDR *xdrs, char **const *texts, int n)
{
    // Stops at the first failure; strings decoded before it stay in the record for finish to
    // release.
    for (int i = 0; i < n; i++)
        if (!xdr_VAR_stringA(xdrs, texts[i]))
            return FALSE;
    return TRUE;
}

// Adds up the strings only; the caller adds the fixed words of its record.
static int textsSize(const char *const *texts, int n)
{
    int sum = 0;
    for (int i = 0; i < n; i++)
        sum += xdrsize_str_(texts[i]);
    return sum;
}

// A NULL list counts as nothing whatever the count says. Three names give their three xdrsize_str_
// results plus 12 bytes.
static int provListSize(char *const *list, int count)
{
    int sum = 0;
    for (int i = 0; list != NULL && i < count; i++)
        sum += xdrsize_str_(list[i]) + 4;
    return sum;
}

// A record codec: free mode and a failed decode run the release routine.
template <typename T> static bool_t finish(XDR *xdrs, bool_t ok, T *rec, void (*release)(T *))
{
    // An encode works on the caller's record, so its failure must leave that record as it was.
    if (!ok && xdrs->x_op == XDR_DECODE)
        release(rec);
    return ok;
}

// Serves as finish's callback. T is deduced from both the record and this signature, so the two
// must name the same type.
static void releaseHostData(struct gkHostDataReply *r)
{
    freeGkHostDataReply(r);
}

static void releaseTemplateData(struct gkTemplateDataReply *r)
{
    freeGkTemplateDataReply(r);
}

static void releaseParameters(struct gkParameterDataReply *r)
{
    freeGkParameterDataReply(r);
}

// ---- Provisioning requests --------------------------------------------------

bool_t xdr_gkActionInfoEnt(XDR *xdrs, struct gkActionInfoEnt *a, ZORHeader *hdr)
{
    // The test comes before x_op is read, so free mode too returns FALSE when the header is NULL.
    if (xdrs == NULL || a == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeGkActionInfoEnt(a);
        return TRUE;
    }
    // Without the clear, a failure halfway would hand the free routine pointers that were never
    // set.
    if (xdrs->x_op == XDR_DECODE)
        memset(a, 0, sizeof *a);
    char **const texts[] = {&a->gaText1, &a->gaText2, &a->gaText3};
    // The three texts sit between the two enums and the fourth comes last; moving a member here
    // changes the wire format.
    bool_t ok = xdr_int(xdrs, &a->gaInt1) && xdr_int(xdrs, &a->gaInt2) && xdr_int(xdrs, &a->gaInt3) &&
                xdr_enum(xdrs, (enum_t *)&a->gaEnum1) && codeTexts(xdrs, texts, 3) &&
                xdr_enum(xdrs, (enum_t *)&a->gaEnum2) && xdr_VAR_stringA(xdrs, &a->gaText4);
    return finish(xdrs, ok, a, freeGkActionInfoEnt);
}

// The 20 bytes are three ints and two enums.
int xdrsize_gkActionInfoEnt(const struct gkActionInfoEnt *a)
{
    if (a == NULL)
        return 0;
    const char *const texts[] = {a->gaText1, a->gaText2, a->gaText3, a->gaText4};
    return textsSize(texts, 4) + 20;
}

bool_t xdr_gkProvisionInfoEnt(XDR *xdrs, struct gkProvisionInfoEnt *p, ZORHeader *hdr)
{
    if (xdrs == NULL || p == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeGkProvisionInfoEnt(p);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        memset(p, 0, sizeof *p);
    char **const texts[] = {&p->gpText1, &p->gpText2, &p->gpText3};
    bool_t ok = codeTexts(xdrs, texts, 3) && xdrTime_(xdrs, &p->gpTime1) && xdrTime_(xdrs, &p->gpTime2) &&
                xdr_enum(xdrs, (enum_t *)&p->gpEnum1) && xdr_int(xdrs, &p->numNames);
    // numActions is read only after the whole name list, since it follows that list on the wire.
    ok = ok && xdrCountedStrings_(xdrs, &p->numNames, &p->names) && xdr_int(xdrs, &p->numActions) &&
         xdrFramedEntries_<xdr_gkActionInfoEnt>(xdrs, &p->numActions, &p->actions, hdr, GK_ACTION_MIN);
    return finish(xdrs, ok, p, freeGkProvisionInfoEnt);
}

int xdrsize_gkProvisionInfoEnt(const struct gkProvisionInfoEnt *p)
{
    if (p == NULL)
        return 0;
    const char *const texts[] = {p->gpText1, p->gpText2, p->gpText3};
    int sum = textsSize(texts, 3) + provListSize(p->names, p->numNames) + 24;
    // The 4 is the frame word in front of each action.
    for (int i = 0; p->actions != NULL && i < p->numActions; i++)
        sum += xdrsize_gkActionInfoEnt(&p->actions[i]) + 4;
    return sum;
}

bool_t xdr_gkProvisionReply(XDR *xdrs, struct gkProvisionReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeGkProvisionReply(reply);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        memset(reply, 0, sizeof *reply);
    }
    // Two lists, each behind its own count: the framed provisions first, then the plain names.
    bool_t ok = xdr_int(xdrs, &reply->numProvisions) &&
                xdrFramedEntries_<xdr_gkProvisionInfoEnt>(xdrs, &reply->numProvisions, &reply->provisions, hdr,
                                                          GK_PROVISION_MIN) &&
                xdr_int(xdrs, &reply->numNames);
    ok = ok && xdrCountedStrings_(xdrs, &reply->numNames, &reply->names);
    return finish(xdrs, ok, reply, freeGkProvisionReply);
}

int xdrsize_gkProvisionReply(const struct gkProvisionReply *reply)
{
    if (reply == NULL)
        return 0;
    // Starts with the word of numProvisions; the 4 added at the end is numNames.
    int sum = 4;
    for (int i = 0; reply->provisions != NULL && i < reply->numProvisions; i++)
        sum += xdrsize_gkProvisionInfoEnt(&reply->provisions[i]) + 4;
    return sum + 4 + provListSize(reply->names, reply->numNames);
}

// ---- Parameters -------------------------------------------------------------

bool_t xdr_gkParameterDataReply(XDR *xdrs, struct gkParameterDataReply *reply, ZORHeader *hdr)
{
    if (xdrs == NULL || reply == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeGkParameterDataReply(reply);
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE)
        memset(reply, 0, sizeof *reply);
    char **const head[] = {&reply->gmText1, &reply->gmText2};
    bool_t ok = codeTexts(xdrs, head, 2);
    // The array goes out as bare ints without a count, so both sides must agree on GK_PARAM_INTS.
    for (int i = 0; ok && i < GK_PARAM_INTS; i++)
        ok = xdr_int(xdrs, &reply->gmInts[i]);
    ok = ok && xdr_VAR_stringA(xdrs, &reply->gmText3) && xdr_int(xdrs, &reply->gmInt13) &&
         xdr_VAR_stringA(xdrs, &reply->gmText4) && xdr_int(xdrs, &reply->gmInt14) &&
         xdr_VAR_stringA(xdrs, &reply->gmText5) && xdr_int(xdrs, &reply->gmInt15) &&
         xdr_int(xdrs, &reply->gmInt16) && xdr_VAR_stringA(xdrs, &reply->gmText6) &&
         xdr_int(xdrs, &reply->gmInt17) && xdr_int(xdrs, &reply->gmInt18);
    // An encode writes the text whatever the header's version; a decode from a peer below 27 skips
    // it and gmText7 stays NULL from the clear.
    if (ok && (xdrs->x_op == XDR_ENCODE || hdr->version >= GK_PARAM_TEXT7_VERSION))
        ok = xdr_VAR_stringA(xdrs, &reply->gmText7);
    return finish(xdrs, ok, reply, releaseParameters);
}

int xdrsize_gkParameterDataReply(const struct gkParameterDataReply *reply)
{
    if (reply == NULL)
        return 0;
    const char *const texts[] = {reply->gmText1, reply->gmText2, reply->gmText3, reply->gmText4,
                                 reply->gmText5, reply->gmText6, reply->gmText7};
    // 72 bytes are 18 ints: gmInt13 to gmInt18 are six, which leaves 12 for gmInts. A change of
    // GK_PARAM_INTS needs a change here.
    return textsSize(texts, 7) + 72;
}

// ---- Provisioned hosts ------------------------------------------------------

bool_t xdr_gkHostInfoEnt(XDR *xdrs, struct gkHostInfoEnt *h, ZORHeader *hdr)
{
    if (xdrs == NULL || h == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeGkHostInfoEnt(h);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode)
        memset(h, 0, sizeof *h);
    // The strings are split into three groups because numbers travel between them.
    char **const head[] = {&h->ghText1, &h->ghText2};
    char **const mid[] = {&h->ghText3, &h->ghText4, &h->ghText5};
    char **const tail[] = {&h->ghText6, &h->ghText7, &h->ghText8, &h->ghText9,
                           &h->ghText10, &h->ghText11, &h->ghText12};
    bool_t ok = codeTexts(xdrs, head, 2) && xdr_int(xdrs, &h->ghInt1) && xdr_int(xdrs, &h->ghInt2) &&
                xdr_enum(xdrs, (enum_t *)&h->ghEnum1) && codeTexts(xdrs, mid, 3) && xdr_int(xdrs, &h->ghLong1) &&
                xdr_int(xdrs, &h->ghInt3) && xdr_int(xdrs, &h->ghLong2) && codeTexts(xdrs, tail, 7) &&
                xdr_int(xdrs, &h->numJobIds) && xdr_int(xdrs, &h->numNames) && xdr_int(xdrs, &h->ghLong3) &&
                xdrTime_(xdrs, &h->ghTime1) && xdrTime_(xdrs, &h->ghTime2) && xdrTime_(xdrs, &h->ghTime3) &&
                xdr_int(xdrs, &h->ghInt4);
    // The counts come from the peer, so they are checked before the allocation: 1000 jobs and 10
    // names need 8040 bytes still in the stream. The casts to 64 bits keep the products from
    // wrapping.
    if (ok && decode) {
        // Both lists must fit in what is left: two words a job, one a name.
        if (h->numJobIds < 0 || h->numNames < 0 ||
            (uint64_t)h->numJobIds * 8 + (uint64_t)h->numNames * 4 > xdrBytesLeft_(xdrs) ||
            !allocItems_(xdrs, &h->jobIds, h->numJobIds)) {
            // Zero counts keep the release that follows from walking lists that were not filled.
            h->numJobIds = h->numNames = 0;
            ok = FALSE;
        }
    }
    // Stops an encode whose record claims jobs but has no array.
    if (ok && h->numJobIds > 0 && h->jobIds == NULL)
        ok = FALSE;
    // The 64-bit job id travels as two ints, number then index: an encode splits it before the
    // transfer, a decode joins it after both have arrived.
    for (int i = 0; ok && i < h->numJobIds; i++) {
        int number = 0, index = 0;
        if (!decode)
            jobId64To32(h->jobIds[i], &number, &index);
        ok = xdr_int(xdrs, &number) && xdr_int(xdrs, &index);
        if (ok && decode)
            jobId32To64(&h->jobIds[i], number, index);
    }
    // numNames was read above, ahead of the job ids, but its strings come only after them.
    ok = ok && xdrCountedStrings_(xdrs, &h->numNames, &h->names);
    return finish(xdrs, ok, h, freeGkHostInfoEnt);
}

int xdrsize_gkHostInfoEnt(const struct gkHostInfoEnt *h)
{
    if (h == NULL)
        return 0;
    const char *const texts[] = {h->ghText1, h->ghText2, h->ghText3, h->ghText4, h->ghText5, h->ghText6,
                                 h->ghText7, h->ghText8, h->ghText9, h->ghText10, h->ghText11, h->ghText12};
    // Summed in 64 bits and clamped, as a large job count times 8 could overflow an int. The 52
    // bytes are the thirteen fixed words.
    return xdrSizeClamp_((int64_t)textsSize(texts, 12) + 8 * xdrCount_(h->numJobIds) + 52 +
                         provListSize(h->names, h->numNames));
}

bool_t xdr_gkHostDataReply(XDR *xdrs, struct gkHostDataReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeGkHostDataReply(reply);
        return TRUE;
    }
    // The -1 in ghdInt1 is what the caller sees when the peer is too old to send it.
    if (xdrs->x_op == XDR_DECODE) {
        reply->numHosts = 0;
        reply->hosts = NULL;
        reply->ghdInt1 = -1;
    }
    bool_t ok = xdr_int(xdrs, &reply->numHosts) &&
                xdrFramedEntries_<xdr_gkHostInfoEnt>(xdrs, &reply->numHosts, &reply->hosts, hdr, GK_HOST_MIN);
    // A decode without a header is treated like one from an older peer and reads no int.
    if (ok && (xdrs->x_op == XDR_ENCODE || (hdr != NULL && hdr->version >= GK_HOSTDATA_INT_VERSION)))
        ok = xdr_int(xdrs, &reply->ghdInt1);
    return finish(xdrs, ok, reply, releaseHostData);
}

int xdrsize_gkHostDataReply(const struct gkHostDataReply *reply)
{
    if (reply == NULL)
        return 0;
    int sum = 4;
    for (int i = 0; reply->hosts != NULL && i < reply->numHosts; i++)
        sum += xdrsize_gkHostInfoEnt(&reply->hosts[i]) + 4;
    // The last word is ghdInt1, counted for every version because an encode always writes it.
    return sum + 4;
}

// ---- Machine templates ------------------------------------------------------

bool_t xdr_gkTemplateInfoEnt(XDR *xdrs, struct gkTemplateInfoEnt *t, ZORHeader *hdr)
{
    if (xdrs == NULL || t == NULL || hdr == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_FREE) {
        freeGkTemplateInfoEnt(t);
        return TRUE;
    }
    bool decode = xdrs->x_op == XDR_DECODE;
    if (decode)
        memset(t, 0, sizeof *t);
    char **const head[] = {&t->gtText1, &t->gtText2};
    char **const tail[] = {&t->gtText3, &t->gtText4, &t->gtText5, &t->gtText6, &t->gtText7};
    bool_t ok = xdr_enum(xdrs, (enum_t *)&t->gtEnum1) && codeTexts(xdrs, head, 2) && xdr_int(xdrs, &t->gtInt1) &&
                codeTexts(xdrs, tail, 5) && xdr_int(xdrs, &t->gtInt2) && xdr_int(xdrs, &t->numNames1);
    ok = ok && xdrCountedStrings_(xdrs, &t->numNames1, &t->names1);
    // An encode always appends the second name list; a decode below version 25 leaves it empty
    // from the clear.
    if (ok && (!decode || hdr->version >= GK_TEMPLATE_NAMES2_VERSION))
        ok = xdr_int(xdrs, &t->numNames2) && xdrCountedStrings_(xdrs, &t->numNames2, &t->names2);
    return finish(xdrs, ok, t, freeGkTemplateInfoEnt);
}

int xdrsize_gkTemplateInfoEnt(const struct gkTemplateInfoEnt *t)
{
    if (t == NULL)
        return 0;
    const char *const texts[] = {t->gtText1, t->gtText2, t->gtText3, t->gtText4, t->gtText5, t->gtText6, t->gtText7};
    // The 16 bytes are the enum, two ints and numNames1; the separate 4 is numNames2.
    return textsSize(texts, 7) + 16 + provListSize(t->names1, t->numNames1) + 4 + provListSize(t->names2, t->numNames2);
}

bool_t xdr_gkTemplateDataReply(XDR *xdrs, struct gkTemplateDataReply *reply, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        freeGkTemplateDataReply(reply);
        return TRUE;
    }
    // Set before the first read, so that a failure on the count itself leaves nothing for the
    // release to walk.
    if (xdrs->x_op == XDR_DECODE) {
        reply->numTemplates = 0;
        reply->templates = NULL;
    }
    bool_t ok = xdr_int(xdrs, &reply->numTemplates) &&
                xdrFramedEntries_<xdr_gkTemplateInfoEnt>(xdrs, &reply->numTemplates, &reply->templates, hdr,
                                                         GK_TEMPLATE_MIN);
    return finish(xdrs, ok, reply, releaseTemplateData);
}

int xdrsize_gkTemplateDataReply(const struct gkTemplateDataReply *reply)
{
    if (reply == NULL)
        return 0;
    // The word of numTemplates; each entry then adds its own size and a frame word.
    int sum = 4;
    for (int i = 0; reply->templates != NULL && i < reply->numTemplates; i++)
        sum += xdrsize_gkTemplateInfoEnt(&reply->templates[i]) + 4;
    return sum;
}
