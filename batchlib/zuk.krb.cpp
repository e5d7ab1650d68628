// Kerberos 5 ticket helpers: the system's Kerberos libraries are opened at
// run time and called only through a table of looked-up functions; a user's
// ticket-granting ticket can be copied out for a submission, renewed in a
// named cache, and its end time read. An AFS process authentication group
// is made through k_setpag of the AFS library, opened the same way.
#include "zuk.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <krb5/krb5.h>

#define KRB_PATH_MAX 1024
#define KRB_LIB_SUFFIX "so"
#define KRB_TGS_NAME "krbtgt"
#define KRB_TICKET_PREFIX "krb5c"
#define KRB_MEMBER_ARCHIVE "libkrb5.a"
#define KRB_MEMBER_OBJECT "libkrb5.a.so"
#define AFS_LIB "libkopenafs." KRB_LIB_SUFFIX
#define AFS_LIB_VERSION 1
// Debian keeps the shared libraries in its multiarch directory.
#ifdef ZUK_MULTIARCH
#define MULTIARCH_LIB_DIRS "/lib/" ZUK_MULTIARCH, "/usr/lib/" ZUK_MULTIARCH,
#else
#define MULTIARCH_LIB_DIRS
#endif

// The four libraries in the order they are opened, each with the version
// its versioned file name carries.
enum { LIB_KRB5SUPPORT, LIB_K5CRYPTO, LIB_COM_ERR, LIB_KRB5, NUM_KRB_LIBS };
static const struct {
    const char *name;
    int version;
} krbLibs[NUM_KRB_LIBS] = {{"libkrb5support", 0}, {"libk5crypto", 3}, {"libcom_err", 2}, {"libkrb5", 3}};

// The looked-up functions, the first 22 required, the last 8 optional.
#define KRB_FUNCTIONS(X)                                                                                       \
    X(krb5_init_context) X(krb5_free_context) X(krb5_cc_close) X(krb5_cc_default) X(krb5_cc_get_principal)   \
    X(krb5_get_default_realm) X(krb5_cc_retrieve_cred) X(krb5_free_creds) X(krb5_free_data)                  \
    X(krb5_free_cred_contents) X(krb5_build_principal_ext) X(krb5_get_cred_via_tkt) X(krb5_auth_con_init)    \
    X(krb5_auth_con_setflags) X(krb5_auth_con_setaddrs) X(krb5_cc_store_cred) X(krb5_cc_resolve)             \
    X(krb5_cc_initialize) X(krb5_timeofday) X(krb5_get_credentials_renew) X(krb5_free_principal)             \
    X(krb5_cc_destroy) X(krb5_get_renewed_creds) X(krb5_cc_start_seq_get) X(krb5_cc_next_cred)               \
    X(krb5_cc_end_seq_get) X(krb5_get_error_message) X(krb5_free_error_message) X(krb5_unparse_name)         \
    X(krb5_free_unparsed_name)
#define KRB_INDEX(name) K_##name,
enum { KRB_FUNCTIONS(KRB_INDEX) NUM_KRB_FUNCTIONS };
#define KRB_NAME(name) #name,
static const char *const krbFunctionNames[NUM_KRB_FUNCTIONS] = {KRB_FUNCTIONS(KRB_NAME)};
#define NUM_KRB_REQUIRED 22

static struct {
    int loaded;
    void *lib[NUM_KRB_LIBS];
    void *fn[NUM_KRB_FUNCTIONS];
} zor_krb5_handle;
int newCredAPI = 0;

// krb5_get_cred_via_tkt is looked up but never called, and has no
// declaration to take its type from.
#define KRB(name) ((decltype(&::name))zor_krb5_handle.fn[K_##name])

static const char *const krbDefaultDirs[] = {"/lib", "/usr/lib", "/usr/local/lib", MULTIARCH_LIB_DIRS};
static const char *const afsDefaultDirs[] = {"/lib", "/lib64", "/usr/lib", "/usr/lib64", "/usr/local/lib",
                                             "/usr/local/lib64", MULTIARCH_LIB_DIRS};

static bool krbDebug(void)
{
    return logclassArray != NULL && logclassArray[LC2_KRB] == '1';
}

// Library paths from the configuration or the environment are not taken
// in a set-user-id or set-group-id process.
static bool privilegedProcess(void)
{
    return getauxval(AT_SECURE) != 0;
}

