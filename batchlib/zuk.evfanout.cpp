// Fan-out information. On the wire a task binding is five ints and its CPU
// ids as opaque bytes, two per id, low byte first; counts decoded from a
// peer are bounded by the bytes left before anything is allocated. On the
// event line every number is followed by one blank and a string is its
// length, then (when not empty) the text in double quotes, unescaped; a
// count or a length that the rest of the line cannot hold fails the record.
#include "zuk.evfanout.h"
#include "lib.decimal.h"
#include "zuk.evfield.h"
#include "zuk.misc.h"
#include "zuk.xdrelem.h"
#include "lib.xdrvorn.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

// Moves job fan-out information between records, the XDR wire and event lines, and releases it.
// The wire codecs pass through xdr_generic with this one helper, refilled for each call. The line
// code uses the same field functions for both directions: fileHandleType picks the direction and
// line_pos is the cursor shared by all of them while reading. Because this state is global, one
// record has to be finished before the next is begun.
struct xdrGenericHelper helper911 = {27, 0, NULL, NULL};
// 0 reads from a text line and 1 writes to a FILE. It also decides what the void stream pointer of
// the _file_ functions points to, so it must be set before handleFanoutFileStream is called, as
// both entry functions do.
int fileHandleType;

// ---- Releases --------------------------------------------------------------
// The line reader releases what it had on a failure with these, so they
// free through evFree_, which leaves the pieces of the arena being read
// alone.

void _freeTaskAffSpec(struct taskAffSpec *spec)
{
    evFree_(spec->cpuIds);
    spec->cpuIds = NULL;
}

// Releases what the elements hold but not the array itself; freeUpTaskAffSpec does both.
void freeTaskAffSpec(int count, struct taskAffSpec *specs)
{
    for (int i = 0; specs != NULL && i < count; i++)
        _freeTaskAffSpec(&specs[i]);
}

void freeUpTaskAffSpec(int *count, struct taskAffSpec **specs)
{
    // The elements go before the array that holds their pointers. Count and pointer are cleared in
    // either case, so a second call finds nothing to release.
    if (*count > 0 && *specs != NULL) {
        freeTaskAffSpec(*count, *specs);
        evFree_(*specs);
    }
    *count = 0;
    *specs = NULL;
}

void freeUpKeyVal(int *count, struct keyVal **kvs)
{
    if (*count > 0 && *kvs != NULL) {
        for (int i = 0; i < *count; i++) {
            evFree_((*kvs)[i].key);
            evFree_((*kvs)[i].val);
        }
        evFree_(*kvs);
    }
    *count = 0;
    *kvs = NULL;
}

void freeFanoutHostSpec(int count, struct fanoutHostSpec *hosts)
{
    for (int i = 0; hosts != NULL && i < count; i++) {
        evFree_(hosts[i].hostName);
        hosts[i].hostName = NULL;
        freeUpTaskAffSpec(&hosts[i].numTaskAffSpec, &hosts[i].taskAffSpecs);
        freeUpKeyVal(&hosts[i].numKvs, &hosts[i].kvs);
    }
}

void freeUpFanoutHostSpec(int *count, struct fanoutHostSpec **hosts)
{
    if (*count > 0 && *hosts != NULL) {
        freeFanoutHostSpec(*count, *hosts);
        // The array itself goes through free, unlike what its elements hold, so it must be a heap
        // block of its own and not a piece of the arena being read.
        free(*hosts);
    }
    *count = 0;
    *hosts = NULL;
}

// The info struct stays with the caller. codeFanoutInfo also uses this on a record whose decoding
// stopped halfway.
void freeFanoutInfo(struct fanoutInfo *info)
{
    freeUpTaskAffSpec(&info->numTaskAffSpec, &info->taskAffSpecs);
    freeUpKeyVal(&info->numKvs, &info->kvs);
}

