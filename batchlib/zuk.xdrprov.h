// Codecs and size estimates of the provisioning add-on's four replies.
#ifndef ZUK_XDRPROV_H
#define ZUK_XDRPROV_H

#include "zuk.xdrelem.h"

// Parts each reply gained with a protocol version.
#define GK_TEMPLATE_NAMES2_VERSION 25
// Tested on decode only: below 26 ghdInt1 keeps the -1 set beforehand, while an encode writes it
// whatever the version.
#define GK_HOSTDATA_INT_VERSION 26
// Below 27 a decode leaves gmText7 NULL; an encode still writes it.
#define GK_PARAM_TEXT7_VERSION 27

// Pairs each codec with a size function of the same record; nested entries are run by the codec of
// the record that holds them, and the header is passed down because its version decides which late
// members are read.
bool_t xdr_gkActionInfoEnt(XDR *xdrs, struct gkActionInfoEnt *a, ZORHeader *hdr);
bool_t xdr_gkProvisionInfoEnt(XDR *xdrs, struct gkProvisionInfoEnt *p, ZORHeader *hdr);
bool_t xdr_gkProvisionReply(XDR *xdrs, struct gkProvisionReply *reply, ZORHeader *hdr);
bool_t xdr_gkParameterDataReply(XDR *xdrs, struct gkParameterDataReply *reply, ZORHeader *hdr);
bool_t xdr_gkHostInfoEnt(XDR *xdrs, struct gkHostInfoEnt *h, ZORHeader *hdr);
bool_t xdr_gkHostDataReply(XDR *xdrs, struct gkHostDataReply *reply, ZORHeader *hdr);
bool_t xdr_gkTemplateInfoEnt(XDR *xdrs, struct gkTemplateInfoEnt *t, ZORHeader *hdr);
bool_t xdr_gkTemplateDataReply(XDR *xdrs, struct gkTemplateDataReply *reply, ZORHeader *hdr);

int xdrsize_gkActionInfoEnt(const struct gkActionInfoEnt *a);
int xdrsize_gkProvisionInfoEnt(const struct gkProvisionInfoEnt *p);
int xdrsize_gkProvisionReply(const struct gkProvisionReply *reply);
int xdrsize_gkParameterDataReply(const struct gkParameterDataReply *reply);
int xdrsize_gkHostInfoEnt(const struct gkHostInfoEnt *h);
int xdrsize_gkHostDataReply(const struct gkHostDataReply *reply);
int xdrsize_gkTemplateInfoEnt(const struct gkTemplateInfoEnt *t);
int xdrsize_gkTemplateDataReply(const struct gkTemplateDataReply *reply);

#endif
