// What a remote execution server writes on a connection, read by the
// client: return codes, task messages, end markers and late replies to
// pending pid and usage requests, until the stream ends. Nothing may be
// read outside a message, and every queued message and handle is freed.
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "lib.queue.h"
#include "lib.rex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 60000 || initRexState_() < 0)
        return 0;
    fuzz::Input in{data, size};
    zor_sorv_version = in.take();
    int awaited = in.take();
    int sock = fuzz::streamOf(in);
    if (sock < 0)
        return 0;
    for (int tid = 1; tid <= 3; tid++)
        tid_register(tid, sock, 0, "hostA", tid != 3);
    struct jRusage ru;
    memset(&ru, 0, sizeof(ru));
    int pid = 0;
    zoRequest *usage = zoReqHandCreate_(1, 5, sock, &ru, rgetRusageCompletionHandler_, NULL, NULL);
    zoRequest *pidReq = zoReqHandCreate_(2, 6, sock, &pid, rgetpidCompletionHandler_, NULL, NULL);
    zoQueueDataAppend_(usage, requestQ);
    zoQueueDataAppend_(pidReq, requestQ);

    ZORHeader hdr;
    while (expectReturnCode_(sock, awaited, &hdr) == 0)
        ;
    char buf[64];
    for (int tid = 1; tid <= 3; tid++)
        for (int i = 0; i < 4 && tidFindIgnoreConn_(tid) != NULL; i++)
            if (zoMsgRcv_(tid, buf, sizeof(buf), 0) < 0)
                break;

    ZORHeader free34;
    memset(&free34, 0, sizeof(free34));
    free34.version = 34;
    xdr_zorfree(elemOf_<struct jRusage, xdr_jRusage2>, &ru, &free34);
    xdr_zorfree(elemOf_<struct jRusage, xdr_jruKVP>, &ru, &free34);
    zoReqFree_(usage);
    zoReqFree_(pidReq);
    bool open = false;
    for (int tid = 1; tid <= 3; tid++) {
        struct tid *t = tidFindIgnoreConn_(tid);
        if (t != NULL && t->sock >= 0)
            open = true;
        tid_remove(tid);
        tid_remove(tid);
    }
    if (open)
        close(sock);
    return 0;
}
