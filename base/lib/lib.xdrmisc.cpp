// String codecs with their NULL and length rules, strings longer than
// their field carried in an id/string set, string arrays, the debug
// settings request, the authentication block that follows the header of
// every authenticated request, and the records shared by many messages:
// job usage with its version-gated additions and its key/value extension,
// key/value lists, byte blocks.
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "lib.xdr.h"
#include "lib.xdrcomplex.h"

// ---- String arrays ---------------------------------------------------------

bool_t xdr_array_string(XDR *xdrs, char **array, int maxLen, int count)
{
    // Decoding goes through this scratch buffer, and strdup then gives each entry a heap block of
    // its own size, which the free direction releases.
    char scratch[ZO_XDR_SCRATCH_LEN];

    // On decode xdr_string stores up to maxLen characters plus a terminator, so the limit stays
    // one below the buffer size. The same clamp limits what an encoder may send.
    if (maxLen >= ZO_XDR_SCRATCH_LEN)
        maxLen = ZO_XDR_SCRATCH_LEN - 1;
    for (int i = 0; i < count; i++) {
        switch (xdrs->x_op) {
        case XDR_ENCODE:
            // A missing array or entry has nothing to send.
            if (array == NULL || array[i] == NULL || !xdr_string(xdrs, &array[i], (u_int)maxLen))
                return FALSE;
            break;
        case XDR_FREE:
            free(array[i]);
            array[i] = NULL;
            break;
        case XDR_DECODE: {
            char *p = scratch;
            array[i] = NULL;
            if (xdr_string(xdrs, &p, (u_int)maxLen))
                array[i] = strdup(scratch);
            // A failed read and a failed strdup both leave the entry NULL and end here. The
            // entries decoded before it are freed and cleared, so a failed decode hands the caller
            // nothing to release; entries after i have not been touched.
            if (array[i] == NULL) {
                for (int j = 0; j < i; j++) {
                    free(array[j]);
                    array[j] = NULL;
                }
                return FALSE;
            }
            break;
        }
        }
    }
    return TRUE;
}

// ---- Id/string sets --------------------------------------------------------

bool_t add_VarStringSet(struct id_VarStringSet *set, int id, const char *text)
{
    // num is the next free index, so it is checked at both ends before it is used as one. A full
    // set refuses the string and stays as it was.
    if (set->num < 0 || set->num >= ZO_VARSTRING_SET_MAX)
        return FALSE;
    // The set owns a copy, which freeId_VarStringSet releases; the caller keeps its text. num is
    // raised last, so a failed strdup leaves the set unchanged.
    char *copy = strdup(text);
    if (copy == NULL)
        return FALSE;
    set->entries[set->num].id = id;
    set->entries[set->num].str = copy;
    set->num++;
    return TRUE;
}

// The wire form is a count followed by that many id and string pairs. A decode that fails on a
// pair releases the pairs it already holds.
bool_t xdr_id_VarStringSet(XDR *xdrs, struct id_VarStringSet *set)
{
    if (xdrs->x_op == XDR_FREE) {
        freeId_VarStringSet(set);
        return TRUE;
    }
    if (!xdrInt_(xdrs, &set->num))
        return FALSE;
    // The count indexes a fixed array, so it is checked before any entry is touched. A decoder
    // also resets it to zero, otherwise a later freeId_VarStringSet would walk entries that were
    // never filled.
    if (set->num < 0 || set->num > ZO_VARSTRING_SET_MAX) {
        if (xdrs->x_op == XDR_DECODE)
            set->num = 0;
        return FALSE;
    }
    // Every pointer is cleared before the first pair is read, because the cleanup after a failure
    // frees all num entries, including those not reached yet.
    if (xdrs->x_op == XDR_DECODE)
        for (int i = 0; i < set->num; i++)
            set->entries[i].str = NULL;
    for (int i = 0; i < set->num; i++) {
        if (!xdrInt_(xdrs, &set->entries[i].id) || !xdr_var_string(xdrs, &set->entries[i].str)) {
            if (xdrs->x_op == XDR_DECODE)
                freeId_VarStringSet(set);
            return FALSE;
        }
    }
    return TRUE;
}

// Frees the strings and clears the pointers but keeps num. Clearing makes a second call harmless,
// which xdr_stringLen2 and xdr_stringLen3 rely on when xdr_id_VarStringSet has already cleaned up
// after a failed decode. num must be set beforehand, even for a set that was never used.
void freeId_VarStringSet(struct id_VarStringSet *set)
{
    if (set == NULL)
        return;
    int n = set->num > ZO_VARSTRING_SET_MAX ? ZO_VARSTRING_SET_MAX : set->num;
    for (int i = 0; i < n; i++) {
        free(set->entries[i].str);
        set->entries[i].str = NULL;
    }
}

// ---- Fixed-buffer and long strings -----------------------------------------

bool_t xdr_longer_stringNew(XDR *xdrs, char **text, struct id_VarStringSet *set, int id, int maxLen)
{
    // Only the encoder chooses between the two places for a string. A decoder reads whatever
    // stands in the field, and its caller then looks for the full text in the set.
    if (xdrs->x_op != XDR_ENCODE)
        return xdr_string(xdrs, text, (u_int)maxLen);
    if (*text == NULL)
        return FALSE;
    // The comparison is strict: with maxLen 8, a text of 7 characters goes in the field, while one
    // of 8 goes into the set.
    if (strlen(*text) < (size_t)maxLen)
        return xdr_string(xdrs, text, (u_int)maxLen);
    // An empty string keeps the field's place in the stream while the text waits in the set under
    // id. The caller has to set num to zero beforehand, then send the set after the field and free
    // it.
    char empty[1] = "";
    char *p = empty;
    if (!add_VarStringSet(set, id, *text))
        return FALSE;
    return xdr_string(xdrs, &p, (u_int)maxLen);
}

bool_t xdr_longer_string(XDR *xdrs, char **text, struct id_VarStringSet *set, int id)
{
    return xdr_longer_stringNew(xdrs, text, set, id, ZO_LONGER_STRING_LEN);
}

// The caller's buffer holds maxLen characters and the terminator.
bool_t xdr_stringLen(XDR *xdrs, struct stringLen *sl, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // Terminating the buffer first means that a decode which fails on the length word leaves an
    // empty string rather than the earlier text.
    if (xdrs->x_op == XDR_DECODE)
        sl->text[0] = '\0';
    return xdr_string(xdrs, &sl->text, (u_int)sl->maxLen);
}

