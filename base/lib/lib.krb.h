// Kerberos 5 libraries opened at run time, shared by both libraries: the
// handle of looked-up functions, the loader, the private temporary ticket
// files and the session that reads a user's ticket-granting ticket from a
// credential cache.
#ifndef LIB_KRB_H
#define LIB_KRB_H

#include <string.h>

#include <krb5/krb5.h>

#include "zo.h"

#define KRB_PATH_MAX 1024
#define KRB_LIB_SUFFIX "so"
#define KRB_TGS_NAME "krbtgt"
#define KRB_TICKET_PREFIX "krb5c"
// Debian keeps the shared libraries in its multiarch directory.
#ifdef ZO_MULTIARCH
#define MULTIARCH_LIB_DIRS "/lib/" ZO_MULTIARCH, "/usr/lib/" ZO_MULTIARCH,
#else
#define MULTIARCH_LIB_DIRS
#endif

// The four libraries in the order they are opened.
enum { LIB_KRB5SUPPORT, LIB_K5CRYPTO, LIB_COM_ERR, LIB_KRB5, NUM_KRB_LIBS };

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
#define NUM_KRB_REQUIRED 22

struct krbHandle {
    int loaded;
    void *lib[NUM_KRB_LIBS];
    void *fn[NUM_KRB_FUNCTIONS];
};
extern struct krbHandle zor_krb5_handle;
extern int newCredAPI;

// krb5_get_cred_via_tkt is looked up but never called, and has no
// declaration to take its type from.
#define KRB(name) ((decltype(&::name))zor_krb5_handle.fn[K_##name])

// Whether the Kerberos debug class is on, and whether the process runs
// set-user-id or set-group-id (library paths from the configuration or the
// environment are then not taken).
bool krbDebug_(void);
bool privilegedProcess_(void);

// Which of the four libraries a directory must hold: the batch library's
// loader wants all four; the base library's makes do with libcom_err and
// libkrb5, whose own dependencies bring the other two where they exist.
enum krbLibsNeeded { KRB_NEED_ALL, KRB_NEED_KRB5_AND_COM_ERR };

// The loader: one directory (options bit 0: one archive member holds the
// whole library), and a list of directories then the default ones, logging
// doneFmt (caller, directory) for the one that works; 1 when already loaded.
int krbLoadDir_(const char *dir, int options, enum krbLibsNeeded need);
int krbLoadList_(const char *dirList, int options, enum krbLibsNeeded need, const char *caller,
                 const char *doneFmt);
void krbUnload_(void);
// A name for a private temporary file in a directory of its own (0700),
// and its removal with that directory.
char *krbTmpFileName_(const char *prefix);
void krbRemoveTmpFile_(const char *name);
// The user's forwardable ticket-granting ticket as the bytes of a file
// credential cache: 0, or -1.
int krbForwardableTicket_(struct lenData *ticket);

int base_setTGTdataenv(void);
int base_krb5Init(const char *dirList);
int base_krb5Init_real(const char *dir);
int base_krb5_unload(void);
void *base_openkrb5Lib(const char *path);
void *base_getkrb5Symbol(void *handle, const char *name);
int base_krb5_getforwardable_ticket(struct lenData *ticket);
char *baseCreateTmpFileName(const char *prefix);
char *base_GetTGTEncoded(const struct lenData *ticket);


// The TGS principal of the client's realm: krbtgt/REALM@REALM.
static inline krb5_error_code tgsPrincipal(krb5_context ctx, krb5_principal client, krb5_principal *tgs)
{
    const krb5_data *realm = &client->realm;
    return KRB(krb5_build_principal_ext)(ctx, tgs, realm->length, realm->data, (unsigned int)strlen(KRB_TGS_NAME),
                                         KRB_TGS_NAME, realm->length, realm->data, 0);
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

#endif
