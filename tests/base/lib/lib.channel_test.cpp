/*
 * Runs the channel library against real sockets and checks both its return values and its global
 * state. A test usually opens a channel on one end of a socket pair or on a loopback socket,
 * drives the other end with plain system calls or a helper peer, then reads the shared table,
 * zoerrno and cherrno. Messages are framed by header() and Request, and Sets and pollOnce wrap the
 * two multiplexers. The fixture prepares the table before each test and compares the count of open
 * descriptors after it, so a test must account for what it opens. Settings that a process decides
 * only once are tested in a process of their own.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "zo.h"
#include "lib.channel.h"
#include "lib.param.h"
#include "param_rows.h"
#include "lib.rdwr.h"
#include "lib.xdr.h"
#include "lib.vorn.h"
#include "peers/sock_peers.h"
#include "test_support.h"
#include "peers/quiet.h"

using testsupport::passesInChild;

namespace {

// Measures on the monotonic clock, so a change of the system time during a test cannot distort the
// time-out bounds checked with it.
double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Descriptors have two owners here: a channel closes its own socket unless it is flagged as
// borrowed, and the list mine holds those that TearDown closes. A test that closes a listed
// descriptor itself must also take it off the list, or TearDown closes the number a second time,
// when it may already name another file.
class Channels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the signal ignored, a write to a closed peer returns an error that the tests can
        // check. Its default action would end the whole test process.
        oldPipe = signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(chanInit_(), 0);
        // Counted after chanInit_, so a descriptor that initialization leaves open belongs to the
        // baseline and is not taken for a leak.
        descriptors = peers::openDescriptors();
    }
    void TearDown() override
    {
        // Both groups must be closed before the count below: first the test's own ends, then
        // whatever channels the test left open. Tests may therefore end without closing their
        // channels.
        for (int fd : mine)
            close(fd);
        chanCloseAll_();
        EXPECT_EQ(peers::openDescriptors(), descriptors) << "no descriptor leaks";
        signal(SIGPIPE, oldPipe);
    }
    // A connected stream pair; the test's end is closed at the end.
    int pair(int *theirs)
    {
        // Only sv[1] is recorded for closing. The returned sv[0] belongs to the caller, who hands
        // it to a channel, closes it or adds it to the list; otherwise TearDown reports it as a
        // leak.
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        mine.push_back(sv[1]);
        *theirs = sv[1];
        return sv[0];
    }
    // A queued channel on one end of a pair.
    int queuedChannel(int *peer)
    {
        // The non-blocking option also gives the channel its send and receive queues, which the
        // tests reach through channels[chan].send and channels[chan].recv.
        int chan = chanOpenSock_(pair(peer), CHAN_OPT_NONBLOCK);
        EXPECT_GE(chan, 0);
        return chan;
    }
    int connectTo(const struct sockaddr_in &addr)
    {
        int chan = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
        EXPECT_GE(chan, 0);
        // A failed expectation does not stop the helper, so the number is returned even when the
        // connect failed and the test goes on with an unconnected channel.
        EXPECT_EQ(chanConnectExt_(chan, (const struct sockaddr *)&addr, 5000, 0), 0);
        return chan;
    }
    std::vector<int> mine;
    int descriptors = 0;
    sighandler_t oldPipe;
};

// A header of the wire form announcing a body of length bytes.
std::string header(int opcode, uint32_t length)
{
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    initZORHeader_(&hdr);
    hdr.opcode = (int16_t)opcode;
    // A fixed value that tests compare with the refcode of a decoded reply, to show that the field
    // survives the trip.
    hdr.refcode = 77;
    hdr.length = length;
    // Sized for the strict header, while the returned string is cut to the header length in force,
    // so one helper serves both modes. The explicit length also keeps zero bytes inside the
    // header.
    char buf[ZOR_STRICT_HEADER_LEN];
    EXPECT_TRUE(xdr_packVOQHeader(buf, &hdr));
    return std::string(buf, (size_t)getZorHeaderLen());
}

// A framed request: header and body through the library's framing.
struct Request {
    // buf.data points into this object's own bytes. A copied Request would still point into the
    // string it was copied from, and changing bytes afterwards could leave the pointer dangling,
    // so build it in place and keep it alive through the call.
    explicit Request(const std::string &body, int opcode = 9)
    {
        bytes = header(opcode, (uint32_t)body.size()) + body;
        buf.data = bytes.data();
        buf.len = (int)bytes.size();
    }
    std::string bytes;
    // Zeroed, so forw starts as null and the request carries no further block unless a test links
    // one.
    chanBuf buf = {};
};

// Three opens give a, a + 1 and a + 2. After the middle one is closed, the next open must return
// that same number, and chanIndex_() must not move because the reused slot lies below it.
TEST_F(Channels, SlotsAreHandedOutLowestFirst)
{
    int peer;
    int base = chanIndex_();
    int a = chanOpenSock_(pair(&peer), CHAN_OPT_NOQUEUE);
    int b = chanOpenSock_(pair(&peer), CHAN_OPT_NOQUEUE);
    int c = chanOpenSock_(pair(&peer), CHAN_OPT_NOQUEUE);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    int index = chanIndex_();
    EXPECT_GE(index, base);
    EXPECT_EQ(chanClose_(b), 0);
    EXPECT_EQ(chanOpenSock_(pair(&peer), CHAN_OPT_NOQUEUE), b);
    EXPECT_EQ(chanIndex_(), index);

    chanData *table = nullptr;
    EXPECT_EQ(chanData_(&table), 0);
    EXPECT_EQ(table[a].type, CHAN_TYPE_STREAM);
    EXPECT_EQ(table[a].state, CH_CONNECTED);
    EXPECT_EQ(table[a].send, nullptr) << "a direct channel has no queues";

    // Each row pairs an out-of-range number with the call that gets it. The error depends on the
    // call: chanSock_ reports ZOE_BAD_CHAN, while chanClose_ and checkChan_ report ZOE_INTERNAL
    // for the same kind of mistake.
    struct Bad {
        int chan;
        int (*call)(int);
        int err;
    } bad[] = {{-1, chanSock_, ZOE_BAD_CHAN},
               {chanAllocSize, chanSock_, ZOE_BAD_CHAN},
               {chanMaxSize, chanClose_, ZOE_INTERNAL},
               {-1, chanClose_, ZOE_INTERNAL},
               {chanMaxSize, checkChan_, ZOE_INTERNAL}};
    for (const Bad &x : bad) {
        // Cleared before each call, so a code left by the previous row cannot satisfy the check.
        zoerrno = 0;
        EXPECT_EQ(x.call(x.chan), -1) << x.chan;
        EXPECT_EQ(zoerrno, x.err) << x.chan;
    }

    EXPECT_EQ(chanClose_(c), 0);
    cherrno = 0;
    EXPECT_EQ(chanClose_(c), -1) << "closing twice";
    EXPECT_EQ(cherrno, CHERR_BADSOCK);

    // chanClose2_ takes the address of the caller's variable. A variable already at -1 counts as
    // success, a successful close sets it to -1, and a null address fails.
    int var = -1;
    EXPECT_EQ(chanClose2_(&var), 0);
    EXPECT_EQ(var, -1);
    var = a;
    EXPECT_EQ(chanClose2_(&var), 0);
    EXPECT_EQ(var, -1);
    EXPECT_EQ(chanClose2_(nullptr), -1);
    // Slot a was closed just above, so this close must fail, and the variable must still hold a
    // rather than -1.
    var = a;
    EXPECT_EQ(chanClose2_(&var), -1);
    EXPECT_EQ(var, a) << "a failed close keeps the number";

    // A channel that borrows its socket leaves it open.
    int s = pair(&peer);
    int d = chanOpenSock_(s, CHAN_OPT_NOQUEUE);
    // The flag is set directly in the table. With it, chanClose_ frees the slot but leaves the
    // descriptor, which fcntl then proves open; the test closes s itself because pair() did not
    // record it.
    table[d].flag |= CHAN_FLAG_BORROWED;
    EXPECT_EQ(chanClose_(d), 0);
    EXPECT_GE(fcntl(s, F_GETFD), 0);
    close(s);

    // Closing all channels also forgets the load-information client's.
    int keep = chanOpenSock_(pair(&peer), CHAN_OPT_NOQUEUE);
    int gone = chanOpenSock_(pair(&peer), 0);
    // The entry is global to the process, so it is put back at the end. In between, sparing the
    // channel keeps its recorded number, and closing every channel resets the entry to -1.
    int saved = vornchans_[VORN_PRIMARY];
    vornchans_[VORN_PRIMARY] = keep;
    chanCloseAllBut_(keep);
    EXPECT_EQ(chanSock_(gone), -1);
    EXPECT_GE(chanSock_(keep), 0);
    EXPECT_EQ(vornchans_[VORN_PRIMARY], keep);
    chanCloseAll_();
    EXPECT_EQ(chanSock_(keep), -1);
    EXPECT_EQ(vornchans_[VORN_PRIMARY], -1);
    vornchans_[VORN_PRIMARY] = saved;
}

// The table is made once per process, under the open-files limit of the
// moment: each limit in a fresh process that has it from the start.
TEST_F(Channels, TableSizeFollowsTheOpenFilesLimit)
{
    static const char LIMIT_ENV[] = "ZO_TEST_CHANNEL_LIMIT";
    // Both conditions must hold to reach the checks further down: the variable shows that a child
    // set the limit, and runsAlone() shows that the process was started for this test. Otherwise
    // this process only forks one child per limit and judges their exit statuses.
    if (getenv(LIMIT_ENV) == nullptr || !testsupport::runsAlone()) {
        struct rlimit hard;
        getrlimit(RLIMIT_NOFILE, &hard);
        std::vector<rlim_t> limits = {300};
        // Beyond 65535 only where the host allows that many files.
        if (hard.rlim_max >= 140000 || hard.rlim_max == RLIM_INFINITY)
            limits.push_back(70000);
        for (rlim_t limit : limits) {
            pid_t pid = peers::forkQuiet();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Room above the soft limit lets the test raise it again.
                struct rlimit rl = {limit, limit * 2};
                setrlimit(RLIMIT_NOFILE, &rl);
                setenv(LIMIT_ENV, "1", 1);
                // _exit ends the forked copy without running the parent's exit handlers or
                // flushing its buffered output a second time. The exit status alone carries the
                // result back.
                _exit(testsupport::rerunAlone() ? 0 : 1);
            }
            int status;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
        }
        return;
    }
    struct rlimit now;
    getrlimit(RLIMIT_NOFILE, &now);
    // The table follows the soft limit up to a ceiling: a limit of 300 gives 300 slots, while
    // 70000 gives 65535.
    int expect = now.rlim_cur > 65535 ? 65535 : (int)now.rlim_cur;
    EXPECT_EQ(getChanMaxSize_(), expect);
    EXPECT_EQ(chanAllocSize, expect);
    EXPECT_EQ(chanInit_(), 0);
    // Only the small table is filled and grown below; the run with the large limit ends here.
    if (expect != 300)
        return;
    // One socket is entered in all the free slots. Distinct descriptors would run into the limit
    // of 300 files first, since some are already open, and the table would never fill.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // Slots in use before the loop count towards the capacity, so the n successful opens plus
    // these must come to exactly 300.
    int used = 0;
    for (int i = 0; i < chanIndex_(); i++)
        used += channels[i].handle >= 0;
    int n = 0;
    while (chanOpenSock_(s, CHAN_OPT_NOQUEUE) >= 0)
        n++;
    EXPECT_EQ(n + used, 300);
    EXPECT_EQ(zoerrno, ZOE_NO_CHAN);
    EXPECT_EQ(chanIndex_(), chanMaxSize);
    EXPECT_EQ(chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0), -1);
    EXPECT_EQ(zoerrno, ZOE_NO_CHAN);
    EXPECT_EQ(chanOpen_(htonl(INADDR_LOOPBACK), htons(1), 0), -1);
    EXPECT_EQ(cherrno, CHERR_NOCHAN);
    // More files allowed: the table grows and keeps its slots.
    struct rlimit more = {600, 600};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &more), 0);
    // The soft limit has gone from 300 to 600, which the hard limit of twice 300 permits. Growing
    // must keep slot 299 with its handle, mark slot 300 as free, and let the next open take it.
    // Asking again at the same limit changes nothing.
    EXPECT_EQ(chanRealloc_(), 0);
    EXPECT_EQ(getChanMaxSize_(), 600);
    EXPECT_EQ(channels[299].handle, s);
    EXPECT_EQ(channels[300].handle, -1);
    EXPECT_EQ(chanOpenSock_(s, CHAN_OPT_NOQUEUE), 300);
    EXPECT_EQ(chanRealloc_(), 0);
    EXPECT_EQ(getChanMaxSize_(), 600);
    // All these slots hold the same descriptor. Marking them as borrowed keeps TearDown from
    // closing that number once per slot; the single close follows the loop.
    for (int i = 0; i < chanIndex_(); i++) {
        if (channels[i].handle == s)
            channels[i].flag |= CHAN_FLAG_BORROWED;
    }
    close(s);
}

TEST_F(Channels, ModesAndQueueChecks)
{
    int peer;
    int chan = chanOpenSock_(pair(&peer), CHAN_OPT_NOQUEUE);
    // The channel was opened without queues. Switching it to non-blocking must create both, and
    // switching back clears O_NONBLOCK but keeps them.
    EXPECT_EQ(chanSetMode_(chan, CHAN_MODE_NONBLOCK), 0);
    EXPECT_TRUE(fcntl(chanSock_(chan), F_GETFL) & O_NONBLOCK);
    EXPECT_NE(channels[chan].send, nullptr);
    EXPECT_NE(channels[chan].recv, nullptr);
    EXPECT_EQ(chanSetMode_(chan, CHAN_MODE_BLOCK), 0);
    EXPECT_FALSE(fcntl(chanSock_(chan), F_GETFL) & O_NONBLOCK);
    EXPECT_NE(channels[chan].send, nullptr) << "queues stay";
    EXPECT_EQ(checkChan_(chan), 0);
    zoerrno = 0;
    EXPECT_EQ(chanSetMode_(chanAllocSize, CHAN_MODE_BLOCK), -1);
    EXPECT_EQ(zoerrno, ZOE_BAD_CHAN);
    chanClose_(chan);
    // The number is still within the table, so this tests the state of the slot and not the range
    // check made above with chanAllocSize.
    EXPECT_EQ(chanSetMode_(chan, CHAN_MODE_BLOCK), -1) << "a free slot";
    EXPECT_EQ(checkChan_(chan), 0) << "a free slot is not checked";

    cherrno = 0;
    EXPECT_EQ(chanQueueOk_(-1), -1);
    EXPECT_EQ(cherrno, CHERR_BADINDEX);
    EXPECT_EQ(chanQueueOk_(chan), -1);
    EXPECT_EQ(cherrno, CHERR_NOTREADY);

    // A socket that is no longer valid.
    int q = queuedChannel(&peer);
    int s = chanSock_(q);
    // Closed behind the channel's back, so the slot still names a descriptor that is no longer
    // open. checkChan_ must notice this.
    close(s);
    cherrno = 0;
    EXPECT_EQ(checkChan_(q), -1);
    EXPECT_EQ(cherrno, CHERR_BADSOCK);
    // Without the flag, chanClose_ would close the number again, although it could by then belong
    // to another file. As borrowed, the slot is simply released.
    channels[q].flag |= CHAN_FLAG_BORROWED;
    chanClose_(q);
}

// A new buffer is joined to the tail while the sum stays within 2 MiB: 1 MiB + 1 MiB gives one
// buffer, one byte more gives two. With force set the limit does not apply, so 3 MiB + 10 bytes
// also ends as one.
TEST_F(Channels, SendQueueMergesUpToTwoMegabytes)
{
    const int mib = 1 << 20;
    struct Case {
        int tail, add, force;
        int buffers;
    } cases[] = {{mib, mib, 0, 1}, {mib, mib + 1, 0, 2}, {mib, mib + 1, 1, 1}, {3 * mib, 10, 1, 1}};
    for (const Case &c : cases) {
        int peer;
        int chan = queuedChannel(&peer);
        chanBuf *first, *second;
        ASSERT_EQ(chanAllocBuf_(&first, c.tail), 0);
        first->len = c.tail;
        // Stands for a tail of which five bytes have been sent. Merging must not reset this, or
        // those bytes would go out twice.
        first->pos = 5;
        ASSERT_EQ(chanAllocBuf_(&second, c.add), 0);
        second->len = c.add;
        memset(second->data, 'm', (size_t)c.add);
        EXPECT_EQ(chanEnqueue2_(chan, first), 0);
        EXPECT_EQ(chanEnqueue3_(chan, second, c.force), 0);
        chanBuf *head = channels[chan].send;
        int n = 0;
        // The queue is a ring whose head holds no message, so the walk starts at head->forw and
        // ends on coming back to head. An empty queue has a head that points to itself.
        for (chanBuf *b = head->forw; b != head; b = b->forw)
            n++;
        EXPECT_EQ(n, c.buffers) << c.tail << "+" << c.add;
        if (c.buffers == 1) {
            EXPECT_EQ(head->forw->len, c.tail + c.add);
            EXPECT_EQ(head->forw->pos, 5) << "a partly sent tail keeps its position";
            // The last byte of the joined buffer comes from the second one, which shows that the
            // data was appended and not just the length raised.
            EXPECT_EQ(head->forw->data[c.tail + c.add - 1], 'm');
        }
        chanClose_(chan);
    }
}

// A message is complete when pos has reached len. Only the front of the queue decides: with 3 of
// 16 bytes in front, the finished buffer behind it must wait, so messages are never handed out of
// order.
TEST_F(Channels, ReceiveQueueAndBuffers)
{
    int peer;
    int chan = queuedChannel(&peer);
    chanBuf *head = channels[chan].recv;
    chanBuf *partial, *whole;
    chanAllocBuf_(&partial, 16);
    partial->len = 16;
    partial->pos = 3;
    chanAllocBuf_(&whole, 16);
    whole->len = whole->pos = 16;
    enqueueTail_(partial, head);
    enqueueTail_(whole, head);
    chanBuf *got = nullptr;
    cherrno = 0;
    EXPECT_EQ(chanDequeue_(chan, &got), -1) << "the first message is incomplete";
    EXPECT_EQ(cherrno, CHERR_NOMSG);
    EXPECT_EQ(chanNoMsg(chan), 1);
    partial->pos = 16;
    EXPECT_EQ(chanNoMsg(chan), 0);
    EXPECT_EQ(chanDequeue_(chan, &got), 0);
    EXPECT_EQ(got, partial);
    // A buffer outside any queue links to itself. The same convention matters when such a buffer
    // is passed to chanRpc_ as a request.
    EXPECT_EQ(got->forw, got) << "unlinked";
    chanFreeBuf_(got);

    // The mark turns chanFreeBuf_ into a successful call that frees nothing, which is why the
    // buffer may still be read two lines later. chanFreeStashedBuf_ is the call that releases it.
    // A null pointer is accepted by the first and refused by the second.
    whole->stashed = 1;
    dequeue_(whole);
    EXPECT_EQ(chanFreeBuf_(whole), 0);
    EXPECT_EQ(whole->stashed, 1) << "a stashed buffer is left alone";
    EXPECT_EQ(chanFreeStashedBuf_(whole), 0);
    EXPECT_EQ(chanFreeStashedBuf_(nullptr), -1);
    EXPECT_EQ(chanFreeBuf_(nullptr), 0);

    // The dumps stay in bounds.
    dump_channel(chan, LOG_DEBUG, "test");
    // chanIndex_() is one past the slots in use, so this asks for a channel that is not there.
    // These calls have no result to check; the test passes if they return.
    dump_channel(chanIndex_(), LOG_DEBUG, "test");
    dump_channel(chan, LOG_DEBUG, nullptr);
    dump_channel_backlog(chan, LOG_DEBUG, "test");
    printChanData("test", LOG_DEBUG, chan);
    printChanBuff(LOG_DEBUG, nullptr, "send");
    dump_buffer(nullptr, LOG_DEBUG);
}

// The body is announced as 100 bytes but arrives as 60 and then 40. After the first part the
// queued buffer stands at hlen + 60 of hlen + 100 and no read event may be set; the event appears
// only when pos reaches len.
TEST_F(Channels, AssemblesMessagesInTheReceiveQueue)
{
    int peer;
    int chan = queuedChannel(&peer);
    int hlen = getZorHeaderLen();
    std::string msg = header(3, 100) + std::string(60, 'b');
    ASSERT_EQ(write(peer, msg.data(), msg.size()), (ssize_t)msg.size());
    doread(chan, nullptr, 0);
    doread(chan, nullptr, 0);
    chanBuf *b = channels[chan].recv->forw;
    ASSERT_NE(b, channels[chan].recv);
    EXPECT_EQ(b->len, hlen + 100);
    EXPECT_EQ(b->pos, hlen + 60);
    EXPECT_EQ(channels[chan].revents2 & CHAN_REV_READ, 0);
    ASSERT_EQ(write(peer, std::string(40, 'e').data(), 40), 40);
    doread(chan, nullptr, 0);
    EXPECT_EQ(channels[chan].revents2 & CHAN_REV_READ, CHAN_REV_READ);
    chanBuf *got;
    ASSERT_EQ(chanDequeue_(chan, &got), 0);
    EXPECT_EQ(std::string(got->data + hlen, 100), std::string(60, 'b') + std::string(40, 'e'));
    chanFreeBuf_(got);

    // Two messages and an empty one: read greedily, one buffer each.
    std::string two = header(1, 4) + "abcd" + header(2, 0) + header(4, 2) + "xy";
    ASSERT_EQ(write(peer, two.data(), two.size()), (ssize_t)two.size());
    // The result counts the messages read, including the one without a body, and stays below the
    // limit of 10 because the socket runs dry after the third.
    EXPECT_EQ(chanReadMore(chan, 10, 0, 200), 3) << "three messages, then nothing more to read";
    int n = 0;
    while (chanDequeue_(chan, &got) == 0) {
        n++;
        chanFreeBuf_(got);
    }
    EXPECT_EQ(n, 3);
    EXPECT_EQ(chanReadMore(chan, 0, 0, 0), 0) << "nothing there";
    // Eight bytes of a header are too few for a message, yet the read counts: the result is 1 even
    // with a limit of 0. The fragment stays in the queue when the peer then ends the stream.
    ASSERT_EQ(write(peer, two.data(), 8), 8);
    EXPECT_EQ(chanReadMore(chan, 0, 0, 100), 1) << "at least one read";
    EXPECT_EQ(chanReadMore(chan, 5, 0, -1), 0);

    // The peer goes away.
    shutdown(peer, SHUT_WR);
    doread(chan, nullptr, 0);
    // Compared as a whole, so the end of the stream must leave the exception bit alone, with no
    // read event for the unfinished message.
    EXPECT_EQ(channels[chan].revents2, CHAN_REV_EXCEPT);
    EXPECT_EQ(channels[chan].chanerr, CHANERR_READ);
}

TEST_F(Channels, DrainsTheSendQueue)
{
    int peer;
    int chan = queuedChannel(&peer);
    for (const char *text : {"first", "second"}) {
        chanBuf *b;
        chanAllocBuf_(&b, (int)strlen(text));
        memcpy(b->data, text, strlen(text));
        b->len = (int)strlen(text);
        EXPECT_EQ(chanEnqueue_(chan, b), 0);
    }
    // Two buffers go out in two writes, although up to ten are allowed. They arrive as one run of
    // 11 bytes, since a stream keeps no boundary between them.
    EXPECT_EQ(chanWriteMore(chan, 10, nullptr), 2);
    char buf[16] = {};
    EXPECT_EQ(b_read_fix(peer, buf, 11), 11);
    EXPECT_STREQ(buf, "firstsecond");

    // A socket that would block: every write counts, nothing moves.
    std::string fill(65536, 'f');
    // The channel's socket is non-blocking, so this loop ends when the kernel has no more room.
    // From then on, a write by the library cannot move a byte either.
    while (write(chanSock_(chan), fill.data(), fill.size()) > 0)
        ;
    chanBuf *b;
    chanAllocBuf_(&b, 10);
    b->len = 10;
    chanEnqueue_(chan, b);
    EXPECT_EQ(chanWriteMore(chan, 3, nullptr), 3);
    EXPECT_EQ(channels[chan].send->forw, b);
    EXPECT_EQ(b->pos, 0);

    // The blocking drain.
    int direct = chanOpenSock_(pair(&peer), 0);
    // Opened with no options, this channel blocks but still has queues, which is the combination
    // chanFlush_ is tested on.
    chanAllocBuf_(&b, 3);
    memcpy(b->data, "xyz", 3);
    b->len = 3;
    chanEnqueue_(direct, b);
    EXPECT_EQ(chanFlush_(direct), 0);
    EXPECT_EQ(b_read_fix(peer, buf, 3), 3);
    EXPECT_EQ(channels[direct].send->forw, channels[direct].send);
    close(peer);
    // The peer just closed was the last one recorded by pair(), so dropping the last entry keeps
    // TearDown from closing it again.
    mine.pop_back();
    chanAllocBuf_(&b, 3);
    b->len = 3;
    chanEnqueue_(direct, b);
    EXPECT_EQ(chanFlush_(direct), -1);
    EXPECT_EQ(channels[direct].send->forw, b) << "the unsent buffer stays";
    dowrite(direct, nullptr);
    EXPECT_EQ(channels[direct].revents2, CHAN_REV_EXCEPT);
    EXPECT_EQ(channels[direct].chanerr, CHANERR_WRITE);
}

TEST_F(Channels, RequestAndReplyWithAPeer)
{
    // Five requests go out below, the number given to the peer: the full body, the four bytes, the
    // empty one, the queued buffer and the full body again. The peer answers each with its body
    // reversed.
    peers::MsgPeer peer("echo", {"5"});
    int chan = connectTo(peer.addr);
    // The bytes run through 0 to 255 four times. Zero bytes are among them, so code that stopped
    // at a terminator instead of using the length would fail here.
    std::string body(1024, '\0');
    for (size_t i = 0; i < body.size(); i++)
        body[i] = (char)i;
    Request req(body);
    chanBuf reply = {};
    ZORHeader hdr;
    EXPECT_EQ(chanRpc_(chan, &req.buf, &reply, &hdr, 5000), 0);
    EXPECT_EQ(reply.len, 1024);
    EXPECT_EQ(std::string(reply.data, (size_t)reply.len), std::string(body.rbegin(), body.rend()));
    EXPECT_EQ(hdr.refcode, 77);
    EXPECT_EQ(hdr.version, ZOR_HEADER_VERSION);
    EXPECT_EQ(hdr.reserved1, 7u);
    EXPECT_EQ(hdr.length, 1024u);
    // The reply's memory is allocated by the call and belongs to the caller, who releases it with
    // free.
    free(reply.data);

    // Send only, then only receive (the next packet of a stream).
    Request small("abcd");
    // Either half of an exchange can be left out: a null reply sends without waiting, and a null
    // request only receives. The second call therefore picks up the answer to the first.
    EXPECT_EQ(chanRpc_(chan, &small.buf, nullptr, &hdr, 5000), 0);
    EXPECT_EQ(chanRpc_(chan, nullptr, &reply, &hdr, 0), 0);
    EXPECT_EQ(std::string(reply.data, 4), "dcba");
    free(reply.data);

    // An empty body travels as no data.
    Request empty("");
    // Starts as a non-null pointer, so the null seen afterwards must have been stored by the call.
    reply.data = (char *)&reply;
    EXPECT_EQ(chanRpc_(chan, &empty.buf, &reply, &hdr, 5000), 0);
    EXPECT_EQ(reply.len, 0);
    EXPECT_EQ(reply.data, nullptr);

    // A request in a buffer of the queues, which links to itself.
    chanBuf *queued;
    ASSERT_EQ(chanAllocBuf_(&queued, (int)small.bytes.size()), 0);
    memcpy(queued->data, small.bytes.data(), small.bytes.size());
    queued->len = (int)small.bytes.size();
    // forw normally names a further block to send, but this buffer's forw points to itself. Taking
    // that for a block would send the request twice, and the next exchange would then get the
    // stray 4-byte answer instead of its 1024 bytes.
    EXPECT_EQ(chanRpc_(chan, queued, &reply, &hdr, 5000), 0);
    EXPECT_EQ(reply.len, 4);
    free(reply.data);
    chanFreeBuf_(queued);
    // It went out once: the next reply answers the next request.
    EXPECT_EQ(chanRpc_(chan, &req.buf, &reply, &hdr, 5000), 0);
    EXPECT_EQ(reply.len, 1024);
    free(reply.data);
    chanClose_(chan);
    std::string seen = peer.finish();
    EXPECT_NE(seen.find("request opcode=9 refcode=77 version=34 length=1024\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("length=4\n"), std::string::npos) << seen;
}

TEST_F(Channels, RequestWithAnExtraBlock)
{
    peers::MsgPeer peer("extra");
    int chan = connectTo(peer.addr);
    Request req("body");
    char extraBytes[] = {1, 2, 3, 4, 5};
    chanBuf extra = {};
    extra.data = extraBytes;
    extra.len = 5;
    // A forw that is neither null nor the buffer itself is sent as a second block after the
    // request. The peer logs the length and the bytes it received for it.
    req.buf.forw = &extra;
    chanBuf reply = {};
    ZORHeader hdr;
    EXPECT_EQ(chanRpc_(chan, &req.buf, &reply, &hdr, 5000), 0);
    chanClose_(chan);
    EXPECT_NE(peer.finish().find("extra 5 0102030405"), std::string::npos);
}

// Each mode makes the peer break off at a different point. The call must report the matching error
// within its time bound, and must leave the channel open for the caller to close.
TEST_F(Channels, ExchangeFailures)
{
    struct Case {
        const char *mode;
        int timeoutMs;
        int err;
        double atMost;
    } cases[] = {
        {"stall", 1500, ZOE_TIME_OUT, 2.5},   // waits at most the time-out
        {"short", 5000, ZOE_MSG_SYS, 2.0},    // the body stops half-way
        {"halfheader", 5000, ZOE_MSG_SYS, 2.0},
        {"close", 5000, ZOE_MSG_SYS, 2.0},
        {"huge", 5000, ZOE_MSG_SYS, 120.0},   // read on a stream (512 MiB asked), then cut short
    };
    for (const Case &c : cases) {
        peers::MsgPeer peer(c.mode);
        int chan = connectTo(peer.addr);
        Request req("ping");
        chanBuf reply = {};
        reply.data = (char *)&reply;
        ZORHeader hdr;
        zoerrno = 0;
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(chanRpc_(chan, &req.buf, &reply, &hdr, c.timeoutMs), -1) << c.mode;
        EXPECT_EQ(zoerrno, c.err) << c.mode;
        EXPECT_LT(secondsSince(t0), c.atMost) << c.mode;
        if (c.err == ZOE_TIME_OUT) {
            // A little under the 1.5 seconds asked for, to allow for timer rounding while still
            // proving that the call really waited.
            EXPECT_GE(secondsSince(t0), 1.45);
        }
        // In these two modes the header arrives and announces a body that never comes in full. The
        // pointer was preset to a non-null value, so null shows that the caller is not left
        // holding a partial or freed body.
        if (strcmp(c.mode, "short") == 0 || strcmp(c.mode, "huge") == 0) {
            EXPECT_EQ(reply.data, nullptr) << c.mode;
        }
        EXPECT_GE(chanSock_(chan), 0) << "the caller decides about the channel";
        chanClose_(chan);
    }

    // A body over 512 MiB on a channel that is not a stream connection.
    peers::MsgPeer peer("huge");
    int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(s, (struct sockaddr *)&peer.addr, sizeof(peer.addr)), 0);
    // The socket is a connected TCP one, but entering it this way gives the slot a type other than
    // stream connection. The same peer that led to ZOE_MSG_SYS above must now be refused with
    // ZOE_PROTOCOL.
    int chan = chanAddServSocket_(s, SOCK_STREAM, 0);
    Request req("ping");
    chanBuf reply = {};
    ZORHeader hdr;
    zoerrno = 0;
    EXPECT_EQ(chanRpc_(chan, &req.buf, &reply, &hdr, 5000), -1);
    EXPECT_EQ(zoerrno, ZOE_PROTOCOL);

    // Writing to a peer that is gone.
    int theirs;
    int direct = chanOpenSock_(pair(&theirs), CHAN_OPT_NOQUEUE);
    close(theirs);
    mine.pop_back();
    zoerrno = 0;
    EXPECT_EQ(chanRpc_(direct, &req.buf, &reply, &hdr, 5000), -1);
    EXPECT_EQ(zoerrno, ZOE_SOCK_SYS);
}

// Strict mode is chosen once per process: in a fresh one.
TEST_F(Channels, StrictModeChecksums)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    // Must come before the header length is first used in this process, because the choice is then
    // kept. The assertion after it confirms that the setting took effect in time.
    setRow(GP_ZOR_STRICT_CHECKING, "y");
    ASSERT_EQ(getZorHeaderLen(), ZOR_STRICT_HEADER_LEN);
    // Read directly and through the read-ahead buffer, which decodes a
    // header where it lies.
    const struct {
        const char *mode;
        bool ahead;
    } cases[] = {{"echo", false}, {"badsum", false}, {"echo", true}, {"badsum", true}};
    for (auto [mode, ahead] : cases) {
        peers::MsgPeer peer(mode, {"--strict"});
        int chan = connectTo(peer.addr);
        if (ahead) {
            ASSERT_EQ(chanReadAhead_(chan), 0);
        }
        Request req("strict");
        chanBuf reply = {};
        ZORHeader hdr;
        zoerrno = 0;
        int rc = chanRpc_(chan, &req.buf, &reply, &hdr, 5000);
        if (strcmp(mode, "echo") == 0) {
            EXPECT_EQ(rc, 0) << ahead;
            EXPECT_EQ(std::string(reply.data, 6), "tcirts") << ahead;
            free(reply.data);
        } else {
            EXPECT_EQ(rc, -1) << "a wrong checksum is refused " << ahead;
            EXPECT_EQ(zoerrno, ZOE_BAD_XDR) << ahead;
        }
        chanClose_(chan);
        if (strcmp(mode, "echo") == 0) {
            // This covers the other direction: the peer verifies the checksums that the library
            // put on its request, and its log must hold no complaint.
            EXPECT_EQ(peer.finish().find("bad checksum"), std::string::npos) << "the peer checked ours";
        }
    }
}

TEST_F(Channels, ReadsWithATimeLimit)
{
    int peer;
    int chan = chanOpenSock_(pair(&peer), CHAN_OPT_NOQUEUE);
    char buf[4];
    zoerrno = 0;
    // A time-out returns 0 and not -1, so a caller has to look at zoerrno to tell it from data.
    // The call also leaves the socket non-blocking, and the later chanWrite_ and chanRead_ run in
    // that mode.
    EXPECT_EQ(chanReadNonBlock_(chan, buf, 4, 1), 0);
    EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
    EXPECT_TRUE(fcntl(chanSock_(chan), F_GETFL) & O_NONBLOCK) << "stays non-blocking";
    ASSERT_EQ(write(peer, "wxyz", 4), 4);
    EXPECT_EQ(chanReadNonBlock_(chan, buf, 4, 1), 4);
    EXPECT_EQ(chanWrite_(chan, "hi", 2), 2);
    EXPECT_EQ(b_read_fix(peer, buf, 2), 2);
    ASSERT_EQ(write(peer, "ok", 2), 2);
    EXPECT_EQ(chanRead_(chan, buf, 2), 2);
}

// Asks the kernel which port the channel's socket is bound to, in host byte order, and reads it
// from an IPv4 address. If the open failed and chan is -1, the result is -1 as well, so the port
// checks fail plainly.
int channelPort(int chan)
{
    struct sockaddr_storage ss;
    socklen_t len = sizeof(ss);
    if (getsockname(chanSock_(chan), (struct sockaddr *)&ss, &len) < 0)
        return -1;
    return ntohs(((struct sockaddr_in *)&ss)->sin_port);
}

// Takes the port in host byte order. With 0 the address suits a bind that lets the kernel choose
// the port.
struct sockaddr_in loopbackPort(int port)
{
    struct sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = htons((uint16_t)port);
    return sin;
}

TEST_F(Channels, ClientSockets)
{
    int chan = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    ASSERT_GE(chan, 0);
    EXPECT_EQ(channels[chan].type, CHAN_TYPE_STREAM);
    EXPECT_EQ(channels[chan].state, CH_OPEN);
    EXPECT_GE(channelPort(chan), 1024) << "bound to a port of the system's choice";
    EXPECT_TRUE(fcntl(chanSock_(chan), F_GETFD) & FD_CLOEXEC);
    int dgram = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    EXPECT_EQ(channels[dgram].type, CHAN_TYPE_DGRAM);
    EXPECT_GT(channelPort(dgram), 0);
    int v4 = chanClientSocket_(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(channels[v4].state, CH_OPEN);
    zoerrno = 0;
    // A family that the call does not support is an internal error. The plain variant below also
    // refuses AF_INET6, although it accepts AF_INET.
    EXPECT_EQ(chanClientSocketExt_(AF_UNIX, SOCK_STREAM, 0, 0), -1);
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);
    EXPECT_EQ(chanClientSocket_(AF_INET6, SOCK_STREAM, 0), -1);

    unsigned short lo = 0, hi = 0;
    struct {
        const char *text;
        int ok;
    } ranges[] = {{"20000-20002", 1}, {"1000-2000", 0}, {"3000-2000", 0}, {"5000", 0}, {nullptr, 0}};
    for (auto r : ranges)
        EXPECT_EQ(parseUDPPortRange(r.text, &lo, &hi), r.ok) << (r.text ? r.text : "NULL");
    // Parsed once more because the refused rows came after the good one, and the bounds checked
    // next should come from a call that succeeded.
    parseUDPPortRange("20000-20002", &lo, &hi);
    EXPECT_EQ(lo, 20000);
    EXPECT_EQ(hi, 20002);
}

// The port policy is decided once per process: in a fresh one, and in a
// network of its own because the ports are fixed.
void clientSocketPorts(const char *policy)
{
    // The assertions here return only from this helper. The calling tests do nothing after it, so
    // nothing runs on a half-prepared setup.
    ASSERT_TRUE(testsupport::enterPrivateNetwork());
    setRow(GP_ZOR_NON_PRIVILEGED_PORTS, policy);
    if (strcmp(policy, "y") == 0) {
        // Non-privileged ports configured: the bit is dropped.
        int a = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, CHAN_OPT_PRIVPORT);
        EXPECT_GE(channelPort(a), 1024);
        return;
    }
    int a = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, CHAN_OPT_PRIVPORT);
    int b = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, CHAN_OPT_PRIVPORT);
    EXPECT_EQ(channelPort(a), 1023);
    EXPECT_EQ(channelPort(b), 1022);
    // This function searches downwards on its own: 1023 is held by a and 1022 by b, so 1021 is the
    // first free port.
    int c = chanClientSocket_(AF_INET, SOCK_STREAM, CHAN_OPT_PRIVPORT);
    EXPECT_EQ(channelPort(c), 1021) << "its own counter starts at 1023, held by the first";

    // A datagram socket in daemon mode searches the configured range.
    std::vector<int> held;
    // Holding 20000 and 20001 leaves only 20002 of the configured range. The first datagram
    // channel must take it, and the second must fail instead of falling back to a port outside the
    // range.
    for (int port : {20000, 20001}) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        struct sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_port = htons((uint16_t)port);
        ASSERT_EQ(bind(s, (struct sockaddr *)&sin, sizeof(sin)), 0);
        held.push_back(s);
    }
    setUdpDaemonMode(1);
    EXPECT_EQ(getUdpDaemonMode(), 1);
    setRow(GP_ZOR_UDP_PORT_RANGE, "20000-20002");
    int d = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    EXPECT_EQ(channelPort(d), 20002);
    // Noted before the failing call, so that the slot at this position can be checked afterwards:
    // a failed bind must not leave it occupied.
    int index = chanIndex_();
    zoerrno = 0;
    EXPECT_EQ(chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0), -1) << "all three taken";
    EXPECT_EQ(zoerrno, ZOE_SOCK_SYS);
    EXPECT_EQ(channels[index].handle, -1) << "the slot is free again";
    setRow(GP_ZOR_UDP_PORT_RANGE, "1000-2000");
    int e = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    EXPECT_GT(channelPort(e), 2000) << "an unusable range is ignored";
    for (int h : held)
        close(h);
}

TEST_F(Channels, PrivilegedClientSocketPorts)
{
    // Binding a port below 1024 normally needs privileges, so the test fails here with a clear
    // message instead of further on with a wrong port number.
    ASSERT_EQ(geteuid(), 0u) << "privileged ports need root";
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    clientSocketPorts("n");
}

TEST_F(Channels, NonPrivilegedClientSocketPorts)
{
    if (!testsupport::runsAlone()) {
        EXPECT_TRUE(testsupport::rerunAlone());
        return;
    }
    clientSocketPorts("y");
}

TEST_F(Channels, ConnectingAnOpenChannel)
{
    struct sockaddr_in addr;
    int lis = peers::listenLoopback(4, &addr);
    mine.push_back(lis);
    int chan = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    EXPECT_EQ(chanConnectExt_(chan, (struct sockaddr *)&addr, 2000, 0), 0);
    EXPECT_EQ(channels[chan].state, CH_CONNECTED);
    zoerrno = 0;
    EXPECT_EQ(chanConnectExt_(chan, (struct sockaddr *)&addr, 2000, 0), -1) << "not open";
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);

    int marked = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    // A limit of -1 makes no connection on a stream channel and just sets the state. getpeername
    // failing on the same socket proves that nothing was connected.
    EXPECT_EQ(chanConnectExt_(marked, (struct sockaddr *)&addr, -1, 0), 0);
    EXPECT_EQ(channels[marked].state, CH_CONNECTED);
    struct sockaddr_storage peer;
    socklen_t len = sizeof(peer);
    EXPECT_EQ(getpeername(chanSock_(marked), (struct sockaddr *)&peer, &len), -1) << "only marked";

    peers::RefusedPort refused;
    int r = chanClientSocket_(AF_INET, SOCK_STREAM, 0);
    zoerrno = 0;
    EXPECT_EQ(chanConnect_(r, (struct sockaddr *)&refused.addr, 2000), -1);
    EXPECT_EQ(zoerrno, ZOE_CONN_SYS);
    // A refused connect must leave the state as it was before the attempt, not as connected or
    // connecting.
    EXPECT_EQ(channels[r].state, CH_OPEN);

    // A limit under one second still bounds the connect.
    peers::StalledListener stalled;
    int st = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    zoerrno = 0;
    auto t0 = std::chrono::steady_clock::now();
    // In whole seconds 999 ms would come to 0, so the limit has to be kept in milliseconds. The
    // listener never completes the connection, and only the limit can end the call.
    EXPECT_EQ(chanConnectExt_(st, (struct sockaddr *)&stalled.addr, 999, 0), -1);
    EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
    EXPECT_LT(secondsSince(t0), 2.5);

    // A datagram channel connects at once whatever the limit.
    int d = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    // Connecting a datagram socket just fixes its peer address and sends nothing, so the unused
    // port does not matter. Unlike the stream case with -1, the socket really is connected, as
    // getpeername shows.
    EXPECT_EQ(chanConnectExt_(d, (struct sockaddr *)&refused.addr, -1, 0), 0);
    EXPECT_EQ(getpeername(chanSock_(d), (struct sockaddr *)&peer, &len), 0);
}

TEST_F(Channels, NonBlockingOpens)
{
    struct sockaddr_in addr;
    int lis = peers::listenLoopback(4, &addr);
    mine.push_back(lis);
    int chan = chanOpenExt_((struct sockaddr *)&addr, addr.sin_port, 0);
    ASSERT_GE(chan, 0);
    // A loopback connect may finish before the call returns, so both states are correct. Expecting
    // only one of them would make the test depend on timing.
    EXPECT_TRUE(channels[chan].state == CH_CONNECTING || channels[chan].state == CH_CONNECTED);
    EXPECT_TRUE(fcntl(chanSock_(chan), F_GETFL) & O_NONBLOCK);
    int v4 = chanOpen_(addr.sin_addr.s_addr, addr.sin_port, 0);
    EXPECT_GE(v4, 0);
    cherrno = 0;
    EXPECT_EQ(chanOpenExt_(nullptr, 0, 0), -1);
    EXPECT_EQ(cherrno, CHERR_BADPEER);

    int open = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    int rc = chanOpen2Ext_(open, (struct sockaddr *)&addr, 0);
    // The result tells the two outcomes apart: 0 means the connect is still under way, the
    // channel's own number means it is already complete. The state must agree with whichever was
    // returned.
    EXPECT_TRUE(rc == 0 ? channels[open].state == CH_CONNECTING : rc == open && channels[open].state == CH_CONNECTED);
    zoerrno = 0;
    EXPECT_EQ(chanOpen2Ext_(open, (struct sockaddr *)&addr, 0), -1) << "not open any more";
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);
}

TEST_F(Channels, ServersAcceptsAndAdoption)
{
    int srv = chanServSocketExt_(SOCK_STREAM, 0, 8, CHAN_OPT_REUSEADDR);
    ASSERT_GE(srv, 0);
    EXPECT_EQ(channels[srv].type, CHAN_TYPE_SERVER);
    EXPECT_EQ(channels[srv].state, CH_LISTENING);
    // The server was opened on port 0, so the kernel chose the port and it has to be read back
    // before a client can connect.
    struct sockaddr_in to = loopbackPort(channelPort(srv));
    int c = socket(AF_INET, SOCK_STREAM, 0);
    mine.push_back(c);
    // The kernel completes this connection from the listen backlog, so it succeeds before the
    // accept below and the test needs no second thread.
    ASSERT_EQ(connect(c, (struct sockaddr *)&to, sizeof(to)), 0);
    struct sockaddr_storage from;
    int acc = chanAcceptExt_(srv, (struct sockaddr *)&from);
    ASSERT_GE(acc, 0);
    EXPECT_EQ(channels[acc].type, CHAN_TYPE_STREAM);
    EXPECT_EQ(channels[acc].state, CH_CONNECTED);
    EXPECT_NE(channels[acc].send, nullptr);
    EXPECT_TRUE(fcntl(chanSock_(acc), F_GETFL) & O_NONBLOCK);

    // The relocating accept moves the connection 32 descriptors up.
    int c2 = socket(AF_INET, SOCK_STREAM, 0);
    mine.push_back(c2);
    ASSERT_EQ(connect(c2, (struct sockaddr *)&to, sizeof(to)), 0);
    // The kernel hands out the lowest free descriptor, so duplicating and closing one reveals the
    // number that accept will receive. Nothing may open a descriptor before the accept, or next +
    // 32 would be wrong.
    int next = dup(0);
    close(next);
    int moved = chanAccept2Ext_(srv, nullptr);
    ASSERT_GE(moved, 0);
    EXPECT_EQ(chanSock_(moved), next + 32);
    // The moved descriptor is also noted in the global fds array, and closing the channel must
    // reset its entry to -1.
    EXPECT_EQ(acceptdup, 1);
    EXPECT_EQ(fds[0], next + 32);
    chanClose_(moved);
    EXPECT_EQ(fds[0], -1);

    int dsrv = chanServSocketExt_(SOCK_DGRAM, 0, 0, 0);
    EXPECT_EQ(channels[dsrv].type, CHAN_TYPE_DGRAM);
    EXPECT_EQ(channels[dsrv].state, CH_LISTENING);
    zoerrno = 0;
    EXPECT_EQ(chanAcceptExt_(dsrv, nullptr), -1);
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);

    int v4 = chanServSocket_(SOCK_STREAM, 0, 4, 0);
    EXPECT_EQ(channels[v4].type, CHAN_TYPE_SERVER);
    zoerrno = 0;
    // A port already in use returns -2, not the -1 of other failures, so callers should test for a
    // negative result or for both values.
    EXPECT_EQ(chanServSocket_(SOCK_STREAM, (unsigned short)channelPort(v4), 4, 0), -2) << "the port is taken";
    EXPECT_EQ(zoerrno, ZOE_SOCK_SYS);

    int own = socket(AF_INET, SOCK_DGRAM, 0);
    int added = chanAddServSocket_(own, SOCK_DGRAM, CHAN_FLAG_BORROWED);
    EXPECT_EQ(channels[added].flag, CHAN_FLAG_BORROWED);
    chanClose_(added);
    EXPECT_GE(fcntl(own, F_GETFD), 0) << "borrowed";
    close(own);
    EXPECT_EQ(chanAddServSocket_(-1, SOCK_STREAM, 0), -1);
}

// The buffer starts zeroed and both messages have four bytes, so its fifth byte stays zero and the
// string comparisons find their end.
TEST_F(Channels, Datagrams)
{
    int srv = chanServSocketExt_(SOCK_DGRAM, 0, 0, 0);
    struct sockaddr_in to = loopbackPort(channelPort(srv));
    int cli = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    EXPECT_EQ(chanSendDgramExt_(cli, "ping", 4, (struct sockaddr *)&to), 0);
    char buf[16] = {};
    struct sockaddr_storage from;
    EXPECT_EQ(chanRcvDgramExt_(srv, buf, sizeof(buf), (struct sockaddr *)&from, 1000), 0);
    EXPECT_STREQ(buf, "ping");
    EXPECT_EQ(ntohs(((struct sockaddr_in *)&from)->sin_port), channelPort(cli));
    EXPECT_EQ(chanSendDgram_(cli, "pong", 4, (struct sockaddr *)&to), 0);
    EXPECT_EQ(chanRcvDgram_(srv, buf, sizeof(buf), nullptr, -1), 0) << "at once";
    EXPECT_STREQ(buf, "pong");

    zoerrno = 0;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(chanRcvDgramExt_(srv, buf, sizeof(buf), nullptr, 300), -1);
    EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
    // Slightly under the 0.3 seconds asked for, which leaves room for timer rounding.
    EXPECT_GE(secondsSince(t0), 0.29);

    int peer;
    int stream = chanOpenSock_(pair(&peer), CHAN_OPT_NOQUEUE);
    zoerrno = 0;
    EXPECT_EQ(chanSendDgramExt_(stream, "x", 1, (struct sockaddr *)&to), -1);
    EXPECT_EQ(zoerrno, ZOE_INTERNAL);
    EXPECT_EQ(chanRcvDgramExt_(stream, buf, 1, nullptr, 0), -1);

    // A connected datagram channel whose peer's port is closed.
    peers::RefusedPort closed;
    int udpClosed = socket(AF_INET, SOCK_DGRAM, 0);
    mine.push_back(udpClosed);
    // Binding to port 0, reading back the number and closing the socket yields a port on which
    // nobody listens.
    struct sockaddr_in there = loopbackPort(0);
    ASSERT_EQ(bind(udpClosed, (struct sockaddr *)&there, sizeof(there)), 0);
    socklen_t len = sizeof(there);
    getsockname(udpClosed, (struct sockaddr *)&there, &len);
    close(udpClosed);
    mine.pop_back();
    int conn = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    ASSERT_EQ(chanConnectExt_(conn, (struct sockaddr *)&there, 0, 0), 0);
    // The send itself succeeds, since a datagram is not acknowledged. On a connected socket the
    // kernel passes on the refusal at the next operation, so the following receive is where
    // ZOE_VORN_DOWN appears.
    EXPECT_EQ(chanSendDgramExt_(conn, "hello", 5, nullptr), 0);
    zoerrno = 0;
    EXPECT_EQ(chanRcvDgramExt_(conn, buf, sizeof(buf), nullptr, 1000), -1);
    EXPECT_EQ(zoerrno, ZOE_VORN_DOWN);
}

// The call writes its outcome into these sets, so the tests make a new object for each round
// instead of reusing one. The socket sets hold descriptors, while the result sets are indexed by
// channel number.
struct Sets {
    Sets()
    {
        FD_ZERO(&sockets.rmask);
        FD_ZERO(&results.rmask);
        FD_ZERO(&results.wmask);
        FD_ZERO(&results.emask);
    }
    int select(int mode = 0, int ms = 500)
    {
        // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. The
        // microsecond field must stay below one million.
        struct timeval tv = {ms / 1000, (ms % 1000) * 1000};
        return chanSelectLocal_(mode, &sockets, &results, nullptr, &tv);
    }
    chanFdSets sockets;
    chanFdSets results;
};

int pollOnce(int ms, std::vector<int> *ready, struct pollfd *extra = nullptr, int nExtra = 0)
{
    struct timeval tv = {ms / 1000, (ms % 1000) * 1000};
    chanData *table = nullptr;
    int count = 0;
    // Has room for every slot of the table, because the callee fills in the ready channel numbers
    // without being told a size. Only the first count entries mean anything, and none when nothing
    // was ready, so ready is cut to match.
    std::vector<int> list((size_t)chanMaxSize);
    int n = chanPoll2_(extra, nExtra, &table, &count, list.data(), &tv);
    if (ready != nullptr)
        ready->assign(list.begin(), list.begin() + (n > 0 ? count : 0));
    return n;
}

TEST_F(Channels, SelectReportsCompleteMessagesOnly)
{
    int peer;
    int chan = queuedChannel(&peer);
    std::string half = header(5, 10) + "12345";
    ASSERT_EQ(write(peer, half.data(), half.size()), (ssize_t)half.size());
    Sets a;
    // Only 5 of 10 body bytes are in. The result is 0 although the channel is marked writable just
    // below, so readiness to write alone does not count.
    EXPECT_EQ(a.select(), 0) << "bytes arrived, no message is complete";
    EXPECT_FALSE(FD_ISSET(chan, &a.results.rmask));
    EXPECT_TRUE(FD_ISSET(chan, &a.results.wmask)) << "a queued channel accepts writes";
    ASSERT_EQ(write(peer, "67890", 5), 5);
    Sets b;
    EXPECT_EQ(b.select(1), 1);
    EXPECT_TRUE(FD_ISSET(chan, &b.results.rmask));
    EXPECT_FALSE(FD_ISSET(chanSock_(chan), &b.sockets.rmask)) << "the channel's socket is taken out";
    chanBuf *got;
    ASSERT_EQ(chanDequeue_(chan, &got), 0);
    EXPECT_EQ(std::string(got->data + getZorHeaderLen(), 10), "1234567890");
    chanFreeBuf_(got);

    // Queued writes go out while the multiplexer looks.
    chanBuf *out;
    chanAllocBuf_(&out, 3);
    memcpy(out->data, "abc", 3);
    out->len = 3;
    chanEnqueue_(chan, out);
    (void)write(peer, "x", 0);
    Sets c;
    // Four bytes of a header make the socket readable, so the select returns early. They form no
    // message, and the point of the round is that the queued buffer gets sent.
    ASSERT_EQ(write(peer, half.data(), 4), 4);   // something to wake the select
    c.select();
    char buf[3];
    EXPECT_EQ(b_read_fix(peer, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");

    // The greedy read takes every waiting message in one pass.
    int peer2;
    int greedy = queuedChannel(&peer2);
    std::string three = header(1, 1) + "a" + header(2, 1) + "b" + header(3, 1) + "c";
    ASSERT_EQ(write(peer2, three.data(), three.size()), (ssize_t)three.size());
    Sets d;
    fd_set more;
    FD_ZERO(&more);
    // The set names channel numbers, not sockets. Channels in it are read until no message is
    // waiting, so one pass must queue all three.
    FD_SET(greedy, &more);
    struct timeval tv = {1, 0};
    EXPECT_GE(chanSelectReadMore(&d.sockets, &d.results, &more, &tv), 1);
    int n = 0;
    while (chanDequeue_(greedy, &got) == 0) {
        n++;
        chanFreeBuf_(got);
    }
    EXPECT_EQ(n, 3);

    // A closed peer marks the exception.
    close(peer2);
    mine.erase(std::find(mine.begin(), mine.end(), peer2));
    Sets e;
    e.select();
    EXPECT_TRUE(FD_ISSET(greedy, &e.results.emask));
    EXPECT_EQ(channels[greedy].chanerr, CHANERR_READ);
}

TEST_F(Channels, SelectParticipants)
{
    int srv = chanServSocketExt_(SOCK_STREAM, 0, 4, 0);
    struct sockaddr_in to = loopbackPort(channelPort(srv));
    int c = socket(AF_INET, SOCK_STREAM, 0);
    mine.push_back(c);
    ASSERT_EQ(connect(c, (struct sockaddr *)&to, sizeof(to)), 0);
    int dgramClient = chanClientSocketExt_(AF_INET, SOCK_DGRAM, 0, 0);
    int peer;
    int inactive = queuedChannel(&peer);
    // An empty message is complete with its header alone, so this channel would be reported as
    // readable if it took part. Inactivating it must hide it from both result sets and remember
    // the former state in prestate.
    ASSERT_EQ(write(peer, header(1, 0).data(), (size_t)getZorHeaderLen()), getZorHeaderLen());
    chanInactivate_(inactive);
    EXPECT_EQ(channels[inactive].state, CH_INACTIVE);
    EXPECT_EQ(channels[inactive].prestate, CH_CONNECTED);

    Sets a;
    EXPECT_EQ(a.select(), 1);
    EXPECT_TRUE(FD_ISSET(srv, &a.results.rmask)) << "a listener with a connection waiting";
    EXPECT_FALSE(FD_ISSET(dgramClient, &a.results.rmask));
    EXPECT_FALSE(FD_ISSET(inactive, &a.results.rmask));
    EXPECT_FALSE(FD_ISSET(inactive, &a.results.wmask));

    chanActivate_(inactive);
    EXPECT_EQ(channels[inactive].state, CH_CONNECTED);
    Sets b;
    // The message sent while the channel was inactive waited in the socket, so it is reported once
    // the channel takes part again.
    EXPECT_GE(b.select(), 1);
    EXPECT_TRUE(FD_ISSET(inactive, &b.results.rmask));

    // The caller's own descriptors stay in the socket sets.
    int mineR, mineW;
    // pair() records only the other end, and no channel takes over this one, so it is added to the
    // list here.
    int own = pair(&mineR);
    mine.push_back(own);
    ASSERT_EQ(write(mineR, "z", 1), 1);
    Sets d;
    FD_SET(own, &d.sockets.rmask);
    EXPECT_GE(d.select(), 1);
    EXPECT_TRUE(FD_ISSET(own, &d.sockets.rmask));
    (void)mineW;
}

TEST_F(Channels, MultiplexersCompleteConnects)
{
    struct sockaddr_in addr;
    int lis = peers::listenLoopback(4, &addr);
    mine.push_back(lis);
    // Round 0 completes the connect through select and round 1 through poll. Both must move the
    // channel to connected and create its queues before reporting it writable.
    for (int which : {0, 1}) {
        int chan = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
        int rc = chanOpen2Ext_(chan, (struct sockaddr *)&addr, 0);
        ASSERT_GE(rc, 0);
        if (channels[chan].state != CH_CONNECTING)
            continue;   // connected at once; nothing to see
        if (which == 0) {
            Sets s;
            EXPECT_GE(s.select(), 1);
            EXPECT_TRUE(FD_ISSET(chan, &s.results.wmask));
        } else {
            std::vector<int> ready;
            EXPECT_GE(pollOnce(500, &ready), 1);
            EXPECT_TRUE(channels[chan].revents2 & CHAN_REV_WRITE);
        }
        EXPECT_EQ(channels[chan].state, CH_CONNECTED);
        EXPECT_NE(channels[chan].send, nullptr);
        EXPECT_NE(channels[chan].recv, nullptr);
        chanClose_(chan);
    }

    // A refused connect is never reported connected.
    peers::RefusedPort refused;
    for (int which : {0, 1}) {
        int chan = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
        int rc = chanOpen2Ext_(chan, (struct sockaddr *)&refused.addr, 0);
        // The refusal may already come from the open itself, which leaves nothing for the
        // multiplexer to report.
        if (rc < 0)
            continue;   // refused at once
        if (which == 0) {
            Sets s;
            s.select();
            EXPECT_TRUE(FD_ISSET(chan, &s.results.emask));
            EXPECT_FALSE(FD_ISSET(chan, &s.results.wmask));
        } else {
            pollOnce(500, nullptr);
            EXPECT_EQ(channels[chan].revents2 & CHAN_REV_EXCEPT, CHAN_REV_EXCEPT);
        }
        EXPECT_NE(channels[chan].state, CH_CONNECTED);
        chanClose_(chan);
    }

    // Still in progress: poll reports it writable, the state tells.
    peers::StalledListener stalled;
    int chan = chanClientSocketExt_(AF_INET, SOCK_STREAM, 0, 0);
    ASSERT_EQ(chanOpen2Ext_(chan, (struct sockaddr *)&stalled.addr, 0), 0);
    int peer;
    int other = queuedChannel(&peer);
    // A complete message on a second channel lets the poll return, although the stalled connect
    // never finishes.
    ASSERT_EQ(write(peer, header(1, 0).data(), (size_t)getZorHeaderLen()), getZorHeaderLen());
    std::vector<int> ready;
    EXPECT_GE(pollOnce(300, &ready), 1);
    // Under poll, a write event does not prove that a connect has finished. A caller has to check
    // that the state is no longer CH_CONNECTING before it sends.
    EXPECT_TRUE(channels[chan].revents2 & CHAN_REV_WRITE);
    EXPECT_EQ(channels[chan].state, CH_CONNECTING);
    EXPECT_EQ(channels[other].revents2 & CHAN_REV_READ, CHAN_REV_READ);
}

TEST_F(Channels, PollReadyList)
{
    int peer;
    int chan = queuedChannel(&peer);
    std::string half = header(5, 10) + "12345";
    ASSERT_EQ(write(peer, half.data(), half.size()), (ssize_t)half.size());
    std::vector<int> ready;
    EXPECT_EQ(pollOnce(300, &ready), 0);
    EXPECT_TRUE(ready.empty()) << "half a message is not reported";
    ASSERT_EQ(write(peer, "67890", 5), 5);
    EXPECT_EQ(pollOnce(300, &ready), 1);
    EXPECT_EQ(ready, std::vector<int>{chan});
    EXPECT_EQ(channels[chan].revents2, CHAN_REV_READ | CHAN_REV_WRITE);

    // Extra descriptors get their events back.
    int xr;
    int xw = pair(&xr);
    mine.push_back(xw);
    ASSERT_EQ(write(xw, "e", 1), 1);
    // The second entry has a negative descriptor, which poll skips, so the result of 1 comes from
    // the first alone.
    struct pollfd extra[2] = {{xr, POLLIN, 0}, {-1, POLLIN, 0}};
    chanInactivate_(chan);
    EXPECT_EQ(pollOnce(300, &ready, extra, 2), 1);
    EXPECT_TRUE(extra[0].revents & POLLIN);
    EXPECT_EQ(channels[chan].revents2, 0) << "inactive: reset and left out";
    chanActivate_(chan);

    // A hang-up.
    struct linger lg = {1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
    close(peer);
    mine.erase(std::find(mine.begin(), mine.end(), peer));
    chanBuf *got;
    // The complete message from before is taken out first, so that the report below comes from the
    // hang-up and not from old data.
    chanDequeue_(chan, &got);
    chanFreeBuf_(got);
    EXPECT_GE(pollOnce(300, &ready), 1);
    EXPECT_EQ(channels[chan].revents2 & CHAN_REV_EXCEPT, CHAN_REV_EXCEPT);
    EXPECT_NE(std::find(ready.begin(), ready.end(), chan), ready.end());

    // Nothing to watch: no wait at all.
    chanCloseAll_();
    auto t0 = std::chrono::steady_clock::now();
    chanData *table = nullptr;
    struct timeval tv = {2, 0};
    // With every channel closed and no extra descriptors, the call must return at once and not
    // sleep through its 2 seconds.
    EXPECT_EQ(chanPoll_(nullptr, 0, &table, &tv), 0);
    EXPECT_LT(secondsSince(t0), 0.5);
    setUseEPoll(1);
    int p2;
    int again = queuedChannel(&p2);
    ASSERT_EQ(write(p2, header(1, 0).data(), (size_t)getZorHeaderLen()), getZorHeaderLen());
    EXPECT_EQ(chanPoll_(nullptr, 0, &table, &tv), 1) << "still the poll path";
    EXPECT_EQ(table[again].revents2 & CHAN_REV_READ, CHAN_REV_READ);
    closeEPollSocket();
}

TEST_F(Channels, CleaningChannelsOfInvalidDescriptors)
{
    int peer;
    int chan = queuedChannel(&peer);
    int s = chanSock_(chan);
    // A null list, a zero count and a null name must each make the call do nothing, so the channel
    // still has its socket afterwards.
    clean_illchannels(nullptr, 1, "test");
    clean_illchannels(&s, 0, "test");
    clean_illchannels(&s, 1, nullptr);
    EXPECT_EQ(chanSock_(chan), s);
    // The first number belongs to no channel and must not keep the second from being handled.
    int list[2] = {999, s};
    clean_illchannels(list, 2, "test");
    EXPECT_EQ(chanSock_(chan), -1) << "the channel is freed";
    EXPECT_GE(fcntl(s, F_GETFD), 0) << "the descriptor stays open";
    close(s);
}

// A stream of many small replies read through the channel's buffer: every
// reply arrives whole and in order, a large one among them too, the end of
// the stream is seen, and a slot used again starts without old bytes.
TEST_F(Channels, ReplyStreamReadAhead)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    int chan = chanOpenSock_(sv[0], CHAN_OPT_NOQUEUE);
    ASSERT_GE(chan, 0);
    ASSERT_EQ(chanReadAhead_(chan), 0);
    ASSERT_EQ(chanReadAhead_(chan), 0) << "asking again changes nothing";

    std::vector<std::string> bodies;
    // The lengths vary so that messages fall at shifting places in the read-ahead buffer. Record
    // 40, for example, gets 40 % 37 = 3 extra characters.
    for (int i = 0; i < 3000; i++)
        bodies.push_back("record " + std::to_string(i) + std::string((size_t)(i % 37), 'x'));
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = (char)(i * 7);
    // Lands at index 3000, which is divisible by 4, so it is read through chanReadReplyKept_ with
    // a place for a direct pointer. The size check after the loop shows that it went into the kept
    // buffer all the same.
    bodies.push_back(big);
    bodies.push_back("tail");
    std::string stream;
    // Each reply's header tells it apart, so that a header read with the
    // wrong body, or left from the reply before, shows.
    for (size_t i = 0; i < bodies.size(); i++)
        stream += header(9 + (int)i, (uint32_t)bodies[i].size()) + bodies[i];
    // Bytes after the last reply that the reader never asks for.
    stream += "left over";

    // Holds the writer back after its last byte, so the socket stays open until the main thread
    // has read all replies. Without it the end of the stream could arrive while replies are still
    // being checked.
    int release[2];
    ASSERT_EQ(pipe(release), 0);
    std::thread writer([&] {
        size_t off = 0;
        while (off < stream.size()) {
            // Pieces of at most 5000 bytes ignore the message boundaries, so headers and bodies
            // get cut at arbitrary points and the reader has to join them.
            ssize_t cc = write(sv[1], stream.data() + off, std::min<size_t>(stream.size() - off, 5000));
            if (cc <= 0)
                break;
            off += (size_t)cc;
        }
        char c;
        (void)read(release[0], &c, 1);
        close(sv[1]);
    });

    // Every other reply goes into a kept buffer, which the large one grows;
    // half of those may stay in the read-ahead buffer instead.
    ZORHeader hdr;
    char *kept = NULL;
    int keptSize = 0;
    for (size_t i = 0; i < bodies.size(); i++) {
        if (i % 2 == 0) {
            char *at = NULL;
            // Indexes 0, 4, 8 allow the body to stay in the read-ahead buffer and get a pointer to
            // it; 2, 6, 10 force a copy into kept. Odd indexes use chanRpc_, so all three ways
            // take turns on one stream.
            char **where = i % 4 == 0 ? &at : NULL;
            // Cleared because the same header is used for all replies, and values left from the
            // one before could otherwise hide a header that was not filled in.
            memset(&hdr, 0, sizeof hdr);
            ASSERT_EQ(chanReadReplyKept_(chan, &kept, &keptSize, where, &hdr, 2000), (int)bodies[i].size())
                << "reply " << i;
            EXPECT_EQ(hdr.opcode, 9 + (int)i) << "reply " << i;
            EXPECT_EQ(hdr.refcode, 77) << "reply " << i;
            EXPECT_EQ(hdr.length, bodies[i].size()) << "reply " << i;
            if (where == NULL)
                at = kept;
            ASSERT_NE(at, nullptr);
            // Compared right away, since the pointer may lead into the channel's buffer, which the
            // next read is free to overwrite.
            ASSERT_EQ(std::string(at, bodies[i].size()), bodies[i]) << "reply " << i;
            continue;
        }
        chanBuf reply = {};
        ASSERT_EQ(chanRpc_(chan, nullptr, &reply, &hdr, 2000), 0) << "reply " << i;
        EXPECT_EQ(hdr.opcode, 9 + (int)i) << "reply " << i;
        ASSERT_EQ(std::string(reply.data, (size_t)reply.len), bodies[i]) << "reply " << i;
        free(reply.data);
    }
    EXPECT_EQ(keptSize, (int)big.size());
    free(kept);
    ASSERT_EQ(write(release[1], "x", 1), 1);
    writer.join();
    close(release[0]);
    close(release[1]);
    char rest[9];
    // A plain read must draw on the same read-ahead buffer, because these nine bytes may already
    // have been taken off the socket together with the last reply.
    EXPECT_EQ(chanRead_(chan, rest, (int)sizeof(rest)), (int)sizeof(rest));
    EXPECT_EQ(std::string(rest, sizeof(rest)), "left over");
    chanBuf reply = {};
    EXPECT_EQ(chanRpc_(chan, nullptr, &reply, &hdr, 2000), -1) << "the stream has ended";
    EXPECT_EQ(chanClose_(chan), 0);

    // Closed with bytes still buffered, the slot's next channel reads its own.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // After the reply "new" is read, the six bytes of "unread" follow it in the stream. They are
    // what a later user of this slot must never see.
    std::string again = header(9, 3) + "new" + "unread";
    ASSERT_EQ(write(sv[1], again.data(), again.size()), (ssize_t)again.size());
    int next = chanOpenSock_(sv[0], CHAN_OPT_NOQUEUE);
    ASSERT_EQ(chanReadAhead_(next), 0);
    ASSERT_EQ(chanRpc_(next, nullptr, &reply, &hdr, 2000), 0);
    EXPECT_EQ(std::string(reply.data, (size_t)reply.len), "new");
    free(reply.data);
    // A buffer taken away is made anew when asked for again.
    char *taken = chanTakeReadAhead_(next);
    ASSERT_NE(taken, nullptr);
    free(taken);
    EXPECT_EQ(chanTakeReadAhead_(next), nullptr);
    ASSERT_EQ(chanReadAhead_(next), 0);
    taken = chanTakeReadAhead_(next);
    EXPECT_NE(taken, nullptr) << "asked after the take, the channel has a buffer again";
    free(taken);
    EXPECT_EQ(chanClose_(next), 0);
    close(sv[1]);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(chanOpenSock_(sv[0], CHAN_OPT_NOQUEUE), next) << "same slot";
    // Nothing was written to the new pair, so the only correct outcome is a time-out. Bytes
    // surviving from the slot's former channel would be read as a header and give a different
    // result.
    EXPECT_EQ(chanRpc_(next, nullptr, &reply, &hdr, 100), -1) << "no old bytes are left to read";
    EXPECT_EQ(zoerrno, ZOE_TIME_OUT);
    EXPECT_EQ(chanClose_(next), 0);
    close(sv[1]);

    EXPECT_EQ(chanReadAhead_(-1), -1);
    EXPECT_EQ(chanReadAhead_(next), -1) << "a free slot";
}

} // namespace
