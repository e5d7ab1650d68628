// The values of the memory, limit, host, slot, GPU and usage columns, each
// made from a job record built here; the per-host usage's JSON form is read
// back with Python's json.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "tarvo.flexiblevalues.h"
#include "test_support.h"

namespace {

// The callbacks tested here share this shape, so tables and loops can hold them and call them
// alike. For the joined host lists the int is the length of the whole text even when the buffer
// cuts it, as with snprintf; getValue_askHosts and getValue_pids answer a larger figure when they
// do not fill the buffer.
typedef int (*valueFn)(const struct jobInfoEnt *, char *, int);

std::string valueOf(valueFn fn, const struct jobInfoEnt &job)
{
    // Filling with '#' instead of zeros makes the terminator the callback's own work: an empty
    // value passes only if the callback wrote a zero byte at the start.
    std::vector<char> buf(4096, '#');
    int n = fn(&job, buf.data(), (int)buf.size());
    // A negative answer is recorded as a failure, but the test goes on and still compares the
    // text.
    EXPECT_GE(n, 0);
    return buf.data();
}

// Every case runs in a child: the callbacks read process-wide switches.
void inChild(const std::function<void()> &fn)
{
    testsupport::expectInChild([&] {
        // Both switches start at 0, so a case that expects "Kbytes" or "15 second(s)" does not
        // depend on what they held before. A case may change them midway, and must set them back
        // itself if its later checks need the plain forms.
        unifiedUnit = 0;
        time_format_change = 0;
        fn();
    });
}

TEST(FlexibleUsage, MemoryInUseAndPeaks)
{
    inChild([] {
        struct jobInfoEnt job = {};
        job.status = 4;
        // 1536 KB is 1.5 MB. Memory in use drops the fraction and shows 1, while the peak rounds
        // to the nearer megabyte and shows 2, so the same figure gives different texts in the two
        // columns.
        job.runRusage.mem = 1536;
        job.runRusage.swap = 1024;
        job.maxMem = 1536;
        EXPECT_EQ(valueOf(getValue_mem, job), "1 Mbytes");
        EXPECT_EQ(valueOf(getValue_memMax, job), "2 Mbytes");
        EXPECT_EQ(valueOf(getValue_swap, job), "1024 Kbytes");
        // The unit changes only above 1024: the swap figure of exactly 1024 stays in Kbytes, while
        // 1025 becomes "1 Mbytes".
        job.runRusage.mem = 1025;
        EXPECT_EQ(valueOf(getValue_mem, job), "1 Mbytes");
        // The average was never set, and a figure of 0 gives the empty value.
        EXPECT_EQ(valueOf(getValue_memAvg, job), "");

        // A finished job: no memory in use; its peak needs some CPU time.
        job.status = 64;
        EXPECT_EQ(valueOf(getValue_mem, job), "");
        EXPECT_EQ(valueOf(getValue_memMax, job), "");
        job.cpuTime = 5;
        EXPECT_EQ(valueOf(getValue_memMax, job), "2 Mbytes");

        // With this unit setting the stored figures count as megabytes, not kilobytes, so 2048
        // becomes 2 Gbytes.
        unifiedUnit = 2;
        job.status = 4;
        job.runRusage.mem = 2048;
        EXPECT_EQ(valueOf(getValue_mem, job), "2 Gbytes");
    });
}

// Peaks round to the nearer megabyte up to the largest figure a reply can
// carry; a size never shows negative, and a figure below 1 is not shown.
TEST(FlexibleUsage, MemoryPeaksRoundWithoutOverflow)
{
    inChild([] {
        // Rounding by adding 512 before dividing by 1024 would overflow from top - 511 upwards.
        // top - 512 lies just under half a megabyte past 2^53 - 1 and rounds down to
        // 9007199254740991; top - 511 lies exactly on the half and rounds up to 2^53,
        // 9007199254740992.
        const int64_t top = INT64_MAX;
        const struct {
            int64_t kb;
            const char *shown;
        } cases[] = {{1535, "1 Mbytes"},
                     {1536, "2 Mbytes"},
                     {top - 512, "9007199254740991 Mbytes"},
                     {top - 511, "9007199254740992 Mbytes"},
                     {top, "9007199254740992 Mbytes"},
                     {0, ""},
                     {-1, ""},
                     {INT64_MIN, ""}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.kb);
            struct jobInfoEnt job = {};
            // A running job shows its peak without any CPU time; a finished one would need cpuTime
            // set as well, and every row would come out empty.
            job.status = 4;
            job.maxMem = job.avgMem = c.kb;
            EXPECT_EQ(valueOf(getValue_memMax, job), c.shown);
            EXPECT_EQ(valueOf(getValue_memAvg, job), c.shown);
        }
    });
}

