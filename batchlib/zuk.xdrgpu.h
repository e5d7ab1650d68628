// GPU codecs of the batch protocol: a job's GPU allocation and a host's GPU
// data by hand-written codecs, and the same job records as descriptor tables
// for the extended job block.
#ifndef ZUK_XDRGPU_H
#define ZUK_XDRGPU_H

#include "zuk.xdrelem.h"

extern const structinfo __structinfo_gpuJobData[];
extern const structinfo __structinfo_gpuJobHostData[];
extern const structinfo __structinfo_gpuTaskData[];
extern const structinfo __structinfo_gDataArrayPtrXdrComplex[];
extern const structinfo __structinfo_gpuData[];
extern const structinfo __structinfo_gpuBasicData[];
extern const structinfo __structinfo_gpuExtData[];

bool_t xdr_gpuAlloc(XDR *xdrs, struct gpuJobData *job, ZORHeader *hdr);
bool_t xdr_gpuHostData(XDR *xdrs, struct gpuHostData *host, ZORHeader *hdr);
bool_t xdr_gpuData(XDR *xdrs, struct gpuData *gd, ZORHeader *hdr);
bool_t xdr_gpuBasicData(XDR *xdrs, struct gpuBasicData *bd, ZORHeader *hdr);
bool_t xdr_gpuExtData(XDR *xdrs, struct gpuExtData *ed, ZORHeader *hdr);
bool_t xdr_nvlink(XDR *xdrs, struct nvlinkBits *nv, ZORHeader *hdr);

int xdrsize_gpuHostData(const struct gpuHostData *host);
int xdrsize_gpuData(const struct gpuData *gd);
int xdrsize_gpuBasicData(const struct gpuBasicData *bd);
int xdrsize_gpuExtData(const struct gpuExtData *ed);
int xdrsize_nvlink(const struct nvlinkBits *nv);
int xdrsize_kvs(const struct keyVal *kvs, int count);

#endif
