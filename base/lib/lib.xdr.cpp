// The message header and its checksum, the whole-message encoder, and the
// basic XDR building blocks (length-prefixed elements, variable strings,
// 64-bit values, ports, addresses, limits). Every header goes out as four
// big-endian words, six in strict mode where the sender's pid and a
// checksum follow; both peers must agree on the mode.
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <malloc.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <arpa/inet.h>

#include "lib.misc.h"
#include "lib.xdr.h"
#include "lib.param.h"
#include "lib.cmdline.h"

// ---- Message header --------------------------------------------------------

void encodeHdr(uint32_t *w1, uint32_t *w2, uint32_t *w3, uint32_t *w4, const ZORHeader *hdr)
{
    *w1 = ((uint32_t)(uint16_t)hdr->opcode << 16) | hdr->refcode;
    *w2 = ((uint32_t)hdr->version << 24) | ((uint32_t)hdr->pktnum << 16) | hdr->reserved0;
    *w3 = hdr->length;
    *w4 = hdr->reserved1;
}

void base_encodeHdr(uint32_t *w1, uint32_t *w2, uint32_t *w3, uint32_t *w4, const ZORHeader *hdr)
{
    encodeHdr(w1, w2, w3, w4, hdr);
}

// The two XOR groups are joined by an inclusive OR; strict peers compute
// it this way, so it stays although it loses information.
uint32_t crtCheckSum(const ZORHeader *hdr)
{
    uint32_t w1, w2, w3, w4;

    encodeHdr(&w1, &w2, &w3, &w4, hdr);
    return (w1 ^ w3 ^ hdr->reserved2) | (w2 ^ w4);
}

uint32_t base_crtCheckSum(const ZORHeader *hdr)
{
    return crtCheckSum(hdr);
}

uint32_t crtZorHeaderCheckSum(ZORHeader *hdr)
{
    hdr->checkSum = crtCheckSum(hdr);
    return hdr->checkSum;
}

int validateZorHeaderCheckSum(const ZORHeader *hdr)
{
    return crtCheckSum(hdr) == hdr->checkSum;
}

// ZOR_STRICT_CHECKING decides whenever it is set at all, else
// ZOR_SECURE_COMM; only "y" turns strict mode on.
static int evalStrictMode(void)
{
    const char *value = genParams_[GP_ZOR_STRICT_CHECKING].paramValue;
    if (value == NULL)
        value = genParams_[GP_ZOR_SECURE_COMM].paramValue;
    int strict = value != NULL && strcasecmp(value, "y") == 0;
    if (logclass & LC_COMM)
        zo_syslog(LOG_DEBUG, "%s", strict ? "ZOR uses strict checking" : "ZOR uses normal communication");
    return strict;
}

int isZorSecureDaemon(void)
{
    static int evaluated = 0;
    static int previousLogclass;
    static int strict;

    if (!evaluated || previousLogclass != logclass) {
        strict = evalStrictMode();
        previousLogclass = logclass;
        evaluated = 1;
    }
    return strict;
}

int base_isZorSecureDaemon(void)
{
    static int strict = -1;

    if (strict < 0)
        strict = evalStrictMode();
    return strict;
}

static int headerLen = 0;

int initZorHeaderLen(void)
{
    headerLen = base_isZorSecureDaemon() ? ZOR_STRICT_HEADER_LEN : ZOR_HEADER_LEN;
    return headerLen;
}

int getZorHeaderLen(void)
{
    if (headerLen == 0)
        initZorHeaderLen();
    return headerLen;
}

void initVOQHeader_(ZORHeader *hdr)
{
    hdr->refcode = 0;
    hdr->version = ZOR_HEADER_VERSION;
    hdr->pktnum = 0;
    hdr->reserved0 = 0;
    hdr->length = 0;
    hdr->reserved1 = 0;
}

void initZORHeader_(ZORHeader *hdr)
{
    initVOQHeader_(hdr);
    hdr->opcode = 0;
    hdr->reserved2 = (uint32_t)getpid();
}