TEST(FlexibleUsage, Limits)
{
    inChild([] {
        struct jobInfoEnt job = {};
        // A limit of -1 means none is set. The zeroed record would not do, because 0 is a real
        // limit for some columns: the core limit below shows "0 K" for it.
        for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
            job.submit.rLimits[i] = -1;
            job.submit.rLimits64[i] = -1;
        }
        // The 64-bit slot counts here because the 32-bit slot of the same index is still -1. The
        // figure is in kilobytes: 8388608 / 1048576 = 8, hence "8 G" once units are scaled.
        job.submit.rLimits64[5] = 8388608;
        // The "!" after a memory limit comes from this pair in the job's key list. It needs the
        // value "Y" exactly: a lower-case "y" gives no mark, and neither does a list whose count
        // is 0. The record points at this variable, so changing hard.val below changes what the
        // callback reads.
        struct keyVal hard = {(char *)"HARD_RLIMITS_RSS", (char *)"Y"};
        job.ext.sigExt.numkvs = 1;
        job.ext.sigExt.kvs = &hard;
        EXPECT_EQ(valueOf(getValue_memLmt, job), "8388608 K!");
        unifiedUnit = 1;
        EXPECT_EQ(valueOf(getValue_memLmt, job), "8 G!");
        job.ext.sigExt.numkvs = 0;
        EXPECT_EQ(valueOf(getValue_memLmt, job), "8 G");
        hard.val = (char *)"y";
        job.ext.sigExt.numkvs = 1;
        EXPECT_EQ(valueOf(getValue_memLmt, job), "8 G");

        unifiedUnit = 2;
        // Both slots are set now and the 32-bit one wins: the text is "512 M", although the 64-bit
        // slot still holds 8388608. Under this unit setting the figures are megabytes, so 1536 in
        // the swap slot gives 1536 / 1024 = 1.5 G.
        job.submit.rLimits[5] = 512;
        EXPECT_EQ(valueOf(getValue_memLmt, job), "512 M");
        job.submit.rLimits[8] = 1536;
        EXPECT_EQ(valueOf(getValue_swapLmt, job), "1.5 G");
        unifiedUnit = 0;
        // Zero counts as a set limit here: it shows as "0 K" and does not fall back to the 64-bit
        // slot.
        job.submit.rLimits[5] = 0;
        EXPECT_EQ(valueOf(getValue_memLmt, job), "0 K");
        // Zero is a usable core limit, not a usable file size limit.
        job.submit.rLimits[1] = 0;
        job.submit.rLimits64[1] = 0;
        EXPECT_EQ(valueOf(getValue_lmtFile, job), "");
        job.submit.rLimits[4] = 0;
        EXPECT_EQ(valueOf(getValue_lmtCore, job), "0 K");
        job.submit.rLimits64[3] = 4096;
        EXPECT_EQ(valueOf(getValue_lmtStack, job), "4096 K");
        EXPECT_EQ(valueOf(getValue_lmtProcess, job), "");
        job.submit.rLimits[10] = 12;
        EXPECT_EQ(valueOf(getValue_lmtProcess, job), "12");

        // The run limit is kept in seconds and shown in minutes with one decimal, 3600 / 60 =
        // 60.0, or as hours, minutes and seconds when time_format_change is on.
        job.submit.rLimits[9] = 3600;
        EXPECT_EQ(valueOf(getValue_lmtRunTime, job), "60.0");
        time_format_change = 1;
        EXPECT_EQ(valueOf(getValue_lmtRunTime, job), "01:00:00");
        time_format_change = 0;
        job.submit.hostSpec = (char *)"hostA";
        job.submit.submitExt = NULL;
        // With a host specification in the record and the value "N" under key 1021, the limit is
        // followed by a slash and that host's name. The pair list is built on the heap, so it is
        // released once the check is done.
        add_pair2submit_ext(&job.submit.submitExt, 1021, "N");
        EXPECT_EQ(valueOf(getValue_lmtRunTime, job), "60.0/hostA");
        freeSubmitExt(&job.submit.submitExt);
    });
}