void freeFanoutInfoEntry(struct jobFanoutInfoLog *rec)
{
    // A record that never got its host block, or was released before, ends here.
    if (rec->hostSpec == NULL)
        return;
    freeFanoutHostSpec(1, rec->hostSpec);
    evFree_(rec->hostSpec);
    rec->hostSpec = NULL;
}

// ---- Codecs ----------------------------------------------------------------

bool_t xdr_generic(XDR *xdrs, void *record, ZORHeader *hdr, struct xdrGenericHelper *helper)
{
    if (xdrs == NULL || record == NULL || hdr == NULL || helper == NULL || helper->xdrFn == NULL)
        return FALSE;
    // Freeing is settled before the version is looked at and reads nothing from the stream.
    // Without a freeFn it succeeds and does nothing, as for a request, which holds no pointers.
    if (xdrs->x_op == XDR_FREE) {
        if (helper->freeFn != NULL)
            helper->freeFn(record);
        return TRUE;
    }
    // A peer below the minimum version is taken not to have sent the record: no bytes are
    // consumed, and the zero fill leaves its counts 0 and its pointers null. Encoding has no such
    // check.
    if (xdrs->x_op == XDR_DECODE && hdr->version < helper->minVersion) {
        memset(record, 0, (size_t)helper->recordSize);
        return TRUE;
    }
    // The helper must not be used after this call: codeFanoutInfo reaches xdr_taskAffSpec for its
    // elements, which refills the same helper911 with other values.
    return helper->xdrFn(xdrs, record, hdr);
}

bool_t xdr_jobId(XDR *xdrs, int64_t *jobId)
{
    if (jobId == NULL)
        return FALSE;
    int low, high;
    // Only encoding needs the halves beforehand; when decoding, xdr_int fills them.
    if (xdrs->x_op == XDR_ENCODE) {
        low = zuk_jobid_number(*jobId);
        high = zuk_jobid_index(*jobId);
    }
    if (!xdr_int(xdrs, &low) || !xdr_int(xdrs, &high))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE) {
        // The casts through uint32_t keep the sign of low from spreading by accident: low 5 and
        // high 2 give 2 * 4294967296 + 5 = 8589934597. A negative low sets the whole upper half on
        // purpose, so low -1 gives the id -1 whatever high is.
        uint64_t id = (uint64_t)(uint32_t)low | ((uint64_t)(uint32_t)high << 32);
        if (low < 0)
            id |= 0xffffffff00000000ULL;
        *jobId = (int64_t)id;
    }
    return TRUE;
}

static bool_t codeFanoutInfoReq(XDR *xdrs, void *record, ZORHeader *)
{
    return xdr_jobId(xdrs, &((struct fanoutInfoReq *)record)->jobId);
}

static size_t idBytes(int numCpus)
{
    // Two bytes per id, rounded up to the four byte unit of XDR: 3 ids are 6 bytes and take (6 +
    // 3) & ~3 = 8, while 4 ids take exactly 8.
    return ((size_t)numCpus * 2 + 3) & ~(size_t)3;
}