bool_t xdr_stringLen2(XDR *xdrs, struct stringLen *sl, ZORHeader *hdr)
{
    struct id_VarStringSet set;
    char empty[1] = "";
    char *p = empty;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // Only num is initialised, which is enough: adding to the set, sending it and freeing it all
    // look no further than num entries.
    set.num = 0;
    if (xdrs->x_op == XDR_DECODE) {
        sl->text[0] = '\0';
        if (!xdr_string(xdrs, &sl->text, (u_int)sl->maxLen))
            return FALSE;
    } else if (strlen(sl->text) < ZO_LONGER_STRING_LEN) {
        if (!xdr_string(xdrs, &sl->text, (u_int)sl->maxLen))
            return FALSE;
    } else {
        // The long text goes into the set and the empty string p goes in the field's place, as in
        // xdr_longer_stringNew.
        if (!add_VarStringSet(&set, ZO_STRINGLEN2_ID, sl->text))
            return FALSE;
        if (!xdr_string(xdrs, &p, ZO_LONGER_STRING_LEN)) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
    }
    // Without a header, or below this version, the set is not part of the message in either
    // direction. Reading or writing it anyway would shift everything that follows; a long text
    // then travels only as its empty placeholder.
    if (hdr == NULL || hdr->version < ZO_STRINGLEN2_SET_VERSION) {
        freeId_VarStringSet(&set);
        return TRUE;
    }
    if (!xdr_id_VarStringSet(xdrs, &set)) {
        freeId_VarStringSet(&set);
        return FALSE;
    }
    // Only the first entry is considered, since the encoder above adds at most one. The check for
    // a negative maxLen matters because the cast to size_t would turn it into a huge bound.
    if (xdrs->x_op == XDR_DECODE && set.num > 0 && set.entries[0].id == ZO_STRINGLEN2_ID &&
        sl->maxLen >= 0) {
        // The text is cut to what the caller's buffer holds. With maxLen 10 and a text of 5000
        // characters, 10 are copied and the terminator lands at index 10, the buffer's last byte.
        size_t n = strnlen(set.entries[0].str, (size_t)sl->maxLen);
        memcpy(sl->text, set.entries[0].str, n);
        sl->text[n] = '\0';
    }
    freeId_VarStringSet(&set);
    return TRUE;
}

bool_t xdr_stringLen3(XDR *xdrs, char **str, ZORHeader *hdr)
{
    struct id_VarStringSet set;
    char empty[1] = "";

    // Here the string is a heap block owned through *str, unlike the caller's buffers in
    // xdr_stringLen and xdr_stringLen2, so the free direction has something to release.
    if (xdrs->x_op == XDR_FREE) {
        free(*str);
        *str = NULL;
        return TRUE;
    }
    set.num = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        // A NULL string is sent as an empty one. The substitution is made in a local pointer, so
        // the caller's *str stays NULL.
        char *text = *str != NULL ? *str : empty;
        if (!xdr_longer_stringNew(xdrs, &text, &set, ZO_STRINGLEN3_ID, ZO_STRINGLEN3_LEN)) {
            freeId_VarStringSet(&set);
            return FALSE;
        }
    } else {
        // A non-NULL *str is decoded into directly and so needs room for ZO_STRINGLEN3_LEN
        // characters and the terminator, in a heap block since it may be freed below. With NULL,
        // xdr_string allocates the block.
        char *p = *str;
        if (p != NULL)
            p[0] = '\0';
        if (!xdr_string(xdrs, &p, ZO_STRINGLEN3_LEN))
            return FALSE;
        *str = p;
    }
    if (hdr == NULL || hdr->version < ZO_STRINGLEN3_SET_VERSION) {
        freeId_VarStringSet(&set);
        return TRUE;
    }
    if (!xdr_id_VarStringSet(xdrs, &set)) {
        freeId_VarStringSet(&set);
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        for (int i = 0; i < set.num; i++) {
            // The string is moved, not copied: the field's own string is freed, *str takes the
            // entry's pointer, and the entry is cleared so that freeing the set cannot release it
            // too. If the id occurs twice, the later entry wins and the earlier string is freed.
            if (set.entries[i].id == ZO_STRINGLEN3_ID) {
                free(*str);
                *str = set.entries[i].str;
                set.entries[i].str = NULL;
            }
        }
    }
    freeId_VarStringSet(&set);
    return TRUE;
}

// ---- Debug-settings request ------------------------------------------------

// The decoder's strings belong to it and stay valid until its next decode.
bool_t xdr_debugReq(XDR *xdrs, struct debugReq *req, ZORHeader *hdr)
{
    // Both buffers outlive the call and are shared by all decodes. The host buffer is allocated
    // once and cleared each time, while the log class string is replaced, which ends the life of
    // the one handed out before.
    static char *hostBuf = NULL;
    static char *logClassBuf = NULL;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        req->logFileName[0] = '\0';
        if (hostBuf == NULL && (hostBuf = (char *)malloc(ZO_DEBUG_HOST_LEN + 1)) == NULL)
            return FALSE;
        memset(hostBuf, 0, ZO_DEBUG_HOST_LEN + 1);
        req->hostName = hostBuf;
    }
    if (!xdrInt_(xdrs, &req->opCode) || !xdrInt_(xdrs, &req->level) ||
        !xdrInt_(xdrs, &req->logClass) || !xdrInt_(xdrs, &req->options))
        return FALSE;
    if (!xdr_string(xdrs, &req->hostName, ZO_DEBUG_HOST_LEN))
        return FALSE;
    char *file = req->logFileName;
    // xdr_string writes its terminator after the characters it read, so the decoding limit is one
    // lower and at most ZO_DEBUG_LOGFILE_LEN bytes of logFileName are written.
    u_int fileLimit = xdrs->x_op == XDR_DECODE ? ZO_DEBUG_LOGFILE_LEN - 1 : ZO_DEBUG_LOGFILE_LEN;
    if (!xdr_string(xdrs, &file, fileLimit))
        return FALSE;
    // A missing header counts as the current version, so all the optional fields below are then
    // expected.
    int version = hdr != NULL ? hdr->version : ZOR_HEADER_VERSION;
    // Older peers do not carry the log class text. The decoder supplies an empty string, so a
    // request that decoded successfully never has a NULL logClassStr from this branch.
    if (version < ZO_DEBUGREQ_LOGCLASS_VERSION) {
        if (xdrs->x_op == XDR_DECODE) {
            free(logClassBuf);
            if ((logClassBuf = strdup("")) == NULL)
                return FALSE;
            req->logClassStr = logClassBuf;
        }
    } else if (xdrs->x_op == XDR_DECODE) {
        // The old string is released and the pointer cleared before decoding, so that a failure
        // cannot leave logClassBuf pointing at freed memory for the next decode to free again.
        free(logClassBuf);
        logClassBuf = NULL;
        if (!xdr_var_string(xdrs, &logClassBuf))
            return FALSE;
        req->logClassStr = logClassBuf;
    } else if (!xdr_var_string(xdrs, &req->logClassStr)) {
        return FALSE;
    }
    // The extra word comes last, so a message from an older peer simply ends before it. In that
    // case req->extra keeps the value it had.
    if (version < ZO_DEBUGREQ_EXTRA_VERSION)
        return TRUE;
    return xdrInt_(xdrs, &req->extra);
}

