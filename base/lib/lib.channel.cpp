// Channel table of the messaging layer: every socket the layer opens or
// adopts sits in one slot of a process-wide table and callers hold its slot
// number. Direct channels are read and written by their owner; queued
// channels keep rings of send and receive buffers that the multiplexers
// drain and fill while their sockets are non-blocking.
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "zo.h"
#include "lib.channel.h"
#include "lib.param.h"
#include "lib.rdwr.h"
#include "lib.sock.h"
#include "lib.sockaddr.h"
#include "lib.xdr.h"

// Used when sysconf cannot name a limit on open files. CHAN_TABLE_MAX bounds the first sizing in
// chanInit_, while chanRealloc_ has its own, larger bound.
#define CHAN_TABLE_DEFAULT 256
#define CHAN_TABLE_MAX     65535

// Sockets and channel numbers the select multiplexer can hold in its sets.
#define SELECT_LIMIT FD_SETSIZE

// Greedy reads of the select multiplexer after the first one.
#define READ_MORE_PASSES 100

// Replies longer than this are refused unless they come on a stream.
#define RPC_BODY_LIMIT 0x20000000
// Affects logging alone: bodies above this size have their length written to the debug log before
// they are read.
#define RPC_BODY_LOGGED 0x100000

// Descriptor offset of the relocating accept.
#define ACCEPT_RELOCATE_OFFSET 32

// The table may move whenever growTable reallocates it, so a pointer to a record must not be kept
// across chanInit_ or chanRealloc_. The slot number stays valid.
chanData *channels = NULL;
// Both sizes are set together in growTable and hold the number of usable slots.
int chanMaxSize = 0;
int chanAllocSize = 0;
// One past the highest slot handed out so far. Scans stop here instead of running over the whole
// table, and closing a channel does not lower it.
int chanIndex = 0;
// Descriptor numbers claimed by chanAccept2Ext_, with -1 for an unused entry. It has as many
// entries as the channel table, but its positions are not channel numbers.
int *fds = NULL;
// Turned on by the first chanAccept2Ext_ and left on. It spares chanClose_ the search through fds
// in a process that never relocates sockets.
int acceptdup = 0;
// Second error variable beside zoerrno. Which of the two is set depends on the function and
// sometimes on the step that failed: startConnect uses cherrno for system calls and zoerrno when
// queues cannot be allocated.
int cherrno = 0;

// A channel reading a stream of replies pulls the socket's bytes through a
// buffer of this size, so that each small record costs no system call.
#define READ_AHEAD_SIZE 65536

// The bytes from start up to end are read but not yet consumed, with 0 <= start <= end <=
// READ_AHEAD_SIZE. The buffer is empty when the two are equal, wherever they stand.
struct readAheadBuf {
    char *data;
    int start;   // first byte not handed out yet
    int end;     // one past the last byte read
};

// Indexed by channel; a slot without data reads the socket directly.
static std::vector<readAheadBuf> readAheads;

// The pointer leads into the vector, so it is good only until chanReadAheadOpen_ resizes that
// vector. NULL means the channel reads its socket directly.
static readAheadBuf *readAheadOf(int chan)
{
    if (chan < 0 || (size_t)chan >= readAheads.size() || readAheads[chan].data == NULL)
        return NULL;
    return &readAheads[chan];
}

// The channel chanReadAheadOpen_ was last called for with success, or -1 once that channel's
// buffer has been dropped or taken away.
int chanReadAheadLast_ = -1;

// Discards unread bytes along with the block. Closing must do this, or the next user of the slot
// would be handed the tail of the previous connection.
static void dropReadAhead(int chan)
{
    readAheadBuf *r = readAheadOf(chan);
    if (r == NULL)
        return;
    free(r->data);
    *r = readAheadBuf{NULL, 0, 0};
    if (chanReadAheadLast_ == chan)
        chanReadAheadLast_ = -1;
}

// Reads n bytes through the channel's buffer: n or 0 as b_read_fix answers,
// errno ECONNRESET when the stream ends first.
static int readAheadRead(int chan, readAheadBuf *r, char *buf, int n)
{
    if (n <= 0)
        return 0;
    int done = 0;
    // Alternates between copying what is held and refilling. For 100 bytes with 30 held, 30 are
    // copied, one or more reads refill the buffer, and 70 come from there; the surplus stays for
    // the next call.
    while (done < n) {
        if (r->start < r->end) {
            // Held bytes go out before anything else. The socket reads below are reached only with
            // the buffer empty, so the order of the stream is kept even when a large body bypasses
            // the buffer.
            int take = std::min(r->end - r->start, n - done);
            memcpy(buf + done, r->data + r->start, (size_t)take);
            r->start += take;
            done += take;
            continue;
        }
        // A large body goes straight to the caller's memory.
        if (n - done >= READ_AHEAD_SIZE)
            return b_read_fix(channels[chan].handle, buf + done, n - done) == n - done ? n : 0;
        ssize_t cc;
        // A signal arriving before any data came is no failure, so the read is repeated.
        do
            cc = read(channels[chan].handle, r->data, READ_AHEAD_SIZE);
        while (cc < 0 && errno == EINTR);
        // read sets no errno at the end of a stream, so one is supplied for callers that report
        // it.
        if (cc == 0)
            errno = ECONNRESET;
        if (cc <= 0)
            return 0;
        // The whole buffer may be overwritten because it was empty when the read was issued.
        r->start = 0;
        r->end = (int)cc;
    }
    return n;
}

// Makes the next n bytes (a header's few) lie together in the buffer,
// moving what is left of it to its start and reading behind that: false,
// with errno ECONNRESET when the stream ends first, as readAheadRead.
static bool readAheadHold(int chan, readAheadBuf *r, int n)
{
    if (r->end - r->start >= n)
        return true;
    // n must not exceed READ_AHEAD_SIZE: the loop reads into the space behind the held bytes, and
    // once that is used up read would be asked for 0 bytes and its answer taken for the end of the
    // stream.
    int left = r->end - r->start;
    // The old and new places can overlap, which memcpy does not allow.
    memmove(r->data, r->data + r->start, (size_t)left);
    r->start = 0;
    r->end = left;
    // Each read asks for all the free space instead of the few bytes missing, so the body and
    // later replies often arrive with the header.
    while (r->end < n) {
        ssize_t cc;
        do
            cc = read(channels[chan].handle, r->data + r->end, (size_t)(READ_AHEAD_SIZE - r->end));
        while (cc < 0 && errno == EINTR);
        if (cc == 0)
            errno = ECONNRESET;
        if (cc <= 0)
            return false;
        r->end += (int)cc;
    }
    return true;
}

// Gives an open channel its read-ahead buffer. Calling it again keeps the buffer and its unread
// bytes and just marks the channel as the latest one.
int chanReadAheadOpen_(int chan)
{
    // A channel that has its buffer is open (closing drops it).
    if (readAheadOf(chan) != NULL) {
        chanReadAheadLast_ = chan;
        return 0;
    }
    if (chan < 0 || chan >= chanMaxSize || channels[chan].handle < 0) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    // Resizing may move the entries, so a pointer obtained earlier from readAheadOf is stale after
    // this.
    if ((size_t)chan >= readAheads.size())
        readAheads.resize((size_t)chan + 1, readAheadBuf{NULL, 0, 0});
    char *data = (char *)malloc(READ_AHEAD_SIZE);
    if (data == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    readAheads[chan] = readAheadBuf{data, 0, 0};
    chanReadAheadLast_ = chan;
    return 0;
}

// Hands the block over to the caller, who must free it. A body that chanReadReplyKept_ left in
// place stays readable in it, even after the channel is closed. Bytes not yet consumed are lost to
// the channel, which reads its socket directly from now on.
char *chanTakeReadAhead_(int chan)
{
    readAheadBuf *r = readAheadOf(chan);
    if (r == NULL)
        return NULL;
    char *data = r->data;
    *r = readAheadBuf{NULL, 0, 0};
    if (chanReadAheadLast_ == chan)
        chanReadAheadLast_ = -1;
    return data;
}

// The handle needs its own assignment, because 0 is a valid descriptor and -1 is what allocSlot
// recognizes as free.
static void clearRecord(chanData *c)
{
    memset(c, 0, sizeof(*c));
    c->handle = -1;
}

// Extends the table to size slots, the new ones free.
static int growTable(int size)
{
    // Each array is stored as soon as it has been reallocated, since the old block is gone by
    // then. If the second one fails, the first is merely larger than chanMaxSize says, and a later
    // attempt starts from there.
    chanData *t = (chanData *)realloc(channels, sizeof(chanData) * (size_t)size);
    if (t == NULL)
        return -1;
    channels = t;
    int *f = (int *)realloc(fds, sizeof(int) * (size_t)size);
    if (f == NULL)
        return -1;
    fds = f;
    // Initializes just the added slots, counted from the old chanMaxSize; that is why the size is
    // updated after the loop. Existing channels keep their contents.
    for (int i = chanMaxSize; i < size; i++) {
        clearRecord(&channels[i]);
        fds[i] = -1;
    }
    chanMaxSize = size;
    chanAllocSize = size;
    return 0;
}

// Sizes the table by the limit on open files, so a process at its limit can still have a slot for
// each descriptor as long as that limit is within CHAN_TABLE_MAX. Repeated calls do nothing once
// it has succeeded.
int chanInit_(void)
{
    static int done = 0;
    if (done)
        return 0;
    long size = sysconf(_SC_OPEN_MAX);
    if (size < 0)
        size = CHAN_TABLE_DEFAULT;
    if (size > CHAN_TABLE_MAX)
        size = CHAN_TABLE_MAX;
    chanIndex = 0;
    // Done only once the table exists, so that the set-up that failed
    // for memory is tried again by the next one.
    if (growTable((int)size) < 0)
        return -1;
    done = 1;
    return 0;
}

// Lets the table follow a raised limit on open files. It never shrinks, and after growth pointers
// into the old table are stale, including one obtained from chanData_.
int chanRealloc_(void)
{
    long size = sysconf(_SC_OPEN_MAX);
    if (size < 0)
        size = CHAN_TABLE_DEFAULT;
    // Keeps the size of the table in bytes within an int.
    if (size > INT32_MAX / (long)sizeof(chanData))
        size = INT32_MAX / (long)sizeof(chanData);
    if (size <= chanMaxSize)
        return 0;
    return growTable((int)size);
}

int getChanMaxSize_(void)
{
    return chanMaxSize;
}

int chanIndex_(void)
{
    return chanIndex;
}

// Gives direct access to the table. Fetch the pointer again after chanRealloc_; before the first
// successful chanInit_ there is none and the answer is -1.
int chanData_(chanData **table)
{
    if (channels == NULL)
        return -1;
    *table = channels;
    return 0;
}

// A free slot inside the table also gives -1, but without setting zoerrno.
int chanSock_(int chan)
{
    if (chan < 0 || chan >= chanAllocSize) {
        zoerrno = ZOE_BAD_CHAN;
        return -1;
    }
    return channels[chan].handle;
}

// Hands out the lowest free slot; -1 when the table is full. The slot stays
// free until its opener stores a socket in it.
static int allocSlot(void)
{
    int i;
    // With slots 0 to 4 in use and 2 closed, this finds 2; with none closed it ends at 5 and the
    // mark moves up. Since the slot is still free on return, an opener that fails before storing
    // its socket has nothing to give back.
    for (i = 0; i < chanIndex; i++) {
        if (channels[i].handle == -1)
            break;
    }
    if (i == chanIndex)
        chanIndex++;
    if (i >= chanMaxSize) {
        // Takes back the increment made for a slot that does not exist, so that scans up to
        // chanIndex stay inside the table.
        chanIndex = chanMaxSize;
        return -1;
    }
    chanData *c = &channels[i];
    c->handle = -1;
    // releaseSlot frees a slot without resetting its state, so the old state is wiped here.
    c->state = CH_FREE;
    c->chanerr = 0;
    c->send = NULL;
    c->recv = NULL;
    c->revents2 = 0;
    return i;
}

static bool validChan(int chan)
{
    return chan >= 0 && chan < chanMaxSize;
}

// The head is a marker without data, so its neighbours are freed with their data and the head by
// itself. The stashed mark is not consulted, unlike in chanFreeBuf_.
static void freeQueue(chanBuf *head)
{
    if (head == NULL)
        return;
    for (chanBuf *b = head->forw; b != head;) {
        // Read before the buffer is freed, since the link lies inside it.
        chanBuf *next = b->forw;
        free(b->data);
        free(b);
        b = next;
    }
    free(head);
}

// Closes the socket, unless it is borrowed, and returns the slot for reuse. Data still waiting in
// the send queue is thrown away; call chanFlush_ first if it must go out. Closing a channel that
// is already closed gives -1 with CHERR_BADSOCK.
int chanClose_(int chan)
{
    if (!validChan(chan)) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    if (logclass & LC_COMM)
        dump_channel(chan, LOG_DEBUG, "chanClose_");
    chanData *c = &channels[chan];
    if (c->handle < 0) {
        cherrno = CHERR_BADSOCK;
        return -1;
    }
    // A borrowed descriptor belongs to someone else: the record is cleared but the descriptor
    // stays open.
    if (!(c->flag & CHAN_FLAG_BORROWED)) {
        // Gives the number back to chanAccept2Ext_, which would otherwise regard this entry as
        // taken for good.
        if (acceptdup) {
            for (int i = 0; i < chanMaxSize; i++) {
                if (fds[i] == c->handle) {
                    fds[i] = -1;
                    break;
                }
            }
        }
        // Has to come before close, after which the same descriptor number may already stand for
        // another file.
        epoll_del(c->handle, chan);
        close(c->handle);
    }
    freeQueue(c->send);
    freeQueue(c->recv);
    dropReadAhead(chan);
    c->state = CH_FREE;
    c->handle = -1;
    c->send = NULL;
    c->recv = NULL;
    c->revents2 = 0;
    // A leftover borrowed mark would keep the slot's next socket from being closed.
    c->flag = 0;
    return 0;
}

// Sets the caller's variable to -1 on success, so a second call returns 0 and does not hit a
// channel that has since taken over the slot.
int chanClose2_(int *chanp)
{
    if (chanp == NULL)
        return -1;
    if (*chanp < 0)
        return 0;
    if (chanClose_(*chanp) < 0)
        return -1;
    *chanp = -1;
    return 0;
}

// Goes by state, and ignores the result of each close, so one slot that cannot be closed does not
// stop the others.
void chanCloseAllBut_(int keep)
{
    for (int i = 0; i < chanIndex; i++) {
        if (i != keep && channels[i].state != CH_FREE)
            chanClose_(i);
    }
}

void chanCloseAll_(void)
{
    // No slot has the number -1, so nothing is spared.
    chanCloseAllBut_(-1);
    resetVornChans_();
}

// Tells whether the channel's descriptor is still a usable socket. Free and inactive channels pass
// without a look at the socket.
int checkChan_(int chan)
{
    if (!validChan(chan)) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    chanData *c = &channels[chan];
    if (c->state == CH_FREE || c->state == CH_INACTIVE)
        return 0;
    if (c->handle < 0) {
        cherrno = CHERR_BADSOCK;
        return -1;
    }
    int err = 0;
    socklen_t len = sizeof(err);
    // Only a failing call counts, as for a descriptor that has been closed. The pending socket
    // error it fetches is cleared by the fetch and is not examined.
    if (getsockopt(c->handle, SOL_SOCKET, SO_ERROR, &err, &len) < 0) {
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG, "%s: Channel (%d) has bad socket (%d) errno (%d).", "checkChan_", chan,
                      c->handle, errno);
        cherrno = CHERR_BADSOCK;
        return -1;
    }
    return 0;
}

