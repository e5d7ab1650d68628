#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.conn.h"
#include "lib.initenv.h"
#include "lib.param.h"
#include "lib.priv.h"
#include "lib.rex.h"
#include "peers/kdc_peer.h"
#include "peers/peer_words.h"
#include "peers/sorv_peer.h"
#include "peers/vorn_client.h"
#include "rex_client.h"
#include "test_support.h"

using peers::SorvAnswer;
using peers::SorvMsg;
using peers::SorvPeer;
using peers::SorvRequest;
using peers::SorvScript;
using peers::bodyWords;
using peers::inTestNetwork;
using peers::rcAnswer;
using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

std::vector<SorvRequest> ofCode(const std::vector<SorvRequest> &all, int code)
{
    std::vector<SorvRequest> out;
    for (const SorvRequest &r : all)
        if (r.header.opcode == code)
            out.push_back(r);
    return out;
}

char *echoArgv[] = {(char *)"echo", (char *)"hi", NULL};

// A task on hostA started while standard input and output are fd.
int taskOnStdio(int fd, int options, int *err)
{
    int saved0 = dup(0), saved1 = dup(1);
    dup2(fd, 0);
    dup2(fd, 1);
    int tid = zo_rtask("hostA", echoArgv, options);
    *err = zoerrno;
    dup2(saved0, 0);
    dup2(saved1, 1);
    close(saved0);
    close(saved1);
    return tid;
}

} // namespace

TEST(RexConnect, ConnectRequestThenOneConnectionPerHost)
{
    inRexNetworkChild([] {
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1) << zoerrno;
        int s = zo_connect("hostA");
        ASSERT_GE(s, 0) << zoerrno;
        EXPECT_EQ(zo_connect("hostA"), s);
        EXPECT_EQ(zoConnWait_("hostA.example.com"), 0) << zoerrno;
        // The change of directory is answered after anything sent before it.
        EXPECT_EQ(zo_chdir("hostA", "/tmp"), 0) << zoerrno;
        auto reqs = peer.requests(3, 300);
        ASSERT_EQ(reqs.size(), 2u);
        EXPECT_EQ(reqs[1].header.opcode, SORV_CHDIR);
        EXPECT_EQ(reqs[0].header.opcode, SORV_CONNECT);
        EXPECT_EQ(reqs[0].header.version, 34);
        peers::PeerAuth auth;
        ASSERT_TRUE(peers::parseAuth(reqs[0].body, &auth));
        EXPECT_EQ(auth.uid, (int)getuid());
        // The connect record follows the block: no tokens, an empty data
        // block, the option word.
        std::vector<int32_t> rest = bodyWords(reqs[0].body.substr(auth.size));
        EXPECT_EQ(rest, (std::vector<int32_t>{0, 0, 0}));
    });
}

TEST(RexTask, ThreeTasksOneHelper)
{
    inRexNetworkChild([] {
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1) << zoerrno;
        EXPECT_EQ(zo_rtask("hostA", echoArgv, 0), 1) << zoerrno;
        EXPECT_EQ(zo_rtask("hostA", echoArgv, 0), 2) << zoerrno;
        EXPECT_EQ(zo_rtask("hostA", echoArgv, 0), 3) << zoerrno;
        ASSERT_EQ(zo_dulmsync(0), 0) << zoerrno;
        std::string log = client.logText();
        EXPECT_EQ(log.find("start mode=0"), 0u) << log;
        EXPECT_EQ(log.find("start", 1), std::string::npos) << log;
        EXPECT_NE(log.find("msg 0 8 1 " + std::to_string((int32_t)htonl(INADDR_LOOPBACK))), std::string::npos) << log;
        auto bills = ofCode(peer.requests(7), SORV_RTASK);
        ASSERT_EQ(bills.size(), 3u);
        peers::PeerCmdBill bill;
        ASSERT_TRUE(peers::parseCmdBill(bills[2].body, &bill));
        EXPECT_EQ(bill.rpid, 3);
        EXPECT_EQ(ntohs(bill.retport), 4321);
        EXPECT_EQ(bill.argv, (std::vector<std::string>{"echo", "hi"}));
        EXPECT_EQ(bill.limits.size(), 12u);
    });
}