// ---- Authentication block --------------------------------------------------

static int hasCredential(int kind)
{
    // These kinds carry a byte string in k.trivak; every other kind carries the single integer
    // k.authValue. The codec and the size estimate both ask here, so a new credential kind has to
    // be added in this one place.
    return kind == ZOR_AUTH_KIND_CRED || kind == ZOR_AUTH_KIND_EAUTH || kind == ZOR_AUTH_KIND_INTERNAL;
}

// Gives xdrInt_ the signature that xdr_arrayElement calls; it serves the authentication value and
// the process group ids.
static bool_t codeInt(XDR *xdrs, void *value, ZORHeader *)
{
    return xdrInt_(xdrs, (int *)value);
}

// No free direction: a credential that a decode allocated belongs to the
// block's holder, who frees it.
bool_t xdr_zorAuth(XDR *xdrs, zorAuth *auth, ZORHeader *hdr)
{
    char *name = auth->userName;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        auth->userName[0] = '\0';
    } else if (strnlen(auth->userName, ZOR_AUTH_USERNAME_LEN) == ZOR_AUTH_USERNAME_LEN) {
        return FALSE;   // unterminated name
    }
    u_int nameLimit = xdrs->x_op == XDR_DECODE ? ZOR_AUTH_USERNAME_LEN - 1 : ZOR_AUTH_USERNAME_LEN;
    if (!xdrInt_(xdrs, &auth->uid) || !xdrInt_(xdrs, &auth->gid) ||
        !xdr_string(xdrs, &name, nameLimit) || !xdrInt_(xdrs, &auth->kind))
        return FALSE;

    // The kind was coded just above, so a decoder branches on the value from the message rather
    // than on what the block held before.
    if (hasCredential(auth->kind)) {
        // Cleared before the first possible failure, so that the holder never frees a stale
        // pointer after a failed decode.
        if (xdrs->x_op == XDR_DECODE)
            auth->k.trivak.data = NULL;
        if (!xdrInt_(xdrs, &auth->k.trivak.len))
            return FALSE;
        if (auth->k.trivak.len < 0)
            return FALSE;
        u_int len = (u_int)auth->k.trivak.len;
        if (xdrs->x_op == XDR_DECODE) {
            // The byte string follows with its own length word.
            if (len > xdrBytesLeft_(xdrs))
                return FALSE;
            // A zero length allocates nothing and leaves data NULL. Once allocated, the block
            // stays in auth even if the read below fails, and the holder frees it.
            if (len > 0 && (auth->k.trivak.data = (char *)malloc(len)) == NULL)
                return FALSE;
        }
        // The length travels twice and both words must agree. If len is 8, an inner length of 12
        // exceeds the limit and fails in xdr_bytes, while an inner length of 4 is read and then
        // refused because got differs.
        u_int got = len;
        if (!xdr_bytes(xdrs, &auth->k.trivak.data, &got, len) || got != len)
            return FALSE;
    } else if (!xdr_arrayElement(xdrs, &auth->k.authValue, hdr, codeInt)) {
        return FALSE;
    }

    // The encoder sets the flag in the caller's own block and writes the options whatever version
    // the header has. Only the decoder makes the word depend on the version.
    if (xdrs->x_op == XDR_ENCODE) {
        auth->options |= ZOR_AUTH_OPT_ENCODED;
        return xdrInt_(xdrs, &auth->options);
    }
    // A peer below this version sent no options word, so none is read. The value -1 marks that,
    // and since it has all bits set, a test for any single flag on it succeeds.
    if (hdr != NULL && hdr->version < ZOR_AUTH_OPTIONS_VERSION) {
        auth->options = -1;
        return TRUE;
    }
    return xdrInt_(xdrs, &auth->options);
}

int xdr_zorAuthSize(const zorAuth *auth)
{
    if (auth == NULL)
        return 0;
    // An estimate with slack, not the exact size. A name of 5 characters gives 4 + 28 = 32, while
    // the two ids, the name with its length word and the kind take 24. Rounding down loses at most
    // 3 bytes, which the constant covers.
    int a = (int)(strnlen(auth->userName, ZOR_AUTH_USERNAME_LEN) & ~(size_t)3) + 28;
    if (hasCredential(auth->kind))
        return a + (auth->k.trivak.len & ~3) + 20;
    return a + 16;
}

// ---- Job resource usage ----------------------------------------------------

bool_t xdr_pidInfo(XDR *xdrs, struct pidInfo *pi)
{
    return xdrInt_(xdrs, &pi->pid) && xdrInt_(xdrs, &pi->ppid) && xdrInt_(xdrs, &pi->pgid) &&
           xdrInt_(xdrs, &pi->jobid);
}

static int traceRusage(void)
{
    return xdrTraceRusage_();
}

static int hdrVersion(const ZORHeader *hdr)
{
    // The -1 for a missing header appears in trace lines only; the codecs test hdr themselves.
    return hdr != NULL ? hdr->version : -1;
}

// Trace lines of the two time halves.
static void traceBefore(const char *fname, const char *direction, const int *field, const ZORHeader *hdr)
{
    if (traceRusage())
        zo_syslog(LOG_DEBUG3, "%s: before %s, current timeval: %ld(%#lx), hdr version: %d", fname, direction,
                  (long)*field, (unsigned long)*field, hdrVersion(hdr));
}