static bool_t codeTaskAffSpec(XDR *xdrs, void *record, ZORHeader *)
{
    struct taskAffSpec *t = (struct taskAffSpec *)record;
    // Cleared before the first read, so that a failure among the five ints leaves no stray pointer
    // for a later release.
    if (xdrs->x_op == XDR_DECODE)
        t->cpuIds = NULL;
    if (!xdr_int(xdrs, &t->memBindPolicy) || !xdr_int(xdrs, &t->numaId) ||
        !xdr_int(xdrs, &t->threadFactor1) || !xdr_int(xdrs, &t->threadFactor2) ||
        !xdr_int(xdrs, &t->numCpus))
        return FALSE;
    // No ids follow a count of 0 or below; a decoded record then has a null cpuIds.
    if (t->numCpus <= 0)
        return TRUE;
    size_t n = (size_t)t->numCpus * 2;
    // The padded size is compared, as the padding is consumed too: 3 ids need 8 bytes left, not 6.
    // Checking first keeps a huge count from a peer from causing a huge allocation.
    if (xdrs->x_op == XDR_DECODE && idBytes(t->numCpus) > xdrBytesLeft_(xdrs))
        return FALSE;
    unsigned char *bytes = (unsigned char *)malloc(n);
    if (bytes == NULL)
        return FALSE;
    if (xdrs->x_op == XDR_ENCODE) {
        // The five ints are already in the stream here, so the caller has to give up the whole
        // record and not just this element.
        if (t->cpuIds == NULL) {
            free(bytes);
            return FALSE;
        }
        for (int i = 0; i < t->numCpus; i++) {
            // The bytes are split by hand so that the wire form does not depend on the byte order
            // of the host: id 258 goes out as 2, then 1.
            bytes[2 * i] = (unsigned char)(t->cpuIds[i] & 0xff);
            bytes[2 * i + 1] = (unsigned char)(t->cpuIds[i] >> 8);
        }
        bool_t ok = xdr_opaque(xdrs, (char *)bytes, (u_int)n);
        free(bytes);
        return ok;
    }
    t->cpuIds = (unsigned short *)zuk_calloc((size_t)t->numCpus, sizeof(unsigned short),
                                             "_xdr_taskAffSpec");
    // When the bytes cannot be read, both blocks go, and _freeTaskAffSpec clears cpuIds so that a
    // release of the enclosing list does not free it again.
    if (!xdr_opaque(xdrs, (char *)bytes, (u_int)n)) {
        free(bytes);
        _freeTaskAffSpec(t);
        return FALSE;
    }
    for (int i = 0; i < t->numCpus; i++)
        t->cpuIds[i] = (unsigned short)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    free(bytes);
    return TRUE;
}

// Gives xdr_taskAffSpec the signature xdr_arrayElement asks for, so each binding passes through
// xdr_generic and its version check.
static bool_t taskElement(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_taskAffSpec(xdrs, (struct taskAffSpec *)record, hdr);
}

// A decoded count the bytes left cannot hold (each item takes minBytes at
// least) fails before anything is allocated.
static bool_t countFits(XDR *xdrs, int count, size_t minBytes)
{
    // The product is made in 64 bits and cannot wrap for an int count. A count of 0 or below
    // passes, because the callers allocate nothing for it.
    return count <= 0 || (uint64_t)count * minBytes <= xdrBytesLeft_(xdrs);
}

static bool_t codeFanoutInfo(XDR *xdrs, void *record, ZORHeader *hdr)
{
    static const char fn[] = "_xdr_fanoutInfo";
    struct fanoutInfo *f = (struct fanoutInfo *)record;
    bool_t decoding = xdrs->x_op == XDR_DECODE;
    // The loops and freeFanoutInfo test these pointers, so they have to be null until a list is
    // really there.
    if (decoding) {
        f->taskAffSpecs = NULL;
        f->kvs = NULL;
    }
    if (!xdr_int(xdrs, &f->numTaskAffSpec) || !xdr_int(xdrs, &f->value) ||
        !xdr_int(xdrs, &f->numKvs))
        return FALSE;
    // The lists share the bytes left, so their sum is checked as well as each alone: with 100
    // bytes left, 3 bindings (72) and 4 pairs (32) fit singly, but together they need 104 and
    // fail.
    if (decoding) {
        // A binding takes its length word and five ints, a pair two lengths.
        if (!countFits(xdrs, f->numTaskAffSpec, 24) || !countFits(xdrs, f->numKvs, 8) ||
            (uint64_t)(f->numTaskAffSpec > 0 ? f->numTaskAffSpec : 0) * 24 +
                    (uint64_t)(f->numKvs > 0 ? f->numKvs : 0) * 8 >
                xdrBytesLeft_(xdrs)) {
            f->numTaskAffSpec = f->numKvs = 0;
            return FALSE;
        }
        if (f->numTaskAffSpec > 0)
            f->taskAffSpecs = (struct taskAffSpec *)zuk_calloc(
                (size_t)f->numTaskAffSpec, sizeof(struct taskAffSpec), fn);
        if (f->numKvs > 0)
            f->kvs = (struct keyVal *)zuk_calloc((size_t)f->numKvs, sizeof(struct keyVal), fn);
    }
    bool_t ok = TRUE;
    for (int i = 0; ok && f->taskAffSpecs != NULL && i < f->numTaskAffSpec; i++)
        if (!(ok = xdr_arrayElement(xdrs, &f->taskAffSpecs[i], hdr, taskElement)))
            zo_syslog(LOG_ERR, "%s: %s(%s) failed.", fn, "xdr_arrayElement", "taskAffSpec");
    for (int i = 0; ok && f->kvs != NULL && i < f->numKvs; i++)
        if (!(ok = xdr_keyVal(xdrs, &f->kvs[i], hdr)))
            zo_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_keyVal");
    // Only a decode releases, because only then were the lists made here; after a failed encode
    // the lists still belong to the caller.
    if (!ok && decoding)
        freeFanoutInfo(f);
    return ok;
}

