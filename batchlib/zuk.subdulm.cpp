// Interactive job start: before the request goes out a listening socket is
// opened for the execution side to call back on; once the job is accepted
// the post-submission programs run and the submitting process becomes the
// I/O helper, which inherits that socket.
#include "zuk.subdulm.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "lib.initenv.h"
#include "lib.sock.h"
#include "zuk.mervot.h"
#include "zuk.subuser.h"

#define DULM_PATH_LEN 256
#define DULM_ADDR_LEN 128
#define DULM_DEFAULT_DIE_CMD "skorv %s"
#define DULM_EXIT_FAILED (-1)

static char dulmPath[DULM_PATH_LEN];
static char dulmFdText[16];
static char *dulmArgv[5];

int createSocketWithNewPort(int *port)
{
    int family = ipv6enabled() == 1 ? AF_INET6 : AF_INET;
    uint16_t low = 0, high = 0;
    const char *range = zukParams[ZP_ZOR_DULM_PORT_RANGE].paramValue;
    if (range != NULL)
        parseDulmPortRange(range, &low, &high);
    int s = createSock2PortRange(family, low, high);
    if (s < 0) {
        zukerrno = ZUKE_ZOLIB;
        return -1;
    }
    unsigned char addr[DULM_ADDR_LEN];
    socklen_t len = sizeof(addr);
    if (getsockname(s, (struct sockaddr *)addr, &len) < 0) {
        close(s);
        zukerrno = ZUKE_ZOLIB;
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    if (port != NULL)
        *port = ntohs((uint16_t)sockaddr_getport((const struct sockaddr *)addr));
    return s;
}

int createDulmSock(struct submitReq *req)
{
    return createSocketWithNewPort(&req->dulmPort);
}

char *replaceString(const char *text, const char *pattern, const char *replacement)
{
    if (text == NULL || pattern == NULL || replacement == NULL || pattern[0] == '\0')
        return NULL;
    std::string out;
    size_t plen = strlen(pattern);
    for (const char *p = text;;) {
        const char *hit = strstr(p, pattern);
        if (hit == NULL) {
            out += p;
            break;
        }
        out.append(p, (size_t)(hit - p));
        out += replacement;
        p = hit + plen;
    }
    return strdup(out.c_str());
}

void runHulmerAndStartDulm(struct submit *sub, struct submitJobReply *reply, struct submitReq *req, int sock,
                           int64_t jobId)
{
    char jobIdText[32];
    snprintf(jobIdText, sizeof(jobIdText), "%lld", (long long)(jobId < 0 ? -1 : jobId));
    const char *queue = jobId >= 0 && reply != NULL && reply->queue != NULL ? reply->queue : "";
    makeCleanToRunHulmer(jobIdText, queue);
    if (runHulmer(sub) < 0)
        zo_syslog(LOG_WARNING, "%s: runHulmer() failed, zukerrno=%d zoerrno=%d", "runHulmerAndStartDulm", zukerrno,
                  zoerrno);
    startDulm(req, sock, jobId);
}

void startDulm(struct submitReq *req, int sock, int64_t jobId)
{
    // Dropping to the real ids is checked: the helper never runs with the
    // identity the submission was installed with.
    if (takeRealIdentity_() < 0) {
        perror("startDulm: setuid");
        _exit(DULM_EXIT_FAILED);
    }
    struct config_param table[] = {{"ZOR_SERVERDIR", NULL}, {NULL, NULL}};
    if (initenv_(table, NULL) < 0) {
        zo_perror("initenv dulm");
        _exit(DULM_EXIT_FAILED);
    }
    const char *jobIdText = zuk_jobidinstr(jobId);
    if (req->options2 & SUB2_BLOCK)
        putEnv("MIRT_BLOCK", jobIdText);
    putEnv("ZUK_JOBID", jobIdText);

    char defaultDie[sizeof(DULM_DEFAULT_DIE_CMD) + ZUK_JOBID_TEXT_LEN];
    snprintf(defaultDie, sizeof(defaultDie), DULM_DEFAULT_DIE_CMD, jobIdText);
    std::string die = defaultDie;
    const char *configured = getenv("ZOR_DULM_DIE_CMD");
    if (configured != NULL && configured[0] != '\0') {
        char *replaced = replaceString(configured, "%J", jobIdText);
        if (replaced != NULL) {
            die = replaced;
            free(replaced);
        }
    }
    putEnv("ZOR_DULM_DIE_CMD", die.c_str());
    if (logclass & LC_EXEC)
        zo_syslog(LOG_DEBUG, "Environment variable ZOR_DULM_DIE_CMD value : %s", getenv("ZOR_DULM_DIE_CMD"));

    const char *dir = table[0].paramValue != NULL ? table[0].paramValue : "";
    int n = snprintf(dulmPath, sizeof(dulmPath), "%s/dulm", dir);
    if (n < 0 || (size_t)n >= sizeof(dulmPath)) {
        fprintf(stderr, "%s/dulm: %s\n", dir, strerror(ENAMETOOLONG));
        _exit(DULM_EXIT_FAILED);
    }
    snprintf(dulmFdText, sizeof(dulmFdText), "%d", sock);
    static char minusN[] = "-N";
    static char modes[][2] = {"0", "1", "2"};
    int mode = !(req->options & SUB_PTY) ? 0 : !(req->options & SUB_PTY_SHELL) ? 1 : 2;
    dulmArgv[0] = dulmPath;
    dulmArgv[1] = minusN;
    dulmArgv[2] = dulmFdText;
    dulmArgv[3] = modes[mode];
    dulmArgv[4] = NULL;
    int flags = fcntl(sock, F_GETFD);
    if (flags >= 0)
        fcntl(sock, F_SETFD, flags & ~FD_CLOEXEC);
    execv(dulmPath, dulmArgv);
    perror(dulmPath);
    _exit(DULM_EXIT_FAILED);
}
