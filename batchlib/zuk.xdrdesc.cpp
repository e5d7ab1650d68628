// Descriptor tables of the small self-described messages and their thin
// codecs: the engine codes, sizes and releases each record from its table,
// fields matched by their row index so that other versions interoperate.
#include "zuk.xdrdesc.h"

#include <stddef.h>

#include "zuk.xdrjobctl.h"

// The KVP row of the template status table nests this table, which is defined in another unit.
// Without extern, a const array at namespace scope would be local to this one.
extern const structinfo _structinfo_KVPair[];

// idx is what identifies the field to a peer, so it must stay with its member once in use; the
// name is just the member's spelling, dots included, as in "val.boolean". The primitive has to
// suit the member's type, as the table itself records no more than an offset.
#define ELEM(type, idx, member, prim) {idx, #member, (int)offsetof(type, member), FIELDTYPE_ELEM, &prim, NULL}
// Where the other two macros put a field type, this one puts the index of the row that holds the
// element count. For hosts in container_info_req that is 2, the row of nHosts. Arrays of strings
// or ints pass a primitive and a NULL table, arrays of records the reverse.
#define ARRAY(type, idx, member, count, prim, nested) {idx, #member, (int)offsetof(type, member), count, prim, nested}
// For a member that points to a single nested record, so no count row goes with it.
#define ONE(type, idx, member, nested) {idx, #member, (int)offsetof(type, member), FIELDTYPE_PTR, NULL, nested}

// ---- Container images -------------------------------------------------------

const structinfo __structinfo_container_info_req[] = {
    ELEM(struct container_info_req, 0, options, xdr_prim_int),
    ELEM(struct container_info_req, 1, imageName, xdr_prim_string),
    ELEM(struct container_info_req, 2, nHosts, xdr_prim_int),
    ARRAY(struct container_info_req, 3, hosts, 2, &xdr_prim_string, NULL),
    STRUCTINFO_END(struct container_info_req)};

// Defined ahead of the image table, which nests it. lastUsedTime goes through the int primitive,
// unlike the two times of the provider status reply.
const structinfo __structinfo_hostCnrInfo[] = {
    ELEM(struct hostCnrInfo, 0, hostName, xdr_prim_string),
    ELEM(struct hostCnrInfo, 1, lastUsedTime, xdr_prim_int),
    ELEM(struct hostCnrInfo, 2, nUsed, xdr_prim_int),
    STRUCTINFO_END(struct hostCnrInfo)};

// Row 2 plays two parts: nHosts is a field of the image and also the length of the hostCnrInfo
// array in row 3. The two must agree before encoding.
const structinfo __structinfo_imageInfo[] = {
    ELEM(struct imageInfo, 0, imageName, xdr_prim_string),
    ELEM(struct imageInfo, 1, nDemand, xdr_prim_int),
    ELEM(struct imageInfo, 2, nHosts, xdr_prim_int),
    ARRAY(struct imageInfo, 3, hostCnrInfo, 2, NULL, __structinfo_hostCnrInfo),
    STRUCTINFO_END(struct imageInfo)};

// Top of a three-level tree: the set holds images, and an image holds its hosts, so coding or
// releasing a set through this table reaches the host names as well.
const structinfo __structinfo_container_info_set[] = {
    ELEM(struct container_info_set, 0, nImageInfo, xdr_prim_int),
    ARRAY(struct container_info_set, 1, imageInfo, 0, NULL, __structinfo_imageInfo),
    STRUCTINFO_END(struct container_info_set)};

// ---- Resource connector provider status ------------------------------------

const structinfo __structinfo_rcProviderStatusReq[] = {
    ELEM(struct rcProviderStatusReq, 0, providerCount, xdr_prim_int),
    ARRAY(struct rcProviderStatusReq, 1, providers, 0, &xdr_prim_string, NULL),
    ELEM(struct rcProviderStatusReq, 2, options, xdr_prim_int),
    STRUCTINFO_END(struct rcProviderStatusReq)};

