// The messaging layer's XDR building blocks: the message header with its
// checksum, message framing and message I/O, the library's primitives on
// top of the system's XDR routines, the authentication block, the shared
// records (job usage, key/value lists, byte blocks) and AFS tokens.
#ifndef LIB_XDR_H
#define LIB_XDR_H

#include "zo.h"
#include "lib.misc.h"

#include <arpa/inet.h>
#include <limits.h>
#include <malloc.h>
#include <rpc/types.h>
#include <rpc/xdr.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// ---- Message header --------------------------------------------------------

#define ZOR_HEADER_LEN 16          // bytes on the wire in normal mode
#define ZOR_STRICT_HEADER_LEN 24   // in strict mode: also the pid and checksum

// Flag bits of reserved0 that the body codecs own.
#define ZOR_HDR_EXT_JOBINFO_HEAD 0x1   // extended job-query head / no GPU data wanted
#define ZOR_HDR_EXT_JOB_RECORD   0x2   // extended job record block

bool_t xdr_ZORHeader(XDR *xdrs, ZORHeader *hdr);
bool_t xdr_VOQHeader(XDR *xdrs, ZORHeader *hdr);
// xdr_VOQHeader over the getZorHeaderLen() bytes at buf, which hold them.
bool_t decodeVOQHeaderAt_(const char *buf, ZORHeader *hdr);
// The same for a plain header (not strict) that nothing logs, which cannot
// fail; false, *hdr untouched, for any other.
bool plainVOQHeaderAt_(const char *buf, ZORHeader *hdr);
void encodeHdr(uint32_t *w1, uint32_t *w2, uint32_t *w3, uint32_t *w4, const ZORHeader *hdr);
void base_encodeHdr(uint32_t *w1, uint32_t *w2, uint32_t *w3, uint32_t *w4, const ZORHeader *hdr);
uint32_t crtCheckSum(const ZORHeader *hdr);
uint32_t base_crtCheckSum(const ZORHeader *hdr);
uint32_t crtZorHeaderCheckSum(ZORHeader *hdr);
int validateZorHeaderCheckSum(const ZORHeader *hdr);
// The header codec's strict-mode test, evaluated again whenever logclass
// changes; the resource-orchestration test is evaluated once per process.
int isZorSecureDaemon(void);
int base_isZorSecureDaemon(void);
int initZorHeaderLen(void);
int getZorHeaderLen(void);
void initZORHeader_(ZORHeader *hdr);
// The header of a message to a daemon of the messaging layer: the current
// header version, every other word zero.
void initVOQHeader_(ZORHeader *hdr);

// ---- Codec shapes ----------------------------------------------------------

// A body or item codec: (stream, object, message header).
typedef bool_t (*zoXdrFunc)(XDR *xdrs, void *object, ZORHeader *hdr);
// A typed codec where an element, free or message routine takes an
// untyped one (called through its own type, never through a cast).
template <typename T, bool_t (*Codec)(XDR *, T *, ZORHeader *)> bool_t elemOf_(XDR *xdrs, void *item, ZORHeader *hdr)
{
    return Codec(xdrs, (T *)item, hdr);
}
// The same with a caller's extra argument.
typedef bool_t (*zoXdrFuncExt)(XDR *xdrs, void *object, ZORHeader *hdr, void *extra);

// ---- Framing and message I/O -----------------------------------------------

#define ZOR_ENCODE_KEEP_LENGTH  0x1   // the caller's length stays in the header
#define ZOR_ENCODE_KEEP_VERSION 0x2   // body codecs see the caller's version

#define ZOR_HEADER_EXT_WORDS 3
struct headerExt {
    int value[ZOR_HEADER_EXT_WORDS];
};

// Transfer functions: (descriptor or channel, buffer, byte count) -> bytes moved.
typedef int (*zoIoFunc)(int fd, char *buf, int len);

extern int currentSN;   // sequence number that zoSendMsg_ puts in refcode

bool_t xdr_encodeMsgExt(XDR *xdrs, void *body, ZORHeader *hdr, struct headerExt *ext,
                        zoXdrFunc codec, int options, zorAuth *auth);
bool_t xdr_encodeMsg(XDR *xdrs, void *body, ZORHeader *hdr, zoXdrFunc codec, int options,
                     zorAuth *auth);