// Gives a channel whichever of its two queue heads it lacks; -1 when one
// is still missing afterwards.
static int makeQueues(chanData *c)
{
    // A head that already exists is kept with its contents, so repeated calls are harmless. When
    // one allocation fails the other head stays in the record, where closing or releasing the slot
    // frees it.
    if (c->send == NULL)
        c->send = newBuf();
    if (c->recv == NULL)
        c->recv = newBuf();
    return c->send != NULL && c->recv != NULL ? 0 : -1;
}

// Switches the socket between blocking and non-blocking. Non-blocking mode also makes sure that
// both queues exist, turning a direct channel into a queued one; going back to blocking leaves the
// queues in place. With both bits given, blocking is applied last and wins.
int chanSetMode_(int chan, int mode)
{
    if (chan < 0 || chan >= chanAllocSize || channels[chan].state == CH_FREE || channels[chan].handle == -1) {
        zoerrno = ZOE_BAD_CHAN;
        return -1;
    }
    chanData *c = &channels[chan];
    if (mode & CHAN_MODE_NONBLOCK) {
        if (io_nonblock_(c->handle) < 0) {
            zoerrno = ZOE_SOCK_SYS;
            return -1;
        }
        if (makeQueues(c) < 0) {
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
    }
    if (mode & CHAN_MODE_BLOCK) {
        if (io_block_(c->handle) < 0) {
            zoerrno = ZOE_SOCK_SYS;
            return -1;
        }
    }
    return 0;
}

// Returns a zeroed buffer linked to itself. That one shape serves as an empty queue head and as an
// unqueued buffer, and chanRpc_ reads the self-link as "no second block".
chanBuf *newBuf(void)
{
    chanBuf *b = (chanBuf *)calloc(1, sizeof(chanBuf));
    if (b == NULL)
        return NULL;
    b->forw = b;
    b->back = b;
    return b;
}

// Allocates at least one byte, so data is not NULL even for a size of 0. The memory is zeroed, but
// len stays 0 and is for the caller to set. On failure *bufp is NULL.
int chanAllocBuf_(chanBuf **bufp, int size)
{
    chanBuf *b = newBuf();
    char *data = b != NULL ? (char *)calloc(1, size > 0 ? (size_t)size : 1) : NULL;
    if (data == NULL) {
        free(b);
        *bufp = NULL;
        return -1;
    }
    b->data = data;
    *bufp = b;
    return 0;
}

// Leaves a stashed buffer alone and still answers 0; chanFreeStashedBuf_ is the call that really
// releases one. The buffer must already be off its queue, since it is not unlinked here.
int chanFreeBuf_(chanBuf *buf)
{
    if (buf == NULL || buf->stashed)
        return 0;
    free(buf->data);
    free(buf);
    return 0;
}

int chanFreeStashedBuf_(chanBuf *buf)
{
    if (buf == NULL)
        return -1;
    buf->stashed = 0;
    return chanFreeBuf_(buf);
}

void enqueueTail_(chanBuf *buf, chanBuf *head)
{
    buf->back = head->back;
    buf->forw = head;
    // Must run before head->back changes, because it reaches the old tail through that field. In
    // an empty queue the old tail is the head itself, so no special case is needed.
    head->back->forw = buf;
    head->back = buf;
}

// Links the buffer to itself afterwards, so removing it twice does no harm and a later chanRpc_
// does not mistake an old neighbour for a second block.
void dequeue_(chanBuf *buf)
{
    buf->back->forw = buf->forw;
    buf->forw->back = buf->back;
    buf->forw = buf;
    buf->back = buf;
}

// A missing head counts as empty, which lets direct channels go through the same tests as queued
// ones.
static bool queueEmpty(const chanBuf *head)
{
    return head == NULL || head->forw == head;
}

// The length test keeps a fresh buffer, where both numbers are 0, from passing as a finished
// message.
static bool complete(const chanBuf *b)
{
    return b->len > 0 && b->pos == b->len;
}

// Tells whether queue operations make sense: the slot must hold a socket and its connect must be
// over. The reason is left in cherrno.
int chanQueueOk_(int chan)
{
    if (!validChan(chan)) {
        cherrno = CHERR_BADINDEX;
        return -1;
    }
    if (channels[chan].handle == -1 || channels[chan].state == CH_CONNECTING) {
        cherrno = CHERR_NOTREADY;
        return -1;
    }
    return 0;
}

// A channel that lacks its queues (a direct channel) has nothing to put the
// buffer in.
static int sendQueueOk(int chan)
{
    if (chanQueueOk_(chan) < 0)
        return -1;
    if (channels[chan].send == NULL) {
        cherrno = CHERR_NOTREADY;
        return -1;
    }
    return 0;
}

// On success the queue owns the buffer, and dowrite or chanFlush_ frees it once sent. On failure
// it stays with the caller. Nothing is written here; the data goes out when the socket is next
// served.
int chanEnqueue_(int chan, chanBuf *buf)
{
    if (sendQueueOk(chan) < 0)
        return -1;
    enqueueTail_(buf, channels[chan].send);
    epoll_mod(channels[chan].handle, chan, CHAN_EV_RW);
    return 0;
}

int chanEnqueue2_(int chan, chanBuf *buf)
{
    return chanEnqueue3_(chan, buf, 0);
}

// Appends the data to the last queued buffer when the sum stays within CHAN_MERGE_LIMIT, or
// whatever the size with force set; otherwise queues the buffer by itself. After success the
// caller must not touch buf, as it may have been freed. After -1 it is still the caller's.
int chanEnqueue3_(int chan, chanBuf *buf, int force)
{
    if (sendQueueOk(chan) < 0)
        return -1;
    chanBuf *head = channels[chan].send;
    chanBuf *tail = head->back;
    if (queueEmpty(head) || (!force && (long)tail->len + buf->len > CHAN_MERGE_LIMIT))
        return chanEnqueue_(chan, buf);
    // The tail may already be partly sent. Its pos is an offset rather than a pointer, so it stays
    // right when the block moves.
    char *data = (char *)realloc(tail->data, (size_t)tail->len + (size_t)buf->len);
    // realloc may return NULL for a size of 0 without having failed, so NULL counts as an error
    // only when there was something to hold.
    if (data == NULL && tail->len + buf->len > 0) {
        cherrno = CHERR_NOMEM;
        return -1;
    }
    tail->data = data;
    if (buf->len > 0)
        memcpy(tail->data + tail->len, buf->data, (size_t)buf->len);
    tail->len += buf->len;
    free(buf->data);
    free(buf);
    epoll_mod(channels[chan].handle, chan, CHAN_EV_RW);
    return 0;
}

// Hands over the oldest message, provided it has arrived in full; a partly read one stays queued
// and the answer is CHERR_NOMSG. The caller then owns the buffer, which holds the header followed
// by the body.
int chanDequeue_(int chan, chanBuf **bufp)
{
    if (chanQueueOk_(chan) < 0)
        return -1;
    chanBuf *head = channels[chan].recv;
    if (queueEmpty(head) || !complete(head->forw)) {
        cherrno = CHERR_NOMSG;
        return -1;
    }
    chanBuf *b = head->forw;
    dequeue_(b);
    *bufp = b;
    return 0;
}

// Sums the entries after the head, which carries no data. For the send queue pos counts bytes
// already written, for the receive queue bytes already read.
void printChanBuff(int level, chanBuf *head, const char *name)
{
    if (head == NULL)
        return;
    long totalLen = 0, totalSent = 0, totalNum = 0;
    for (chanBuf *b = head->forw; b != head; b = b->forw) {
        totalLen += b->len;
        totalSent += b->pos;
        totalNum++;
    }
    zo_syslog(level, "\t%s: totalLen <%ld>, totalSent <%ld>, totalLeft <%ld>, totalNum <%ld>", name, totalLen,
              totalSent, totalLen - totalSent, totalNum);
}

void printChanData(const char *caller, int level, int chan)
{
    if (chan == -1)
        return;
    // Callers pass channels they hold; a number outside the table prints nothing.
    if (!validChan(chan))
        return;
    chanData *c = &channels[chan];
    zo_syslog(level, "%s: channel id: <%d>, socket <%d>, type <%d>, state <%d>, prestate <%d>, chanerr<%d>.",
              caller, chan, c->handle, c->type, c->state, c->prestate, c->chanerr);
    printChanBuff(level, c->send, "send");
    printChanBuff(level, c->recv, "recv");
}

static bool dumpArgsOk(const char *fname, int chan, const char *caller)
{
    if (chan < 0 || chan >= chanIndex || caller == NULL) {
        zo_syslog(LOG_ERR, "%s: Invalid argument.( chfd %d chanIndex %d caller %p)", fname, chan, chanIndex,
                  (const void *)caller);
        return false;
    }
    return true;
}

void dump_channel(int chan, int level, const char *caller)
{
    static const char fname[] = "dump_channel";
    if (!dumpArgsOk(fname, chan, caller))
        return;
    chanData *c = &channels[chan];
    zo_syslog(level, "%s/%s: Dumping channel %d (handle %d type %d state %d prestate %d chanerr %d send %p "
              "recv %p revents2 %d flag %#x)", caller, fname, chan, c->handle, c->type, c->state, c->prestate,
              c->chanerr, (void *)c->send, (void *)c->recv, c->revents2, (unsigned)c->flag);
    if (c->send != NULL) {
        zo_syslog(level, "%s/%s: Dumping sending buffer list of the channel :", caller, fname);
        chanBuf *b = c->send;
        // The walk starts at the head itself, so the first dump of each list shows an empty
        // buffer; do-while is needed because start and end are the same node.
        do {
            dump_buffer(b, level);
            b = b->forw;
        } while (b != c->send);
    }
    if (c->recv != NULL) {
        zo_syslog(level, "%s/%s: Dumping receiving buffer list of the channel :", caller, fname);
        chanBuf *b = c->recv;
        do {
            dump_buffer(b, level);
            b = b->forw;
        } while (b != c->recv);
    }
}

void dump_channel_backlog(int chan, int level, const char *caller)
{
    static const char fname[] = "dump_channel_backlog";
    if (!dumpArgsOk(fname, chan, caller))
        return;
    chanData *c = &channels[chan];
    static const char *const what[2] = {"sending", "receiving"};
    chanBuf *heads[2] = {c->send, c->recv};
    for (int q = 0; q < 2; q++) {
        if (queueEmpty(heads[q]))
            continue;
        // Counts full buffer lengths, including the part of a buffer that has already been
        // transferred. The log shows whole kilobytes, so 1500 bytes appear as 1.
        long count = 0, bytes = 0;
        for (chanBuf *b = heads[q]->forw; b != heads[q]; b = b->forw) {
            count++;
            bytes += b->len;
        }
        zo_syslog(level, "%s/%s: %s buffer of the channel [%d] has [%ld] buffers and [%ld K] data", caller, fname,
                  what[q], chan, count, bytes / 1024);
    }
}

void dump_buffer(chanBuf *buf, int level)
{
    static const char fname[] = "dump_buffer";
    if (buf == NULL) {
        zo_syslog(LOG_ERR, "%s: Invalid argument. The buffer is NULL.", fname);
        return;
    }
    zo_syslog(level, "%s: Dumping buffer %p (forw %p back %p data %p pos %d len %d stashed %d)", fname,
              (void *)buf, (void *)buf->forw, (void *)buf->back, (void *)buf->data, buf->pos, buf->len,
              buf->stashed);
    int hlen = getZorHeaderLen();
    // Decoding needs a complete header's worth of memory. Queue heads and shorter buffers get just
    // the line above.
    if (buf->data == NULL || buf->len < hlen)
        return;
    XDR xdrs;
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    xdrmem_create(&xdrs, buf->data, (u_int)buf->len, XDR_DECODE);
    if (!xdr_VOQHeader(&xdrs, &hdr)) {
        zo_syslog(LOG_ERR, "%s: %s() failed.", fname, "xdr_VOQHeader");
    } else {
        zo_syslog(level, "%s: Dumping header of data %p (opcode %d refcode %d version %d pktnum %d reserved0 %#x "
                  "length %u, reserved1 %#x reserved2 %#x checkSum %u)", fname, (void *)buf->data, hdr.opcode,
                  hdr.refcode, hdr.version, hdr.pktnum, (unsigned)hdr.reserved0, hdr.length, hdr.reserved1,
                  hdr.reserved2, hdr.checkSum);
    }
    xdr_destroy(&xdrs);
}

/* Synchronous I/O and the exchange. */

int chanRead_(int chan, void *buf, int n)
{
    // A channel with a read-ahead buffer must be read through it, since bytes taken straight from
    // the socket would overtake those already buffered. The channel number is not checked here, so
    // callers pass one they hold open.
    readAheadBuf *r = readAheadOf(chan);
    if (r != NULL)
        return readAheadRead(chan, r, (char *)buf, n);
    return b_read_fix(channels[chan].handle, (char *)buf, n);
}

// Writes straight to the socket and past the send queue, so mixing it with queued data would let
// this data overtake. Callers compare the result with n to detect failure.
int chanWrite_(int chan, const void *buf, int n)
{
    return b_write_fix(channels[chan].handle, (const char *)buf, n);
}

// The channel layer's reader for the framing routines, which pass it the
// channel number.
static int chanReadFn(int chan, char *buf, int n)
{
    return chanRead_(chan, buf, n);
}

// Returns the full count asked for, 0 when the bytes did not all arrive in time, or -1 when the
// socket could not be made non-blocking. Bytes taken before a timeout are consumed and not put
// back. The socket is left non-blocking.
int chanReadNonBlock_(int chan, void *buf, int n, int seconds)
{
    // Bytes already pulled through the buffer come first.
    readAheadBuf *r = readAheadOf(chan);
    int buffered = 0;
    if (r != NULL && r->start < r->end && n > 0) {
        // With 100 bytes wanted and 30 held, 30 are copied here, n drops to 70, and a complete
        // socket read returns 70 + 30 = 100.
        buffered = std::min(r->end - r->start, n);
        memcpy(buf, r->data + r->start, (size_t)buffered);
        r->start += buffered;
        if (buffered == n)
            return n;
        buf = (char *)buf + buffered;
        n -= buffered;
    }
    if (io_nonblock_(channels[chan].handle) < 0) {
        zoerrno = ZOE_FILE_SYS;
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "chanReadNonBlock_", "io_nonblock_");
        return -1;
    }
    int cc = nb_read_timeout(channels[chan].handle, (char *)buf, n, seconds);
    return cc == n ? cc + buffered : 0;
}

