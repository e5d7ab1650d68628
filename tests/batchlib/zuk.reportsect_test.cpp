// The provisioning lines, memory and data sizes, pending time, exception
// words, external messages and requirement details of the long report.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

#include "stdout_capture.h"
#include "test_support.h"
#include "zuk.h"

using namespace testsupport;

namespace {

// A job record of a test's child process: times read in UTC, lines
// printed unwrapped.
struct ReportJob {
    jobInfoEnt job;
    ReportJob()
    {
        // Zeroed first, so that a test has only to set the fields its line reads; a null pointer
        // or a zero time or count stands for "not given".
        memset(&job, 0, sizeof(job));
        reportInUtc();
    }
    // Pairs pile up on the record, so a test calls freeSubmitExt before it tries another set, and
    // again at its end.
    void ext(int key, const char *value) { add_pair2submit_ext(&job.submit.submitExt, key, value); }
};

char h1[] = "h1", h2[] = "h2", vmA[] = "vmA", vmB[] = "vmB";

}  // namespace

TEST(ProvisioningLines, PredispatchedJobNamesHypervisorsAndMachines)
{
    expectInChild([] {
        ReportJob r;
        // Equal neighbours condense to <2*h1> <1*h2>, while the count in the text stays at 3
        // entries. This line condenses although the test does not set ZP_ZUK_SHORT_HOSTLIST.
        char *hosts[] = {h1, h1, h2};
        char *vms[] = {vmA, vmB};
        gkInfo gk = {};
        gk.flag = 0x2 | 0x1;
        gk.numVmHosts = 2;
        gk.vmHosts = vms;
        r.job.gkinfo = &gk;
        r.job.execHosts = hosts;
        r.job.numExecHosts = 3;
        r.job.submitTime = 1700000000;
        r.job.startTime = 1700000600;
        // The format has no year, as zukDisplayYear is left alone here.
        std::string date = utcDate(1700000600, "%a %b %e %H:%M:%S");
        EXPECT_EQ(printed([&] { prtJobPredispatched(&r.job, 1, 0, 0); }), "") << "hypervisor names shown";
        // The line is printed only once this parameter is set, so the same call is made before and
        // after it.
        zukParams[ZP_ZUK_GD_TARVO_DISABLE_HV_NAME].paramValue = strdup("Y");
        EXPECT_EQ(printed([&] { prtJobPredispatched(&r.job, 1, 0, 0); }),
                  date + ": Allocated on 3 Hypervisors <2*h1> <1*h2>, waiting for virtual machines <vmA> <vmB> "
                         "to start up;\n");
        // The second argument alone silences the line; the record is unchanged from the call
        // above.
        EXPECT_EQ(printed([&] { prtJobPredispatched(&r.job, 0, 0, 0); }), "");
        // A single host drops both the count and the "1*" form.
        r.job.numExecHosts = 1;
        // Without virtual machines to name, the line speaks of the provision request instead, so
        // reqId has to be set.
        gk.numVmHosts = 0;
        char req[] = "r7";
        gk.reqId = req;
        EXPECT_EQ(printed([&] { prtJobPredispatched(&r.job, 1, 0, 0); }),
                  date + ": Allocated on Hypervisor <h1>, waiting for provision request <r7> to finish;\n");
        // Without a start time there is no line, whatever else the record holds.
        r.job.startTime = 0;
        EXPECT_EQ(printed([&] { prtJobPredispatched(&r.job, 1, 0, 0); }), "");
    });
}

