// Remote execution client, internal side: the wire records exchanged with
// the remote execution server, its file-server task and the local I/O
// helper, the pending-request handles, the task table and the connection
// layer that all remote operations go through.
#ifndef LIB_REX_H
#define LIB_REX_H

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <termios.h>

#include "zo.h"
#include "lib.xdr.h"

// ---- Request codes ---------------------------------------------------------

enum sorvOpCode {
    SORV_CONNECT = 1,
    SORV_RTASK = 3,
    SORV_SETENV = 4,
    SORV_STTY = 5,
    SORV_RKILL = 6,
    SORV_CHDIR = 8,
    SORV_GETPID = 9,
    SORV_RUSAGE = 10,
    SORV_TASKMSG = 11,
    SORV_SETENV_ASYNC = 14,
    SORV_STTY_ASYNC = 15,
    SORV_RTASK2 = 104,
    SORV_CREATEDIR = 106,
};

// Return codes of the server that the client treats specially.
#define SORV_RC_OK 0
#define SORV_RC_DONE 38             // success as well
#define SORV_RC_UNKNOWN_BASE 10000  // unlisted codes reach callers above this

#define SORV_DEFAULT_PORT 36002
#define SORV_DEFAULT_TIMEOUT 120
#define SORV_SEQ_WRAP 65535         // numbering goes on from SORV_SEQ_RESTART
#define SORV_SEQ_RESTART 10
#define SORV_HOST_MAX 1024
#define SORV_CWD_LEN 4096
#define SORV_CWD_WIRE_MAX 1024
#define SORV_CHDIR_WIRE_MAX 256
#define SORV_NLIMITS 12
#define SORV_VERSION_RUSAGE_KVP 34
#define SORV_VERSION_CONNECT_DATA 3
#define SORV_VERSION_CONNECT_OPTIONS 19
#define ZO_INITREX_KEEP_ROOT 0x1
#define ZO_CONNECT_NO_GASKOL 0x4

// ---- Wire records ----------------------------------------------------------

struct sorvConnect {
    struct afsTokens tokens;
    struct lenData eexec;
    int options;
};

struct sorvCmdBill {
    uint16_t retport;           // network byte order
    int rpid;
    int filemask;
    int priority;
    int options;
    char cwd[SORV_CWD_LEN];
    char **argv;
    zoRlimit rlimits[SORV_NLIMITS];
};

struct sorvSetenv {
    char **env;
};

struct sorvStty {
    struct termios termattr;
    struct winsize ws;
};

// Id kinds of the signal and usage requests.
#define SORV_ID_TASK 1
#define SORV_ID_PROC 2

struct sorvRKill {
    int rid;
    int whatid;
    int signal;
};

struct sorvGetpid {
    int rpid;
    int pid;
};

struct sorvGetRusage {
    int rid;
    int whatid;
    int options;
};

struct sorvChdir {
    char dir[SORV_CWD_LEN];
};

struct sorvControl {
    int opCode;
    int data;
};

struct rcreatedir {
    char *path;
};

struct sorvSignal {
    int first;
    int second;
};

struct sorvKillTasks {
    int n;
    struct sorvSignal *tasks;
};

struct sorvTaskInfo {
    int a, b, c;
};

struct sorvMonitorTasksReply {
    int n;
    struct sorvTaskInfo *tasks;
};

#define SORV_MONITOR_TEXT1 256
#define SORV_MONITOR_TEXT2 512
struct sorvMonitorTasks {
    char text1[SORV_MONITOR_TEXT1];
    int int1;
    char text2[SORV_MONITOR_TEXT2];
    int n;
    int *first;
    int *second;
    time_t when;
    int int2, int3, int4;
};

struct sorvMonitorTasksRusage {
    int first;                  // not on the wire
    int second;
    int third;
    struct jRusage *ru;
};

struct sorvReportTasksInfo {
    int n;
    struct sorvMonitorTasksRusage *tasks;
};