bool_t xdr_encodeMsg_VOQ(XDR *xdrs, void *body, ZORHeader *hdr, zoXdrFunc codec, int options,
                         zorAuth *auth);
bool_t xdr_headerExt(XDR *xdrs, struct headerExt *ext, ZORHeader *hdr);
bool_t xdr_headerExt_real(XDR *xdrs, void *ext, ZORHeader *hdr);
int xdrsize_headerExt(const struct headerExt *ext);
bool_t xdr_packZORHeader(char *dest, ZORHeader *hdr);
bool_t xdr_packVOQHeader(char *dest, ZORHeader *hdr);

int writeEncodeMsg_(int fd, char *buf, int len, ZORHeader *hdr, void *body, zoIoFunc writeFunc,
                    zoXdrFunc codec, int options);
int writeEncodeHdr_(int fd, ZORHeader *hdr, zoIoFunc writeFunc);
int writeEncodeHdr_VOQ_(int fd, ZORHeader *hdr, zoIoFunc writeFunc);
int readDecodeHdr_(int fd, char *buf, zoIoFunc readFunc, XDR *xdrs, ZORHeader *hdr);
int readDecodeHdrChan(int chan, char *buf, zoIoFunc readFunc, XDR *xdrs, ZORHeader *hdr);
int readDecodeHdr__(int fd, int chan, char *buf, zoIoFunc readFunc, XDR *xdrs, ZORHeader *hdr);
int readDecodeMsg_(int fd, char *buf, ZORHeader *hdr, zoIoFunc readFunc, XDR *xdrs, void *body,
                   zoXdrFunc codec, zorAuth *auth);
int zoSendMsg_(int fd, int opcode, int len, void *body, char *buf, int bufLen, zoXdrFunc codec,
               zoIoFunc writeFunc, zorAuth *auth);
int zoRecvMsg_(int fd, char *buf, int bufLen, ZORHeader *hdr, void *body, zoXdrFunc codec,
               zoIoFunc readFunc);

// ---- Primitives ------------------------------------------------------------

#define ZO_XDR_VERSION_UNKNOWN (-1)
#define ZO_XDR_SCRATCH_LEN 512        // decode buffer of xdr_array_string
#define ZO_VARSTRING_SET_MAX 40
#define ZO_LONGER_STRING_LEN 256      // xdr_longer_string's field limit
#define ZO_STRINGLEN2_ID 20
#define ZO_STRINGLEN3_ID 33
#define ZO_STRINGLEN3_LEN 512
#define ZO_STRINGLEN2_SET_VERSION 17  // peers from here on send the set
#define ZO_STRINGLEN3_SET_VERSION 34
#define ZO_DEBUGREQ_LOGCLASS_VERSION 24
#define ZO_DEBUGREQ_EXTRA_VERSION 34
#define ZO_PASSWD_LEN 65
#define ZO_DEBUG_HOST_LEN 256
#define ZO_DEBUG_LOGFILE_LEN 1024

struct stringLen {
    char *text;
    int maxLen;
};

struct id_VarString {
    int id;
    char *str;
};

struct id_VarStringSet {
    int num;
    struct id_VarString entries[ZO_VARSTRING_SET_MAX];
};

struct zorLimit {
    uint32_t curLow;
    uint32_t curHigh;
    uint32_t maxLow;
    uint32_t maxHigh;
};

struct debugReq {
    int opCode;
    int level;
    int logClass;
    int options;
    char *hostName;
    char logFileName[ZO_DEBUG_LOGFILE_LEN];
    char *logClassStr;
    int extra;
};

// Bytes still unread (decode) or free (encode) in a memory stream; the
// decoders bound counts and lengths from a peer by it.
inline u_int xdrBytesLeft_(XDR *xdrs)
{
    return xdrs->x_handy;
}

// Whether the stream decodes (the codecs allocate on this side only).
inline bool xdrDecoding_(const XDR *xdrs)
{
    return xdrs->x_op == XDR_DECODE;
}

// Estimated wire size of a text for a request buffer: (length + 1) with
// its two low bits cleared, plus 8; 8 for no text.
inline int xdrTextEstimate_(const char *text)
{
    return text == NULL ? 8 : (int)(((strlen(text) + 1) & ~(size_t)3) + 8);
}

