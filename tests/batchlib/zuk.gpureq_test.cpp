// GPU requirement texts: parsing with its errors and rendering.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

#include "zuk.h"

namespace {

std::string rendered(const gpuReqEnt &r)
{
    char *t = getGpuReqAsString(&r);
    std::string s = t ? t : "(null)";
    free(t);
    return s;
}

TEST(GpuReq, FullExampleRoundTrips)
{
    gpuReqEnt r;
    initGpuReq(&r);
    ASSERT_EQ(getGpuReqFromString("num=2/task:mode=exclusive_process:mps=yes,nocvd:j_exclusive=yes:"
                                  "gmodel=ModelX-16G:gmem=8G:nvlink=yes:gtile=2:aff=no:block=yes:gpack=no",
                                  &r),
              0);
    EXPECT_EQ(rendered(r), "num=2/task:mode=exclusive_process:mps=yes,nocvd:j_exclusive=yes:"
                           "gmodel=ModelX-16384.00:gmem=8192.00:nvlink=yes:gtile=2:aff=no:block=yes:gpack=no");
}

TEST(GpuReq, ParseCases)
{
    struct {
        const char *text;
        int rc;
        const char *shown;
    } cases[] = {
        {"", 0, "(null)"},
        {"\"\"", 0, "(null)"},
        {"num=0", 756, nullptr},
        {"num=x", 756, nullptr},
        {"num=x/task", 756, nullptr},
        {"num=2/Task", 755, nullptr},
        {"num=x/core", 755, nullptr},
        {"num=2 /task", 756, nullptr},
        {"mps=yes,shared,nocvd", 0, "mps=yes,shared,nocvd"},
        {"mps=default", 0, "mps=yes"},
        {"mps=no,shared", 758, nullptr},
        {"mps=,shared", 758, nullptr},
        {"mps=yes,", 758, nullptr},
        {"mps=yes,shared, nocvd", 758, nullptr},
        {"mps=no,nocvd", 0, "mps=no"},
        {"gmodel=X", 755, nullptr},
        {"num=3:gtile=2", 800, nullptr},
        {"num=4:gtile=2", 0, "num=4:gtile=2"},
        {"num=3:gtile='!'", 0, "num=3:gtile='!'"},
        {"num=1:gmem=0", 799, nullptr},
        {"num=1:gmem=8g", 799, nullptr},
        {"num=1:gmem=0G", 0, "num=1:gmem=0.00"},
        {"num=1:gmodel=-16G", 798, nullptr},
        {"num=1:gmodel=A-zz", 798, nullptr},
        {"num=1:nvlink=no", 801, nullptr},
        {"aff=yes", 0, "(null)"},
        {"aff=no", 0, "aff=no"},
        {"mode=bad", 757, nullptr},
        {"j_exclusive=maybe", 763, nullptr},
        {"block=x", 862, nullptr},
        {"gpack=x", 863, nullptr},
        {"aff=x", 814, nullptr},
        {"color=red", 755, nullptr},
        {"num", 755, nullptr},
        {"num=2::MODE=Shared", 0, "num=2:mode=shared"},
    };
    for (const auto &c : cases) {
        gpuReqEnt r;
        initGpuReq(&r);
        EXPECT_EQ(getGpuReqFromString(c.text, &r), c.rc) << c.text;
        if (c.rc == 0 && c.shown) {
            EXPECT_EQ(rendered(r), c.shown) << c.text;
        }
    }
    EXPECT_EQ(getGpuReqFromString(nullptr, nullptr), 35);
}

TEST(GpuReq, RenderingOfRecords)
{
    gpuReqEnt r;
    initGpuReq(&r);
    r.mps = 0x8;
    EXPECT_EQ(rendered(r), ",shared");
    initGpuReq(&r);
    r.num = 2;
    r.mode = 0;
    r.mps = 0;
    r.j_exclusive = 0;
    r.aff = 0;
    r.block = 0;
    r.gpack = 0;
    EXPECT_EQ(rendered(r), "num=2:mode=shared:mps=no:j_exclusive=no:aff=no:block=no:gpack=no");
    EXPECT_EQ(getGpuModeString(1), nullptr);
    EXPECT_EQ(getGpuModeString(4), nullptr);
    EXPECT_EQ(getGpuReqAsString(nullptr), nullptr);
}

} // namespace