// Three string lists, each right after its own count: rows 1 and 2, 3 and 4, 5 and 6. Renumbering
// a count row means changing the count argument of its array too. Note that step is a string
// although max beside it is an int.
static const structinfo __structinfo_EBD_HF_Policy[] = {
    ELEM(struct EBD_HF_Policy, 0, name, xdr_prim_string),
    ELEM(struct EBD_HF_Policy, 1, nProviders, xdr_prim_int),
    ARRAY(struct EBD_HF_Policy, 2, providers, 1, &xdr_prim_string, NULL),
    ELEM(struct EBD_HF_Policy, 3, nTemplates, xdr_prim_int),
    ARRAY(struct EBD_HF_Policy, 4, templates, 3, &xdr_prim_string, NULL),
    ELEM(struct EBD_HF_Policy, 5, nRcAccounts, xdr_prim_int),
    ARRAY(struct EBD_HF_Policy, 6, rcAccounts, 5, &xdr_prim_string, NULL),
    ELEM(struct EBD_HF_Policy, 7, flags, xdr_prim_int),
    ELEM(struct EBD_HF_Policy, 8, max, xdr_prim_int),
    ELEM(struct EBD_HF_Policy, 9, step, xdr_prim_string),
    STRUCTINFO_END(struct EBD_HF_Policy)};

// The rows for the boolean, string and numeric parts of val do not depend on type, so a record
// needs usable values in all of them, whichever part type refers to.
static const structinfo __structinfo_EBD_HF_HostAttribute[] = {
    ELEM(struct EBD_HF_HostAttribute, 0, name, xdr_prim_string),
    ELEM(struct EBD_HF_HostAttribute, 1, type, xdr_prim_int),
    ELEM(struct EBD_HF_HostAttribute, 2, val.boolean, xdr_prim_int),
    ELEM(struct EBD_HF_HostAttribute, 3, val.string, xdr_prim_string),
    ELEM(struct EBD_HF_HostAttribute, 4, val.numeric.min, xdr_prim_float),
    ELEM(struct EBD_HF_HostAttribute, 5, val.numeric.max, xdr_prim_float),
    STRUCTINFO_END(struct EBD_HF_HostAttribute)};

// The reply holds an array of these wrappers, each with a pointer to one policy. The extra level
// lets an ARRAY row walk the wrappers and a ONE row follow the pointer.
static const structinfo __structinfo_rcPolicyWrapper[] = {
    ONE(struct rcPolicyWrapper, 0, policy, __structinfo_EBD_HF_Policy),
    STRUCTINFO_END(struct rcPolicyWrapper)};

// Holds two strings and four ints with no lists of its own; it is reached through the demand row
// of the provider table.
static const structinfo __structinfo_rcDemandStatus[] = {
    ELEM(struct rcDemandStatus, 0, templName, xdr_prim_string),
    ELEM(struct rcDemandStatus, 1, account, xdr_prim_string),
    ELEM(struct rcDemandStatus, 2, demand, xdr_prim_int),
    ELEM(struct rcDemandStatus, 3, processing, xdr_prim_int),
    ELEM(struct rcDemandStatus, 4, waiting, xdr_prim_int),
    ELEM(struct rcDemandStatus, 5, joined, xdr_prim_int),
    STRUCTINFO_END(struct rcDemandStatus)};

// KVP is a pointer to one record, while attributes is an array whose length is in row 2. The two
// look alike as members but need different macros.
static const structinfo __structinfo_rcTemplateStatus[] = {
    ELEM(struct rcTemplateStatus, 0, name, xdr_prim_string),
    ONE(struct rcTemplateStatus, 1, KVP, _structinfo_KVPair),
    ELEM(struct rcTemplateStatus, 2, numAttributes, xdr_prim_int),
    ARRAY(struct rcTemplateStatus, 3, attributes, 2, NULL, __structinfo_EBD_HF_HostAttribute),
    ELEM(struct rcTemplateStatus, 4, availNumber, xdr_prim_int),
    STRUCTINFO_END(struct rcTemplateStatus)};

// A provider carries two independent lists, demands counted by row 1 and templates counted by row
// 3; either count may be 0 without affecting the other.
static const structinfo __structinfo_rcProviderStatus[] = {
    ELEM(struct rcProviderStatus, 0, name, xdr_prim_string),
    ELEM(struct rcProviderStatus, 1, numDemands, xdr_prim_int),
    ARRAY(struct rcProviderStatus, 2, demand, 1, NULL, __structinfo_rcDemandStatus),
    ELEM(struct rcProviderStatus, 3, numTemplates, xdr_prim_int),
    ARRAY(struct rcProviderStatus, 4, tmpl, 3, NULL, __structinfo_rcTemplateStatus),
    STRUCTINFO_END(struct rcProviderStatus)};

