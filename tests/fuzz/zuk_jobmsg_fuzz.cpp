// The decoders of the job messages and usage pack, the external message
// request and reply, the control and job group requests, the dependency
// and wait records, the live-configuration pack and the grid status
// updates, on input from peers of any version and header flags; every
// decoded list is walked to its end and then released. Every record is sent
// on to a current peer and must come back the same.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "zuk.xdrctrl.h"
#include "zuk.xdrgridjob.h"
#include "zuk.xdrjobdep.h"
#include "zuk.xdrjobmsg.h"
#include "zuk.xdrlive.h"

namespace {

// Decodes one record from x, walks it, round-trips it and releases it through f. The walk and the
// round trip run only after a successful decode and before the release, while the record's
// pointers are still good.
template <typename T> void decodeAndFree(bool_t (*codec)(XDR *, T *, ZORHeader *), XDR *x, XDR *f, ZORHeader *hdr,
                                         void (*walk)(const T &))
{
    T rec;
    memset(&rec, 0, sizeof rec);
    // Some cases decode two records from the same stream, so the length passed on is a difference:
    // a record that starts at 40 and ends at 64 counts as 24 bytes.
    u_int start = xdr_getpos(x);
    if (codec(x, &rec, hdr)) {
        if (walk != NULL)
            walk(rec);
        fuzz::checkRoundTrip(codec, &rec, hdr, xdr_getpos(x) - start);
    }
    // Runs after a failed decode too, since the codec may have allocated some members before it
    // gave up; the memset above leaves those it never reached null.
    codec(f, &rec, hdr);
}

// Null stands for an absent string and is passed over; any other pointer must lead to a terminated
// string.
void touch(const char *s)
{
    if (s != NULL)
        (void)strlen(s);
}

// A message with its header and the address buffers its caller supplies;
// the codecs' free modes release the buffers with the rest.
struct OwnedMsg {
    struct zukMsgHdr head;
    struct zukMsg msg;
};

// The same arrangement for the usage pack: the codec finds the header through pack.header, which
// ownedPack points at head.
struct OwnedPack {
    struct zukMsgHdr head;
    struct jRusagePack pack;
};

// Supplies both address buffers before a decode. If an allocation fails, the caller returns FALSE
// without decoding, and the free pass in decodeAndFree releases whichever buffer was obtained.
bool giveAddresses(XDR *xdrs, struct zukMsgHdr *h)
{
    // Encoding and freeing must see the pointers as they stand. A non-null src means the pair was
    // given earlier, so decoding again into the same record does not leak it.
    if (xdrs->x_op != XDR_DECODE || h->src != NULL)
        return true;
    h->src = (char *)malloc(ZUK_MSG_ADDR_LEN);
    h->dest = (char *)malloc(ZUK_MSG_ADDR_LEN);
    return h->src != NULL && h->dest != NULL;
}

// Has the codec signature, so decodeAndFree and checkRoundTrip can take it like any other codec.
// The header pointer is set on each call because a zeroed record arrives without one.
bool_t ownedMsg(XDR *xdrs, OwnedMsg *m, ZORHeader *hdr)
{
    m->msg.header = &m->head;
    if (!giveAddresses(xdrs, &m->head))
        return FALSE;
    return xdr_zukMsg(xdrs, &m->msg, hdr);
}

bool_t ownedPack(XDR *xdrs, OwnedPack *p, ZORHeader *hdr)
{
    p->pack.header = &p->head;
    if (!giveAddresses(xdrs, &p->head))
        return FALSE;
    return xdr_jRusagePack(xdrs, &p->pack, hdr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    hdr.reserved0 = in.take();
    fuzz::DecodeStream s(in);
    XDR *x = &s.xdrs;
    XDR f;
    // Free mode moves no data, so this stream needs no buffer and one serves every record of the
    // run.
    xdrmem_create(&f, NULL, 0, XDR_FREE);

    switch (which % 14) {
    case 0:
        decodeAndFree<OwnedMsg>(ownedMsg, x, &f, &hdr, [](const OwnedMsg &m) {
            touch(m.head.src);
            touch(m.head.dest);
            touch(m.msg.msg);
        });
        break;
    case 1:
        decodeAndFree<OwnedPack>(ownedPack, x, &f, &hdr, [](const OwnedPack &p) {
            touch(p.head.src);
            touch(p.head.dest);
            // The loops below follow usage and runRusage unchecked, so they rely on a successful
            // decode having set both.
            const struct jRusagePackData *u = p.pack.usage;
            for (int i = 0; i < u->numHostUsage; i++)
                touch(u->hostUsage[i].name);
            for (int i = 0; i < u->runRusage->kvps.numKVP; i++)
                touch(u->runRusage->kvps.array[i].key);
        });
        break;
    case 2:
        decodeAndFree<struct jobExternalMsgReq>(xdr_jobExternalMsgReq, x, &f, &hdr, [](const jobExternalMsgReq &r) {
            touch(r.target);
            touch(r.userName);
        });
        break;
    case 3:
        decodeAndFree<struct jobExternalMsgReply>(xdr_jobExternalMsgReply, x, &f, &hdr,
                                                  [](const jobExternalMsgReply &r) { touch(r.userName); });
        break;
    case 4:
        decodeAndFree<struct controlReq>(xdr_controlReq, x, &f, &hdr, [](const controlReq &r) {
            touch(r.name);
            touch(r.message);
        });
        break;
    case 5:
        decodeAndFree<struct ctrlReqHostList>(xdr_ctrlReqHostList, x, &f, &hdr, [](const ctrlReqHostList &r) {
            for (int i = 0; i < r.numHosts; i++)
                touch(r.hosts[i]);
            touch(r.message);
        });
        // Continues on the same stream where the host list stopped, whether or not that decode
        // succeeded.
        decodeAndFree<struct hostListCtrlRep>(xdr_hostListCtrlRep, x, &f, &hdr, [](const hostListCtrlRep &r) {
            // Reading the last element tests that the array is as long as its count says: with 3
            // results that is index 2. The guard keeps an empty list from reading index -1, and
            // volatile keeps the compiler from dropping the read.
            if (r.numResults > 0)
                (void)*(volatile int *)&r.results[r.numResults - 1];
        });
        break;
    case 6:
        decodeAndFree<struct jgrpReq>(xdr_jgrpReq, x, &f, &hdr, [](const jgrpReq &r) {
            touch(r.str4);
            touch(r.ext.new_owner);
        });
        break;
    case 7:
        decodeAndFree<struct jgrpReply>(xdr_jgrpReply, x, &f, &hdr, [](const jgrpReply &r) {
            for (int i = 0; i < r.numNames; i++)
                touch(r.names[i]);
        });
        decodeAndFree<struct jgrpCtrl>(xdr_jgrpCtrl, x, &f, &hdr, [](const jgrpCtrl &r) { touch(r.userName); });
        break;
    case 8:
        decodeAndFree<struct jobDependency>(xdr_jobDependency, x, &f, &hdr, [](const jobDependency &r) {
            for (int i = 0; i < r.numQueriedJobs; i++)
                touch(r.queriedJobs[i].name);
            for (int i = 0; i < r.numDepJobs; i++)
                touch(r.depJobs[i].text);
        });
        break;
    case 9:
        decodeAndFree<struct condWaitReq>(xdr_condWaitReq, x, &f, &hdr, [](const condWaitReq &r) { touch(r.text); });
        decodeAndFree<struct waitReply>(xdr_waitReply, x, &f, &hdr, [](const waitReply &r) { touch(r.text); });
        break;
    case 10:
        decodeAndFree<struct liveConfPackRequest>(xdr_liveConfPackRequest, x, &f, &hdr,
                                                  [](const liveConfPackRequest &r) {
                                                      for (int i = 0; i < r.numRequests; i++)
                                                          touch(r.requests[i].comments);
                                                  });
        break;
    case 11:
        decodeAndFree<struct ambJobStatusUpdateReqArray>(
            xdr_ambJobStatusUpdateReqArray, x, &f, &hdr, [](const ambJobStatusUpdateReqArray &r) {
                for (int i = 0; i < r.numReqs; i++) {
                    for (int k = 0; k < r.reqs[i].numStatus; k++)
                        touch(r.reqs[i].statusList[k].status);
                    touch(r.reqs[i].jobProgress.progress);
                }
            });
        break;
    case 12:
        decodeAndFree<struct ambJobStatusUpdateReplyArray>(
            xdr_ambJobStatusUpdateReplyArray, x, &f, &hdr, [](const ambJobStatusUpdateReplyArray &r) {
                // Touching the last acknowledgement holds each reply to the full
                // AMB_JOB_UPDATE_ACKS entries, however few the peer filled.
                for (int i = 0; i < r.numReplies; i++)
                    touch(r.replies[i].acks[AMB_JOB_UPDATE_ACKS - 1].ackText);
            });
        break;
    default:
        decodeAndFree<struct jobDepRequest>(xdr_jobDepRequest, x, &f, &hdr, NULL);
        break;
    }
    xdr_destroy(&f);
    return 0;
}
