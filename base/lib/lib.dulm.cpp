// Control of the local I/O helper over its socket pair: which tasks take
// standard input, whether input is forwarded, how output is labelled,
// synchronisation, stop and end of remote execution. Each call writes one
// message of native integers and takes the helper's two-integer answer
// within 120 seconds.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lib.rdwr.h"
#include "lib.rex.h"
#include "lib.sig.h"

// Requests meet in askDulm, which keeps signals blocked from the write until the answer is read,
// so that a blocked signal's handler cannot slip its own message in between. Fixed two-integer
// requests go through simple; those with a list or format build a longer message whose second
// integer counts the bytes after it. Each caller supplies the answer codes it understands. The
// flag dulm_ok_ gates every exchange, and a successful zo_donerex clears it.
#define DULM_ANSWER_TIMEOUT_MS (120 * 1000)
#define DULM_MAX_STDIN_TIDS 256

enum dulmCode {
    DULM_STDIN_ON = 2,
    DULM_STDIN_OFF = 3,
    DULM_SET_STDIN = 4,
    DULM_GET_STDIN = 5,
    DULM_DONE = 6,
    DULM_STOP = 7,
    DULM_SET_STDOUT = 8,
    DULM_SYNC = 9,
};

// The answer codes a request accepts and refuses (0: none refuses).
struct dulmExchange {
    int ok;
    int refused;
    int timeoutErr;   // error number of a time-out
};

// Writes the message and reads the answer: 0 with the answer filled, or -1.
static int askDulm(const char *msg, int len, const struct dulmExchange *x, int32_t answer[2])
{
    // Tested before the signal mask changes, so this return has nothing to restore.
    if (!dulm_ok_) {
        zoerrno = ZOE_NIOS_DOWN;
        return -1;
    }
    sigset_t newMask, oldMask;
    if (blockALL_SIGS_(&newMask, &oldMask) < 0)
        return -1;
    // Stays -1 unless the expected code arrives; the failures below fall through to the mask's
    // restoration instead of returning.
    int cc = -1;
    if (b_write_fix(cli_dulm_fd[0], msg, len) != len) {
        zoerrno = ZOE_MSG_SYS;
    } else {
        struct pollfd p = {cli_dulm_fd[0], POLLIN, 0};
        int ready;
        // An interrupted wait starts again with the full 120 seconds.
        do
            ready = poll(&p, 1, DULM_ANSWER_TIMEOUT_MS);
        while (ready < 0 && errno == EINTR);
        // Zero means the time ran out and gives the caller's own error number. An answer equal to
        // the refusal code becomes ZOE_SETPARAM, any other unexpected code ZOE_NIOS_PROT.
        if (ready <= 0)
            zoerrno = ready == 0 ? x->timeoutErr : ZOE_SELECT_SYS;
        else if (b_read_fix(cli_dulm_fd[0], (char *)answer, 8) != 8)
            zoerrno = ZOE_MSG_SYS;
        else if (answer[0] == x->ok)
            cc = 0;
        else
            zoerrno = x->refused != 0 && answer[0] == x->refused ? ZOE_SETPARAM : ZOE_NIOS_PROT;
    }
    sigprocmask(SIG_SETMASK, &oldMask, NULL);
    return cc;
}

static int simple(int code, int value, const struct dulmExchange &x)
{
    int32_t msg[2] = {code, value};
    int32_t answer[2];
    return askDulm((const char *)msg, sizeof(msg), &x, answer);
}

int zo_stdinmode(int on)
{
    // On and off are both acknowledged with 3. This is the one request that reports a time-out as
    // ZOE_TIME_OUT.
    return simple(on ? DULM_STDIN_ON : DULM_STDIN_OFF, 0, {3, 0, ZOE_TIME_OUT});
}