// Run limits beyond a float's 24-bit mantissa keep their last seconds.
TEST(FlexibleUsage, RunLimitsKeepEverySecond)
{
    inChild([] {
        // 16777217 is 2^24 + 1, the first whole number a float cannot hold. It is 4660 hours and
        // 1217 seconds, so the clock form ends in 20:17; passing through a float would lose a
        // second and end in 20:16. The largest int is 596523 hours and 847 seconds, ending in
        // 14:07. The clock column shows such a loss, while minutes with one decimal can hide it.
        const struct {
            int limit;
            const char *minutes, *hms;
        } cases[] = {{3600, "60.0", "01:00:00"},
                     {16777217, "279620.3", "4660:20:17"},
                     {2147483647, "35791394.1", "596523:14:07"}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.limit);
            struct jobInfoEnt job = {};
            job.submit.rLimits[9] = c.limit;
            time_format_change = 0;
            EXPECT_EQ(valueOf(getValue_lmtRunTime, job), c.minutes);
            time_format_change = 1;
            EXPECT_EQ(valueOf(getValue_lmtRunTime, job), c.hms);
        }
    });
}

TEST(FlexibleUsage, HostsAndSlots)
{
    inChild([] {
        struct jobInfoEnt job = {};
        // One entry stands for one slot, so a host appears as often as it has slots: six slots on
        // two hosts, four of them on hA.
        char *hosts[] = {(char *)"hA", (char *)"hA", (char *)"hA", (char *)"hA", (char *)"hB", (char *)"hB"};
        job.status = 4;
        job.execHosts = hosts;
        job.numExecHosts = 6;
        const valueFn row[] = {getValue_hostExec, getValue_hostFirst, getValue_hostNExec, getValue_slots};
        // Joins the four columns with commas so that one comparison covers them all. It captures
        // the job by reference and therefore sees each later change to it; four empty values give
        // ",,,".
        auto line = [&] {
            std::string s;
            for (valueFn fn : row)
                s += (fn == row[0] ? "" : ",") + valueOf(fn, job);
            return s;
        };
        EXPECT_EQ(line(), "hA:hA:hA:hA:hB:hB,hA,2,6");
        // The short form puts a count before each host, 4*hA:2*hB. Only the list changes: the
        // first host, the host count and the slot count stay as they were.
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = (char *)"1";
        EXPECT_EQ(line(), "4*hA:2*hB,hA,2,6");
        // A host with a single slot is written without a count, "hA" and not "1*hA".
        job.numExecHosts = 1;
        EXPECT_EQ(line(), "hA,hA,1,1");
        job.numExecHosts = 6;
        // A pending job shows none of these columns, even though its record still holds a host
        // list.
        job.status = 1;
        EXPECT_EQ(line(), ",,,");
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = NULL;

        // On the forwarding-broker cluster names lose their cluster unless
        // -cname asks for it; the record keeps its names.
        char *remote[] = {(char *)"hostA@clusterB"};
        job.status = 4;
        job.execHosts = remote;
        job.numExecHosts = 1;
        job.fromHost = (char *)"sub@clusterB";
        isServYaskelm = 1;
        bShowClusterName = 0;
        EXPECT_EQ(valueOf(getValue_hostExec, job), "hostA");
        EXPECT_EQ(valueOf(getValue_hostFrom, job), "sub");
        // The callbacks must cut the cluster from a copy. If they shortened the name in the
        // record, the check with bShowClusterName on would have no cluster left to show.
        EXPECT_STREQ(remote[0], "hostA@clusterB");
        bShowClusterName = 1;
        EXPECT_EQ(valueOf(getValue_hostFirst, job), "hostA@clusterB");

        char *asked[] = {(char *)"a", (char *)"bb", (char *)"ccc"};
        job.submit.askedHosts = asked;
        job.submit.numAskedHosts = 3;
        EXPECT_EQ(valueOf(getValue_askHosts, job), "a bb ccc");
        // The two allocated-slot columns treat an empty allocation differently: the count shows
        // "0", the list shows nothing.
        EXPECT_EQ(valueOf(getValue_nallocSlot, job), "0");
        EXPECT_EQ(valueOf(getValue_allocSlot, job), "");
        job.allocSlots = hosts;
        // The count bounds the list, not the array: only the first two of the six names are
        // joined.
        job.numAllocSlots = 2;
        EXPECT_EQ(valueOf(getValue_allocSlot, job), "hA:hA");
        job.submit.hostFile = (char *)"/tmp/hf";
        EXPECT_EQ(valueOf(getValue_fileHost, job), "");
        // The host file is shown only when this option bit is set; a path in the record is not
        // enough.
        job.submit.options4 = 0x10000;
        EXPECT_EQ(valueOf(getValue_fileHost, job), "/tmp/hf");
        EXPECT_EQ(valueOf(getValue_nreqSlot, job), "");
        job.ext.numReqSlot = 4;
        EXPECT_EQ(valueOf(getValue_nreqSlot, job), "4");
    });
}

