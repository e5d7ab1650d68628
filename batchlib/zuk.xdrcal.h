// Calendar, external event and NQS status messages: the daemon and the
// commands that use them share these wire forms; the values are theirs.
#ifndef ZUK_XDRCAL_H
#define ZUK_XDRCAL_H

#include <stdint.h>
#include <time.h>

#include "lib.xdr.h"
#include "zuk.h"

#define CALENDAR_REQ_EXT_VERSION 5
#define EVENT_INDEX_VERSION 8
#define NQS_QUEUE_MAX 256
#define NQS_USER_MAX 60
#define NQS_HOST_MAX 256
#define NQS_TEXT_MAX 512

struct calendarReq {
    int reqInt1, reqInt2;
    char *reqText1;
    int numNames;
    char **names;
    char *reqText2, *reqText3;
    int reqInt3, reqInt4;
};

struct calendarInfoEnt {
    char *calText1, *calText2, *calText3, *calText4;
    int calInt1, calInt2, calInt3, calInt4;
    time_t calTime1, calTime2;
};

struct calendarInfoReply {
    int leadInt;
    int numEntries;
    struct calendarInfoEnt *entries;
};

struct calendarOccsReply {
    int numOccs;
    int *occs;
};

struct calendarOpReply {
    char *text;
};

struct eventReq {
    int reqInt;
    char *reqText;
    int numNames;
    char **names;
};

struct eventInfoEnt {
    char *evText1;
    int evInt1;
    int evInt2;   // does not travel
    int evInt3;
    char *evText2, *evText3;
    int evInt4;
    time_t evTime1;
    int64_t jobId;
    time_t evTime2;
};

struct eventInfoReply {
    int leadInt;
    int numEntries;
    struct eventInfoEnt *entries;
};

struct nqsStatusReq {
    int nqsInt1, nqsInt2, nqsInt3;
    char *nqsQueue;
    int nqsInt4;
    char *fromUserName;
    char *fromHostName;
};

// The decoder writes into buffers the caller has placed here, each of its
// bound plus one byte.
struct nqsStatusReply {
    char *text1;   // NQS_QUEUE_MAX
    char *text2;   // NQS_USER_MAX
    time_t when;
    char *text3, *text4;   // NQS_TEXT_MAX
    char *text5;           // NQS_USER_MAX
    int value;
    char *text6, *text7;   // NQS_TEXT_MAX
};

bool_t xdr_calendarReq(XDR *xdrs, struct calendarReq *req, ZORHeader *hdr);
bool_t xdr_calendarInfoEnt(XDR *xdrs, struct calendarInfoEnt *ent, ZORHeader *hdr);
bool_t xdr_calendarInfoReply(XDR *xdrs, struct calendarInfoReply *reply, ZORHeader *hdr);
bool_t xdr_calendarOccsReply(XDR *xdrs, struct calendarOccsReply *reply, ZORHeader *hdr);
bool_t xdr_calendarOpReply(XDR *xdrs, struct calendarOpReply *reply, ZORHeader *hdr);
bool_t xdr_eventReq(XDR *xdrs, struct eventReq *req, ZORHeader *hdr);
bool_t xdr_eventInfoEnt(XDR *xdrs, struct eventInfoEnt *ent, ZORHeader *hdr);
bool_t xdr_eventInfoReply(XDR *xdrs, struct eventInfoReply *reply, ZORHeader *hdr);
bool_t xdr_nqsStatusReq(XDR *xdrs, struct nqsStatusReq *req, ZORHeader *hdr);
bool_t xdr_nqsStatusReply(XDR *xdrs, struct nqsStatusReply *reply, ZORHeader *hdr);

#endif