// The fields of a header's first four words, as they arrived.
static void headerFromWords(const uint32_t w[4], ZORHeader *hdr)
{
    hdr->opcode = (int16_t)(uint16_t)(w[0] >> 16);
    hdr->refcode = (uint16_t)(w[0] & 0xffff);
    hdr->version = (uint8_t)(w[1] >> 24);
    hdr->pktnum = (uint8_t)((w[1] >> 16) & 0xff);
    hdr->reserved0 = (uint16_t)(w[1] & 0xffff);
    hdr->length = w[2];
    hdr->reserved1 = w[3];
}

static bool_t codeHeader(XDR *xdrs, ZORHeader *hdr, int strict, const char *fname)
{
    uint32_t w[4];

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_ENCODE) {
        hdr->version = ZOR_HEADER_VERSION;
        encodeHdr(&w[0], &w[1], &w[2], &w[3], hdr);
        for (uint32_t &word : w)
            if (!xdrUInt_(xdrs, &word))
                return FALSE;
        if (!strict)
            return TRUE;
        crtZorHeaderCheckSum(hdr);
        return xdrUInt_(xdrs, &hdr->reserved2) && xdrUInt_(xdrs, &hdr->checkSum);
    }

    // A header read from a message buffer takes its words in one step.
    if (const char *run = xdrWordsIn_(xdrs, 4)) {
        for (int i = 0; i < 4; i++)
            w[i] = xdrWordAt_(run, i);
    } else {
        for (uint32_t &word : w)
            if (!xdrUInt_(xdrs, &word))
                return FALSE;
    }
    headerFromWords(w, hdr);
    if (logclass & LC_XDRVERSION) {
        if (strcmp(fname, "xdr_ZORHeader") == 0)
            zo_syslog(LOG_DEBUG, "%s: XDR Version is %d", fname, hdr->version);
        else
            zo_syslog(LOG_DEBUG, "XDR Version of the operation(%d) is %d", hdr->opcode, hdr->version);
    }
    if (!strict)
        return TRUE;
    if (!xdrUInt_(xdrs, &hdr->reserved2) || !xdrUInt_(xdrs, &hdr->checkSum))
        return FALSE;
    if (validateZorHeaderCheckSum(hdr))
        return TRUE;
    zo_syslog(LOG_ERR,
              "%s: Decode failed. Checksum validation failed. This occurs when ZOR_STRICT_CHECKING is "
              "not enabled properly or any listen port is scanned by an unexpected program (for "
              "example, a security scanner).",
              fname);
    return FALSE;
}

bool_t xdr_ZORHeader(XDR *xdrs, ZORHeader *hdr)
{
    return codeHeader(xdrs, hdr, isZorSecureDaemon(), "xdr_ZORHeader");
}

bool_t xdr_VOQHeader(XDR *xdrs, ZORHeader *hdr)
{
    return codeHeader(xdrs, hdr, base_isZorSecureDaemon(), "xdr_VOQHeader");
}

bool plainVOQHeaderAt_(const char *buf, ZORHeader *hdr)
{
    if (base_isZorSecureDaemon() || (logclass & LC_XDRVERSION))
        return false;
    uint32_t w[4];
    for (int i = 0; i < 4; i++)
        w[i] = xdrWordAt_(buf, i);
    headerFromWords(w, hdr);
    return true;
}

bool_t decodeVOQHeaderAt_(const char *buf, ZORHeader *hdr)
{
    // A stream of replies reads one header a record: the plain header,
    // with nothing to log about it, is taken straight from its words.
    if (plainVOQHeaderAt_(buf, hdr))
        return TRUE;
    XDR xdrs;
    xdrmem_create(&xdrs, (char *)buf, (u_int)getZorHeaderLen(), XDR_DECODE);
    bool_t decoded = xdr_VOQHeader(&xdrs, hdr);
    xdr_destroy(&xdrs);
    return decoded;
}

// ---- Whole-message encoder -------------------------------------------------

typedef bool_t (*headerCodec)(XDR *xdrs, ZORHeader *hdr);

