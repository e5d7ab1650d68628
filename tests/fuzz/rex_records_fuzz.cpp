// The remote execution records as a peer of any version sends them: the
// first byte picks the record, the second the peer's version; what
// decodes must encode again, and every record frees without a leak.
#include <stdlib.h>
#include <string.h>

#include "fuzz_support.h"
#include "lib.rex.h"

namespace {

// The input is taken by value, so the decode starts after the two selector bytes without moving
// the caller's position.
template <typename T>
void roundTrip(fuzz::Input in, ZORHeader *hdr, bool_t (*codec)(XDR *, T *, ZORHeader *),
               int (*size)(const T *) = nullptr)
{
    T rec;
    // XDR filters allocate where a pointer is null and free where it is not, so zeroing matters
    // for the decode and for releasing a record that was only partly filled.
    memset(&rec, 0, sizeof(rec));
    fuzz::DecodeStream s(in);
    if (codec(&s.xdrs, &rec, hdr)) {
        // The size function runs only on a record that decoded; its result is dropped, as the call
        // itself is what is exercised.
        if (size != nullptr)
            size(&rec);
        // Room for a record that encodes larger than it arrived: an in.size of 100 gives 4296
        // bytes. The memory stream refuses to write past that.
        std::vector<char> out(in.size * 2 + 4096);
        XDR enc;
        xdrmem_create(&enc, out.data(), (u_int)out.size(), XDR_ENCODE);
        codec(&enc, &rec, hdr);
        xdr_destroy(&enc);
    }
    // A failed decode is released as well: whatever it kept is the record's.
    XDR release;
    // Only the operation is set, as in the library's own xdr_free, because freeing touches no
    // stream.
    release.x_op = XDR_FREE;
    // The same header goes to decode, encode and free, so a codec that depends on the version sees
    // the same one each time.
    codec(&release, &rec, hdr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    int which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof(hdr));
    hdr.version = in.take();
    // Remainder 25 falls to the default, so byte 51 picks the last record. Changing the modulus
    // remaps kept inputs: byte 26 picks case 0 now but would pick 26 under 27.
    switch (which % 26) {
    case 0: roundTrip(in, &hdr, xdr_sorvConnect); break;
    case 1: roundTrip(in, &hdr, xdr_sorvCmdBill); break;
    case 2: roundTrip(in, &hdr, xdr_sorvSetenv); break;
    case 3: roundTrip(in, &hdr, xdr_sorvStty); break;
    case 4: roundTrip(in, &hdr, xdr_sorvRKill); break;
    case 5: roundTrip(in, &hdr, xdr_sorvGetpid); break;
    case 6: roundTrip(in, &hdr, xdr_sorvGetRusage); break;
    case 7: roundTrip(in, &hdr, xdr_sorvChdir); break;
    case 8: roundTrip(in, &hdr, xdr_rcreatedir); break;
    case 9: roundTrip(in, &hdr, xdr_sorvKillTasks, xdrsize_SorvKillTasks); break;
    case 10: roundTrip(in, &hdr, xdr_sorvMonitorTasksReply); break;
    case 11: roundTrip(in, &hdr, xdr_sorvMonitorTasks, xdrsize_SorvMonitorTasks); break;
    case 12: roundTrip(in, &hdr, xdr_sorvReportTasksInfo); break;
    case 13: roundTrip(in, &hdr, xdr_sorvJobAttachInfo); break;
    case 14: roundTrip(in, &hdr, xdr_ropenReq); break;
    case 15: roundTrip(in, &hdr, xdr_rlseekReq); break;
    case 16: roundTrip(in, &hdr, xdr_dulmConnect); break;
    case 17: roundTrip(in, &hdr, xdr_dulmConnectKVP, xdrsize_dulmConnectKVP); break;
    case 18: roundTrip(in, &hdr, xdr_dulmReplyKVP, xdrsize_dulmReplyKVP); break;
    case 19: roundTrip(in, &hdr, xdr_dulmStatus); break;
    case 20: roundTrip(in, &hdr, xdr_sorvControl); break;
    case 21: roundTrip(in, &hdr, xdr_sorvSignal, xdrsize_SorvSignal); break;
    case 22: roundTrip(in, &hdr, xdr_sorvTaskInfo); break;
    case 23: roundTrip(in, &hdr, xdr_sorvMonitorTasksRusage); break;
    case 24: roundTrip(in, &hdr, xdr_rrdwrReq); break;
    default: roundTrip(in, &hdr, xdr_kvp, xdrsize_kvp); break;
    }
    return 0;
}
