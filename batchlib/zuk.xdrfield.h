// The field-keyed job query: the request naming the wanted job fields, and
// per job only those fields, each by its own codec of the field table, then
// the extended job block.
#ifndef ZUK_XDRFIELD_H
#define ZUK_XDRFIELD_H

#include "zuk.xdrjob.h"

#define JOBINFO_NUM_FIELDS 107
#define JOBINFO_FIELD_ROWS 107
#define JOBINFOQUERY_EXT_VERSION 26
#define JOBINFO_HOSTNAME_LEN 256

// Extension-list keys that some fields travel under.
#define JOBINFO_KEY_ABS_RUNLIMIT 1021
#define JOBINFO_KEY_REQUEUE_TIME 1025
#define JOBINFO_KEY_PEND_TIME_LIMIT 1030
#define JOBINFO_KEY_ELIGIBLE_PEND_TIME_LIMIT 1031
#define JOBINFO_KEY_EFFECTIVE_PEND_TIME_LIMIT 1032
#define JOBINFO_KEY_EFFECTIVE_ELIGIBLE_PEND_TIME_LIMIT 1033
#define JOBINFO_KEY_GPU_EFF_REQ 1042
#define JOBINFO_KEY_MERVOT_CMD 1060
#define JOBINFO_KEY_K8S 1098
#define JOBINFO_KEY_PLAN_START 1099

struct jobInfoQueryReply {
    struct jobInfoQuery *query;
    struct jobInfoReply *reply;
};

typedef bool_t (*jobInfoFieldCodec)(XDR *xdrs, struct jobInfoReply *reply, ZORHeader *hdr);
struct jobInfoReplyField {
    int id;
    jobInfoFieldCodec codec;
};
extern const struct jobInfoReplyField jobInfoReplyXdrFunc[JOBINFO_FIELD_ROWS];

int getJobInfoReplyColIndex(int id);
int askedUnsuptField(int numFields, const int *fields, int limit);
bool_t xdr_jobInfoQuery(XDR *xdrs, struct jobInfoQuery *query, ZORHeader *hdr);
int sizeofJobInfoQuery(const struct jobInfoQuery *query);
bool_t xdr_jobInfoQueryReply(XDR *xdrs, struct jobInfoQueryReply *qr, ZORHeader *hdr);

#endif
