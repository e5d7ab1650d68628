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

struct jobInfoQueryReply {
    struct jobInfoQuery *query;
    struct jobInfoReply *reply;
    // The reader's room for the reply's extended block; NULL: the block is
    // decoded and released as any other.
    struct extBlockRoom_ *extRoom;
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
