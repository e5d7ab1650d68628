// Internal helpers of the base library: wildcard name matching, block
// tests, argument splitting and joining, small file operations, the host
// value and boot time, the audit stubs of features this build lacks, and
// the reversible password ciphers (DES and AES-128 texts of printable form).
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "zo.h"
#include "lib.misc.h"
#include "misc.h"
#include "aes.h"
#include "des.h"
#include "lib.initenv.h"

int matchName(const char *pattern, const char *name)
{
    if (pattern == NULL || name == NULL)
        return 0;
    size_t i = 0;
    for (; pattern[i] != '\0' && pattern[i] != '['; i++) {
        if (pattern[i] == '*')
            return 1;
        if (name[i] == '\0' || name[i] == '[')
            return 0;
        if (pattern[i] != name[i])
            return 0;
    }
    return name[i] == '\0' || name[i] == '[' || name[i] == '/';
}

int matchNameEx(const char *pattern, const char *name)
{
    while (*pattern != '\0' && *name != '\0') {
        if (*pattern == '*') {
            while (*pattern == '*')
                pattern++;
            if (*pattern == '\0')
                return 1;
            for (; *name != '\0'; name++)
                if (matchNameEx(pattern, name))
                    return 1;
            return 0;
        }
        if (*pattern++ != *name++)
            return 0;
    }
    if (*name == '\0') {
        while (*pattern == '*')
            pattern++;
        return *pattern == '\0';
    }
    return 0;
}

int matchNameExWrap(const char *pattern, const char *name)
{
    if (pattern == NULL || name == NULL)
        return 0;
    std::string p(pattern, strcspn(pattern, "["));
    std::string n(name, strcspn(name, "["));
    if (p.empty() || n.empty())
        return 0;
    return matchNameEx(p.c_str(), n.c_str());
}

int nBlockExist(int count, int total, int block)
{
    if (count < 0 || total < 1 || block < 1)
        return 0;
    if (block == 1)
        return 1;
    return count <= (total / block) * block;
}

int matchNBlock2(int count, int total, int n, int *pairs)
{
    if (count < 0 || total < 1 || n < 1 || pairs == NULL)
        return 0;
    for (int i = 0; i < n; i++)
        if (nBlockExist(count, total, pairs[2 * i + 1]))
            return 1;
    return 0;
}

int readPassword(char *buffer)
{
    struct termios saved, quiet;
    int rc = 0;

    int haveAttrs = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!haveAttrs) {
        rc = -1;
    } else {
        quiet = saved;
        quiet.c_lflag &= ~(tcflag_t)(ECHO | ECHONL);
        if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) < 0)
            rc = -1;
    }
    // At end of input the buffer keeps what it held.
    if (scanf("%256s", buffer) != 1)
        clearerr(stdin);
    if (haveAttrs && tcsetattr(STDIN_FILENO, TCSANOW, &saved) < 0)
        rc = -1;
    return rc;
}

#define ARGS_INITIAL_SLOTS 10

char **parseCommandArgs(char *firstArg, char *line)
{
    size_t cap = ARGS_INITIAL_SLOTS, n = 0;
    char **argv = (char **)calloc(cap, sizeof(char *));
    if (argv == NULL)
        return NULL;
    // One slot always stays free for the closing NULL.
    auto push = [&](char *arg) -> bool {
        if (n + 1 >= cap) {
            char **grown = (char **)realloc(argv, 2 * cap * sizeof(char *));
            if (grown == NULL)
                return false;
            argv = grown;
            cap *= 2;
        }
        argv[n++] = arg;
        return true;
    };

    if (firstArg != NULL && !push(firstArg)) {
        free(argv);
        return NULL;
    }
    const char *p = line;
    if (line != NULL)
        while (*p == ' ' || *p == '\t')
            p++;
    if (line == NULL || *p == '\0') {
        argv[n] = NULL;
        return argv;
    }

    char *dst = line;
    if (!push(dst)) {
        free(argv);
        return NULL;
    }
    char quote = '\0';
    while (*p != '\0') {
        char c = *p++;
        if ((c == ' ' || c == '\t') && quote == '\0') {
            *dst++ = '\0';
            while (*p == ' ' || *p == '\t')
                p++;
            if (!push(dst)) {
                free(argv);
                return NULL;
            }
        } else if ((c == '"' || c == '\'') && quote == '\0') {
            quote = c;
        } else if (c == quote && quote != '\0') {
            quote = '\0';
        } else if (c == '\\' && quote != '\'') {
            // A backslash that ends the line is dropped.
            if (*p != '\0')
                *dst++ = *p++;
        } else {
            *dst++ = c;
        }
    }
    *dst = '\0';
    argv[n] = NULL;
    return argv;
}

