// Base error numbers: the process-wide zoerrno, its fixed table of texts,
// and the two line writers behind the log files. Log formats may carry one
// private directive ("%M", "%m" or "%k") that is expanded before printf runs.
#include "zo.h"
#include "lib.err.h"

#include <errno.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

const char failedZoFmt_[] = "%s: %s() failed. %M.";
const char failedNameZoFmt_[] = "%s: %s(%s) failed. %M";

int zoerrno = 0;
int zo_nerr = ZOE_NERR;
int masterVornDown = 0;
const char *LOG_VERSION = "3.4.0";
int estMode = 0;

// Indexed by the error number; codes 152 and 153 have no text.
const char *zo_errmsg[ZOE_ERRMSG_COUNT] = {
    "Error 0",
    "XDR operation error",
    "Failed in sending/receiving a message",
    "Bad arguments",
    "Cannot locate master VORN now, try later",
    "VORN is down; try later",
    "VORN protocol error",
    "A socket operation has failed",
    "Failed in an accept system call",
    "Bad ZOR task configuration file format",
    "Not enough host(s) currently eligible",
    "No host is eligible",
    "Communication time out",
    "Dulm has not been started",
    "Operation permission denied by VORN",
    "Operation ignored by VORN",
    "Host name not recognizable by VORN",
    "Host already locked",
    "Host was not locked",
    "Unknown host model",
    "A signal related system call failed",
    "Bad resource requirement syntax",
    "No remote child",
    "Memory allocation failed",
    "Unable to open file zor.conf",
    "Bad configuration environment, something missing in zor.conf?",
    "Vorn is not a registered service",
    "Sorv is not a registered service",
    "SORV is serving too many connections",
    "Bad user ID",
    "Root user rejected",
    "User permission denied",
    "Bad operation code",
    "Protocol error with SORV",
    "SORV callback fails; see SORV error log for more details",
    "SORV malloc fails",
    "Fatal error in SORV; check SORV error log for more details",
    "SORV cannot alloc pty",
    "SORV cannot allocate socketpair as stdin/stdout/stderr for task",
    "SORV fork fails",
    "Running out of privileged socks",
    "getwd failed",
    "Connection is lost",
    "No such remote child",
    "Permission denied",
    "Ptymode inconsistency on zo_rtask",
    "Bad host name",
    "DULM protocol error",
    "A wait system call failed",
    "Bad parameters for setstdin",
    "Insufficient list length for returned rpids",
    "Invalid cluster name",
    "Incompatible versions of tty params",
    "Failed in a execv() system call",
    "No such directory",
    "Directory may not be accessible",
    "Invalid service Id",
    "Request from a non-ZOR host rejected",
    "Unknown resource name",
    "Unknown resource value",
    "Task already exists",
    "Task does not exist",
    "Task table is full",
    "A resource limit system call failed",
    "Bad index name list",
    "Reserved error 65",
    "VORN malloc failed",
    "NIO not initialized",
    "Bad syntax in zor.conf",
    "File operation failed",
    "A connect sys call failed",
    "A select system call failed",
    "End of file",
    "Bad zor accounting record format",
    "Bad time specification",
    "Unable to fork child",
    "Failed to setup pipe",
    "Unable to access mervot/ostrik file",
    "Failed to execute DCE task",
    "External authentication failed",
    "Cannot open file",
    "Out of communication channels",
    "Bad communication channel",
    "Internal library error",
    "Protocol error with server",
    "A thread system call failed",
    "A system call failed",
    "Failed to logon user",
    "Failed to get rusage",
    "No shared resources",
    "Bad resource name",
    "Failed to contact SORV parent",
    "Failed to get user password. Use the hoskir command to register user password",
    "Unable to open zor.sudoers",
    "zor.sudoers must only be readable by root",
    "i18n setlocale failed",
    "i18n catopen failed",
    "i18n malloc failed",
    "Cannot allocate memory",
    "A registry system call failed",
    "Close a NULL-FILE pointer",
    "Slave VORN configuration is not ready yet",
    "Master VORN is down; try later",
    "Requested label is not valid",
    "Requested label is above your allowed range",
    "Request label rejected by /etc/rhost.conf",
    "Request label doesn't dominate current label",
    "The ZOR file server cannot accept any new connections because there are no more CALs. "
    "We suggest that you license Windows NT Server on a \"per seat\" basis, instead of \"per server\"",
    "The network location cannot be reached. For information about network troubleshooting, "
    "see Windows Help",
    "Failed to get configuration information from hosts specified by the ZOR_SERVER_HOSTS "
    "parameter in zor.conf",
    "Failed to initialize terminal service session.",
    "Dynamic addHost denied.",
    "Reserved error 112",
    "Unable to open file voq.conf",
    "There is either a configuration error in voq.conf or some mandatory parameters are missing "
    "in voq.conf or in one or more environment variables.",
    "Bad syntax in voq.conf",
    "Failed to get configuration information from hosts specified by the VOQ_MASTER_LIST "
    "parameter in voq.conf",
    "Failed to lookup hostname from Name server",
    "User password incorrect.",
    "User name is not in password database.",
    "The host is not a Windows host.",
    "The host is not a master candidate host.",
    "Permission denied. This command must be issued from a master, master candidate or local host.",
    "VOQ_DISABLE_UNRESOLVABLE_HOST is configured, master will ingore unresolvable host.",
    "Resource is not consumable.",
    "Host is in exiting loop for rejected by clusters.",
    "Bad string syntax.",
    "Fail to persist live reconfig in master VORN.",
    "Live reconfig operation is failed in VORN.",
    "The host type can not be recognized. Please check ZOR_WINDOWS_HOST_TYPES, and assure the "
    "host types defined by ZOR_WINDOWS_HOST_TYPES also be defined in zor.shared.",
    "Reserved error 130",
    "Reserved error 131",
    "Miss error message for ZOE_SLOTS_IN_RUSAGE",
    "Miss error message for ZOE_INVALID_EXCLAMATION_MARK",
    "Miss error message for ZOE_INVALID_MASTERHOSTS_NUMBER",
    "Cannot remove Gadrikel job container",
    "",
    "The registering host is recognized as a server or static client",
    "VORN could not complete the host registration",
    "An integer must follow an open bracket",
    "An end index must follow a dash or colon",
    "Integers must come before and after the comma",
    "Incorrect condensed host specification",
    "The start index cannot be greater than the end index",
    "The index must be fewer than 10 digits",
    "You specified an end index that has fewer digits than the start index",
    "The end index you specified has more prefix numbers (zeroes) than that of the start index",
    "Index must be an integer or a range",
    "You cannot specify a number of hosts with -m option that exceeds the value of "
    "ZUK_MAX_ASKED_HOSTS_NUMBER in zor.conf",
    "No space left on device.",
    "No nvidia gpu topology on host",
    "Vorn failed to initialize cpu binding information",
};

