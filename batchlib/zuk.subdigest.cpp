// The integrity digest of a submission request: MD5 over the request's text
// fields, the authentication block, the submission time and a 16-byte seed
// shared with the master, packed with the time into the request's extsched
// for the time of the encoding.
#include "zuk.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib.initenv.h"
#include "zuk.init.h"
#include "zuk.master.h"
#include "lib.misc.h"
#include "zuk.util.h"

#define DIGEST_SEED_LEN 16
#define DIGEST_TEXT_LEN 32
#define TRIVAK_KIND_DATA_FIRST 2
#define TRIVAK_KIND_DATA_LAST 3
#define SEED_NAME "ZUK_COMM_INTEGRITY_SEED"

// The seed the master uses unless the site sets its own.
static const char defaultSeedHex[] = "7a6f722d7375626d69742d7365656421";

// The text fields of the request in digest order.
#define SUBREQ_DIGEST_FIELDS(r)                                                                            \
    r->jobName, r->queue, r->resReq, r->hostSpec, r->dependCond, r->timeEvent, r->subHomeDir, r->inFile, \
        r->outFile, r->errFile, r->command, r->inFileSpool, r->commandSpool, r->chkpntDir, r->jobFile,     \
        r->fromHost, r->cwd, r->preExecCmd, r->mailUser, r->projectName, r->loginShell, r->schedHostType,  \
        r->userGroup, r->exceptList, r->rsvId, r->warningAction, r->jobGroup, r->sla, r->licenseProject

static void noDigestMemory(const char *label, size_t size)
{
    zukerrno = ZUKE_NO_MEM;
    if (logclass & LC_EXEC)
        zo_syslog(LOG_DEBUG, "%s: buf malloc (%d) failed: %m", label, (int)size);
}

// A text block of size bytes; one spare byte keeps an empty text from
// asking for a zero-sized block.
static char *textBlock(size_t size, const char *label)
{
    char *buf = (char *)malloc(size + 1);
    if (buf == NULL)
        noDigestMemory(label, size);
    return buf;
}

int md5SubmitReqSize(const struct submitReq *req)
{
    const char *fields[] = {SUBREQ_DIGEST_FIELDS(req)};
    size_t size = 0;
    for (const char *f : fields)
        size += textLen_(f);
    for (int i = 0; i < req->numAskedHosts; i++)
        size += textLen_(req->askedHosts[i]);
    return (int)size;
}

int md5SubmitReqData(const struct submitReq *req, struct zukByteBuf *out)
{
    size_t size = (size_t)md5SubmitReqSize(req);
    char *buf = textBlock(size, "md5StrSubmitReq");
    if (buf == NULL)
        return -1;
    const char *fields[] = {SUBREQ_DIGEST_FIELDS(req)};
    size_t used = 0;
    for (const char *f : fields) {
        size_t n = textLen_(f);
        memcpy(buf + used, f != NULL ? f : "", n);
        used += n;
    }
    for (int i = 0; i < req->numAskedHosts; i++) {
        size_t n = textLen_(req->askedHosts[i]);
        memcpy(buf + used, req->askedHosts[i] != NULL ? req->askedHosts[i] : "", n);
        used += n;
    }
    out->len = (int)used;
    out->data = buf;
    return 0;
}

static int hasCredentialBytes(const struct zorAuth *auth)
{
    return auth->kind >= TRIVAK_KIND_DATA_FIRST && auth->kind <= TRIVAK_KIND_DATA_LAST;
}

static int credentialLen(const struct zorAuth *auth)
{
    int len = auth->k.trivak.len;
    return len > 0 && auth->k.trivak.data != NULL ? len : 0;
}

// The authentication text, or its length when buf is NULL.
static size_t authText(const struct zorAuth *auth, char *buf)
{
    char num[3][16];
    snprintf(num[0], sizeof(num[0]), "%d", auth->uid);
    snprintf(num[1], sizeof(num[1]), "%d", auth->gid);
    if (hasCredentialBytes(auth))
        snprintf(num[2], sizeof(num[2]), "%d", auth->k.trivak.len);
    else
        snprintf(num[2], sizeof(num[2]), "%d", auth->k.authValue);
    size_t nameLen = strnlen(auth->userName, sizeof(auth->userName));
    size_t credLen = hasCredentialBytes(auth) ? (size_t)credentialLen(auth) : 0;
    const char *parts[] = {num[0], num[1], auth->userName, num[2], auth->k.trivak.data};
    size_t lens[] = {strlen(num[0]), strlen(num[1]), nameLen, strlen(num[2]), credLen};
    size_t used = 0;
    for (size_t i = 0; i < sizeof(lens) / sizeof(lens[0]); i++) {
        if (buf != NULL && lens[i] > 0)
            memcpy(buf + used, parts[i], lens[i]);
        used += lens[i];
    }
    return used;
}

int md5zorAuthSize(const struct zorAuth *auth)
{
    return auth != NULL ? (int)authText(auth, NULL) : 0;
}

