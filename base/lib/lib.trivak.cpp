// Request authentication: what goes into the authentication block that
// follows every request header, chosen by ZOR_AUTH, and the server-side
// check of received blocks through one long-lived external authentication
// program that answers a request line and the credential with one byte.
#include "lib.trivak.h"

#include <arpa/inet.h>
#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <signal.h>

#include <string>
#include <unistd.h>

#include "lib.id.h"
#include "lib.mervot.h"
#include "lib.misc.h"
#include "lib.param.h"
#include "lib.rdwr.h"
#include "lib.xdr.h"
#include "lib.err.h"

#define TRIVAK_PATH_LEN 1024
#define TRIVAK_LINE_LEN 256     // 255 characters and the zero
#define ADDR_TEXT_LEN 46
#define ADMIN_NAME_LEN 40
#define CHILD_FAILED 255

static const char verifyLabel[] = "verifyTrivak/lib.trivak";

// The server-mode program's pipes: into its standard input, from its
// standard output.
static int toTrivak = -1;
static int fromTrivak = -1;
static int connected = 0;

static char adminName[ADMIN_NAME_LEN];

const char *getZORAuthKind(void)
{
    return genParams_[GP_ZOR_AUTH].paramValue;
}

// The kind by the configured text: "ident" and "trivak" exactly, "none" in
// any letter case, anything else the default kind.
static int authKind(void)
{
    const char *kind = getZORAuthKind();
    if (kind == NULL)
        return ZOR_AUTH_KIND_DEFAULT;
    if (strcmp(kind, "ident") == 0)
        return ZOR_AUTH_KIND_IDENT;
    if (strcmp(kind, "trivak") == 0)
        return ZOR_AUTH_KIND_EAUTH;
    if (strcasecmp(kind, "none") == 0)
        return ZOR_AUTH_KIND_NONE;
    return ZOR_AUTH_KIND_DEFAULT;
}

void setTrivakEnvVars(struct authAuxInfo *aux)
{
    if (aux == NULL)
        return;
    putEnv("ZOR_TRIVAK_CLIENT", aux->client);
    putEnv("ZOR_TRIVAK_SERVER", aux->server);
    putEnv("ZOR_TRIVAK_AUX_DATA", aux->auxData);
    putEnv("ZOR_TRIVAK_AUX_STATUS", aux->auxStatus);
    putEnv("ZOR_TRIVAK_AUX_PASS", aux->auxPass);
    putEnv("ZOR_TRIVAK_CHUNK", aux->chunk);
    if (aux->clusterName != NULL)
        putEnv("ZOR_TRIVAK_CLUSTERNAME", aux->clusterName);
}

void ChangeSpace2Escape(char *text)
{
    if (text == NULL)
        return;
    for (char *p = vyd_strchr(text, ' '); p != NULL; p = vyd_strchr(p + 1, ' '))
        *p = '|';
}

void ChangeEscape2Space(char *text)
{
    if (text == NULL)
        return;
    for (char *p = vyd_strchr(text, '|'); p != NULL; p = vyd_strchr(p + 1, '|'))
        *p = ' ';
}

// The program of both modes: the external server directory when set, else
// the server directory. -1 when the path does not fit: a cut one could
// name another program.
static int trivakPath(char *buf, size_t size)
{
    const char *dir = genParams_[GP_ZOR_EXT_SERVERDIR].paramValue;
    if (dir == NULL)
        dir = genParams_[GP_ZOR_SERVERDIR].paramValue;
    return composePath_(buf, size, "%s/%s", dir != NULL ? dir : "", "trivak");
}

int getTrivak(zorAuth *auth, const char *host, struct authAuxInfo *aux)
{
    char path[TRIVAK_PATH_LEN];
    char mode[] = "-c";
    char *argv[4] = {path, mode, const_cast<char *>(host != NULL ? host : ""), NULL};

    auth->k.trivak.len = 0;
    auth->k.trivak.data = NULL;
    int composed = trivakPath(path, sizeof(path));
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "runTrivak(): path=<%s>", path);
    struct lenData out = {0, NULL};
    if (composed < 0 || runEClient_(&out, argv, aux) < 0) {
        if (authTrace_())
            zo_syslog(LOG_ERR, "%s: %s(%s) failed.", "runTrivak", "runEClient", path);
        zoerrno = ZOE_EAUTH;
        return -1;
    }
    if (out.len == 0) {
        if (authTrace_())
            zo_syslog(LOG_DEBUG, "runTrivak: <%s> got no data", path);
        zoerrno = ZOE_EAUTH;
        return -1;
    }
    // The output buffer already ends with a zero after the bytes.
    auth->k.trivak.data = out.data;
    auth->k.trivak.len = out.len;
    if (authTrace_())
        zo_syslog(LOG_DEBUG, "runTrivak: <%s> got len=%d", path, out.len);
    return 0;
}