static void traceDecoded(const char *fname, int word, const int *field, const ZORHeader *hdr)
{
    if (traceRusage())
        zo_syslog(LOG_DEBUG3, "%s: after decode, source %d(%#x), current timeval: %ld(%#lx), hdr version: %d",
                  fname, word, (unsigned)word, (long)*field, (unsigned long)*field, hdrVersion(hdr));
}

static bool_t codeTimeWord(XDR *xdrs, int *word, const char *fname)
{
    if (xdrInt_(xdrs, word))
        return TRUE;
    zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fname, "xdr_int", "tmp");
    return FALSE;
}

// Encoders decide by the client XDR version: -1 (unknown) sends everything.
static int clientSends(int version)
{
    // The header describes the message being read, so decoders go by hdr->version, while this asks
    // about the receiver of what is being written. A known client of version 20 gets no field
    // introduced in version 34.
    int client = getClientXdrVersion();
    return client == ZO_XDR_VERSION_UNKNOWN || client >= version;
}

// A time field travels as its low 32 bits in its place and, to peers of
// version 34 on, a high word at the end of the record; the fields here
// hold 32 bits, so the high word is -1 for -1 and 0 otherwise.
bool_t xdr_rusage_time_low_half(XDR *xdrs, int *field, ZORHeader *hdr)
{
    static const char fname[] = "xdr_rusage_time_low_half";
    // Coding goes through a local word, so an encode never writes to the caller's field and a
    // failed decode does not leave a half-read value there.
    int tmp = *field;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        if (hdr == NULL)
            return FALSE;
        traceBefore(fname, "decode", field, hdr);
        // Peers from this version on send the value in two halves, so the field starts from zero
        // and stays zero if the read fails. For older peers a failed read leaves the former value.
        if (hdr->version >= ZO_RUSAGE_HIGH_HALF_VERSION)
            *field = 0;
        if (!codeTimeWord(xdrs, &tmp, fname))
            return FALSE;
        *field = tmp;
        traceDecoded(fname, tmp, field, hdr);
        return TRUE;
    }
    traceBefore(fname, "encode", field, hdr);
    if (traceRusage())
        zo_syslog(LOG_DEBUG3, "%s: encode as %d(%#x), current timeval: %ld(%#lx), hdr version: %d, clientXdr version %d",
                  fname, tmp, (unsigned)tmp, (long)*field, (unsigned long)*field, hdrVersion(hdr),
                  getClientXdrVersion());
    return codeTimeWord(xdrs, &tmp, fname);
}

bool_t xdr_rusage_time_high_half(XDR *xdrs, int *field, ZORHeader *hdr)
{
    static const char fname[] = "xdr_rusage_time_high_half";
    int tmp = 0;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        if (hdr == NULL)
            return FALSE;
        traceBefore(fname, "decode", field, hdr);
        // Nothing was sent by such a peer, and the field already holds its whole value from the
        // low half.
        if (hdr->version < ZO_RUSAGE_HIGH_HALF_VERSION)
            return TRUE;
        // The word is read to keep the stream in step and then dropped, because the 32-bit field
        // has no place for it. The low half decoded earlier stays as it is.
        if (!codeTimeWord(xdrs, &tmp, fname))
            return FALSE;
        traceDecoded(fname, tmp, field, hdr);
        return TRUE;
    }
    traceBefore(fname, "encode", field, hdr);
    // Either version can suppress the word: the header's when there is one, and the client's when
    // it is known.
    if (hdr != NULL && hdr->version < ZO_RUSAGE_HIGH_HALF_VERSION)
        return TRUE;
    if (!clientSends(ZO_RUSAGE_HIGH_HALF_VERSION))
        return TRUE;
    // A receiver that joins both halves into 64 bits gets -1 back from two words of all ones, and
    // 3600 from a low word of 3600 and a high word of 0.
    tmp = *field == -1 ? -1 : 0;
    if (traceRusage())
        zo_syslog(LOG_DEBUG3,
                  "%s: after encode, encode as %d(%#x), current timeval: %ld(%#lx), hdr version:%d, "
                  "clientXdrVersion version %d",
                  fname, tmp, (unsigned)tmp, (long)*field, (unsigned long)*field, hdrVersion(hdr),
                  getClientXdrVersion());
    return codeTimeWord(xdrs, &tmp, fname);
}

static bool_t pidInfoElement(XDR *xdrs, void *object, ZORHeader *)
{
    return xdr_pidInfo(xdrs, (struct pidInfo *)object);
}

// A count from a peer is at most the number of words left: every
// element takes at least its length word.
static bool_t countFitsWords(XDR *xdrs, int count)
{
    // The sign is tested first because the cast would turn a negative count into a large positive
    // one. With 40 bytes left a count of 10 passes and 11 is refused, which keeps the allocation
    // that follows in proportion to the message.
    return count >= 0 && (u_int)count <= xdrBytesLeft_(xdrs) / 4;
}