TEST(ProvisioningLines, MigrationCheckpointRestoreAndForcedRun)
{
    expectInChild([] {
        ReportJob r;
        char a[] = "a", b[] = "b", c[] = "c", d[] = "d", admin[] = "admin", req[] = "r9";
        char *hosts[] = {a, b, c, d};
        // The same machine twice: the restoring line below names <vmA> once, so repeated machine
        // names collapse there while the four hosts are listed in full.
        char *vms[] = {vmA, vmA};
        gkInfo gk = {};
        // The bits are set together so that one record serves the migration, checkpoint and
        // restore lines; each function prints its own line and ignores the rest.
        gk.flag = 0x80 | 0x200 | 0x800 | 0x10;
        gk.provStartTime = 1700000000;
        gk.numVmHosts = 2;
        gk.vmHosts = vms;
        gk.reqId = req;
        r.job.gkinfo = &gk;
        r.job.execHosts = hosts;
        r.job.numExecHosts = 4;
        std::string date = utcDate(1700000000, "%a %b %e %H:%M:%S");
        // Of the four hosts the line names those at index 0 and 2; b and d do not appear.
        EXPECT_EQ(printed([&] { prtJobGKMigratingVM(&r.job); }), date + ": Job is being migrated from <a> to <c>;\n");
        EXPECT_EQ(printed([&] { prtJobGKCheckpoint(&r.job); }),
                  date + ": GD job virtual machine checkpoint starting;\n");
        // The double blank before <vmA> is expected: the opening text ends in a blank and each
        // name brings its own.
        EXPECT_EQ(printed([&] { prtJobGKRestoringVM(&r.job); }),
                  date + ": Restoring job virtual machine  <vmA> on host 4 Hosts/Processors <a> <b> <c> <d>, "
                         "waiting for request <r9> complete;\n");
        // With a single host there is no pair to name, so the line keeps only its opening words.
        r.job.numExecHosts = 1;
        EXPECT_EQ(printed([&] { prtJobGKMigratingVM(&r.job); }), date + ": Job is being migrated;\n");

        // The forced-run line never shows the year.
        zukDisplayYear = 1;
        r.job.forceRunTime = 1700000000;
        r.job.forceRunUser = admin;
        r.job.jobId = 55;
        EXPECT_EQ(printed([&] { prtJobRuskel(&r.job); }),
                  date + ": Job <55> is in ruskel processing by <admin>;\n");
        // The checkpoint line does show the year, which proves that zukDisplayYear was in force
        // when the forced-run line left it out.
        EXPECT_EQ(printed([&] { prtJobGKCheckpoint(&r.job); }),
                  utcDate(1700000000, "%a %b %e %H:%M:%S %Y") + ": GD job virtual machine checkpoint starting;\n");
    });
}

// The image-saved, provisioning and restoring lines and the resized host
// lists print each name as an item of its own, wherever the line wraps.
TEST(ProvisioningLines, EachNameIsAnItemOfItsOwn)
{
    expectInChild([] {
        ReportJob r;
        // Turns wrapping back on, which the ReportJob constructor had turned off.
        reportInUtc(0);
        char req[] = "r9";
        char *hosts[] = {h1, h2};
        char *vms[] = {vmA, vmB};
        gkInfo gk = {};
        gk.flag = 0x8 | 0x10;
        // The provisioning times and submitTime are all the same instant, so one date string fits
        // each case whichever of these fields its line reads.
        gk.provStartTime = gk.provEndTime = 1700000000;
        gk.numVmHosts = 2;
        gk.vmHosts = vms;
        gk.reqId = req;
        r.job.gkinfo = &gk;
        r.job.execHosts = hosts;
        r.job.numExecHosts = 2;
        r.job.submitTime = 1700000000;
        std::string date = utcDate(1700000000, "%a %b %e %H:%M:%S");
        // Each case lists the pieces exactly as they must stay together. A piece that opens with a
        // blank may lose it at a wrap, so moving a blank from the start of one piece to the end of
        // the piece before changes what is expected. The resized list has neither date nor closing
        // ";\n", since it is only a fragment of a line.
        struct {
            const char *what;
            std::function<void()> fn;
            std::vector<std::string> items;
        } cases[] = {
            {"saved",
             [&] { prtJobGKVMSaved(&r.job); },
             {date + ": Job virtual machine image saved,", " <vmA>", " <vmB>", ", waiting for re-scheduled", ";\n"}},
            {"provisioning",
             [&] { prtJobProvInfo(&r.job); },
             {date + ": Will start on 2 Hosts", " <h1>", " <h2>", ". Waiting for machine provisioning;\n"}},
            {"restoring",
             [&] { prtJobGKRestoringVM(&r.job); },
             {date + ": Restoring job virtual machine ", " <vmA>", " <vmB>", " on host", " 2 Hosts/Processors", " <h1>",
              " <h2>", ", waiting for request <r9> complete", ";\n"}},
            {"resized", [&] { prtJobResizeHosts(2, hosts); }, {" 2 Hosts/Processors", " <h1>", " <h2>"}},
        };
        // Starting from each column from 1 to 80 shifts the whole text by one place at a time, so
        // the wraps move across the pieces without any change to the names.
        for (auto &c : cases)
            for (int from = 1; from <= 80; from++)
                ASSERT_TRUE(printsAsItems(c.fn, c.items, from)) << c.what << " from column " << from;
    });
}