struct sorvJobAttachInfo {
    int int1, int2, int3, int4, int5;
    time_t when;
    char *str1;
    char *str2;
};

// The file server's requests.
#define ROPEN_PATH_WIRE_MAX 256
#define ROPEN_LONG_PATH_ID 21
#define ROPEN_SET_VERSION 17
struct ropenReq {
    char fn[SORV_CWD_LEN];
    int flags;
    int mode;
};

struct rrdwrReq {
    int fd;
    int len;
};

struct rlseekReq {
    int fd;
    int whence;
    int offset;
};

// The I/O helper's records.
#define DULM_VERSION_CONNECT 5
struct dulmConnect {
    int first, second, third;
};

struct kvp {
    char *key;
    char *value;
};

struct dulmConnectKVP {
    int first, second, third;
    int n;
    struct kvp *pairs;
};

struct dulmReplyKVP {
    int n;
    struct kvp *pairs;
};

struct dulmStatus {
    int status;
    int value;
    struct rusage ru;
};

bool_t xdr_sorvConnect(XDR *xdrs, struct sorvConnect *rec, ZORHeader *hdr);
bool_t xdr_sorvCmdBill(XDR *xdrs, struct sorvCmdBill *rec, ZORHeader *hdr);
bool_t xdr_sorvSetenv(XDR *xdrs, struct sorvSetenv *rec, ZORHeader *hdr);
bool_t xdr_sorvStty(XDR *xdrs, struct sorvStty *rec, ZORHeader *hdr);
bool_t xdr_sorvRKill(XDR *xdrs, struct sorvRKill *rec, ZORHeader *hdr);
bool_t xdr_sorvGetpid(XDR *xdrs, struct sorvGetpid *rec, ZORHeader *hdr);
bool_t xdr_sorvGetRusage(XDR *xdrs, struct sorvGetRusage *rec, ZORHeader *hdr);
bool_t xdr_sorvChdir(XDR *xdrs, struct sorvChdir *rec, ZORHeader *hdr);
bool_t xdr_sorvControl(XDR *xdrs, struct sorvControl *rec, ZORHeader *hdr);
bool_t xdr_rcreatedir(XDR *xdrs, struct rcreatedir *rec, ZORHeader *hdr);
bool_t xdr_sorvSignal(XDR *xdrs, struct sorvSignal *rec, ZORHeader *hdr);
bool_t xdr_sorvKillTasks(XDR *xdrs, struct sorvKillTasks *rec, ZORHeader *hdr);
bool_t xdr_sorvTaskInfo(XDR *xdrs, struct sorvTaskInfo *rec, ZORHeader *hdr);
bool_t xdr_sorvMonitorTasksReply(XDR *xdrs, struct sorvMonitorTasksReply *rec, ZORHeader *hdr);
bool_t xdr_sorvMonitorTasks(XDR *xdrs, struct sorvMonitorTasks *rec, ZORHeader *hdr);
bool_t xdr_sorvMonitorTasksRusage(XDR *xdrs, struct sorvMonitorTasksRusage *rec, ZORHeader *hdr);
bool_t xdr_sorvReportTasksInfo(XDR *xdrs, struct sorvReportTasksInfo *rec, ZORHeader *hdr);
bool_t xdr_sorvJobAttachInfo(XDR *xdrs, struct sorvJobAttachInfo *rec, ZORHeader *hdr);
bool_t xdr_ropenReq(XDR *xdrs, struct ropenReq *rec, ZORHeader *hdr);
bool_t xdr_rrdwrReq(XDR *xdrs, struct rrdwrReq *rec, ZORHeader *hdr);
bool_t xdr_rlseekReq(XDR *xdrs, struct rlseekReq *rec, ZORHeader *hdr);
bool_t xdr_noxdr(XDR *xdrs, int len, ZORHeader *hdr);
bool_t xdr_dulmConnect(XDR *xdrs, struct dulmConnect *rec, ZORHeader *hdr);
bool_t xdr_kvp(XDR *xdrs, struct kvp *rec, ZORHeader *hdr);
bool_t xdr_dulmConnectKVP(XDR *xdrs, struct dulmConnectKVP *rec, ZORHeader *hdr);
bool_t xdr_dulmReplyKVP(XDR *xdrs, struct dulmReplyKVP *rec, ZORHeader *hdr);
bool_t xdr_dulmStatus(XDR *xdrs, struct dulmStatus *rec, ZORHeader *hdr);
int xdrsize_SorvSignal(const struct sorvSignal *rec);
int xdrsize_SorvKillTasks(const struct sorvKillTasks *rec);
int xdrsize_SorvMonitorTasks(const struct sorvMonitorTasks *rec);
int xdrsize_kvp(const struct kvp *rec);
int xdrsize_dulmConnectKVP(const struct dulmConnectKVP *rec);
int xdrsize_dulmReplyKVP(const struct dulmReplyKVP *rec);