// Splits milliseconds into seconds and microseconds: 2500 becomes 2 s and 500000 us.
static struct timeval msToTimeval(int ms)
{
    struct timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Waits for the next reply, reads its header and then its body into *kept
// (a buffer of *keptSize bytes the caller keeps between replies, grown when
// a body does not fit) or, with kept NULL, into a new block for the caller.
// With inPlace, a body whole in the read-ahead buffer is left there.
static int readReply(int chan, chanBuf *reply, ZORHeader *replyHeader, int timeoutMs, char **kept, int *keptSize,
                     bool inPlace)
{
    static const char fname[] = "chanRpc_()";
    bool talk = (logclass & (LC_COMM | LC_PERFM)) != 0;
    if (talk)
        zo_syslog(LOG_DEBUG, "%s: waiting for reply timeout=%d ms", fname, timeoutMs);
    // A reply already in the read-ahead buffer needs no wait.
    readAheadBuf *r = readAheadOf(chan);
    int cc;
    // Any held byte skips the wait, even if the reply is not complete; the rest is then fetched by
    // plain reads. The timeout therefore covers the wait for a reply to begin, not the transfer of
    // its header and body.
    if (r == NULL || r->start >= r->end) {
        struct timeval tv = msToTimeval(timeoutMs);
        // A timeout of zero or less passes no limit to the wait.
        cc = rd_select_(channels[chan].handle, timeoutMs > 0 ? &tv : NULL);
        if (cc == 0) {
            zoerrno = ZOE_TIME_OUT;
            return -1;
        }
        if (cc < 0) {
            zoerrno = ZOE_SELECT_SYS;
            return -1;
        }
    }

    if (talk)
        zo_syslog(LOG_DEBUG2, "%s: reading reply header", fname);
    // Through the read-ahead buffer, a header is decoded where it lies.
    if (r != NULL) {
        int hlen = getZorHeaderLen();
        if (!readAheadHold(chan, r, hlen)) {
            // Logged as the header reader logs a short read through the buffer.
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG2, "%s: read only %d bytes", "readDecodeHdr__", 0);
            // Throws away the fragment of a header, so that a later call does not decode it as the
            // start of a new reply.
            r->start = r->end;
            zoerrno = ZOE_MSG_SYS;
            return -1;
        }
        bool_t decoded = decodeVOQHeaderAt_(r->data + r->start, replyHeader);
        // The header is stepped over whether or not it could be decoded, and the pointer handed to
        // the decoder is not used again.
        r->start += hlen;
        if (!decoded) {
            zoerrno = ZOE_BAD_XDR;
            return -1;
        }
    } else {
        char hbuf[ZOR_STRICT_HEADER_LEN];
        XDR xdrs;
        xdrmem_create(&xdrs, hbuf, sizeof(hbuf), XDR_DECODE);
        cc = readDecodeHdrChan(chan, hbuf, chanReadFn, &xdrs, replyHeader);
        xdr_destroy(&xdrs);
        if (cc < 0)
            return -1;
    }

    uint32_t length = replyHeader->length;
    if (length > RPC_BODY_LOGGED && talk)
        zo_syslog(LOG_DEBUG2, "%s: reading reply size=%u", fname, length);
    // 0x20000000 is 512 MiB. The length comes from the peer and would decide the size of the
    // allocation below, so it is checked before memory is asked for.
    if (length > RPC_BODY_LIMIT && channels[chan].type != CHAN_TYPE_STREAM) {
        zoerrno = ZOE_PROTOCOL;
        return -1;
    }
    // The body travels as one int-sized read.
    if (length > INT32_MAX) {
        zoerrno = ZOE_PROTOCOL;
        return -1;
    }
    reply->len = (int)length;
    // A reply without a body keeps this NULL and a length of 0, so callers must not expect a block
    // for each reply.
    reply->data = NULL;
    if (length > 0 && inPlace && r != NULL && (uint32_t)(r->end - r->start) >= length) {
        // The body stays inside the read-ahead buffer, so it is valid only until the next read on
        // this channel, which may move or overwrite it, and it must not be freed.
        reply->data = r->data + r->start;
        r->start += (int)length;
    } else if (length > 0) {
        char *into;
        // This choice also settles ownership: without a kept buffer the block passes to the
        // caller, who frees it; with one the data belongs to *kept and is overwritten by the next
        // reply.
        if (kept == NULL) {
            into = (char *)malloc(length);
        } else if ((int)length <= *keptSize) {
            into = *kept;
        } else {
            // What the buffer held is not needed: no copy as a realloc makes.
            free(*kept);
            *keptSize = 0;
            // *keptSize is 0 at this point, so if the allocation fails the caller is left with
            // NULL and 0, a state from which the next call can start.
            into = *kept = (char *)malloc(length);
            if (into != NULL)
                *keptSize = (int)length;
        }
        if (into == NULL) {
            zoerrno = ZOE_NO_MEM;
            return -1;
        }
        cc = chanRead_(chan, into, (int)length);
        // After a short read a new block is freed here because the caller never sees it, while a
        // kept buffer stays allocated for later use.
        if (cc != (int)length) {
            if (kept == NULL)
                free(into);
            if (talk)
                zo_syslog(LOG_DEBUG, "%s: read only %d bytes", fname, cc);
            zoerrno = ZOE_MSG_SYS;
            return -1;
        }
        reply->data = into;
    }
    if (talk)
        zo_syslog(LOG_DEBUG, "%s: Leaving...repy_size=%d", fname, reply->len);
    return 0;
}