TEST(MemoryUsage, KilobytesMegabytesAndConfiguredUnit)
{
    expectInChild([] {
        ReportJob r;
        // With unit 0 each value picks its own unit from its size.
        unifiedUnit = 0;
        // Up to 1024 the value stays in Kbytes; from 1025 it is divided by 1024 and rounded to the
        // nearest whole number, so 1536, which is 1.5, gives 2. The average chooses its unit
        // separately, and a zero value leaves its part out together with the separator. The last
        // two rows guard the rounding: INT64_MAX - 511 is the first value for which adding 512
        // before the division would overflow 64 bits, yet it must print as 9007199254740992, which
        // is 2 to the power 53.
        struct {
            int64_t max, avg;
            const char *want;
        } cases[] = {
            {1024, 0, " MAX MEM: 1024 Kbytes\n"},
            {1025, 0, " MAX MEM: 1 Mbytes\n"},
            {1536, 512, " MAX MEM: 2 Mbytes;  AVG MEM: 512 Kbytes\n"},
            {0, 2048, " AVG MEM: 2 Mbytes\n"},
            {INT64_MAX - 511, 0, " MAX MEM: 9007199254740992 Mbytes\n"},
            {0, INT64_MAX, " AVG MEM: 9007199254740992 Mbytes\n"},
        };
        for (const auto &c : cases) {
            r.job.maxMem = c.max;
            r.job.avgMem = c.avg;
            EXPECT_EQ(printed([&] { prtMemoryUtilization(&r.job, 1); }), c.want) << c.max;
        }
        r.job.avgMem = 0;
        // 3072 is chosen because unit 0 would give 3 Mbytes for it by the rule above, so the
        // Gbytes in the result can only come from unifiedUnit.
        r.job.maxMem = 3072;
        unifiedUnit = 2;
        EXPECT_EQ(printed([&] { prtMemoryUtilization(&r.job, 1); }), " MAX MEM: 3 Gbytes\n");
        // The last argument controls just the leading blank; the newline is printed either way.
        EXPECT_EQ(printed([&] { prtMemoryUtilization(&r.job, 0); }), "MAX MEM: 3 Gbytes\n");
    });
    // These return their text instead of printing it, so they need no child, and the unit set in
    // the child above does not reach them. One decimal is kept when it is needed: 1536 / 1024 is
    // 1.5, while an exact 3 stands without ".0".
    EXPECT_STREQ(dataSize2StrBytes(1536, 0), "1.5 Kbytes");
    EXPECT_STREQ(dataSize2StrBytes(512, 0), "512 bytes");
    // The LL suffix keeps the product in 64 bits: 3221225472 does not fit in a 32-bit int.
    EXPECT_STREQ(dataSize2StrBytes(3LL * 1024 * 1024 * 1024, 0), "3 Gbytes");
}

TEST(ReportDetails, PendingTimeAndExceptionWords)
{
    expectInChild([] {
        ReportJob r;
        // The eligible time is not stored but derived: 100 - 30 = 70.
        r.job.totalPendingTime = 100;
        r.job.pendIneligibleTime = 30;
        EXPECT_EQ(printed([&] { printPendInfo(&r.job); }), "\n PENDING TIME DETAILS:\n"
                                                           " Eligible pending time (seconds):\t70\n"
                                                           " Ineligible pending time (seconds):\t30\n");
        // Two bits give two words. One blank opens the list and each word has a blank on both
        // sides, which makes the double blanks in the expected text.
        r.job.excptMask = 0x82;
        // The report writes the section's header itself, then the words.
        EXPECT_EQ(printed([&] {
                      printf("\n %s:", "EXCEPTION STATUS");
                      prtException(&r.job);
                  }),
                  "\n EXCEPTION STATUS:  overrun  idle \n");
        r.job.excptMask = 0x4;
        EXPECT_EQ(printed([&] { prtException(&r.job); }), "  underrun \n");
    });
}

