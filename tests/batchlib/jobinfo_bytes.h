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
#include <initializer_list>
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

// The submission inside a job record, at version 34 (or a version from 27
// on, without what 30 added below it); strings not named here travel
// empty, counts as 0.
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
    // Members that only the field-keyed reply moves one by one.
    int options2 = 0, options3 = 0, options4 = 0;
    int warningTimePeriod = -1;
    std::string warningAction, dependCond, hostSpec, preExecCmd, postExecCmd, notifyCmd, subcwd, userGroup,
        allocHostfilePath, licenseProject, rsvId;
    std::vector<std::string> askedHosts;
    struct Network {
        int options = 0, nInstance = 0, nProtocol = 0;
        std::string protocols;
    } network;
    // The 64-bit limits; the 32-bit ones travel as these cut to 32 bits
    // (-1 above 2147483647).
    std::array<int64_t, 12> rLimits64 = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

inline Wire submissionWire34(const SubmissionFixture &s, unsigned flags, int version = 34)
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
    if (version < 30)
        return w;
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
    // Members that only the field-keyed reply moves.
    std::vector<int> pids;   // processes of the usage record, each its own group
    int aclmask = 0;
    std::string ctnerimage, ctxuser;
    struct HostUsage {
        std::string name;
        int64_t mem = 0, swap = 0;
        int utime = 0, stime = 0;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    std::vector<HostUsage> hostUsage;
    // The detailed pending reasons (sent when firstJobId is 0 and there are
    // entries): per entry its scheduling-object string ids, resource and
    // host string ids and reason code; then the candidate count, the main
    // reason, the string table and a further word.
    struct ReasonRef {
        std::vector<int> objIds;
        int rsrcNameId = -1, hostNameId = -1, reasonCode = 0;
    };
    std::vector<ReasonRef> reasonRefs;
    // The extended job block, sent in its self-described form (header
    // flag 0x2) when present: its flag word, the planned start, the GPUs
    // per host (one list of GPU ids per task), the signal pairs and the
    // slots asked for.
    struct GpuHost {
        std::string host;
        std::vector<std::vector<int>> tasks;
    };
    struct Ext {
        bool present = false;
        int flag = 0;
        int allocStartTime = 0;
        std::vector<GpuHost> gpus;
        std::vector<std::pair<std::string, std::string>> sigExt;
        int numReqSlot = 0;
    } ext;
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

// A record in the self-described form of the descriptor engine: the
// metadata (per type, its fields as field id, framing kind and target
// type), the blocks (id, type, element count, content length, contents),
// then four -1 words. Kinds: -2 a string, 4 an int or a reference (the
// target's block id, -1 for none), 8 a time (its word and 4 bytes of
// padding). A reader binds fields by id, so a type lists only the fields
// that a test needs.
struct SelfDescribed {
    std::vector<std::vector<std::array<int, 3>>> types;
    struct Block {
        int id, type, count;
        Wire body;
    };
    std::vector<Block> blocks;
    int lastId = 0;
    int newBlock() { return ++lastId; }   // block 0 is the record itself
    void block(int id, int type, int count, const Wire &body) { blocks.push_back({id, type, count, body}); }
    Wire wire() const
    {
        Wire w;
        w.i((int)types.size());
        for (size_t t = 0; t < types.size(); t++) {
            w.i((int)t).i((int)types[t].size());
            for (const auto &f : types[t])
                w.i(f[0]).i(f[1]).i(f[2]);
        }
        for (const Block &b : blocks)
            w.i(b.id).i(b.type).i(b.count).i((int)b.body.bytes.size()).add(b.body);
        return w.i(-1).i(-1).i(-1).i(-1);
    }
};

// The extended job block with its flag word, planned start, GPU
// allocation, signal pairs and slots asked for.
inline Wire extBlockWire(const JobFixture::Ext &e)
{
    enum { EXT, JOB, HOST, TASK, GPUPTR, KV, GPU };
    SelfDescribed sd;
    sd.types = {
        {{0, 4, -1}, {3, 8, -1}, {7, 4, JOB}, {8, 4, -1}, {9, 4, KV}, {10, 4, -1}},
        {{0, 4, -1}, {1, 4, HOST}},
        {{0, -2, -1}, {2, 4, -1}, {4, 4, -1}, {5, 4, TASK}},
        {{0, 4, -1}, {1, 4, -1}, {2, 4, GPUPTR}},
        {{0, 4, GPU}},
        {{0, -2, -1}, {1, -2, -1}},
        {{0, 4, -1}},
    };
    Wire root;
    root.i(e.flag).i(e.allocStartTime).i(0);
    if (e.gpus.empty()) {
        root.i(-1);
    } else {
        int job = sd.newBlock(), hosts = sd.newBlock();
        root.i(job);
        sd.block(job, JOB, 1, Wire().i((int)e.gpus.size()).i(hosts));
        Wire hb;
        for (const auto &h : e.gpus) {
            int ngpus = 0;
            for (const auto &t : h.tasks)
                ngpus += (int)t.size();
            hb.s(h.host).i(ngpus).i((int)h.tasks.size());
            if (h.tasks.empty()) {
                hb.i(-1);
                continue;
            }
            int tasks = sd.newBlock();
            hb.i(tasks);
            Wire tb;
            for (size_t k = 0; k < h.tasks.size(); k++) {
                tb.i((int)k).i((int)h.tasks[k].size());
                if (h.tasks[k].empty()) {
                    tb.i(-1);
                    continue;
                }
                int ptrs = sd.newBlock();
                tb.i(ptrs);
                Wire pb;
                for (int id : h.tasks[k]) {
                    int one = sd.newBlock();
                    pb.i(one);
                    sd.block(one, GPU, 1, Wire().i(id));
                }
                sd.block(ptrs, GPUPTR, (int)h.tasks[k].size(), pb);
            }
            sd.block(tasks, TASK, (int)h.tasks.size(), tb);
        }
        sd.block(hosts, HOST, (int)e.gpus.size(), hb);
    }
    root.i((int)e.sigExt.size());
    if (e.sigExt.empty()) {
        root.i(-1);
    } else {
        int kv = sd.newBlock();
        root.i(kv);
        Wire kb;
        for (const auto &p : e.sigExt)
            kb.s(p.first).s(p.second);
        sd.block(kv, KV, (int)e.sigExt.size(), kb);
    }
    root.i(e.numReqSlot);
    sd.block(0, EXT, 1, root);
    return sd.wire();
}

// The header flags that a field-keyed packet of these fields needs: the
// extended block (0x2) and the 64-bit per-host memory figures (0x20).
constexpr unsigned FIELD_PEER_EXT_BLOCK = 0x2u;
constexpr unsigned FIELD_PEER_HOST_MEM64 = 0x20u;

namespace fieldwire {

inline void id(Wire &w, int64_t v)
{
    auto p = splitId(v);
    w.i(p.first).i(p.second);
}

// A 32-bit limit as the encoder cuts it from the 64-bit one.
inline int limit32(int64_t v)
{
    return v > INT_MAX ? -1 : (int)(uint32_t)(uint64_t)v;
}

inline int memInt(int64_t v)
{
    return v <= INT_MAX ? (int)v : 0;
}

// An id/string set of the extension pairs whose key is in keys (every
// pair when keys is empty).
inline void set(Wire &w, const SubmissionFixture &s, std::initializer_list<int> keys, bool firstOnly = true)
{
    std::vector<std::pair<int, std::string>> pairs;
    for (const auto &p : s.ext) {
        bool match = keys.size() == 0;
        for (int k : keys)
            match = match || p.first == k;
        bool seen = false;
        for (const auto &q : pairs)
            seen = seen || (firstOnly && q.first == p.first);
        if (match && !seen)
            pairs.push_back(p);
    }
    w.i((int)pairs.size());
    for (const auto &p : pairs)
        w.i(p.first).s(p.second);
}

inline void names(Wire &w, const std::vector<std::string> &list)
{
    for (const auto &n : list)
        w.s(n);
}

inline void gpuAlloc(Wire &w, const JobFixture::Ext &e)
{
    w.i(e.gpus.empty() ? 0 : 1);
    if (e.gpus.empty())
        return;
    w.i((int)e.gpus.size());
    for (const auto &h : e.gpus) {
        int ngpus = 0;
        for (const auto &t : h.tasks)
            ngpus += (int)t.size();
        w.s(h.host).i(0).i(ngpus).i(0).i(0).i((int)h.tasks.size());   // flag, memrsv, no pairs
        for (size_t k = 0; k < h.tasks.size(); k++) {
            w.i((int)k).i(0).i((int)h.tasks[k].size());
            for (int gpu : h.tasks[k])
                w.i(gpu).i(0).i(0).i(0);   // no static or dynamic data, no pairs
        }
    }
}

typedef void (*Put)(const JobFixture &, const SubmissionFixture &, Wire &);
struct Row {
    int field;
    Put put;
};

// Every reply field by its id, in id order; 65 has no row.
inline const std::vector<Row> &rows()
{
    typedef const JobFixture &J;
    typedef const SubmissionFixture &S;
    static const std::vector<Row> table = {
        {0, [](J j, S, Wire &w) { id(w, j.jobId); }},
        {1, [](J j, S, Wire &w) { w.i(j.status); }},
        {2, [](J j, S, Wire &w) { w.s(j.user); }},
        {3, [](J, S s, Wire &w) { w.elem(Wire().s(s.jobName).s(s.queue).s(s.fromHost).i(s.subTime)); }},
        {4, [](J j, S, Wire &w) { w.i((int)j.toHosts.size()); }},
        {5, [](J j, S, Wire &w) { names(w, j.toHosts); }},
        {6, [](J j, S, Wire &w) { w.i(j.reasons); }},
        {7, [](J j, S, Wire &w) { id(w, j.srcJobId); }},
        {8, [](J j, S, Wire &w) { w.s(j.srcCluster); }},
        {9, [](J j, S, Wire &w) { w.i(j.reasons); }},
        {10, [](J j, S, Wire &w) { w.i(j.isInProvisioning); }},
        {11,
         [](J j, S, Wire &w) {
             w.i(j.hasGk ? 1 : 0);
             if (j.hasGk) {
                 w.i(j.gkFlag).i(j.gkStart).i(j.gkEnd).i((int)j.gkVm.size()).i((int)j.gkOther.size()).s(j.gkReqId);
                 names(w, j.gkVm);
                 names(w, j.gkOther);
             }
         }},
        {12, [](J, S s, Wire &w) { w.i(s.warningTimePeriod); }},
        {13, [](J, S s, Wire &w) { w.s(s.app); }},
        {14, [](J j, S, Wire &w) { w.i(memInt(j.avgMem)); }},
        {15, [](J, S s, Wire &w) { w.s(s.command); }},
        {16,
         [](J j, S, Wire &w) {
             for (int c : j.counter)
                 w.i(c);
         }},
        {17, [](J j, S, Wire &w) { w.f(j.cpuTime); }},
        {18, [](J, S s, Wire &w) { w.s(s.cwd); }},
        {19, [](J, S s, Wire &w) { w.s(s.dependCond); }},
        {20, [](J j, S, Wire &w) { w.s(j.dstCluster); }},
        {21, [](J j, S, Wire &w) { w.s(j.effectiveResReq); }},
        {22, [](J j, S, Wire &w) { w.i(j.endTime); }},
        {23, [](J, S s, Wire &w) { w.s(s.errFile); }},
        {24, [](J j, S, Wire &w) { w.i(j.eStartTime); }},
        {25, [](J j, S, Wire &w) { w.i(j.excptMask); }},
        {26, [](J j, S, Wire &w) { w.s(j.execCwd); }},
        {27, [](J j, S, Wire &w) { w.s(j.execHome); }},
        {28, [](J j, S, Wire &w) { w.i(j.exitInfo); }},
        {29, [](J j, S, Wire &w) { w.i(j.exitStatus); }},
        {30, [](J j, S, Wire &w) { w.s(j.dstCluster); }},
        {31, [](J j, S, Wire &w) { w.i(j.fwdtime); }},
        {32, [](J, S s, Wire &w) { w.s(s.hostSpec); }},
        {33,
         [](J j, S, Wire &w) {
             // Name, the 32-bit memory and swap, the low time halves, the
             // host's pairs, the high time halves, the 64-bit figures.
             w.i((int)j.hostUsage.size());
             for (const auto &h : j.hostUsage) {
                 Wire e;
                 e.s(h.name).i(memInt(h.mem)).i(memInt(h.swap)).i(h.utime).i(h.stime);
                 e.i((int)h.pairs.size()).s("");
                 for (const auto &p : h.pairs)
                     e.elem(Wire().i(1).s(p.first).s(p.second));
                 e.i(0).i(0).u64((uint64_t)h.mem).u64((uint64_t)h.swap);
                 w.elem(e);
             }
         }},
        {34, [](J j, S, Wire &w) { w.f(j.idleFactor); }},
        {35, [](J, S s, Wire &w) { w.s(s.inFile); }},
        {36, [](J, S s, Wire &w) { w.s(s.jobGroup); }},
        {37, [](J j, S, Wire &w) { w.i(j.jobpriority); }},
        {38, [](J, S s, Wire &w) { w.s(s.jobDescription); }},
        {39, [](J j, S, Wire &w) { w.i(j.jType); }},
        {40, [](J j, S, Wire &w) { w.i(memInt(j.maxMem)); }},
        {41, [](J, S s, Wire &w) { w.i(s.maxNumProcessors); }},
        {42, [](J, S s, Wire &w) { w.i(s.numProcessors); }},
        {43,
         [](J, S s, Wire &w) {
             w.i(s.network.options).i(s.network.nInstance).i(s.network.nProtocol).s(s.network.protocols);
         }},
        {44, [](J, S s, Wire &w) { w.i(s.options); }},
        {45, [](J, S s, Wire &w) { w.i(s.options2); }},
        {46, [](J, S s, Wire &w) { w.i(s.options3); }},
        {47, [](J, S s, Wire &w) { w.i(s.options4); }},
        {48, [](J j, S, Wire &w) { w.s(j.outputdir); }},
        {49, [](J, S s, Wire &w) { w.s(s.outFile); }},
        {50, [](J, S s, Wire &w) { w.s(s.postExecCmd); }},
        {51, [](J, S s, Wire &w) { w.s(s.preExecCmd); }},
        {52, [](J, S s, Wire &w) { w.i(limit32(s.rLimits64[10])); }},
        {53, [](J, S s, Wire &w) { w.s(s.projectName); }},
        {54, [](J, S s, Wire &w) { w.s(s.notifyCmd); }},
        {55,
         [](J, S s, Wire &w) {
             w.i(12);
             for (int64_t v : s.rLimits64)
                 w.i(limit32(v));
         }},
        {56, [](J, S s, Wire &w) { w.i(s.runtimeEstimation); }},
        {57, [](J j, S, Wire &w) { w.i(j.runTime); }},
        {58,
         [](J j, S, Wire &w) {
             // The usage record with its processes, each in a group of its
             // own, the high time halves, then the empty key/value list.
             w.i(j.mem).i(j.swap).i(j.utime).i(j.stime).i((int)j.pids.size());
             for (int pid : j.pids)
                 w.elem(Wire().i(pid).i(1).i(pid).i(0));
             w.i((int)j.pids.size());
             for (int pid : j.pids)
                 w.elemInt(pid);
             w.i(0).i(0).add(emptyKvpWire());
         }},
        {59, [](J, S s, Wire &w) { w.s(s.sla); }},
        {60, [](J, S s, Wire &w) { w.i(s.beginTime); }},
        {61, [](J, S s, Wire &w) { w.i(s.termTime); }},
        {62, [](J j, S, Wire &w) { w.i(j.startTime); }},
        {63, [](J, S s, Wire &w) { w.s(s.subcwd); }},
        {64, [](J, S s, Wire &w) { w.s(s.warningAction); }},
        {66, [](J j, S, Wire &w) { w.f(j.aps[0]).f(j.aps[1]).f(j.aps[2]).i(j.apsInt).i(j.apsTime); }},
        {67, [](J j, S, Wire &w) { w.i(j.aclmask); }},
        {68, [](J, S s, Wire &w) { w.s(s.userGroup); }},
        {69, [](J, S s, Wire &w) { w.s(s.allocHostfilePath); }},
        {70, [](J j, S, Wire &w) { w.i((int)j.allocslot.size()); }},
        {71, [](J j, S, Wire &w) { names(w, j.allocslot); }},
        {72,
         [](J j, S, Wire &w) {
             w.i(j.hasEst ? 1 : 0);
             if (j.hasEst)
                 w.i(j.estFlag).i(j.estJobStartTime).s(j.estJobAlloc).i(j.estStartTime).i(j.estUpdateTime);
         }},
        {73, [](J, S s, Wire &w) { set(w, s, {1025}); }},
        {74, [](J j, S, Wire &w) { w.s(j.combinedResReq); }},
        {75, [](J j, S, Wire &w) { w.i(j.pendState); }},
        {76, [](J j, S, Wire &w) { w.i(j.pendIneligibleTime); }},
        {77, [](J j, S, Wire &w) { w.i(j.totalPendingTime); }},
        {78,
         [](J j, S, Wire &w) {
             id(w, j.firstJobId);
             if (j.firstJobId != 0)
                 return;
             w.i(j.hasPendingBlock ? 1 : 0);
             if (!j.hasPendingBlock)
                 return;
             w.i((int)j.reasonRefs.size());
             for (const auto &r : j.reasonRefs) {
                 Wire e;
                 e.i((int)r.objIds.size());
                 for (int o : r.objIds)
                     e.i(o);
                 w.elem(e.i(r.rsrcNameId).i(r.hostNameId).i(r.reasonCode));
             }
             for (int v : j.pendVals)
                 w.i(v);
         }},
        {79, [](J, S s, Wire &w) { set(w, s, {1032}); }},
        {80, [](J, S s, Wire &w) { set(w, s, {1033}); }},
        {81, [](J j, S, Wire &w) { w.s(j.apsdetail); }},
        {82, [](J j, S, Wire &w) { w.s(j.chargeGroup); }},
        {83, [](J, S s, Wire &w) { w.s(s.licenseProject); }},
        {84, [](J j, S, Wire &w) { id(w, j.srcJobId); }},
        {85, [](J j, S, Wire &w) { id(w, j.dstJobId); }},
        {86, [](J j, S, Wire &w) { id(w, j.jobId); }},
        {87, [](J j, S, Wire &w) { w.i(j.nthreads); }},
        {88, [](J, S s, Wire &w) { set(w, s, {}, false); }},
        {89, [](J, S s, Wire &w) { set(w, s, {}, false); }},
        {90, [](J, S s, Wire &w) { set(w, s, {1021}); }},
        {91,
         [](J j, S, Wire &w) {
             for (const auto &m : j.msgs)
                 if (m.idx == 0 && m.desc.find(":gpus=") != std::string::npos) {
                     w.i(1).s(m.desc).i(m.idx);
                     return;
                 }
             w.i(0);
         }},
        {92, [](J, S s, Wire &w) { w.s(s.rsvId); }},
        {93, [](J, S s, Wire &w) { set(w, s, {1060}); }},
        {94, [](J j, S, Wire &w) { gpuAlloc(w, j.ext); }},
        {95,
         [](J j, S, Wire &w) {
             w.i((int)j.ext.sigExt.size());
             for (const auto &p : j.ext.sigExt)
                 w.s(p.first).s(p.second);
         }},
        {96, [](J j, S, Wire &w) { w.i(j.ext.numReqSlot); }},
        {97, [](J, S s, Wire &w) { set(w, s, {1042}); }},
        {98,
         [](J, S s, Wire &w) {
             w.i(12);
             for (int64_t v : s.rLimits64)
                 w.u64((uint64_t)v);
         }},
        {99, [](J j, S, Wire &w) { w.u64((uint64_t)j.avgMem); }},
        {100, [](J j, S, Wire &w) { w.u64((uint64_t)j.maxMem); }},
        {101, [](J, S s, Wire &w) { w.i((int)s.askedHosts.size()); }},
        {102, [](J, S s, Wire &w) { names(w, s.askedHosts); }},
        {103, [](J, S s, Wire &w) { set(w, s, {1098}); }},
        {104,
         [](J j, S, Wire &w) {
             bool planned = (j.ext.flag & 0x1) && j.ext.allocStartTime > 0;
             w.i(planned ? 1 : 0);
             if (planned)
                 w.i(1099).s(std::to_string(j.ext.allocStartTime));
         }},
        {105, [](J j, S, Wire &w) { w.s(j.ctnerimage); }},
        {106, [](J j, S, Wire &w) { w.s(j.ctxuser); }},
    };
    return table;
}

}  // namespace fieldwire

// One packet of a field-keyed job query (version 34 and later): the asked
// fields of the job in the order of the request's list, each as its own
// row of the per-field table writes it, then the extended job block when
// the job has one. false when an id lies outside 0 to 106. flags receives
// the header flags the packet needs.
inline bool fieldPacketWire(const JobFixture &j, const SubmissionFixture &s, const std::vector<int> &fields,
                            Wire *out, unsigned *flags = nullptr)
{
    static const std::array<fieldwire::Put, 107> byId = [] {
        std::array<fieldwire::Put, 107> a = {};
        for (const fieldwire::Row &r : fieldwire::rows())
            a[(size_t)r.field] = r.put;
        return a;
    }();
    unsigned need = 0;
    for (int field : fields) {
        if (field < 0 || field >= (int)byId.size())
            return false;
        if (byId[(size_t)field] != nullptr)
            byId[(size_t)field](j, s, *out);
        if (field == 33 && !j.hostUsage.empty())
            need |= FIELD_PEER_HOST_MEM64;
    }
    if (j.ext.present) {
        out->add(extBlockWire(j.ext));
        need |= FIELD_PEER_EXT_BLOCK;
    }
    if (flags != nullptr)
        *flags = need;
    return true;
}

} // namespace jobinfo_bytes

#endif