void releaseCredential_(zorAuth *auth)
{
    if (auth->kind == ZOR_AUTH_KIND_CRED || auth->kind == ZOR_AUTH_KIND_EAUTH ||
        auth->kind == ZOR_AUTH_KIND_INTERNAL) {
        free(auth->k.trivak.data);
        auth->k.trivak.data = NULL;
        auth->k.trivak.len = 0;
    }
}

int getAuth_(zorAuth *auth, const char *host, struct authAuxInfo *aux)
{
    auth->uid = (int)getuid();
    if (getZORUser_(auth->userName, sizeof(auth->userName)) != 0) {
        const char *fmt = failedZoFmt_;
        if (authTrace_())
            zo_syslog(LOG_DEBUG, fmt, "getAuth", "getZORUser_");
        zoerrno = ZOE_BADUSER;
        return -1;
    }
    auth->gid = (int)getgid();
    auth->kind = authKind();
    if (auth->kind == ZOR_AUTH_KIND_EAUTH)
        return getTrivak(auth, host, aux);
    return 0;
}

static void disconnect(void)
{
    if (fromTrivak >= 0)
        close(fromTrivak);
    if (toTrivak >= 0)
        close(toTrivak);
    fromTrivak = toTrivak = -1;
    connected = 0;
}

int areValidPipes(int, int readFd)
{
    struct timeval now = {0, 0};
    int cc = rd_select_(readFd, &now);
    if (cc > 0) {
        if (authTrace_())
            zo_syslog(LOG_DEBUG, "%s: got exception", "areValidPipes");
        return -1;
    }
    if (cc < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "areValidPipes", "rd_select");
        return -1;
    }
    return 0;
}

const char *getZORAdmin(void)
{
    static const char fname[] = "getZORAdmin";
    const char *fmt = failedZoFmt_;
    const char *nameFmt = failedNameZoFmt_;

    if (adminName[0] != '\0')
        return adminName;
    if (zo_getclustername() == NULL) {
        zo_syslog(LOG_ERR, fmt, fname, "zo_getclustername");
        return NULL;
    }
    struct clusterInfo *cl = zo_clusterinfo(NULL, NULL, NULL, 0, 0);
    if (cl == NULL) {
        zo_syslog(LOG_ERR, fmt, fname, "zo_clusterinfo");
        return NULL;
    }
    if (cl->nAdmins == 0) {
        if (my_getpwnamRetry(cl->managerName, "lib.trivak/getZORAdmin") == NULL) {
            if (errno != 0)
                zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "my_getpwnamRetry", cl->managerName);
            else
                zo_syslog(LOG_ERR, nameFmt, fname, "my_getpwnamRetry", cl->managerName);
            return NULL;
        }
        mystrncpy(adminName, cl->managerName, sizeof(adminName));
        return adminName;
    }
    int lastErrno = 0;
    std::string joined;
    for (int i = 0; i < cl->nAdmins; i++) {
        errno = 0;
        if (getpwzoruser_(cl->admins[i]) != NULL) {
            mystrncpy(adminName, cl->admins[i], sizeof(adminName));
            return adminName;
        }
        lastErrno = errno;
        if (authTrace_())
            zo_syslog(LOG_DEBUG, "%s: getpwzoruser_(admin) failed for %s", fname, cl->admins[i]);
        joined += cl->admins[i];
        joined += ' ';
    }
    errno = lastErrno;
    if (errno != 0)
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "getpwzoruser_", joined.c_str());
    else
        zo_syslog(LOG_ERR, nameFmt, fname, "getpwzoruser_", joined.c_str());
    return NULL;
}

