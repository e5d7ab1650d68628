// The information messages that no other target decodes, and the size
// estimates of the records the others decode: each record decoded from a
// peer of any version is sized (its counts come from outside), encoded
// again into a buffer of at least that size, and released by its release
// routine or the codec's free mode.
#include <string.h>

#include "infomsg_fuzz.h"
#include "zuk.attr.h"
#include "zuk.xdrapp.h"
#include "zuk.xdrbroker.h"
#include "zuk.xdrcal.h"
#include "zuk.xdrcluster.h"
#include "zuk.xdrdesc.h"
#include "zuk.xdrhost.h"
#include "zuk.xdrelem.h"
#include "zuk.xdrgpool.h"
#include "zuk.xdrinfo.h"
#include "zuk.xdrlimit.h"
#include "zuk.xdrlive.h"
#include "zuk.xdrperf.h"
#include "zuk.xdrprov.h"
#include "zuk.xdrrsv.h"
#include "zuk.xdrsla.h"
#include "zuk.xdrtag.h"

using fuzz::roundTrip;

namespace {

// Fills the size argument for codecs that are paired with no estimate here. It ignores the record
// and reports 0, so it puts no figure of its own to the test.
template <typename T> int unsized(const T *)
{
    return 0;
}

// Handed to roundTrip in case 0, so that the request is released by freeInfoReq and not by the
// codec's free mode.
void releaseInfoReq(struct infoReq *req)
{
    freeInfoReq(req);
}

// Released as the compute-unit query releases it; the group record is the
// caller's, which a decode makes when the record has none.
void releaseCuReply(struct cuInfoReply *reply)
{
    // This goes first because it is given the whole reply and may still follow groupInfo, which
    // must not have been freed by then. The free after it accepts null, for a reply whose decode
    // made no group record.
    freeCuInfoReply(reply);
    free(reply->groupInfo);
}

// A text that travels only to peers of a version that reads it.
struct headerText {
    // Owned by the record and given back with free. The struct exists because roundTrip works on a
    // record, while the string codec takes the address of a bare pointer.
    char *text;
};

// Passes the address of the pointer, so a decode can store the string it makes. The header goes
// along because the codec decides by it whether the text travels at all.
bool_t xdrHeaderText(XDR *xdrs, struct headerText *t, ZORHeader *hdr)
{
    return xdr_var_string4hdr(xdrs, &t->text, hdr);
}

// Needs no null check: free ignores the null pointer of a text that did not travel.
void releaseHeaderText(struct headerText *t)
{
    free(t->text);
}

// Records a codec decodes into a block of its own, held by pointer.
struct heldHosts {
    struct allocHostInfo *info;
};

// The codec takes a pointer to the pointer, since a decode has to hand back the block it made.
// Wrapping that pointer in a struct lets roundTrip treat it like other records.
bool_t xdrHeldHosts(XDR *xdrs, struct heldHosts *h, ZORHeader *hdr)
{
    return xdr_allocHostInfo(xdrs, &h->info, hdr);
}

// The estimate takes the block itself, one level of pointer less than the codec and the release
// routine.
int sizeHeldHosts(const struct heldHosts *h)
{
    return xdrsize_allocHostInfo(h->info);
}

// Takes the address of the held pointer, as the codec does, because the block belongs to this
// record and not to the caller's stack.
void releaseHeldHosts(struct heldHosts *h)
{
    freeAllocHostInfo(&h->info);
}

// Same arrangement as heldHosts, for a command block that its codec also reaches through a pointer
// to a pointer.
struct heldExecCmd {
    struct rsvExecCmd *cmd;
};

bool_t xdrHeldExecCmd(XDR *xdrs, struct heldExecCmd *h, ZORHeader *hdr)
{
    return xdr_rsvExecCmd(xdrs, &h->cmd, hdr);
}

int sizeHeldExecCmd(const struct heldExecCmd *h)
{
    return xdrsize_rsvExecCmd(h->cmd);
}

// Must stay paired with xdrHeldExecCmd: the block that codec stores in cmd is given up here, again
// by the pointer's address.
void releaseHeldExecCmd(struct heldExecCmd *h)
{
    zuk_freeRsvExecCmd(&h->cmd);
}

void releaseAttrReq(struct attrInfoReq *req)
{
    freeAttrInfoReqFields(req);
}

void releaseAttrReply(struct attrInfoReply *reply)
{
    freeAttrInfoReplyFields(reply);
}

}  // namespace