// Sends a request, waits for the reply, or does both: a NULL request skips the sending and a NULL
// reply skips the wait. The reply's body comes in a new block that the caller must free. Writes
// bypass the send queue, so this suits channels used directly.
int chanRpc_(int chan, chanBuf *request, chanBuf *reply, ZORHeader *replyHeader, int timeoutMs)
{
    static const char fname[] = "chanRpc_()";
    bool talk = (logclass & (LC_COMM | LC_PERFM)) != 0;

    if (logclass & LC_COMM)
        zo_syslog(LOG_DEBUG1, "%s: Entering ... chfd=%d", fname, chan);
    if (request != NULL) {
        if (talk)
            zo_syslog(LOG_DEBUG2, "%s: sending %d bytes", fname, request->len);
        if (chanWrite_(chan, request->data, request->len) != request->len)
            return -1;
        // A buffer of the queues links to itself: that is no extra block.
        chanBuf *extra = request->forw;
        if (extra != NULL && extra != request) {
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG1, "%s: sending %d extra bytes", fname, extra->len);
            // The second block is announced by its length as a four-byte word in network order:
            // 258 bytes are preceded by 00 00 01 02. The word is sent even when the block is
            // empty.
            uint32_t word = htonl((uint32_t)extra->len);
            if (chanWrite_(chan, &word, (int)sizeof(word)) != (int)sizeof(word))
                return -1;
            if (extra->len > 0 && chanWrite_(chan, extra->data, extra->len) != extra->len)
                return -1;
        }
    }
    if (reply == NULL)
        return 0;
    return readReply(chan, reply, replyHeader, timeoutMs, NULL, NULL, false);
}

// A reply that lies whole in the read-ahead buffer, left where it lies, for
// a reader that takes its body in place with nothing to log: its length, or
// -1 with nothing read when it is not such a reply (the general road then
// reads it, and reports what is wrong with it).
static int replyInReadAhead(int chan, char **body, ZORHeader *replyHeader)
{
    readAheadBuf *r = readAheadOf(chan);
    if (r == NULL || (logclass & (LC_COMM | LC_PERFM)))
        return -1;
    int hlen = getZorHeaderLen(), held = r->end - r->start;
    ZORHeader hdr;
    if (held < hlen || !plainVOQHeaderAt_(r->data + r->start, &hdr))
        return -1;
    // A body within the buffer is within every limit on a body's length.
    uint32_t length = hdr.length;
    // An empty body is left to the general path, so a positive result here means a body was found.
    // The subtraction cannot go negative, as held was checked against the header length. Until
    // start moves below nothing is consumed, so giving up leaves the reply whole for readReply.
    if (length == 0 || length > (uint32_t)(held - hlen))
        return -1;
    *replyHeader = hdr;
    *body = r->data + r->start + hlen;
    r->start += hlen + (int)length;
    return (int)length;
}

// Reads one reply while reusing the caller's buffer and returns the body length, 0 for none, or
// -1. With body given, *body points into the read-ahead buffer or at *kept, is valid until the
// next read, and must not be freed; without it the data is in *kept. A start with *kept NULL and
// *keptSize 0 is fine, and the caller frees *kept in the end.
int chanReadReplyKept_(int chan, char **kept, int *keptSize, char **body, ZORHeader *replyHeader, int timeoutMs)
{
    if (body != NULL) {
        int len = replyInReadAhead(chan, body, replyHeader);
        if (len > 0)
            return len;
    }
    if (logclass & LC_COMM)
        zo_syslog(LOG_DEBUG1, "%s: Entering ... chfd=%d", "chanRpc_()", chan);
    // Just a carrier for length and data; its links are not set, so it must not be put on a queue.
    chanBuf reply;
    reply.len = 0;
    reply.data = NULL;
    if (readReply(chan, &reply, replyHeader, timeoutMs, kept, keptSize, body != NULL) < 0)
        return -1;
    if (body != NULL)
        *body = reply.data;
    return reply.len;
}

/* Asynchronous steps of queued channels. */

static void markReadable(int chan, chanFdSets *results)
{
    // The two multiplexers report differently: select through bit sets numbered by channel, not by
    // descriptor, and poll through revents2 of the record. A NULL results stands for the poll form
    // throughout the steps below.
    if (results != NULL)
        FD_SET(chan, &results->rmask);
    else
        channels[chan].revents2 |= CHAN_REV_READ;
}

static void markException(int chan, chanFdSets *results, int cause)
{
    // In the poll form the assignment replaces a read mark set earlier, so a failed channel is not
    // also presented as readable. chanerr keeps the cause for either form.
    if (results != NULL)
        FD_SET(chan, &results->emask);
    else
        channels[chan].revents2 = CHAN_REV_EXCEPT;
    channels[chan].chanerr = cause;
}

// Appends a receive buffer of one header's length to the queue.
static chanBuf *newRecvBuf(chanBuf *head, int hlen)
{
    chanBuf *b = newBuf();
    if (b == NULL)
        return NULL;
    b->data = (char *)malloc((size_t)hlen);
    if (b->data == NULL) {
        free(b);
        return NULL;
    }
    // At first the buffer expects just a header; doread enlarges it when the header announces a
    // body.
    b->len = hlen;
    enqueueTail_(b, head);
    return b;
}

// One read of the bytes the working buffer misses; false when the step
// must stop.
static bool readMissing(int chan, chanFdSets *results, chanBuf *b)
{
    // A read that returns 0 does not set errno, so a stale EINTR from earlier work would mislead
    // the next test.
    errno = 0;
    ssize_t n = read(channels[chan].handle, b->data + b->pos, (size_t)(b->len - b->pos));
    if (n == 0 && errno == EINTR) {
        zo_syslog(LOG_ERR, "doread: Hmm... looks like read(2) has returned EOF when interrupted by a signal, "
                  "please report");
        return false;
    }
    // End of stream and real errors mark the channel as failed. With EAGAIN or EINTR the step
    // simply stops, and pos lets a later step continue at the same byte.
    if (n < 1) {
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            markException(chan, results, CHANERR_READ);
        return false;
    }
    if (logclass & LC_PERFM)
        zo_syslog(LOG_DEBUG2, "doread: read %d bytes", (int)n);
    b->pos += (int)n;
    return true;
}

// Advances the newest receive buffer by at most two reads: first the header, then, once the header
// is decoded, the body into the same block. A message may need many calls, with len and pos
// carrying the progress between them. The channel must have its receive queue. The flag more
// decides whether reading goes on behind a message that has not been collected yet.
void doread(int chan, chanFdSets *results, int more)
{
    chanData *c = &channels[chan];
    int hlen = getZorHeaderLen();
    chanBuf *b;
    if (queueEmpty(c->recv)) {
        b = newBuf();
        if (b == NULL) {
            markException(chan, results, CHANERR_NOMEM);
            return;
        }
        enqueueTail_(b, c->recv);
    } else {
        b = c->recv->back;
    }
    // A zero length marks a buffer that has no memory yet, so it is given room for a header.
    if (b->len == 0) {
        b->data = (char *)malloc((size_t)hlen);
        if (b->data == NULL) {
            markException(chan, results, CHANERR_NOMEM);
            return;
        }
        b->len = hlen;
        b->pos = 0;
    }
    // The newest message is complete but still queued, so it is reported again. Without more the
    // socket is left unread, which holds the peer back until the message is dequeued; with more a
    // further buffer is started behind it.
    if (complete(b)) {
        markReadable(chan, results);
        if (!more)
            return;
        b = newRecvBuf(c->recv, hlen);
        if (b == NULL) {
            markException(chan, results, CHANERR_NOMEM);
            return;
        }
    }
    if (!readMissing(chan, results, b))
        return;
    // A length still equal to the header's means the body size has not been learned yet. A message
    // without a body stays at that length and is complete as it is.
    if (b->len == hlen && b->pos == b->len) {
        XDR xdrs;
        ZORHeader hdr;
        memset(&hdr, 0, sizeof(hdr));
        xdrmem_create(&xdrs, b->data, (u_int)hlen, XDR_DECODE);
        bool ok = xdr_VOQHeader(&xdrs, &hdr);
        xdr_destroy(&xdrs);
        if (!ok) {
            markException(chan, results, CHANERR_BADHDR);
            return;
        }
        if (hdr.length != 0) {
            // A length that does not fit one buffer cannot be a message of ours.
            if (hdr.length > (uint32_t)(INT32_MAX - hlen)) {
                markException(chan, results, CHANERR_BADHDR);
                return;
            }
            int total = hlen + (int)hdr.length;
            // Growing the block keeps the header in front, so the consumer finds header and body
            // in one piece. If it fails, the old block still belongs to the queued buffer.
            char *data = (char *)realloc(b->data, (size_t)total);
            if (data == NULL) {
                markException(chan, results, CHANERR_NOMEM);
                return;
            }
            b->data = data;
            b->len = total;
            // Tries for the body at once, since it often arrives with its header. If it has not,
            // the buffer waits with its new length and the next call goes on from there.
            if (!readMissing(chan, results, b))
                return;
        }
    }
    // Reported only when the last byte is in; a partial message produces no mark.
    if (b->pos == b->len)
        markReadable(chan, results);
}

// Makes one write from the oldest buffer. If 60 of 100 bytes go out, pos becomes 60 and the next
// call sends the remaining 40. The buffer is freed when its last byte has been accepted.
void dowrite(int chan, chanFdSets *results)
{
    chanData *c = &channels[chan];
    if (queueEmpty(c->send))
        return;
    chanBuf *b = c->send->forw;
    ssize_t n = write(c->handle, b->data + b->pos, (size_t)(b->len - b->pos));
    if (n < 0) {
        // A full socket or a signal is no failure: the buffer stays at the front and is tried
        // again later.
        if (errno != EAGAIN && errno != EINTR)
            markException(chan, results, CHANERR_WRITE);
        return;
    }
    if (logclass & LC_PERFM)
        zo_syslog(LOG_DEBUG2, "dowrite(): write %d bytes to channel %d socket %d", (int)n, chan, c->handle);
    b->pos += (int)n;
    if (b->pos >= b->len) {
        dequeue_(b);
        free(b->data);
        free(b);
        // Once nothing is left to send, interest in writability is dropped, because an idle socket
        // is nearly always writable and would keep waking the caller.
        if (results == NULL && queueEmpty(c->send))
            epoll_mod(c->handle, chan, CHAN_EV_READ);
    }
}

// Readable or in an exceptional condition, without waiting.
static int pollNow(int s, bool *except)
{
    int events = FD_EV_READ | FD_EV_EXCEPT;
    // A zero time, as opposed to a NULL pointer, makes the check return at once.
    struct timeval zero = {0, 0};
    int cc = fd_select(s, &events, &zero);
    *except = cc > 0 && (events & FD_EV_EXCEPT);
    return cc > 0 && (events & FD_EV_READ);
}