TEST(ReportDetails, MessagesAndTheGpuRequirementTheyCarry)
{
    expectInChild([] {
        ReportJob r;
        // The first text has a message before the marker and a requirement after it:
        // prtExternalMsg shows the part before, prtGPUReq the part after.
        char note[] = "note EFFECTIVE GPU REQ: num=1:mode=shared", userA[] = "userA", sys[] = "_system_",
             alloc[] = "GPU_ALLOC h1", endsInMarker[] = "tail EFFECTIVE GPU REQ";
        std::string longDesc(100, 'm');
        // Zeroed so that unset fields are well defined: m3 has no userName and must print an empty
        // column.
        jobExternalMsgReply m1 = {}, m2 = {}, m3 = {};
        m1.msgIdx = 1;
        m1.desc = note;
        m1.userName = userA;
        m1.msgTime = 1700000000;
        // Only m1 sets msgInt, and only its row shows Y under ATTACHMENT.
        m1.msgInt = 2;
        // This allocation note of _system_ must not get a row, so the expected text goes from row1
        // straight to row3.
        m2.msgIdx = 2;
        m2.desc = alloc;
        m2.userName = sys;
        m3.msgIdx = 3;
        m3.desc = longDesc.data();
        m3.msgTime = 1700000000;
        // An index wider than its column and a name cut to it.
        char longUser[] = "averylongusername", shortDesc[] = "d";
        jobExternalMsgReply m4 = {};
        // At eight characters the index overruns its six-wide column and pushes the rest of the
        // row two places right. The name goes the other way and is cut to "averylongu", ten
        // characters.
        m4.msgIdx = -1234567;
        m4.desc = shortDesc;
        m4.userName = longUser;
        m4.msgTime = 1700000000;
        // The null entry counts towards numExternalMsg and has to be skipped, not taken as the end
        // of the list.
        jobExternalMsgReply *msgs[] = {&m1, NULL, &m2, &m3, &m4};
        r.job.externalMsg = msgs;
        r.job.numExternalMsg = 5;
        std::string posted = utcDate(1700000000, "%b %e %H:%M");
        char row1[200], row3[200];
        // The widths must match the header below: six for the index, then 10, 14, 35 and 10. A
        // precision equal to the width both pads and cuts a column; the index has none, as %d
        // never drops digits.
        snprintf(row1, sizeof(row1), " %-6d %-10.10s %-14.14s %-35.35s %-10s\n", 1, "userA", posted.c_str(), "note ",
                 "    Y");
        snprintf(row3, sizeof(row3), " %-6d %-10.10s %-14.14s %-35.35s %-10s\n", 3, "", posted.c_str(),
                 longDesc.c_str(), "    N");
        char row4[200];
        snprintf(row4, sizeof(row4), " %-6d %-10.10s %-14.14s %-35.35s %-10s\n", -1234567, longUser, posted.c_str(),
                 "d", "    N");
        std::string header = " MSG_ID FROM       POST_TIME      MESSAGE                             ATTACHMENT \n";
        EXPECT_EQ(printed([&] { prtExternalMsg(&r.job); }), header + row1 + row3 + row4);
        setenv("ZUK_LONG_MSGLIST", "", 1);
        // The 100-character text now runs over three rows of 35, 35 and 30 characters.
        // Continuation rows are indented by 34, the width of the columns before MESSAGE: 1 + 6 + 1
        // + 10 + 1 + 14 + 1. The last is padded by 5 to fill the column.
        std::string more = std::string(34, ' ') + std::string(35, 'm') + " \n" + std::string(34, ' ') +
                           std::string(30, 'm') + std::string(5, ' ') + " \n";
        EXPECT_EQ(printed([&] { prtExternalMsg(&r.job); }), header + row1 + row3 + more + row4);
        EXPECT_STREQ(m1.desc, "note EFFECTIVE GPU REQ: num=1:mode=shared") << "the record keeps the whole text";

        // The requirement in m1 is not enough to open the section; the submission has to carry one
        // too.
        EXPECT_EQ(printed([&] { prtGPUReq(&r.job); }), "");
        // Combined comes from the submission pair, Effective from the text after the marker in m1.
        r.ext(1043, "num=2");
        EXPECT_EQ(printed([&] { prtGPUReq(&r.job); }),
                  "\n GPU REQUIREMENT DETAILS:\n Combined: num=2\n Effective: num=1:mode=shared\n");
        // A description that ends in the marker carries no requirement.
        m1.desc = endsInMarker;
        EXPECT_EQ(printed([&] { prtGPUReq(&r.job); }), "\n GPU REQUIREMENT DETAILS:\n Combined: num=2\n Effective: -\n");
        freeSubmitExt(&r.job.submit.submitExt);
        // Unlike 1043 just before, this key fills both lines: m1 still ends in the marker, yet
        // Effective shows num=4 and not "-".
        r.ext(1042, "num=4");
        EXPECT_EQ(printed([&] { prtGPUReq(&r.job); }), "\n GPU REQUIREMENT DETAILS:\n Combined: num=4\n Effective: num=4\n");
        freeSubmitExt(&r.job.submit.submitExt);
    });
}