// The requested hosts: a list that needs the whole buffer or more asks for
// its size plus one and leaves the buffer as it was.
TEST(FlexibleUsage, AskedHostsAskForTheirWholeSize)
{
    inChild([] {
        std::vector<std::string> many;
        // Each name is "host" and five digits, 9 characters. 600 names and 599 spaces make 600 * 9
        // + 599 = 5999 characters, or 6000 bytes with the terminator, which is more than a
        // 4096-byte buffer holds.
        for (int i = 0; i < 600; i++)
            many.push_back("host" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i));
        std::string manyText;
        for (const std::string &name : many)
            manyText += (manyText.empty() ? "" : " ") + name;
        const std::vector<std::string> three = {"a", "bb", "ccc"};
        // "a bb ccc" has 8 characters and needs 9 bytes with its terminator. A buffer of exactly 9
        // is still refused with the answer 10; one of 10 is filled and answers the length, 8. In
        // the same way the long list is refused at 6000 with 6001 and accepted at 6001 with 5999.
        const struct {
            const std::vector<std::string> *hosts;
            int size, answer;
            std::string shown;   // "" for a buffer left untouched
        } cases[] = {{&three, 4096, 8, "a bb ccc"}, {&three, 10, 8, "a bb ccc"}, {&three, 9, 10, ""},
                     {&three, 8, 10, ""},           {&three, 1, 10, ""},         {&many, 4096, 6001, ""},
                     {&many, 6000, 6001, ""},       {&many, 6001, 5999, manyText}};
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.hosts->size()) + " in " + std::to_string(c.size));
            // The pointers lead into the strings of many and three, so those lists must outlive
            // the calls and stay unchanged.
            std::vector<char *> names;
            for (const std::string &name : *c.hosts)
                names.push_back((char *)name.c_str());
            struct jobInfoEnt job = {};
            job.submit.askedHosts = names.data();
            job.submit.numAskedHosts = (int)names.size();
            std::vector<char> buf((size_t)c.size, '#');
            EXPECT_EQ(getValue_askHosts(&job, buf.data(), c.size), c.answer);
            // A refused buffer must not even get a terminator, so each byte is checked instead of
            // comparing it as a string.
            if (c.shown.empty())
                EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](char b) { return b == '#'; }));
            else
                EXPECT_EQ(std::string(buf.data()), c.shown);
        }
    });
}