TEST(RexConnect, StartUpPortAndHosts)
{
    if (!inTestNetwork())
        return;
    struct {
        const char *conf;
        int result;
        int err;
        int port;
    } cases[] = {
        {"ZOR_SORV_PORT=abc\n", -1, ZOE_SORV_NOT_REG, 0},
        {"ZOR_SORV_PORT=0\n", -1, ZOE_SORV_NOT_REG, 0},
        {"ZOR_SORV_PORT=4000\n", 1, 0, 4000},
        {"ZOR_SORV_DEBUG=y\n", 1, 0, SORV_DEFAULT_PORT},
    };
    for (const auto &c : cases) {
        expectInChild([&] {
            TempDir dir;
            dir.write("zor.conf", "ZOR_ENABLE_VOQ=n\nZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                      "\nZOR_AUTH=ident\n" + c.conf);
            setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
            unsetenv("ZOR_SORV_PORT");
            zoerrno = 0;
            EXPECT_EQ(zo_initrex(1, 0), c.result) << c.conf;
            EXPECT_EQ(zoerrno, c.err) << c.conf;
            if (c.result > 0) {
                EXPECT_EQ(ntohs((uint16_t)sockaddr_getport((struct sockaddr *)&sorv_addr_)), c.port);
            }
        });
    }
    expectInChild([] {
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        EXPECT_EQ(zo_connect("nosuchhost.invalid"), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
    });
}

TEST(RexConnect, ReservedSocketsRunOut)
{
    if (getuid() != 0 || !inTestNetwork())
        return;
    expectInChild([] {
        SorvPeer a;
        SorvPeer b(SorvScript(), "127.0.0.2", a.port());
        TempDir dir;
        dir.write("zor.conf", "ZOR_ENABLE_VOQ=n\nZOR_CONFDIR=" + dir.path() + "\nZOR_SERVERDIR=" + dir.path() +
                                  "\nZOR_SORV_PORT=" + std::to_string(a.port()) + "\n");
        setenv("ZOR_ENVDIR", dir.path().c_str(), 1);
        // As root without ZOR_AUTH: one reserved socket, root kept.
        ASSERT_EQ(zo_initrex(1, ZO_INITREX_KEEP_ROOT), 1);
        EXPECT_EQ(zo_connect("hostA"), ZO_FIRST_RESERVED_SOCK) << zoerrno << " " << totsockets_;
        EXPECT_EQ(zo_connect("hostB"), -1);
        EXPECT_EQ(zoerrno, ZOE_NOMORE_SOCK);
    });
}

TEST(RexRequests, ReturnCodes)
{
    struct {
        int rc;
        int err;
    } cases[] = {{0, 0}, {38, 0}, {1, 10001}, {2, ZOE_SORV_TOOMANY}, {11, ZOE_SORV_PTY}, {19, ZOE_DIR_ACCESS},
                 {39, ZOE_FILE_SYS}, {40, 153}, {41, 10041}, {-2, 9998}};
    for (const auto &c : cases) {
        EXPECT_EQ(sorvRC2ZOErr_(c.rc), c.err) << c.rc;
        EXPECT_EQ(zoerrno, c.err) << c.rc;
    }
}

TEST(RexRequests, SequenceNumbersWrapToTen)
{
    inRexNetworkChild([] {
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        ASSERT_GE(zo_connect("hostA"), 0);
        requestSN = 65534;
        char a[] = "A=1";
        char *env[] = {a, NULL};
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(zo_rsetenv_async("hostA", env), 0) << zoerrno;
        auto reqs = ofCode(peer.requests(4), SORV_SETENV_ASYNC);
        ASSERT_EQ(reqs.size(), 3u);
        EXPECT_EQ(reqs[0].header.refcode, 65534);
        EXPECT_EQ(reqs[1].header.refcode, 10);
        EXPECT_EQ(reqs[2].header.refcode, 11);
        EXPECT_EQ(requestSN, 12u);
    });
}

TEST(RexRequests, MessagesAndLateRepliesAheadOfTheAwaitedOne)
{
    inRexNetworkChild([] {
        // On the connection: 0 connect, 1 environment, 2 task, 3 pid, 4 chdir.
        SorvMsg lateReply;
        lateReply.replyTo = 3;
        lateReply.body = peers::wordsBody({1, 4242});
        SorvAnswer chdirAnswer;
        chdirAnswer.messages = {peers::taskMessage(1, "hello"), lateReply, rcAnswer(0).messages[0]};
        SorvPeer peer(SorvScript().on(SORV_GETPID, SorvAnswer()).on(SORV_CHDIR, chdirAnswer));
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        ASSERT_EQ(zo_rtask("hostA", echoArgv, RTASK_MSGQUEUE), 1) << zoerrno;
        int pid = 0;
        zoRequest *h = zoRGetpidAsync_(1, &pid);
        ASSERT_NE(h, nullptr) << zoerrno;
        EXPECT_EQ(zoReqTest_(h), 0);
        EXPECT_EQ(zo_chdir("hostA", "/tmp"), 0) << zoerrno;
        EXPECT_EQ(zoReqTest_(h), 1);
        EXPECT_EQ(pid, 4242);
        EXPECT_EQ(zoReqWait_(h, 0), 0);
        zoReqFree_(h);
        int len = 0;
        EXPECT_EQ(zoMsgRdy_(1, &len), 1);
        EXPECT_EQ(len, 5);
        char buf[16];
        EXPECT_EQ(zoMsgRcv_(1, buf, sizeof(buf), 0), 5);
        EXPECT_EQ(std::string(buf, 5), "hello");
    });
}

TEST(RexRequests, ALateReplyAfterAFailedWaitIsAnUnknownNumber)
{
    inRexNetworkChild([] {
        // The usage reply comes after the caller gave up waiting for it.
        SorvAnswer slow = rcAnswer(0);
        slow.messages[0].delayMs = 400;
        SorvPeer peer(SorvScript().on(SORV_RUSAGE, slow));
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        ASSERT_GE(zo_connect("hostA"), 0);
        struct jRusage ru;
        memset(&ru, 0, sizeof(ru));
        struct timeval tv = {0, 100000};
        EXPECT_EQ(zoGetRProcRusageTimeout("hostA.example.com", 77, &ru, 0, &tv), -1);
        EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
        EXPECT_EQ(requestQ->head->forw, requestQ->head);
        // Its late reply matches no handle: the next wait ends with 33,
        // touching no freed memory.
        EXPECT_EQ(zo_chdir("hostA", "/tmp"), -1);
        EXPECT_EQ(zoerrno, ZOE_PROTOC_SORV);
        auto usage = ofCode(peer.requests(3), SORV_RUSAGE);
        ASSERT_EQ(usage.size(), 1u);
        EXPECT_EQ(bodyWords(usage[0].body), (std::vector<int32_t>{77, SORV_ID_PROC, 0}));
    });
}

TEST(RexControl, ChangeDirectory)
{
    inRexNetworkChild([] {
        SorvPeer peer(SorvScript().on(SORV_CHDIR, rcAnswer(19)).on(SORV_CHDIR, rcAnswer(15)));
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        EXPECT_EQ(zo_chdir("hostA", "rel"), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        EXPECT_TRUE(peer.requests(1, 300).empty());
        EXPECT_EQ(zo_chdir("hostA", "/a"), -2);
        EXPECT_EQ(zo_chdir("hostA", "/b"), -1);
        EXPECT_EQ(zoerrno, ZOE_NO_DIR);
        EXPECT_EQ(zo_chdir("hostA", "C:\\w"), 0) << zoerrno;
        EXPECT_EQ(zo_chdir("hostA", "\\\\srv\\share"), 0) << zoerrno;
        auto reqs = ofCode(peer.requests(5), SORV_CHDIR);
        ASSERT_EQ(reqs.size(), 4u);
        EXPECT_EQ(reqs[2].body, std::string("\0\0\0\4C:\\w", 8));
    });
}

TEST(RexControl, LimitsOfTheCaller)
{
    expectInChild([] {
        // util-linux sets the limits of this process from outside.
        int status = 0;
        testsupport::run("prlimit --pid " + std::to_string(getpid()) + " --nofile=100:200", &status);
        ASSERT_EQ(status, 0);
        zoRlimit lim[SORV_NLIMITS];
        ASSERT_EQ(mygetLimits(lim), 0);
        EXPECT_EQ(lim[6].curl, 100);
        EXPECT_EQ(lim[6].curh, 0);
        EXPECT_EQ(lim[6].maxl, 200);
        EXPECT_EQ(lim[6].maxh, 0);
        for (int slot : {7, 9, 11}) {
            EXPECT_EQ(lim[slot].curl, -1) << slot;
            EXPECT_EQ(lim[slot].curh, 0x7fffffff) << slot;
            EXPECT_EQ(lim[slot].maxl, -1) << slot;
            EXPECT_EQ(lim[slot].maxh, 0x7fffffff) << slot;
        }
    });
}

TEST(RexControl, SignalsAndDirectories)
{
    inRexNetworkChild([] {
        SorvPeer a(SorvScript().on(SORV_RKILL, rcAnswer(0)).on(SORV_RKILL, rcAnswer(16)).on(SORV_RKILL, rcAnswer(16)));
        SorvPeer b(SorvScript(), "127.0.0.2", a.port());
        RexClient client(a.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        ASSERT_GE(zo_connect("hostA"), 0);
        ASSERT_GE(zo_connect("hostB"), 0);
        EXPECT_EQ(zo_rkill(0, SIGTERM), 0) << zoerrno;
        auto ka = ofCode(a.requests(2), SORV_RKILL);
        auto kb = ofCode(b.requests(2), SORV_RKILL);
        ASSERT_EQ(ka.size(), 1u);
        ASSERT_EQ(kb.size(), 1u);
        EXPECT_EQ(bodyWords(ka[0].body), (std::vector<int32_t>{0, SORV_ID_TASK, sig_encode(SIGTERM)}));
        EXPECT_EQ(zoSendSigTimeout("hostA.example.com", 5, 32, RSIG_TASK, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        // A refused signal with 0x4 keeps the connection, without it not.
        EXPECT_EQ(zoSendSigTimeout("hostA.example.com", 5, SIGINT, RSIG_PROC | RSIG_KEEPCONN, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_NO_SUCH_RCHILD);
        int socks[2];
        EXPECT_EQ(_isconnected_("hostA.example.com", socks), 1);
        EXPECT_EQ(zoSendSigTimeout("hostA.example.com", 5, SIGINT, RSIG_PROC, NULL), -1);
        EXPECT_EQ(_isconnected_("hostA.example.com", socks), 0);
        EXPECT_EQ(zoSendSigTimeout("hostA.example.com", 5, SIGINT, RSIG_PROC, NULL), -1);
        EXPECT_EQ(zoerrno, ZOE_LOSTCON);
        EXPECT_EQ(zo_rkill(-1, SIGINT), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);

        // A directory on a host that was not connected leaves it so.
        EXPECT_EQ(zo_createdir("hostA", "/tmp/newdir"), 0) << zoerrno;
        EXPECT_EQ(_isconnected_("hostA.example.com", socks), 0);
        auto made = ofCode(a.requests(6), SORV_CREATEDIR);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].body, std::string("\0\0\0\013/tmp/newdir\0", 16));
    });
}

TEST(RexTask, OptionsTerminalAndHelperMode)
{
    inRexNetworkChild([] {
        SorvPeer peer;
        RexClient client(peer.port(), "ZOR_INTERACTIVE_STDERR=Y\n");
        ASSERT_EQ(zo_initrex(1, 0), 1);
        // A terminal on standard input and output.
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        int err = 0;
        int tid = taskOnStdio(slave, RTASK_TTY_MODE2 | RTASK_NEG_TID, &err);
        ASSERT_EQ(tid, 1) << err;
        setRexWd_("/remote/wd");
        ASSERT_EQ(zo_rtask("hostA", echoArgv, RTASK_NEG_TID), 2) << zoerrno;
        setRexWd_(NULL);
        ASSERT_EQ(zo_dulmsync(0), 0);
        std::string log = client.logText();
        EXPECT_EQ(log.find("start mode=2"), 0u) << log;
        EXPECT_NE(log.find("msg 0 8 -1 "), std::string::npos) << log;
        EXPECT_NE(log.find("msg 0 8 2 "), std::string::npos) << log;
        auto all = peer.requests(6);
        ASSERT_EQ(ofCode(all, SORV_STTY).size(), 1u);
        auto bills = ofCode(all, SORV_RTASK);
        ASSERT_EQ(bills.size(), 2u);
        peers::PeerCmdBill first, second;
        ASSERT_TRUE(peers::parseCmdBill(bills[0].body, &first));
        ASSERT_TRUE(peers::parseCmdBill(bills[1].body, &second));
        EXPECT_EQ(first.options, RTASK_TTY | RTASK_TTY_MODE2 | RTASK_STDERR);
        EXPECT_EQ(second.options, RTASK_STDERR);
        EXPECT_EQ(second.cwd, "/remote/wd");
        char here[4096];
        EXPECT_EQ(first.cwd, std::string(getcwd(here, sizeof(here))));
    });
}

TEST(RexTask, NoTerminalTaskPortAndNoHelper)
{
    if (!inTestNetwork())
        return;
    expectInChild([] {
        SorvPeer peer(SorvScript().on(SORV_RTASK, rcAnswer(5000)));
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        int err = 0;
        int tid = taskOnStdio(open("/dev/null", O_RDWR), RTASK_TTY | RTASK_TASKPORT, &err);
        ASSERT_EQ(tid, 1) << err;
        struct tid *t = tid_find(1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->port, htons(5000));
        EXPECT_EQ(t->msgQueue, nullptr);
        ASSERT_EQ(zo_dulmsync(0), 0);
        EXPECT_EQ(client.logText().find("start mode=0"), 0u);
        auto all = peer.requests(3);
        EXPECT_TRUE(ofCode(all, SORV_STTY).empty());
        peers::PeerCmdBill bill;
        ASSERT_TRUE(peers::parseCmdBill(ofCode(all, SORV_RTASK).at(0).body, &bill));
        EXPECT_EQ(bill.options, RTASK_TASKPORT);
    });
    expectInChild([] {
        SorvPeer peer;
        TempDir noHelper;
        RexClient client(peer.port(), "", noHelper.path().c_str());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        EXPECT_EQ(zo_rtask("hostA", echoArgv, 0), -1);
        EXPECT_EQ(zoerrno, ZOE_NIOS_DOWN);
        auto all = peer.requests(2, 300);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].header.opcode, SORV_CONNECT);
    });
}

TEST(RexHelper, ControlMessages)
{
    inRexNetworkChild([] {
        EXPECT_EQ(zo_stdinmode(1), -1);
        EXPECT_EQ(zoerrno, ZOE_NIOS_DOWN);
        SorvPeer peer;
        RexClient client(peer.port());
        setenv("DULM_PEER_STDIN", "4,5,6", 1);
        setenv("DULM_PEER_ANSWER", "7=7", 1);
        ASSERT_EQ(zo_initrex(1, 0), 1);
        ASSERT_EQ(zo_rtask("hostA", echoArgv, 0), 1) << zoerrno;
        EXPECT_EQ(zo_setstdout(1, "abc"), 0) << zoerrno;
        EXPECT_EQ(zo_setstdout(0, NULL), 0) << zoerrno;
        EXPECT_EQ(zo_setstdin(1, NULL, 257), -1);
        EXPECT_EQ(zoerrno, ZOE_SETPARAM);
        EXPECT_EQ(zo_setstdin(1, NULL, 3), -1);
        EXPECT_EQ(zoerrno, ZOE_SETPARAM);
        EXPECT_EQ(zo_setstdin(1, NULL, 0), 0) << zoerrno;
        int tids[3] = {1, 2, 3};
        EXPECT_EQ(zo_setstdin(0, tids, 3), 0) << zoerrno;
        int got[3] = {0, 0, 0};
        EXPECT_EQ(zo_getstdin(1, got, 2), -1);
        EXPECT_EQ(zoerrno, ZOE_RPIDLISTLEN);
        EXPECT_EQ(zo_getstdin(1, got, 3), 3) << zoerrno;
        EXPECT_EQ(got[2], 6);
        EXPECT_EQ(zo_stdinmode(0), 0) << zoerrno;
        EXPECT_EQ(zo_stoprex(), -1);
        EXPECT_EQ(zoerrno, ZOE_NIOS_PROT);
        EXPECT_EQ(zo_dulmsync(-1), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        EXPECT_EQ(zo_donerex(), 0) << zoerrno;
        EXPECT_EQ(zo_stdinmode(1), -1);
        EXPECT_EQ(zoerrno, ZOE_NIOS_DOWN);
        std::string log = client.logText();
        for (const char *line : {"msg 8 12 1 4 text=abc|0\n", "msg 8 8 0 0\n", "msg 4 8 1 0\n", "msg 4 20 0 3 1 2 3\n",
                                 "msg 5 4 1\n", "msg 3 0\n", "msg 7 0\n", "msg 6 0\n"})
            EXPECT_NE(log.find(line), std::string::npos) << line << log;
        EXPECT_EQ(log.find("msg 9 -1"), std::string::npos);
    });
}

TEST(RexMessages, ReceiveBoundsAndTheEndMarker)
{
    inRexNetworkChild([] {
        SorvAnswer stream;
        stream.messages = {peers::taskMessage(1, std::string(20, 'x')), peers::taskMessage(1, "abc"),
                           peers::taskEnd(1)};
        SorvPeer peer(SorvScript().on(SORV_RTASK, stream));
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        ASSERT_EQ(zo_rtask("hostA", echoArgv, RTASK_MSGQUEUE), 1) << zoerrno;
        char buf[10];
        EXPECT_EQ(zoMsgRcv_(1, buf, sizeof(buf), 0), -1);
        EXPECT_EQ(zoerrno, ZOE_MSG_SYS);
        EXPECT_EQ(zoMsgRcv_(1, buf, sizeof(buf), 0), 3);
        EXPECT_EQ(std::string(buf, 3), "abc");
        EXPECT_EQ(zoMsgRcv_(1, buf, sizeof(buf), 0), 0);
        EXPECT_EQ(zoMsgRcv_(1, buf, sizeof(buf), 0), -1);
        EXPECT_EQ(zoerrno, ZOE_NO_SUCH_RCHILD);

        // A message to the task: header words and body, then its answer.
        EXPECT_EQ(zoMsgSnd_(1, (char *)"ping", 4, 0), 4) << zoerrno;
        auto sent = ofCode(peer.requests(4), SORV_TASKMSG);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header.reserved0, 1);
        EXPECT_EQ(sent[0].header.reserved1, 1u);
        EXPECT_EQ(sent[0].body, "ping");
    });
}

TEST(RexMessages, ABrokenConnectionReachesEveryTask)
{
    inRexNetworkChild([] {
        SorvAnswer hangUp;
        hangUp.close = true;
        SorvPeer peer(SorvScript().on(SORV_RTASK, SorvAnswer()).on(SORV_RTASK, hangUp));
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        ASSERT_EQ(zo_rtask("hostA", echoArgv, RTASK_MSGQUEUE), 1) << zoerrno;
        ASSERT_EQ(zo_rtask("hostA", echoArgv, RTASK_MSGQUEUE), 2) << zoerrno;
        int tids[2] = {1, 2};
        int nReady = -1;
        struct timeval tv = {5, 0};
        ASSERT_EQ(zoMsgWait_(2, tids, &nReady, 0, NULL, NULL, NULL, &tv, 0), 0) << zoerrno;
        EXPECT_EQ(nReady, 2);
        // Already queued: no wait at all.
        struct timeval none = {0, 0};
        ASSERT_EQ(zoMsgWait_(1, tids, &nReady, 0, NULL, NULL, NULL, &none, 0), 0);
        EXPECT_EQ(nReady, 1);
        char buf[8];
        for (int tid : tids) {
            EXPECT_EQ(zoMsgRcv_(tid, buf, sizeof(buf), 0), -1);
            EXPECT_EQ(zoerrno, ZOE_LOSTCON);
        }
        int socks[2];
        EXPECT_EQ(_isconnected_("hostA.example.com", socks), 0);
    });
}

TEST(RexControl, UsageByServerVersionAndPids)
{
    if (!inTestNetwork())
        return;
    // The usage record as the server writes it, with the key/value
    // extension only for a server of version 34.
    struct jRusage sent;
    memset(&sent, 0, sizeof(sent));
    sent.mem = 2048;
    sent.utime = 7;
    auto usageBody = [&](int version) {
        ZORHeader h;
        memset(&h, 0, sizeof(h));
        h.version = (uint8_t)version;
        std::vector<char> buf(4096);
        XDR x;
        xdrmem_create(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
        bool ok = xdr_jRusage2(&x, &sent, &h) && (version < 34 || xdr_jruKVP(&x, &sent, &h));
        std::string body(buf.data(), ok ? xdr_getpos(&x) : 0);
        xdr_destroy(&x);
        return body;
    };
    for (int version : {33, 34}) {
        expectInChild([&] {
            SorvPeer peer(SorvScript()
                              .on(SORV_CONNECT, rcAnswer(0, "", (uint8_t)version))
                              .on(SORV_RUSAGE, rcAnswer(0, usageBody(version)))
                              .on(SORV_GETPID, rcAnswer(0, peers::wordsBody({1, 4242})))
                              .on(SORV_GETPID, rcAnswer(0, peers::wordsBody({1, 99})))
                              .on(SORV_RUSAGE, rcAnswer(23)));
            RexClient client(peer.port());
            ASSERT_EQ(zo_initrex(1, 0), 1);
            ASSERT_EQ(zo_rtask("hostA", echoArgv, 0), 1) << zoerrno;
            struct jRusage ru;
            memset(&ru, 0, sizeof(ru));
            EXPECT_EQ(zoRGetRusage(1, &ru, 0), 0) << version << " " << zoerrno;
            EXPECT_EQ(zor_sorv_version, version);
            EXPECT_EQ(ru.mem, 2048) << version;
            EXPECT_EQ(ru.utime, 7) << version;
            ZORHeader h;
            memset(&h, 0, sizeof(h));
            h.version = 34;
            xdr_zorfree(elemOf_<struct jRusage, xdr_jRusage2>, &ru, &h);
            xdr_zorfree(elemOf_<struct jRusage, xdr_jruKVP>, &ru, &h);
            EXPECT_EQ(zoRGetpid_(1, 0), 4242);
            EXPECT_EQ(zoRGetpgrp_(tid_find(1)->sock, 1, 4242), 99);
            EXPECT_EQ(zoRGetRusage(1, &ru, 0), -1);
            EXPECT_EQ(zoerrno, ZOE_RES_RUSAGE);
            EXPECT_EQ(zoRGetpid_(5, 0), -1);
            EXPECT_EQ(zoerrno, ZOE_NO_SUCH_RCHILD);
            auto pids = ofCode(peer.requests(7), SORV_GETPID);
            ASSERT_EQ(pids.size(), 2u);
            EXPECT_EQ(bodyWords(pids[0].body), (std::vector<int32_t>{1, -1}));
            EXPECT_EQ(bodyWords(pids[1].body), (std::vector<int32_t>{1, 4242}));
        });
    }
}

TEST(RexConnect, ParallelManagerConnections)
{
    inRexNetworkChild([] {
        SorvPeer a;
        RexClient client(a.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        // No server on hostB yet: the connection fails and the cached block goes.
        EXPECT_EQ(zo_tazik_connect("hostB"), -1);
        EXPECT_EQ(zoerrno, ZOE_CONN_SYS);
        SorvPeer b(SorvScript(), "127.0.0.2", a.port());
        int sa = zo_tazik_connect("hostA");
        ASSERT_GE(sa, 0) << zoerrno;
        int sb = zo_tazik_connect("hostB");
        ASSERT_GE(sb, 0) << zoerrno;
        EXPECT_NE(sa, sb);
        EXPECT_EQ(zo_tazik_connect("hostA"), sa);
        auto ra = a.requests(1), rb = b.requests(1);
        ASSERT_EQ(ra.size(), 1u);
        ASSERT_EQ(rb.size(), 1u);
        // Both carry the same block, built once.
        peers::PeerAuth authA, authB;
        ASSERT_TRUE(peers::parseAuth(ra[0].body, &authA));
        ASSERT_TRUE(peers::parseAuth(rb[0].body, &authB));
        EXPECT_EQ(ra[0].body.substr(0, authA.size), rb[0].body.substr(0, authB.size));
        EXPECT_EQ(bodyWords(rb[0].body.substr(authB.size)), (std::vector<int32_t>{0, 0, 0}));
    });
}

TEST(RexMessages, CallerDescriptorsAndRawMessages)
{
    inRexNetworkChild([] {
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        ASSERT_EQ(write(p[1], "x", 1), 1);
        int fds[2] = {p[0], p[1]};
        int ready[2] = {7, 7};
        int nfd = -1;
        struct timeval tv = {1, 0};
        ASSERT_EQ(zoMsgWait_(0, NULL, NULL, 1, fds, &nfd, ready, &tv, 0), 0) << zoerrno;
        EXPECT_EQ(nfd, 1);
        EXPECT_EQ(ready[0], p[0]);
        int bad[1] = {-1};
        EXPECT_EQ(zoMsgWait_(0, NULL, NULL, 1, bad, &nfd, ready, &tv, 0), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);

        int sock = zo_connect("hostA");
        ASSERT_GE(sock, 0);
        ASSERT_EQ(zoConnWait_("hostA.example.com"), 0);
        EXPECT_EQ(zoMsgSnd2_(&sock, 42, (char *)"raw", 3, 0), 3) << zoerrno;
        auto raw = ofCode(peer.requests(2), 42);
        ASSERT_EQ(raw.size(), 1u);
        EXPECT_EQ(raw[0].header.reserved0, 0xffff);
        EXPECT_EQ(raw[0].header.reserved1, 0xffffffffu);
        EXPECT_EQ(raw[0].body, "raw");
        int none = -1;
        EXPECT_EQ(zoMsgSnd2_(&none, 42, (char *)"raw", 3, 0), -1);
    });
}

namespace {

// A listening socket on 127.0.0.1 and its port.
int loopbackListener(uint16_t *port)
{
    int l = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (l < 0 || bind(l, (struct sockaddr *)&addr, sizeof(addr)) < 0 || listen(l, 4) < 0 ||
        getsockname(l, (struct sockaddr *)&addr, &len) < 0)
        return -1;
    *port = ntohs(addr.sin_port);
    return l;
}

} // namespace

// A command request sent with a listening socket waits for the server's
// call-back connection, which then takes the listener's place; a wait
// that times out or fails, or an accept that fails, leaves the caller's
// socket as it was.
TEST(RexConnect, CallBackConnectionTakesTheListenersPlace)
{
    inRexNetworkChild([] {
        SorvAnswer back;
        back.callBack = "called back\n";
        SorvPeer peer(SorvScript().on(SORV_RTASK, back));
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1) << zoerrno;
        int s = zo_connect("hostA");
        ASSERT_GE(s, 0) << zoerrno;
        ASSERT_EQ(zoConnWait_("hostA.example.com"), 0) << zoerrno;
        uint16_t port = 0;
        int l = loopbackListener(&port);
        ASSERT_GE(l, 0);
        struct sorvCmdBill bill;
        memset(&bill, 0, sizeof(bill));
        bill.retport = htons(port);
        strcpy(bill.cwd, "/tmp");
        bill.argv = echoArgv;
        struct timeval wait = {5, 0};
        int ls = l;
        ASSERT_EQ(sendCmdBill_(s, SORV_RTASK, &bill, &ls, &wait), 0) << zoerrno;
        EXPECT_NE(ls, l);
        EXPECT_EQ(fcntl(l, F_GETFD), -1) << "the listener is closed";
        char buf[32] = {0};
        EXPECT_EQ(read(ls, buf, sizeof(buf) - 1), 12);
        EXPECT_STREQ(buf, "called back\n");
        close(ls);
        auto reqs = ofCode(peer.requests(2), SORV_RTASK);
        ASSERT_EQ(reqs.size(), 1u);
        peers::PeerCmdBill sent;
        ASSERT_TRUE(peers::parseCmdBill(reqs[0].body, &sent));
        EXPECT_EQ(sent.retport, htons(port));
        EXPECT_EQ(sent.argv, (std::vector<std::string>{"echo", "hi"}));

        // Nobody calls back.
        l = loopbackListener(&port);
        ls = l;
        wait = {0, 200000};
        zoerrno = 0;
        EXPECT_EQ(sendCmdBill_(s, SORV_RTASK, &bill, &ls, &wait), -1);
        EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
        EXPECT_EQ(ls, l);
        EXPECT_EQ(fcntl(l, F_GETFD), 0) << "the listener stays open";
        // A descriptor that is no longer open cannot be waited on.
        close(l);
        zoerrno = 0;
        EXPECT_EQ(sendCmdBill_(s, SORV_RTASK, &bill, &ls, &wait), -1);
        EXPECT_EQ(zoerrno, ZOE_SELECT_SYS);
        // Readable, but nothing to accept: a datagram socket with a datagram.
        int d[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, d), 0);
        ASSERT_EQ(write(d[1], "x", 1), 1);
        ls = d[0];
        zoerrno = 0;
        EXPECT_EQ(sendCmdBill_(s, SORV_RTASK, &bill, &ls, &wait), -1);
        EXPECT_EQ(zoerrno, ZOE_ACCEPT_SYS);
        EXPECT_EQ(ls, d[0]);
        close(d[0]);
        close(d[1]);
    });
}

namespace {

// The environment of a set-environment request, read by hand.
std::vector<std::string> sentEnvironment(const std::string &body)
{
    std::vector<std::string> env;
    size_t at = 0;
    int32_t n = 0;
    if (!peers::takeWord(body, &at, &n))
        return env;
    for (int32_t i = 0; i < n; i++) {
        std::string e;
        if (!peers::takeBytes(body, &at, &e))
            break;
        env.push_back(e);
    }
    return env;
}

std::string valueIn(const std::vector<std::string> &env, const std::string &name)
{
    for (const std::string &e : env)
        if (e.rfind(name + "=", 0) == 0)
            return e.substr(name.size() + 1);
    return "(unset)";
}

} // namespace

// With ticket forwarding on, the environment the server gets carries the
// user's ticket-granting ticket (a file credential cache in hexadecimal
// that MIT's klist reads); a user without a ticket sends none, not an
// older value.
TEST(RexControl, EnvironmentCarriesTheForwardedTicket)
{
    inRexNetworkChild([] {
        peers::Kdc kdc;
        ASSERT_TRUE(kdc.ok());
        ASSERT_TRUE(kdc.kinit("user", ""));
        setenv("KRB5CCNAME", kdc.cache("user").c_str(), 1);
        setenv("ZOR_ENCODED_TGT_DATA", "stale", 1);
        SorvPeer peer;
        RexClient client(peer.port(), "ZUK_KRB_TGT_FWD=y\n");
        ASSERT_EQ(zo_initrex(1, 0), 1) << zoerrno;
        ASSERT_EQ(zo_rsetenv("hostA", NULL), 0) << zoerrno;
        testsupport::run("kdestroy -c " + testsupport::shellQuote(kdc.cache("user")) + " >/dev/null 2>&1");
        setenv("ZOR_ENCODED_TGT_DATA", "stale", 1);
        ASSERT_EQ(zo_rsetenv("hostA", NULL), 0) << zoerrno;

        auto sent = ofCode(peer.requests(3), SORV_SETENV);
        ASSERT_EQ(sent.size(), 2u);
        std::vector<std::string> env = sentEnvironment(sent[0].body);
        EXPECT_EQ(valueIn(env, "KRB5CCNAME"), kdc.cache("user"));
        std::string hex = valueIn(env, "ZOR_ENCODED_TGT_DATA");
        ASSERT_GT(hex.size(), 100u);
        ASSERT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        std::string file = kdc.dir().file("forwarded");
        testsupport::run("printf %s " + hex + " | xxd -r -p > " + testsupport::shellQuote(file));
        std::string list = kdc.klist("FILE:" + file);
        EXPECT_NE(list.find("Default principal: u1@TEST.REALM"), std::string::npos) << list;
        EXPECT_NE(list.find("krbtgt/TEST.REALM@TEST.REALM"), std::string::npos) << list;
        EXPECT_EQ(valueIn(sentEnvironment(sent[1].body), "ZOR_ENCODED_TGT_DATA"), "(unset)");
    });
}