char *trimCharInStr(const char *text, const char *set)
{
    if (text == NULL)
        return NULL;
    std::string out;
    for (const char *p = text; *p; p++)
        if (set == NULL || strchr(set, *p) == NULL)
            out += *p;
    if (out.empty())
        return NULL;
    return putstr_(out.c_str());
}

int FCLOSEUP(FILE **fp)
{
    if (fp == NULL || *fp == NULL) {
        zoerrno = ZOE_FILE_CLOSE;
        return 0;
    }
    int rc = fclose(*fp);
    *fp = NULL;
    if (rc < 0)
        zoerrno = ZOE_FILE_SYS;
    return rc;
}

void getExeFileName(void *)
{
}

char *argvmsg_(int argc, char **argv)
{
    static char msg[128];
    size_t len = 0;

    msg[0] = '\0';
    // A NULL entry ends the line early.
    for (int i = 0; i < argc && argv != NULL && argv[i] != NULL && len < sizeof(msg) - 1; i++) {
        int w = snprintf(msg + len, sizeof(msg) - len, "%s%s", i ? " " : "", argv[i]);
        if (w < 0)
            break;
        len += (size_t)w;
    }
    return msg;
}

#define COPY_BLOCK 512

int localCopyFile(const char *src, const char *dst)
{
    if (src == dst || src == NULL || dst == NULL)
        return -1;
    FILE *in = fopen(src, "r");
    if (in == NULL)
        return -1;
    FILE *out = fopen(dst, "w");
    if (out == NULL) {
        fclose(in);
        return -1;
    }
    char buf[COPY_BLOCK];
    int rc = 0;
    for (;;) {
        size_t n = fread(buf, 1, sizeof(buf), in);
        if (n == 0) {
            if (ferror(in))
                rc = -1;
            break;
        }
        if (fwrite(buf, 1, n, out) < n) {
            rc = -1;
            break;
        }
    }
    fclose(in);
    // A failed close can lose the last buffered block.
    if (fclose(out) != 0)
        rc = -1;
    return rc;
}

int createFile(void *, void *, void *, void *, void *)
{
    return -100;
}

int zo_CC_openAudit(void)
{
    return 2;
}

int zo_CC_doAudit(void)
{
    return 0;
}

int zo_CC_logEvent(void *, void *)
{
    return 0;
}

int zo_CC_bkConfig(void)
{
    return 0;
}

#define HOST_VALUE_UNKNOWN 50

int hostValue(void)
{
    static unsigned char value;

    if (value != 0)
        return value;
    const char *name = zo_getmyhostname2();
    if (name == NULL)
        return HOST_VALUE_UNKNOWN;
    for (const char *p = name; *p; p++)
        value = (unsigned char)(value + (signed char)*p);
    return value;
}

static const char *const uptimePaths[] = {
    "/usr/bin/uptime", "/usr/ucb/uptime", "/bin/uptime", "/usr/bsd/uptime", "/local/bin/uptime",
};

#define SECS_PER_DAY 86400
#define SECS_PER_HOUR 3600
#define SECS_PER_MIN 60

// Seconds since boot from the first six words of uptime, or -1.
static long uptimeSeconds(char w[6][32])
{
    char *w3 = w[2], *w4 = w[3];
    long days = 0, hours = 0, minutes = 0;

    if (strncmp(w4, "day", 3) == 0) {
        days = my_atoi(w3, ZO_ATOI_MARKER, -1);
        if (days == ZO_ATOI_MARKER)
            return -1;
        w3 = w[4];
        w4 = w[5];
    }
    char *colon = vyd_strchr(w3, ':');
    if (colon != NULL) {
        size_t len = strlen(w3);
        w3[len - 1] = '\0';
        *colon = '\0';
        hours = my_atoi(w3, 24, -1);
        minutes = my_atoi(colon + 1, 60, -1);
        if (hours == ZO_ATOI_MARKER || minutes == ZO_ATOI_MARKER)
            return -1;
    } else if (strncmp(w4, "hr", 2) == 0) {
        hours = my_atoi(w3, 24, -1);
        if (hours == ZO_ATOI_MARKER)
            return -1;
    } else if (strncmp(w4, "min", 3) == 0) {
        minutes = my_atoi(w3, 60, -1);
        if (minutes == ZO_ATOI_MARKER)
            return -1;
    }
    return days * SECS_PER_DAY + hours * SECS_PER_HOUR + minutes * SECS_PER_MIN;
}