// ---- Pending requests --------------------------------------------------------

typedef struct zoRequest {
    int tid;
    int seq;
    int sock;
    int rc;
    int done;
    void *extra;
    char *replyBuf;
    int replyLen;
    int (*complete)(struct zoRequest *req);
    int (*callback)(struct zoRequest *req, void *arg);
    void *arg;
} zoRequest;

typedef int (*zoReqCompleteFn)(zoRequest *req);
typedef int (*zoReqCallbackFn)(zoRequest *req, void *arg);

zoRequest *zoReqHandCreate_(int tid, int seq, int sock, void *extra, zoReqCompleteFn complete,
                            zoReqCallbackFn callback, void *arg);
// A handle for the request just sent (currentSN) on the socket, appended
// to requestQ; NULL with zoerrno 23.
zoRequest *zoReqQueue_(int tid, int sock, void *extra, zoReqCompleteFn complete, zoReqCallbackFn callback,
                       void *arg);
int zoReqWait_(zoRequest *req, int ignored);
int zoReqTest_(zoRequest *req);
void zoReqFree_(zoRequest *req);
int zoReqCmp_(int seq, zoRequest *req, void *extra);
// Takes a handle off requestQ when it is still there (a wait given up).
void zoReqForget_(zoRequest *req);

// ---- Task table ----------------------------------------------------------------

#define TID_BUCKETS 23

enum tMsgType { TMSG_DATA = 0, TMSG_LOSTCONN = 1, TMSG_EOF = 2 };

struct tMsg {
    int type;
    char *data;
    int len;
};

struct tid {
    int tid;
    int sock;
    char *host;
    zoQueue *msgQueue;
    int eof;
    int refCount;
    uint16_t port;
    struct tid *next;
};

int tid_register(int tid, int sock, uint16_t port, const char *host, int withQueue);
struct tid *tid_find(int tid);
struct tid *tidFindIgnoreConn_(int tid);
int tid_remove(int tid);
void tid_lostconnection(int sock);
int tidSameConnection_(int sock, int *count, int **tids);
int enqueueTaskMsg_(int sock, int tid, ZORHeader *hdr);
void tMsgDestroy_(void *msg);
// Whether a task-message header marks the end of the task's messages.
int isTaskMsgEnd_(const ZORHeader *hdr);

// ---- Connections and requests ------------------------------------------------------

extern struct sockaddr_storage sorv_addr_;
extern ZOBitSet *connection_ok_;
extern zoQueue *requestQ;
extern unsigned int requestSN;
extern int zor_sorv_version;
extern struct config_param zorbaseParams_[];
enum { ZORBASE_KRB_TGT_FWD, ZORBASE_KRB_LIB_PATH };