bool_t xdr_jRusage(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr)
{
    // Only the two arrays are released. The counts npids and npgids keep their values, so they no
    // longer describe the arrays afterwards.
    if (xdrs->x_op == XDR_FREE) {
        free(ru->pidInfo);
        ru->pidInfo = NULL;
        free(ru->pgid);
        ru->pgid = NULL;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        // A memory stream is first offered to a routine that decodes the whole record in one run.
        // The stream is synced only when that succeeds; otherwise the field-by-field decode below
        // does the work.
        if (xdrMemDecoding_(xdrs)) {
            xdrMemIn_ m = xdrMemIn(xdrs);
            if (xdrJRusageRunIn_(m, ru, hdr)) {
                xdrMemSync_(m);
                return TRUE;
            }
        }
        // An array is allocated only for a nonzero count, so an empty one must already be NULL
        // here for the free direction to work on it.
        ru->pidInfo = NULL;
        ru->pgid = NULL;
    }
    // The base record has 32 bits for each of these. A mem of 3000000000 goes out as -1294967296,
    // and xdr_jruKVP carries the full number separately.
    int mem = (int)ru->mem, swap = (int)ru->swap;
    if (!xdrInt_(xdrs, &mem) || !xdrInt_(xdrs, &swap))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        ru->mem = mem;
        ru->swap = swap;
    }
    if (!xdr_rusage_time_low_half(xdrs, &ru->utime, hdr) || !xdr_rusage_time_low_half(xdrs, &ru->stime, hdr))
        return FALSE;

    if (!xdrInt_(xdrs, &ru->npids))
        return FALSE;
    // A negative count also enters this branch and is refused by countFitsWords. The count is
    // reset on failure so that it never promises elements without an array.
    if (xdrs->x_op == XDR_DECODE && ru->npids != 0) {
        if (!countFitsWords(xdrs, ru->npids) ||
            (ru->pidInfo = (struct pidInfo *)calloc((size_t)ru->npids, sizeof *ru->pidInfo)) == NULL) {
            ru->npids = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < ru->npids; i++) {
        if (!xdr_arrayElement(xdrs, &ru->pidInfo[i], hdr, pidInfoElement)) {
            if (xdrs->x_op == XDR_DECODE) {
                free(ru->pidInfo);
                ru->pidInfo = NULL;
                ru->npids = 0;
            }
            return FALSE;
        }
    }

    // From here on a failure leaves pidInfo in the record with its count, so the caller still has
    // to release the record after a failed decode.
    if (!xdrInt_(xdrs, &ru->npgids))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE && ru->npgids != 0) {
        if (!countFitsWords(xdrs, ru->npgids) ||
            (ru->pgid = (int *)calloc((size_t)ru->npgids, sizeof *ru->pgid)) == NULL) {
            ru->npgids = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < ru->npgids; i++) {
        if (!xdr_arrayElement(xdrs, &ru->pgid[i], hdr, codeInt)) {
            if (xdrs->x_op == XDR_DECODE) {
                free(ru->pgid);
                ru->pgid = NULL;
                ru->npgids = 0;
            }
            return FALSE;
        }
    }
    // The high halves stand after the arrays, apart from their low halves, so the part known to
    // older peers keeps its layout.
    return xdr_rusage_time_high_half(xdrs, &ru->utime, hdr) && xdr_rusage_time_high_half(xdrs, &ru->stime, hdr);
}

// The energy figure and the first hardware counters that follow the
// base record in the extended forms.
static bool_t codeEnergy(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr, int absent)
{
    // The decoder goes by the header's version and the encoder by the client's. Fields the peer
    // did not send come out as zero rather than keeping what the record held.
    if (xdrs->x_op == XDR_DECODE) {
        int version = hdr != NULL ? hdr->version : ZOR_HEADER_VERSION;
        ru->power = 0;
        if (!absent && version >= ZO_RUSAGE_POWER_VERSION) {
            float power;
            if (!xdr_float(xdrs, &power)) {
                zo_syslog(LOG_ERR, "%s: %s(%s) failed.", "xdr_jRusage", "xdr_float", "tmp_fp_energy");
                return FALSE;
            }
            ru->power = power;
        }
        // All counters are cleared, although at most the first ZO_RUSAGE_SENT_HWCOUNTERS of them
        // are read below; the others only travel in xdr_jRusageExtension.
        for (double &c : ru->hwCounters)
            c = 0;
        if (absent || version < ZO_RUSAGE_HWCOUNTERS_VERSION)
            return TRUE;
    } else {
        if (clientSends(ZO_RUSAGE_POWER_VERSION)) {
            // Power travels here as a single-precision float and so loses digits;
            // xdr_jRusageExtension sends the same field as a double.
            float power = (float)ru->power;
            if (!xdr_float(xdrs, &power)) {
                zo_syslog(LOG_ERR, "%s: %s(%s) failed.", "xdr_jRusage", "xdr_float", "tmp_fp_energy");
                return FALSE;
            }
        }
        if (!clientSends(ZO_RUSAGE_HWCOUNTERS_VERSION))
            return TRUE;
    }
    // Reached in both directions, and only when the counters belong to the message; the branches
    // above return otherwise.
    for (int i = 0; i < ZO_RUSAGE_SENT_HWCOUNTERS; i++) {
        if (!xdr_double(xdrs, &ru->hwCounters[i])) {
            zo_syslog(LOG_ERR, "%s: %s(%s) failed.", "xdr_jRusage", "xdr_double", "runRusage->hwCounters");
            return FALSE;
        }
    }
    return TRUE;
}

bool_t xdr_jRusage2(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr)
{
    if (!xdr_jRusage(xdrs, ru, hdr))
        return FALSE;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // The thread count depends on the header's version in both directions, and a missing header
    // counts as new enough. When it is not in the message, nthreads is left alone.
    if ((hdr == NULL || hdr->version >= ZO_RUSAGE_NTHREADS_VERSION) && !xdrInt_(xdrs, &ru->nthreads))
        return FALSE;
    return codeEnergy(xdrs, ru, hdr, 0);
}

bool_t xdr_jRusage3(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr)
{
    if (!xdr_jRusage(xdrs, ru, hdr))
        return FALSE;
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    // The sender's flag in the header says that power and counters were left out. It is honoured
    // only when decoding; an encoder still follows the client version. Unlike xdr_jRusage2, this
    // form has no thread count.
    int absent = hdr != NULL && (hdr->reserved1 & ZO_RUSAGE_NO_ENERGY);
    return codeEnergy(xdrs, ru, hdr, xdrs->x_op == XDR_DECODE && absent);
}

bool_t xdr_jRusageExtension(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr)
{
    static const char fname[] = "xdr_jRusageExtension";

    // Without a header there is no extension, whereas codeEnergy treats a missing header as the
    // current version.
    if (xdrs->x_op == XDR_FREE || hdr == NULL || hdr->version < ZO_RUSAGE_EXTENSION_VERSION)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE) {
        ru->power = 0;
        ru->nHwCounters = 0;
        for (double &c : ru->hwCounters)
            c = 0;
    } else {
        // The encoder overwrites the caller's count and always sends the full counter array.
        ru->nHwCounters = JRUSAGE_HW_COUNTERS;
    }
    if (!xdr_double(xdrs, &ru->power)) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fname, "xdr_double", "runRusage->power");
        return FALSE;
    }
    // The count is the loop bound over a fixed array, so it is checked in both directions. A
    // smaller count from a peer is accepted, and the remaining counters keep the zeros set above.
    if (!xdrInt_(xdrs, &ru->nHwCounters) || ru->nHwCounters < 0 || ru->nHwCounters > JRUSAGE_HW_COUNTERS) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fname, "xdr_int", "runRusage->nHwCounters");
        if (xdrs->x_op == XDR_DECODE)
            ru->nHwCounters = 0;
        return FALSE;
    }
    for (int i = 0; i < ru->nHwCounters; i++) {
        if (!xdr_double(xdrs, &ru->hwCounters[i])) {
            zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fname, "xdr_double", "runRusage->hwCounters");
            return FALSE;
        }
    }
    return TRUE;
}