int getBootTime(time_t *bootTime)
{
    static const char fname[] = "getBootTime";

    // The caller's LC_ALL and IFS come back on every exit.
    const char *oldLocale = getenv("LC_ALL");
    const char *oldIfs = getenv("IFS");
    std::string savedLocale = oldLocale ? oldLocale : "";
    std::string savedIfs = oldIfs ? oldIfs : "";
    setenv("LC_ALL", "C", 1);
    if (oldIfs != NULL)
        setenv("IFS", "", 1);

    int rc = -1;
    for (const char *path : uptimePaths) {
        FILE *fp = popen(path, "r");
        if (fp == NULL) {
            zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "popen");
            continue;
        }
        char w[6][32];
        int got = fscanf(fp, "%31s %31s %31s %31s %31s %31s", w[0], w[1], w[2], w[3], w[4], w[5]);
        if (got != 6) {
            pclose(fp);
            continue;
        }
        long up = uptimeSeconds(w);
        if (up >= 0) {
            *bootTime = time(NULL) - up;
            rc = 0;
        }
        pclose(fp);
        break;
    }

    if (oldIfs != NULL)
        setenv("IFS", savedIfs.c_str(), 1);
    setenv("LC_ALL", oldLocale != NULL ? savedLocale.c_str() : "", 1);
    return rc;
}

// "%M" is expanded by the log output before printf sees the format, so
// the format goes by pointer where the printf checker cannot misread it.
static const char readclusterFailedFmt[] = "zo_readcluster <%s> failed: %M";

struct clusterConf *findMyZorCluster(const char *file, struct zoInfo *info)
{
    const char *myHost = zo_getmyhostname2();
    if (myHost == NULL) {
        zo_perror("zo_getmyhostname2");
        return NULL;
    }
    struct clusterConf *conf = zo_readcluster(file, info);
    if (conf == NULL) {
        const char *fmt = readclusterFailedFmt;
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, fmt, file);
        if (zoerrno == 0)
            zoerrno = ZOE_BAD_ENV;
        return NULL;
    }
    int found = 0;
    for (int i = 0; i < conf->numHosts && conf->hosts != NULL; i++) {
        if (logclass & LC_TRACE)
            zo_syslog(LOG_DEBUG, " Host[%d]: %s", i, conf->hosts[i].hostName);
        if (strcmp(conf->hosts[i].hostName, myHost) == 0) {
            found = 1;
            break;
        }
    }
    if (!found)
        return NULL;
    if ((logclass & LC_TRACE) && conf->clinfo != NULL) {
        zo_syslog(LOG_DEBUG, "Local host %s belongs to cluster %s, nAdmins %d", myHost, file, conf->clinfo->nAdmins);
        for (int i = 0; i < conf->clinfo->nAdmins && conf->clinfo->admins != NULL; i++)
            zo_syslog(LOG_DEBUG, "Admin[%d]: %s", i, conf->clinfo->admins[i]);
    }
    return conf;
}

// ---- Password ciphers -------------------------------------------------------

// Built-in defaults of the installation's cipher keys and vectors; the
// root-only settings file replaces them so that every program of an
// installation can share its own values.
unsigned char cblock[DES_KEY_LEN] = {0x5a, 0x3c, 0x91, 0x17, 0xe4, 0x68, 0x2b, 0xd0};
unsigned char ablock[AES_KEY_LEN] = {0x7e, 0x21, 0x9c, 0x43, 0x05, 0xb8, 0x6d, 0xf2,
                                     0x3a, 0x84, 0x1f, 0xc7, 0x59, 0xe0, 0x26, 0x9b};
unsigned char aesIv[AES_KEY_LEN] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                                    0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
unsigned char fixedAblock[AES_KEY_LEN] = {0xc4, 0x0e, 0x73, 0xa9, 0x3d, 0x52, 0xe8, 0x16,
                                          0x8f, 0x61, 0xb5, 0x2a, 0xd7, 0x04, 0x99, 0x4c};