// The exec and allocated host lists are joined in place: each must be the
// report's wide host list, cut as snprintf cuts it.
TEST(FlexibleUsage, HostListsAreTheReportsWideLists)
{
    inChild([] {
        std::string longName(700, 'h');
        // Empty names still take part in the join, and a host that returns after another one tests
        // repeats that are not adjacent. Eight names of 700 characters with 7 separators make 5607
        // characters, which are cut at 4096 and fit in 8192.
        std::vector<std::vector<std::string>> lists = {
            {"hA"}, {""}, {"", ""}, {"hA", "", "hB"}, {"", "hB"}, {"hA", "hB", "hA"}, std::vector<std::string>(8, longName)};
        for (const auto &list : lists) {
            std::vector<char *> names;
            for (const std::string &name : list)
                names.push_back((char *)name.c_str());
            struct jobInfoEnt job = {};
            job.status = 4;
            job.execHosts = job.allocSlots = names.data();
            job.numExecHosts = job.numAllocSlots = (int)names.size();
            // The reference texts come from the report's own functions, made once for each list
            // and then cut to each size below.
            std::string exec = getExecHostWideFormat(&job, names[0], NULL);
            std::string alloc = getToHost4SlotsWideFormat(&job, names[0], NULL);
            // Size 1 leaves room for the terminator alone, and size 5 for four characters, which
            // cuts "hA:hB:hA" in the middle.
            for (int size : {1, 5, 4096, 8192}) {
                std::vector<char> buf((size_t)size, '#'), want((size_t)size, '#');
                for (auto [fn, text] : {std::pair<valueFn, std::string *>{getValue_hostExec, &exec},
                                        std::pair<valueFn, std::string *>{getValue_allocSlot, &alloc}}) {
                    int n = fn(&job, buf.data(), size);
                    // snprintf returns the length of the whole text even when it cuts it, so
                    // comparing n with m also checks the callback's answer for short buffers.
                    int m = snprintf(want.data(), (size_t)size, "%s", text->c_str());
                    EXPECT_EQ(n, m) << list.size() << " " << size;
                    EXPECT_STREQ(buf.data(), want.data()) << list.size() << " " << size;
                }
            }
        }
    });
}

TEST(FlexibleUsage, GpuColumns)
{
    inChild([] {
        // The third GPU has id 3 at index 2, so a column that printed positions instead of ids
        // would fail.
        struct gpuData g[3] = {};
        g[0].id = 0;
        g[1].id = 1;
        g[2].id = 3;
        // A task holds an array of pointers to its GPUs, not the GPUs themselves, so these arrays
        // must live as long as the record that uses them.
        struct gpuData *a[] = {&g[0], &g[1]}, *b[] = {&g[2]};
        struct gpuTaskData ta = {}, tb = {};
        ta.ngpus = 2;
        ta.gdata = a;
        tb.ngpus = 1;
        tb.gdata = b;
        struct gpuJobHostData h[2] = {};
        h[0].hostname = (char *)"hostA";
        h[0].num_task = 1;
        h[0].tdata = &ta;
        h[1].hostname = (char *)"hostB";
        h[1].num_task = 1;
        h[1].tdata = &tb;
        struct gpuJobData alloc = {2, h};
        struct jobInfoEnt job = {};
        EXPECT_EQ(valueOf(getValue_gpuAlloc, job), "");
        EXPECT_EQ(valueOf(getValue_gpuNum, job), "");
        job.ext.gpuAlloc = &alloc;
        EXPECT_EQ(valueOf(getValue_gpuAlloc, job), "hostA:0,1;hostB:3");
        EXPECT_EQ(valueOf(getValue_gpuNum, job), "3");

        // Two tasks on one host: one comma-separated list.
        struct gpuData *first[] = {&g[0]}, *second[] = {&g[1]};
        struct gpuTaskData two[2] = {};
        two[0].ngpus = 1;
        two[0].gdata = first;
        two[1].ngpus = 1;
        two[1].gdata = second;
        h[0].num_task = 2;
        h[0].tdata = two;
        // Leaves hostB out by the count alone; its entry stays in the array and must not be read.
        alloc.num_hosts = 1;
        EXPECT_EQ(valueOf(getValue_gpuAlloc, job), "hostA:0,1");
        // One missing GPU empties the whole value, including the GPU of the first task that is
        // still valid.
        second[0] = NULL;
        EXPECT_EQ(valueOf(getValue_gpuAlloc, job), "");

        EXPECT_EQ(valueOf(getValue_gpuMode, job), "");
        // The GPU request is one text under key 1042 made of name=value parts joined by colons.
        // Two columns each pick their own part from it.
        add_pair2submit_ext(&job.submit.submitExt, 1042, "num=2:mode=exclusive_process:j_exclusive=yes");
        EXPECT_EQ(valueOf(getValue_gpuMode, job), "exclusive_process");
        EXPECT_EQ(valueOf(getValue_gpu_jexclusive, job), "yes");
        freeSubmitExt(&job.submit.submitExt);
        add_pair2submit_ext(&job.submit.submitExt, 1042, "num=1:mode=shared:j_exclusive=no");
        EXPECT_EQ(valueOf(getValue_gpuMode, job), "shared");
        EXPECT_EQ(valueOf(getValue_gpu_jexclusive, job), "no");
        freeSubmitExt(&job.submit.submitExt);
        // A request that does not parse gives both columns an empty value instead of the parts
        // that could be read.
        add_pair2submit_ext(&job.submit.submitExt, 1042, "num=x:bogus=1");
        EXPECT_EQ(valueOf(getValue_gpuMode, job), "");
        EXPECT_EQ(valueOf(getValue_gpu_jexclusive, job), "");
        job.ext.gpuAlloc = NULL;
        EXPECT_EQ(valueOf(getValue_gpuMode, job), "");
        freeSubmitExt(&job.submit.submitExt);
    });
}

