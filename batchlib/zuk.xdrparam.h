// The batch parameters record on the wire: the classic members one by one
// behind the version that added each, then, from version 19, the later
// members as one key/value list that a reader takes by key.
#ifndef ZUK_XDRPARAM_H
#define ZUK_XDRPARAM_H

#include "lib.xdr.h"
#include "zuk.h"

#define PARAM_KVP_VERSION 19        // the key/value block travels from here on
#define PARAM_KVP_ENTRIES 166
#define PARAM_NOT_GIVEN (-2147483647)

bool_t xdr_parameterInfo(XDR *xdrs, struct parameterInfo *param, PKVPs *list, ZORHeader *hdr);
bool_t xdr_postZOR701parameterInfo(XDR *xdrs, struct parameterInfo *param, PKVPs *list, ZORHeader *hdr);
int convertPost701paramsToPKVPs(struct parameterInfo *param, PKVPs *list);
void init_params(struct parameterInfo *param);

#endif