unsigned char fixedIv[AES_KEY_LEN] = {0xa5, 0x5a, 0x0f, 0xf0, 0x3c, 0xc3, 0x69, 0x96,
                                      0x12, 0x21, 0x34, 0x43, 0x56, 0x65, 0x78, 0x87};

int enableAes = 0;
struct config_param aesParams[] = {
    {"ZOR_ENABLE_VOQ", NULL},
    {"ZOR_EXEC_PASSWORD_CIPHER", NULL},
    {"VOQ_EXEC_PASSWORD_CIPHER", NULL},
    {NULL, NULL},
};
static int accuKey[AES_KEY_LEN];
static int countKey[AES_KEY_LEN];

#define PASS_PAD 28
#define DES_TEXT_BASE 33
#define AES_TEXT_BASE 49
#define DES_BLOCK 8
#define AES_BLOCK_LEN 16

static const struct {
    const char *name;
    unsigned char *dest;
    size_t len;
} cipherSettings[] = {
    {"ZOR_CIPHER_DES_KEY", cblock, sizeof(cblock)},
    {"ZOR_CIPHER_AES_KEY", ablock, sizeof(ablock)},
    {"ZOR_CIPHER_AES_IV", aesIv, sizeof(aesIv)},
    {"ZOR_CIPHER_AES_FIXED_KEY", fixedAblock, sizeof(fixedAblock)},
    {"ZOR_CIPHER_AES_FIXED_IV", fixedIv, sizeof(fixedIv)},
};

// The settings file is read once, before any key is used. Every program of
// an installation must hold the same keys, so the file is meant to be
// readable by all; it is trusted when root owns it and neither group nor
// others can change it, as seen on the descriptor that is read. A file
// that is there but cannot be opened or read fails every cipher call
// rather than letting this program fall back to other keys than its peers.
static int readCipherKeys(void)
{
    static const char fname[] = "loadCipherKeys_";

    int fd = open(ZOR_CIPHER_KEY_FILE, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return 0;
        zo_syslog(LOG_ERR, "%s: open(%s) failed, %m; password ciphers disabled", fname, ZOR_CIPHER_KEY_FILE);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) < 0) {
        zo_syslog(LOG_ERR, "%s: fstat(%s) failed, %m; password ciphers disabled", fname, ZOR_CIPHER_KEY_FILE);
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        zo_syslog(LOG_ERR, "%s: %s is not a regular file; password ciphers disabled", fname, ZOR_CIPHER_KEY_FILE);
        close(fd);
        return -1;
    }
    if (st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        zo_syslog(LOG_ERR, "%s: %s must be owned by root and writable by nobody else; built-in keys used",
                  fname, ZOR_CIPHER_KEY_FILE);
        close(fd);
        return 0;
    }
    FILE *fp = fdopen(fd, "r");
    if (fp == NULL) {
        zo_syslog(LOG_ERR, "%s: fdopen(%s) failed, %m; password ciphers disabled", fname, ZOR_CIPHER_KEY_FILE);
        close(fd);
        return -1;
    }
    struct config_param table[sizeof(cipherSettings) / sizeof(cipherSettings[0]) + 1];
    size_t n = 0;
    for (const auto &s : cipherSettings)
        table[n++] = {s.name, NULL};
    table[n] = {NULL, NULL};
    int rc = storeConfLines_(fp, NULL, table, NULL, NULL, 1, NULL);
    int failed = ferror(fp);
    if (failed) {
        zo_syslog(LOG_ERR, "%s: read(%s) failed, %m; password ciphers disabled", fname, ZOR_CIPHER_KEY_FILE);
    } else if (rc < 0) {
        zo_syslog(LOG_ERR, "%s: %s has bad lines (the first at line %d); they are ignored", fname,
                  ZOR_CIPHER_KEY_FILE, errLineNum_);
    }
    fclose(fp);
    for (size_t i = 0; i < n; i++) {
        const char *v = table[i].paramValue;
        if (v == NULL || failed) {
            free(table[i].paramValue);
            continue;
        }
        unsigned char bytes[AES_KEY_LEN];
        size_t len = cipherSettings[i].len;
        int ok = strlen(v) == 2 * len;
        for (size_t j = 0; ok && j < len; j++) {
            int hi = hexDigitValue_(v[2 * j]), lo = hexDigitValue_(v[2 * j + 1]);
            ok = hi >= 0 && lo >= 0;
            bytes[j] = (unsigned char)(hi << 4 | lo);
        }
        if (ok)
            memcpy(cipherSettings[i].dest, bytes, len);
        else
            zo_syslog(LOG_ERR, "%s: %s in %s is not %zu hexadecimal bytes; built-in value used", fname,
                      table[i].paramName, ZOR_CIPHER_KEY_FILE, len);
        free(table[i].paramValue);
    }
    return failed ? -1 : 0;
}