TEST(FlexibleUsage, CpuTimesAndSimpleUsage)
{
    inChild([] {
        struct jobInfoEnt job = {};
        char *hosts[] = {(char *)"hostA"};
        job.execHosts = hosts;
        job.numExecHosts = 1;
        job.status = 4;
        // While a job runs its CPU time is the sum of user and system time, 10 + 5 = 15.
        job.runRusage.utime = 10;
        job.runRusage.stime = 5;
        EXPECT_EQ(valueOf(getValue_cpuUsed, job), "15 second(s)");
        EXPECT_EQ(valueOf(getValue_ruutime, job), "10");
        time_format_change = 1;
        EXPECT_EQ(valueOf(getValue_cpuUsed, job), "00:00:15");
        time_format_change = 0;
        job.status = 64;
        // A finished job shows cpuTime instead, not the sum of 15. The plain form rounds 12.34 to
        // 12.3, while the clock form carries this fraction up to the next second, 13.
        job.cpuTime = 12.34f;
        EXPECT_EQ(valueOf(getValue_cpuUsed, job), "12.3 second(s)");
        time_format_change = 1;
        EXPECT_EQ(valueOf(getValue_cpuUsed, job), "00:00:13");
        time_format_change = 0;
        // A pending job shows no CPU times although the record still holds them.
        job.status = 1;
        EXPECT_EQ(valueOf(getValue_cpuUsed, job), "");
        EXPECT_EQ(valueOf(getValue_ruutime, job), "");

        struct pidInfo pids[2] = {{101, 1, 1, 0}, {202, 1, 1, 0}};
        job.runRusage.pidInfo = pids;
        job.runRusage.npids = 2;
        EXPECT_EQ(valueOf(getValue_pids, job), "101,202");
        char small[8];
        // "101,202" and its terminator would fit in these 8 bytes exactly, yet the callback
        // answers 23, more than the text's length of 7. A caller must treat that as a request for
        // room, not as the length of the text.
        EXPECT_EQ(getValue_pids(&job, small, sizeof(small)), 23);
        job.status = 8;
        job.idleFactor = 0.5f;
        EXPECT_EQ(valueOf(getValue_idleFactor, job), "0.50");
        EXPECT_EQ(valueOf(getValue_nthreads, job), "");

        EXPECT_EQ(valueOf(getValue_energy, job), "");
        struct jobEnergy e = {};
        e.totalEnergy = 1234.5;
        // Energy and, below, the I/O figures are read through process-wide pointers, not from the
        // job record. Each is set just for its check and cleared again, and a column without its
        // record is empty.
        jEnergy = &e;
        EXPECT_EQ(valueOf(getValue_energy, job), "1234.50 Joule");
        jEnergy = NULL;
        struct poolIO pools[2] = {};
        pools[0].storagePool = (char *)"p1";
        pools[0].totalReadBytes = 1;
        pools[1].storagePool = (char *)"p2";
        // The third member counts the pools. Each pool gives a full set of figures, zeros
        // included, and ends with a semicolon, the last one too.
        struct jobIO io = {0, 0, 2, pools};
        jIO = &io;
        EXPECT_EQ(valueOf(getValue_vuskio, job),
                  "POOL(p1) READ_BYTES(1.00) WRITE_BYTES(0.00) READ_OPS(0.00) WRITE_OPS(0.00) READ_BPS(0.00) "
                  "WRITE_BPS(0.00) READ_TIME_PO(0.000000) WRITE_TIME_PO(0.000000);"
                  "POOL(p2) READ_BYTES(0.00) WRITE_BYTES(0.00) READ_OPS(0.00) WRITE_OPS(0.00) READ_BPS(0.00) "
                  "WRITE_BPS(0.00) READ_TIME_PO(0.000000) WRITE_TIME_PO(0.000000);");
        jIO = NULL;
    });
}