TEST(ReportDetails, RequirementLevelsAndPendingLimits)
{
    expectInChild([] {
        ReportJob r;
        char job[] = "select[mem>1]", app[] = "rusage[mem=2]", combined[] = "select[mem>1] rusage[mem=2]";
        EXPECT_EQ(printed([&] { prtResReq(&r.job); }), "");
        // With only the job's own requirement the section keeps to two lines. Once appResReq is
        // set below, the levels are listed separately and an absent one shows as "-".
        r.job.submit.resReq = job;
        r.job.combinedResReq = combined;
        EXPECT_EQ(printed([&] { prtResReq(&r.job); }),
                  "\n RESOURCE REQUIREMENT DETAILS:\n Combined: select[mem>1] rusage[mem=2]\n Effective: -\n");
        r.job.appResReq = app;
        EXPECT_EQ(printed([&] { prtResReq(&r.job); }),
                  "\n RESOURCE REQUIREMENT DETAILS:\n Job-level: select[mem>1]\n App-level: rusage[mem=2]\n"
                  " Queue-level: -\n Combined: select[mem>1] rusage[mem=2]\n Effective: -\n");

        EXPECT_EQ(printed([&] { prtPendTimeLimit(&r.job); }), "");
        // The pairs hold seconds and the report minutes: 3600 / 60 = 60. A zero counts as no limit
        // and prints as "-".
        r.ext(1032, "3600");
        r.ext(1033, "0");
        EXPECT_EQ(printed([&] { prtPendTimeLimit(&r.job); }),
                  "\n PENDING TIME LIMIT DETAILS:\n Effective pending time limit (minutes): 60\n"
                  " Effective eligible pending time limit (minutes): -\n");
        freeSubmitExt(&r.job.submit.submitExt);
        // With a zero as the only limit there is nothing to show, so the header is left out too.
        r.ext(1032, "0");
        EXPECT_EQ(printed([&] { prtPendTimeLimit(&r.job); }), "");
        freeSubmitExt(&r.job.submit.submitExt);
    });
}

TEST(ForwardingLines, AcceptedForwardedAndUnknownDestination)
{
    expectInChild([] {
        ReportJob r;
        char src[] = "east", dst[] = "west";
        r.job.jobId = 77;
        // The array index sits in the high 32 bits and the job number in the low 32, so this
        // prints as 1234[5]. The cast comes before the shift because shifting a 32-bit int by 32
        // is undefined.
        r.job.srcJobId = (int64_t)5 << 32 | 1234;
        r.job.srcCluster = src;
        r.job.dstCluster = dst;
        // -1 stands for a remote job number not known yet, and the "as Job" ending is left off.
        r.job.dstJobId = -1;
        EXPECT_EQ(printed([&] { prtJobForward(&r.job); }), "") << "no forwarding time";
        r.job.fwdTime = 1700000000;
        std::string date = utcDate(1700000000, "%a %b %e %H:%M:%S");
        EXPECT_EQ(printed([&] { prtJobForward(&r.job); }), date + ": Job <77> forwarded to cluster <west>;\n");
        EXPECT_EQ(printed([&] { prtJobForwardAndAccept(&r.job); }),
                  date + ": Job <1234[5]> of cluster <east> accepted as Job <77>, and forwarded to cluster <west>;\n");
        r.job.dstJobId = 88;
        EXPECT_EQ(printed([&] { prtJobForwardAndAccept(&r.job); }),
                  date + ": Job <1234[5]> of cluster <east> accepted as Job <77>, and forwarded to cluster <west> "
                         "as Job <88>;\n");
        EXPECT_EQ(printed([&] { prtJobForward(&r.job); }),
                  date + ": Job <77> forwarded to cluster <west> as Job <88>;\n");
        // The accept line leaves out the destination even though it is known. Its date is fwdTime,
        // the only time set in this record.
        EXPECT_EQ(printed([&] { prtJobAccept(&r.job); }),
                  date + ": Job <1234[5]> of cluster <east> accepted as Job <77>;\n");
    });
}