int loadCipherKeys_(void)
{
    static int state;  // 0 not read yet, 1 keys usable, -1 the file failed

    if (state == 0)
        state = readCipherKeys() == 0 ? 1 : -1;
    if (state < 0) {
        zoerrno = ZOE_FILE_SYS;
        return -1;
    }
    return 0;
}

static int printableOnly(const char *password)
{
    for (const unsigned char *p = (const unsigned char *)password; *p; p++)
        if (*p < 32 || *p > 127)
            return 0;
    return 1;
}

// Each byte as two characters, low four bits first, each offset by base.
static char *bytesToText(const unsigned char *bytes, size_t n, int base)
{
    char *text = (char *)malloc(2 * n + 1);
    if (text == NULL)
        return NULL;
    for (size_t i = 0; i < n; i++) {
        text[2 * i] = (char)((bytes[i] & 0xf) + base);
        text[2 * i + 1] = (char)((bytes[i] >> 4) + base);
    }
    text[2 * n] = '\0';
    return text;
}

static unsigned char *textToBytes(const char *text, size_t len, int base)
{
    unsigned char *bytes = (unsigned char *)malloc(len / 2 + 1);
    if (bytes == NULL)
        return NULL;
    for (size_t i = 0; i < len / 2; i++)
        bytes[i] = (unsigned char)((text[2 * i] - base) | ((text[2 * i + 1] - base) << 4));
    bytes[len / 2] = '\0';
    return bytes;
}

// The plain text ends at its first padding byte.
static char *cutAtPad(unsigned char *plain, int shiftJisAware)
{
    char *pad = shiftJisAware ? vyd_strchr((char *)plain, PASS_PAD) : strchr((char *)plain, PASS_PAD);
    if (pad != NULL)
        *pad = '\0';
    return (char *)plain;
}

static char *desEncryptText(const char *password)
{
    if (loadCipherKeys_() < 0)
        return NULL;
    size_t n = strlen(password);
    size_t padded = (n / DES_BLOCK + 1) * DES_BLOCK;
    unsigned char *buf = (unsigned char *)malloc(padded);
    if (buf == NULL)
        return NULL;
    memcpy(buf, password, n);
    memset(buf + n, PASS_PAD, padded - n);
    my_deskey(cblock, DES_ENCRYPT);
    for (size_t off = 0; off < padded; off += DES_BLOCK)
        my_descrypt(buf + off, buf + off);
    char *text = bytesToText(buf, padded, DES_TEXT_BASE);
    free(buf);
    return text;
}

char *encryptPassZOR(const char *password)
{
    if (password == NULL || !printableOnly(password))
        return NULL;
    return desEncryptText(password);
}

char *encryptPassSAS(const char *password)
{
    if (password == NULL)
        return NULL;
    return desEncryptText(password);
}

char *decryptPassZOR(const char *text)
{
    if (text == NULL)
        return NULL;
    size_t len = strlen(text);
    if (len == 0 || len % (2 * DES_BLOCK) != 0)
        return NULL;
    if (loadCipherKeys_() < 0)
        return NULL;
    unsigned char *buf = textToBytes(text, len, DES_TEXT_BASE);
    if (buf == NULL)
        return NULL;
    my_deskey(cblock, DES_DECRYPT);
    for (size_t off = 0; off < len / 2; off += DES_BLOCK)
        my_descrypt(buf + off, buf + off);
    return cutAtPad(buf, 1);
}

static char *aesEncryptText(const char *password, const unsigned char *key, const unsigned char *iv)
{
    if (password == NULL || !printableOnly(password))
        return NULL;
    size_t n = strlen(password);
    size_t padded = (n + AES_BLOCK_LEN - 1) / AES_BLOCK_LEN * AES_BLOCK_LEN;
    unsigned char *buf = (unsigned char *)malloc(padded + 1);
    if (buf == NULL)
        return NULL;
    memcpy(buf, password, n);
    memset(buf + n, PASS_PAD, padded - n);
    aes_context ctx;
    if (aes_mode_set_key(&ctx, key, 128, AES_MODE_CBC, iv) != 0) {
        free(buf);
        return NULL;
    }
    for (size_t off = 0; off < padded; off += AES_BLOCK_LEN)
        aes_mode_encrypt(&ctx, buf + off, buf + off);
    memset(&ctx, 0, sizeof(ctx));
    char *text = bytesToText(buf, padded, AES_TEXT_BASE);
    free(buf);
    return text;
}