void *openkrb5Lib(const char *path, int member)
{
    (void)member;
    void *handle = dlopen(path, RTLD_NOW);
    if (handle == NULL) {
        const char *why = dlerror();
        if (krbDebug())
            zo_syslog(LOG_DEBUG, "%s: can't load library for Kerberos: %s, %s", "openkrb5Lib", path,
                      why != NULL ? why : "no message");
    }
    return handle;
}

void *getkrb5Symbol(void *handle, const char *name)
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

int krb5_unload(void)
{
    if (zor_krb5_handle.loaded)
        closeKrbLibs();
    memset(&zor_krb5_handle, 0, sizeof(zor_krb5_handle));
    newCredAPI = 0;
    return 0;
}

int krb5Init_real(const char *dir, int options)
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
        zor_krb5_handle.lib[LIB_KRB5] = openkrb5Lib(path, 1);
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
            void *handle = openkrb5Lib(path, 0);
            if (handle == NULL) {
                zo_syslog(LOG_DEBUG, "%s: unable to load %s.%s from <%s>, trying %s.%s.%d", fn, krbLibs[i].name,
                          KRB_LIB_SUFFIX, dir, krbLibs[i].name, KRB_LIB_SUFFIX, krbLibs[i].version);
                handle = openkrb5Lib(versioned, 0);
            }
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
        zor_krb5_handle.fn[i] = getkrb5Symbol(krb5, krbFunctionNames[i]);
        if (zor_krb5_handle.fn[i] != NULL)
            continue;
        if (krbDebug())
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

int krb5Init(const char *dirList, int options)
{
    static const char fn[] = "krb5Init";
    if (zor_krb5_handle.loaded && zor_krb5_handle.lib[LIB_KRB5] != NULL)
        return 1;
    if (dirList != NULL && !privilegedProcess()) {
        char *copy = strdup(dirList);
        if (copy == NULL)
            return -1;
        char *save = NULL;
        for (char *d = strtok_r(copy, " ;:,", &save); d != NULL; d = strtok_r(NULL, " ;:,", &save)) {
            if (krb5Init_real(d, options) == 0) {
                if (krbDebug())
                    zo_syslog(LOG_DEBUG, "%s: successfully loaded krb5 symbols from %s", fn, d);
                free(copy);
                return 0;
            }
        }
        free(copy);
    }
    for (const char *d : krbDefaultDirs) {
        if (krb5Init_real(d, options) == 0) {
            if (krbDebug())
                zo_syslog(LOG_DEBUG, "%s: successfully loaded krb5 symbols from %s", fn, d);
            return 0;
        }
    }
    return -1;
}

void logKerberosError(const char *caller, const char *call, const char *file, int code)
{
    zo_syslog(LOG_ERR, "%s: API call %s failed and returned error code %d for file %s.", caller,
              call != NULL ? call : "Unspecified", code, file != NULL ? file : "NULL");
}

// ---- Temporary ticket files ----------------------------------------------------

// The name lives in a directory made for it alone (mode 0700) and the file
// is created exclusively with mode 0600; removeTmpFileName_ takes both away.
char *createTmpFileName(const char *prefix)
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

static void removeTmpFileName_(const char *name)
{
    char dir[KRB_PATH_MAX];
    snprintf(dir, sizeof(dir), "%s", name);
    unlink(name);
    rmdir(dirname(dir));
}

// ---- Tickets ---------------------------------------------------------------------

// The TGS principal of the client's realm: krbtgt/REALM@REALM.
static krb5_error_code tgsPrincipal(krb5_context ctx, krb5_principal client, krb5_principal *tgs)
{
    const krb5_data *realm = &client->realm;
    return KRB(krb5_build_principal_ext)(ctx, tgs, realm->length, realm->data, (unsigned int)strlen(KRB_TGS_NAME),
                                         KRB_TGS_NAME, realm->length, realm->data, 0);
}

// Reads the whole file into a new block: 0, or -1.
static int readWholeFile(const char *path, struct lenData *out)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (krbDebug())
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