// The JSON text of json_hrusage as Python's json reads it back, compact.
std::string pythonJson(const char *text)
{
    testsupport::TempDir dir;
    std::string path = dir.write("hrusage.json", text);
    int status = 0;
    // Writing the parsed data back without spaces makes the comparison independent of the spacing
    // json-c chooses. Keys keep the order in which they were read, so the expected texts also fix
    // the order of the keys.
    std::string out = testsupport::run(
        std::string("python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])), "
                    "separators=(\",\",\":\")))' ") + path, &status);
    // Drops the newline that print adds.
    return out.substr(0, out.size() - 1);
}

TEST(FlexibleUsage, PerHostUsage)
{
    inChild([] {
        struct param_entry pidPair = {0, (char *)"PIDs", (char *)"11 12", NULL};
        PKVPs kv = {1, NULL, &pidPair};
        struct hostRusage hr = {};
        hr.name = (char *)"hostA";
        hr.mem = 2048;
        hr.swap = 100;
        hr.utime = 100;
        hr.stime = 20;
        hr.extInfo = &kv;
        // The usage record carries no slot count; SLOT_NUM(2) comes from the two entries for hostA
        // in the job's host list.
        char *hosts[] = {(char *)"hostA", (char *)"hostA"};
        struct jobInfoEnt job = {};
        job.status = 4;
        job.execHosts = hosts;
        job.numExecHosts = 2;
        job.hRusage = &hr;
        job.numHRusage = 1;
        EXPECT_EQ(valueOf(getValue_hrusage, job),
                  "HOST_NAME(hostA) SLOT_NUM(2) RU_UTIME(100) RU_STIME(20) MEM_USAGE(2 Mbytes) "
                  "SWAP_USAGE(100 Kbytes) PIDS(11 12);");

        // With this switch on the column itself stays empty and the figures go into the
        // process-wide json_hrusage instead.
        Jflag = 1;
        struct jobExternalMsgReply msg = {};
        // The GPU ids come from the text of an external message. Its second part is no host entry
        // and adds nothing to the array.
        msg.desc = (char *)"hostA:gpus=0,1;EFFECTIVE GPU REQ: num=2";
        struct jobExternalMsgReply *msgs[] = {&msg};
        job.externalMsg = msgs;
        job.numExternalMsg = 1;
        EXPECT_EQ(valueOf(getValue_hrusage, job), "");
        // Must stop the case when it fails, since the next line hands the object to json-c.
        ASSERT_NE(json_hrusage, nullptr);
        EXPECT_EQ(pythonJson(json_object_to_json_string(json_hrusage)),
                  "[{\"HOST_NAME\":\"hostA\",\"RESOURCE\":{\"SLOT_NUM\":\"2\",\"RU_UTIME\":\"100\","
                  "\"RU_STIME\":\"20\",\"MEM_USAGE\":\"2 Mbytes\",\"SWAP_USAGE\":\"100 Kbytes\","
                  "\"PIDS\":\"11 12\"},\"GPU\":[{\"GPU_ID\":\"0\",\"GPU_USAGE\":{}},"
                  "{\"GPU_ID\":\"1\",\"GPU_USAGE\":{}}]}]");

        // Allocated hosts without usage still list their GPUs.
        job.numHRusage = 0;
        msg.desc = (char *)"hostA:gpus=0;hostB:gpus=3;";
        // Called for its effect on json_hrusage only. The array is made anew by each call, so
        // hostA's earlier figures are gone.
        valueOf(getValue_hrusage, job);
        EXPECT_EQ(pythonJson(json_object_to_json_string(json_hrusage)),
                  "[{\"HOST_NAME\":\"hostA\",\"GPU\":[{\"GPU_ID\":\"0\",\"GPU_USAGE\":{}}]},"
                  "{\"HOST_NAME\":\"hostB\",\"GPU\":[{\"GPU_ID\":\"3\",\"GPU_USAGE\":{}}]}]");

        // A pending job: an empty array.
        job.status = 1;
        valueOf(getValue_hrusage, job);
        EXPECT_EQ(pythonJson(json_object_to_json_string(json_hrusage)), "[]");
        Jflag = 0;
        EXPECT_EQ(valueOf(getValue_hrusage, job), "");
    });
}