// Has the void pointer form that freeFn needs, since calling _freeTaskAffSpec through a cast
// function pointer would be undefined.
static void releaseTaskAffSpec(void *record)
{
    _freeTaskAffSpec((struct taskAffSpec *)record);
}

static void releaseFanoutInfo(void *record)
{
    freeFanoutInfo((struct fanoutInfo *)record);
}

static bool_t throughHelper(XDR *xdrs, void *record, ZORHeader *hdr, int size,
                            void (*freeFn)(void *), zoXdrFunc codec)
{
    // Everything but minVersion is set anew on each call, so that one field is the version limit
    // for all three codecs.
    helper911.recordSize = size;
    helper911.freeFn = freeFn;
    helper911.xdrFn = codec;
    return xdr_generic(xdrs, record, hdr, &helper911);
}

bool_t xdr_fanoutInfoReq(XDR *xdrs, struct fanoutInfoReq *req, ZORHeader *hdr)
{
    return throughHelper(xdrs, req, hdr, sizeof(*req), NULL, codeFanoutInfoReq);
}

bool_t xdr_fanoutInfo(XDR *xdrs, struct fanoutInfo *info, ZORHeader *hdr)
{
    return throughHelper(xdrs, info, hdr, sizeof(*info), releaseFanoutInfo, codeFanoutInfo);
}

bool_t xdr_taskAffSpec(XDR *xdrs, struct taskAffSpec *spec, ZORHeader *hdr)
{
    return throughHelper(xdrs, spec, hdr, sizeof(*spec), releaseTaskAffSpec, codeTaskAffSpec);
}

// ---- Size estimates --------------------------------------------------------

static int round4(long long n)
{
    // The sum arrives as a long long and is capped at INT_MAX, so very long lists do not wrap to a
    // negative size. 21 becomes 24, and 24 stays 24.
    n = (n + 3) & ~3LL;
    return n > INT_MAX ? INT_MAX : (int)n;
}

int xdrsize_fanoutInfoReq(const struct fanoutInfoReq *req)
{
    // A job id travels as two ints of four bytes.
    return req == NULL ? 0 : 8;
}

int xdrsize_taskAffSpec(const struct taskAffSpec *spec)
{
    if (spec == NULL)
        return 0;
    // Five ints make 20 bytes and the ids come padded: 3 CPUs give 20 + 8 = 28. A negative count
    // adds nothing, as the codec sends no ids for it.
    return round4(20 + (long long)idBytes(spec->numCpus > 0 ? spec->numCpus : 0));
}

