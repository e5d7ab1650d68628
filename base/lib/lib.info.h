// Internal steps of the cluster, host and GPU queries of the
// load-information client.
#ifndef LIB_INFO_H
#define LIB_INFO_H

#include "zo.h"

int getname_(int code, char *buffer, int size);
struct clusterInfo *expandSCinfo(struct clusterInfoReply *reply);
int expandList_(char ***out, int mask, char **names);
int expandList1_(char ***out, int count, int *bitmap, char **names);
int copyAdmins_(struct clusterInfo *record, const struct shortCInfo *wire);
struct hostInfo *expandSHinfo(struct hostInfoReply *reply);
struct hostGpuInfo *expandHostGpuInfo(struct hostGpuInfoReply *reply);
void freeHostGpuAttrFields(struct gpuAttr *attr);
void freeHostGpuLoadFields(struct gpuLoad *load);

#endif
