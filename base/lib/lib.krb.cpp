// The Kerberos 5 loader and the forwarded ticket, written once for both
// libraries: the system's libraries are opened at run time from a list of
// directories and called only through looked-up functions. The ticket
// forwarding of the remote execution client puts the user's ticket-granting
// ticket, as the bytes of a file credential cache in upper-case
// hexadecimal, into ZOR_ENCODED_TGT_DATA; nothing here fails its caller.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include "lib.krb.h"
#include "lib.rex.h"

#define KRB_MEMBER_ARCHIVE "libkrb5.a"
#define KRB_MEMBER_OBJECT "libkrb5.a.so"
#define TGT_ENV "ZOR_ENCODED_TGT_DATA"

// The four libraries, each with the version its versioned file name carries
// and whether a loader that needs only libkrb5 and libcom_err may go on
// without it.
static const struct {
    const char *name;
    int version;
    bool mayLack;
} krbLibs[NUM_KRB_LIBS] = {
    {"libkrb5support", 0, true}, {"libk5crypto", 3, true}, {"libcom_err", 2, false}, {"libkrb5", 3, false}};

static const char *const krbFunctionNames[NUM_KRB_FUNCTIONS] = {KRB_FUNCTIONS(KRB_NAME)};

struct krbHandle zor_krb5_handle;
int newCredAPI = 0;

static const char *const krbDefaultDirs[] = {"/lib", "/usr/lib", "/usr/local/lib", MULTIARCH_LIB_DIRS};

bool krbDebug_(void)
{
    return logclassArray != NULL && logclassArray[LC2_KRB] == '1';
}

bool privilegedProcess_(void)
{
    return getauxval(AT_SECURE) != 0;
}

void *base_openkrb5Lib(const char *path)
{
    void *handle = dlopen(path, RTLD_NOW);
    if (handle == NULL) {
        const char *why = dlerror();
        if (krbDebug_())
            zo_syslog(LOG_DEBUG, "%s: can't load library for Kerberos: %s, %s", "openkrb5Lib", path,
                      why != NULL ? why : "no message");
    }
    return handle;
}

void *base_getkrb5Symbol(void *handle, const char *name)
{
    if (name == NULL || handle == NULL) {
        zo_syslog(LOG_DEBUG, "%s: load symbol %s error!", "getkrb5Symbol", name != NULL ? name : "NULL");
        return NULL;
    }
    return dlsym(handle, name);
}

static void closeKrbLibs(void)
{
    for (void *&lib : zor_krb5_handle.lib) {
        if (lib != NULL)
            dlclose(lib);
        lib = NULL;
    }
}

void krbUnload_(void)
{
    if (zor_krb5_handle.loaded)
        closeKrbLibs();
    memset(&zor_krb5_handle, 0, sizeof(zor_krb5_handle));
    newCredAPI = 0;
}

int base_krb5_unload(void)
{
    krbUnload_();
    return 0;
}

int krbLoadDir_(const char *dir, int options, enum krbLibsNeeded need)
{
    static const char fn[] = "krb5Init_real";
    char path[KRB_PATH_MAX];
    if (dir == NULL || strlen(dir) >= sizeof(path))
        return -1;
    closeKrbLibs();
    memset(&zor_krb5_handle, 0, sizeof(zor_krb5_handle));
    if (options & 1) {
        // One archive member holds the whole library.
        if (snprintf(path, sizeof(path), "%s/%s(%s)", dir, KRB_MEMBER_ARCHIVE, KRB_MEMBER_OBJECT) >= (int)sizeof(path))
            return -1;
        zor_krb5_handle.lib[LIB_KRB5] = base_openkrb5Lib(path);
        if (zor_krb5_handle.lib[LIB_KRB5] == NULL)
            return -1;
    } else {
        for (int i = 0; i < NUM_KRB_LIBS; i++) {
            char versioned[KRB_PATH_MAX];
            int n = snprintf(path, sizeof(path), "%s/%s.%s", dir, krbLibs[i].name, KRB_LIB_SUFFIX);
            int m = snprintf(versioned, sizeof(versioned), "%s.%d", path, krbLibs[i].version);
            if (n >= (int)sizeof(path) || m >= (int)sizeof(versioned)) {
                closeKrbLibs();
                return -1;
            }
            void *handle = base_openkrb5Lib(path);
            if (handle == NULL) {
                zo_syslog(LOG_DEBUG, "%s: unable to load %s.%s from <%s>, trying %s.%s.%d", fn, krbLibs[i].name,
                          KRB_LIB_SUFFIX, dir, krbLibs[i].name, KRB_LIB_SUFFIX, krbLibs[i].version);
                handle = base_openkrb5Lib(versioned);
            }
            if (handle == NULL && need == KRB_NEED_KRB5_AND_COM_ERR && krbLibs[i].mayLack)
                continue;
            if (handle == NULL) {
                closeKrbLibs();
                return -1;
            }
            zor_krb5_handle.lib[i] = handle;
        }
    }
    void *krb5 = zor_krb5_handle.lib[LIB_KRB5];
    newCredAPI = 1;
    for (int i = 0; i < NUM_KRB_FUNCTIONS; i++) {
        zor_krb5_handle.fn[i] = base_getkrb5Symbol(krb5, krbFunctionNames[i]);
        if (zor_krb5_handle.fn[i] != NULL)
            continue;
        if (krbDebug_())
            zo_syslog(LOG_DEBUG, "%s: loading function : %s error!", fn, krbFunctionNames[i]);
        if (i < NUM_KRB_REQUIRED) {
            closeKrbLibs();
            memset(&zor_krb5_handle, 0, sizeof(zor_krb5_handle));
            newCredAPI = 0;
            return -1;
        }
        newCredAPI = 0;
    }
    zor_krb5_handle.loaded = 1;
    return 0;
}