static long long listsSize(int numSpecs, const struct taskAffSpec *specs, int numKvs,
                           const struct keyVal *kvs)
{
    long long n = 0;
    // The 4 is the length word before each binding, the same one codeFanoutInfo counts in its
    // minimum of 24.
    for (int i = 0; specs != NULL && i < numSpecs; i++)
        n += xdrsize_taskAffSpec(&specs[i]) + 4;
    for (int i = 0; kvs != NULL && i < numKvs; i++)
        n += xdrsize_keyVal(&kvs[i]);
    return n;
}

int xdrsize_fanoutInfo(const struct fanoutInfo *info)
{
    if (info == NULL)
        return 0;
    // 12 bytes for the two counts and value.
    return round4(12 + listsSize(info->numTaskAffSpec, info->taskAffSpecs, info->numKvs, info->kvs));
}

int xdrsize_fanoutHostSpec(const struct fanoutHostSpec *host)
{
    if (host == NULL)
        return 0;
    // 8 bytes for the two counts, as a host has no value of its own. The name length is widened
    // first, so the sum is made in long long.
    return round4((long long)getXdrStrlen(host->hostName) + 8 +
                  listsSize(host->numTaskAffSpec, host->taskAffSpecs, host->numKvs, host->kvs));
}

// ---- Text form -------------------------------------------------------------

// A zero-filled block of the record being read (never of no bytes); when
// memory runs out the failure is logged for the caller and the field fails.
static void *lineBlock(size_t count, size_t size, const char *caller)
{
    void *p = evCalloc_(count > 0 ? count : 1, size > 0 ? size : 1);
    if (p == NULL)
        zo_syslog(LOG_ERR, "%s: %s() failed.", caller, "calloc");
    return p;
}

// The reading cursor into the line and the last number read.
static int line_pos;
static long last_long;

// Reading, only a line with nothing but white space left fails: a field
// that does not start with a number leaves the value and the cursor as
// they were, so that each caller's default stands.
static int _file_data(void *stream, const char *fmt, long *value)
{
    // When writing, fmt supplies the blank after the number. When reading, fmt is not used: the
    // white space and the digits are taken by hand below.
    if (fileHandleType == 1) {
        if (fprintf((FILE *)stream, fmt, *value) >= 0)
            return 1;
        zo_syslog(LOG_ERR, "%s: %s() failed.", "_file_data", "fprintf");
        return 0;
    }
    const char *s = (const char *)stream + line_pos;
    const char *p = s;
    while (isspace((unsigned char)*p))
        p++;
    if (*p == '\0') {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "_file_data", "sscanf");
        return 0;
    }
    // A sign counts only with a digit after it: -7 is read as a number, while -x leaves value and
    // cursor alone.
    const char *d = p + (*p == '+' || *p == '-');
    if (*d < '0' || *d > '9')
        return 1;
    const char *end = p;
    long long v = 0;
    takeWhole_(&end, &v);
    // The white space after the number is taken as well, which leaves the cursor on the next
    // field. _file_string depends on this, since it steps over exactly one character as the
    // opening quote.
    while (isspace((unsigned char)*end))
        end++;
    line_pos += (int)(end - s);
    *value = last_long = v;
    return 1;
}

static int _file_long(void *stream, long *value)
{
    return _file_data(stream, "%ld ", value);
}

static int _file_int_ushort(void *stream, int *i, unsigned short *u)
{
    // A field that holds no number reads as 0.
    long v = fileHandleType == 0 ? 0 : i != NULL ? *i : (u != NULL ? *u : 0);
    if (!_file_long(stream, &v))
        return 0;
    if (fileHandleType == 0) {
        // The callers pass one target and leave the other null. An int is clamped to its range,
        // while an unsigned short keeps the low 16 bits: 65537 reads as 1.
        if (i != NULL)
            *i = evClampInt_(v);
        else
            *u = (unsigned short)((unsigned long)v & 0xffff);
    }
    return 1;
}