// Catalogue numbers: there is no catalogue, but callers may pass them along.
const int zo_errmsg_ID[ZOE_ERRMSG_COUNT] = {
#define ZO_ID10(b) 100 + (b), 101 + (b), 102 + (b), 103 + (b), 104 + (b), \
                   105 + (b), 106 + (b), 107 + (b), 108 + (b), 109 + (b)
    ZO_ID10(0), ZO_ID10(10), ZO_ID10(20), ZO_ID10(30), ZO_ID10(40),
    ZO_ID10(50), ZO_ID10(60), ZO_ID10(70), ZO_ID10(80), ZO_ID10(90),
    ZO_ID10(100), ZO_ID10(110), ZO_ID10(120), ZO_ID10(130), ZO_ID10(140),
    250, 251,
#undef ZO_ID10
};

// Codes whose text is followed by the operating system's reason.
static const int sysCallCodes[] = {
    ZOE_MSG_SYS, ZOE_SOCK_SYS, ZOE_ACCEPT_SYS, ZOE_SIG_SYS, ZOE_WAIT_SYS,
    ZOE_EXECV_SYS, ZOE_LIMIT_SYS, ZOE_FILE_SYS, ZOE_CONN_SYS, ZOE_SELECT_SYS,
    ZOE_PIPE, ZOE_ESUB, ZOE_MISC_SYS, ZOE_REGISTRY_SYS,
};