// What the cache-reading routines hold open, released in reverse order.
struct tgtSession {
    krb5_context ctx = NULL;
    krb5_ccache cache = NULL;
    krb5_principal client = NULL, tgs = NULL;
    krb5_creds tgt;
    bool haveTgt = false;
    tgtSession() { memset(&tgt, 0, sizeof(tgt)); }
    ~tgtSession()
    {
        if (haveTgt)
            KRB(krb5_free_cred_contents)(ctx, &tgt);
        if (tgs != NULL)
            KRB(krb5_free_principal)(ctx, tgs);
        if (client != NULL)
            KRB(krb5_free_principal)(ctx, client);
        if (cache != NULL)
            KRB(krb5_cc_close)(ctx, cache);
        if (ctx != NULL)
            KRB(krb5_free_context)(ctx);
    }
    // Opens the named cache (the default one without a name) and reads its
    // TGT; on failure the name of the failed call and its code.
    bool open(const char *ccName, const char **failed, krb5_error_code *code)
    {
        krb5_creds match;
        memset(&match, 0, sizeof(match));
        if ((*code = KRB(krb5_init_context)(&ctx)) != 0) {
            ctx = NULL;
            *failed = "krb5_init_context";
        } else if (ccName == NULL && (*code = KRB(krb5_cc_default)(ctx, &cache)) != 0) {
            cache = NULL;
            *failed = "krb5_cc_default";
        } else if (ccName != NULL && (*code = KRB(krb5_cc_resolve)(ctx, ccName, &cache)) != 0) {
            cache = NULL;
            *failed = "krb5_cc_resolve";
        } else if ((*code = KRB(krb5_cc_get_principal)(ctx, cache, &client)) != 0) {
            client = NULL;
            *failed = "krb5_cc_get_principal";
        } else if ((*code = tgsPrincipal(ctx, client, &tgs)) != 0) {
            tgs = NULL;
            *failed = "krb5_build_principal_ext";
        } else {
            match.client = client;
            match.server = tgs;
            if ((*code = KRB(krb5_cc_retrieve_cred)(ctx, cache, 0, &match, &tgt)) != 0) {
                *failed = "krb5_cc_retrieve_cred";
                return false;
            }
            haveTgt = true;
            return true;
        }
        return false;
    }
};

int krb5_getforwardable_ticket(struct lenData *ticket)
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
            if (krbDebug() && strcmp(f.call, failed) == 0)
                zo_syslog(LOG_DEBUG, f.message, fn);
        return -1;
    }
    char *tmpName = createTmpFileName(KRB_TICKET_PREFIX);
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
    removeTmpFileName_(tmpName);
    return result;
}

static int renewWithNewCredAPI(tgtSession *s, const char *ccName, krb5_error_code renewCode)
{
    static const char fn[] = "krb5_trytoNewTicket";
    const char *why = KRB(krb5_get_error_message)(s->ctx, renewCode);
    zo_syslog(LOG_DEBUG, "%s: krb5_get_credentials_renew failed with <%s> and krb5_get_renewed_creds will be used",
              fn, why != NULL ? why : "NULL");
    if (why != NULL)
        KRB(krb5_free_error_message)(s->ctx, why);
    krb5_creds fresh;
    memset(&fresh, 0, sizeof(fresh));
    krb5_error_code code = KRB(krb5_get_renewed_creds)(s->ctx, &fresh, s->client, s->cache, NULL);
    if (code != 0) {
        why = KRB(krb5_get_error_message)(s->ctx, code);
        zo_syslog(LOG_ERR, "%s: krb5_get_renewed_creds failed with <%s>", fn, why != NULL ? why : "NULL");
        if (why != NULL)
            KRB(krb5_free_error_message)(s->ctx, why);
        logKerberosError(fn, "krb5_get_renewed_creds", ccName, code);
        return -1;
    }
    zo_syslog(LOG_DEBUG, "%s: ticket has been successfully renewed. Ticket timestamp - issued: %d, start: %d, end: %d, "
              "renew-till: %d", fn, fresh.times.authtime, fresh.times.starttime, fresh.times.endtime,
              fresh.times.renew_till);
    int result = 1;
    if (KRB(krb5_cc_initialize)(s->ctx, s->cache, s->client) != 0) {
        zo_syslog(LOG_ERR, "%s: Fail to re-initialize cache file %s after ticket has been renwed", fn, ccName);
        result = -1;
    } else if (KRB(krb5_cc_store_cred)(s->ctx, s->cache, &fresh) != 0) {
        zo_syslog(LOG_ERR, "%s: Fail to store the renewed ticket in cache file %s", fn, ccName);
        result = -1;
    }
    KRB(krb5_free_cred_contents)(s->ctx, &fresh);
    return result;
}