static int _file_int(void *stream, int *value)
{
    return _file_int_ushort(stream, value, NULL);
}

static int _file_ushort(void *stream, unsigned short *value)
{
    return _file_int_ushort(stream, NULL, value);
}

// Unlike the other numbers, a time that is not on the line keeps the
// record's value.
static int _file_time_t(void *stream, int *value)
{
    long v = *value;
    if (!_file_long(stream, &v))
        return 0;
    if (fileHandleType == 0)
        *value = evClampInt_(v);
    return 1;
}

static int _file_space(void *stream)
{
    // Reading needs no step of its own here, because _file_data skips leading white space.
    return fileHandleType == 1 ? fputc(' ', (FILE *)stream) != EOF : 1;
}

static int _file_jobid(void *stream, int64_t *jobId)
{
    int low = zuk_jobid_number(*jobId);
    int high = zuk_jobid_index(*jobId);
    if (!_file_int(stream, &low) || !_file_int(stream, &high))
        return 0;
    if (fileHandleType == 0) {
        // Joined by the same rule as in xdr_jobId, so a job id is the same from the wire and from
        // a line: 7 and 1 give 4294967296 + 7 = 4294967303.
        uint64_t id = (uint64_t)(uint32_t)low | ((uint64_t)(uint32_t)high << 32);
        if (low < 0)
            id |= 0xffffffff00000000ULL;
        *jobId = (int64_t)id;
    }
    return 1;
}

// Characters left on the line being read.
static size_t left(void *stream, size_t atMost)
{
    // strnlen stops at atMost, so a check for a short field does not walk the rest of a long line.
    return strnlen((const char *)stream + line_pos, atMost);
}

static int _file_string(void *stream, char **text)
{
    if (fileHandleType == 1) {
        if (*text == NULL)
            return 0;
        // A line feed would end the record inside the text: it is dropped,
        // as every writer of event lines drops it.
        std::string kept = *text;
        kept.erase(std::remove(kept.begin(), kept.end(), '\n'), kept.end());
        // The length is counted after the line feeds are gone, because the reader copies exactly
        // that many characters. Text of a, line feed, b is written with length 2. Quotes inside
        // need no escape, as the length tells where the text ends.
        long len = (long)kept.size();
        if (!_file_long(stream, &len))
            return 0;
        return len == 0 || fprintf((FILE *)stream, "\"%s\" ", kept.c_str()) >= 0;
    }
    long len = 0;
    if (!_file_long(stream, &len))
        return 0;
    // A length below 0, or text the line does not hold after its opening
    // quote, fails.
    if (len < 0 || (len > 0 && left(stream, (size_t)len + 1) < (size_t)len + 1))
        return 0;
    // The extra byte stays 0 from the fill and ends the string. A length of 0 therefore gives an
    // empty string, not a null pointer.
    char *buf = (char *)lineBlock((size_t)len + 1, 1, "_file_string");
    if (buf == NULL)
        return 0;
    if (len > 0) {
        // The cursor is on the opening quote, so the text starts one further. For a length of 5
        // the cursor then moves 8: the text, two quotes and the blank. At the end of the line it
        // moves less and stops on the terminator.
        memcpy(buf, (const char *)stream + line_pos + 1, (size_t)len);
        // Both quotes and the blank, as far as the line goes.
        line_pos += (int)left(stream, (size_t)len + 3);
    }
    *text = buf;
    return 1;
}

// A count read from the line: one the rest of the line cannot hold (each
// item takes two characters at least) fails before anything is had.
static int countOnLine(void *stream, int count)
{
    return fileHandleType == 1 || count <= 0 || left(stream, (size_t)count * 2) >= (size_t)count * 2;
}

