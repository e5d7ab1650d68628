// Privileged sockets and identity: a root process reserves sockets bound to
// privileged ports at fixed descriptors before it gives up root, switches
// its effective user between root and users, and starts programs through
// thin exec and process-group wrappers.
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

#include "zo.h"
#include "lib.id.h"
#include "lib.param.h"
#include "lib.priv.h"
#include "lib.table.h"

int totsockets_ = 0;
int currentsocket_ = 0;
int rootuid_ = 0;
int isBatchEstimatorMode = 0;

int opensocks_(int num)
{
    static const char fname[] = "opensocks_";
    int count = num >= 1 && num <= ZO_MAX_RESERVED_SOCKS ? num : ZO_DEFAULT_RESERVED_SOCKS;

    if (logclass & LC_COMM)
        zo_syslog(LOG_DEBUG, "%s: try to allocate num <%d> of socks", fname, num);
    int family = getMyAddressFamily();

    int i;
    for (i = 0; i < count; i++) {
        int target = ZO_FIRST_RESERVED_SOCK + i;
        int s = CreateSock_(family, SOCK_STREAM);
        if (s < 0) {
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG, "%s: CreateSock_ failed, iter:<%d> %s", fname, i, strerror(errno));
            break;
        }
        if (s == target)
            continue;
        if (dup2(s, target) < 0) {
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG, "%s: dup2() failed, old:<%d>, new<%d>, iter:<%d>  %s",
                          fname, s, target, i, strerror(errno));
            close(s);
            zoerrno = ZOE_SOCK_SYS;
            break;
        }
        fcntl(target, F_SETFD, FD_CLOEXEC);
        close(s);
    }
    if (i == 0)
        return -1;
    totsockets_ = i;
    currentsocket_ = ZO_FIRST_RESERVED_SOCK;
    if (logclass & LC_COMM)
        zo_syslog(LOG_DEBUG, "%s: returning num=<%d>", fname, i);
    return i;
}

int zo_fdbusy(int fd)
{
    if (fd < 0)
        return 0;
    for (int i = 0; i < VORN_NCHANS; i++) {
        // Closed channels are negative; asking for them would only set zoerrno.
        if (vornchans_[i] >= 0 && chanSock_(vornchans_[i]) == fd)
            return 1;
    }
    if (fd == cli_dulm_fd[0] || fd == cli_dulm_fd[1])
        return 1;
    if (h_tabReady_(&conn_table)) {
        hTabIter iter;
        for (hEnt *e = h_firstEnt_(&conn_table, &iter); e != NULL; e = h_nextEnt_(&iter)) {
            const int *fds = (const int *)e->data;
            if (fds != NULL && (fds[0] == fd || fds[1] == fd))
                return 1;
        }
    }
    if (rootuid_ && fd >= currentsocket_ && fd <= ZO_FIRST_RESERVED_SOCK + totsockets_ - 1)
        return 1;
    return 0;
}

int Bind_(int s, const struct sockaddr *addr, socklen_t len)
{
    return bind(s, addr, len);
}

int zorSetXUid(int, uid_t ruid, uid_t euid, uid_t, zoIdCall func)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: entering...", "zorSetXUid");
    if (func == ZO_IDCALL(setuid))
        return setuid(ruid);
    if (func == ZO_IDCALL(seteuid))
        return seteuid(euid);
    if (func == ZO_IDCALL(setreuid))
        return setreuid(ruid, euid);
    return 0;
}

int chuserId(uid_t uid, void (*handler)(int))
{
    static const char fname[] = "chuserId";

    if (isBatchEstimatorMode == ZO_ESTIMATOR_MODE)
        return (int)getuid();
    if (zorSetXUid(0, getuid(), uid, (uid_t)-1, ZO_IDCALL(seteuid)) < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "setresuid/seteuid", (int)uid);
        if (handler != NULL)
            handler(0);
        return -1;
    }
    if (uid == 0 && zorSetXUid(0, 0, 0, (uid_t)-1, ZO_IDCALL(setreuid)) < 0) {
        zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "setresuid/setreuid", (int)uid);
        if (handler != NULL)
            handler(1);
        return -1;
    }
    return 0;
}

int chuser_(uid_t uid, int keep, void (*handler)(int))
{
    if (isBatchEstimatorMode == ZO_ESTIMATOR_MODE)
        return (int)getuid();
    uid_t before = geteuid();
    if (keep)
        return (int)before;
    if (before == uid)
        return (int)before;

    int saved = errno;
    // Only root may take another user's id, so pass through root first.
    if (before != 0 && uid != 0)
        chuserId(0, handler);
    // A failed switch leaves the caller acting as someone else: say so, and
    // keep errno for it.
    if (chuserId(uid, handler) < 0)
        return -1;
    errno = saved;
    return (int)before;
}

int chuserAndGroup(uid_t uid)
{
    static const char fname[] = "chuserAndGroup";
    uid_t before = geteuid();

    struct passwd *pw = getpwuid(uid);
    if (pw != NULL && getegid() != pw->pw_gid) {
        gid_t gid = pw->pw_gid;
        // Only root may take another group; the user switch below passes
        // through root anyway.
        if (before != 0)
            chuserId(0, NULL);
        if (setegid(gid) < 0) {
            zo_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fname, "setegid", (int)gid);
            if (geteuid() != before)
                chuserId(before, NULL);
            return -1;
        }
    }
    if (chuser_(uid, 0, NULL) < 0)
        return -1;
    return (int)before;
}

void setBatchEstimatorMode(int mode)
{
    isBatchEstimatorMode = mode;
}

int getBatchEstimatorMode(void)
{
    return isBatchEstimatorMode;
}

int zorExecX(const char *path, char *const argv[], int (*execFn)(const char *, char *const[]))
{
    return execFn(path, argv);
}

void zorSetPgid(void)
{
    if (setpgid(0, getpid()) < 0)
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "zorSetPgid", "setpgid");
}

void zorExecLog(const char *cmd)
{
    const char *mls = genParams_[GP_ZOR_MLS_LOG].paramValue;
    if (mls == NULL || (mls[0] != 'y' && mls[0] != 'Y'))
        return;
    char user[ZO_USER_NAME_LEN];
    if (getZORUser_(user, sizeof(user)) != 0)
        user[0] = '\0';
    syslog(LOG_INFO, "%s: user - %s cmd - '%s'", "zorExecLog", user, cmd != NULL ? cmd : "");
}

// Security labels and capabilities are not supported here.
int zorNewLabel(void *)
{
    return 0;
}

int zorVerifyMac(void *, void *, void *, void *)
{
    return 0;
}

void zorChcap(void)
{
}