static bool_t encodeMessage(XDR *xdrs, void *body, ZORHeader *hdr, struct headerExt *ext,
                            zoXdrFunc codec, int options, zorAuth *auth, headerCodec hcodec)
{
    u_int h = (u_int)getZorHeaderLen();

    if (!xdr_setpos(xdrs, h))
        return FALSE;
    if (!(options & ZOR_ENCODE_KEEP_VERSION))
        hdr->version = ZOR_HEADER_VERSION;
    if (auth != NULL && !xdr_zorAuth(xdrs, auth, hdr))
        return FALSE;
    if (ext != NULL && !xdr_headerExt(xdrs, ext, hdr))
        return FALSE;
    if (body != NULL && (codec == NULL || !codec(xdrs, body, hdr)))
        return FALSE;
    u_int end = xdr_getpos(xdrs);
    if (!(options & ZOR_ENCODE_KEEP_LENGTH))
        hdr->length = end - h;
    if (!xdr_setpos(xdrs, 0) || !hcodec(xdrs, hdr))
        return FALSE;
    // A header codec whose strict setting changed since the header length
    // was fixed would write over the body: refuse the message instead.
    if (xdr_getpos(xdrs) != h)
        return FALSE;
    return xdr_setpos(xdrs, end);
}

bool_t xdr_encodeMsgExt(XDR *xdrs, void *body, ZORHeader *hdr, struct headerExt *ext,
                        zoXdrFunc codec, int options, zorAuth *auth)
{
    return encodeMessage(xdrs, body, hdr, ext, codec, options, auth, xdr_ZORHeader);
}

bool_t xdr_encodeMsg(XDR *xdrs, void *body, ZORHeader *hdr, zoXdrFunc codec, int options,
                     zorAuth *auth)
{
    return xdr_encodeMsgExt(xdrs, body, hdr, NULL, codec, options, auth);
}

bool_t xdr_encodeMsg_VOQ(XDR *xdrs, void *body, ZORHeader *hdr, zoXdrFunc codec, int options,
                         zorAuth *auth)
{
    return encodeMessage(xdrs, body, hdr, NULL, codec, options & ~ZOR_ENCODE_KEEP_VERSION, auth,
                         xdr_VOQHeader);
}

bool_t xdr_headerExt_real(XDR *xdrs, void *object, ZORHeader *)
{
    struct headerExt *ext = (struct headerExt *)object;
    for (int &v : ext->value)
        if (!xdrInt_(xdrs, &v))
            return FALSE;
    return TRUE;
}

bool_t xdr_headerExt(XDR *xdrs, struct headerExt *ext, ZORHeader *hdr)
{
    return xdr_arrayElement(xdrs, ext, hdr, xdr_headerExt_real);
}

int xdrsize_headerExt(const struct headerExt *ext)
{
    return ext == NULL ? 0 : 4 + 4 * ZOR_HEADER_EXT_WORDS;
}

static bool_t packHeader(char *dest, ZORHeader *hdr, headerCodec hcodec)
{
    char buf[ZOR_STRICT_HEADER_LEN];
    XDR xdrs;

    xdrmem_create(&xdrs, buf, sizeof buf, XDR_ENCODE);
    bool_t ok = hcodec(&xdrs, hdr);
    u_int n = xdr_getpos(&xdrs);
    xdr_destroy(&xdrs);
    if (!ok) {
        zoerrno = ZOE_BAD_XDR;
        return FALSE;
    }
    memcpy(dest, buf, n);
    return TRUE;
}

bool_t xdr_packZORHeader(char *dest, ZORHeader *hdr)
{
    return packHeader(dest, hdr, xdr_ZORHeader);
}

bool_t xdr_packVOQHeader(char *dest, ZORHeader *hdr)
{
    return packHeader(dest, hdr, xdr_VOQHeader);
}

// ---- Length-prefixed elements ----------------------------------------------