static void runServerChild(char **argv, int in[2], int out[2], struct passwd *pw,
                           struct authAuxInfo *aux)
{
    static const char fname[] = "createPipes";
    char account[ADMIN_NAME_LEN];
    mystrncpy(account, pw->pw_name, sizeof(account));
    uid_t uid = pw->pw_uid;
    gid_t gid = pw->pw_gid;
    freepw(pw);
    if (switchToUser_(fname, account, uid, gid) < 0)
        _exit(CHILD_FAILED);
    resetChildSignals_();
    close(in[1]);
    if (in[0] != STDIN_FILENO && dup2(in[0], STDIN_FILENO) < 0)
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "dup2(in[0])");
    close(out[0]);
    if (out[1] != STDOUT_FILENO && dup2(out[1], STDOUT_FILENO) < 0)
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "dup2(out[1])");
    closeExtraFds_();
    zorSetPgid();
    setTrivakEnvVars(aux);
    zorExecX(argv[0], argv, execvp);
    zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "execvp", argv[0]);
    _exit(CHILD_FAILED);
}

int createPipes(char **argv, int *writeFd, int *readFd, struct authAuxInfo *aux)
{
    static const char fname[] = "createPipes";

    if (argv == NULL || writeFd == NULL || readFd == NULL)
        return -1;
    const char *account = sudoParams_[SP_ZOR_TRIVAK_USER].paramValue;
    if (account == NULL)
        account = getZORAdmin();
    if (account == NULL)
        return -1;
    int in[2], out[2];
    if (pipe(in) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "pipe(in)");
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    if (pipe(out) < 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", fname, "pipe(out)");
        close(in[0]);
        close(in[1]);
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    struct passwd *pw = getpwzoruser_r(account);
    if (pw == NULL) {
        // The caller is a daemon: it refuses this check rather than end.
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "getpwzoruser_r", account);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        zoerrno = ZOE_BADUSER;
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0)
        runServerChild(argv, in, out, pw, aux);
    freepw(pw);
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "fork", argv[0]);
        close(in[1]);
        close(out[0]);
        zoerrno = ZOE_FORK;
        return -1;
    }
    *writeFd = in[1];
    *readFd = out[0];
    return 0;
}

// A field of the request line: the program splits the line at blanks and
// reads up to the newline, so a field may hold neither.
static int plainField(const char *text)
{
    for (const unsigned char *p = (const unsigned char *)text; *p != '\0'; p++)
        if (*p == ' ' || *p < 0x20 || *p == 0x7f)
            return 0;
    return 1;
}

static const char *auxField(const char *text)
{
    return text != NULL ? text : "NULL";
}

// Builds the request line for a block; -1 when a field cannot travel in it
// or the line would not fit.
static int requestLine(char *line, size_t size, const zorAuth *auth, const struct sockaddr *from,
                       const struct authAuxInfo *aux)
{
    char user[ZOR_AUTH_USERNAME_LEN];
    if (strnlen(auth->userName, sizeof(auth->userName)) == sizeof(auth->userName))
        return -1;
    mystrncpy(user, stripDomainFromUsrName(auth->userName), sizeof(user));
    // A "|" already stands for a blank to the program, so a name holding
    // one cannot be told from the name with a blank there.
    for (const unsigned char *p = (const unsigned char *)user; *p != '\0'; p++)
        if (*p < 0x20 || *p == 0x7f || *p == '|')
            return -1;
    ChangeSpace2Escape(user);

    char addr[ADDR_TEXT_LEN];
    addr[0] = '\0';
    int port = 0;
    if (from != NULL) {
        if (sockaddr_ntop_address(from, addr, sizeof(addr), 0) == NULL)
            addr[0] = '\0';
        int stored = sockaddr_getport(from);
        port = stored >= 0 ? ntohs((uint16_t)stored) : 0;
    }
    const char *client = auxField(aux->client), *server = auxField(aux->server);
    const char *data = auxField(aux->auxData), *status = auxField(aux->auxStatus);
    if (!plainField(addr) || !plainField(client) || !plainField(server) || !plainField(data) ||
        !plainField(status))
        return -1;
    int len = snprintf(line, size, "%d %d %s %s %d %d %s %s %s %s\n", auth->uid, auth->gid, user,
                       addr, port, auth->k.trivak.len, client, server, data, status);
    return len > 0 && (size_t)len < size ? len : -1;
}

static int credentialKind(int kind)
{
    return kind == ZOR_AUTH_KIND_CRED || kind == ZOR_AUTH_KIND_EAUTH ||
           kind == ZOR_AUTH_KIND_INTERNAL;
}

