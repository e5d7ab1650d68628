// Job-information messages written from their field tables with the
// system's XDR primitives (libtirpc), never with the library's codecs: the
// head and the job records that a master daemon of a given version sends,
// for the codec tests and for the master-daemon peer that streams jobs.
//
// headWire() and jobReplyWire() give message bodies; the sender frames each
// behind a message header of the same version. At version 34 a job record
// carries the header flags JOBREPLY_PEER_FLAGS: the absolute-priority text
// (0x1) and the submission's trailing block (0x8), but no extended job
// block (0x2), whose self-described form only the descriptor engine writes.
#ifndef JOBINFO_BYTES_H
#define JOBINFO_BYTES_H

#include <limits.h>
#include <stdint.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "xdr_wire.h"

#define JOBREPLY_PEER_FLAGS 0x9u

namespace jobinfo_bytes {

// A 64-bit job id as it travels: job number, then the index with its sign
// bit cleared; -1 as -1 and 0.
inline std::pair<int, int> splitId(int64_t id)
{
    if (id == -1)
        return {-1, 0};
    return {(int)(uint32_t)((uint64_t)id & 0xffffffffu), (int)(((uint64_t)id >> 32) & 0x7fffffffu)};
}

struct HeadFixture {
    std::vector<int64_t> jobIds;
    std::vector<std::string> hosts;
    struct Cluster {
        std::string name;
        std::vector<std::string> hosts;
    };
    std::vector<Cluster> clusters;
    struct RefTable {
        int tableId;
        std::vector<std::pair<int, std::string>> strings;
    };
    std::vector<RefTable> refTables;
    struct Reason {
        std::vector<int> ids;
        std::string msg;
    };
    std::vector<Reason> reasons;
    std::vector<std::pair<std::string, std::string>> rsrcMsgs;   // only entries with a text
};

// The head as a daemon of that version sends it, without the extended block.
inline Wire headWire(const HeadFixture &h, int version)
{
    Wire w;
    w.i((int)h.jobIds.size()).i((int)h.hosts.size());
    for (int64_t id : h.jobIds)
        w.i(splitId(id).first);
    for (const auto &name : h.hosts)
        w.s(name);
    if (version >= 8)
        for (int64_t id : h.jobIds)
            w.i(splitId(id).second);
    if (version >= 11) {
        w.i((int)h.clusters.size());
        for (const auto &c : h.clusters) {
            w.s(c.name).i((int)c.hosts.size());
            for (const auto &name : c.hosts)
                w.s(name);
        }
    }
    if (version >= 34) {
        w.i((int)h.refTables.size());
        for (const auto &t : h.refTables) {
            Wire e;
            e.i(t.tableId).i((int)t.strings.size());
            for (const auto &s : t.strings)
                e.i(s.first).s(s.second);
            w.elem(e);
        }
        w.i((int)h.reasons.size());
        for (const auto &r : h.reasons) {
            Wire e;
            e.i((int)r.ids.size());
            for (int id : r.ids)
                e.elemInt(id);
            e.s(r.msg);
            w.elem(e);
        }
        w.i((int)h.rsrcMsgs.size());
        for (const auto &r : h.rsrcMsgs)
            w.elem(Wire().s(r.first).s(r.second));
    }
    return w;
}

// The submission inside a job record, at version 34; strings not named
// here travel empty, counts as 0.
struct SubmissionFixture {
    int options = 0;
    std::string queue = "normal";
    std::string resReq = "";
    int numProcessors = 1;
    std::string fromHost = "hostS";
    std::string jobName = "job";
    std::string command = "sleep 100";
    std::string inFile, outFile, errFile;
    int subTime = 1700000000, beginTime = 0, termTime = 0;
    std::string subHomeDir = "/home/u", cwd = "/home/u/w";
    std::string projectName = "default";
    int maxNumProcessors = 1;
    int userPriority = -1;
    std::string app;
    std::string jobGroup, sla;
    std::string jobDescription;
    int runtimeEstimation = -1;
    std::vector<std::pair<int, std::string>> ext;   // submission extension pairs
};

inline Wire submissionWire34(const SubmissionFixture &s, unsigned flags)
{
    Wire w;
    w.i(s.options).s(s.queue).s(s.resReq).i(s.numProcessors);
    w.s(s.fromHost).s("").s(s.jobName).s(s.command).s("");   // dependCond, jobFile
    w.s(s.inFile).s(s.outFile).s(s.errFile).s("").s("");     // preExecCmd, hostSpec
    w.i(0);                                                  // asked hosts
    w.i(12);
    for (int i = 0; i < 12; i++)
        w.i(-1);
    w.i(s.subTime).i(s.beginTime).i(s.termTime).i(022).i(0).i(0).i(0);
    w.s(s.subHomeDir).s("").s(s.cwd);                        // chkpntDir between
    w.i(0).i(0);                                             // transfer files, AFS tokens
    w.s("").s(s.projectName);                                // mailUser
    w.i(0).i(s.maxNumProcessors).s("").s("");                // loginShell, schedHostType
    w.s("").s("").s("").i(0);                                // timeEvent, userGroup, exceptList, options2
    w.s("").s("");                                           // spool files
    w.i(s.userPriority).s("");                               // rsvId
    w.s(s.jobGroup).s(s.sla).s("").s("").i(-1);             // jobGroup, sla, extsched, warning
    w.s("");                                                 // licenseProject
    w.i(0);                                                  // job file bytes
    w.i(0).s(s.app);                                         // options3
    w.i(0);                                                  // id/string set
    w.s("").s("").i(s.runtimeEstimation);                    // absPriority, postExecCmd, estimation
    w.s("").i(0).i(0).i(-1);                                 // requeue values, initial period, migration
    w.s("").i(0);                                            // notifyCmd, options4
    w.i(0).s("");                                            // asked clusters, flow id
    w.i(0);                                                  // user ticket
    w.s(s.cwd).s("").s("").s("");                            // subcwd, outdir, templates, actions
    w.i(0).i(0).i(0);                                        // network requirement
    w.s("").elem(Wire().i(0));                               // host file, allocated hosts
    w.i(0).s("");                                            // stage-in files, data group
    if (flags & 0x8)
        w.i(0);                                              // excluded user groups
    return w;
}

// A job as the tests and the peer stream it. Defaults are a running job of
// one host with a few of every list, so that a field out of place shows.
struct JobFixture {
    int64_t jobId = 1234;
    int status = 4;
    int reasons = 0, reasons2 = 0;
    int startTime = 1700000100, endTime = 0;
    float cpuTime = 12.5f;
    std::vector<std::string> toHosts = {"hostA", "hostA", "hostB"};
    std::vector<std::pair<float, float>> loads = {{1.5f, 3.0f}, {0.25f, 0.5f}};
    std::vector<int> reasonTb = {7, 9};
    int fixedInt = 3;
    std::string user = "alice";
    int64_t firstJobId = 0;
    int exitStatus = 0, ver3Int = 5;
    std::string execHome = "/home/alice", execCwd = "/home/alice/w", execUsername = "alice";
    int reserveTime = 1700000050, ver4Int = 6, fixedTime = 1700000001;
    int mem = 2048, swap = 4096, utime = 11, stime = 2;
    int lastEventTime = 1700000200, nextEventTime = 1700000300, eventTimeLeft = 100, eStartTime = 1700000090;
    unsigned short ver6Short = 17;
    int jobpriority = 50;
    struct Msg {
        std::string desc;
        int idx, uid, msgLong, time, msgInt;
        std::string user;
    };
    std::vector<Msg> msgs = {{"note", 0, 1001, 8, 1700000150, 2, "bob"}};
    int remoteClusterIdx = -1;
    std::string detailReason = "detail";
    int nthreads = 4;
    float idleFactor = 0.75f;
    int excptMask = 0;
    std::string ver13Text = "t13", execRusage = "mem=10";
    int ver15TimeValue = 1700000400;
    std::vector<std::string> ver15Texts = {"x", "y"};
    float aps[3] = {1.0f, 2.0f, 3.0f};
    // Record kind (1 job, 2 job group, 3 array summary) and a group's place.
    int jType = 1;
    std::string parentGroup, groupName, groupDepend, groupTimeEvent;
    std::array<int, 14> counter = {};
    int runTime = 3600;
    struct Item {
        std::string name;
        std::vector<float> values;
        int itemInt;
    };
    std::vector<Item> reserveItems = {{"mem", {512.0f}, 1}};
    int apsInt = 8, ver21Int = 9, apsTime = 1700000500, ver21Time = 1700000600;
    std::vector<std::string> ver21Hosts = {"h21"};
    std::string chargeGroup = "cg";
    int exitInfo = 0;
    int64_t avgMem = 1000, maxMem = 3000;
    int fwdtime = 0;
    std::string dstCluster = "dst", ver26Text1 = "a", ver26Text2 = "b", combinedResReq = "select[mem>1]",
                effectiveResReq = "select[mem>1] rusage[mem=2]";
    int64_t srcJobId = 77, dstJobId = 88;
    std::string srcCluster = "src";
    bool hasGk = true;
    int gkFlag = 1, gkStart = 10, gkEnd = 20;
    std::string gkReqId = "req1";
    std::vector<std::string> gkVm = {"vm1"}, gkOther = {"o1", "o2"};
    std::string outputdir = "/out";
    int isInProvisioning = 0, ver26Int = 2;
    std::vector<std::pair<int, std::string>> networks = {{2, "net0"}};
    std::string ver29Text = "t29";
    std::vector<std::string> ver30Hosts = {"h30"}, allocslot = {"hostA", "hostB"};
    bool hasPendingBlock = true;
    std::array<int, 4> pendVals = {1, 2, 3, 4};
    bool hasEst = true;
    int estFlag = 1, estJobStartTime = 1700001000, estStartTime = 1700001001, estUpdateTime = 1700001002;
    std::string estJobAlloc = "2*hostA";
    int pendState = 1, pendIneligibleTime = 5, totalPendingTime = 60;
    std::string apsdetail = "aps";
};

// The descriptor engine's form of an empty key/value list: its two types
// (the list and the pair record) with their field ids and kinds, then the
// list's record block and the end mark.
inline Wire emptyKvpWire()
{
    static const int words[] = {2, 0, 2, 0, 4, -1, 1, 4, 1, 1, 2, 0, -2, -1, 1, -2,
                                -1, 0, 0, 1, 8, 0, -1, -1, -1, -1, -1};
    Wire w;
    for (int v : words)
        w.i(v);
    return w;
}

// A job record body. encoder: as this library's encoder writes at that
// version (every always-written field); else as a daemon of that version
// sends it. submission: the bytes of the embedded submission record, by
// default submissionWire34 (version 34 only). The extended job block is
// not written: a caller of the encoder form appends it.
inline Wire jobReplyWire(const JobFixture &j, int version, unsigned flags, bool encoder = false,
                         const Wire *submission = nullptr)
{
    auto both = [&](int v) { return version >= v; };
    auto sent = [&](int v) { return encoder || version >= v; };
    auto hosts = [](Wire &w, const std::vector<std::string> &names) {
        w.i((int)names.size());
        for (const auto &n : names)
            w.s(n);
    };
    Wire w;
    if (both(5)) {
        w.i(j.jType).s(j.parentGroup).s(j.groupName);
        for (int i = 0; i < 8; i++)
            w.i(j.counter[i]);
        if (j.jType == 2) {
            // A job group: its own short form ends the message.
            auto [number, idx] = splitId(j.jobId);
            w.i(number).i(j.status).i(j.reasons).i(j.reasons2).i(j.startTime).i(j.eStartTime).i(j.endTime);
            w.i(j.lastEventTime).i(j.nextEventTime).i(j.eventTimeLeft).f(j.cpuTime).i((int)j.toHosts.size());
            w.i(j.fixedInt).s(j.user).s(j.groupDepend).s(j.groupTimeEvent).i(j.fixedTime).s(j.groupName);
            if (sent(8))
                w.i(idx);
            if (both(26)) {
                auto src = splitId(j.srcJobId), dst = splitId(j.dstJobId);
                w.i(src.first).i(dst.first).i(src.second).i(dst.second);
            }
            if (sent(26))
                w.s(j.srcCluster);
            return w;
        }
    }
    auto [job, index] = splitId(j.jobId);
    int64_t first = both(34) ? j.firstJobId : 0;
    w.i(job).i(j.status).i(j.reasons).i(j.reasons2).i(j.startTime).i(j.endTime).f(j.cpuTime);
    w.i((int)j.toHosts.size()).i((int)j.loads.size()).i((int)j.reasonTb.size()).i(j.fixedInt).s(j.user);
    if (both(34))
        w.i(splitId(first).first).i(splitId(first).second);
    for (const auto &l : j.loads)
        w.f(l.first).f(l.second);
    if (first == 0)
        for (int r : j.reasonTb)
            w.i(r);
    for (const auto &h : j.toHosts)
        w.s(h);
    w.elem(submission != nullptr ? *submission : submissionWire34(SubmissionFixture(), flags));
    if (sent(3))
        w.i(j.exitStatus).i(j.ver3Int).s(j.execHome).s(j.execCwd).s(j.execUsername);
    if (sent(4))
        w.i(j.reserveTime).i(j.ver4Int);
    w.i(j.fixedTime);
    w.i(j.mem).i(j.swap).i(j.utime).i(j.stime).i(0).i(0);
    if (both(34))
        w.i(0).i(0);
    if (sent(5))
        w.i(j.lastEventTime).i(j.nextEventTime).i(j.eventTimeLeft).i(j.eStartTime);
    if (sent(6))
        w.u16(j.ver6Short);
    if (sent(8)) {
        w.i(j.jobpriority).i((int)j.msgs.size());
        for (const auto &m : j.msgs)
            w.s(m.desc).i(m.idx).i(m.uid).i(m.msgLong).i(m.time).i(m.msgInt);
        w.i(index);
    }
    if (both(9))
        for (const auto &m : j.msgs)
            w.s(m.user);
    if (both(11))
        w.i(j.remoteClusterIdx);
    if (both(12))
        w.s(j.detailReason);
    if (sent(13))
        w.i(j.nthreads).f(j.idleFactor).i(j.excptMask);
    if (both(13))
        w.s(j.ver13Text);
    if (both(14))
        w.s(j.execRusage);
    if (both(15))
        w.i(j.ver15TimeValue);
    if (sent(15))
        hosts(w, j.ver15Texts);
    if (both(18))
        w.f(j.aps[0]).f(j.aps[1]).f(j.aps[2]);
    if (both(19))
        for (int i = 8; i < 14; i++)
            w.i(j.counter[i]);
    if (both(21)) {
        w.i(j.runTime).i((int)j.reserveItems.size());
        for (const auto &it : j.reserveItems) {
            Wire e;
            e.s(it.name == "slots" ? "slot" : it.name).i((int)it.values.size()).i(it.itemInt);
            for (float v : it.values)
                e.f(v);
            w.elem(e);
        }
    }
    if (sent(21)) {
        w.i(j.apsInt).i(j.ver21Int).i(j.apsTime).i(j.ver21Time);
        hosts(w, j.ver21Hosts);
    }
    if (both(22))
        w.s(j.chargeGroup);
    if (both(23))
        w.i(j.exitInfo);
    if (both(24))
        w.i(0);   // per-host usage
    if (sent(26)) {
        w.i(j.avgMem <= INT_MAX ? (int)j.avgMem : 0).i(j.maxMem <= INT_MAX ? (int)j.maxMem : 0);
        w.i(j.fwdtime).s(j.dstCluster).s(j.ver26Text1).s(j.ver26Text2).s(j.combinedResReq).s(j.effectiveResReq);
    }
    if (both(26)) {
        auto src = splitId(j.srcJobId), dst = splitId(j.dstJobId);
        w.i(src.first).i(dst.first).i(src.second).i(dst.second);
    }
    if (sent(26))
        w.s(j.srcCluster);
    if (sent(25)) {
        w.i(j.hasGk ? 1 : 0);
        if (j.hasGk) {
            w.i(j.gkFlag).i(j.gkStart).i(j.gkEnd).i((int)j.gkVm.size()).i((int)j.gkOther.size()).s(j.gkReqId);
            for (const auto &n : j.gkVm)
                w.s(n);
            for (const auto &n : j.gkOther)
                w.s(n);
        }
    }
    if (sent(26))
        w.s(j.outputdir).i(j.isInProvisioning).i(j.ver26Int);
    if (sent(27)) {
        w.i((int)j.networks.size());
        for (const auto &n : j.networks)
            w.elem(Wire().i(n.first).s(n.second));
        w.i(0);   // affinity hosts
    }
    if (sent(29))
        w.s(j.ver29Text);
    if (sent(30)) {
        hosts(w, j.ver30Hosts);
        hosts(w, j.allocslot);
    }
    if (both(34) && first == 0) {
        w.i(j.hasPendingBlock ? 1 : 0);
        if (j.hasPendingBlock)
            w.i(0).i(j.pendVals[0]).i(j.pendVals[1]).i(j.pendVals[2]).i(j.pendVals[3]);
    }
    if (sent(34)) {
        w.i(j.hasEst ? 1 : 0);
        if (j.hasEst)
            w.i(j.estFlag).i(j.estJobStartTime).s(j.estJobAlloc).i(j.estStartTime).i(j.estUpdateTime);
        w.i(j.pendState).i(j.pendIneligibleTime).i(j.totalPendingTime);
    }
    if (both(34))
        w.add(emptyKvpWire());
    if (encoder || version > 34 || (version == 34 && (flags & 0x1)))
        w.s(j.apsdetail);
    return w;
}

// One packet of a field-keyed job query (version 34 and later): the asked
// fields of the job in the order of the request's list. Only the fields of
// the default list travel here (job id, user, status, the short submission,
// execution hosts, reasons, source job and cluster, provisioning, start and
// end times, resource requirements, limits); false when the list asks for
// another.
inline bool fieldPacketWire(const JobFixture &j, const SubmissionFixture &s, const std::vector<int> &fields,
                            Wire *out)
{
    Wire &w = *out;
    for (int id : fields) {
        switch (id) {
        case 0: {
            auto p = splitId(j.jobId);
            w.i(p.first).i(p.second);
            break;
        }
        case 1: w.i(j.status); break;
        case 2: w.s(j.user); break;
        case 3: w.elem(Wire().s(s.jobName).s(s.queue).s(s.fromHost).i(s.subTime)); break;
        case 4: w.i((int)j.toHosts.size()); break;
        case 5:
            for (const std::string &h : j.toHosts)
                w.s(h);
            break;
        case 6: w.i(j.reasons); break;
        case 7: {
            auto p = splitId(j.srcJobId);
            w.i(p.first).i(p.second);
            break;
        }
        case 8: w.s(j.srcCluster); break;
        case 10: w.i(j.isInProvisioning); break;
        case 11: w.i(0); break;   // no gkinfo record
        case 21: w.s(j.effectiveResReq); break;
        case 22: w.i(j.endTime); break;
        case 32: w.s(""); break;   // no host spec
        case 56: w.i(0); break;    // no run-time estimate
        case 62: w.i(j.startTime); break;
        case 74: w.s(j.combinedResReq); break;
        case 16:
            for (int c : j.counter)
                w.i(c);
            break;
        case 29: w.i(j.exitStatus); break;
        case 38: w.s(s.jobDescription); break;
        case 39: w.i(j.jType); break;
        case 44: w.i(s.options); break;
        case 49: w.s(s.outFile); break;
        case 55:   // no limits
            w.i(12);
            for (int i = 0; i < 12; i++)
                w.i(-1);
            break;
        case 57: w.i(j.runTime); break;
        case 75: w.i(j.pendState); break;
        case 76: w.i(j.pendIneligibleTime); break;
        case 77: w.i(j.totalPendingTime); break;
        case 79:
        case 80: {   // the effective limits travel as extension pairs 1032 and 1033
            int key = id == 79 ? 1032 : 1033;
            std::vector<std::pair<int, std::string>> pairs;
            for (const auto &p : s.ext)
                if (p.first == key)
                    pairs.push_back(p);
            w.i((int)pairs.size());
            for (const auto &p : pairs)
                w.i(p.first).s(p.second);
            break;
        }
        case 98:
            w.i(12);
            for (int i = 0; i < 12; i++)
                w.i(-1).i(-1);
            break;
        default: return false;
        }
    }
    return true;
}

} // namespace jobinfo_bytes

#endif