static int _file_taskaffspec(void *stream, struct taskAffSpec *t)
{
    if (!_file_int(stream, &t->memBindPolicy) || !_file_int(stream, &t->numaId) ||
        !_file_int(stream, &t->threadFactor1) || !_file_int(stream, &t->threadFactor2))
        return 0;
    if (fileHandleType == 1) {
        // The same n is written and used by the loop, so the line carries as many ids as it
        // announces.
        int n = evListCount_(t->numCpus, t->cpuIds);
        int ok = _file_int(stream, &n) && n >= 0;
        for (int i = 0; ok && i < n; i++)
            ok = _file_ushort(stream, &t->cpuIds[i]);
        return ok;
    }
    // Cleared before the count is read, so a record that fails there has no stray pointer to
    // release.
    t->cpuIds = NULL;
    if (!_file_int(stream, &t->numCpus) || t->numCpus < 0)
        return 0;
    if (t->numCpus == 0)
        return 1;
    // From here on each failure sets the count back to 0 along with the null array, so the two
    // stay in step.
    if (!countOnLine(stream, t->numCpus)) {
        t->numCpus = 0;
        return 0;
    }
    t->cpuIds = (unsigned short *)lineBlock((size_t)t->numCpus, sizeof(unsigned short),
                                            "_file_taskaffspec");
    if (t->cpuIds == NULL) {
        t->numCpus = 0;
        return 0;
    }
    for (int i = 0; i < t->numCpus; i++)
        if (!_file_ushort(stream, &t->cpuIds[i])) {
            // The release of the whole host later passes over this binding again; the pointer
            // cleared here keeps the ids from being freed twice.
            _freeTaskAffSpec(t);
            t->numCpus = 0;
            return 0;
        }
    return 1;
}

static int _file_kvs(void *stream, int *count, struct keyVal **kvs)
{
    if (fileHandleType == 1) {
        int n = evListCount_(*count, *kvs);
        if (!_file_int(stream, &n) || n < 0)
            return 0;
        for (int i = 0; i < n; i++)
            if (!_file_string(stream, &(*kvs)[i].key) || !_file_string(stream, &(*kvs)[i].val))
                return 0;
        return 1;
    }
    *kvs = NULL;
    if (!_file_int(stream, count) || *count < 0)
        return 0;
    if (*count == 0)
        return 1;
    // A pair is two strings, yet the check asks for only two characters per pair, so it is a lower
    // bound: the strings themselves are checked again as they are read.
    if (!countOnLine(stream, *count)) {
        *count = 0;
        return 0;
    }
    *kvs = (struct keyVal *)lineBlock((size_t)*count, sizeof(struct keyVal), "_file_kvs");
    if (*kvs == NULL) {
        *count = 0;
        return 0;
    }
    for (int i = 0; i < *count; i++) {
        struct keyVal *kv = &(*kvs)[i];
        if (!_file_string(stream, &kv->key) || !_file_string(stream, &kv->val)) {
            // Only the key of the failing pair can be set, as _file_string stores its result last.
            // The array, its count and the earlier pairs are kept for _file_fanoutHostSpec, which
            // releases them with the host.
            evFree_(kv->key);
            kv->key = NULL;
            return 0;
        }
    }
    return 1;
}