// Reads on while data keeps coming, so several messages can be queued in one round. After the
// first read at most READ_MORE_PASSES more follow, which keeps one busy peer from holding up the
// other channels.
void doread_more(int chan, chanFdSets *results)
{
    doread(chan, results, 1);
    for (int pass = 0; pass < READ_MORE_PASSES; pass++) {
        if (FD_ISSET(chan, &results->emask))
            break;
        bool except;
        int ready = pollNow(channels[chan].handle, &except);
        if (except) {
            FD_SET(chan, &results->emask);
            break;
        }
        if (!ready)
            break;
        doread(chan, results, 1);
    }
}

// Waits up to timeoutMs before each read, so the total can reach maxCount times that. At least one
// wait takes place even with a maxCount of 0, while a negative timeout reads nothing. Returns the
// number of read steps, which is not the number of finished messages.
int chanReadMore(int chan, int maxCount, int, int timeoutMs)
{
    if (chanQueueOk_(chan) < 0)
        return -1;
    int reads = 0;
    do {
        if (timeoutMs < 0)
            break;
        struct timeval tv = msToTimeval(timeoutMs);
        if (rd_select_(channels[chan].handle, &tv) <= 0)
            break;
        doread(chan, NULL, 1);
        reads++;
    } while (reads < maxCount);
    if (logclass & LC_PERFM)
        zo_syslog(LOG_DEBUG, "chanReadMore(): read %d buffers from socket %d, and store at channel %d", reads,
                  channels[chan].handle, chan);
    return reads;
}

// Counts write attempts, not buffers sent. An attempt the socket turns down counts too, so
// maxCount ends the loop even when nothing moves.
int chanWriteMore(int chan, int maxCount, chanFdSets *results)
{
    if (chanQueueOk_(chan) < 0)
        return -1;
    int writes = 0;
    while (!queueEmpty(channels[chan].send) && writes < maxCount) {
        dowrite(chan, results);
        writes++;
    }
    if (logclass & LC_PERFM)
        zo_syslog(LOG_DEBUG, "chanWriteMore(): write %d buffers from channel %d to socket %d", writes, chan,
                  channels[chan].handle);
    return writes;
}

// Sends the whole queue through direct writes, beginning with the unsent rest of the first buffer.
// On failure the current buffer and those behind it stay queued, while the ones already sent are
// gone.
int chanFlush_(int chan)
{
    chanBuf *head = channels[chan].send;
    while (!queueEmpty(head)) {
        chanBuf *b = head->forw;
        int left = b->len - b->pos;
        if (left > 0 && chanWrite_(chan, b->data + b->pos, left) != left)
            return -1;
        dequeue_(b);
        free(b->data);
        free(b);
    }
    return 0;
}

// Returns 1 when chanDequeue_ would find no complete message, so 0 is the answer that means one
// can be fetched.
int chanNoMsg(int chan)
{
    chanBuf *head = channels[chan].recv;
    return queueEmpty(head) || !complete(head->forw) ? 1 : 0;
}

/* Client, server, accepted and adopted sockets. */

static int udpDaemonMode = 0;

// Mode 1 makes clientSocket take the ports for datagram sockets from the configured range, if that
// range is valid.
void setUdpDaemonMode(int mode)
{
    udpDaemonMode = mode;
}

int getUdpDaemonMode(void)
{
    return udpDaemonMode;
}

#define UDP_RANGE_LOW_MIN 1024

// Returns 1 and fills low and high only for a usable range; otherwise returns 0 and leaves them
// untouched. A range of 2000 to 3000 passes, 500 to 600 fails the lower limit, and 3000 to 2000 is
// refused as reversed.
int parseUDPPortRange(const char *text, unsigned short *low, unsigned short *high)
{
    if (text == NULL)
        return 0;
    // Zeros make a text from which no numbers could be taken fail the test below.
    uint16_t lo = 0, hi = 0;
    parseDulmPortRange(text, &lo, &hi);
    if (lo < UDP_RANGE_LOW_MIN || lo > hi || hi == 0)
        return 0;
    *low = lo;
    *high = hi;
    return 1;
}

// Frees a slot whose open failed after its socket was stored, closing the
// socket with errno kept.
static void releaseSlot(int chan)
{
    chanData *c = &channels[chan];
    // close and free may change errno, and callers still have to report why the open failed.
    int saved = errno;
    if (c->handle >= 0)
        close(c->handle);
    freeQueue(c->send);
    freeQueue(c->recv);
    dropReadAhead(chan);
    c->send = NULL;
    c->recv = NULL;
    c->handle = -1;
    errno = saved;
}

// Yields a printable address for log lines. The text lies in the caller's buffer, or is the given
// substitute when there is no address or it cannot be converted.
static const char *peerText(const struct sockaddr *a, char *buf, int size, const char *none)
{
    const char *t = a != NULL ? sockaddr_ntop_address(a, buf, size, 1) : NULL;
    return t != NULL ? t : none;
}

// Next privileged port of each client-socket form; 0 until first used.
static uint16_t clientPortExt = 0;
// Both counters run downward through the privileged ports and live across calls, so each new
// socket starts below the last port tried. Their initial 0 lies below the range, which makes
// wrapPort start them at the top.
static uint16_t clientPortV4 = 0;

static void wrapPort(uint16_t *port)
{
    if (*port < PRIV_PORT_LOW)
        *port = PRIV_PORT_HIGH;
}

// Binds a datagram client socket in the first free port of a range.
static int bindRange(const char *fname, int s, struct sockaddr *addr, socklen_t len, unsigned low, unsigned high)
{
    // The counter is wider than a port number, so a range that ends at 65535 terminates instead of
    // wrapping to 0. A range of 0 to 0 makes a single attempt with port 0, which lets the system
    // choose.
    for (unsigned port = low; port <= high; port++) {
        sockaddr_setport(addr, htons((uint16_t)port));
        if (bind(s, addr, len) == 0)
            return 0;
        if (logclass & LC_COMM)
            zo_syslog(LOG_DEBUG, "%s: %s(%d) failed, %m.", fname, "bind#2", sockaddr_getport(addr));
    }
    // Logging may change errno, and the caller should see the one from the last bind.
    int saved = errno;
    zo_syslog(LOG_ERR, "%s: All ports in the range <%d-%d> are in use. Set a different port range with the "
              "ZOR_UDP_PORT_RANGE parameter in the zor.conf file.", fname, (int)low, (int)high);
    errno = saved;
    return -1;
}

static int clientSocket(bool ext, int family, int socktype, int protocol, int options)
{
    static const char fname[] = "chanClientSocketExt_";
    // The extended form takes IPv4 and IPv6, the plain one IPv4 alone.
    if ((ext && family != AF_INET && family != AF_INET6) || (!ext && family != AF_INET)) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    int chan = allocSlot();
    if (chan < 0) {
        zoerrno = ZOE_NO_CHAN;
        return -1;
    }
    chanData *c = &channels[chan];
    c->type = socktype == SOCK_STREAM ? CHAN_TYPE_STREAM : CHAN_TYPE_DGRAM;

    if (ext) {
        // The order decides: the setting for non-privileged ports removes the request unless it is
        // overridden, and enforcement, applied last, brings it back.
        if (nonPrivilegedPorts() && (options & CHAN_OPT_PRIVPORT) && !overrideNonPriPortsSetting())
            options &= ~CHAN_OPT_PRIVPORT;
        if (enforcePPort())
            options |= CHAN_OPT_PRIVPORT;
        if (logclass & (LC_TRACE | LC_COMM))
            zo_syslog(LOG_DEBUG2, "%s: Enter. options <0x%x>", fname, (unsigned)options);
    } else if (nonPrivilegedPorts()) {
        options &= ~CHAN_OPT_PRIVPORT;
    }

    int s = socket(family, socktype, ext ? protocol : 0);
    if (s < 0) {
        if (ext && (logclass & LC_COMM))
            zo_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fname, "socket");
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    c->revents2 = 0;
    c->state = CH_OPEN;
    // From here on the slot counts as taken, so later failures must go through releaseSlot. The
    // failure above could simply return.
    c->handle = s;
    // Descriptors 0 to 2 are the standard streams. A socket left on one of them would receive
    // whatever the process prints or be read as its input.
    if (s < 3) {
        int moved = get_nonstd_desc_(s);
        if (moved < 0) {
            releaseSlot(chan);
            zoerrno = ZOE_SOCK_SYS;
            return -1;
        }
        c->handle = s = moved;
    }

    bool privileged = (options & CHAN_OPT_PRIVPORT) != 0;
    uint16_t *counter = ext ? &clientPortExt : &clientPortV4;
    if (privileged)
        wrapPort(counter);

    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof(addr));
    addr.ss_family = (sa_family_t)family;
    sockaddr_setaddrspecial((struct sockaddr *)&addr, SOCKADDR_WILDCARD);
    socklen_t len = (socklen_t)sockaddr_size((struct sockaddr *)&addr);

    if (!privileged && ext && socktype == SOCK_DGRAM) {
        // Outside daemon mode the range stays 0 to 0, so bindRange leaves the choice to the
        // system. In daemon mode a missing or invalid range falls through to the general bind
        // below.
        unsigned short low = 0, high = 0;
        bool ranged = true;
        if (udpDaemonMode == 1)
            ranged = parseUDPPortRange(genParams_[GP_ZOR_UDP_PORT_RANGE].paramValue, &low, &high) == 1;
        if (ranged) {
            if (bindRange(fname, s, (struct sockaddr *)&addr, len, low, high) < 0) {
                releaseSlot(chan);
                zoerrno = ZOE_SOCK_SYS;
                return -1;
            }
            goto bound;
        }
    }

    // A privileged socket tries one port after another until one is free or PRIV_PORT_TRIES is
    // used up. An unprivileged one has a single attempt, as its first failure already returns.
    for (int tries = 0; tries < PRIV_PORT_TRIES; tries++) {
        if (privileged) {
            sockaddr_setport((struct sockaddr *)&addr, htons(*counter));
            (*counter)--;
        }
        if (bind(s, (struct sockaddr *)&addr, len) == 0)
            goto bound;
        if (ext && (logclass & LC_COMM))
            zo_syslog(LOG_DEBUG, "%s: %s(%d, %d) failed, %m.", fname, "bind#1", s,
                      sockaddr_getport((struct sockaddr *)&addr));
        // Another port can help only if this one was taken or unavailable; other errors would
        // repeat on each port.
        if (!privileged || (errno != EADDRINUSE && errno != EADDRNOTAVAIL)) {
            releaseSlot(chan);
            zoerrno = ZOE_SOCK_SYS;
            return -1;
        }
        // The counter was lowered before the bind and may have left the range, so it is brought
        // back before the next round.
        wrapPort(counter);
    }
    if (ext && (logclass & LC_COMM))
        zo_syslog(LOG_DEBUG, "%s: Failed: all ports are in use", fname);
    releaseSlot(chan);
    zoerrno = ZOE_SOCK_SYS;
    return -1;

bound:
    // Keeps the socket from leaking into programs started with exec. The other descriptor flags
    // are read first and preserved.
    fcntl(s, F_SETFD, fcntl(s, F_GETFD) | FD_CLOEXEC);
    epoll_add(s, chan);
    return chan;
}

int chanClientSocketExt_(int family, int socktype, int protocol, int options)
{
    return clientSocket(true, family, socktype, protocol, options);
}

int chanClientSocket_(int family, int socktype, int options)
{
    return clientSocket(false, family, socktype, 0, options);
}