int xdrsize_pidInfo(const struct pidInfo *pi)
{
    return pi == NULL ? 0 : 16;
}

int xdrsize_jRusage2(const struct jRusage *ru)
{
    if (ru == NULL)
        return 0;
    // The 36 bytes are nine words: mem, swap, two low and two high time halves, both counts and
    // nthreads. A process takes 16 bytes plus its element's length word, a group id 4 plus 4. With
    // 2 processes and 1 group the result is 36 + 40 + 8 + 76 = 160.
    return 36 + ru->npids * (xdrsize_pidInfo(ru->pidInfo) + 4) + 8 * ru->npgids + 76;
}

int xdrsize_jRusage3(const struct jRusage *ru)
{
    if (ru == NULL)
        return 0;
    // The same sum without the nthreads word, hence 32 instead of 36. With 2 processes and 1 group
    // it gives 32 + 40 + 8 + 52 = 132.
    return 32 + ru->npids * (xdrsize_pidInfo(ru->pidInfo) + 4) + 8 * ru->npgids + 52;
}

int xdrsize_jRusageExtension(const struct jRusage *ru)
{
    return ru == NULL ? 0 : 72;
}

// ---- Classic usage, file status, byte blocks, ticket text ------------------

bool_t xdr_zorRusage(XDR *xdrs, struct zorRusage *ru)
{
    // The order of this table is the wire order, each value being an 8-byte double, so entries
    // cannot be moved without breaking peers.
    double *values[ZOR_RUSAGE_NVALUES] = {
        &ru->utime, &ru->stime, &ru->maxrss, &ru->ixrss, &ru->ismrss, &ru->idrss, &ru->isrss,
        &ru->minflt, &ru->majflt, &ru->nswap, &ru->inblock, &ru->oublock, &ru->ioch, &ru->msgsnd,
        &ru->msgrcv, &ru->nsignals, &ru->nvcsw, &ru->nivcsw, &ru->exutime,
    };
    for (double *v : values)
        if (!xdr_double(xdrs, v))
            return FALSE;
    return TRUE;
}

bool_t xdr_stat(XDR *xdrs, struct stat *st, ZORHeader *)
{
    // Eleven words in a fixed order, each holding only the low 32 bits of its value. The decoder
    // below uses the same positions.
    int v[11] = {
        (int)st->st_dev, (int)st->st_ino, (int)st->st_mode, (int)st->st_nlink, (int)st->st_uid,
        (int)st->st_gid, (int)st->st_rdev, (int)st->st_size, (int)st->st_atime, (int)st->st_mtime,
        (int)st->st_ctime,
    };
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    for (int &w : v)
        if (!xdrInt_(xdrs, &w))
            return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        // Device and inode numbers are widened through uint32_t so that a set top bit is not taken
        // for a sign: the word 0x80000001 becomes 2147483649. Size and times are widened with
        // their sign, and the mode and link count keep 16 bits. Other members of the structure are
        // left untouched.
        st->st_dev = (dev_t)(uint32_t)v[0];
        st->st_ino = (ino_t)(uint32_t)v[1];
        st->st_mode = (uint16_t)v[2];
        st->st_nlink = (uint16_t)v[3];
        st->st_uid = (uid_t)v[4];
        st->st_gid = (gid_t)v[5];
        st->st_rdev = (dev_t)(uint32_t)v[6];
        st->st_size = (off_t)v[7];
        st->st_atime = (time_t)v[8];
        st->st_mtime = (time_t)v[9];
        st->st_ctime = (time_t)v[10];
    }
    return TRUE;
}

// The bytes follow as an XDR byte string whose own length word must
// repeat len; a decoder refuses a length beyond the message.
bool_t xdr_countedBytes_(XDR *xdrs, char **data, int len)
{
    // Passing len as the limit makes xdr_bytes refuse a longer inner length, and comparing got
    // with len afterwards refuses a shorter one.
    u_int got = (u_int)len;

    if (len < 0)
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        *data = NULL;
        if ((u_int)len > xdrBytesLeft_(xdrs) || (*data = (char *)calloc(1, (size_t)len)) == NULL)
            return FALSE;
    }
    if (xdr_bytes(xdrs, data, &got, (u_int)len) && got == (u_int)len)
        return TRUE;
    // Unlike xdr_zorAuth, a failed decode releases its own block, so the caller has nothing to
    // free.
    if (xdrs->x_op == XDR_DECODE) {
        free(*data);
        *data = NULL;
    }
    return FALSE;
}

bool_t xdr_lenData(XDR *xdrs, struct lenData *ld)
{
    if (xdrs->x_op == XDR_FREE) {
        free(ld->data);
        ld->data = NULL;
        return TRUE;
    }
    if (!xdrInt_(xdrs, &ld->len))
        return FALSE;
    // A zero length ends the value: no byte string follows on the wire in either direction, and
    // data becomes NULL even in an encoder's record.
    if (ld->len == 0) {
        ld->data = NULL;
        return TRUE;
    }
    return xdr_countedBytes_(xdrs, &ld->data, ld->len);
}

bool_t xdr_ktext(XDR *xdrs, struct ktext *kt, ZORHeader *)
{
    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (!xdrInt_(xdrs, &kt->length))
        return FALSE;
    // Checked before the length is used as the limit for writing into the fixed array dat.
    if (kt->length < 0 || kt->length > ZO_KTEXT_MAX) {
        fprintf(stderr, "xdr_ktext: failed length %d\n", kt->length);
        return FALSE;
    }
    if (kt->length != 0) {
        char *p = (char *)kt->dat;
        u_int got = (u_int)kt->length;
        if (!xdr_bytes(xdrs, &p, &got, (u_int)kt->length)) {
            fprintf(stderr, "xdr_ktext: failed length %d\n", kt->length);
            return FALSE;
        }
        // The inner length may be smaller than the announced one, and the decoder keeps the inner
        // one: 12 announced with 8 bytes following gives a length of 8.
        if (xdrs->x_op == XDR_DECODE)
            kt->length = (int)got;
    }
    // This member does not travel, so a decoder has to set it itself.
    if (xdrs->x_op == XDR_DECODE)
        kt->mbz = 0;
    return TRUE;
}

// ---- Parameter key/value lists ---------------------------------------------

