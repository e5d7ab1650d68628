#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "alloc_fail.h"
#include "zuk.submit.h"

namespace {

char *dup(const char *s)
{
    return strdup(s);
}

char **list(std::initializer_list<const char *> items)
{
    char **a = (char **)calloc(items.size(), sizeof(char *));
    size_t i = 0;
    for (const char *s : items)
        a[i++] = dup(s);
    return a;
}

// A caller's record with every copied member set.
struct CallerRecord {
    struct submit rec;
    CallerRecord()
    {
        memset(&rec, 0, sizeof rec);
        char **texts[] = {&rec.jobName,     &rec.queue,        &rec.resReq,         &rec.hostSpec,
                          &rec.dependCond,  &rec.timeEvent,    &rec.inFile,         &rec.outFile,
                          &rec.errFile,     &rec.command,      &rec.modCommand,     &rec.chkpntDir,
                          &rec.preExecCmd,  &rec.mailUser,     &rec.projectName,    &rec.loginShell,
                          &rec.userGroup,   &rec.exceptList,   &rec.rsvId,          &rec.jobGroup,
                          &rec.sla,         &rec.extsched,     &rec.warningAction,  &rec.licenseProject,
                          &rec.app,         &rec.jsdlFile,     &rec.apsValue,       &rec.postExecCmd,
                          &rec.cwd,         &rec.requeueEValues, &rec.notifyCmd,    &rec.jobDescription,
                          &rec.flow_id,     &rec.outdir,       &rec.gdTmpls,        &rec.gdVmActions,
                          &rec.networkReq,  &rec.hostFile,     &rec.subEnvVars,     &rec.dataReq,
                          &rec.dataGrp};
        int n = 0;
        for (char **t : texts)
            *t = dup(("text" + std::to_string(n++)).c_str());
        rec.numAskedHosts = 2;
        rec.askedHosts = list({"h1", "h2"});
        rec.numAskedClusters = 1;
        rec.askedClusters = list({"c1"});
        rec.nxf = 1;
        rec.xf = (struct xFile *)calloc(1, sizeof(struct xFile));
        rec.xf[0] = {dup("s"), dup("e"), 3};
        add_pair2submit_ext(&rec.submitExt, 1062, "p");
        add_pair2submit_ext(&rec.submitExt, 1044, "10 20");
        rec.armCorrelator = calloc(1, 512);
        ((char *)rec.armCorrelator)[511] = 'z';
        rec.numExcludeUsrGroups = 1;
        rec.excludeUsrGroups = list({"x"});
        rec.options = 0x12;
    }
    ~CallerRecord()
    {
        freeMemoryJobSubReq(&rec);
        free(rec.excludeUsrGroups[0]);
        free(rec.excludeUsrGroups);
    }
};

}  // namespace

TEST(WorkingCopy, FreshCopiesWhileItRunsTheCallersPointersAfter)
{
    CallerRecord caller;
    struct submit before = caller.rec;
    struct submit save;
    ASSERT_EQ(saveAndChangeJobSubReq(&caller.rec, &save), 0);
    EXPECT_EQ(memcmp(&save, &before, sizeof save), 0);
    // Same texts, own storage; lists and the correlator too.
    EXPECT_NE(caller.rec.jobName, before.jobName);
    EXPECT_STREQ(caller.rec.jobName, before.jobName);
    EXPECT_NE(caller.rec.dataGrp, before.dataGrp);
    EXPECT_STREQ(caller.rec.dataGrp, before.dataGrp);
    EXPECT_NE(caller.rec.askedHosts, before.askedHosts);
    EXPECT_STREQ(caller.rec.askedHosts[1], "h2");
    EXPECT_STREQ(caller.rec.askedClusters[0], "c1");
    EXPECT_STREQ(caller.rec.xf[0].execFn, "e");
    EXPECT_EQ(caller.rec.xf[0].options, 3);
    ASSERT_NE(caller.rec.submitExt, before.submitExt);
    EXPECT_STREQ(get_pairFromSubmit_ext(caller.rec.submitExt, 1044), "10 20");
    EXPECT_EQ(((char *)caller.rec.armCorrelator)[511], 'z');
    // The excluded groups stay the caller's.
    EXPECT_EQ(caller.rec.excludeUsrGroups, before.excludeUsrGroups);

    // The driver changes its copy at will; the caller gets its own back.
    add_pair2submit_ext(&caller.rec.submitExt, 1076, "Y");
    free(caller.rec.queue);
    caller.rec.queue = dup("fromEnv");
    restoreJobSubReq(&caller.rec, &save);
    EXPECT_EQ(memcmp(&caller.rec, &before, sizeof before), 0);
    EXPECT_EQ(get_pairFromSubmit_ext(caller.rec.submitExt, 1076), nullptr);

    // Empty lists and missing texts stay empty.
    struct submit bare;
    memset(&bare, 0, sizeof bare);
    bare.numAskedHosts = 0;
    bare.askedHosts = caller.rec.askedHosts;   // a count of 0 copies nothing
    ASSERT_EQ(saveAndChangeJobSubReq(&bare, &save), 0);
    EXPECT_EQ(bare.askedHosts, nullptr);
    EXPECT_EQ(bare.jobName, nullptr);
    EXPECT_EQ(bare.submitExt, nullptr);
    restoreJobSubReq(&bare, &save);
    EXPECT_EQ(bare.askedHosts, caller.rec.askedHosts);

    EXPECT_EQ(saveAndChangeJobSubReq(NULL, &save), -1);
    EXPECT_EQ(saveAndChangeJobSubReq(&bare, NULL), -1);
    restoreJobSubReq(NULL, &save);
    freeMemoryJobSubReq(NULL);
}

TEST(WorkingCopy, EveryFailedAllocationLeavesTheCallersRecord)
{
    CallerRecord caller;
    struct submit before = caller.rec;
    long total = allocfail::eachFailure(
        [&] {
            struct submit save;
            if (saveAndChangeJobSubReq(&caller.rec, &save) == 0)
                restoreJobSubReq(&caller.rec, &save);
        },
        [&](long n) { EXPECT_EQ(memcmp(&caller.rec, &before, sizeof before), 0) << n; });
    EXPECT_GT(total, 45);
}