// Fills the slot for a socket that waits for peers. Datagram sockets also get CH_LISTENING
// although they do not listen, since takesPart admits datagram channels in that state alone.
static int serverRecord(int chan, int s, int socktype, bool ipv6)
{
    chanData *c = &channels[chan];
    c->handle = s;
    c->state = CH_LISTENING;
    c->flag = 0;
    if (socktype == SOCK_DGRAM) {
        c->type = CHAN_TYPE_DGRAM;
        if (ipv6)
            c->flag = CHAN_FLAG_IPV6_DGRAM;
    } else {
        c->type = CHAN_TYPE_SERVER;
    }
    c->revents2 = 0;
    return chan;
}

// Has to be called before bind, where the option takes effect. Its failure is ignored, as the bind
// that follows shows whether the address can be had.
static void setReuse(int s, int options)
{
    if (options & CHAN_OPT_REUSEADDR) {
        int on = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    }
}

// Opens a server socket on the first local address that can be bound, using IPv6 when it is
// enabled and IPv4 otherwise. Returns -1 if no address could be bound and -3 if listen fails. The
// slot is filled last, so error paths just close the socket.
int chanServSocketExt_(int socktype, unsigned short port, int backlog, int options)
{
    int chan = allocSlot();
    if (chan < 0) {
        zoerrno = ZOE_NO_CHAN;
        return -1;
    }
    int family = ipv6enabled() == 1 ? AF_INET6 : AF_INET;
    struct addrinfo *res = NULL;
    int rc = my_getaddrinfo_(NULL, port, AI_PASSIVE, family, socktype, &res);
    if (rc != 0) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %s.", "chanServSocketExt_", "getaddrinfo", gai_strerror(rc));
        return -1;
    }
    int s = -1;
    int boundFamily = AF_INET;
    for (struct addrinfo *ai = res; ai != NULL && s < 0; ai = ai->ai_next) {
        s = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s < 0)
            continue;
        setReuse(s, options);
        if (bind(s, ai->ai_addr, ai->ai_addrlen) == 0) {
            // Remembered from the address that was really bound, because the record marks IPv6
            // datagram sockets.
            boundFamily = ai->ai_family;
        } else {
            close(s);
            s = -1;
            zoerrno = ZOE_SOCK_SYS;
        }
    }
    freeaddrinfo(res);
    if (s < 0) {
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    // A backlog of 0 skips listen, as datagram sockets need.
    if (backlog > 0 && listen(s, backlog) < 0) {
        close(s);
        zoerrno = ZOE_SOCK_SYS;
        return -3;
    }
    return serverRecord(chan, s, socktype, boundFamily == AF_INET6);
}

// IPv4 form, bound to all local addresses. The result tells the failing step: -1 for the slot or
// the socket, -2 for bind, -3 for listen.
int chanServSocket_(int socktype, unsigned short port, int backlog, int options)
{
    int chan = allocSlot();
    if (chan < 0) {
        zoerrno = ZOE_NO_CHAN;
        return -1;
    }
    int s = socket(AF_INET, socktype, 0);
    if (s < 0) {
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_ANY);
    sin.sin_port = htons(port);
    setReuse(s, options);
    if (bind(s, (struct sockaddr *)&sin, sizeof(sin)) < 0) {
        close(s);
        zoerrno = ZOE_SOCK_SYS;
        return -2;
    }
    if (backlog > 0 && listen(s, backlog) < 0) {
        close(s);
        zoerrno = ZOE_SOCK_SYS;
        return -3;
    }
    return serverRecord(chan, s, socktype, false);
}

// Adopts a socket that is already set up: it is neither bound nor put into listening here. The
// flags are stored for datagram sockets and ignored for others.
int chanAddServSocket_(int socket, int socktype, int flags)
{
    if (socket < 0)
        return -1;
    int chan = allocSlot();
    if (chan < 0) {
        zoerrno = ZOE_NO_CHAN;
        return -1;
    }
    serverRecord(chan, socket, socktype, false);
    if (socktype == SOCK_DGRAM)
        channels[chan].flag = flags;
    return chan;
}

