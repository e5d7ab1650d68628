/*
 * Checks the Docker image records by passing them through in-memory XDR streams and comparing what
 * comes back. The two templates carry the round trips: one sizes a buffer with the record's sizer
 * and encodes into it, the other decodes those bytes into a zeroed record. The tests then read the
 * decoded fields and hand the heap memory to the matching release routine. Null input, empty
 * records, a short buffer and an inconsistent bit map cover the edges, and the last test covers
 * the report switch and the Docker lookup in a hash table.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "lib.dockerimage.h"
#include "lib.table.h"
#include "test_support.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// The sizer fixes the buffer's capacity before the codec runs, so a sizer that counts too few
// bytes shows up as a failed encode. The codec's result goes out through ok, and the bytes are
// returned even when it is false.
template <typename T>
Bytes encodeWith(bool_t (*codec)(XDR *, T *, ZORHeader *), int (*sizer)(T *), T *rec, bool *ok)
{
    ZORHeader hdr = {};
    Bytes buf((size_t)sizer(rec), 0);
    XDR x;
    xdrmem_create(&x, (char *)buf.data(), (u_int)buf.size(), XDR_ENCODE);
    *ok = codec(&x, rec, &hdr);
    // The sizer's figure is only a capacity; the stream position is what was really written, so
    // decoding sees no padding left over.
    buf.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    return buf;
}

// Takes the bytes by value: the stream wants a writable pointer, and the caller's copy stays as it
// was. That copy is gone on return, yet the tests go on reading the record.
template <typename T>
bool decodeWith(bool_t (*codec)(XDR *, T *, ZORHeader *), Bytes buf, T *rec)
{
    ZORHeader hdr = {};
    XDR x;
    xdrmem_create(&x, (char *)buf.data(), (u_int)buf.size(), XDR_DECODE);
    bool ok = codec(&x, rec, &hdr);
    xdr_destroy(&x);
    return ok;
}

int metadataSize(const structinfo *si)
{
    int n = 0;
    structMetadata *table = nullptr;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(createMetadata(si, &n, &table), 0);
    int size = xdrsize_structMetadata(n, table);
    freeMetadata(n, &table);
    EXPECT_EQ(table, nullptr);
    return size;
}

TEST(DockerImages, MetadataSizes)
{
    EXPECT_EQ(metadataSize(_structinfo_clsDockerImgs), 164);
    EXPECT_EQ(metadataSize(_structinfo_hostDockerImgs), 132);
    EXPECT_EQ(metadataSize(_structinfo_DockerImgVer), 56);
}

TEST(DockerImages, ClusterViewRoundTrip)
{
    // The length beside each map counts ints, not bits: bm1 has length 2 and holds the words 0x3
    // and 0x1.
    int bm1[2] = {0x3, 0x1}, bm2[1] = {0x2};
    DockerImgVer v1[2] = {{(char *)"20.04", 2, bm1}, {(char *)"22.04", 1, bm2}};
    // A null version and a null map have to come back as null pointers, not as an empty string or
    // an empty array.
    DockerImgVer v2[1] = {{nullptr, 0, nullptr}};
    DockerImgInfo imgs[2] = {{(char *)"ubuntu", 2, v1}, {(char *)"busybox", 1, v2}};
    char *hosts[3] = {(char *)"hostA", (char *)"hostB", (char *)"hostC"};
    clsDockerImgs cls = {3, hosts, 2, imgs};
    bool ok = false;
    Bytes b = encodeWith(xdr_clsDockerImgs, xdrsize_clsDockerImgs, &cls, &ok);
    ASSERT_TRUE(ok);

    // On the heap because freeClsDockerImgs releases the record itself as well as its fields; a
    // record on the stack, like back below, takes the field-wise routine.
    clsDockerImgs *out = (clsDockerImgs *)calloc(1, sizeof(clsDockerImgs));
    ASSERT_TRUE(decodeWith(xdr_clsDockerImgs, b, out));
    ASSERT_EQ(out->hostNum, 3);
    EXPECT_STREQ(out->hosts[2], "hostC");
    ASSERT_EQ(out->imageNum, 2);
    EXPECT_STREQ(out->images[0].imageName, "ubuntu");
    ASSERT_EQ(out->images[0].versionNum, 2);
    EXPECT_STREQ(out->images[0].versions[1].version, "22.04");
    EXPECT_EQ(out->images[0].versions[0].hostBitMap[1], 0x1);
    EXPECT_EQ(out->images[1].versions[0].version, nullptr);
    EXPECT_EQ(out->images[1].versions[0].hostBitMap, nullptr);
    // Decoded records are released by the record's own routine.
    freeClsDockerImgs(&out);
    EXPECT_EQ(out, nullptr);

    // One host's images, through the same engine and released field-wise.
    hostDockerImgs host = {2, imgs};
    b = encodeWith(xdr_hostDockerImgs, xdrsize_hostDockerImgs, &host, &ok);
    ASSERT_TRUE(ok);
    hostDockerImgs back = {};
    ASSERT_TRUE(decodeWith(xdr_hostDockerImgs, b, &back));
    EXPECT_STREQ(back.images[1].imageName, "busybox");
    freeHostDockerImgsFields(&back);
    EXPECT_EQ(back.imageNum, 0);
    EXPECT_EQ(back.images, nullptr);
}

TEST(DockerImages, EmptyClusterAndCodecFailures)
{
    clsDockerImgs none = {};
    bool ok = false;
    Bytes b = encodeWith(xdr_clsDockerImgs, xdrsize_clsDockerImgs, &none, &ok);
    ASSERT_TRUE(ok);
    clsDockerImgs out = {};
    ASSERT_TRUE(decodeWith(xdr_clsDockerImgs, b, &out));
    EXPECT_EQ(out.hostNum, 0);
    EXPECT_EQ(out.hosts, nullptr);
    EXPECT_EQ(out.imageNum, 0);
    EXPECT_EQ(out.images, nullptr);

    EXPECT_EQ(xdrsize_clsDockerImgs(nullptr), 0);
    EXPECT_EQ(xdrsize_hostDockerImgs(nullptr), 0);
    XDR x;
    char raw[8];
    xdrmem_create(&x, raw, sizeof(raw), XDR_ENCODE);
    EXPECT_FALSE(xdr_clsDockerImgs(&x, &none, nullptr));
    // Too small a buffer: one error line naming the codec and direction.
    ZORHeader hdr = {};
    // Starts after the null-header call, so that call's output cannot satisfy the search below.
    testsupport::LogCapture capture;
    EXPECT_FALSE(xdr_clsDockerImgs(&x, &none, &hdr));
    std::string log = capture.text();
    EXPECT_NE(log.find("xdr_clsDockerImgs: xdr_complex(XDR_ENCODE) failed"), std::string::npos) << log;
    xdr_destroy(&x);

    // A version whose bit map is set with no length cannot be sent.
    int word = 1;
    DockerImgVer v = {(char *)"1", 0, &word};
    DockerImgInfo img = {(char *)"i", 1, &v};
    hostDockerImgs host = {1, &img};
    // ok is still true from the first encode, so a false here comes from this call.
    encodeWith(xdr_hostDockerImgs, xdrsize_hostDockerImgs, &host, &ok);
    EXPECT_FALSE(ok);
}

TEST(DockerImages, ReleaseRoutines)
{
    freeDockerImgVerFields(nullptr);
    freeDockerImgInfoFields(nullptr);
    freeHostDockerImgsFields(nullptr);
    freeClsDockerImgsFields(nullptr);

    DockerImgVer *ver = (DockerImgVer *)calloc(1, sizeof(DockerImgVer));
    ver->version = strdup("1");
    ver->bitMapLen = 1;
    ver->hostBitMap = (int *)calloc(1, sizeof(int));
    freeDockerImgVer(&ver);
    EXPECT_EQ(ver, nullptr);

    DockerImgInfo *info = (DockerImgInfo *)calloc(1, sizeof(DockerImgInfo));
    info->imageName = strdup("img");
    info->versionNum = 2;
    info->versions = (DockerImgVer *)calloc(2, sizeof(DockerImgVer));
    // Entry 0 stays zeroed, so the release has to pass over null members to reach the string in
    // entry 1.
    info->versions[1].version = strdup("2");
    freeDockerImgInfo(&info);
    EXPECT_EQ(info, nullptr);

    hostDockerImgs *host = (hostDockerImgs *)calloc(1, sizeof(hostDockerImgs));
    host->imageNum = 1;
    host->images = (DockerImgInfo *)calloc(1, sizeof(DockerImgInfo));
    host->images[0].imageName = strdup("x");
    freeHostDockerImgs(&host);
    EXPECT_EQ(host, nullptr);
}

TEST(DockerImages, ReportSwitchAndDockerEnvironment)
{
    // The stored value equals the lowest bit of the one set: 3 gives 1 and 2 gives 0. The last row
    // leaves the switch at 0.
    struct Case { int set, stored; } cases[] = {{1, 1}, {2, 0}, {3, 1}, {0, 0}};
    for (const Case &c : cases) {
        zo_setDockerImgXDRFlag(c.set);
        EXPECT_EQ(zo_vornReportDockerImg(), c.stored) << c.set;
    }

    EXPECT_EQ(isDockerEnv(nullptr), 0);
    hTab tab;
    h_initTab_(&tab, 0);
    h_addEnt_(&tab, "singularity", nullptr);
    EXPECT_EQ(isDockerEnv(&tab), 0);
    h_addEnt_(&tab, "docker", nullptr);
    EXPECT_EQ(isDockerEnv(&tab), 1);
    h_freeTab_(&tab, HTAB_KEEP_DATA);
}

} // namespace