static bool isSysCallCode(int code)
{
    for (int c : sysCallCodes)
        if (c == code)
            return true;
    return false;
}

// The system's own text for an error number, or NULL when it has none
// (strerror would invent "Unknown error N").
static const char *sysErrText(int errnum)
{
    return strerrordesc_np(errnum);
}

const char *zo_sysmsg(void)
{
    static char buf[256];
    int saved = errno;

    if (zoerrno < 0 || zoerrno >= ZOE_ERRMSG_COUNT) {
        snprintf(buf, sizeof(buf), "Error %d", zoerrno);
        return buf;
    }
    if (isSysCallCode(zoerrno)) {
        const char *sys = saved >= 1 ? sysErrText(saved) : NULL;
        if (sys)
            snprintf(buf, sizeof(buf), "%s: %s", zo_errmsg[zoerrno], sys);
        else
            snprintf(buf, sizeof(buf), "%s: unknown system error %d", zo_errmsg[zoerrno], saved);
        return buf;
    }
    if (zoerrno == ZOE_VORN_DOWN && masterVornDown == 1)
        return zo_errmsg[ZOE_MASTER_VORN_DOWN];
    return zo_errmsg[zoerrno];
}

void zo_perror(const char *usrmsg)
{
    if (usrmsg) {
        fputs(usrmsg, stderr);
        fputs(": ", stderr);
    }
    fputs(zo_sysmsg(), stderr);
    fputc('\n', stderr);
}

// Length of the conversion at fmt[i] (which is '%'), or 0 when the format
// ends inside it.
static size_t convLength(const std::string &fmt, size_t i)
{
    size_t j = i + 1;
    while (j < fmt.size() && strchr("-+ #0'123456789.*hlLqjzt", fmt[j]))
        j++;
    return j < fmt.size() ? j - i + 1 : 0;
}

// Drops a conversion left unfinished at the end of a cut format, so printf
// never sees a dangling '%'.
static void trimUnfinished(std::string &fmt)
{
    for (size_t i = 0; i < fmt.size();) {
        if (fmt[i] != '%') {
            i++;
            continue;
        }
        size_t n = convLength(fmt, i);
        if (n == 0) {
            fmt.resize(i);
            return;
        }
        i += n;
    }
}

const char *err_str_(int errnum, const char *fmt, char *buf)
{
    static const char directives[] = {'M', 'm', 'k'};

    if (!fmt)
        return "";
    std::string f(fmt);

    // Find the first occurrence of the first directive kind present, as a
    // conversion of its own ("%%M" is a literal and not a directive).
    size_t at = std::string::npos;
    for (char d : directives) {
        for (size_t i = 0; i + 1 < f.size(); i++) {
            if (f[i] != '%')
                continue;
            if (f[i + 1] == d) {
                at = i;
                break;
            }
            i++;  // step over the conversion letter or the second '%'
        }
        if (at != std::string::npos)
            break;
    }
    if (at == std::string::npos)
        return fmt;

    std::string text;
    if (f[at + 1] == 'M') {
        text = zo_sysmsg();
    } else {
        const char *sys = sysErrText(errnum);
        if (sys) {
            text = sys;
        } else {
            char num[32];
            snprintf(num, sizeof(num), "error %d", errnum);
            text = num;
        }
    }

    // The inserted text prints as itself, and any other directive left in
    // the format prints literally: neither may reach printf as a conversion.
    std::string out;
    for (size_t i = 0; i < f.size(); i++) {
        if (i == at) {
            for (char c : text) {
                if (c == '%')
                    out += '%';
                out += c;
            }
            i++;
            continue;
        }
        out += f[i];
        if (f[i] != '%' || i + 1 >= f.size())
            continue;
        char next = f[i + 1];
        if (next == 'M' || next == 'm' || next == 'k')
            out += '%';
        else
            out += f[++i];
    }

    if (out.size() > ZO_ERRSTR_BUFSIZE - 1) {
        out.resize(ZO_ERRSTR_BUFSIZE - 1);
        trimUnfinished(out);
    }
    memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}