// Adopts a connected stream socket. By default the channel gets its queues and is served by the
// multiplexers; with CHAN_OPT_NOQUEUE it becomes a direct channel that its owner reads and writes.
int chanOpenSock_(int socket, int options)
{
    int chan = allocSlot();
    if (chan < 0) {
        zoerrno = ZOE_NO_CHAN;
        return -1;
    }
    // Done before the socket is stored, so on failure the slot is still free.
    if ((options & CHAN_OPT_NONBLOCK) && io_nonblock_(socket) < 0) {
        zoerrno = ZOE_SOCK_SYS;
        return -1;
    }
    chanData *c = &channels[chan];
    c->type = CHAN_TYPE_STREAM;
    c->handle = socket;
    c->state = CH_CONNECTED;
    c->revents2 = 0;
    if (!(options & CHAN_OPT_NOQUEUE) && makeQueues(c) < 0) {
        releaseSlot(chan);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    return chan;
}

int chanOpenSock2_(int socket, int options, int events)
{
    int chan = chanOpenSock_(socket, options);
    if (chan < 0)
        return -1;
    epoll_add_(socket, chan, events);
    return chan;
}

static bool isServerChan(int chan)
{
    return validChan(chan) && channels[chan].handle >= 0 && channels[chan].type == CHAN_TYPE_SERVER;
}

// The address buffer passed in must have room for ZO_SOCKADDR_BUF bytes, as that is the size
// accept is told. Without one the peer's address goes to a local variable and is dropped.
static int acceptPeer(int chan, struct sockaddr *from)
{
    struct sockaddr_storage local;
    struct sockaddr *addr = from != NULL ? from : (struct sockaddr *)&local;
    socklen_t len = ZO_SOCKADDR_BUF;
    int s = accept(channels[chan].handle, addr, &len);
    if (s < 0)
        zoerrno = ZOE_SOCK_SYS;
    return s;
}

// Accepts one peer and returns a new, non-blocking, queued channel for it; the listening channel
// stays as it was. It must have been made as a stream server, since datagram channels are refused.
int chanAcceptExt_(int chan, struct sockaddr *from)
{
    if (!isServerChan(chan)) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    int s = acceptPeer(chan, from);
    if (s < 0)
        return -1;
    int nc = chanOpenSock_(s, CHAN_OPT_NONBLOCK);
    if (nc < 0) {
        int saved = zoerrno;
        close(s);
        zoerrno = saved;
        return -1;
    }
    return nc;
}

int chanAccept_(int chan, struct sockaddr *from)
{
    return chanAcceptExt_(chan, from);
}

// Accepts like chanAcceptExt_ but moves the socket to a higher descriptor number, which keeps the
// low numbers free for other files. If no number can be claimed or the move fails, the socket
// stays where accept put it.
int chanAccept2Ext_(int chan, struct sockaddr *from)
{
    acceptdup = 1;
    if (!isServerChan(chan)) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    int s = acceptPeer(chan, from);
    if (s < 0)
        return -1;
    int slot = -1;
    for (int i = 0; i < chanMaxSize; i++) {
        // With a socket on 7 the first candidate is 39; if that entry or number is in use, 40 is
        // tried next, and so on.
        int candidate = s + ACCEPT_RELOCATE_OFFSET + i;
        // The number must be both unclaimed here and unused in the process. dup2 closes whatever
        // is open on its target, so taking a number in use would destroy another file.
        if (fds[i] == -1 && fcntl(candidate, F_GETFD) < 0 && errno == EBADF) {
            slot = i;
            fds[i] = candidate;
            break;
        }
    }
    if (slot >= 0) {
        // On failure the claim is withdrawn and the original descriptor is used. On success the
        // original is closed, leaving a single descriptor for the connection.
        if (dup2(s, fds[slot]) < 0) {
            fds[slot] = -1;
            slot = -1;
        } else {
            close(s);
            s = fds[slot];
        }
    }
    int nc = chanOpenSock_(s, CHAN_OPT_NONBLOCK);
    if (nc < 0) {
        int saved = zoerrno;
        close(s);
        if (slot >= 0)
            fds[slot] = -1;
        zoerrno = saved;
        return -1;
    }
    return nc;
}

int chanAccept2_(int chan, struct sockaddr *from)
{
    return chanAccept2Ext_(chan, from);
}

// Whole seconds of a connect limit; a limit under one second still bounds
// the connect.
static int connectSeconds(int timeoutMs)
{
    if (timeoutMs > 0 && timeoutMs < 1000)
        return 1;
    // Fractions are cut off: 2500 gives 2, while 300 was raised to 1 above.
    return timeoutMs / 1000;
}

static int connectChan(int chan, const struct sockaddr *peer, int timeoutMs)
{
    chanData *c = &channels[chan];
    socklen_t len = (socklen_t)sockaddr_size(peer);
    // Connecting a datagram socket just fixes its peer and involves no waiting, so the timeout
    // plays no part. Afterwards sendDgram and rcvDgram use the fixed peer.
    if (c->type == CHAN_TYPE_DGRAM) {
        if (connect(c->handle, peer, len) < 0) {
            zoerrno = ZOE_CONN_SYS;
            return -1;
        }
    } else if (timeoutMs >= 0) {
        if (b_connect_(c->handle, peer, len, connectSeconds(timeoutMs)) < 0) {
            // Separates a peer that did not answer in time from one that refused or could not be
            // reached.
            zoerrno = errno == ETIMEDOUT ? ZOE_TIME_OUT : ZOE_CONN_SYS;
            return -1;
        }
    }
    c->state = CH_CONNECTED;
    return 0;
}

// True for a client socket that exists but has not been connected. A second connect on the same
// channel is refused through this test.
static bool isOpenChan(int chan)
{
    return validChan(chan) && channels[chan].handle >= 0 && channels[chan].state == CH_OPEN;
}

int chanConnectExt_(int chan, const struct sockaddr *peer, int timeoutMs, int)
{
    if (!isOpenChan(chan) || sockaddr_size(peer) < 0) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    if (logclass & LC_COMM) {
        char text[64];
        zo_syslog(LOG_DEBUG2, "chanConnectExt_: Connecting chan=%d to peer %s timeout %d", chan,
                  peerText(peer, text, sizeof(text), ""), timeoutMs);
    }
    return connectChan(chan, peer, timeoutMs);
}

// IPv4 form; the same connection steps as chanConnectExt_ behind a stricter test of the address.
int chanConnect_(int chan, const struct sockaddr *peer, int timeoutMs)
{
    if (!isOpenChan(chan) || peer == NULL || peer->sa_family != AF_INET) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    if (logclass & (LC_TRACE | LC_COMM)) {
        char text[64];
        zo_syslog(LOG_DEBUG2, "chanConnect_: Connecting chan=%d to peer %s timeout %d", chan,
                  peerText(peer, text, sizeof(text), ""), timeoutMs);
    }
    return connectChan(chan, peer, timeoutMs);
}

// Starts a non-blocking connect on a channel's socket: the channel number
// (or inProgress) while it runs, the number once connected, -1 on failure
// with the slot released.
static int startConnect(const char *fname, const char *peerLabel, int chan, const struct sockaddr *peer,
                        int inProgress)
{
    chanData *c = &channels[chan];
    if (io_nonblock_(c->handle) < 0) {
        releaseSlot(chan);
        cherrno = CHERR_SYSCALL;
        return -1;
    }
    int cc = connect(c->handle, peer, (socklen_t)sockaddr_size(peer));
    // The connect goes on in the background. The multiplexer later sees the socket become
    // writable, and finishConnect settles the result and creates the queues.
    if (cc < 0 && errno == EINPROGRESS) {
        c->state = CH_CONNECTING;
        return inProgress;
    }
    if (cc < 0) {
        zo_syslog(LOG_ERR, "%s: connect() failed, cc=%d, errno=%d", fname, cc, errno);
        struct sockaddr_storage local;
        socklen_t llen = sizeof(local);
        // The local address shows which port the attempt came from, a useful hint when ports
        // collide.
        if (getsockname(c->handle, (struct sockaddr *)&local, &llen) == 0) {
            char ltext[64], ptext[64];
            zo_syslog(LOG_ERR, "%s: connect() failed, laddr=%s, %s=%s", fname,
                      peerText((struct sockaddr *)&local, ltext, sizeof(ltext), "<unknown>"), peerLabel,
                      peerText(peer, ptext, sizeof(ptext), "<unknown>"));
        }
        releaseSlot(chan);
        cherrno = CHERR_SYSCALL;
        return -1;
    }
    c->state = CH_CONNECTED;
    c->revents2 = 0;
    // A connect that completes at once does not pass through finishConnect, so the queues are made
    // here.
    if (makeQueues(c) < 0) {
        releaseSlot(chan);
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    return chan;
}

static int openPeer(const char *fname, const struct sockaddr *peer, int options)
{
    int chan = allocSlot();
    if (chan < 0) {
        cherrno = CHERR_NOCHAN;
        return -1;
    }
    channels[chan].type = CHAN_TYPE_STREAM;
    // A privileged port is requested in each case; the caller's own CHAN_OPT_PRIVPORT adds the
    // forced flag on top.
    int s = CreateSock2(peer->sa_family, SOCK_STREAM,
                        CHAN_OPT_PRIVPORT | ((options & CHAN_OPT_PRIVPORT) ? CREATESOCK_PRIV_FORCED : 0));
    if (s < 0) {
        cherrno = CHERR_SYSCALL;
        return -1;
    }
    channels[chan].handle = s;
    // Passes the channel number for the in-progress case too, so the callers get it whether or not
    // the connect has finished and must look at the state to know.
    return startConnect(fname, "addr", chan, peer, chan);
}

// Starts a connection without waiting for it. The port replaces the one in the address and must be
// in network byte order. The caller's address is copied first and stays unchanged.
int chanOpenExt_(const struct sockaddr *peer, unsigned short port, int options)
{
    if (peer == NULL || sockaddr_size(peer) < 0) {
        cherrno = CHERR_BADPEER;
        return -1;
    }
    struct sockaddr_storage addr;
    memset(&addr, 0, sizeof(addr));
    memcpy(&addr, peer, (size_t)sockaddr_size(peer));
    sockaddr_setport((struct sockaddr *)&addr, port);
    return openPeer("chanOpenExt_", (struct sockaddr *)&addr, options);
}

// Address and port are stored as given, so both must already be in network byte order.
int chanOpen_(unsigned int addr, unsigned short port, int options)
{
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = addr;
    sin.sin_port = port;
    return openPeer("chanOpen", (struct sockaddr *)&sin, options);
}

// Starts the connect on a socket made earlier by the client-socket calls. Returns 0 while it is in
// progress and the channel number once connected. On a failed connect the slot has been released,
// so the caller must not close the channel.
int chanOpen2Ext_(int chan, const struct sockaddr *peer, int)
{
    if (!isOpenChan(chan) || sockaddr_size(peer) < 0) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    if (logclass & (LC_TRACE | LC_COMM)) {
        char text[64];
        zo_syslog(LOG_DEBUG2, "chanOpen2Ext_: Connecting chan=%d to peer %s ", chan,
                  peerText(peer, text, sizeof(text), ""));
    }
    int cc = startConnect("chanOpen2Ext_", "peer", chan, peer, 0);
    if (cc >= 0 && channels[chan].state == CH_CONNECTED)
        return chan;
    return cc;
}

/* Datagrams. */

static bool isDgramChan(int chan)
{
    return validChan(chan) && channels[chan].handle >= 0 && channels[chan].type == CHAN_TYPE_DGRAM;
}

static int sendDgram(const char *fname, int chan, const void *buf, int len, const struct sockaddr *to)
{
    if (logclass & (LC_TRACE | LC_COMM)) {
        char text[64];
        zo_syslog(LOG_DEBUG3, "%s: Sending message size=%d peer=%s chan=%d", fname, len,
                  peerText(to, text, sizeof(text), "<connected>"), chan);
    }
    if (!isDgramChan(chan)) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    chanData *c = &channels[chan];
    ssize_t cc;
    // A connected channel sends to its fixed peer and ignores the address passed in. Otherwise an
    // address is required, and a missing or unusable one is treated like a failed send.
    if (c->state == CH_CONNECTED)
        cc = send(c->handle, buf, (size_t)len, 0);
    else if (to == NULL || sockaddr_size(to) < 0)
        cc = -1;
    else
        cc = sendto(c->handle, buf, (size_t)len, 0, to, (socklen_t)sockaddr_size(to));
    if (cc < 0) {
        zoerrno = ZOE_MSG_SYS;
        return -1;
    }
    return 0;
}

int chanSendDgramExt_(int chan, const void *buf, int len, const struct sockaddr *to)
{
    return sendDgram("chanSendDgramExt_", chan, buf, len, to);
}

int chanSendDgram_(int chan, const void *buf, int len, const struct sockaddr *to)
{
    return sendDgram("chanSendDgram_", chan, buf, len, to);
}

static int rcvDgram(const char *fname, const char *fromText, int chan, void *buf, int len, struct sockaddr *from,
                    int timeoutMs)
{
    // A positive timeout limits the wait, 0 waits without limit, and a negative one skips the wait
    // and goes straight to the receive call. Success returns 0, not the number of bytes, so the
    // caller must learn the size from the message itself.
    if (!isDgramChan(chan)) {
        zoerrno = ZOE_INTERNAL;
        return -1;
    }
    chanData *c = &channels[chan];
    if (logclass & (LC_TRACE | LC_COMM))
        zo_syslog(LOG_DEBUG2, "%s: Receive on chan %d timeout=%d", fname, chan, timeoutMs);
    if (timeoutMs >= 0) {
        struct timeval tv = msToTimeval(timeoutMs);
        int cc = rd_select_(c->handle, timeoutMs > 0 ? &tv : NULL);
        if (cc < 0) {
            zoerrno = ZOE_SELECT_SYS;
            return -1;
        }
        if (cc == 0) {
            zoerrno = ZOE_TIME_OUT;
            return -1;
        }
    }
    struct sockaddr_storage local;
    struct sockaddr *addr = from != NULL ? from : (struct sockaddr *)&local;
    // The caller's address buffer must have this much room. On a connected channel it is not
    // filled in, as the peer is already known.
    socklen_t alen = ZO_SOCKADDR_BUF;
    ssize_t cc;
    if (c->state == CH_CONNECTED)
        cc = recv(c->handle, buf, (size_t)len, 0);
    else
        cc = recvfrom(c->handle, buf, (size_t)len, 0, addr, &alen);
    if (cc < 0) {
        // On a connected datagram socket a refusal is the late answer to an earlier send: nothing
        // listens on the peer's port. It gets its own code so that callers can tell a peer that is
        // down from other errors.
        zoerrno = timeoutMs >= 0 && c->state == CH_CONNECTED && errno == ECONNREFUSED ? ZOE_VORN_DOWN
                                                                                     : ZOE_MSG_SYS;
        return -1;
    }
    if (c->state != CH_CONNECTED && (logclass & (LC_COMM | LC_XDR))) {
        char text[64];
        zo_syslog(LOG_DEBUG, "%s: %s <%s>", fname, fromText, peerText(addr, text, sizeof(text), "<unknown>"));
    }
    return 0;
}

int chanRcvDgramExt_(int chan, void *buf, int len, struct sockaddr *from, int timeoutMs)
{
    return rcvDgram("chanRcvDgramExt_", "datagram comes from", chan, buf, len, from, timeoutMs);
}

int chanRcvDgram_(int chan, void *buf, int len, struct sockaddr *from, int timeoutMs)
{
    return rcvDgram("chanRcvDgram_", "datagram is from", chan, buf, len, from, timeoutMs);
}

/* Multiplexing. */

static bool hasQueues(const chanData *c)
{
    return c->send != NULL || c->recv != NULL;
}

// Whether a slot takes part in multiplexing (the select multiplexer also
// leaves out, and reports, free slots that still hold a socket).
static bool takesPart(int chan, bool forSelect)
{
    // Leaves out inactive and closed slots, datagram channels that are not servers, and stream
    // channels without queues, which their owners read. A connecting stream stays in although its
    // queues do not exist yet, and server channels take part without queues.
    const chanData *c = &channels[chan];
    if (c->state == CH_INACTIVE || c->handle == -1)
        return false;
    if (forSelect && c->state == CH_FREE) {
        zo_syslog(LOG_ERR, "%s: channel %d has socket %d but in %s state!", "chanSelect_", chan, c->handle,
                  "CH_FREE");
        return false;
    }
    if (c->type == CHAN_TYPE_DGRAM && c->state != CH_LISTENING)
        return false;
    if (forSelect && (logclass & LC_COMM))
        zo_syslog(LOG_DEBUG3, "chanSelect_: Considering channel %d handle %d state %d type %d", chan, c->handle,
                  c->state, c->type);
    if (c->type == CHAN_TYPE_STREAM && c->state != CH_CONNECTING && !hasQueues(c))
        return false;
    return true;
}

// A connect in progress that its socket reports writable is complete; it
// succeeded only when the socket holds no pending error.
static bool finishConnect(chanData *c)
{
    int err = 0;
    socklen_t len = sizeof(err);
    if (getsockopt(c->handle, SOL_SOCKET, SO_ERROR, &err, &len) < 0 || err != 0)
        return false;
    // Set before the queues are made, so the channel is marked connected even if they cannot be
    // allocated; the caller then reports it as failed.
    c->state = CH_CONNECTED;
    return makeQueues(c) == 0;
}

int chanSelectLocal_(int mode, chanFdSets *sockets, chanFdSets *results, fd_set *readMore,
                     struct timeval *timeout)
{
    // The read set is not cleared, so descriptors the caller put there are watched as well. The
    // sets in sockets are numbered by descriptor, those in results by channel.
    FD_ZERO(&sockets->wmask);
    FD_ZERO(&sockets->emask);
    // Result bits are set by channel number, so the number itself has to fit an fd_set, just as
    // the descriptor does.
    int top = chanIndex < SELECT_LIMIT ? chanIndex : SELECT_LIMIT;
    int maxfd = -1;
    for (int i = 0; i < top; i++) {
        chanData *c = &channels[i];
        // Sockets beyond the sets cannot be watched by select.
        if (c->handle >= SELECT_LIMIT || !takesPart(i, true))
            continue;
        if (c->state == CH_CONNECTING) {
            FD_SET(c->handle, &sockets->wmask);
        } else {
            if (logclass & LC_COMM)
                zo_syslog(LOG_DEBUG3, "chanSelect_: Adding channel %d handle %d ", i, c->handle);
            FD_SET(c->handle, &sockets->rmask);
            FD_SET(c->handle, &sockets->emask);
            // Writability is asked for only while something waits to be sent; otherwise select
            // would return at once for each idle socket.
            if (!queueEmpty(c->send))
                FD_SET(c->handle, &sockets->wmask);
        }
        if (c->handle > maxfd)
            maxfd = c->handle;
    }
    // Mode 0 covers the full range and so includes the caller's own descriptors. Mode 1 stops at
    // the highest channel socket, so higher ones of the caller go unnoticed.
    int nfds = mode == 0 ? SELECT_LIMIT : maxfd + 1;
    int nready = select(nfds, &sockets->rmask, &sockets->wmask, &sockets->emask, timeout);
    // On a timeout or error the result sets are left untouched, so callers must check the return
    // value before reading them.
    if (nready <= 0)
        return nready;

    FD_ZERO(&results->rmask);
    FD_ZERO(&results->wmask);
    FD_ZERO(&results->emask);
    for (int i = 0; i < top; i++) {
        chanData *c = &channels[i];
        int s = c->handle;
        // Inactive channels take no part, not even as always writable.
        if (s == -1 || s >= SELECT_LIMIT || c->state == CH_INACTIVE)
            continue;
        // An exceptional channel is reported as such and gets no I/O in this round.
        if (FD_ISSET(s, &sockets->emask)) {
            FD_SET(i, &results->emask);
            continue;
        }
        // Channels without queues, such as servers, are reported as select found them; their owner
        // does the accept or the read.
        if (!hasQueues(c) && c->state != CH_CONNECTING) {
            if (FD_ISSET(s, &sockets->rmask))
                FD_SET(i, &results->rmask);
            if (FD_ISSET(s, &sockets->wmask))
                FD_SET(i, &results->wmask);
            continue;
        }
        if (c->state == CH_CONNECTING) {
            if (FD_ISSET(s, &sockets->wmask)) {
                if (finishConnect(c))
                    FD_SET(i, &results->wmask);
                else
                    markException(i, results, CHANERR_WRITE);
            }
        } else {
            if (FD_ISSET(s, &sockets->rmask)) {
                // readMore is numbered by channel and picks those that may queue several messages
                // in one round.
                if (readMore != NULL && FD_ISSET(i, readMore))
                    doread_more(i, results);
                else
                    doread(i, results, 0);
                // Bytes came in but no message was completed, so the socket no longer counts as
                // ready. The call can therefore return 0 before the timeout has passed.
                if (!FD_ISSET(i, &results->rmask) && !FD_ISSET(i, &results->emask))
                    nready--;
            }
            if (!queueEmpty(c->send) && FD_ISSET(s, &sockets->wmask))
                dowrite(i, results);
            // A queued channel counts as writable at any time, since sending to it just appends to
            // its queue.
            FD_SET(i, &results->wmask);
        }
        // Removes the sockets handled here, so the caller can look for its own descriptors in what
        // remains.
        FD_CLR(s, &sockets->rmask);
        FD_CLR(s, &sockets->wmask);
        FD_CLR(s, &sockets->emask);
    }
    return nready;
}

int chanSelect_(chanFdSets *sockets, chanFdSets *results, struct timeval *timeout)
{
    return chanSelectLocal_(0, sockets, results, NULL, timeout);
}

int chanSelect2_(chanFdSets *sockets, chanFdSets *results, struct timeval *timeout)
{
    return chanSelectLocal_(1, sockets, results, NULL, timeout);
}

int chanSelectReadMore(chanFdSets *sockets, chanFdSets *results, fd_set *readMore, struct timeval *timeout)
{
    return chanSelectLocal_(0, sockets, results, readMore, timeout);
}

// Poll entries with their channel numbers (-1 - i for the caller's i-th
// extra descriptor), and the ready list; kept between calls and grown with
// the table.
static struct pollfd *pollArray = NULL;
// Tells for each poll entry whom it belongs to. It must stay in step with pollArray, which is why
// the two are grown together.
static int *pollMap = NULL;
static int pollSize = 0;
static int *readyList = NULL;
static int readySize = 0;

static int ensurePollArrays(int need)
{
    if (need <= pollSize)
        return 0;
    // pollSize changes only after both arrays have grown. If the second allocation fails, the
    // first is larger than recorded, which does no harm.
    struct pollfd *p = (struct pollfd *)realloc(pollArray, sizeof(struct pollfd) * (size_t)need);
    if (p == NULL)
        return -1;
    pollArray = p;
    int *m = (int *)realloc(pollMap, sizeof(int) * (size_t)need);
    if (m == NULL)
        return -1;
    pollMap = m;
    pollSize = need;
    return 0;
}

static int useEPoll = 0;
static int epollFd = -1;

// The list ready needs room for chanMaxSize numbers, and a channel enters it at most once per
// call. Both *count and *table are set only when poll reports something, so check for a positive
// result first.
int chanPoll2_(struct pollfd *extra, int nExtra, chanData **table, int *count, int *ready,
               struct timeval *timeout)
{
    if (useEPoll)
        return chanEPoll_(extra, nExtra, table, timeout);
    if (nExtra < 0)
        nExtra = 0;
    // Sized for the whole table plus the extras, so the loops below can add entries without
    // checking for space.
    int need = chanMaxSize + nExtra;
    if (ensurePollArrays(need > 0 ? need : 1) < 0) {
        zoerrno = ZOE_NO_MEMORY;
        return -1;
    }
    int n = 0;
    for (int i = 0; i < nExtra; i++) {
        if (extra[i].fd < 0)
            continue;
        pollArray[n].fd = extra[i].fd;
        pollArray[n].events = extra[i].events;
        pollArray[n].revents = 0;
        // Extra descriptor 0 is stored as -1 and number 2 as -3. Channel numbers are not negative,
        // so the sign tells the kinds apart, and -1 - (-3) gives 2 again.
        pollMap[n++] = -1 - i;
    }
    for (int i = 0; i < chanIndex; i++) {
        chanData *c = &channels[i];
        // Cleared for each slot in use, also for those not watched, so marks from an earlier round
        // cannot be mistaken for new ones.
        c->revents2 = 0;
        if (!takesPart(i, false))
            continue;
        pollArray[n].fd = c->handle;
        pollArray[n].revents = 0;
        if (c->state == CH_CONNECTING)
            pollArray[n].events = POLLOUT;
        else
            pollArray[n].events = (short)(POLLIN | (!queueEmpty(c->send) ? POLLOUT : 0));
        pollMap[n++] = i;
    }
    // With nothing to watch the call returns at once instead of sleeping through the timeout.
    if (n == 0)
        return 0;

    // No timeout becomes -1, which makes poll wait indefinitely. 1 s and 500000 us become 1500,
    // while anything below a millisecond is cut to 0 and does not wait.
    int ms = timeout != NULL ? (int)(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
    int nready = poll(pollArray, (nfds_t)n, ms);
    if (nready <= 0)
        return nready;

    int nr = 0;
    for (int z = 0; z < n; z++) {
        short rev = pollArray[z].revents;
        if (pollMap[z] < 0) {
            extra[-1 - pollMap[z]].revents = rev;
            continue;
        }
        int i = pollMap[z];
        chanData *c = &channels[i];
        if (c->handle < 0)
            continue;
        // A hang-up is reported as an exception alone, and the channel is not read in this round.
        if (rev & POLLHUP) {
            c->revents2 = CHAN_REV_EXCEPT;
            ready[nr++] = i;
            continue;
        }
        if ((logclass & LC_COMM) && rev != 0)
            zo_syslog(LOG_DEBUG, "%s: max %d nready %d chan %d z %d revents %d", "chanPoll2_()", chanMaxSize,
                      nready, i, z, rev);
        if (!hasQueues(c) && c->state != CH_CONNECTING) {
            if (rev & POLLIN) {
                c->revents2 |= CHAN_REV_READ;
                ready[nr++] = i;
            }
            if (rev & POLLOUT)
                c->revents2 |= CHAN_REV_WRITE;
            continue;
        }
        if (c->state == CH_CONNECTING) {
            // A connect that succeeded falls through and is marked writable below, but it does not
            // enter the ready list; a failed one does.
            if ((rev & POLLOUT) && !finishConnect(c)) {
                markException(i, NULL, CHANERR_WRITE);
                ready[nr++] = i;
                continue;
            }
        } else {
            if (rev & POLLIN) {
                doread(i, NULL, 0);
                // An incomplete message gives the caller nothing to do yet, so the channel is
                // taken out of the count and kept off the ready list.
                if (!(c->revents2 & (CHAN_REV_READ | CHAN_REV_EXCEPT)))
                    nready--;
                else
                    ready[nr++] = i;
            }
            if (!queueEmpty(c->send) && (rev & POLLOUT))
                dowrite(i, NULL);
        }
        c->revents2 |= CHAN_REV_WRITE;
    }
    *count = nr;
    *table = channels;
    return nready;
}

// For callers that look at revents2 in the table themselves: the ready list goes to an internal
// array and its length is dropped.
int chanPoll_(struct pollfd *extra, int nExtra, chanData **table, struct timeval *timeout)
{
    if (readySize < chanMaxSize) {
        int *r = (int *)realloc(readyList, sizeof(int) * (size_t)(chanMaxSize > 0 ? chanMaxSize : 1));
        if (r == NULL) {
            zoerrno = ZOE_NO_MEMORY;
            return -1;
        }
        readyList = r;
        readySize = chanMaxSize;
    }
    int count = 0;
    return chanPoll2_(extra, nExtra, table, &count, readyList, timeout);
}

// Takes a channel out of multiplexing while its socket and queues stay as they are. The test for
// an inactive channel matters, since a second call would overwrite prestate with CH_INACTIVE and
// lose the real state.
void chanInactivate_(int chan)
{
    if (!validChan(chan) || channels[chan].state == CH_INACTIVE)
        return;
    channels[chan].prestate = channels[chan].state;
    channels[chan].state = CH_INACTIVE;
    epoll_del(channels[chan].handle, chan);
}

// Puts back the state saved by chanInactivate_, so a channel resumes as connected, listening or
// connecting just as it was.
void chanActivate_(int chan)
{
    if (!validChan(chan) || channels[chan].state != CH_INACTIVE)
        return;
    channels[chan].state = channels[chan].prestate;
    epoll_add(channels[chan].handle, chan);
}

// Frees the channels whose descriptor appears in the given list, for descriptors that are known
// not to belong to the channel layer.
void clean_illchannels(const int *openFds, int num, const char *caller)
{
    static const char fname[] = "clean_illchannels";
    if (openFds == NULL || num < 1 || caller == NULL) {
        zo_syslog(LOG_ERR, "%s: Invalid argument.( openfd %p num %d caller %p)", fname, (const void *)openFds, num,
                  (const void *)caller);
        return;
    }
    for (int i = 0; i < chanIndex; i++) {
        chanData *c = &channels[i];
        if (c->state == CH_FREE)
            continue;
        for (int k = 0; k < num; k++) {
            if (c->handle != openFds[k])
                continue;
            zo_syslog(LOG_WARNING, "%s/%s: Internal error. The handle %d in the channel is invalid. The channel "
                      "will be freed.", caller, fname, c->handle);
            dump_channel(i, LOG_WARNING, fname);
            // Makes chanClose_ free the record without closing the descriptor, which is someone
            // else's. That path also skips the deregistration, so it is done separately on the
            // next line.
            c->flag |= CHAN_FLAG_BORROWED;
            epoll_del(c->handle, i);
            chanClose_(i);
            // The slot's handle is -1 from here on, so comparing it with the rest of the list
            // would be pointless.
            break;
        }
    }
}

// This and the three registration calls after it report success and do nothing. chanPoll2_ builds
// its descriptor list anew from the table at each call, so there is no registration to maintain.
int epoll_add(int, int)
{
    return 0;
}

int epoll_add_(int, int, int)
{
    return 0;
}

int epoll_mod(int, int, int)
{
    return 0;
}

int epoll_del(int, int)
{
    return 0;
}

int chanEPoll_(struct pollfd *, int, chanData **, struct timeval *)
{
    return 0;
}

// Stores 0 whatever is asked, so chanPoll2_ stays with poll.
void setUseEPoll(int)
{
    useEPoll = 0;
}

// Resetting the descriptor to -1 makes a repeated call harmless.
void closeEPollSocket(void)
{
    if (epollFd >= 0) {
        close(epollFd);
        epollFd = -1;
    }
}