int krb5_trytoNewTicket(const char *ccName, int interval)
{
    static const char fn[] = "krb5_trytoNewTicket";
    if (ccName == NULL || interval < 0 || !zor_krb5_handle.loaded)
        return -1;
    tgtSession s;
    const char *failed = NULL;
    krb5_error_code code = 0;
    krb5_timestamp now = 0;
    if (!s.open(ccName, &failed, &code)) {
        logKerberosError(fn, failed, ccName, code);
        return -1;
    }
    if ((code = KRB(krb5_timeofday)(s.ctx, &now)) != 0) {
        logKerberosError(fn, "krb5_timeofday", ccName, code);
        return -1;
    }
    const krb5_ticket_times &t = s.tgt.times;
    zo_syslog(LOG_DEBUG, "%s: ticket timestamp - issued: %d, start: %d, end: %d, renew-till: %d, update interval: %d, "
              "now: %d, time diff: %d", fn, t.authtime, t.starttime, t.endtime, t.renew_till, interval, now,
              now - t.endtime);
    if (now > t.endtime) {
        logKerberosError(fn, ": ticket already expired", ccName, 0);
        return -2;
    }
    if ((int64_t)now + interval < (int64_t)t.endtime) {
        zo_syslog(LOG_DEBUG, "%s: TGT will not expired during next renew interval, so don't need renew", fn);
        return 0;
    }
    s.tgt.times.endtime = 0;
    krb5_creds *renewed = NULL;
    code = KRB(krb5_get_credentials_renew)(s.ctx, 0, s.cache, &s.tgt, &renewed);
    if (code == 0) {
        KRB(krb5_free_creds)(s.ctx, renewed);
        zo_syslog(LOG_DEBUG, "%s: TGT %s renewed successfully", fn, ccName);
        return 1;
    }
    if (!newCredAPI) {
        logKerberosError(fn, "krb5_get_credentials_renew", ccName, code);
        return -1;
    }
    return renewWithNewCredAPI(&s, ccName, code);
}

long krb5_getTGTtime(const char *ccName)
{
    static const char fn[] = "krb5_getTGTtime";
    if (ccName == NULL || !zor_krb5_handle.loaded)
        return -1;
    tgtSession s;
    const char *failed = NULL;
    krb5_error_code code = 0;
    if (!s.open(ccName, &failed, &code)) {
        bool always = strcmp(failed, "krb5_build_principal_ext") == 0 || strcmp(failed, "krb5_cc_retrieve_cred") == 0;
        if (always || krbDebug())
            zo_syslog(LOG_ERR, "%s: %s() failed.", fn, failed);
        return -1;
    }
    return (long)s.tgt.times.endtime;
}