TEST(EstimationAndResize, SimulatedStartAndResizeRequest)
{
    expectInChild([] {
        ReportJob r;
        // The mix is deliberate: two plain names, a stray word outside the brackets and a name
        // that already has its cluster.
        char alloc[] = "<hA> <hB> x <hC@c9>", c2[] = "c2", none[] = "";
        estResults est = {};
        est.estStartTime = 1700000000;
        est.estUpdateTime = 1700000060;
        est.estJobStartTime = 1700003600;
        est.estJobAlloc = alloc;
        r.job.estResults = &est;
        EXPECT_EQ(printed([&] { prtEstResults(&r.job); }), "") << "flag 0";
        std::string started = utcDate(1700000000, "%a %b %e %H:%M:%S") + ": Started simulation-based estimation;\n",
                    head = utcDate(1700000060, "%a %b %e %H:%M:%S") + ": Simulated job start time <" +
                           utcDate(1700003600, "%a %b %e %H:%M:%S") + "> on host(s)";
        // For a job that was not forwarded the host text is copied as stored, stray word included.
        est.flag = 0x1;
        EXPECT_EQ(printed([&] { prtEstResults(&r.job); }), "\n ESTIMATION:\n" + started + head + " " + alloc);
        // For a forwarded job the list is rebuilt from the bracketed names: hA and hB gain @c2, hC
        // keeps @c9 and the stray x disappears.
        r.job.dstJobId = 88;
        r.job.dstCluster = c2;
        EXPECT_EQ(printed([&] { prtEstResults(&r.job); }),
                  "\n ESTIMATION:\n" + started + head + "  <hA@c2>  <hB@c2>  <hC@c9>");
        est.estJobAlloc = none;
        EXPECT_EQ(printed([&] { prtEstResults(&r.job); }), "\n ESTIMATION:\n" + started);
        // Adding bit 0x2 to 0x1 swaps the start time for a "cannot start before" time, a line that
        // names no hosts.
        est.flag = 0x3;
        EXPECT_EQ(printed([&] { prtEstResults(&r.job); }),
                  "\n ESTIMATION:\n" + started + utcDate(1700000060, "%a %b %e %H:%M:%S") +
                      ": Simulated job cannot start before <" + utcDate(1700003600, "%a %b %e %H:%M:%S") + ">;\n");

        r.job.resizeReqTime = 1700000000;
        std::string request = "\n RESIZE REQUEST:\n " + utcDate(1700000000, "%a %b %e %H:%M:%S") + ": ";
        // Equal bounds print as one number, singular only for 1, and different bounds as a range.
        // The last row repeats 2-8 to show that the parameter changes just the noun.
        struct {
            int min, max;
            const char *hpc, *want;
        } cases[] = {
            {4, 4, NULL, "4 Processors Requested;\n"},
            {1, 1, NULL, "1 Processor Requested;\n"},
            {2, 8, NULL, "2-8 Processors Requested;\n"},
            {2, 8, "Y", "2-8 Tasks Requested;\n"},
        };
        for (const auto &c : cases) {
            // Set on each pass, null included, so that no row inherits the wording of the one
            // before.
            zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = c.hpc ? strdup(c.hpc) : NULL;
            r.job.resizeMinTasks = c.min;
            r.job.resizeMaxTasks = c.max;
            EXPECT_EQ(printed([&] { prtResizeRequest(&r.job); }), request + c.want) << c.min << "-" << c.max;
        }

        // Resized host lists: counted unless tasks are the wording,
        // condensed under the short host list.
        char *hosts[] = {h1, h1, h2};
        // The last row of the loop left the task wording on, which would drop the count expected
        // next.
        zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = NULL;
        EXPECT_EQ(printed([&] { prtJobResizeHosts(3, hosts); }), " 3 Hosts/Processors <h1> <h1> <h2>");
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = strdup("1");
        EXPECT_EQ(printed([&] { prtJobResizeHosts(3, hosts); }), " 3 Hosts/Processors <2*h1> <1*h2>");
        // A single host stays <h1>, not <1*h1>, even under the short list.
        EXPECT_EQ(printed([&] { prtJobResizeHosts(1, hosts); }), " 1 Hosts/Processors <h1>");
        // A lower-case y works like Y.
        zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = strdup("y");
        EXPECT_EQ(printed([&] { prtJobResizeHosts(3, hosts); }), " <2*h1> <1*h2>");
        EXPECT_EQ(printed([&] { prtJobResizeHosts(0, hosts); }), "");
    });
}