// The element's length counts its own word. A reader refuses a length
// shorter than what the item consumed or one that leaves the stream, so
// the position only ever moves forward and stays in the buffer.
template <typename Item>
static bool_t codeElement(XDR *xdrs, Item item)
{
    if (xdrs->x_op == XDR_FREE)
        return item();
    // The positions of a memory stream without its operations.
    if (xdrMemDecoding_(xdrs))
        return xdrOnMemIn_(xdrs, [&](xdrMemIn_ &m) {
            return xdrElementIn_(m, [&] { return xdrCall_(m, [&](XDR *) { return item(); }); });
        });

    u_int start = xdr_getpos(xdrs);
    int len = 0;
    if (xdrs->x_op == XDR_ENCODE) {
        if (!xdr_setpos(xdrs, start + 4))
            return FALSE;
    } else if (!xdrInt_(xdrs, &len)) {
        return FALSE;
    }
    if (!item())
        return FALSE;
    u_int end = xdr_getpos(xdrs);
    if (xdrs->x_op == XDR_ENCODE) {
        if (end - start > INT_MAX)
            return FALSE;
        len = (int)(end - start);
        if (!xdr_setpos(xdrs, start) || !xdrInt_(xdrs, &len))
            return FALSE;
    } else if (len < 0 || (u_int)len < end - start || len % 4 != 0) {
        // An element spans whole words; any other length would leave the
        // stream off its word boundary.
        return FALSE;
    }
    return xdr_setpos(xdrs, start + (u_int)len);
}

bool_t xdr_arrayElement(XDR *xdrs, void *object, ZORHeader *hdr, zoXdrFunc codec)
{
    return codeElement(xdrs, [&] { return codec(xdrs, object, hdr); });
}

bool_t xdr_arrayElement(XDR *xdrs, void *object, ZORHeader *hdr, zoXdrFuncExt codec, void *extra)
{
    return codeElement(xdrs, [&] { return codec(xdrs, object, hdr, extra); });
}

// ---- Variable strings ------------------------------------------------------

bool_t xdr_var_string(XDR *xdrs, char **str)
{
    switch (xdrs->x_op) {
    case XDR_FREE:
        free(*str);
        *str = NULL;
        return TRUE;
    case XDR_ENCODE:
        if (*str == NULL)
            return FALSE;
        return xdr_string(xdrs, str, (u_int)strlen(*str) + 1);
    case XDR_DECODE:
        break;
    }

    *str = NULL;
    return xdr_var_stringInto_(xdrs, str, NULL);
}

static inline bool_t stringInto(XDR *xdrs, char **str, char *spare);

// Apart from the kept text's common case, which then saves and restores
// few registers.
// noinline: one of seven functions of the listing kept out of line (what
// that buys: cutForceRunMark_, zuk.jobconv.cpp).
__attribute__((noinline)) static bool_t stringKeptAnew(XDR *xdrs, char **str, char *spare)
{
    *str = NULL;
    return stringInto(xdrs, str, spare);
}

bool_t xdr_var_stringKept_(XDR *xdrs, char **str)
{
    if (xdrs->x_op != XDR_DECODE)
        return xdr_var_string(xdrs, str);
    // Most texts of a memory stream fit the buffer the member holds.
    char *buf = *str;
    if (xdrMemDecoding_(xdrs)) {
        xdrMemIn_ m = xdrMemIn(xdrs);
        if (xdrKeptTextFits_(m, buf)) {
            xdrMemSync_(m);
            return TRUE;
        }
    }
    return stringKeptAnew(xdrs, str, buf);
}

// A stream made on an aligned and one on an unaligned buffer: their
// operations tables are the ones xdrmem_create hands out.
static const void *memOpsOf(size_t offset)
{
    static uint32_t probe[2];
    XDR x;
    xdrmem_create(&x, (char *)probe + offset, 4, XDR_DECODE);
    const void *ops = x.x_ops;
    xdr_destroy(&x);
    return ops;
}
const void *xdrMemOps_[2] = {memOpsOf(0), memOpsOf(1)};