int zor_retrieve_last_matched_cred_from_cache(krb5_context ctx, krb5_ccache cache, krb5_creds *match,
                                              krb5_creds *out)
{
    static const char fn[] = "zor_retrieve_last_matched_cred_from_cache()";
    if (match == NULL || out == NULL || !zor_krb5_handle.loaded) {
        zo_syslog(LOG_ERR, "%s: Invalid parameter", fn);
        return -1;
    }
    if (!newCredAPI) {
        krb5_error_code code = KRB(krb5_cc_retrieve_cred)(ctx, cache, 0, match, out);
        if (code != 0)
            zo_syslog(LOG_ERR, "%s: krb5_cc_retrieve_cred failed", fn);
        return code;
    }
    krb5_cc_cursor cursor;
    krb5_error_code code = KRB(krb5_cc_start_seq_get)(ctx, cache, &cursor);
    if (code != 0) {
        const char *why = KRB(krb5_get_error_message)(ctx, code);
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "krb5_cc_start_seq_get", why != NULL ? why : "NULL");
        if (why != NULL)
            KRB(krb5_free_error_message)(ctx, why);
        return code;
    }
    char *wantServer = NULL, *wantClient = NULL;
    if (KRB(krb5_unparse_name)(ctx, match->server, &wantServer) != 0 ||
        KRB(krb5_unparse_name)(ctx, match->client, &wantClient) != 0) {
        zo_syslog(LOG_ERR, "%s: Fail to get principle name", fn);
        KRB(krb5_cc_end_seq_get)(ctx, cache, &cursor);
        if (wantServer != NULL)
            KRB(krb5_free_unparsed_name)(ctx, wantServer);
        return -1;
    }
    zo_syslog(LOG_DEBUG, "%s: server's principle <%s>, client's principle <%s>", fn, wantServer, wantClient);
    krb5_creds kept, next;
    memset(&kept, 0, sizeof(kept));
    int found = 0;
    while (KRB(krb5_cc_next_cred)(ctx, cache, &cursor, &next) == 0) {
        char *server = NULL, *client = NULL;
        if (KRB(krb5_unparse_name)(ctx, next.server, &server) != 0)
            server = NULL;
        if (KRB(krb5_unparse_name)(ctx, next.client, &client) != 0)
            client = NULL;
        zo_syslog(LOG_DEBUG, "%s: got record - server's principle <%s>, client's principle <%s>", fn,
                  server != NULL ? server : "NULL", client != NULL ? client : "NULL");
        bool same = server != NULL && client != NULL && strcmp(server, wantServer) == 0 &&
                    strcmp(client, wantClient) == 0;
        if (server != NULL)
            KRB(krb5_free_unparsed_name)(ctx, server);
        if (client != NULL)
            KRB(krb5_free_unparsed_name)(ctx, client);
        if (same) {
            if (found > 0)
                KRB(krb5_free_cred_contents)(ctx, &kept);
            kept = next;
            found++;
        } else {
            KRB(krb5_free_cred_contents)(ctx, &next);
        }
    }
    KRB(krb5_cc_end_seq_get)(ctx, cache, &cursor);
    KRB(krb5_free_unparsed_name)(ctx, wantServer);
    KRB(krb5_free_unparsed_name)(ctx, wantClient);
    zo_syslog(LOG_DEBUG, "%s: got %d credential(s)", fn, found);
    if (found == 0)
        return -1;
    *out = kept;
    return 0;
}

// ---- AFS process authentication groups -----------------------------------------

int createPAG_real(const char *dir)
{
    char path[KRB_PATH_MAX], versioned[KRB_PATH_MAX];
    if (dir == NULL || snprintf(path, sizeof(path), "%s/%s", dir, AFS_LIB) >= (int)sizeof(path) ||
        snprintf(versioned, sizeof(versioned), "%s.%d", path, AFS_LIB_VERSION) >= (int)sizeof(versioned))
        return -1;
    void *lib = dlopen(path, RTLD_NOW);
    if (lib == NULL)
        lib = dlopen(versioned, RTLD_NOW);
    if (lib == NULL)
        return -1;
    int (*setpag)(void) = (int (*)(void))dlsym(lib, "k_setpag");
    if (setpag == NULL)
        return -2;
    if (setpag() != 0) {
        zo_syslog(LOG_WARNING, "%s: %s() failed.", "createPAG_real", "k_setpag");
        return -3;
    }
    dlclose(lib);
    return 0;
}

int createPAG(void)
{
    int cc = -1;
    for (const char *d : afsDefaultDirs)
        if ((cc = createPAG_real(d)) == 0)
            return 0;
    return cc;
}

int createPAG_2(const char *dirList)
{
    static const char fn[] = "createPAG_2";
    int cc = -1;
    if (dirList != NULL && !privilegedProcess()) {
        char *copy = strdup(dirList);
        if (copy == NULL)
            return -1;
        char *save = NULL;
        for (char *d = strtok_r(copy, " ,;\t", &save); d != NULL; d = strtok_r(NULL, " ,;\t", &save)) {
            if ((cc = createPAG_real(d)) == 0) {
                free(copy);
                return 0;
            }
        }
        free(copy);
        zo_syslog(LOG_WARNING,
                  "%s:Can't load symbol: k_setpag from either libkopenafs.so or libkopenafs.so.1 in configured "
                  "locations: <%s>, will search in default locations", fn, dirList);
    }
    if ((cc = createPAG()) == 0)
        return 0;
    zo_syslog(LOG_WARNING,
              "%s:Can't load symbol: k_setpag from either libkopenafs.so or libkopenafs.so.1 in defalut locations: "
              "</lib /lib64 /usr/lib /usr/lib64 /usr/local/lib /usr/local/lib64>, AFS support will not work", fn);
    return cc;
}