bool_t xdr_param_entry(XDR *xdrs, struct param_entry *entry, ZORHeader *)
{
    switch (xdrs->x_op) {
    case XDR_FREE:
        free(entry->key);
        free(entry->value);
        free(entry->value2);
        entry->key = entry->value = entry->value2 = NULL;
        return TRUE;
    case XDR_ENCODE:
        // The mask is worked out from the pointers on every encode, overwriting the caller's, so
        // it cannot disagree with the strings that follow.
        entry->mask = (entry->value != NULL ? PKVP_VALUE_PRESENT : 0) |
                      (entry->value2 != NULL ? PKVP_VALUE2_PRESENT : 0);
        break;
    case XDR_DECODE:
        // Strings absent from the message must end up NULL, and an entry that fails halfway must
        // be fit for the free direction, so the whole entry is zeroed first.
        memset(entry, 0, sizeof *entry);
        break;
    }
    // The mask goes first because the decoder needs it to know which of the two values follow. The
    // key has no bit and is always sent.
    if (!xdrInt_(xdrs, &entry->mask) || !xdr_var_string(xdrs, &entry->key))
        return FALSE;
    if ((entry->mask & PKVP_VALUE_PRESENT) && !xdr_var_string(xdrs, &entry->value))
        return FALSE;
    if ((entry->mask & PKVP_VALUE2_PRESENT) && !xdr_var_string(xdrs, &entry->value2))
        return FALSE;
    return TRUE;
}

static bool_t paramEntryElement(XDR *xdrs, void *object, ZORHeader *hdr)
{
    return xdr_param_entry(xdrs, (struct param_entry *)object, hdr);
}

bool_t xdr_PKVPs(XDR *xdrs, PKVPs *list, ZORHeader *hdr)
{
    if (xdrs->x_op == XDR_FREE) {
        // The entries release their strings before the array holding them goes. The array is
        // tested for NULL because num alone does not prove that it exists.
        for (int i = 0; list->param != NULL && i < list->num; i++)
            xdr_zorfree(paramEntryElement, &list->param[i], hdr);
        free(list->name);
        free(list->param);
        list->name = NULL;
        list->param = NULL;
        list->num = 0;
        return TRUE;
    }
    if (xdrs->x_op == XDR_DECODE) {
        list->num = 0;
        list->name = NULL;
        list->param = NULL;
    }
    if (!xdrInt_(xdrs, &list->num) || !xdr_var_string(xdrs, &list->name)) {
        if (xdrs->x_op == XDR_DECODE)
            list->num = 0;
        return FALSE;
    }
    if (xdrs->x_op == XDR_DECODE && list->num != 0) {
        // The count is checked against the message before allocating. calloc matters too: the
        // cleanup below may free an entry whose decode never got as far as clearing it.
        if (!countFitsWords(xdrs, list->num) ||
            (list->param = (struct param_entry *)calloc((size_t)list->num, sizeof *list->param)) == NULL) {
            free(list->name);
            list->name = NULL;
            list->num = 0;
            return FALSE;
        }
    }
    for (int i = 0; i < list->num; i++) {
        if (xdr_arrayElement(xdrs, &list->param[i], hdr, paramEntryElement))
            continue;
        if (xdrs->x_op == XDR_DECODE) {
            // The loop includes entry i itself, which may already own a key or a value when a
            // later string fails.
            for (int j = 0; j <= i; j++)
                xdr_zorfree(paramEntryElement, &list->param[j], hdr);
            free(list->name);
            free(list->param);
            list->name = NULL;
            list->param = NULL;
            list->num = 0;
        }
        return FALSE;
    }
    return TRUE;
}

// Estimated string size of the key/value lists: (length + 1) with its
// two low bits cleared; nothing for an absent string.
static int kvTextEstimate(const char *s)
{
    // The result can be below the padded size: 3 characters give 4, but 6 give 7 rounded down to 4
    // where 8 bytes are needed. The constants that callers add have to make up for this.
    return s == NULL ? 0 : (int)((strlen(s) + 1) & ~(size_t)3);
}

int xdrsize_param_entry(const struct param_entry *entry)
{
    if (entry == NULL)
        return 0;
    // An absent string still counts its constant. A key of 3 characters, a value of 5 and no
    // second value give 12 + 4 + 8 + 4 + 8 + 0 = 36.
    return 12 + kvTextEstimate(entry->key) + 8 + kvTextEstimate(entry->value) + 8 + kvTextEstimate(entry->value2);
}

int xdrsize_PKVPs(const PKVPs *list)
{
    if (list == NULL)
        return 0;
    int size = 12 + kvTextEstimate(list->name);
    // The extra 4 bytes for each entry are the length word that xdr_arrayElement puts before it.
    for (int i = 0; list->param != NULL && i < list->num; i++)
        size += xdrsize_param_entry(&list->param[i]) + 4;
    return size;
}

// ---- Job-usage key/value extension -----------------------------------------