// Three bytes are taken before the message: selector, version and reserved word, in that order.
// Changing the order or number gives saved inputs another meaning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in{data, size};
    uint8_t which = in.take();
    ZORHeader hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.version = in.take();
    // Taken from the input, unlike the header's other fields, which stay zero apart from version,
    // so codecs that look at this word meet values other than 0.
    hdr.reserved0 = in.take();
    // Cases 0 to 46 are listed and default takes 47, so a selector of 95 reaches xdr_debugReq and
    // 100 reaches case 4. A case 47 added without raising the modulus to 49 would leave default
    // unreachable.
    switch (which % 48) {
    case 0: roundTrip(in, &hdr, xdr_infoReq, xdrsize_infoReq, releaseInfoReq); break;
    case 1: roundTrip(in, &hdr, xdr_cuInfoReply, xdrsize_cuInfoReply, releaseCuReply); break;
    case 2: roundTrip(in, &hdr, xdr_cInfoReq, xdrsize_cInfoReq_); break;
    case 3: roundTrip(in, &hdr, xdr_appInfoReply, xdrsize_appInfoReply); break;
    case 4: roundTrip(in, &hdr, xdr_calendarOpReply, unsized<struct calendarOpReply>); break;
    case 5: roundTrip(in, &hdr, xdr_rsrcInfoReq, unsized<struct rsrcInfoReq>); break;
    case 6: roundTrip(in, &hdr, xdr_tmDay, unsized<struct tmDay>); break;
    // Sized by the same function as xdr_Limit_RL_Info in case 18, so a change to that estimate has
    // to suit both codecs.
    case 7: roundTrip(in, &hdr, xdr_Limit_RL_Info_YK, xdrsize_Limit_RL_Info); break;
    case 8: roundTrip(in, &hdr, xdrHeaderText, unsized<struct headerText>, releaseHeaderText); break;
    case 9: roundTrip(in, &hdr, xdr_addRsvRequest, xdrsize_addRsvRequest); break;
    case 10: roundTrip(in, &hdr, xdr_modRsvRequest, xdrsize_modRsvRequest); break;
    case 11: roundTrip(in, &hdr, xdr_rmRsvRequest, xdrsize_rmRsvRequest); break;
    case 12: roundTrip(in, &hdr, xdr_rsvInfoReply, xdrsize_rsvInfoReply); break;
    case 13: roundTrip(in, &hdr, xdr_rsvPolicyReply, xdrsize_rsvPolicyReply); break;
    case 14: roundTrip(in, &hdr, xdr_ResAlloc, xdrsize_ResAlloc); break;
    case 15: roundTrip(in, &hdr, xdr_liveConfRequest, xdrsize_liveConfRequest); break;
    case 16: roundTrip(in, &hdr, xdr_liveConfPackRequest, xdrsize_liveConfPackRequest); break;
    case 17: roundTrip(in, &hdr, xdr_limitInfoReq, xdrsize_limitInfoReq); break;
    case 18: roundTrip(in, &hdr, xdr_Limit_RL_Info, xdrsize_Limit_RL_Info); break;
    case 19: roundTrip(in, &hdr, xdr_Limit_RL_Info_List, xdrsize_Limit_RL_info_List); break;
    case 20: roundTrip(in, &hdr, xdr_globalLimitInfoReply, xdrsize_globalLimitInfoReply); break;
    case 21: roundTrip(in, &hdr, xdr_perfmonInfo, xdrsize_perfmonInfo); break;
    case 22: roundTrip(in, &hdr, xdr_flMegaHostInfoReply, xdrsize_flMegaHostInfoReply); break;
    case 23: roundTrip(in, &hdr, xdr_yaskelmInfoReply, xdrsize_yaskelmInfoReply); break;
    case 24: roundTrip(in, &hdr, xdr_yaskelmResourceReply, xdrsize_yaskelmResourceReply); break;
    case 25: roundTrip(in, &hdr, xdr_tagInfo, xdrsize_tagInfo); break;
    case 26: roundTrip(in, &hdr, xdr_attrInfoReq, xdrsize_attrInfoReq, releaseAttrReq); break;
    case 27: roundTrip(in, &hdr, xdr_attrInfoReply, xdrsize_attrInfoReply, releaseAttrReply); break;
    case 28: roundTrip(in, &hdr, xdr_gkHostInfoEnt, xdrsize_gkHostInfoEnt); break;
    // The zuk_elem_fuzz target also decodes this record but passes no size function; the estimate
    // is what this case adds.
    case 29: roundTrip(in, &hdr, xdr_affinityAlloc4ResreqData, xdrsize_affinityAlloc4ResreqData); break;
    case 30: roundTrip(in, &hdr, xdr_hRusage, xdrsize_hRusage); break;
    case 31: roundTrip(in, &hdr, xdr_networkReq, xdrsize_networkReq); break;
    case 32: roundTrip(in, &hdr, xdr_attrErrReply, xdrsize_attrErrReply); break;
    case 33: roundTrip(in, &hdr, xdr_extHostInfo, xdrsize_extHostInfo); break;
    case 34: roundTrip(in, &hdr, xdr_rmbCluAppEnt, xdrsize_rmbCluAppEnt); break;
    case 35: roundTrip(in, &hdr, xdr_jobArrayIndex, xdrsize_jobArrayIndex); break;
    case 36: roundTrip(in, &hdr, xdr_reasonRefEntry, xdrsize_reasonRefEntry); break;
    case 37: roundTrip(in, &hdr, xdr_stinfile_, xdrsize_stinfile_); break;
    case 38: roundTrip(in, &hdr, xdr_guarHost, xdrsize_guarHost); break;
    case 39: roundTrip(in, &hdr, xdr_extrainfo_gpoolent, xdrsize_extrainfo_gpoolent); break;
    case 40: roundTrip(in, &hdr, xdr_extConInfo, xdrsize_extConInfo); break;
    case 41: roundTrip(in, &hdr, xdr_powerPolicyNode, xdrsize_powerPolicyNode); break;
    case 42: roundTrip(in, &hdr, xdr_networkInfoEnt, xdrsize_networkInfoEnt); break;
    case 43: roundTrip(in, &hdr, xdr_host_container_info, xdrsize_host_conainter_info); break;
    case 44: roundTrip(in, &hdr, xdr_image_info, xdrsize_image_info); break;
    // Codec, estimate and release are the three heldHosts wrappers and have to be passed together,
    // since they agree on who owns the block.
    case 45: roundTrip(in, &hdr, xdrHeldHosts, sizeHeldHosts, releaseHeldHosts); break;
    case 46: roundTrip(in, &hdr, xdrHeldExecCmd, sizeHeldExecCmd, releaseHeldExecCmd); break;
    default: roundTrip(in, &hdr, xdr_debugReq, xdrsize_debugReq); break;
    }
    return 0;
}