int zo_setstdin(int on, int *tids, int n)
{
    // The upper bound protects the fixed array below; an empty list may come with a NULL pointer.
    if (n < 0 || n > DULM_MAX_STDIN_TIDS || (n > 0 && tids == NULL)) {
        zoerrno = ZOE_SETPARAM;
        return -1;
    }
    // The second integer counts the bytes after the first two: for n = 3 it is 20 (on, n and three
    // ids), and 28 bytes are sent in all.
    int32_t msg[4 + DULM_MAX_STDIN_TIDS] = {DULM_SET_STDIN, 4 * n + 8, on, n};
    for (int i = 0; i < n; i++)
        msg[4 + i] = tids[i];
    int32_t answer[2];
    struct dulmExchange x = {5, 4, ZOE_SELECT_SYS};
    return askDulm((const char *)msg, (4 + n) * 4, &x, answer);
}

int zo_getstdin(int on, int *tids, int max)
{
    int32_t msg[3] = {DULM_GET_STDIN, 4, on};
    int32_t answer[2];
    struct dulmExchange x = {5, 0, ZOE_SELECT_SYS};
    if (askDulm((const char *)msg, sizeof(msg), &x, answer) < 0)
        return -1;
    // The answer's second integer is the byte length of the list that follows, so it is checked
    // before it sizes an allocation or a read.
    int bytes = answer[1];
    if (bytes < 0 || bytes > DULM_MAX_STDIN_TIDS * 4 * 16) {
        zoerrno = ZOE_NIOS_PROT;
        return -1;
    }
    // At least one byte is requested, so that NULL can only mean lack of memory.
    char *list = (char *)malloc(bytes > 0 ? (size_t)bytes : 1);
    if (list == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    if (bytes > 0 && b_read_fix(cli_dulm_fd[0], list, bytes) != bytes) {
        free(list);
        zoerrno = ZOE_MSG_SYS;
        return -1;
    }
    // Checked only after the whole list has been read: a caller's array that is too small then
    // leaves no unread ids to be mistaken for the next answer.
    if (max < 0 || bytes > max * 4) {
        free(list);
        zoerrno = ZOE_RPIDLISTLEN;
        return -1;
    }
    if (bytes > 0)
        memcpy(tids, list, (size_t)bytes);
    free(list);
    return bytes / 4;
}

int zo_donerex(void)
{
    if (simple(DULM_DONE, 0, {6, 0, ZOE_SELECT_SYS}) < 0)
        return -1;
    // Cleared only on success; after a failed request the helper can still be asked again.
    dulm_ok_ = 0;
    return 0;
}

int zo_stoprex(void)
{
    return simple(DULM_STOP, 0, {6, 0, ZOE_SELECT_SYS});
}

int zo_setstdout(int on, const char *format)
{
    // The length includes the terminating null, so an empty format sends 1 and a NULL one sends 0.
    int len = format != NULL ? (int)strlen(format) + 1 : 0;
    if (len > 64 * 1024) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    char *msg = (char *)malloc(16 + (size_t)len);
    if (msg == NULL) {
        zoerrno = ZOE_NO_MEM;
        return -1;
    }
    // For the format "ab" len is 3, the second integer is 11, and the message takes 19 bytes.
    int32_t head[4] = {DULM_SET_STDOUT, len + 8, on, len};
    memcpy(msg, head, sizeof(head));
    if (len > 0)
        memcpy(msg + 16, format, (size_t)len);
    int32_t answer[2];
    struct dulmExchange x = {8, 7, ZOE_SELECT_SYS};
    int cc = askDulm(msg, 16 + len, &x, answer);
    free(msg);
    return cc;
}

int zo_dulmsync(int value)
{
    if (value < 0) {
        zoerrno = ZOE_BAD_ARGS;
        return -1;
    }
    // The helper accepts with 10; a 9 is its refusal and ends as ZOE_SETPARAM.
    return simple(DULM_SYNC, value, {10, 9, ZOE_SELECT_SYS});
}