TEST(FlexibleUsage, GpuUsageTexts)
{
    inChild([] {
        // In a usage text an entry names its GPU before "#", separates its statistics by "!" and
        // ends with ";". Spaces in a statistic's name become underscores, and utilization figures
        // each get a percent sign. With the clock form on, 100 s becomes 00:01:40. A list such as
        // "0,1-summary" gives the ids with empty usage.
        struct { const char *usage; int hms; const char *json; } cases[] = {
            {"gpu: 0#Total Execution Time: 100 s!Energy Consumed: 5 J!SM Utilization: 10,20,30;", 0,
             "[{\"GPU_ID\":\"0\",\"GPU_USAGE\":{\"Total_Execution_Time\":\"100 s\",\"Energy_Consumed\":\"5 J\","
             "\"SM_Utilization\":\"10%,20%,30%\"}}]"},
            {"gpu: 0#Total Execution Time: 100 s;", 1,
             "[{\"GPU_ID\":\"0\",\"GPU_USAGE\":{\"Total_Execution_Time\":\"00:01:40\"}}]"},
            {"0,1-summary", 0, "[{\"GPU_ID\":\"0\",\"GPU_USAGE\":{}},{\"GPU_ID\":\"1\",\"GPU_USAGE\":{}}]"},
            // A malformed statistic ends its entry's statistics, not the GPU.
            {"gpu: 2#Memory Utilization: 10,20!Energy Consumed: 1 J;", 0,
             "[{\"GPU_ID\":\"2\",\"GPU_USAGE\":{}}]"},
            // An id part too short for its id gives an empty id.
            {"g:#Energy Consumed: 1 J;", 0, "[{\"GPU_ID\":\"\",\"GPU_USAGE\":{\"Energy_Consumed\":\"1 J\"}}]"},
            {"no entries", 0, "[]"},
        };
        for (const auto &c : cases) {
            time_format_change = c.hms;
            // putGPUInfo2Json appends to an array owned by the caller, which releases it with
            // json_object_put when the row is done.
            struct json_object *array = json_object_new_array();
            putGPUInfo2Json(array, c.usage);
            EXPECT_EQ(pythonJson(json_object_to_json_string(array)), c.json) << c.usage;
            json_object_put(array);
        }

        // The host's entry is taken out of the allocation text and its GPUs go into the array.
        // With no match the entries stay, and a missing last semicolon is added. An entry without
        // a GPU list is still found and removed, with 0 GPUs. An entry without a colon ends the
        // scan: it and the rest are dropped, so hostB after "broken" is not found.
        struct { const char *host, *before, *after; int found; size_t gpus; } takes[] = {
            {"hostB", "hostA:gpus=0;hostB:gpus=3,4;hostC:gpus=1;", "hostA:gpus=0;hostC:gpus=1;", 1, 2},
            {"hostZ", "hostA:gpus=0;hostB:gpus=3", "hostA:gpus=0;hostB:gpus=3;", 0, 0},
            {"hostA", "hostA:gpu", "", 1, 0},
            {"hostB", "hostA:gpus=0;broken;hostB:gpus=1;", "hostA:gpus=0;", 0, 0},
        };
        for (const auto &t : takes) {
            std::string alloc = t.before;
            struct json_object *array = json_object_new_array();
            // Starts at a value the function does not give, so an expected 0 passes only if the
            // function wrote it.
            int found = -1;
            putHostGPUInfo2Json(t.host, array, &alloc, &found);
            EXPECT_EQ(alloc, t.after) << t.before;
            EXPECT_EQ(found, t.found) << t.before;
            EXPECT_EQ(json_object_array_length(array), t.gpus) << t.before;
            json_object_put(array);
        }
    });
}

}  // namespace
