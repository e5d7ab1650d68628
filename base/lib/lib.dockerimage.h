// Descriptors and codecs of the container-image records, which travel in
// the engine's self-described form.
#ifndef LIB_DOCKERIMAGE_H
#define LIB_DOCKERIMAGE_H

#include "lib.xdrcomplex.h"

extern const structinfo _structinfo_DockerImgVer[];
extern const structinfo _structinfo_DockerImgInfo[];
extern const structinfo _structinfo_hostDockerImgs[];
extern const structinfo _structinfo_clsDockerImgs[];

bool_t xdr_clsDockerImgs(XDR *xdrs, clsDockerImgs *imgs, ZORHeader *hdr);
bool_t xdr_hostDockerImgs(XDR *xdrs, hostDockerImgs *imgs, ZORHeader *hdr);
int xdrsize_clsDockerImgs(clsDockerImgs *imgs);
int xdrsize_hostDockerImgs(hostDockerImgs *imgs);

#endif