bool_t xdr_intRun_(XDR *xdrs, int *values, int n)
{
    if (n <= 0 || xdrs->x_op == XDR_FREE)
        return TRUE;
    int32_t *buf = xdr_inline(xdrs, (u_int)n * BYTES_PER_XDR_UNIT);
    if (buf != NULL) {
        for (int i = 0; i < n; i++) {
            if (xdrs->x_op == XDR_DECODE)
                values[i] = (int)xdrInlineGet_(buf, i);
            else
                xdrInlinePut_(buf, i, values[i]);
        }
        return TRUE;
    }
    for (int i = 0; i < n; i++)
        if (!xdrInt_(xdrs, &values[i]))
            return FALSE;
    return TRUE;
}

// The n bytes and their padding at the position of a memory stream being
// decoded, the stream moved past them; NULL for other streams (left as
// they were) and when the stream holds fewer (then moved to its end).
static const char *memBytesIn(XDR *xdrs, u_int n, bool *mem)
{
    const void *ops = xdrs->x_ops;
    *mem = xdrs->x_op == XDR_DECODE && ops != NULL && (ops == xdrMemOps_[0] || ops == xdrMemOps_[1]);
    u_int padded = (n + 3) & ~3u;
    if (!*mem || padded < n)
        return NULL;
    if (padded > xdrs->x_handy) {
        xdrs->x_handy = 0;
        return NULL;
    }
    const char *in = (const char *)xdrs->x_private;
    xdrs->x_handy -= padded;
    xdrs->x_private = (char *)xdrs->x_private + padded;
    return in;
}

// The decoders of variable strings share this body, taken into each
// (a call apiece per text is what the job listings spend most on).
static inline bool_t stringInto(XDR *xdrs, char **str, char *spare)
{
    // The length word, then the bytes padded to a word: an XDR string read
    // in one pass into the spare buffer when it is large enough, else into
    // one of its own size. Job replies decode the same members job after
    // job; keeping their buffers spares the allocator.
    u_int n;
    if (!xdrUInt_(xdrs, &n) || n > xdrBytesLeft_(xdrs)) {
        free(spare);
        return FALSE;
    }
    char *buf = spare;
    if (buf == NULL || malloc_usable_size(buf) < (size_t)n + 1) {
        free(spare);
        buf = (char *)malloc((size_t)n + 1);
        if (buf == NULL)
            return FALSE;
    }
    if (n > 0) {
        bool mem;
        const char *in = memBytesIn(xdrs, n, &mem);
        if (in != NULL) {
            copyShortRun_(buf, in, n);
        } else if (mem || !xdr_opaque(xdrs, buf, n)) {
            free(buf);
            return FALSE;
        }
    }
    buf[n] = '\0';
    *str = buf;
    return TRUE;
}

bool_t xdr_var_stringInto_(XDR *xdrs, char **str, char *spare)
{
    return stringInto(xdrs, str, spare);
}

bool_t xdr_fixed_stringIn_(XDR *xdrs, char *buf, u_int maxLen)
{
    // libtirpc's xdr_string into a buffer of maxLen + 1 bytes, the bytes
    // taken straight from a memory stream.
    if (buf == NULL)
        return FALSE;
    if (xdrMemDecoding_(xdrs))
        return xdrOnMemIn_(xdrs, [&](xdrMemIn_ &m) { return xdr_fixed_stringIn_(m, buf, maxLen); });
    u_int n;
    if (!xdr_u_int(xdrs, &n) || n > maxLen)
        return FALSE;
    buf[n] = '\0';
    return n == 0 || xdr_opaque(xdrs, buf, n);
}

bool_t xdr_var_string4CallVorn(XDR *xdrs, char **str, ZORHeader *)
{
    return xdr_var_string(xdrs, str);
}

bool_t xdr_var_errMsg(XDR *xdrs, char **str)
{
    if (xdrs->x_op == XDR_ENCODE && *str == NULL) {
        char empty[1] = "";
        char *p = empty;
        return xdr_string(xdrs, &p, 1);
    }
    return xdr_var_string(xdrs, str);
}

int getXdrStrlen(const char *str)
{
    if (str == NULL)
        return 4;
    return (int)((strlen(str) + 7) & ~(size_t)3);
}

