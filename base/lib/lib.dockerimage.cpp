// Container-image records: their descriptors for the XDR engine, thin
// codecs around it, the release routines, and the process-wide switch that
// says whether this process reports container images.
#include "lib.dockerimage.h"
#include "lib.vorn.h"

#include "lib.table.h"

#include <stddef.h>
#include <stdlib.h>

// Each record type has a table whose rows give a field's index, name, offset and codec, and the
// codecs pass that table to the engine instead of walking the fields themselves. The tables nest:
// the host and cluster records point to the image table, which points to the version table.
// Release follows the same nesting, with void-pointer adapters that let freeObjectArray call the
// typed routine on an element. The fetch at the end joins both halves: it decodes a reply into a
// zeroed record and releases that record when the call fails.
const structinfo _structinfo_DockerImgVer[] = {
    {0, "version", offsetof(DockerImgVer, version), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "bitMapLen", offsetof(DockerImgVer, bitMapLen), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "hostBitMap", offsetof(DockerImgVer, hostBitMap), 1, &xdr_prim_int, NULL},
    STRUCTINFO_END(DockerImgVer)};

// The fourth column is FIELDTYPE_ELEM for a single value; for an array it is the index of the row
// that holds the element count. Here versions carries 1, the index of versionNum, so moving a row
// means renumbering these references too.
const structinfo _structinfo_DockerImgInfo[] = {
    {0, "imageName", offsetof(DockerImgInfo, imageName), FIELDTYPE_ELEM, &xdr_prim_string, NULL},
    {1, "versionNum", offsetof(DockerImgInfo, versionNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {2, "versions", offsetof(DockerImgInfo, versions), 1, NULL, _structinfo_DockerImgVer},
    STRUCTINFO_END(DockerImgInfo)};

const structinfo _structinfo_hostDockerImgs[] = {
    {0, "imageNum", offsetof(hostDockerImgs, imageNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "images", offsetof(hostDockerImgs, images), 0, NULL, _structinfo_DockerImgInfo},
    STRUCTINFO_END(hostDockerImgs)};

// Two arrays with separate counts: hosts refers to row 0 (hostNum) and images to row 2 (imageNum).
const structinfo _structinfo_clsDockerImgs[] = {
    {0, "hostNum", offsetof(clsDockerImgs, hostNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {1, "hosts", offsetof(clsDockerImgs, hosts), 0, &xdr_prim_string, NULL},
    {2, "imageNum", offsetof(clsDockerImgs, imageNum), FIELDTYPE_ELEM, &xdr_prim_int, NULL},
    {3, "images", offsetof(clsDockerImgs, images), 2, NULL, _structinfo_DockerImgInfo},
    STRUCTINFO_END(clsDockerImgs)};

static int dockerImgXDRFlag = 0;

bool_t xdr_clsDockerImgs(XDR *xdrs, clsDockerImgs *imgs, ZORHeader *hdr)
{
    return xdr_complexNamed_("xdr_clsDockerImgs", xdrs, imgs, _structinfo_clsDockerImgs, hdr);
}

bool_t xdr_hostDockerImgs(XDR *xdrs, hostDockerImgs *imgs, ZORHeader *hdr)
{
    return xdr_complexNamed_("xdr_hostDockerImgs", xdrs, imgs, _structinfo_hostDockerImgs, hdr);
}

int xdrsize_clsDockerImgs(clsDockerImgs *imgs)
{
    // A NULL record counts as size 0 and never reaches the engine.
    return imgs != NULL ? xdrsize_complex(imgs, _structinfo_clsDockerImgs) : 0;
}

int xdrsize_hostDockerImgs(hostDockerImgs *imgs)
{
    return imgs != NULL ? xdrsize_complex(imgs, _structinfo_hostDockerImgs) : 0;
}

// Releases what the record points to, not the record itself. Pointers and length are reset, so a
// second call on the same record does nothing harmful.
void freeDockerImgVerFields(DockerImgVer *ver)
{
    if (ver == NULL)
        return;
    free(ver->version);
    ver->version = NULL;
    free(ver->hostBitMap);
    ver->hostBitMap = NULL;
    ver->bitMapLen = 0;
}

static void releaseVer(void *ver)
{
    freeDockerImgVerFields((DockerImgVer *)ver);
}

void freeDockerImgVer(DockerImgVer **ver)
{
    // A single record is released as an array of one, so contents and block go through the same
    // path as real arrays.
    if (ver != NULL)
        freeObjectArray(1, (void **)ver, sizeof(DockerImgVer), releaseVer);
}

void freeDockerImgInfoFields(DockerImgInfo *info)
{
    if (info == NULL)
        return;
    free(info->imageName);
    info->imageName = NULL;
    // The count must still be intact here, since it tells how many versions to release; it is
    // cleared only afterwards.
    freeObjectArray(info->versionNum, (void **)&info->versions, sizeof(DockerImgVer), releaseVer);
    info->versionNum = 0;
}

static void releaseImageInfo(void *info)
{
    freeDockerImgInfoFields((DockerImgInfo *)info);
}

void freeDockerImgInfo(DockerImgInfo **info)
{
    if (info != NULL)
        freeObjectArray(1, (void **)info, sizeof(DockerImgInfo), releaseImageInfo);
}

// The image array of either record; freeObjectArray leaves it NULL.
static void releaseImages(int *imageNum, DockerImgInfo **images)
{
    freeObjectArray(*imageNum, (void **)images, sizeof(DockerImgInfo), releaseImageInfo);
    *imageNum = 0;
}

void freeHostDockerImgsFields(hostDockerImgs *imgs)
{
    if (imgs != NULL)
        releaseImages(&imgs->imageNum, &imgs->images);
}

static void releaseHost(void *imgs)
{
    freeHostDockerImgsFields((hostDockerImgs *)imgs);
}

void freeHostDockerImgs(hostDockerImgs **imgs)
{
    if (imgs != NULL)
        freeObjectArray(1, (void **)imgs, sizeof(hostDockerImgs), releaseHost);
}

void freeClsDockerImgsFields(clsDockerImgs *imgs)
{
    if (imgs == NULL)
        return;
    // A count without an array is tolerated: with hosts NULL the loop does not run, whatever
    // hostNum says.
    for (int i = 0; imgs->hosts != NULL && i < imgs->hostNum; i++)
        free(imgs->hosts[i]);
    free(imgs->hosts);
    imgs->hosts = NULL;
    imgs->hostNum = 0;
    releaseImages(&imgs->imageNum, &imgs->images);
}

static void releaseCls(void *imgs)
{
    freeClsDockerImgsFields((clsDockerImgs *)imgs);
}

void freeClsDockerImgs(clsDockerImgs **imgs)
{
    if (imgs != NULL)
        freeObjectArray(1, (void **)imgs, sizeof(clsDockerImgs), releaseCls);
}

void zo_setDockerImgXDRFlag(int flag)
{
    // Only the lowest bit is kept: 3 stores 1, while 2 stores 0.
    dockerImgXDRFlag = flag & 1;
}

int zo_vornReportDockerImg(void)
{
    return dockerImgXDRFlag;
}

int isDockerEnv(hTab *tab)
{
    // The presence of the key decides; the entry's data is not looked at.
    return tab != NULL && h_getEnt_(tab, "docker") != NULL;
}

// Gives the typed codec the void-pointer signature that the call below takes for its reply.
static bool_t replyClsImgs(XDR *xdrs, void *record, ZORHeader *hdr)
{
    return xdr_clsDockerImgs(xdrs, (clsDockerImgs *)record, hdr);
}

// Returns a record the caller owns and releases with freeClsDockerImgs, or NULL when memory or the
// call fails.
clsDockerImgs *zo_getDockerImgs(const char *host)
{
    if (logclass & LC_TRACE)
        zo_syslog(LOG_DEBUG3, "%s: Entering this routine...", "zo_getDockerImgs");
    // Zeroed memory matters: after a failed call the release below must find NULL pointers and
    // zero counts in the fields that were not filled.
    clsDockerImgs *imgs = (clsDockerImgs *)calloc(1, sizeof(clsDockerImgs));
    if (imgs == NULL)
        return NULL;
    if (callVornVarXdrSize_(VORN_GET_DOCKERIMGS, NULL, NULL, NULL, imgs, replyClsImgs, host, 0, NULL) != 0) {
        freeClsDockerImgs(&imgs);
        return NULL;
    }
    return imgs;
}