// Repetition state of verrlog_, one for the process and every stream.
static char lastMsg[16384];
static bool lastMsgSet = false;
static int repeatCount = 0;
static time_t lastWriteTime = 0;
static time_t lastRepeatTime = 0;

void formatLogMsg_(int errnum, const char *fmt, va_list ap, char *fmtBuf, char *msg, size_t size)
{
    errno = errnum;     // also for the text of a system-call zoerrno under %M
    const char *f = err_str_(errnum, fmt, fmtBuf);
    errno = errnum;
    vsnprintf(msg, size, f, ap);
}

void verrlog_(int level, FILE *fp, const char *fmt, va_list ap)
{
    static char fmtBuf[ZO_ERRSTR_BUFSIZE];
    static char msg[16384];
    static char tail[16384];
    static char estField[2048];

    formatLogMsg_(errno, fmt, ap, fmtBuf, msg, sizeof(msg));

    time_t now = time(NULL);
    if (estMode >= 1) {
        if (estMode >= 2)
            snprintf(estField, sizeof(estField), "<%s>", i18n_ctime(zo_catd, 2, &now));
        struct timeval tv;
        gettimeofday(&tv, NULL);
        now = tv.tv_sec;
    }

    if (lastMsgSet && strcmp(msg, lastMsg) == 0 && now - lastWriteTime < ZO_LOG_REPEAT_WINDOW) {
        repeatCount++;
        lastRepeatTime = now;
        return;
    }

    if (repeatCount != 0) {
        fprintf(fp, "%s %d ", i18n_ctime(zo_catd, 2, &lastRepeatTime), (int)getpid());
        fprintf(fp, "Last message repeated %d time(s).\n", repeatCount);
    }
    fprintf(fp, "%s %d ", i18n_ctime(zo_catd, 2, &now), (int)getpid());
    // A tail longer than the buffer is cut there.
    int n;
    if (level < 0)
        n = snprintf(tail, sizeof(tail), "%s %s", LOG_VERSION, msg);
    else if (estMode >= 2)
        n = snprintf(tail, sizeof(tail), "%d %s %s %s", level, LOG_VERSION, estField, msg);
    else
        n = snprintf(tail, sizeof(tail), "%d %s %s", level, LOG_VERSION, msg);
    if (n < 0)
        tail[0] = '\0';
    fputs(tail, fp);
    fputc('\n', fp);
    fflush(fp);

    memcpy(lastMsg, msg, sizeof(lastMsg));
    lastMsgSet = true;
    repeatCount = 0;
    lastWriteTime = now;
}

void zo_errlog(FILE *fp, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    verrlog_(-1, fp, fmt, ap);
    va_end(ap);
}

int verrlogQuery_(FILE *fp, const char *fmt, va_list ap)
{
    static char fmtBuf[ZO_ERRSTR_BUFSIZE];
    static char msg[16384];

    formatLogMsg_(errno, fmt, ap, fmtBuf, msg, sizeof(msg));
    time_t now = time(NULL);
    fprintf(fp, "%s %s ", i18n_ctime(zo_catd, 2, &now), msg);
    fputc('\n', fp);
    return fflush(fp);
}

void setEstimatorLogMode(int on)
{
    estMode = 0;
    if (on)
        estMode = (getCurLogMask() & (1 << LOG_DEBUG)) ? 2 : 1;
}

int getEstimatorLogMode(void)
{
    return estMode;
}