// Length-prefixed element: the item preceded by its encoded length, so
// that a reader skips whatever a newer writer appended to it.
bool_t xdr_arrayElement(XDR *xdrs, void *object, ZORHeader *hdr, zoXdrFunc codec);
bool_t xdr_arrayElement(XDR *xdrs, void *object, ZORHeader *hdr, zoXdrFuncExt codec, void *extra);
bool_t xdr_array_string(XDR *xdrs, char **array, int maxLen, int count);
bool_t xdr_var_string(XDR *xdrs, char **str);
// Decodes a variable string into spare when its allocation holds it (else
// spare is released and a new buffer taken); *str is set only on success,
// and spare is never left to the caller.
bool_t xdr_var_stringInto_(XDR *xdrs, char **str, char *spare);
// A string member of a record decoded again and again: a decode takes the
// text into the member's buffer where it holds it; the other operations are
// xdr_var_string's.
bool_t xdr_var_stringKept_(XDR *xdrs, char **str);
// Decodes a string of at most maxLen characters into buf (maxLen + 1 bytes).
bool_t xdr_fixed_stringIn_(XDR *xdrs, char *buf, u_int maxLen);
// A fixed run of n ints, the same bytes as n xdr_int calls, taken from the
// stream's buffer in one step where it allows.
bool_t xdr_intRun_(XDR *xdrs, int *values, int n);
// The operations of the memory streams (aligned and unaligned buffers),
// known once the library is loaded.
extern const void *xdrMemOps_[2];
// The next word of a memory stream being decoded, taken from its buffer
// as the stream's own get operation takes it, without the call through the
// operations table; other streams and operations go through it. False when
// the stream holds no whole word.
inline bool_t xdrWordIn_(XDR *xdrs, uint32_t *word,
                                                      bool_t (*slow)(XDR *, uint32_t *))
{
    const void *ops = xdrs->x_ops;
    // The tables are never NULL: a stream without operations goes the slow way.
    if ((ops != xdrMemOps_[0] && ops != xdrMemOps_[1]) || xdrs->x_op != XDR_DECODE)
        return slow(xdrs, word);
    if (xdrs->x_handy < 4)
        return FALSE;
    uint32_t w;
    memcpy(&w, xdrs->x_private, sizeof w);
    xdrs->x_handy -= 4;
    xdrs->x_private = (char *)xdrs->x_private + 4;
    *word = ntohl(w);
    return TRUE;
}
// xdr_int and xdr_u_int, the same bytes and results, fast on a memory
// stream being decoded.
inline bool_t xdrInt_(XDR *xdrs, int *value)
{
    return xdrWordIn_(xdrs, (uint32_t *)value, [](XDR *x, uint32_t *w) { return xdr_int(x, (int *)w); });
}
inline bool_t xdrUInt_(XDR *xdrs, u_int *value)
{
    return xdrWordIn_(xdrs, (uint32_t *)value, [](XDR *x, uint32_t *w) { return xdr_u_int(x, (u_int *)w); });
}
// A run of n fixed words of a memory stream being decoded, the stream
// moved past them: one bounds check for the run, its words then read with
// xdrWordAt_. NULL for other streams and operations and when fewer words
// remain, the stream then left as it was (the caller goes word by word).
inline const char *xdrWordsIn_(XDR *xdrs, u_int n)
{
    const void *ops = xdrs->x_ops;
    if ((ops != xdrMemOps_[0] && ops != xdrMemOps_[1]) || xdrs->x_op != XDR_DECODE || n > xdrs->x_handy / 4)
        return NULL;
    const char *at = (const char *)xdrs->x_private;
    xdrs->x_handy -= n * 4;
    xdrs->x_private = (char *)xdrs->x_private + n * 4;
    return at;
}
// Word i of a run, as xdr_u_int reads it.
inline uint32_t xdrWordAt_(const char *run, int i)
{
    uint32_t w;
    memcpy(&w, run + 4 * i, sizeof w);
    return ntohl(w);
}
// Texts decoded in place: a reader that keeps a message's buffer until its
// next read (a kept message) lets a decode over that buffer leave each text
// where it arrived (after its length word, or over it when the text fills
// its words), with no allocation. Only a decode on the copied position of
// a memory stream (xdrMemIn_ below) made for a kept message does so; such a
// text is released by xdrReleaseText_ with that message, which frees a
// text unless it lies there. owner: whoever keeps the message.
struct xdrKeptMsg_ {
    const char *start;
    size_t len;
    void *owner;
};
inline bool xdrInKept_(const xdrKeptMsg_ *kept, const char *text)
{
    // Compared as addresses: text may lie in any allocation.
    if (kept == NULL || text == NULL)
        return false;
    uintptr_t p = (uintptr_t)text, start = (uintptr_t)kept->start;
    return p >= start && p - start < kept->len;
}
// Frees *text unless it lies in the kept message (none: NULL); *text
// becomes NULL.
inline void xdrReleaseText_(const xdrKeptMsg_ *kept, char **text)
{
    if (*text != NULL && !xdrInKept_(kept, *text))
        free(*text);
    *text = NULL;
}
// A memory stream being decoded, read through a copy of its position: a
// record's many fields then cost no loads and stores of the stream's
// members, nor the test of its kind, each. The position goes back into the
// stream by xdrMemSync_, before anything else reads it (xdrCall_ does so
// around a codec that takes the stream); kept is the kept message whose
// texts are decoded in place, where the stream reads one (NULL: none).
struct xdrMemIn_ {
    XDR *xdrs;
    char *at;
    u_int left;
    const xdrKeptMsg_ *kept;
};
// Whether xdrs is a memory stream being decoded.
inline bool xdrMemDecoding_(const XDR *xdrs)
{
    const void *ops = xdrs->x_ops;
    return (ops == xdrMemOps_[0] || ops == xdrMemOps_[1]) && xdrs->x_op == XDR_DECODE;
}
inline xdrMemIn_ xdrMemIn(XDR *xdrs, const xdrKeptMsg_ *kept = NULL)
{
    return {xdrs, (char *)xdrs->x_private, xdrs->x_handy, kept};
}
inline void xdrMemSync_(xdrMemIn_ &m)
{
    m.xdrs->x_private = m.at;
    m.xdrs->x_handy = m.left;
}
// Runs code over the copied position of a memory stream being decoded,
// then writes the position back into the stream. Inlined into a
// flattened decode, the position stays in registers.
template <typename F> inline bool_t xdrOnMemIn_(XDR *xdrs, F code)
{
    xdrMemIn_ m = xdrMemIn(xdrs);
    bool_t ok = code(m);
    xdrMemSync_(m);
    return ok;
}
// A codec that takes the stream, called with the position in it.
template <typename F> inline bool_t xdrCall_(xdrMemIn_ &m, F f)
{
    xdrMemSync_(m);
    bool_t ok = f(m.xdrs);
    m.at = (char *)m.xdrs->x_private;
    m.left = m.xdrs->x_handy;
    return ok;
}
template <typename F> inline bool_t xdrCall_(XDR *xdrs, F f)
{
    return f(xdrs);
}
// The stream functions the record codecs use, on the copied position.
inline bool xdrDecoding_(const xdrMemIn_ &)
{
    return true;
}
inline bool xdrBorrowing_(const xdrMemIn_ &m)
{
    return m.kept != NULL;
}
// A stream itself never decodes in place.
inline bool xdrBorrowing_(const XDR *)
{
    return false;
}
// The kept message whose texts a decode leaves in place: only the copied
// position of a reader's stream has one.
inline const xdrKeptMsg_ *xdrKeptOf_(const xdrMemIn_ &m)
{
    return m.kept;
}
inline const xdrKeptMsg_ *xdrKeptOf_(const XDR *)
{
    return NULL;
}
inline u_int xdrBytesLeft_(const xdrMemIn_ &m)
{
    return m.left;
}
inline bool_t xdrUInt_(xdrMemIn_ &m, u_int *value)
{
    if (m.left < 4)
        return FALSE;
    uint32_t w;
    memcpy(&w, m.at, sizeof w);
    m.left -= 4;
    m.at += 4;
    *value = ntohl(w);
    return TRUE;
}
inline bool_t xdrInt_(xdrMemIn_ &m, int *value)
{
    return xdrUInt_(m, (u_int *)value);
}
inline const char *xdrWordsIn_(xdrMemIn_ &m, u_int n)
{
    if (n > m.left / 4)
        return NULL;
    const char *at = m.at;
    m.left -= n * 4;
    m.at += n * 4;
    return at;
}
// A zero word next, the position then moved past it: the count of an
// empty list, which most records send. False, the position unmoved, for
// any other word and on any other stream.
inline bool xdrZeroWordIn_(xdrMemIn_ &m)
{
    if (m.left < 4 || xdrWordAt_(m.at, 0) != 0)
        return false;
    m.left -= 4;
    m.at += 4;
    return true;
}
inline bool xdrZeroWordIn_(XDR *)
{
    return false;
}
inline bool_t xdrTime_(xdrMemIn_ &m, time_t *value)
{
    u_int word;
    if (!xdrUInt_(m, &word))
        return FALSE;
    *value = (time_t)word;
    return TRUE;
}
// xdr_arrayElement's frame on the copied position: the length word, the
// item, then the position where the length says, within the bytes left.
// An element spans whole words; any other length would leave the stream
// off its word boundary.
template <typename F> inline bool_t xdrElementIn_(xdrMemIn_ &m, F item)
{
    char *start = m.at;
    u_int startLeft = m.left;
    int len;
    if (!xdrInt_(m, &len) || !item())
        return FALSE;
    u_int used = startLeft - m.left;
    if (len < 0 || (u_int)len < used || len % 4 != 0 || (u_int)len > startLeft)
        return FALSE;
    m.at = start + len;
    m.left = startLeft - (u_int)len;
    return TRUE;
}
// A framed item of a record codec: on the copied position of a memory
// stream the frame and the item's codec (inMem) inline, on any other
// stream xdr_arrayElement (other).
template <typename InMem, typename Other>
inline bool_t xdrFramed_(xdrMemIn_ &m, InMem inMem, Other)
{
    return xdrElementIn_(m, [&]() { return inMem(m); });
}
template <typename InMem, typename Other>
inline bool_t xdrFramed_(XDR *xdrs, InMem, Other other)
{
    return other(xdrs);
}
// xdr_fixed_stringIn_ on the copied position; buf is not NULL.
inline bool_t xdr_fixed_stringIn_(xdrMemIn_ &m, char *buf, u_int maxLen)
{
    u_int n;
    if (!xdrUInt_(m, &n) || n > maxLen)
        return FALSE;
    buf[n] = '\0';
    if (n == 0)
        return TRUE;
    u_int padded = (n + 3) & ~3u;
    if (padded < n)
        return FALSE;
    if (padded > m.left) {
        m.left = 0;
        return FALSE;
    }
    copyShortRun_(buf, m.at, n);
    m.left -= padded;
    m.at += padded;
    return TRUE;
}
// A text of at most maxLen bytes decoded in place in the kept message the
// copied position reads (the caller has checked it has one); what *str held
// is the caller's. False for a longer text, the stream then left past its
// length word, or one beyond the message.
inline bool_t xdrTextInPlace_(xdrMemIn_ &m, char **str, u_int maxLen)
{
    u_int left = m.left;
    if (left < 4)
        return FALSE;
    char *at = m.at;
    uint32_t word;
    memcpy(&word, at, sizeof word);
    // Most texts of a record are empty: their zero length word is already
    // the terminator.
    if (word == 0) {
        m.left = left - 4;
        m.at = at + 4;
        *str = at;
        return TRUE;
    }
    u_int n = ntohl(word);
    if (n > maxLen) {
        m.left = left - 4;
        m.at = at + 4;
        return FALSE;
    }
    // The padded text fits the whole words left exactly when its length
    // does, with no padded length to wrap near 2^32.
    if (n > ((left - 4) & ~3u)) {
        m.left = 0;
        return FALSE;
    }
    u_int padded = (n + 3) & ~3u;
    // A padded text stays where it arrived, its terminator put in the
    // first byte of its padding.
    if (padded != n) {
        at[4 + n] = '\0';
        m.left = left - 4 - padded;
        m.at = at + 4 + padded;
        *str = at + 4;
        return TRUE;
    }
    // One that fills its words moves over its length word; the terminator
    // then falls in the word the length took. A short text moves in a few
    // words, all read before any is written.
    const char *from = at + 4;
    if (padded <= 8) {
        if (padded == 8) {
            uint64_t a;
            memcpy(&a, from, 8);
            memcpy(at, &a, 8);
        } else if (padded == 4) {
            uint32_t a;
            memcpy(&a, from, 4);
            memcpy(at, &a, 4);
        }
    } else if (padded <= 32) {
        uint64_t a, b, c, d;
        memcpy(&a, from, 8), memcpy(&b, from + padded - 8, 8);
        if (padded > 16) {
            memcpy(&c, from + 8, 8), memcpy(&d, from + padded - 16, 8);
            memcpy(at + 8, &c, 8), memcpy(at + padded - 16, &d, 8);
        }
        memcpy(at, &a, 8), memcpy(at + padded - 8, &b, 8);
    } else {
        memmove(at, from, n);
    }
    at[n] = '\0';
    m.left = left - 4 - padded;
    m.at = at + 4 + padded;
    *str = at;
    return TRUE;
}
// A stream itself never decodes in place (xdrBorrowing_ is false for it):
// for the codecs written for both.
inline bool_t xdrTextInPlace_(XDR *, char **, u_int)
{
    return FALSE;
}
// The common case of a kept text on the copied position: a text that fits
// the buffer the member holds goes into it, the position moved past it.
// False, the position unmoved, for any other text.
inline bool xdrKeptTextFits_(xdrMemIn_ &m, char *buf)
{
    if (buf == NULL || m.left < 4)
        return false;
    // The buffer's size is asked first, so that little lives across the call.
    size_t room = malloc_usable_size(buf);
    uint32_t word;
    memcpy(&word, m.at, sizeof word);
    u_int n = ntohl(word);
    u_int left = m.left - 4;
    // The padded text fits the whole words left exactly when its length does.
    if (n > (left & ~3u) || n >= room)
        return false;
    u_int padded = (n + 3) & ~3u;
    copyShortRun_(buf, m.at + 4, n);
    buf[n] = '\0';
    m.at += 4 + padded;
    m.left = left - padded;
    return true;
}
// xdr_var_stringKept_ on the copied position.
inline bool_t xdr_var_stringKept_(xdrMemIn_ &m, char **str)
{
    return xdrKeptTextFits_(m, *str) || xdrCall_(m, [str](XDR *x) { return xdr_var_stringKept_(x, str); });
}
// A string member decoded again and again: in place in the kept message
// of the copied position, else as xdr_var_stringKept_.
inline bool_t xdr_var_stringInPlace_(XDR *xdrs, char **str)
{
    return xdr_var_stringKept_(xdrs, str);
}
inline bool_t xdr_var_stringInPlace_(xdrMemIn_ &m, char **str)
{
    if (m.kept == NULL)
        return xdr_var_stringKept_(m, str);
    xdrReleaseText_(m.kept, str);
    return xdrTextInPlace_(m, str, UINT_MAX);
}
// Times travel as one unsigned word; an encoder caps a later time at
// INT_MAX (logged). xdr_time_t is the codec other programs link; the
// library's own records carry many times and decode them inline
// (xdrTime_).
bool_t xdr_time_t(XDR *xdrs, time_t *value);
bool_t xdrTimeOut_(XDR *xdrs, time_t *value);
inline bool_t xdrTime_(XDR *xdrs, time_t *value)
{
    if (xdrs->x_op != XDR_DECODE)
        return xdrTimeOut_(xdrs, value);
    u_int word;
    if (!xdrUInt_(xdrs, &word))
        return FALSE;
    *value = (time_t)word;
    return TRUE;
}
// Word i of a buffer that xdr_inline handed out, read or written byte-wise:
// the buffer need not be aligned for an int32_t.
inline int32_t xdrInlineGet_(const void *buf, int i)
{
    uint32_t word;
    memcpy(&word, (const char *)buf + (size_t)i * BYTES_PER_XDR_UNIT, sizeof word);
    return (int32_t)ntohl(word);
}
inline void xdrInlinePut_(void *buf, int i, int32_t value)
{
    uint32_t word = htonl((uint32_t)value);
    memcpy((char *)buf + (size_t)i * BYTES_PER_XDR_UNIT, &word, sizeof word);
}
bool_t xdr_var_string4CallVorn(XDR *xdrs, char **str, ZORHeader *hdr);
bool_t xdr_var_errMsg(XDR *xdrs, char **str);
int getXdrStrlen(const char *str);
bool_t xdr_stringLen(XDR *xdrs, struct stringLen *sl, ZORHeader *hdr);
bool_t xdr_stringLen2(XDR *xdrs, struct stringLen *sl, ZORHeader *hdr);
bool_t xdr_stringLen3(XDR *xdrs, char **str, ZORHeader *hdr);
bool_t add_VarStringSet(struct id_VarStringSet *set, int id, const char *text);
bool_t xdr_id_VarStringSet(XDR *xdrs, struct id_VarStringSet *set);
void freeId_VarStringSet(struct id_VarStringSet *set);
bool_t xdr_longer_stringNew(XDR *xdrs, char **text, struct id_VarStringSet *set, int id, int maxLen);
bool_t xdr_longer_string(XDR *xdrs, char **text, struct id_VarStringSet *set, int id);
bool_t xdr_ulonglong(XDR *xdrs, uint64_t *value);
bool_t xdr_ZORlong(XDR *xdrs, long *value);
bool_t xdr_portno(XDR *xdrs, uint16_t *port);
bool_t xdr_address(XDR *xdrs, uint32_t *addr);
bool_t xdr_zorLimit(XDR *xdrs, struct zorLimit *limit);
bool_t xdr_passwd(XDR *xdrs, char **buf, u_int *len);
bool_t my_xdr_float(XDR *xdrs, float *value);
int getClientXdrVersion(void);
int setClientXdrVersion(int version);
bool_t xdr_zorfree(zoXdrFunc codec, void *object, ZORHeader *hdr);
bool_t xdr_debugReq(XDR *xdrs, struct debugReq *req, ZORHeader *hdr);