// The pending-request queue and the acknowledged-connection set, made
// once: 0, or -1 with zoerrno 23.
int initRexState_(void);
int resetSorvAddr(const char *host, unsigned short port);
int zoConnWait_(const char *host);
// The acknowledgement step before the first request on a connection: 0, or
// -1 with the socket closed and the connection forgotten.
int connAck_(int sock, const char *host);
// The readable-wait of the remote calls: 1 readable, 0 time-out, -1 failed.
int sorvWaitReadable_(int sock, struct timeval *timeout);
// The next sequence number of the shared counter, stored as currentSN and
// on the socket's connection.
int nextSorvSN_(int sock);
int callSorv_(int sock, int opCode, void *body, char *buf, int bufLen, zoXdrFunc codec, int *listenSock,
              struct timeval *timeout, zorAuth *auth);
int sendCmdBill_(int sock, int opCode, struct sorvCmdBill *bill, int *listenSock, struct timeval *timeout);
int ackReturnCode_(int sock);
int expectReturnCode_(int sock, int seq, ZORHeader *hdr);
int ackAsyncReturnCode_(int sock, ZORHeader *hdr);
void _lostconnection_(const char *host);
int sorvRC2ZOErr_(int rc);
// The host of a task's connection (the registered name when the socket
// has none).
void taskHost_(const struct tid *t, char *host);
// Closes the socket and forgets its host's connection.
void closeAndForget_(int sock);
int sorvTimeout_(void);

// ---- Remote tasks --------------------------------------------------------------

extern short dulm_ok_;
extern int cli_dulm_fd[2];
extern uint16_t retport;
extern int rpid;
extern char rexcwd_[SORV_CWD_WIRE_MAX];

#define RTASK_TTY 0x1
#define RTASK_TASKPORT 0x4
#define RTASK_TTY_MODE2 0x8
#define RTASK_MSGQUEUE 0x10
#define RTASK_NEG_TID 0x40
#define RTASK_STTY_ASYNC 0x80
#define RTASK_STDERR 0x100

int zo_rtaske_(const char *host, char **argv, int options, char **envp, int opCode);
void setRexWd_(const char *dir);
void initSigHandler(int sig);
void default_tstp_(int sig);
unsigned short getTaskPort(int sock);
int zoRGetpid_(int tid, int ignored);
zoRequest *zoRGetpidAsync_(int tid, int *pid);
int zoRGetpgrp_(int sock, int tid, int pid);
int rgetpidCompletionHandler_(zoRequest *req);

// ---- Remote process control --------------------------------------------------------

int rsetenv_(const char *host, char **envp, int mode);
int rstty_(const char *host);
int rstty_async_(const char *host);
int do_rstty_(int sock, int fd, int noEcho);
zoRequest *zoIRGetRusage_(int tid, struct jRusage *ru, zoReqCallbackFn callback, void *arg, int options);
zoRequest *zoGetIRProcRusage_(const char *host, int tid, int pid, struct jRusage *ru, zoReqCallbackFn callback,
                              void *arg);
int rgetRusageCompletionHandler_(zoRequest *req);
int zoRSig_(const char *host, int id, int sig, int options);
int sendSig_(const char *host, int id, int sig, int options);
int getLimits(zoRlimit *limits);
int mygetLimits(zoRlimit *limits);

// ---- Ticket forwarding ---------------------------------------------------------------

int base_setTGTdataenv(void);

#define RSIG_TASK 0x1
#define RSIG_PROC 0x2
#define RSIG_KEEPCONN 0x4

// ---- Task messages -----------------------------------------------------------------

int zoMsgRdy_(int tid, int *len);
int zoMsgRcv_(int tid, char *buf, int bufLen, int flags);
int zoMsgWait_(int ntids, int *tids, int *nReady, int nfds, int *fds, int *nfdReady, int *readyFds,
               struct timeval *timeout, int ignored);
int zoMsgSnd_(int tid, char *buf, int len, int flags);
int zoMsgSnd2_(int *sock, int opCode, char *buf, int len, int ignored);

#endif