static char *aesDecryptText(const char *text, const unsigned char *key, const unsigned char *iv,
                            int shiftJisAware)
{
    if (text == NULL)
        return NULL;
    size_t len = strlen(text);
    if (len == 0 || len % (2 * AES_BLOCK_LEN) != 0)
        return NULL;
    unsigned char *buf = textToBytes(text, len, AES_TEXT_BASE);
    if (buf == NULL)
        return NULL;
    aes_context ctx;
    if (aes_mode_set_key(&ctx, key, 128, AES_MODE_CBC, iv) != 0) {
        free(buf);
        return NULL;
    }
    for (size_t off = 0; off < len / 2; off += AES_BLOCK_LEN)
        aes_mode_decrypt(&ctx, buf + off, buf + off);
    memset(&ctx, 0, sizeof(ctx));
    return cutAtPad(buf, shiftJisAware);
}

char *encryptPassAES128ZOR(const char *password)
{
    if (loadCipherKeys_() < 0)
        return NULL;
    return aesEncryptText(password, ablock, aesIv);
}

char *decryptPassAES128ZOR(const char *text)
{
    if (loadCipherKeys_() < 0)
        return NULL;
    return aesDecryptText(text, ablock, aesIv, 1);
}

char *encryptPassAES128(const char *password)
{
    if (loadCipherKeys_() < 0)
        return NULL;
    return aesEncryptText(password, fixedAblock, fixedIv);
}

char *decryptPassAES128(const char *text)
{
    if (loadCipherKeys_() < 0)
        return NULL;
    return aesDecryptText(text, fixedAblock, fixedIv, 0);
}

void updateKeyZOR(const char *keyString)
{
    // An empty key string has nothing to repeat: the key stays as it is.
    if (keyString == NULL || keyString[0] == '\0')
        return;
    if (loadCipherKeys_() < 0)
        return;
    size_t len = strlen(keyString);
    if (len < AES_KEY_LEN) {
        for (size_t i = 0; i < AES_KEY_LEN; i++)
            ablock[i] = (unsigned char)keyString[i % len];
        return;
    }
    memset(accuKey, 0, sizeof(accuKey));
    memset(countKey, 0, sizeof(countKey));
    for (size_t i = 0; i < len; i++) {
        accuKey[i % AES_KEY_LEN] += (signed char)keyString[i];
        countKey[i % AES_KEY_LEN]++;
    }
    for (int k = 0; k < AES_KEY_LEN; k++)
        ablock[k] = (unsigned char)(accuKey[k] / (countKey[k] < 1 ? 1 : countKey[k]));
}

char *encryptByKey_(const char *keyString, const char *password)
{
    if (enableAes)
        return encryptPassAES128(password);
    updateKeyZOR(keyString);
    return encryptPassAES128ZOR(password);
}

char *decryptByKey_(const char *keyString, const char *text)
{
    if (enableAes)
        return decryptPassAES128(text);
    updateKeyZOR(keyString);
    return decryptPassAES128ZOR(text);
}

int readAesConf(const char *confDir)
{
    if (confDir == NULL)
        return -1;
    char path[ZO_CONF_PATH_MAX];
    if (composePath_(path, sizeof(path), "%s/zor.conf", confDir) < 0) {
        zoerrno = ZOE_NO_CONFFILE;
        return -1;
    }
    for (struct config_param *p = aesParams; p->paramName; p++) {
        free(p->paramValue);
        p->paramValue = NULL;
    }
    if (readfileconfenv(aesParams, NULL, path, NULL) < 0)
        return -1;
    const char *voq = aesParams[0].paramValue;
    const char *choice = (voq != NULL && strcasecmp(voq, "y") == 0) ? aesParams[2].paramValue
                                                                      : aesParams[1].paramValue;
    if (choice != NULL && strcasecmp(choice, "aes128") == 0)
        enableAes = 1;
    return 0;
}

int isEnableAes(void)
{
    return enableAes;
}