int verifyTrivak_(zorAuth *auth, const struct sockaddr *from, struct authAuxInfo *aux)
{
    static struct authAuxInfo noAux = {};
    const char *fname = verifyLabel;
    const char *nameFmt = failedNameZoFmt_;

    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG, "%s ...", fname);
    const char *configured = getZORAuthKind();
    if (configured != NULL && strcmp(configured, "none") == 0)
        return 0;
    if (configured == NULL || strcmp(configured, "trivak") != 0)
        return -1;
    if (aux == NULL)
        aux = &noAux;
    int noData = aux->mode != NULL && strcmp(aux->mode, "TRIVAK_NO_DATA") == 0;

    char line[TRIVAK_LINE_LEN];
    line[0] = '\0';
    int lineLen = 0;
    if (!noData) {
        if (!credentialKind(auth->kind) || auth->k.trivak.len < 0 ||
            (auth->k.trivak.len > 0 && auth->k.trivak.data == NULL)) {
            zo_syslog(LOG_ERR, "%s: block of kind %d with credential length %d refused", fname,
                      auth->kind, credentialKind(auth->kind) ? auth->k.trivak.len : 0);
            return -1;
        }
        lineLen = requestLine(line, sizeof(line), auth, from, aux);
        if (lineLen < 0) {
            zo_syslog(LOG_ERR, "%s: the request of user id %d cannot be put into a request line",
                      fname, auth->uid);
            return -1;
        }
    }

    char path[TRIVAK_PATH_LEN];
    if (trivakPath(path, sizeof(path)) < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fname, "trivakPath", line);
        return -1;
    }
    if (logclass & LC_AUTH)
        zo_syslog(LOG_DEBUG, "%s: <%s> path <%s> connected=%d", fname, line, path, connected);
    if (connected && areValidPipes(toTrivak, fromTrivak) < 0) {
        zo_syslog(LOG_INFO, "%s: %s(%s) failed.", fname, "areValidPipes", line);
        disconnect();
    }
    if (!connected) {
        char mode[] = "-s";
        char *argv[3] = {path, mode, NULL};
        if (createPipes(argv, &toTrivak, &fromTrivak, aux) < 0) {
            zo_syslog(LOG_ERR, nameFmt, fname, "createPipes", line);
            toTrivak = fromTrivak = -1;
            connected = 0;
            return -1;
        }
        connected = 1;
        if (logclass & LC_AUTH)
            zo_syslog(LOG_DEBUG, "%s: trivak server created with FD <%d>", fname, fromTrivak);
    }
    if (noData) {
        auth->uid = toTrivak;
        auth->gid = fromTrivak;
        return 0;
    }

    // A program gone between two checks must fail this check, not end the
    // daemon through SIGPIPE.
    struct sigaction ignore = {}, old;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    int cc = b_write_fix(toTrivak, line, lineLen);
    if (cc != lineLen) {
        zo_syslog(LOG_ERR, "%s: b_write_fix <%s> failed, cc=%d, i=%d: %m", fname, line, cc, lineLen);
        sigaction(SIGPIPE, &old, NULL);
        disconnect();
        return -1;
    }
    if (logclass & (LC_AUTH | LC_COMM))
        zo_syslog(LOG_DEBUG, "%s: b_write_fix <%s> ok, cc=%d, i=%d", fname, line, cc, lineLen);
    int credLen = auth->k.trivak.len;
    cc = credLen > 0 ? b_write_fix(toTrivak, auth->k.trivak.data, credLen) : 0;
    sigaction(SIGPIPE, &old, NULL);
    if (cc != credLen) {
        zo_syslog(LOG_ERR, "%s: b_write_fix <%s> failed, trivak.len=%d, cc=%d", fname, line,
                  credLen, cc);
        disconnect();
        return -1;
    }
    if (logclass & (LC_AUTH | LC_COMM))
        zo_syslog(LOG_DEBUG, "%s: b_write_fix <%s> trivak.len=%d ok, cc=%d", fname, line, credLen, cc);
    char answer = 0;
    cc = b_read_fix(fromTrivak, &answer, 1);
    if (cc != 1) {
        zo_syslog(LOG_ERR, "%s: b_read_fix <%s> failed, cc=%d: %m", fname, line, cc);
        disconnect();
        return -1;
    }
    if (answer == '1')
        return 0;
    zo_syslog(LOG_ERR, "%s: trivak <%s> len=%d failed, rc=%c", fname, line, credLen, answer);
    return -1;
}
