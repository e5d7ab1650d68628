// The job-record decoder on input from peers of any version, two records
// in a row into one record as the job query reads them, for most inputs
// with the texts left in the message (a record that decodes is then sent
// on and must come back the same), and the GPU allocation and host GPU
// decoders. Half of the inputs patch a valid
// version 34 record so that the later members are reached too.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "../batchlib/jobinfo_bytes.h"
#include "fuzz_support.h"
#include "zuk.xdrjob.h"

namespace {

std::vector<char> validRecord()
{
    static std::vector<char> bytes = jobinfo_bytes::jobReplyWire(jobinfo_bytes::JobFixture(), 34,
                                                                 JOBREPLY_PEER_FLAGS)
                                         .bytes;
    return bytes;
}

jobInfoReply emptyReply()
{
    jobInfoReply r;
    memset(&r, 0, sizeof r);
    r.userName = (char *)calloc(1, JOBINFO_USER_NAME_LEN);
    struct submitReq *b = (struct submitReq *)calloc(1, sizeof *b);
    for (char **p : {&b->fromHost, &b->jobFile, &b->inFile, &b->outFile, &b->errFile, &b->inFileSpool,
                     &b->commandSpool, &b->hostSpec, &b->cwd, &b->subHomeDir})
        *p = (char *)calloc(1, SUBREQ_BUF_LEN);
    b->chkpntDir = (char *)calloc(1, SUBREQ_CHKPNTDIR_LEN);
    r.jobBill = b;
    return r;
}

bool decodeInto(XDR *x, jobInfoReply *r, ZORHeader *hdr)
{
    return xdr_jobInfoReply(x, r, hdr);
}

// Room for the encoding: the codec's estimate, which may be far above what
// a small input can need (counts of lists that did not travel), bounded so
// that the fuzzer's memory holds it; a record that does not fit is not sent.
bool encodeOut(jobInfoReply *r, ZORHeader *hdr, size_t inputSize, std::vector<char> *out)
{
    size_t room = std::min((size_t)jobInfoReplyXdrBufLen(r) + 1024, 64 * inputSize + 65536);
    return fuzz::encodeWith(xdr_jobInfoReply, r, hdr, room, out);
}

// A decoded record sent on to a current peer: its encoding decodes into a
// fresh record whose encoding is byte-equal to the first. The first record
// is released before the second is read, since both would share the arrays
// the codec keeps.
// A reader's record is encoded from a copy of its members and the copy not
// released: the reader's release passes over its own.
// A record from a peer below version 34 has no start-time estimation, and
// goes out saying so; a current decoder gives every record one, all zero
// when none travelled, so what comes back is this record with a zero
// estimation, and its bytes are those of that record.
static bool readerRecord = false;
void sendOn(jobInfoReply *r, const ZORHeader &decodedWith, size_t inputSize)
{
    auto current = [&decodedWith]() {
        ZORHeader h = decodedWith;
        h.version = ZOR_HEADER_VERSION;
        h.reserved0 = 0;
        return h;
    };
    ZORHeader h = current();
    std::vector<char> first, second, zeroEstimate;
    bool sent = encodeOut(r, &h, inputSize, &first);
    const std::vector<char> *comesBack = &first;
    bool fits = sent;
    if (sent && r->estResults == NULL) {
        struct estResults none;
        memset(&none, 0, sizeof none);
        ZORHeader z = current();
        r->estResults = &none;
        fits = encodeOut(r, &z, inputSize, &zeroEstimate);
        r->estResults = NULL;
        comesBack = &zeroEstimate;
    }
    if (!readerRecord)
        freeJobInfoReply(r);
    *r = emptyReply();
    if (!sent)
        return;
    ZORHeader back = h;
    if (!fuzz::decodeAll(xdr_jobInfoReply, r, &back, first))
        abort();
    if (!fits)
        return;
    ZORHeader again = current();
    if (!encodeOut(r, &again, inputSize, &second) || second != *comesBack)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t mode = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    hdr.reserved0 = in.take();

    if (mode % 4 == 2 || mode % 4 == 3) {
        fuzz::DecodeStream s(in);
        ZORHeader h = hdr;
        if (mode % 4 == 2) {
            gpuJobData job;
            memset(&job, 0, sizeof job);
            xdr_gpuAlloc(&s.xdrs, &job, &h);
            freeGPUJobData(&job);
        } else {
            gpuHostData host;
            memset(&host, 0, sizeof host);
            xdr_gpuHostData(&s.xdrs, &host, &h);
            freeGPUHostData(&host);
        }
        return 0;
    }

    std::vector<char> bytes;
    if (mode % 4 == 1) {
        // Patch a valid record: pairs of a position and a byte.
        hdr.version = 34;
        hdr.reserved0 = (uint16_t)(JOBREPLY_PEER_FLAGS | (hdr.reserved0 & 0x2));
        bytes = validRecord();
        while (in.size >= 3) {
            size_t at = ((size_t)in.take() << 8 | in.take()) % bytes.size();
            bytes[at] = (char)in.take();
        }
    } else {
        bytes.assign(in.data, in.data + in.size);
    }
    // As the job query reads them, most inputs leave their texts in the
    // message, which lives until the next record's.
    if ((mode & 4) == 0) {
        struct jobReader_ *rd = (struct jobReader_ *)calloc(1, sizeof *rd);
        jobInfoReply e = emptyReply();
        rd->job = e;
        rd->submit = *e.jobBill;
        free(e.jobBill);
        rd->job.jobBill = &rd->submit;
        std::vector<char> kept;
        for (int pass = 0; pass < 2; pass++) {
            std::fill(kept.begin(), kept.end(), '\x5a');
            // A zero-length message still has a buffer of its own.
            kept.reserve(bytes.size() + 1);
            kept.assign(bytes.begin(), bytes.end());
            ZORHeader h = hdr;
            bool ok = readJobInPlace_(rd, kept.data(), (u_int)kept.size(), &h);
            if (ok && pass == 1) {
                jobInfoReply copy = rd->job;
                readerRecord = true;
                sendOn(&copy, hdr, bytes.size());
                readerRecord = false;
                freeJobInfoReply(&copy);
            }
        }
        (void)jobInfoReplyXdrBufLen(&rd->job);
        releaseJobReader_(rd);
        free(rd);
        return 0;
    }
    jobInfoReply r = emptyReply();
    for (int pass = 0; pass < 2; pass++) {
        std::vector<char> copy(bytes);
        XDR x;
        xdrmem_create(&x, copy.data(), (u_int)copy.size(), XDR_DECODE);
        ZORHeader h = hdr;
        bool ok = decodeInto(&x, &r, &h);
        xdr_destroy(&x);
        if (ok && pass == 1)
            sendOn(&r, hdr, bytes.size());
    }
    (void)jobInfoReplyXdrBufLen(&r);
    freeJobInfoReply(&r);
    return 0;
}