extern const structinfo _structinfo_keyValue[];
// Readers match fields by the ids in the first column, so an id must keep its meaning; a new field
// needs a new one.
const structinfo _structinfo_keyValue[] = {
    {0, "key", (int)offsetof(struct keyValue, key), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "value", (int)offsetof(struct keyValue, value), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    STRUCTINFO_END(struct keyValue),
};

extern const structinfo _structinfo_KVPair[];
// The 0 in the count column of the array row is the id of numKVP, which makes that field the
// element count. Renumbering numKVP would mean changing it there as well.
const structinfo _structinfo_KVPair[] = {
    {0, "numKVP", (int)offsetof(KVPair, numKVP), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "array", (int)offsetof(KVPair, array), 0, NULL, _structinfo_keyValue},
    STRUCTINFO_END(KVPair),
};

bool_t xdr_KVPair(XDR *xdrs, KVPair *kvp, ZORHeader *)
{
    bool_t ok = xdr_complex(xdrs, kvp, _structinfo_KVPair);
    // The engine keeps a count that came without its array (or whose array
    // it refused): a list without an array holds no pairs.
    if (xdrs->x_op == XDR_DECODE && kvp->array == NULL)
        kvp->numKVP = 0;
    return ok;
}

int xdrsize_KVPair(KVPair *kvp)
{
    return kvp == NULL ? 0 : xdrsize_complex(kvp, _structinfo_KVPair);
}

int xdrsize_jruKVP(KVPair *kvp)
{
    // The list is usually sized before xdr_jruKVP appends its mem and swap pairs, so
    // xdrsize_KVPair does not see them. The 512 bytes are added whatever the list holds, so a NULL
    // list gives 512.
    return xdrsize_KVPair(kvp) + 512;
}

static const char JRU_MEM_KEY[] = "JOBRUSAGE_MEM_KEY";
static const char JRU_SWAP_KEY[] = "JOBRUSAGE_SWAP_KEY";

static bool_t appendNumberPair(KVPair *kvp, const char *key, long value)
{
    char text[32];
    snprintf(text, sizeof text, "%ld", value);
    // A failed realloc leaves the old array and count valid. A successful one may move the array,
    // so pointers into it from before the call no longer hold.
    struct keyValue *grown =
        (struct keyValue *)realloc(kvp->array, (size_t)(kvp->numKVP + 1) * sizeof *kvp->array);
    if (grown == NULL)
        return FALSE;
    kvp->array = grown;
    grown[kvp->numKVP].key = strdup(key);
    grown[kvp->numKVP].value = strdup(text);
    // The pair is counted before its strings are checked, so that truncatePairs also releases a
    // pair for which only one strdup succeeded.
    kvp->numKVP++;
    return grown[kvp->numKVP - 1].key != NULL && grown[kvp->numKVP - 1].value != NULL;
}

// Drops the pairs from index keep on, leaving the caller's own.
static void truncatePairs(KVPair *kvp, int keep)
{
    for (int i = keep; i < kvp->numKVP; i++) {
        free(kvp->array[i].key);
        free(kvp->array[i].value);
    }
    kvp->numKVP = keep;
    // With no pairs left the array goes too; otherwise it keeps its grown size and only the count
    // shrinks.
    if (keep == 0) {
        free(kvp->array);
        kvp->array = NULL;
    }
}

// The bytes of an empty list as this library encodes it, which is how
// nearly every usage record carries its list; taken once. A memory stream
// being decoded into an empty list that holds them next moves past them
// without the descriptor engine, which would leave the list as empty.
#define EMPTY_KVP_ROOM 256
char xdrEmptyKvp_[EMPTY_KVP_ROOM];
u_int xdrEmptyKvpLen_;   // more than the room when the bytes cannot be had
const char *xdrEmptyKvpBytes_(u_int *length)
{
    char *bytes = xdrEmptyKvp_;
    u_int &len = xdrEmptyKvpLen_;
    // A length of 0 means the bytes have not been taken yet. After a failed encode it becomes 257,
    // one more than the room, so the attempt is not repeated.
    if (len == 0) {
        KVPair empty = {0, NULL};
        XDR out;
        xdrmem_create(&out, bytes, EMPTY_KVP_ROOM, XDR_ENCODE);
        len = xdr_KVPair(&out, &empty, NULL) ? xdr_getpos(&out) : EMPTY_KVP_ROOM + 1;
        xdr_destroy(&out);
    }
    *length = len;
    return bytes;
}

static bool_t emptyKvpIn(XDR *xdrs, const KVPair *kvp)
{
    // The shortcut never writes to the list, so it applies only when the list is already empty;
    // anything else needs the full decode.
    if (kvp->array != NULL || kvp->numKVP != 0 || !xdrMemDecoding_(xdrs))
        return FALSE;
    xdrMemIn_ m = xdrMemIn(xdrs);
    // Without a match the stream is not synced, and xdr_jruKVP goes on to decode the list in full.
    if (!xdrEmptyKvpIn_(m, kvp))
        return FALSE;
    xdrMemSync_(m);
    return TRUE;
}

// mem and swap travel as 32-bit ints in the base record; larger values
// also travel here as decimal text, and a receiver takes them back out.
bool_t xdr_jruKVP(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr)
{
    KVPair *kvp = &ru->kvps;

    if (xdrs->x_op == XDR_DECODE && emptyKvpIn(xdrs, kvp))
        return TRUE;
    if (xdrs->x_op != XDR_ENCODE) {
        if (!xdr_KVPair(xdrs, kvp, hdr))
            return FALSE;
        if (xdrs->x_op == XDR_FREE)
            return TRUE;
        // The reserved pairs are taken out in place. kept never passes i, so no unread pair is
        // overwritten: of A, the mem pair and B, A stays at 0, B moves from 2 to 1, and the count
        // becomes 2.
        int kept = 0;
        for (int i = 0; kvp->array != NULL && i < kvp->numKVP; i++) {
            struct keyValue *p = &kvp->array[i];
            int mem = p->key != NULL && strcmp(p->key, JRU_MEM_KEY) == 0;
            int swap = p->key != NULL && strcmp(p->key, JRU_SWAP_KEY) == 0;
            if (!mem && !swap) {
                kvp->array[kept++] = *p;
                continue;
            }
            // This replaces the 32-bit number that the base record delivered, so xdr_jRusage has
            // to be decoded first. A pair without a value leaves that number in place.
            if (p->value != NULL)
                (mem ? ru->mem : ru->swap) = strtol(p->value, NULL, 10);
            // Only a reserved pair is freed here. A kept pair was copied with its pointers, so its
            // strings now belong to the new slot.
            free(p->key);
            free(p->value);
        }
        kvp->numKVP = kept;
        if (kept == 0) {
            free(kvp->array);
            kvp->array = NULL;
        }
        return TRUE;
    }

    // A caller's list without an array holds no pairs, whatever its count
    // says; the pairs added here are the only ones dropped again.
    if (kvp->array == NULL)
        kvp->numKVP = 0;
    // Taken after the count has been corrected, this marks where the caller's pairs end and the
    // temporary ones begin.
    int own = kvp->numKVP;
    bool_t ok = TRUE;
    // A mem of 2147483647 still fits the base record and adds no pair, while 2147483648 adds one.
    if (ru->mem > INT_MAX)
        ok = appendNumberPair(kvp, JRU_MEM_KEY, ru->mem);
    if (ok && ru->swap > INT_MAX)
        ok = appendNumberPair(kvp, JRU_SWAP_KEY, ru->swap);
    ok = ok && xdr_KVPair(xdrs, kvp, hdr);
    // Runs after failures too, so the caller's pairs survive as they were. The test matters when
    // nothing was added: truncatePairs with keep 0 would free an array that the caller holds with
    // a count of 0.
    if (kvp->numKVP > own)
        truncatePairs(kvp, own);
    return ok;
}