// Root of the reply, with providers counted by row 0 and policies by row 3. The two demand times
// use the time primitive instead of the int one. A further field should take index 7, so that the
// present rows keep their meaning for peers.
const structinfo __structinfo_rcProviderStatusRep[] = {
    ELEM(struct rcProviderStatusRep, 0, numProviders, xdr_prim_int),
    ARRAY(struct rcProviderStatusRep, 1, providers, 0, NULL, __structinfo_rcProviderStatus),
    ELEM(struct rcProviderStatusRep, 2, status, xdr_prim_string),
    ELEM(struct rcProviderStatusRep, 3, numPolicies, xdr_prim_int),
    ARRAY(struct rcProviderStatusRep, 4, policies, 3, NULL, __structinfo_rcPolicyWrapper),
    ELEM(struct rcProviderStatusRep, 5, schDemandTime, xdr_prim_time),
    ELEM(struct rcProviderStatusRep, 6, ebdDemandTime, xdr_prim_time),
    STRUCTINFO_END(struct rcProviderStatusRep)};

// ---- Job diagnosis ----------------------------------------------------------

const structinfo __structinfo_packJobDiagnoseReq[] = {
    ELEM(struct packJobDiagnoseReq, 0, nReqs, xdr_prim_int),
    ARRAY(struct packJobDiagnoseReq, 1, req, 0, NULL, __structinfo_jobDiagnoseReq),
    STRUCTINFO_END(struct packJobDiagnoseReq)};

// ---- Host-closure lock ids --------------------------------------------------

const structinfo __structinfo_hclosureLockIDsReq[] = {
    ELEM(struct hclosureLockIDsReq, 0, opCode, xdr_prim_int),
    ELEM(struct hclosureLockIDsReq, 1, lockIDs, xdr_prim_string),
    ELEM(struct hclosureLockIDsReq, 2, numHosts, xdr_prim_int),
    ARRAY(struct hclosureLockIDsReq, 3, hostList, 2, &xdr_prim_string, NULL),
    ELEM(struct hclosureLockIDsReq, 4, message, xdr_prim_string),
    STRUCTINFO_END(struct hclosureLockIDsReq)};

// failHosts and failReasons share the count in row 2, so both arrays need numfail entries and
// reason i belongs to host i. With numfail at 2, a single reason would have the engine read past
// the end of that array.
const structinfo __structinfo_hclosureLockIDsReply[] = {
    ELEM(struct hclosureLockIDsReply, 0, numsucc, xdr_prim_int),
    ARRAY(struct hclosureLockIDsReply, 1, succHosts, 0, &xdr_prim_string, NULL),
    ELEM(struct hclosureLockIDsReply, 2, numfail, xdr_prim_int),
    ARRAY(struct hclosureLockIDsReply, 3, failHosts, 2, &xdr_prim_string, NULL),
    ARRAY(struct hclosureLockIDsReply, 4, failReasons, 2, &xdr_prim_int, NULL),
    STRUCTINFO_END(struct hclosureLockIDsReply)};

// ---- Codecs -----------------------------------------------------------------

#define DESCRIBED(codec, estimator, type, si)                                                  \
    bool_t codec(XDR *xdrs, type *rec, ZORHeader *) { return xdr_complex(xdrs, rec, si); }     \
    int estimator(type *rec) { return xdrsize_complex(rec, si); }

// Each of these lines yields a codec and a size function over the same table, so the two cannot
// disagree about the fields. The header argument is ignored, since row indexes and not version
// tests absorb differences between peers. The type named must be the one whose offsets the table
// holds, because the compiler does not tie one to the other.
DESCRIBED(xdr_container_info_req, xdrsize_conainter_info_req, struct container_info_req,
          __structinfo_container_info_req)
DESCRIBED(xdr_host_container_info, xdrsize_host_conainter_info, struct hostCnrInfo, __structinfo_hostCnrInfo)
DESCRIBED(xdr_image_info, xdrsize_image_info, struct imageInfo, __structinfo_imageInfo)
DESCRIBED(xdr_container_info_set, xdrsize_container_info_set, struct container_info_set,
          __structinfo_container_info_set)
DESCRIBED(xdr_rcProviderStatusReq, xdrsize_rcProviderStatusReq, struct rcProviderStatusReq,
          __structinfo_rcProviderStatusReq)
DESCRIBED(xdr_rcProviderStatusRep, xdrsize_rcProviderStatusRep, struct rcProviderStatusRep,
          __structinfo_rcProviderStatusRep)
DESCRIBED(xdr_packJobDiagnoseReq, xdrsize_packJobDiagnoseReq, struct packJobDiagnoseReq,
          __structinfo_packJobDiagnoseReq)
DESCRIBED(xdr_hclosureLockIDsReq, xdrsize_hclosureLockIDsReq, struct hclosureLockIDsReq,
          __structinfo_hclosureLockIDsReq)
DESCRIBED(xdr_hclosureLockIDsReply, xdrsize_hclosureLockIDsReply, struct hclosureLockIDsReply,
          __structinfo_hclosureLockIDsReply)
