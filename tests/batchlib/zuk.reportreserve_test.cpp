// Reservation lines of a pending job: slots on hosts, reserved resources
// with their sums and hosts, and the older per-host memory form.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

// Writable arrays rather than literals, because the slot list holds plain char pointers and a
// string literal does not convert to one in C++.
char a[] = "a", b[] = "b";

// The constructor stores the address of the slots member in job.allocSlots, so a copied ReserveJob
// would still point into the original's array. Use it in place, as the tests do.
struct ReserveJob {
    jobInfoEnt job;
    char *slots[3] = {a, a, b};
    std::string date;
    ReserveJob()
    {
        // Has to come before the assignments below. It leaves the remaining pointers null and
        // counts zero, so a test prints only the parts it fills in.
        memset(&job, 0, sizeof(job));
        reportInUtc();
        unifiedUnit = 0;
        job.reserveTime = 1700000000;
        job.numExecHosts = 1;
        job.allocSlots = slots;
        job.numAllocSlots = 3;
        date = utcDate(1700000000);
    }
    std::string reserve() { return printed([&] { prtJobReserv(&job); }); }
};

}  // namespace

TEST(ReservationSection, SlotsOnHosts)
{
    // The body runs in a child process, so the parameters and unit it sets as globals do not reach
    // other tests.
    expectInChild([] {
        ReserveJob r;
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = strdup("1");
        // a, a, b condenses to <2*a> <1*b>. The slot part and the resource part each end in ";\n"
        // even when they have nothing to say, hence the second one here and the two bare ones for
        // zero slots below.
        EXPECT_EQ(r.reserve(), r.date + ": Reserved <3> job slots on host(s) <2*a> <1*b>;\n;\n");
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = NULL;
        r.job.numAllocSlots = 1;
        EXPECT_EQ(r.reserve(), r.date + ": Reserved <1> job slot on host <a>;\n;\n");
        zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = strdup("Y");
        // The task count is taken from numExecHosts, the slot count from numAllocSlots: 4 tasks on
        // 1 slot.
        r.job.numExecHosts = 4;
        gkInfo gk = {};
        gk.flag = 0x4000;
        r.job.gkinfo = &gk;
        EXPECT_EQ(r.reserve(), r.date + ": Reserved <1> job slot on host <a> for <4> tasks for host "
                                        "defragmentation;\n;\n");
        r.job.numAllocSlots = 0;
        EXPECT_EQ(r.reserve(), ";\n;\n");
    });
}

TEST(ReservationSection, ReservedResources)
{
    expectInChild([] {
        ReserveJob r;
        char mem[] = "mem", tmp[] = "tmp", lic[] = "lic", slots[] = "slots";
        // Values are indexed by condensed host, so the first belongs to a, which holds two slots,
        // and the second to b. A zero value leaves its host out and turns the wording to the
        // singular.
        float one[] = {100.0f, 0.0f}, two[] = {100.0f, 50.0f}, halves[] = {0.6f, 0.6f}, three[] = {3.0f};
        // The item named slots adds no line, and lic, whose last field is 1, prints its sum
        // without hosts.
        reserveItem items[] = {{slots, 1, three, 0}, {mem, 2, one, 0}, {lic, 1, three, 1}};
        r.job.reserveItems = items;
        r.job.numReserveItems = 3;
        std::string slotLine = r.date + ": Reserved <3> job slots on host(s) <a> <a> <b>;\n";
        EXPECT_EQ(r.reserve(), slotLine + r.date + ": Reserved <100> MB memory on host <100MB*a>;\n" + r.date +
                                   ": Reserved <3> lic;\n");
        items[1].values = two;
        r.job.numReserveItems = 2;
        EXPECT_EQ(r.reserve(), slotLine + r.date + ": Reserved <150> MB memory on host(s) <100MB*a> <50MB*b>;\n");
        // Only the unit label changes: 150, 100 and 50 are printed as they stand, not converted.
        unifiedUnit = 4;
        zukParams[ZP_ZOR_UNIT_FOR_LIMITS].paramValue = strdup("TB");
        EXPECT_EQ(r.reserve(), slotLine + r.date + ": Reserved <150> TB memory on host(s) <100TB*a> <50TB*b>;\n");
        unifiedUnit = 0;
        // Each 0.6 is cut to 0 before the sum, otherwise 1.2 would show as <1>. No host is named,
        // yet the wording stays plural.
        items[1] = {tmp, 2, halves, 0};
        EXPECT_EQ(r.reserve(), slotLine + r.date + ": Reserved <0> MB tmp on host(s);\n");
        float beyond[] = {1.0f, 2.0f, 3.0f};
        items[1] = {lic, 3, beyond, 0};
        EXPECT_EQ(r.reserve(), slotLine + r.date + ": Reserved <6> lic on host(s) <1*a> <2*b>;\n")
            << "a value beyond the condensed hosts has no host to name";
    });
}

TEST(ReservationSection, OlderMemoryForm)
{
    expectInChild([] {
        ReserveJob r;
        r.job.numAllocSlots = 2;
        // With no reserveItems the amounts come from here, one entry per host. The second entry is
        // 0 and names no host, but npids of 2 still gives "hosts".
        pidInfo amounts[] = {{100, 0, 0, 0}, {0, 0, 0, 0}};
        r.job.runRusage.pidInfo = amounts;
        r.job.runRusage.npids = 2;
        std::string slotLine = r.date + ": Reserved <2> job slots on host(s) <a> <a>;\n";
        EXPECT_EQ(r.reserve(), slotLine + r.date + ": Reserved <100> MB memory on hosts <100M*a>;\n");
        r.job.runRusage.npids = 1;
        EXPECT_EQ(r.reserve(), slotLine + r.date + ": Reserved <100> MB memory on host <100M*a>;\n");
    });
}

// The section goes out in one pass: it must print as its items would one
// by one wherever the wraps fall, the blank that opens a host item dropped
// at a wrap.
TEST(ReservationSection, WrapsAsItemsPrintedOneByOne)
{
    expectInChild([] {
        ReserveJob r;
        // The constructor asked for unwrapped lines; this test needs the wraps back.
        reportInUtc(0);
        char mem[] = "mem";
        float values[] = {100.0f, 50.0f};
        reserveItem item = {};
        item.rsrcName = mem;
        item.values = values;
        item.numValues = 2;
        r.job.reserveItems = &item;
        r.job.numReserveItems = 1;
        // Lengthening the host name moves the items after it, so the wraps fall at different
        // boundaries.
        for (size_t len = 1; len <= 90; len++) {
            std::string host(len, 'h');
            char *slots[] = {host.data(), host.data(), b};
            r.job.allocSlots = slots;
            // The repeated host is listed twice in the slot line but once in the memory line,
            // which goes by condensed hosts.
            const std::vector<std::string> items = {
                r.date + ": Reserved <3> job slots on host(s)", " <" + host + ">", " <" + host + ">", " <b>", ";\n",
                r.date + ": Reserved <150> MB memory on host(s)", " <100MB*" + host + ">", " <50MB*b>", ";\n"};
            ASSERT_TRUE(printsAsItems([&] { prtJobReserv(&r.job); }, items, 0)) << len;
        }
    });
}