TEST(EstimationAndResize, CompletedResizeLines)
{
    expectInChild([] {
        ReportJob r;
        char *hosts[] = {h1, h1, h2};
        jobResizeNotifyStartLog grow = {};
        grow.numResizeHosts = 3;
        grow.resizeHosts = hosts;
        // Tasks and slots share one array but have their own counts, so the slot list is its first
        // two entries, <h1> <h1>.
        grow.numResizeHosts4Slots = 2;
        grow.resizeHosts4Slots = hosts;
        jobResizeReleaseLog release = {};
        release.numResizeHosts = 1;
        // Skips the two h1 entries, so the only released host is h2.
        release.resizeHosts = hosts + 2;
        // The time text is padded to 12 and cut at 24.
        const char *when = "Dec 17 10:00", *longWhen = "Thu Dec 17 10:00:00 2026 and more";
        // The first argument picks the wording: 1 and 2 announce growth, 0 and -1 a release. It
        // has to agree with the kind of record passed last.
        EXPECT_EQ(printed([&] { prtJobResizeInfo(1, "t", &grow); }),
                  "t           : Additional allocation on 3 Hosts/Processors <h1> <h1> <h2>");
        EXPECT_EQ(printed([&] { prtJobResizeInfo(0, longWhen, &release); }),
                  "Thu Dec 17 10:00:00 2026: Release allocation on 1 Hosts/Processors <h2>");
        EXPECT_EQ(printed([&] { prtSlotReleaseInfo(&release); }), "") << "only in task wording";

        zukParams[ZP_ZUK_ENABLE_HPC_ALLOCATION].paramValue = strdup("Y");
        EXPECT_EQ(printed([&] { prtJobResizeInfo(2, when, &grow); }),
                  std::string(when) + ": Added 3 Task(s) on Host(s) <h1> <h1> <h2>, 2 additional Slot(s) allocated on "
                                      "<h1> <h1>");
        // The growth line above includes its slots, but the release line does not; they come from
        // a separate call to prtSlotReleaseInfo.
        EXPECT_EQ(printed([&] { prtJobResizeInfo(-1, when, &release); }),
                  std::string(when) + ": Release allocation for 1 Task(s) on Host(s) <h2>");
        // Zero slots still print their count, but no " on" and no hosts.
        EXPECT_EQ(printed([&] { prtSlotReleaseInfo(&release); }), ", 0 Slot(s) released");
        release.numResizeHosts4Slots = 3;
        release.resizeHosts4Slots = hosts;
        zukParams[ZP_ZUK_SHORT_HOSTLIST].paramValue = strdup("1");
        EXPECT_EQ(printed([&] { prtSlotReleaseInfo(&release); }), ", 3 Slot(s) released on <2*h1> <1*h2>");
        EXPECT_EQ(printed([&] { prtSlotGrowInfo(&grow); }), ", 2 additional Slot(s) allocated on <2*h1>");
    });
}
