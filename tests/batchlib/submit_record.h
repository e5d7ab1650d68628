// Submission records for the codec tests: an empty one with the buffers a
// decode writes into, a full one whose texts all travel inline, and their
// release.
#ifndef SUBMIT_RECORD_H
#define SUBMIT_RECORD_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "xdr_wire.h"
#include "zuk.xdrsub.h"

namespace submitrec {

inline char *dup(const char *s)
{
    return strdup(s);
}

inline char *buffer(const char *text, size_t size = SUBREQ_BUF_LEN)
{
    char *b = (char *)calloc(1, size);
    snprintf(b, size, "%s", text);
    return b;
}

inline char **strings(std::initializer_list<const char *> items)
{
    char **a = (char **)calloc(items.size(), sizeof(char *));
    size_t i = 0;
    for (const char *s : items)
        a[i++] = dup(s);
    return a;
}

// A record whose buffers a decode can write into.
inline submitReq emptyRecord()
{
    submitReq r = {};
    r.fromHost = buffer("");
    r.jobFile = buffer("");
    r.inFile = buffer("");
    r.outFile = buffer("");
    r.errFile = buffer("");
    r.inFileSpool = buffer("");
    r.commandSpool = buffer("");
    r.hostSpec = buffer("");
    r.cwd = buffer("", SUBREQ_CHKPNTDIR_LEN);
    r.subHomeDir = buffer("");
    r.chkpntDir = buffer("", SUBREQ_CHKPNTDIR_LEN);
    return r;
}

// Every member set; strings are short enough to travel inline.
inline submitReq fullRecord()
{
    submitReq r = emptyRecord();
    r.options = 0x11;
    r.queue = dup("normal");
    r.resReq = dup("mem>1");
    r.numProcessors = 2;
    strcpy(r.fromHost, "hostF");
    r.dependCond = dup("done(1)");
    r.jobName = dup("job");
    r.command = dup("sleep 1");
    strcpy(r.inFile, "in");
    strcpy(r.outFile, "out");
    strcpy(r.errFile, "err");
    r.preExecCmd = dup("pre");
    strcpy(r.hostSpec, "hs");
    r.numAskedHosts = 2;
    r.askedHosts = strings({"a1", "a2"});
    for (int i = 0; i < ZUK_RLIM_NLIMITS; i++) {
        r.rLimits[i] = i % 3 == 0 ? -1 : i * 10;
        r.rLimits64[i] = -1;
    }
    r.subTime = 1000;
    r.beginTime = 2000;
    r.termTime = 3000;
    r.umask = 022;
    r.sigValue = 9;
    r.restartPid = 0;
    r.chkpntPeriod = 60;
    strcpy(r.subHomeDir, "/home/u");
    strcpy(r.chkpntDir, "/ck");
    strcpy(r.cwd, "/w");
    r.nxf = 1;
    r.xf = (xFile *)calloc(1, sizeof(xFile));
    r.xf[0] = {dup("sf"), dup("ef"), 1};
    r.mailUser = dup("m@x");
    r.projectName = dup("proj");
    r.dulmPort = 7;
    r.maxNumProcessors = 4;
    r.loginShell = dup("/bin/sh");
    r.schedHostType = dup("");
    r.timeEvent = dup("te");
    r.userGroup = dup("ug");
    r.exceptList = dup("ex");
    r.options2 = 0x22;
    strcpy(r.inFileSpool, "is");
    strcpy(r.commandSpool, "cs");
    r.userPriority = 5;
    r.rsvId = dup("r1");
    r.jobGroup = dup("/g");
    r.sla = dup("sla");
    r.extsched = dup("es");
    r.warningAction = dup("USR1");
    r.warningTimePeriod = 30;
    r.licenseProject = dup("lp");
    r.jobFileData = {3, dup("abc")};
    r.options3 = SUBREQ_OPT3_NOTIFY_CMD | SUBREQ_OPT3_JOB_DESCRIPTION;
    r.app = dup("app");
    r.absPriority = dup("ap");
    r.postExecCmd = dup("post");
    r.runtimeEstimation = 100;
    r.requeueEValues = dup("1");
    r.requeue.numExitValues = 1;
    r.requeue.exitValues = (requeueExitValue *)calloc(1, sizeof(requeueExitValue));
    r.requeue.exitValues[0] = {0, 1, 1};
    r.initChkpntPeriod = 10;
    r.migThreshold = 20;
    r.notifyCmd = dup("notify");
    r.jobDescription = dup("desc");
    add_pair2submit_ext(&r.submitExt, SUBMIT_EXT_HARD_MEMLIMIT, "Y");
    r.options4 = 4;
    r.numAskedClusters = 1;
    r.askedClusters = strings({"c1"});
    r.flow_id = dup("fl");
    r.userTgt = {2, dup("tk")};
    r.subcwd = dup("sub");
    r.outdir = dup("od");
    r.gdTmpls = dup("gt");
    r.gdVmActions = dup("ga");
    r.network = {1, 2, 1, dup("tcp")};
    r.allocHostfilePath = dup("ahp");
    r.allocHosts = (allocHostInfo *)calloc(1, sizeof(allocHostInfo));
    r.allocHosts->numAllocHosts = 1;
    r.allocHosts->hostNames = strings({"ah"});
    r.allocHosts->numSlots = (int *)calloc(1, sizeof(int));
    r.allocHosts->numSlots[0] = 3;
    r.nStinFile = 1;
    r.stinFile = (stinFile *)calloc(1, sizeof(stinFile));
    r.stinFile[0] = {1, dup("h"), dup("n"), dup("x"), 5, 6};
    r.dataGrp = dup("dg");
    r.numExcludeUsrGroups = 1;
    r.excludeUsrGroups = strings({"x1"});
    return r;
}

// What the record's owner releases before decoding into it again.
inline void releaseOwnerLists(submitReq *r)
{
    for (int i = 0; r->xf != NULL && i < r->nxf; i++) {
        free(r->xf[i].subFn);
        free(r->xf[i].execFn);
    }
    free(r->xf);
    r->xf = NULL;
    r->nxf = 0;
    free(r->userTgt.data);
    r->userTgt = {0, NULL};
    for (int i = 0; r->excludeUsrGroups != NULL && i < r->numExcludeUsrGroups; i++)
        free(r->excludeUsrGroups[i]);
    free(r->excludeUsrGroups);
    r->excludeUsrGroups = NULL;
    r->numExcludeUsrGroups = 0;
}

// The buffers a decode writes into, and nothing else.
inline void freeBuffers(submitReq *r)
{
    for (char *b : {r->fromHost, r->jobFile, r->inFile, r->outFile, r->errFile, r->inFileSpool, r->commandSpool,
                    r->hostSpec, r->cwd, r->subHomeDir, r->chkpntDir})
        free(b);
}

// Releases everything the record holds, buffers included.
inline void dispose(submitReq *r)
{
    ZORHeader h = hdrOf(34);
    freeWith(xdr_submitReq, r, &h);
    releaseOwnerLists(r);
    freeBuffers(r);
    *r = submitReq{};
}

// fullRecord()'s items from the mail user to the reservation id, the same
// in the full and the forwarded form: as this library's encoder writes them
// at a version, or as a peer of that version does.
inline void mailToRsvWire(Wire &w, int version, bool encoder, const std::string &project = "proj")
{
    auto sent = [&](int gate) { return encoder || version >= gate; };
    if (sent(3))
        w.s("m@x").s(project);
    if (sent(4))
        w.i(7).i(4).s("/bin/sh").s("");
    if (sent(5))
        w.s("te").s("ug").s("ex").i(0x22);
    if (version >= 8)
        w.s("is").s("cs");
    if (sent(8))
        w.i(5);
    if (sent(11))
        w.s("r1");
}

}  // namespace submitrec

#endif
