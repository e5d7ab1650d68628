/*
 * Drives the remote file calls, from zo_ropen to zo_rfterminate, against a SorvPeer that records
 * the requests it gets. Tests run their bodies in a child process: the peer starts first,
 * RexClient is given its port, and zo_initrex must succeed before remote calls are made. Results
 * are checked twice, by what each call returns and by the requests the peer saw, which
 * fileRequests and fileServerTasks pick out. The tests share the rule that a host has one file
 * server task, and that its descriptors vanish when that host is ended.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib.rex.h"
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
using testsupport::expectInChild;
using testsupport::TempDir;

namespace {

// Keeps the order of arrival, so opens[0] is the first open made. A negative code selects file
// requests of every kind; the codes used below are 0 for open, 1 for read, 6 for seek, 7 for fstat
// and 9 for terminate.
std::vector<SorvRequest> fileRequests(const std::vector<SorvRequest> &all, int code = -1)
{
    std::vector<SorvRequest> out;
    for (const SorvRequest &r : all)
        if (r.file && (code < 0 || r.header.opcode == code))
            out.push_back(r);
    return out;
}

// Counts how often a file server was started. A start is an ordinary task request, not a file
// request, whose bill holds exactly the one argument and exactly the RTASK_TASKPORT option; a bill
// with anything extra is not counted.
size_t fileServerTasks(const std::vector<SorvRequest> &all)
{
    size_t n = 0;
    for (const SorvRequest &r : all) {
        peers::PeerCmdBill bill;
        if (!r.file && r.header.opcode == SORV_RTASK && peers::parseCmdBill(r.body, &bill) &&
            bill.argv == std::vector<std::string>{"_rf_Server_"} && bill.options == RTASK_TASKPORT)
            n++;
    }
    return n;
}

} // namespace

TEST(RemoteFile, WriteReadSeekStatAndUnlinkThroughOneTask)
{
    inRexNetworkChild([] {
        TempDir files;
        std::string path = files.file("data");
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);

        int fd = zo_ropen("hostA", path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
        ASSERT_EQ(fd, 0) << zoerrno;
        char text[] = "hello world";
        EXPECT_EQ(zo_rwrite(fd, text, 11), 11);
        ASSERT_EQ(zo_rclose(fd), 0);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(testsupport::readFile(path), "hello world");

        // The full host name must reach the server already started for the short name; the count
        // of one server task further down depends on it.
        ASSERT_EQ(zo_ropen("hostA.example.com", path.c_str(), O_RDONLY, 0), 0) << "a closed slot is reused";
        char buf[64] = {0};
        EXPECT_EQ(zo_rread(0, buf, 4), 4);
        EXPECT_EQ(std::string(buf, 4), "hell");
        // Only the low 32 bits of the offset travel.
        EXPECT_EQ(zo_rlseek(0, (1LL << 32) + 6, SEEK_SET), 6);
        // From offset 6 only 5 of the 11 bytes remain, so a 64-byte read comes back short. The
        // next read is at the end of the file and gives 0, not an error.
        EXPECT_EQ(zo_rread(0, buf, sizeof(buf)), 5);
        EXPECT_EQ(std::string(buf, 5), "world");
        EXPECT_EQ(zo_rread(0, buf, sizeof(buf)), 0);
        // Two bytes before the end of an 11-byte file is position 9.
        EXPECT_EQ(zo_rlseek(0, -2, SEEK_END), 9);
        struct stat rst;
        ASSERT_EQ(zo_rfstat(0, &rst), 0);
        EXPECT_EQ(rst.st_size, 11);
        // The peer works on the same file system as the test, so the remote status must show the
        // very inode that the local stat found.
        EXPECT_EQ(rst.st_ino, st.st_ino);
        ASSERT_EQ(zo_rclose(0), 0);

        ASSERT_EQ(zo_rstat("hostA", path.c_str(), &rst), 0);
        EXPECT_EQ(rst.st_mode & 0777, 0640u);
        const char *mnt = zo_rgetmnthost("hostA", path.c_str());
        ASSERT_NE(mnt, nullptr);
        EXPECT_STREQ(mnt, "hostA.example.com");
        EXPECT_EQ(zo_runlink("hostA", path.c_str()), 0);
        EXPECT_NE(access(path.c_str(), F_OK), 0);

        // Cleared first, so that ENOENT can only have been set by the failing call: the remote
        // error has to arrive in the local errno.
        errno = 0;
        EXPECT_EQ(zo_ropen("hostA", path.c_str(), O_RDONLY, 0), -1);
        EXPECT_EQ(zoerrno, ZOE_FILE_SYS);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(zo_rstat("hostA", path.c_str(), &rst), -1);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(zo_runlink("hostA", path.c_str()), -1);
        EXPECT_EQ(zoerrno, ZOE_FILE_SYS);

        auto all = peer.requests(17);
        EXPECT_EQ(fileServerTasks(all), 1u);
        auto opens = fileRequests(all, 0);
        ASSERT_EQ(opens.size(), 3u);
        // path, wire flags (write-only, create, truncate), mode, empty set
        auto words = bodyWords(opens[0].body);
        ASSERT_GE(words.size(), 4u);
        // The path is sent as a length word followed by its bytes padded to whole words, so the
        // index of the flags depends on the length. A length of 10 takes (10 + 3) / 4 = 3 words,
        // which puts the flags at index 4 and the mode at index 5.
        EXPECT_EQ(words[(size_t)(words[0] + 3) / 4 + 1], 0x1 | 0x20 | 0x40);
        EXPECT_EQ(words[(size_t)(words[0] + 3) / 4 + 2], 0640);
        auto seeks = fileRequests(all, 6);
        ASSERT_EQ(seeks.size(), 2u);
        ASSERT_EQ(bodyWords(seeks[0].body).size(), 3u);
        // The word before the offset is 0 for the SEEK_SET call and 4 for the SEEK_END call, so it
        // is not the host's own constant. The offset word is 6, what is left of 2^32 + 6.
        EXPECT_EQ(bodyWords(seeks[0].body)[1], 0);
        EXPECT_EQ(bodyWords(seeks[0].body)[2], 6);
        EXPECT_EQ(bodyWords(seeks[1].body)[1], 4);
        // Both opens, and the calls that take a path instead of a descriptor, share the first
        // connection.
        for (const SorvRequest &r : fileRequests(all))
            EXPECT_EQ(r.conn, 0);
    });
}

TEST(RemoteFile, DescriptorTableAndControls)
{
    inRexNetworkChild([] {
        struct rlimit rl = {1024, 1024};
        setrlimit(RLIMIT_NOFILE, &rl);
        char buf[4];
        // This has to run before the first open, while no descriptor has been handed out.
        EXPECT_EQ(zo_rread(0, buf, 1), -1) << "no table yet";
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(zo_ropen("hostA", "/dev/null", O_RDONLY, 0), i) << zoerrno;
        // The 257th open must succeed as well, so the table cannot be fixed at 256 slots. After
        // slot 3 is closed the next open takes 3, the lowest free one, and not 257.
        EXPECT_EQ(zo_ropen("hostA", "/dev/null", O_RDONLY, 0), 256);
        EXPECT_EQ(zo_rclose(3), 0);
        EXPECT_EQ(zo_ropen("hostA", "/dev/null", O_RDONLY, 0), 3);
        // One negative number, the first number never handed out, and the two on either side of
        // the 512 boundary.
        for (int bad : {-1, 257, 511, 512}) {
            EXPECT_EQ(zo_rclose(bad), -1) << bad;
            EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        }
        // Command 0 takes 1 and 5 but refuses 0, command 2 takes even a negative value, and
        // commands 1 and 3 are refused with the values tried here.
        struct {
            int command, value, result;
        } controls[] = {{0, 0, -1}, {1, 4, -1}, {3, 1, -1}, {0, 1, 0}, {0, 5, 0}, {2, -7, 0}, {2, 0, 0}};
        for (const auto &c : controls) {
            zoerrno = 0;
            EXPECT_EQ(zo_rfcontrol(c.command, c.value), c.result) << c.command << " " << c.value;
            if (c.result < 0) {
                EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
            }
        }
        ASSERT_EQ(zo_rfterminate("hostA"), 0);
        EXPECT_EQ(zo_rclose(0), -1) << "descriptors of a terminated host are gone";
        EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
        EXPECT_EQ(zo_rfterminate("hostA"), -1);
        EXPECT_EQ(zoerrno, ZOE_BAD_HOSTNAME);
        // The second zo_rfterminate failed without sending anything, so the peer saw a single
        // terminate request, and that one has no body.
        auto terminates = fileRequests(peer.requests(263), 9);
        ASSERT_EQ(terminates.size(), 1u);
        EXPECT_EQ(terminates[0].header.length, 0u);
    });
}

// Five idle hosts connected, the first a second before the others: a
// sixth drops the first; with every host busy the list grows and the
// last close of a host ends it.
TEST(RemoteFile, HostLimit)
{
    // The test overwrites /etc/hosts, so it does nothing unless it runs inside the test network.
    if (!inTestNetwork())
        return;
    testsupport::writeFile("/etc/hosts", "127.0.0.1 localhost\n127.0.0.1 hostA.example.com hostA\n"
                                         "127.0.0.1 hostD.example.com hostD\n127.0.0.1 hostE.example.com hostE\n"
                                         "127.0.0.1 hostF.example.com hostF\n127.0.0.1 hostG.example.com hostG\n"
                                         "127.0.0.1 hostH.example.com hostH\n");
    expectInChild([] {
        TempDir files;
        SorvPeer peer;
        RexClient client(peer.port());
        ASSERT_EQ(zo_initrex(1, 0), 1);
        struct stat st;
        ASSERT_EQ(zo_rstat("hostA", "/", &st), 0) << zoerrno;
        // Gives hostA a clearly earlier last use than the next four, so that the choice of the
        // oldest host is not left to a tie.
        sleep(1);
        for (const char *h : {"hostD", "hostE", "hostF", "hostG"})
            ASSERT_EQ(zo_rstat(h, "/", &st), 0) << h;
        ASSERT_EQ(zo_rstat("hostH", "/", &st), 0);
        auto all = peer.requests(25);
        auto terminates = fileRequests(all, 9);
        ASSERT_EQ(terminates.size(), 1u);
        EXPECT_EQ(terminates[0].conn, 0) << "the oldest idle host, hostA";
        EXPECT_EQ(zo_rfterminate("hostA"), -1);

        // One host allowed and it is busy: a second joins, and the last
        // close of a host ends it while the list is above the limit.
        ASSERT_EQ(zo_rfcontrol(0, 1), 0);
        // Results are ignored, as this only empties the list. With the limit at 1, hostD and hostE
        // then make two busy hosts; closing d ends hostD because 2 is above 1, and closing e finds
        // 1 host and leaves it.
        for (const char *h : {"hostD", "hostE", "hostF", "hostG", "hostH"})
            zo_rfterminate(h);
        int d = zo_ropen("hostD", "/dev/null", O_RDONLY, 0);
        int e = zo_ropen("hostE", "/dev/null", O_RDONLY, 0);
        ASSERT_GE(d, 0);
        ASSERT_GE(e, 0);
        ASSERT_EQ(zo_rclose(d), 0);
        EXPECT_EQ(zo_rfterminate("hostD"), -1) << "hostD was ended at its last close";
        ASSERT_EQ(zo_rclose(e), 0);
        EXPECT_EQ(zo_rfterminate("hostE"), 0) << "back at the limit: hostE stays";
    });
}

// A reply the stream cannot stay in step with ends the host: nothing of
// it is later taken as file data, and the next open starts a new task.
TEST(RemoteFile, BrokenStreamEndsTheHost)
{
    if (!inTestNetwork())
        return;
    // The read below asks for 64 bytes, so a body of 100 is more than the caller's buffer can
    // take.
    SorvMsg longer;
    longer.body = std::string(100, 'x');
    // Fifty bytes are announced but ten are sent, which leaves the reader waiting for forty that
    // do not come.
    SorvMsg cut;
    cut.announced = 50;
    cut.body = "0123456789";
    SorvMsg unreadable;
    unreadable.body = "\1\2\3\4\5\6\7\10";
    // A zoerr of 0 means that the case does not check zoerrno.
    struct {
        const char *name;
        int code;
        SorvMsg reply;
        int zoerr;
    } cases[] = {
        {"read reply longer than asked", 1, longer, ZOE_MSG_SYS},
        {"hang-up in the middle of the data", 1, cut, ZOE_MSG_SYS},
        {"status record cut short", 7, unreadable, 0},
    };
    for (const auto &c : cases) {
        expectInChild([&c] {
            // Without this, writing to a connection the peer has closed would kill the child
            // instead of returning an error.
            signal(SIGPIPE, SIG_IGN);
            SorvAnswer answer;
            answer.messages.push_back(c.reply);
            SorvPeer peer(SorvScript().onFile(c.code, answer));
            RexClient client(peer.port());
            ASSERT_EQ(zo_initrex(1, 0), 1);
            int fd = zo_ropen("hostA", "/dev/zero", O_RDONLY, 0);
            ASSERT_EQ(fd, 0);
            char buf[64];
            struct stat st;
            int cc = c.code == 1 ? zo_rread(fd, buf, sizeof(buf)) : zo_rfstat(fd, &st);
            EXPECT_EQ(cc, -1) << c.name;
            if (c.zoerr != 0) {
                EXPECT_EQ(zoerrno, c.zoerr) << c.name;
            }
            // The failed call has already ended the host, so its descriptor is no longer valid and
            // there is nothing left to terminate.
            EXPECT_EQ(zo_rclose(fd), -1) << c.name;
            EXPECT_EQ(zoerrno, ZOE_BAD_ARGS);
            EXPECT_EQ(zo_rfterminate("hostA"), -1) << c.name;
            ASSERT_EQ(zo_ropen("hostA", "/dev/zero", O_RDONLY, 0), 0) << c.name;
            EXPECT_EQ(zo_rread(0, buf, 4), 4);
            // One start for the first open and one for the open after the failure. A count of 1
            // would mean that the broken stream had been used again.
            EXPECT_EQ(fileServerTasks(peer.requests(9)), 2u) << c.name;
        });
    }
}
