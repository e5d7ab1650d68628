// The field-keyed job decoders as the job query reads them: jobs of one
// field list and header one after another into one reused wire record, each
// decoded over the previous one (the codec's release pass only at the end),
// the wanted ids (ascending, each once, as the API asks) taken from the
// input or the whole per-field table. A job
// that decodes is sent on: its encoding decodes into a second record whose
// encoding is byte-equal to the first. The query request is read the same
// way.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "fuzz_support.h"
#include "zuk.xdrfield.h"

namespace {

// Mode byte: the low four bits give the number of wanted ids.
constexpr uint8_t MODE_QUERY = 0x80;       // the query request instead of jobs
constexpr uint8_t MODE_EVERY_FIELD = 0x40; // every id of the table, in order
constexpr int MAX_JOBS = 4;

// The wire record of the job query, with the submission record its
// jobBill points to.
struct WireJob {
    struct jobInfoReply r;
    struct submitReq sub;
    // The room the field reader decodes the extended block into.
    struct extBlockRoom_ room = {};
    WireJob()
    {
        memset(&r, 0, sizeof r);
        memset(&sub, 0, sizeof sub);
        r.jobBill = &sub;
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            sub.rLimits[i] = sub.rLimits64[i] = -1;
    }
    // The release pass of the query, then what only the record's owner frees.
    void release(struct jobInfoQuery *q, ZORHeader *hdr)
    {
        struct jobInfoQueryReply qr = {q, &r, &room};
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_jobInfoQueryReply(&f, &qr, hdr);
        xdr_destroy(&f);
    }
    ~WireJob()
    {
        // Every row's release, whatever list decoded the record last.
        releaseExtBlockRoom_(&room, true);
        ZORHeader none;
        memset(&none, 0, sizeof none);
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        for (const jobInfoReplyField &row : jobInfoReplyXdrFunc)
            row.codec(&f, &r, &none);
        xdr_destroy(&f);
        freeSubmitExt(&sub.submitExt);
    }
    WireJob(const WireJob &) = delete;
    WireJob &operator=(const WireJob &) = delete;
};

// A decoded job sent on to a current peer (older forms gate only what a
// decoder reads): decoded again and encoded again, the bytes agree.
void sendOn(struct jobInfoQuery *q, WireJob &job, const ZORHeader &decodedWith, size_t room)
{
    ZORHeader h1 = decodedWith;
    h1.version = ZOR_HEADER_VERSION;
    h1.reserved0 = 0;
    job.r.jobBillVersion = h1.version;
    struct jobInfoQueryReply qr = {q, &job.r, &job.room};
    std::vector<char> first, second;
    if (!fuzz::encodeWith(xdr_jobInfoQueryReply, &qr, &h1, room, &first))
        return;
    WireJob again;
    struct jobInfoQueryReply back = {q, &again.r, &again.room};
    ZORHeader h2 = h1;
    // A decoder bounds a wire count by the bytes left in its stream, and the
    // first decode had the rest of the input after this job; the second gets
    // at least as many bytes after the record and must stop at its end.
    std::vector<char> padded(first);
    padded.resize(first.size() + room, 0);
    XDR x;
    xdrmem_create(&x, padded.data(), (u_int)padded.size(), XDR_DECODE);
    bool same = xdr_jobInfoQueryReply(&x, &back, &h2) && xdr_getpos(&x) == first.size();
    xdr_destroy(&x);
    if (!same)
        abort();
    again.r.jobBillVersion = h1.version;
    ZORHeader h3 = h1;
    h3.reserved0 = 0;
    if (!fuzz::encodeWith(xdr_jobInfoQueryReply, &back, &h3, room, &second) || second != first)
        abort();
    again.release(q, &h2);
}

void queryRequest(const fuzz::Input &in, ZORHeader *hdr)
{
    struct jobInfoQuery q;
    memset(&q, 0, sizeof q);
    fuzz::DecodeStream s(in);
    if (xdr_jobInfoQuery(&s.xdrs, &q, hdr) && q.queryString != NULL) {
        std::vector<char> first, second;
        struct jobInfoQuery back;
        memset(&back, 0, sizeof back);
        size_t room = (size_t)sizeofJobInfoQuery(&q) + 64;
        if (fuzz::encodeWith(xdr_jobInfoQuery, &q, hdr, room, &first)) {
            if (!fuzz::decodeAll(xdr_jobInfoQuery, &back, hdr, first) ||
                !fuzz::encodeWith(xdr_jobInfoQuery, &back, hdr, room, &second) || second != first)
                abort();
        }
        XDR f;
        xdrmem_create(&f, NULL, 0, XDR_FREE);
        xdr_jobInfoQuery(&f, &back, hdr);
        xdr_destroy(&f);
    }
    XDR f;
    xdrmem_create(&f, NULL, 0, XDR_FREE);
    xdr_jobInfoQuery(&f, &q, hdr);
    xdr_destroy(&f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t mode = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    hdr.reserved0 = in.take();

    if (mode & MODE_QUERY) {
        queryRequest(in, &hdr);
        return 0;
    }

    // Out-of-range ids fail the job, as the driver says.
    int ids[JOBINFO_NUM_FIELDS];
    int numIds = 0;
    if (mode & MODE_EVERY_FIELD) {
        for (int id = 0; id < JOBINFO_NUM_FIELDS; id++)
            ids[numIds++] = id;
    } else {
        // The API asks for each id once, in ascending order.
        for (int i = 0; i < (mode & 0xf); i++)
            ids[numIds++] = (int)in.take() - 10;
        std::sort(ids, ids + numIds);
        numIds = (int)(std::unique(ids, ids + numIds) - ids);
    }
    struct jobInfoQuery q = {numIds, ids, NULL, NULL};

    fuzz::DecodeStream s(in);
    size_t room = 8 * in.size + 16384;
    WireJob job;
    ZORHeader last = hdr;
    for (int k = 0; k < MAX_JOBS; k++) {
        freeSubmitExt(&job.sub.submitExt);
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++)
            job.sub.rLimits[i] = job.sub.rLimits64[i] = -1;
        last = hdr;
        struct jobInfoQueryReply qr = {&q, &job.r, &job.room};
        if (!xdr_jobInfoQueryReply(&s.xdrs, &qr, &last))
            break;
        sendOn(&q, job, last, room);
    }
    job.release(&q, &last);
    return 0;
}