// ---- Numbers, ports, addresses, limits -------------------------------------

bool_t xdrTimeOut_(XDR *xdrs, time_t *value)
{
    u_int word;

    if (xdrs->x_op == XDR_ENCODE) {
        if (*value > INT_MAX) {
            zo_syslog(LOG_INFO,
                      "%s: The time value is not valid. Changing to the maximum allowed value (%d).",
                      "xdr_time_t", INT_MAX);
            *value = INT_MAX;
        }
        word = (u_int)*value;
        return xdrUInt_(xdrs, &word);
    }
    if (xdrs->x_op == XDR_DECODE) {
        if (!xdrUInt_(xdrs, &word))
            return FALSE;
        *value = (time_t)word;
    }
    return TRUE;
}

bool_t xdr_time_t(XDR *xdrs, time_t *value)
{
    return xdrTime_(xdrs, value);
}

bool_t xdr_ulonglong(XDR *xdrs, uint64_t *value)
{
    if (xdrs == NULL || value == NULL)
        return FALSE;
    u_int low = (u_int)(*value & 0xffffffffu);
    u_int high = (u_int)(*value >> 32);
    if (!xdrUInt_(xdrs, &low) || !xdrUInt_(xdrs, &high))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        *value = ((uint64_t)high << 32) | low;
    return TRUE;
}

// Sent as a 64-bit quantity, high word first; received values saturate
// to 32 bits as every peer's field is 32 bits wide.
bool_t xdr_ZORlong(XDR *xdrs, long *value)
{
    int64_t v = *value;
    int high = (int)(v >> 32);
    u_int low = (u_int)((uint64_t)v & 0xffffffffu);

    if (!xdrInt_(xdrs, &high) || !xdrUInt_(xdrs, &low))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        v = (int64_t)(((uint64_t)(uint32_t)high << 32) | low);
        if (v > INT_MAX)
            v = INT_MAX;
        else if (v < INT_MIN)
            v = INT_MIN;
        *value = (long)v;
    }
    return TRUE;
}

// Ports and addresses keep the bytes in their stored (network) order.
static bool_t codeStoredBytes(XDR *xdrs, void *field, u_int size)
{
    char *p = (char *)field;
    u_int len = size;

    if (xdrs->x_op == XDR_FREE)
        return TRUE;
    if (xdrs->x_op == XDR_DECODE)
        memset(field, 0, size);
    return xdr_bytes(xdrs, &p, &len, size);
}

bool_t xdr_portno(XDR *xdrs, uint16_t *port)
{
    return codeStoredBytes(xdrs, port, sizeof *port);
}

bool_t xdr_address(XDR *xdrs, uint32_t *addr)
{
    return codeStoredBytes(xdrs, addr, sizeof *addr);
}

bool_t xdr_zorLimit(XDR *xdrs, struct zorLimit *limit)
{
    return xdrUInt_(xdrs, &limit->curLow) && xdrUInt_(xdrs, &limit->curHigh) &&
           xdrUInt_(xdrs, &limit->maxLow) && xdrUInt_(xdrs, &limit->maxHigh);
}

bool_t xdr_passwd(XDR *xdrs, char **buf, u_int *len)
{
    return xdr_bytes(xdrs, buf, len, ZO_PASSWD_LEN);
}

bool_t my_xdr_float(XDR *xdrs, float *value)
{
    return xdr_float(xdrs, value);
}

// ---- Client version and release --------------------------------------------

static int clientXdrVersion = ZO_XDR_VERSION_UNKNOWN;

int getClientXdrVersion(void)
{
    return clientXdrVersion;
}

int setClientXdrVersion(int version)
{
    int previous = clientXdrVersion;
    clientXdrVersion = version;
    return previous;
}

bool_t xdr_zorfree(zoXdrFunc codec, void *object, ZORHeader *hdr)
{
    XDR xdrs;

    xdrmem_create(&xdrs, NULL, 0, XDR_FREE);
    bool_t ok = codec(&xdrs, object, hdr);
    xdr_destroy(&xdrs);
    return ok;
}