static int _file_fanoutHostSpec(void *stream, struct fanoutHostSpec *h)
{
    int ok = _file_string(stream, &h->hostName);
    if (ok && fileHandleType == 1) {
        int n = evListCount_(h->numTaskAffSpec, h->taskAffSpecs);
        ok = _file_int(stream, &n) && n >= 0;
        for (int i = 0; ok && i < n; i++)
            ok = _file_taskaffspec(stream, &h->taskAffSpecs[i]);
        // Writing returns before the release at the end, so a failed write leaves the caller's
        // host intact.
        return ok && _file_kvs(stream, &h->numKvs, &h->kvs);
    }
    // ok takes the result of the read itself, and a negative count clears it; every later step
    // then falls through to the release.
    if (ok && (ok = _file_int(stream, &h->numTaskAffSpec)) && h->numTaskAffSpec < 0)
        ok = 0;
    if (ok && h->numTaskAffSpec > 0) {
        if (!(ok = countOnLine(stream, h->numTaskAffSpec))) {
            h->numTaskAffSpec = 0;
        } else {
            h->taskAffSpecs = (struct taskAffSpec *)lineBlock(
                (size_t)h->numTaskAffSpec, sizeof(struct taskAffSpec), "_file_fanoutHostSpec");
            if (h->taskAffSpecs == NULL) {
                h->numTaskAffSpec = 0;
                ok = 0;
            }
            // A binding that fails stops the loop. Those after it are still zero from lineBlock,
            // so the release can run over the full count.
            for (int i = 0; ok && i < h->numTaskAffSpec; i++)
                ok = _file_taskaffspec(stream, &h->taskAffSpecs[i]);
        }
    }
    ok = ok && _file_kvs(stream, &h->numKvs, &h->kvs);
    // One release serves all failures above. It relies on the host block being zero-filled when
    // the read began: lists not reached have count 0 and a null pointer.
    if (!ok)
        freeFanoutHostSpec(1, h);
    return ok;
}

int handleFanoutFileStream(void *stream, struct jobFanoutInfoLog *rec)
{
    if (stream == NULL || rec == NULL)
        return -1;
    const char *how = fileHandleType == 1 ? "writing" : "reading";
    if (fileHandleType == 0) {
        // The old hostSpec is replaced without being released, so a record to be read into must
        // not own one any more.
        rec->hostSpec = (struct fanoutHostSpec *)lineBlock(1, sizeof(struct fanoutHostSpec),
                                                            "handleFanoutFileStream");
        // The cursor still stands where the previous record left it, so each line has to start it
        // again.
        line_pos = 0;
    }
    // The chain gives the field order of the line and stops at the first failure; when writing,
    // the fields already put stay in the stream. hostSpec is tested before it is used, which
    // catches both a block that could not be had and a record to be written without a host.
    int ok = _file_space(stream) && _file_jobid(stream, &rec->jobId) &&
             _file_time_t(stream, &rec->timeStamp) && _file_int(stream, &rec->value1) &&
             _file_int(stream, &rec->value2) && _file_int(stream, &rec->value3) &&
             rec->hostSpec != NULL && _file_fanoutHostSpec(stream, rec->hostSpec) &&
             (fileHandleType == 0 || fputc('\n', (FILE *)stream) != EOF);
    if (ok)
        return 0;
    // Only a read made its own host block; when writing, it is the caller's.
    if (fileHandleType == 0)
        freeFanoutInfoEntry(rec);
    zo_syslog(LOG_ERR, "%s: Error occurred when %s file", "handleFanoutFileStream", how);
    return -1;
}

int _readJobFanoutInfoLog(char *line, struct jobFanoutInfoLog *rec)
{
    // Set on every call, since an earlier write may have left 1, and the line would then be used
    // as a FILE.
    fileHandleType = 0;
    return handleFanoutFileStream(line, rec) < 0 ? ZUKE_SYS_CALL : 0;
}

int _writeJobFanoutInfoLog(FILE *fp, struct jobFanoutInfoLog *rec)
{
    fileHandleType = 1;
    // The -1 for any failure, a null argument included, becomes ZUKE_SYS_CALL; the cause is told
    // only in the log.
    return handleFanoutFileStream(fp, rec) < 0 ? ZUKE_SYS_CALL : 0;
}

int _writeJobFanoutInfoLog(evOut_ *out, struct jobFanoutInfoLog *rec)
{
    // The text code can write only to a FILE, so here the buffer form is made from the stream form
    // and not the other way round. The lambda captures nothing; the record reaches it through r.
    return evOutFromStream_(out, [](FILE *fp, void *r) {
        return _writeJobFanoutInfoLog(fp, (struct jobFanoutInfoLog *)r);
    }, rec);
}