int krbLoadList_(const char *dirList, int options, enum krbLibsNeeded need, const char *caller, const char *doneFmt)
{
    if (zor_krb5_handle.loaded && zor_krb5_handle.lib[LIB_KRB5] != NULL)
        return 1;
    if (dirList != NULL && !privilegedProcess_()) {
        char *copy = strdup(dirList);
        if (copy == NULL)
            return -1;
        char *save = NULL;
        for (char *d = strtok_r(copy, " ;:,", &save); d != NULL; d = strtok_r(NULL, " ;:,", &save)) {
            if (krbLoadDir_(d, options, need) == 0) {
                if (krbDebug_())
                    zo_syslog(LOG_DEBUG, doneFmt, caller, d);
                free(copy);
                return 0;
            }
        }
        free(copy);
    }
    for (const char *d : krbDefaultDirs) {
        if (krbLoadDir_(d, options, need) == 0) {
            if (krbDebug_())
                zo_syslog(LOG_DEBUG, doneFmt, caller, d);
            return 0;
        }
    }
    return -1;
}

int base_krb5Init_real(const char *dir)
{
    return krbLoadDir_(dir, 0, KRB_NEED_KRB5_AND_COM_ERR);
}

int base_krb5Init(const char *dirList)
{
    return krbLoadList_(dirList, 0, KRB_NEED_KRB5_AND_COM_ERR, "krb5Init", "%s: load krb5 libs from : %s successfully");
}

// ---- Temporary ticket files ----------------------------------------------------

// The name lives in a directory made for it alone (mode 0700) and the file
// is created exclusively with mode 0600; krbRemoveTmpFile_ takes both away.
char *krbTmpFileName_(const char *prefix)
{
    static char name[KRB_PATH_MAX];
    char dir[KRB_PATH_MAX];
    const char *tmp = "/tmp";
    if (snprintf(dir, sizeof(dir), "%s/%s.XXXXXX", tmp, prefix) >= (int)sizeof(dir) || mkdtemp(dir) == NULL)
        return NULL;
    if (snprintf(name, sizeof(name), "%s/%sXXXXXX", dir, prefix) >= (int)sizeof(name)) {
        rmdir(dir);
        return NULL;
    }
    int fd = mkstemp(name);
    if (fd < 0) {
        rmdir(dir);
        return NULL;
    }
    close(fd);
    return name;
}

void krbRemoveTmpFile_(const char *name)
{
    char dir[KRB_PATH_MAX];
    snprintf(dir, sizeof(dir), "%s", name);
    unlink(name);
    rmdir(dirname(dir));
}

char *baseCreateTmpFileName(const char *prefix)
{
    return krbTmpFileName_(prefix);
}

// ---- Tickets ---------------------------------------------------------------------

