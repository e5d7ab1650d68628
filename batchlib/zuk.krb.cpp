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

#include "lib.krb.h"

#define AFS_LIB "libkopenafs." KRB_LIB_SUFFIX
#define AFS_LIB_VERSION 1

static const char *const afsDefaultDirs[] = {"/lib", "/lib64", "/usr/lib", "/usr/lib64", "/usr/local/lib",
                                             "/usr/local/lib64", MULTIARCH_LIB_DIRS};

// The loader and the ticket copy are the base library's; these are the
// batch library's names and texts for them.
void *openkrb5Lib(const char *path, int)
{
    return base_openkrb5Lib(path);
}

void *getkrb5Symbol(void *handle, const char *name)
{
    return base_getkrb5Symbol(handle, name);
}

int krb5_unload(void)
{
    krbUnload_();
    return 0;
}

int krb5Init_real(const char *dir, int options)
{
    return krbLoadDir_(dir, options, KRB_NEED_ALL);
}

int krb5Init(const char *dirList, int options)
{
    return krbLoadList_(dirList, options, KRB_NEED_ALL, "krb5Init", "%s: successfully loaded krb5 symbols from %s");
}

void logKerberosError(const char *caller, const char *call, const char *file, int code)
{
    zo_syslog(LOG_ERR, "%s: API call %s failed and returned error code %d for file %s.", caller,
              call != NULL ? call : "Unspecified", code, file != NULL ? file : "NULL");
}

char *createTmpFileName(const char *prefix)
{
    return krbTmpFileName_(prefix);
}

int krb5_getforwardable_ticket(struct lenData *ticket)
{
    return krbForwardableTicket_(ticket);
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
        if (always || krbDebug_())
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
    if (dirList != NULL && !privilegedProcess_()) {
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