// ---- Authentication block --------------------------------------------------

// Authentication kinds; 2, 3 and 4 carry a credential, the others one int.
#define ZOR_AUTH_KIND_DEFAULT  0
#define ZOR_AUTH_KIND_IDENT    1
#define ZOR_AUTH_KIND_CRED     2
#define ZOR_AUTH_KIND_EAUTH    3
#define ZOR_AUTH_KIND_INTERNAL 4
#define ZOR_AUTH_KIND_NONE     5

#define ZOR_AUTH_OPT_ENCODED 0x2        // set by every encoder
#define ZOR_AUTH_OPT_NONINTERACTIVE 0x4
#define ZOR_AUTH_OPTIONS_VERSION 6      // older peers send no options word

bool_t xdr_zorAuth(XDR *xdrs, zorAuth *auth, ZORHeader *hdr);
int xdr_zorAuthSize(const zorAuth *auth);

// ---- Shared records --------------------------------------------------------

#define ZO_KTEXT_MAX 1250
#define ZO_RUSAGE_HIGH_HALF_VERSION 34   // time high halves from here on
#define ZO_RUSAGE_NTHREADS_VERSION 13
#define ZO_RUSAGE_POWER_VERSION 28
#define ZO_RUSAGE_HWCOUNTERS_VERSION 29
#define ZO_RUSAGE_EXTENSION_VERSION 30
#define ZO_RUSAGE_SENT_HWCOUNTERS 4      // counters of the extended forms
#define ZO_RUSAGE_NO_ENERGY 0x4          // reserved1 bit: no energy parts follow