int md5zorAuthData(const struct zorAuth *auth, struct zukByteBuf *out)
{
    size_t size = (size_t)md5zorAuthSize(auth);
    char *buf = textBlock(size, "md5sfAuthData");
    if (buf == NULL)
        return -1;
    if (auth != NULL)
        authText(auth, buf);
    out->len = (int)size;
    out->data = buf;
    return 0;
}

// The site's seed is no batch parameter: it has a table of its own, read
// from zor.conf and the environment when the library starts.
static struct config_param seedParams[] = {{SEED_NAME, NULL}, {NULL, NULL}};

int readDigestSeed_(void)
{
    free(seedParams[0].paramValue);
    seedParams[0].paramValue = NULL;
    // The file was read just before for the batch parameters: a failure
    // here leaves the row to the environment and the default.
    zo_readconfenv(seedParams, NULL);
    if (doEnvParams_(seedParams) < 0) {
        zukerrno = ZUKE_NO_MEM;
        return -1;
    }
    return 0;
}

// The seed from ZUK_COMM_INTEGRITY_SEED (32 hexadecimal digits) or the
// built-in one. The value is a shared key: it is never logged.
static int buildSeed(unsigned char seed[DIGEST_SEED_LEN])
{
    const char *hex = seedParams[0].paramValue;
    if (hex == NULL || *hex == '\0')
        hex = defaultSeedHex;
    int ok = strlen(hex) == 2 * DIGEST_SEED_LEN;
    for (int i = 0; ok && i < DIGEST_SEED_LEN; i++) {
        int hi = hexDigitValue_((unsigned char)hex[2 * i]);
        int lo = hexDigitValue_((unsigned char)hex[2 * i + 1]);
        ok = hi >= 0 && lo >= 0;
        if (ok)
            seed[i] = (unsigned char)(hi << 4 | lo);
    }
    if (!ok) {
        zo_syslog(LOG_ERR, "%s: %s is not %d hexadecimal digits", "genDigest", SEED_NAME, 2 * DIGEST_SEED_LEN);
        zukerrno = ZUKE_BAD_ARG;
        return -1;
    }
    return 0;
}

int genDigest(const struct zukByteBuf *reqText, const struct zorAuth *auth, int submitTime, char digest[33])
{
    struct zukByteBuf authBuf;
    if (md5zorAuthData(auth, &authBuf) < 0)
        return -1;
    char timeText[16];
    snprintf(timeText, sizeof(timeText), "%d", submitTime);
    unsigned char seed[DIGEST_SEED_LEN];
    if (buildSeed(seed) < 0) {
        free(authBuf.data);
        return -1;
    }
    size_t reqLen = reqText->len > 0 ? (size_t)reqText->len : 0;
    size_t timeLen = strlen(timeText);
    size_t size = reqLen + (size_t)authBuf.len + timeLen + DIGEST_SEED_LEN;
    unsigned char *block = (unsigned char *)malloc(size);
    if (block == NULL) {
        noDigestMemory("genDigest", size);
        free(authBuf.data);
        return -1;
    }
    size_t used = 0;
    if (reqLen > 0)
        memcpy(block, reqText->data, reqLen);
    used += reqLen;
    memcpy(block + used, authBuf.data, (size_t)authBuf.len);
    used += (size_t)authBuf.len;
    memcpy(block + used, timeText, timeLen);
    used += timeLen;
    memcpy(block + used, seed, DIGEST_SEED_LEN);

    unsigned char md[16];
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, block, size);
    MD5Final(md, &ctx);
    digestH2S(md, sizeof(md), digest);

    memset(seed, 0, sizeof(seed));
    memset(block + size - DIGEST_SEED_LEN, 0, DIGEST_SEED_LEN);
    free(authBuf.data);
    free(block);
    return 0;
}

char *getNewExtsched(const char *prev, const char *digest, int submitTime)
{
    if (prev == NULL)
        prev = "";
    char timeText[16];
    snprintf(timeText, sizeof(timeText), "%d", submitTime);
    int len = snprintf(NULL, 0, "%zu|%s|%d|%s|%zu|%s", strlen(prev), prev, DIGEST_TEXT_LEN, digest,
                       strlen(timeText), timeText);
    char *text = (char *)malloc((size_t)len + 1);
    if (text == NULL) {
        noDigestMemory("getNewExtsched", (size_t)len + 1);
        return NULL;
    }
    snprintf(text, (size_t)len + 1, "%zu|%s|%d|%s|%zu|%s", strlen(prev), prev, DIGEST_TEXT_LEN, digest,
             strlen(timeText), timeText);
    return text;
}

int appDigToSubmitReqExt(struct submitReq *req, const struct zorAuth *auth, char **prevExtsched)
{
    *prevExtsched = req->extsched;
    struct zukByteBuf text;
    if (md5SubmitReqData(req, &text) < 0)
        return -1;
    char digest[DIGEST_TEXT_LEN + 1];
    int submitTime = (int)req->subTime;
    int rc = genDigest(&text, auth, submitTime, digest);
    free(text.data);
    if (rc < 0)
        return -1;
    char *next = getNewExtsched(req->extsched, digest, submitTime);
    if (next == NULL)
        return -1;
    req->extsched = next;
    return 0;
}
