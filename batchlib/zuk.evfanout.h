// The fan-out of a parallel job's tasks: its XDR codecs behind one version
// gate, their size estimates and releases, and the text form of the
// JOB_FANOUT_INFO line, which one set of field routines writes or reads as
// the process-wide direction fileHandleType says.
#ifndef ZUK_EVFANOUT_H
#define ZUK_EVFANOUT_H

#include "zuk.h"
#include "lib.xdr.h"

#include <stdio.h>

// The codec descriptor of xdr_generic: a decoder of a peer older than
// minVersion reads nothing and zeroes the record.
struct xdrGenericHelper {
    int minVersion;
    int recordSize;
    void (*freeFn)(void *record);
    zoXdrFunc xdrFn;
};
extern struct xdrGenericHelper helper911;

bool_t xdr_generic(XDR *xdrs, void *record, ZORHeader *hdr, struct xdrGenericHelper *helper);
bool_t xdr_jobId(XDR *xdrs, int64_t *jobId);
bool_t xdr_fanoutInfoReq(XDR *xdrs, struct fanoutInfoReq *req, ZORHeader *hdr);
bool_t xdr_fanoutInfo(XDR *xdrs, struct fanoutInfo *info, ZORHeader *hdr);
bool_t xdr_taskAffSpec(XDR *xdrs, struct taskAffSpec *spec, ZORHeader *hdr);

int xdrsize_fanoutInfoReq(const struct fanoutInfoReq *req);
int xdrsize_fanoutInfo(const struct fanoutInfo *info);
int xdrsize_fanoutHostSpec(const struct fanoutHostSpec *host);
int xdrsize_taskAffSpec(const struct taskAffSpec *spec);

void freeTaskAffSpec(int count, struct taskAffSpec *specs);
void _freeTaskAffSpec(struct taskAffSpec *spec);
void freeUpTaskAffSpec(int *count, struct taskAffSpec **specs);
void freeUpKeyVal(int *count, struct keyVal **kvs);
void freeFanoutHostSpec(int count, struct fanoutHostSpec *hosts);
void freeUpFanoutHostSpec(int *count, struct fanoutHostSpec **hosts);
void freeFanoutInfo(struct fanoutInfo *info);
void freeFanoutInfoEntry(struct jobFanoutInfoLog *rec);

// Zeroed memory that never comes back NULL: when memory runs out the
// process logs the caller and ends with status -1.


// The text form: 1 writes the record to the FILE * stream, 0 reads it from
// the line text (char *) after the header. 0, or -1 with one log line.
extern int fileHandleType;
int handleFanoutFileStream(void *stream, struct jobFanoutInfoLog *rec);

int _readJobFanoutInfoLog(char *line, struct jobFanoutInfoLog *rec);
int _writeJobFanoutInfoLog(FILE *fp, struct jobFanoutInfoLog *rec);
int _writeJobFanoutInfoLog(struct evOut_ *out, struct jobFanoutInfoLog *rec);

#endif