// Reads the whole file into a new block: 0, or -1.
static int readWholeFile(const char *path, struct lenData *out)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (krbDebug_())
            zo_syslog(LOG_DEBUG, "%s:reading temp file error!", "krb5_getforwardable_ticket");
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0 || st.st_size > INT32_MAX) {
        close(fd);
        return -1;
    }
    char *data = NULL;
    if (st.st_size > 0 && (data = (char *)malloc((size_t)st.st_size)) == NULL) {
        close(fd);
        return -1;
    }
    size_t got = 0;
    while (got < (size_t)st.st_size) {
        ssize_t n = read(fd, data + got, (size_t)st.st_size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    close(fd);
    if (got != (size_t)st.st_size) {
        free(data);
        return -1;
    }
    out->len = (int)got;
    out->data = data;
    return 0;
}

int krbForwardableTicket_(struct lenData *ticket)
{
    static const char fn[] = "krb5_getforwardable_ticket";
    static const struct {
        const char *call;
        const char *message;
    } failures[] = {
        {"krb5_init_context", "%s: initialize krb5 context error!"},
        {"krb5_cc_default", "%s: resolving default krb5 cache error!"},
        {"krb5_cc_get_principal", "%s: retrieving user principal from krb5 cache error!"},
        {"krb5_build_principal_ext", "%s: building principal for TGS error!"},
        {"krb5_cc_retrieve_cred", "%s: retrieving TGT from local ccache error!"},
    };
    if (ticket == NULL || !zor_krb5_handle.loaded)
        return -1;
    ticket->len = 0;
    ticket->data = NULL;
    tgtSession s;
    const char *failed = NULL;
    krb5_error_code code = 0;
    if (!s.open(NULL, &failed, &code)) {
        for (const auto &f : failures)
            if (krbDebug_() && strcmp(f.call, failed) == 0)
                zo_syslog(LOG_DEBUG, f.message, fn);
        return -1;
    }
    char *tmpName = krbTmpFileName_(KRB_TICKET_PREFIX);
    if (tmpName == NULL)
        return -1;
    char ccName[KRB_PATH_MAX + 8];
    snprintf(ccName, sizeof(ccName), "FILE:%s", tmpName);
    krb5_ccache fileCache = NULL;
    int result = -1;
    if (KRB(krb5_cc_resolve)(s.ctx, ccName, &fileCache) != 0)
        fileCache = NULL;
    else if (KRB(krb5_cc_initialize)(s.ctx, fileCache, s.client) == 0 &&
             KRB(krb5_cc_store_cred)(s.ctx, fileCache, &s.tgt) == 0 && readWholeFile(tmpName, ticket) == 0)
        result = 0;
    if (fileCache != NULL)
        KRB(krb5_cc_close)(s.ctx, fileCache);
    // The file holds the user's TGT: it goes on every path.
    krbRemoveTmpFile_(tmpName);
    return result;
}

int base_krb5_getforwardable_ticket(struct lenData *ticket)
{
    return krbForwardableTicket_(ticket);
}

char *base_GetTGTEncoded(const struct lenData *ticket)
{
    static const char digits[] = "0123456789ABCDEF";
    if (ticket == NULL || ticket->len < 0)
        return NULL;
    char *text = (char *)calloc(2 * (size_t)ticket->len + 1, 1);
    if (text == NULL) {
        zoerrno = ZOE_NO_MEM;
        zo_perror("calloc");
        return NULL;
    }
    const unsigned char *p = (const unsigned char *)ticket->data;
    for (int i = 0; i < ticket->len; i++) {
        text[2 * i] = digits[p[i] >> 4];
        text[2 * i + 1] = digits[p[i] & 0xf];
    }
    return text;
}

int base_setTGTdataenv(void)
{
    static const char fn[] = "base_setTGTdataenv";
    // A stale ticket is never forwarded: the variable goes first.
    unsetenv(TGT_ENV);
    if (base_krb5Init(zorbaseParams_[ZORBASE_KRB_LIB_PATH].paramValue) < 0) {
        if (krbDebug_())
            zo_syslog(LOG_DEBUG, "%s: %s() failed.", fn, "base_krb5Init");
        return 0;
    }
    struct lenData ticket = {0, NULL};
    if (base_krb5_getforwardable_ticket(&ticket) < 0) {
        if (krbDebug_())
            zo_syslog(LOG_DEBUG, "%s: %s() failed.", fn, "base_krb5_getforwardable_ticket");
        return 0;
    }
    char *text = base_GetTGTEncoded(&ticket);
    if (text != NULL)
        putEnv(TGT_ENV, text);
    else if (krbDebug_())
        zo_syslog(LOG_DEBUG, "%s: %s() failed.", fn, "nistelGetTGTEncoded");
    free(text);
    free(ticket.data);
    return 0;
}