struct ktext {
    int length;
    unsigned char dat[ZO_KTEXT_MAX];
    uint32_t mbz;
};

struct stat;

// len bytes as an XDR byte string whose own length word repeats len; a
// decoder allocates them (refusing a length beyond the message) and
// releases them again when the bytes cannot be read.
bool_t xdr_countedBytes_(XDR *xdrs, char **data, int len);

bool_t xdr_pidInfo(XDR *xdrs, struct pidInfo *pi);
bool_t xdr_jRusage(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr);
// Whether usage codecs trace what they code.
inline int xdrTraceRusage_(void)
{
    return logclass & (LC_EXEC | LC_TRACE);
}
// xdr_jRusage decoding a record without processes (most) from the copied
// position: its words as one run, with the values the field codecs give.
// False, nothing read or stored, for any other record or when tracing.
inline bool xdrJRusageRunIn_(xdrMemIn_ &m, struct jRusage *ru, const ZORHeader *hdr)
{
    if (hdr == NULL || xdrTraceRusage_())
        return false;
    u_int words = hdr->version >= ZO_RUSAGE_HIGH_HALF_VERSION ? 8 : 6;
    const char *run = m.at;
    if (m.left < words * 4 || xdrWordAt_(run, 4) != 0 || xdrWordAt_(run, 5) != 0)
        return false;
    xdrWordsIn_(m, words);
    ru->pidInfo = NULL;
    ru->pgid = NULL;
    ru->mem = (int)xdrWordAt_(run, 0);
    ru->swap = (int)xdrWordAt_(run, 1);
    ru->utime = (int)xdrWordAt_(run, 2);
    ru->stime = (int)xdrWordAt_(run, 3);
    ru->npids = 0;
    ru->npgids = 0;
    return true;
}
inline bool xdrJRusageRunIn_(XDR *, struct jRusage *, const ZORHeader *)
{
    return false;
}
bool_t xdr_jRusage2(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr);
bool_t xdr_jRusage3(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr);
bool_t xdr_jRusageExtension(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr);
bool_t xdr_rusage_time_low_half(XDR *xdrs, int *field, ZORHeader *hdr);
bool_t xdr_rusage_time_high_half(XDR *xdrs, int *field, ZORHeader *hdr);
bool_t xdr_zorRusage(XDR *xdrs, struct zorRusage *ru);
bool_t xdr_stat(XDR *xdrs, struct stat *st, ZORHeader *hdr);
bool_t xdr_lenData(XDR *xdrs, struct lenData *ld);
bool_t xdr_ktext(XDR *xdrs, struct ktext *kt, ZORHeader *hdr);
bool_t xdr_param_entry(XDR *xdrs, struct param_entry *entry, ZORHeader *hdr);
bool_t xdr_PKVPs(XDR *xdrs, PKVPs *list, ZORHeader *hdr);
int xdrsize_pidInfo(const struct pidInfo *pi);
int xdrsize_jRusage2(const struct jRusage *ru);
int xdrsize_jRusage3(const struct jRusage *ru);
int xdrsize_jRusageExtension(const struct jRusage *ru);
int xdrsize_param_entry(const struct param_entry *entry);
int xdrsize_PKVPs(const PKVPs *list);
// The key/value list through the descriptor engine; xdr_jruKVP codes a
// job usage record's list, carrying mem and swap above 2^31-1 in it.
bool_t xdr_KVPair(XDR *xdrs, KVPair *kvp, ZORHeader *hdr);
bool_t xdr_jruKVP(XDR *xdrs, struct jRusage *ru, ZORHeader *hdr);
// The bytes of an empty list, len of them (more than any message holds
// when they cannot be had).
const char *xdrEmptyKvpBytes_(u_int *len);
// Those bytes and their length once taken (0 before), read without a call.
extern char xdrEmptyKvp_[];
extern u_int xdrEmptyKvpLen_;
// The bytes of an empty list next, decoded into an empty list: the copied
// position moved past them. False, the position unmoved, otherwise.
inline bool xdrEmptyKvpIn_(xdrMemIn_ &m, const KVPair *kvp)
{
    if (kvp->array != NULL || kvp->numKVP != 0)
        return false;
    u_int len = xdrEmptyKvpLen_;
    const char *bytes = xdrEmptyKvp_;
    if (len == 0)
        bytes = xdrEmptyKvpBytes_(&len);
    if (len > m.left || memcmp(m.at, bytes, len) != 0)
        return false;
    m.at += len;
    m.left -= len;
    return true;
}
inline bool xdrEmptyKvpIn_(XDR *, const KVPair *)
{
    return false;
}
int xdrsize_KVPair(KVPair *kvp);
int xdrsize_jruKVP(KVPair *kvp);

// ---- AFS tokens ------------------------------------------------------------

#define ZO_AFS_CLEAR_TOKEN_SIZE 24
#define ZO_AFS_CELL_NAME_MAX 512
#define ZO_AFS_BLOB_MAX 65536   // larger token blobs from a peer are refused

// struct afsToken and struct afsTokens are public (zo.h): submissions embed them.

bool_t xdr_afsToken(XDR *xdrs, struct afsToken *token, ZORHeader *hdr);
bool_t xdr_afsTokens(XDR *xdrs, struct afsTokens *list, ZORHeader *hdr);
int xdrsize_afsTokens(const struct afsTokens *list);
void freeAFSTokens_(struct afsTokens *list);

#endif
