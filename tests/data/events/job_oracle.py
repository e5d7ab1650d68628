#!/usr/bin/env python3
"""Job submission, modification, switch, move, start, start acceptance and
status lines written from the line layout tables, independent of the library. For each record and each gate
version it prints the line of that version ("L line") and the fields that a
reader of that version must give ("F name value", "<null>" for no string),
then "E". Lists print their count under their own name and their entries as
name[i]; results print as name[i].field."""
import random
import struct
import sys

NULL = "<null>"


def f32(text):
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


def eq(v, x):
    return abs(v - x) <= 1e-5 * abs(v)


def at_least(v, x):
    return eq(v, x) or v > x


def above(v, x):
    return not eq(v, x) and v > x


def s32(x):
    return x - 2**32 if x >= 2**31 else x


def q(text):
    return ' "' + text.replace('"', '""') + '"'


class Out:
    """One line and the fields expected of its reader."""

    def __init__(self, head):
        self.text = head
        self.fields = []

    def put(self, s):
        self.text += s

    def f(self, name, value):
        self.fields.append((name, NULL if value is None else str(value)))

    def emit(self):
        print("L " + self.text)
        for name, value in self.fields:
            print("F %s %s" % (name, value))
        print("E")


class Gen:
    def __init__(self, rnd):
        self.r = rnd

    def i(self, lo=-1000, hi=100000):
        return self.r.randint(lo, hi)

    def s(self, lo=0, hi=12):
        alphabet = 'abcdefgh XYZ012-_/."'
        return "".join(self.r.choice(alphabet) for _ in range(self.r.randint(lo, hi)))

    def name(self):
        return "".join(self.r.choice("abcdefghijklmnop") for _ in range(self.r.randint(1, 10)))

    def bits(self, choices):
        w = 0
        for b in choices:
            if self.r.random() < 0.6:
                w |= b
        return w


def rmt_old(g):
    succ = [g.r.randint(1, 2**40) for _ in range(g.r.randint(0, 3))]
    fail = [(g.r.randint(1, 2**40), g.i(0, 50)) for _ in range(g.r.randint(0, 2))]
    return {"rmtCluster": g.name(), "rmtJobCtrlId": g.s(1), "succ": succ, "fail": fail}


def put_rmt_old(o, name, rec, i):
    o.put(q(rec["rmtCluster"]) + q(rec["rmtJobCtrlId"]) + " %d" % len(rec["succ"]))
    for j in rec["succ"]:
        o.put(" %d" % j)
    o.put(" %d" % len(rec["fail"]))
    for j, reason in rec["fail"]:
        o.put(" %d %d" % (j, reason))
    p = "%s[%d]." % (name, i)
    o.f(p + "rmtCluster", rec["rmtCluster"])
    o.f(p + "rmtJobCtrlId", rec["rmtJobCtrlId"])
    o.f(p + "numSuccJobId", len(rec["succ"]))
    for k, j in enumerate(rec["succ"]):
        o.f(p + "succJobIdArray[%d]" % k, j)
    o.f(p + "numFailJobId", len(rec["fail"]))
    for k, (j, reason) in enumerate(rec["fail"]):
        o.f(p + "failJobIdArray[%d]" % k, j)
        o.f(p + "failReason[%d]" % k, reason)


def ranges(g, lo=0):
    return [(g.i(0, 100), g.i(100, 200), g.i(1, 5)) for _ in range(g.r.randint(lo, 3))]


def put_ranges(o, name, rs):
    o.put(" %d" % len(rs))
    o.f(name + ".indexRangeCnt", len(rs))
    for k, (a, b, c) in enumerate(rs):
        o.put(" %d %d %d" % (a, b, c))
        o.f("%s[%d]" % (name, k), "%d %d %d" % (a, b, c))


def rmt_new(g):
    return {"rmtCluster": g.name(), "rmtJobCtrlId": g.s(1),
            "succ": [(g.i(1, 10**6), ranges(g)) for _ in range(g.r.randint(0, 2))],
            "fail": [(g.i(1, 10**6), ranges(g), g.i(0, 50)) for _ in range(g.r.randint(0, 2))]}


def put_rmt_new(o, name, rec, i):
    p = "%s[%d]." % (name, i)
    o.put(q(rec["rmtCluster"]) + q(rec["rmtJobCtrlId"]) + " %d" % len(rec["succ"]))
    o.f(p + "rmtCluster", rec["rmtCluster"])
    o.f(p + "rmtJobCtrlId", rec["rmtJobCtrlId"])
    o.f(p + "numSuccJobId", len(rec["succ"]))
    for k, (base, rs) in enumerate(rec["succ"]):
        o.put(" %d" % base)
        o.f(p + "succ[%d].baseID" % k, base)
        put_ranges(o, p + "succ[%d]" % k, rs)
    o.put(" %d" % len(rec["fail"]))
    o.f(p + "numFailJobId", len(rec["fail"]))
    for k, (base, rs, reason) in enumerate(rec["fail"]):
        o.put(" %d" % base)
        o.f(p + "fail[%d].baseID" % k, base)
        put_ranges(o, p + "fail[%d]" % k, rs)
        o.put(" %d" % reason)
        o.f(p + "failReason[%d]" % k, reason)


def put_list(o, name, count_name, items, read=True):
    o.put(" %d" % len(items))
    for s in items:
        o.put(q(s))
    if read:
        o.f(count_name, len(items))
        for k, s in enumerate(items):
            o.f("%s[%d]" % (name, k), s)


SIZE_LIMITS = (1, 2, 3, 4, 5, 8)


def limits(g):
    lim = []
    for i in range(12):
        if g.r.random() < 0.3:
            lim.append(-1)
        elif i in SIZE_LIMITS:
            lim.append(1024 * g.i(0, 2000000))
        else:
            lim.append(g.i(0, 2**31 - 1))
    return lim


def complete(o, lim, ext, project):
    """Completion from the extension pairs: project name and 64-bit limits."""
    pairs = dict(ext)
    if 1062 in pairs:
        project = pairs[1062]
    l64 = [-1] * 12
    if 1086 in pairs:
        for i, t in enumerate(pairs[1086].split()[:12]):
            l64[i] = int(t)
    for i in range(12):
        if l64[i] == -1 and lim[i] >= 0:
            l64[i] = lim[i]
        o.f("rLimits64[%d]" % i, l64[i])
    return project


def network_to_data_group(o, rec, v, o4, S):
    """The network requirement, allocated hosts, stage-in files and data
    group that both submission lines carry from 9.11 and 9.13 on."""
    F = o.f
    strs = rec["s"]
    if at_least(v, 9.11):
        o.put(" %d %d %d" % tuple(rec["network"]) + q(strs["protocols"]))
        F("network", "%d %d %d" % tuple(rec["network"]))
        F("protocols", strs["protocols"])
    else:
        F("network", "0 0 0")
        F("protocols", None)
    a913 = at_least(v, 9.13)
    S("allocHostfilePath", a913)
    hosts = rec["allocHosts"] if a913 else []
    if a913:
        o.put(" %d" % len(hosts))
        for h, n in hosts:
            o.put(q(h) + " %d" % n)
    F("allocHosts", len(hosts))
    for k, (h, n) in enumerate(hosts):
        F("allocHosts[%d]" % k, "%s %d" % (h, n))
    stin = rec["stin"] if a913 and o4 & 0x200000 else []
    if stin:
        o.put(" %d" % len(stin))
        for opt, h, n, hs, size, mt in stin:
            o.put(" %d" % opt + q(h) + q(n) + q(hs) + " %d %d" % (size, mt))
    F("nStinFile", len(stin))
    for k, e in enumerate(stin):
        F("stinFile[%d]" % k, "%d|%s|%s|%s|%d|%d" % e)
    S("dataGrp", a913 and o4 & 0x800000)


def job_new(g, ver, rec):
    v = f32(ver)
    o = Out('"JOB_NEW" "%s" %d' % (ver, rec["t"]))
    F = o.f
    strs = rec["s"]

    def S(name, present=True, default=""):
        if present:
            o.put(q(strs[name]))
            F(name, strs[name])
        else:
            F(name, default)

    def I(name, present=True, default=0, fmt=" %d"):
        if present:
            o.put(fmt % rec[name])
            F(name, rec[name])
        else:
            F(name, default)

    for n in ("jobId", "userId", "options", "numProcessors", "submitTime", "beginTime",
              "termTime", "sigValue", "chkpntPeriod", "restartPid"):
        I(n)
    S("userName")
    lim = rec["lim"]
    convert = not (rec["options"] & 0x80000000)
    read_lim = list(lim)
    for i in range(11):
        o.put(" %d" % lim[i])
    S("hostSpec")
    o.put(" %6.2f %d" % (rec["hostFactor"], rec["umask"]))
    F("hostFactor", "%.2f" % rec["hostFactor"])
    F("umask", rec["umask"])
    for n in ("queue", "resReq", "fromHost", "cwd", "chkpntDir", "inFile", "outFile", "errFile",
              "subHomeDir", "jobFile"):
        S(n)
    put_list(o, "askedHosts", "numAskedHosts", rec["askedHosts"])
    for n in ("dependCond", "preExecCmd", "jobName", "command"):
        S(n)
    # A transfer's options must be followed by something: a 2.1 line, which
    # would end with them, has no transfers here.
    xf = rec["xf"] if at_least(v, 2.2) else []
    o.put(" %d" % len(xf))
    F("nxf", len(xf))
    for k, (a, b, opt) in enumerate(xf):
        o.put(q(a) + q(b) + " %d" % opt)
        F("xf[%d]" % k, "%s|%s|%d" % (a, b, opt))
    S("mailUser", at_least(v, 2.2))
    project = strs["projectName"] if at_least(v, 2.2) else ""
    if at_least(v, 2.2):
        o.put(q(strs["projectName"][:59]))
        project = strs["projectName"][:59]
    dulm = 0
    if at_least(v, 3.0) and rec["options"] & 0x4000000:
        o.put(" %d" % rec["dulmPort"])
        dulm = rec["dulmPort"]
    I("maxNumProcessors", at_least(v, 3.0), rec["numProcessors"])
    S("schedHostType", at_least(v, 3.0))
    S("loginShell", at_least(v, 3.0))
    a3 = above(v, 3.0)
    S("timeEvent", a3)
    S("userGroup", a3)
    S("exceptList", a3)
    o2 = rec["options2"] if a3 else 0
    if a3:
        o.put(" %d %d" % (o2, rec["idx"]))
    F("options2", o2)
    F("idx", rec["idx"] if a3 else 0)
    if at_least(v, 3.1) and o2 & 0x4:
        o.put(" %d" % rec["dulmPort"])
        dulm = rec["dulmPort"]
    F("dulmPort", dulm)
    if convert:
        for i in SIZE_LIMITS:
            if read_lim[i] > 0:
                read_lim[i] //= 1024
    a4, a6 = at_least(v, 4.0), at_least(v, 6.0)
    S("inFileSpool", a4)
    S("commandSpool", a4)
    S("jobSpoolDir", a4)
    I("userPriority", a4, -1)
    S("rsvId", at_least(v, 5.0) and o2 & 0x8000)
    S("jobGroup", a6 and o2 & 0x40000)
    S("sla", a6 and o2 & 0x80000)
    if a6:
        o.put(" %d" % lim[11])
    else:
        read_lim[11] = -1
    S("extsched", a6 and o2 & 0x100000)
    S("warningAction", a6 and o2 & 0x4000)
    I("warningTimePeriod", a6 and o2 & 0x2000, -1)
    I("SLArunLimit", a6, -1)
    S("licenseProject", o2 & 0x200000)
    a7 = at_least(v, 7.0)
    I("options3", a7)
    S("app", a7)
    S("postExecCmd", at_least(v, 7.02))
    I("runtimeEstimation", at_least(v, 7.02), -1)
    S("requeueEValues", at_least(v, 7.03))
    I("initChkpntPeriod", at_least(v, 7.03), 0)
    I("migThreshold", at_least(v, 7.03), -1)
    S("notifyCmd", at_least(v, 7.04))
    S("jobDescription", at_least(v, 7.06))
    ext = rec["ext"] if at_least(v, 7.06) else []
    if at_least(v, 7.06):
        o.put(" %d" % len(ext))
        for k, val in ext:
            o.put(" %d" % k + q(val))
    F("submitExt", len(ext))
    for k, val in ext:
        F("submitExt[%d]" % k, val)
    has4 = at_least(v, 8.02)
    o4 = rec["options4"] if has4 else 0
    if has4:
        o.put(" %d" % o4)
    F("options4", o4)
    if has4:
        put_list(o, "askedClusters", "numAskedClusters", rec["askedClusters"], o4 & 0x80)
    if not (has4 and o4 & 0x80):
        F("numAskedClusters", 0)
    a91 = at_least(v, 9.1)
    S("srcCluster", a91)
    I("srcJobId", a91, 0)
    S("dstCluster", a91)
    I("dstJobId", a91, 0)
    S("flow_id", a91)
    S("subcwd", a91, strs["cwd"])
    S("outdir", a91)
    S("gdTmpls", a91)
    S("gdVmActions", a91)
    network_to_data_group(o, rec, v, o4, S)
    F("projectName", complete(o, read_lim, ext, project))
    excl = rec["excl"] if at_least(v, 10.108) and o4 & 0x1000 else []
    if excl:
        put_list(o, "excludeUsrGroups", "numExcludeUsrGroups", excl)
    else:
        F("numExcludeUsrGroups", 0)
    for i in range(12):
        F("rLimits[%d]" % i, read_lim[i])
    return o


def new_record(g):
    strs = {n: g.s() for n in (
        "resReq", "cwd", "chkpntDir", "inFile", "outFile", "errFile", "subHomeDir", "jobFile",
        "dependCond", "preExecCmd", "jobName", "command", "mailUser", "schedHostType",
        "loginShell", "timeEvent", "userGroup", "exceptList", "inFileSpool", "commandSpool",
        "jobSpoolDir", "rsvId", "jobGroup", "sla", "extsched", "warningAction",
        "licenseProject", "app", "postExecCmd", "requeueEValues", "notifyCmd",
        "jobDescription", "srcCluster", "dstCluster", "flow_id", "subcwd", "outdir", "gdTmpls",
        "gdVmActions", "protocols", "allocHostfilePath", "dataGrp", "hostSpec")}
    strs["userName"] = g.name()
    strs["queue"] = g.name()
    strs["fromHost"] = g.name()
    strs["projectName"] = g.s(0, 70)
    rec = {"s": strs, "t": g.i(0, 2**31 - 1)}
    for n in ("jobId", "userId", "numProcessors", "submitTime", "beginTime", "termTime",
              "sigValue", "chkpntPeriod", "restartPid", "umask", "dulmPort", "maxNumProcessors",
              "idx", "userPriority", "warningTimePeriod", "SLArunLimit", "options3",
              "runtimeEstimation", "initChkpntPeriod", "migThreshold"):
        rec[n] = g.i()
    rec["options"] = s32(g.bits([0x4000000, 0x80000000]) | g.i(0, 0xffff))
    rec["options2"] = g.bits([0x4, 0x2000, 0x4000, 0x8000, 0x40000, 0x80000, 0x100000,
                              0x200000])
    rec["options4"] = g.bits([0x80, 0x1000, 0x200000, 0x800000])
    rec["srcJobId"] = g.r.randint(0, 2**40)
    rec["dstJobId"] = g.r.randint(0, 2**40)
    rec["hostFactor"] = g.r.randint(0, 99999) / 100.0
    rec["lim"] = limits(g)
    rec["askedHosts"] = [g.name() for _ in range(g.r.randint(0, 3))]
    rec["askedClusters"] = ([g.name() for _ in range(g.r.randint(1, 3))]
                            if rec["options4"] & 0x80 else [])
    rec["excl"] = [g.name() for _ in range(g.r.randint(1, 3))]
    rec["xf"] = [(g.s(1), g.s(1), g.i(0, 100)) for _ in range(g.r.randint(0, 2))]
    ext = [(g.i(1, 1000), g.s()) for _ in range(g.r.randint(0, 2))]
    if g.r.random() < 0.5:
        ext.append((1062, strs["projectName"]))
    if g.r.random() < 0.5:
        # The full CPU limit travels in the pair; the line holds -1 for it.
        ext.append((1086, "".join("%d " % x for x in [3000000000] + [-1] * 11)))
        rec["lim"][0] = -1
    seen = set()
    rec["ext"] = [(k, val) for k, val in ext if not (k in seen or seen.add(k))]
    rec["network"] = [g.i(0, 9), g.i(0, 9), g.i(0, 9)]
    rec["allocHosts"] = [(g.name(), g.i(1, 64)) for _ in range(g.r.randint(0, 3))]
    rec["stin"] = [(g.i(0, 9), g.name(), g.s(1), g.s(1), g.r.randint(0, 2**40), g.i(0, 2**31 - 1))
                   for _ in range(g.r.randint(1, 2))]
    return rec


MOD_BITS = {"options": [0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x200, 0x400, 0x800, 0x10000, 0x20000,
                        0x40000, 0x80000, 0x100000, 0x200000, 0x400000, 0x2000000, 0x20000000,
                        0x40000000],
            "options2": [0x2, 0x80, 0x100, 0x200, 0x2000, 0x4000, 0x8000, 0x40000, 0x80000,
                         0x100000, 0x200000],
            "options3": [0x1, 0x4, 0x10, 0x80, 0x200, 0x400, 0x800],
            "options4": [0x80, 0x1000, 0x200000, 0x800000]}


def job_mod(g, ver, rec):
    v = f32(ver)
    o = Out('"JOB_MODIFY2" "%s" %d' % (ver, rec["t"]))
    F = o.f
    strs = rec["s"]

    def S(name, present=True, default=None):
        if present:
            o.put(q(strs[name]))
            F(name, strs[name])
        else:
            F(name, default)

    def I(name, present=True, default=0):
        if present:
            o.put(" %d" % rec[name])
            F(name, rec[name])
        else:
            F(name, default)

    op, o2 = rec["options"], rec["options2"]
    S("jobIdStr")
    for n in ("options", "options2", "delOptions", "userId"):
        I(n)
    S("userName")
    for n in ("submitTime", "umask", "numProcessors", "beginTime", "termTime", "sigValue",
              "restartPid"):
        I(n)
    S("jobName", op & 0x1)
    S("queue", op & 0x2)
    if op & 0x4:
        put_list(o, "askedHosts", "numAskedHosts", rec["askedHosts"])
    else:
        F("numAskedHosts", 0)
    S("resReq", op & 0x40000)
    lim = rec["lim"]
    for i in range(11):
        o.put(" %d" % lim[i])
    S("hostSpec", op & 0x10000)
    S("dependCond", op & 0x20000)
    S("timeEvent", op & 0x40000000)
    S("subHomeDir")
    S("inFile", op & 0x8 or o2 & 0x80)
    S("outFile", op & 0x10)
    S("errFile", op & 0x20)
    S("command", o2 & 0x2)
    I("chkpntPeriod", op & 0x400)
    S("chkpntDir", op & 0x800)
    xf = rec["xf"] if op & 0x80000 else []
    if op & 0x80000:
        o.put(" %d" % len(xf))
        for a, b, opt in xf:
            o.put(q(a) + q(b) + " %d" % opt)
    F("nxf", len(xf))
    for k, (a, b, opt) in enumerate(xf):
        F("xf[%d]" % k, "%s|%s|%d" % (a, b, opt))
    S("jobFile")
    S("fromHost")
    S("cwd")
    S("preExecCmd", op & 0x100000)
    S("mailUser", op & 0x400000)
    project = None
    if op & 0x2000000:
        project = strs["projectName"][:59]
        o.put(q(project))
    I("dulmPort")
    I("maxNumProcessors")
    S("loginShell", op & 0x200000)
    S("schedHostType")
    S("userGroup", op & 0x200)
    S("exceptList", op & 0x20000000)
    I("delOptions2", at_least(v, 4.0))
    S("inFileSpool", o2 & 0x80)
    S("commandSpool", o2 & 0x100)
    I("userPriority", o2 & 0x200)
    a5, a6 = at_least(v, 5.0), at_least(v, 6.0)
    S("rsvId", a5 and o2 & 0x8000, "" if a5 else None)
    S("jobGroup", a6 and o2 & 0x40000, "" if a6 else None)
    S("sla", a6 and o2 & 0x80000, "" if a6 else None)
    S("extsched", a6 and o2 & 0x100000, "" if a6 else None)
    S("warningAction", a6 and o2 & 0x4000, "")
    I("warningTimePeriod", a6 and o2 & 0x2000, -1)
    S("licenseProject", above(v, 6.0) and o2 & 0x200000, "")
    a7 = at_least(v, 7.0)
    o3 = rec["options3"] if a7 else 0
    I("options3", a7)
    I("delOptions3", a7)
    S("app", a7 and o3 & 0x1, "")
    S("spsString", at_least(v, 7.01) and o3 & 0x4, "")
    a702, a703 = at_least(v, 7.02), at_least(v, 7.03)
    S("postExecCmd", a702 and o3 & 0x10, "")
    I("runtimeEstimation", a702 and o3 & 0x80, -1)
    read_lim = list(lim)
    if a702:
        o.put(" %d" % lim[11])
    else:
        read_lim[11] = -1
    S("requeueEValues", a703 and o3 & 0x200, "")
    I("initChkpntPeriod", a703 and o3 & 0x400, 0)
    I("migThreshold", a703 and o3 & 0x800, -1)
    S("notifyCmd", at_least(v, 7.04), "")
    a706 = at_least(v, 7.06)
    S("jobDescription", a706, "")
    ext = rec["ext"] if a706 else []
    if a706:
        o.put(" %d" % len(ext))
        for k, val in ext:
            o.put(" %d" % k + q(val))
    F("submitExt", len(ext))
    for k, val in ext:
        F("submitExt[%d]" % k, val)
    a91 = at_least(v, 9.1)
    S("srcCluster", a91, "")
    I("srcJobId", a91, 0)
    S("dstCluster", a91, "")
    I("dstJobId", a91, 0)
    o4 = rec["options4"] if a91 else 0
    I("options4", a91)
    I("delOptions4", a91)
    if o4 & 0x80:
        put_list(o, "askedClusters", "numAskedClusters", rec["askedClusters"])
    else:
        F("numAskedClusters", 0)
    I("rmtJobCtrlStage", a91, -1)
    res = rec["rmt"] if a91 else []
    if a91:
        o.put(" %d" % len(res))
    F("numRmtCtrl", len(res))
    for k, r in enumerate(res):
        put_rmt_old(o, "rmtCtrlResult", r, k)
    S("outdir", a91, "")
    S("gdTmpls", a91, "")
    S("gdVmActions", a91, "")
    network_to_data_group(o, rec, v, o4, lambda n, p: S(n, p, ""))
    res2 = rec["rmt2"] if at_least(v, 10.1) else []
    if at_least(v, 10.1):
        o.put(" %d" % len(res2))
    F("numRmtCtrlResult2", len(res2))
    for k, r in enumerate(res2):
        put_rmt_new(o, "rmtCtrlResult2", r, k)
    F("projectName", complete(o, read_lim, ext, project))
    if at_least(v, 10.108) and o4 & 0x1000:
        put_list(o, "excludeUsrGroups", "numExcludeUsrGroups", rec["excl"])
    else:
        F("numExcludeUsrGroups", 0)
    for i in range(12):
        F("rLimits[%d]" % i, read_lim[i])
    return o


def mod_record(g):
    rec = new_record(g)
    rec["s"]["jobIdStr"] = g.s(1)
    rec["s"]["spsString"] = g.s()
    for word, bits in MOD_BITS.items():
        rec[word] = s32(g.bits(bits))
    for n in ("delOptions", "delOptions2", "delOptions3", "delOptions4", "rmtJobCtrlStage"):
        rec[n] = g.i()
    rec["askedClusters"] = [g.name() for _ in range(g.r.randint(0, 3))]
    # The line's limits as the writer derives them from the 64-bit values.
    rec["lim"] = [x if x <= 2**31 - 1 else -1 for x in rec["lim"]]
    rec["rmt"] = [rmt_old(g) for _ in range(g.r.randint(0, 2))]
    rec["rmt2"] = [rmt_new(g) for _ in range(g.r.randint(0, 2))]
    return rec


def job_switch(g, ver, rec, two):
    v = f32(ver)
    name = "JOB_SWITCH2" if two else "JOB_SWITCH"
    o = Out('"%s" "%s" %d' % (name, ver, rec["t"]))
    o.put(" %d %d" % (rec["userId"], rec["jobId"]) + q(rec["queue"]))
    o.f("userId", rec["userId"])
    o.f("jobId", rec["jobId"])
    o.f("queue", rec["queue"])
    if two:
        o.put(q(rec["userName"]))
        o.f("userName", rec["userName"])
        put_ranges(o, "arrayIndex", rec["ranges"])
    else:
        a3 = above(v, 3.0)
        if a3:
            o.put(" %d" % rec["idx"])
        o.f("idx", rec["idx"] if a3 else 0)
        if above(v, 4.0):
            o.put(q(rec["userName"]))
            o.f("userName", rec["userName"])
    a91 = two or at_least(v, 9.1)
    for n in ("srcCluster", "srcJobId", "dstCluster", "dstJobId"):
        val = rec[n]
        if a91:
            o.put(q(val) if isinstance(val, str) else " %d" % val)
        o.f(n, val if a91 else ("" if isinstance(val, str) else 0))
    res = rec["rmt"] if at_least(v, 9.1) else []
    if at_least(v, 9.1):
        o.put(" %d %d" % (rec["stage"], len(res)))
    o.f("rmtJobCtrlStage", rec["stage"] if at_least(v, 9.1) else -1)
    o.f("numRmtCtrlResult", len(res))
    for k, r in enumerate(res):
        put_rmt_old(o, "rmtCtrlResult", r, k)
    if not two:
        if at_least(v, 10.1):
            put_ranges(o, "arrayIndex", rec["ranges"])
        else:
            o.f("arrayIndex.indexRangeCnt", 0)
    return o


def job_move(g, ver, rec):
    v = f32(ver)
    o = Out('"JOB_MOVE" "%s" %d' % (ver, rec["t"]))
    for n in ("userId", "jobId", "position", "base"):
        o.put(" %d" % rec[n])
        o.f(n, rec[n])
    a3 = above(v, 3.0)
    if a3:
        o.put(" %d" % rec["idx"])
    o.f("idx", rec["idx"] if a3 else 0)
    if above(v, 4.0):
        o.put(q(rec["userName"]))
        o.f("userName", rec["userName"])
    a91, a101 = at_least(v, 9.1), at_least(v, 10.1)
    res = rec["rmt"] if a91 else []
    if a91:
        o.put(" %d %d" % (rec["stage"], len(res)))
    o.f("rmtJobCtrlStage", rec["stage"] if a91 else -1)
    o.f("numRmtCtrlResult", len(res))
    for k, r in enumerate(res):
        put_rmt_old(o, "rmtCtrlResult", r, k)
    res2 = rec["rmt2"] if a101 else []
    if a101:
        put_ranges(o, "arrayIndex", rec["ranges"])
        o.put(" %d" % len(res2))
    else:
        o.f("arrayIndex.indexRangeCnt", 0)
    o.f("numRmtCtrlResult2", len(res2))
    for k, r in enumerate(res2):
        put_rmt_new(o, "rmtCtrlResult2", r, k)
    if a101:
        o.put(" %d" % rec["moveFlags"])
    o.f("moveFlags", rec["moveFlags"] if a101 else 0)
    return o


def switch_record(g):
    return {"t": g.i(0, 2**31 - 1), "userId": 0, "jobId": g.i(1, 10**6), "queue": g.name(),
            "idx": g.i(0, 1000), "userName": g.name(), "srcCluster": g.name(),
            "srcJobId": g.r.randint(0, 2**40), "dstCluster": g.name(),
            "dstJobId": g.r.randint(0, 2**40), "stage": g.i(-1, 5),
            "rmt": [rmt_old(g) for _ in range(g.r.randint(0, 2))], "ranges": ranges(g, 1),
            "position": g.i(), "base": g.i(), "rmt2": [rmt_new(g) for _ in range(g.r.randint(0, 2))],
            "moveFlags": g.i()}


NEW_VERSIONS = ["2.1", "2.2", "3.0", "3.1", "4.0", "5.0", "6.0", "6.01", "7.0", "7.01", "7.02",
                "7.03", "7.04", "7.06", "8.02", "9.1", "9.11", "9.13", "10.1", "10.108"]
MOD_VERSIONS = ["3.1", "4.0", "5.0", "6.0", "6.01", "7.0", "7.01", "7.02", "7.03", "7.04",
                "7.06", "9.1", "9.11", "9.13", "10.1", "10.108"]
SWITCH_VERSIONS = ["3.0", "4.0", "4.01", "9.0", "9.1", "10.1", "10.108"]


LETTERS = {0: "o", 2: "n", 3: "s", 4: "c", 5: "t"}


def affinity(g):
    """An allocation the text form can hold, and its text."""
    if g.r.random() < 0.3:
        return ""
    text = ""
    for _ in range(g.r.randint(1, 3)):
        if g.r.random() < 0.2:
            text += "{}"
            continue
        text += "{%s;%d;" % (LETTERS[g.r.choice([0, 2, 3, 4, 5])], g.r.randint(0, 2))
        for _ in range(g.r.randint(1, 3)):
            text += "[%.2f;%s" % (g.r.randint(0, 10**6) / 100.0, g.name())
            for _ in range(g.r.randint(1, 3)):
                text += "(%d;" % g.r.randint(-1, 8)
                for _ in range(g.r.randint(1, 2)):
                    units = ["".join("/%d" % g.r.randint(0, 65535)
                                     for _ in range(g.r.randint(1, 3)))
                             for _ in range(g.r.randint(1, 3))]
                    text += "%s:%s:%s:%d;" % (",".join(units),
                                              LETTERS[g.r.choice([2, 3, 4, 5])],
                                              LETTERS[g.r.choice([0, 2, 3, 4, 5])],
                                              g.r.randint(0, 9))
                text += ")"
            text += "]"
        text += "}"
    return text


def put_names(o, name, count_name, names, read):
    o.put(" %d" % len(names) + "".join(q(n) for n in names))
    o.f(count_name, len(names) if read else 0)
    for k, n in enumerate(names if read else []):
        o.f("%s[%d]" % (name, k), n)


def start_record(g):
    hosts = [g.name() for _ in range(g.r.randint(1, 4))]
    if g.r.random() < 0.5:
        slots = [g.name() for _ in range(len(hosts))]
    else:
        slots = [g.name() for _ in range(len(hosts) + g.r.randint(1, 3))]
    return {"t": g.i(0, 2**31 - 1), "jobId": g.i(1, 10**6), "jStatus": g.i(0, 64),
            "jobPid": g.i(0, 99999), "jobPGid": g.i(0, 99999),
            "hostFactor": "%.1f" % (g.r.randint(0, 999) / 10.0), "hosts": hosts,
            "queuePreCmd": g.s(), "queuePostCmd": g.s(), "jFlags": g.i(), "userGroup": g.s(),
            "idx": g.i(0, 1000), "additionalInfo": g.s(), "duration4PreemptBackfill": g.i(),
            "jFlags2": g.i(), "effectiveResReq": g.s(), "srcCluster": g.name(),
            "srcJobId": g.r.randint(0, 2**40), "dstCluster": g.name(),
            "dstJobId": g.r.randint(0, 2**40),
            "network": [(g.name(), g.i(0, 9)) for _ in range(g.r.randint(0, 2))],
            "affinity": affinity(g), "nextStatusNo": g.i(-1, 100), "ints": [g.i() for _ in range(7)],
            "slots": slots, "storage": [g.r.choice(["", g.name()]) for _ in range(g.r.randint(0, 3))],
            "kvs": [(g.name(), g.s()) for _ in range(g.r.randint(0, 2))],
            "excluded": [g.name() for _ in range(g.r.randint(0, 2))]}


def job_start(g, ver, rec, name):
    v = f32(ver)
    o = Out('"%s" "%s" %d' % (name, ver, rec["t"]))
    o.put(" %d %d %d %d %s" % (rec["jobId"], rec["jStatus"], rec["jobPid"], rec["jobPGid"],
                               rec["hostFactor"]))
    for n in ("jobId", "jStatus", "jobPid", "jobPGid"):
        o.f(n, rec[n])
    o.f("hostFactor", "%.2f" % f32(rec["hostFactor"]))
    put_names(o, "execHosts", "numExHosts", rec["hosts"], True)

    def S(n, present):
        if present:
            o.put(q(rec[n]))
        o.f(n, rec[n] if present else "")

    def I(n, present, default=0, fmt=" %d"):
        if present:
            o.put(fmt % rec[n])
        o.f(n, rec[n] if present else default)

    S("queuePreCmd", at_least(v, 2.2))
    S("queuePostCmd", at_least(v, 2.2))
    I("jFlags", at_least(v, 3.0))
    S("userGroup", above(v, 3.0))
    I("idx", above(v, 3.0))
    S("additionalInfo", at_least(v, 6.0))
    I("duration4PreemptBackfill", above(v, 6.1), 2147483647)
    I("jFlags2", above(v, 7.03))
    a91 = at_least(v, 9.1)
    for n in ("effectiveResReq", "srcCluster", "srcJobId", "dstCluster", "dstJobId"):
        if isinstance(rec[n], str):
            S(n, a91)
        else:
            I(n, a91)
    a911 = at_least(v, 9.11)
    nets = rec["network"] if a911 else []
    if a911:
        o.put(" %d" % len(nets) + "".join(q(a) + " %d" % b for a, b in nets))
    o.f("num_network", len(nets))
    for k, (a, b) in enumerate(nets):
        o.f("network[%d]" % k, "%s %d" % (a, b))
    if a911:
        o.put(q(rec["affinity"]))
    o.f("affinity", rec["affinity"] if a911 and rec["affinity"] else NULL)
    I("nextStatusNo", a911, -1)
    ints = rec["ints"]
    if at_least(v, 9.12):
        o.put(" %d" % ints[0])
    o.f("jStartInt1", ints[0] if at_least(v, 9.12) else 0)
    hosts, slots = rec["hosts"], rec["slots"]
    if at_least(v, 9.13):
        if len(slots) == len(hosts):
            o.put(" 0")
        else:
            o.put(" %d" % len(slots) + "".join(q(n) for n in slots))
    read_slots = slots if at_least(v, 9.13) and len(slots) != len(hosts) else hosts
    o.f("numAllocSlots", len(read_slots))
    for k, n in enumerate(read_slots):
        o.f("allocSlots[%d]" % k, n)
    a101 = at_least(v, 10.1)
    for k in range(1, 7):
        if a101:
            o.put(" %d" % ints[k])
        o.f("jStartInt%d" % (k + 1), ints[k] if a101 else 0)
    storage = rec["storage"] if a101 else []
    kvs = rec["kvs"] if a101 else []
    if a101:
        o.put(" %d" % len(storage) + "".join(q(x) for x in storage))
        o.put(" %d" % len(kvs) + "".join(q(a) + q(b) for a, b in kvs))
    o.f("numStorageInfo", len(storage))
    for k, x in enumerate(storage):
        o.f("storageInfo[%d]" % k, x if x else NULL)
    o.f("numkvs", len(kvs))
    for k, (a, b) in enumerate(kvs):
        o.f("kvs[%d]" % k, a + "=" + b)
    if a101:
        exc = rec["excluded"]
        o.put(" %d" % len(exc) + "".join(q(x) for x in exc))
    exc = rec["excluded"] if at_least(v, 10.108) else []
    o.f("numExcludeUsrGroups", len(exc))
    for k, x in enumerate(exc):
        o.f("excludeUsrGroups[%d]" % k, x)
    return o


def start_accept(g, ver, rec):
    v = f32(ver)
    o = Out('"JOB_START_ACCEPT" "%s" %d' % (ver, rec["t"]))
    o.put(" %d %d %d" % (rec["jobId"], rec["jobPid"], rec["jobPGid"]))
    for n in ("jobId", "jobPid", "jobPGid"):
        o.f(n, rec[n])
    if above(v, 3.0):
        o.put(" %d" % rec["idx"])
    o.f("idx", rec["idx"] if above(v, 3.0) else 0)
    a91 = at_least(v, 9.1)
    for n in ("srcCluster", "srcJobId", "dstCluster", "dstJobId"):
        val = rec[n]
        if a91:
            o.put(q(val) if isinstance(val, str) else " %d" % val)
        o.f(n, val if a91 else ("" if isinstance(val, str) else 0))
    if at_least(v, 9.11):
        o.put(" %d" % rec["nextStatusNo"])
    o.f("nextStatusNo", rec["nextStatusNo"] if at_least(v, 9.11) else -1)
    return o


def hvd_accept(g, ver, rec):
    v = f32(ver)
    o = Out('"HVD_JOB_START_ACCEPT" "%s" %d' % (ver, rec["t"]))
    o.put(" %d %d %d %d" % (rec["jobId"], rec["jobPid"], rec["jobPGid"], rec["idx"]))
    for n in ("jobId", "jobPid", "jobPGid", "idx"):
        o.f(n, rec[n])
    ints = rec["ints"]
    if at_least(v, 10.1):
        o.put(" %d %d" % (ints[0], ints[1]))
    o.f("acceptInt1", ints[0] if at_least(v, 10.1) else 0)
    o.f("acceptInt2", ints[1] if at_least(v, 10.1) else 0)
    return o


START_VERSIONS = ["2.1", "2.2", "3.0", "3.1", "6.0", "6.1", "6.2", "7.03", "7.04", "9.1", "9.11",
                  "9.12", "9.13", "10.1", "10.108"]
ACCEPT_VERSIONS = ["2.1", "3.0", "3.1", "9.1", "9.11", "10.1", "10.108"]


def status_record(g):
    hosts = [(g.name(), g.i(0, 10**6), g.i(0, 10**6), g.i(0, 10**5), g.i(0, 10**5))
             for _ in range(g.r.randint(0, 3))]
    names = [h[0] for h in hosts] + [g.name()]
    gpus = [(g.r.choice(names), [(g.name(), g.name()) for _ in range(g.r.randint(0, 2))])
            for _ in range(g.r.randint(0, 3))]
    return {"t": g.i(0, 2**31 - 1), "jobId": g.i(1, 10**6),
            "jStatus": g.r.choice([1, 2, 4, 0x20, 0x40, 0x60, 0x21]), "reason": g.i(),
            "subreasons": g.i(), "cpuTime": "%.4f" % (g.r.randint(0, 40000) / 4.0),
            "endTime": g.i(0, 2**31 - 1), "ru": g.r.choice([0, 1]),
            "usage": [g.r.randint(0, 10**6) / 64.0 for _ in range(2)] +
                     [float(g.r.randint(0, 10**6)) for _ in range(17)],
            "exitStatus": g.i(), "idx": g.i(0, 1000), "exitInfo": g.i(), "hosts": hosts,
            "maxMem": g.i(0, 10**7), "avgMem": g.i(0, 10**7), "srcCluster": g.name(),
            "srcJobId": g.r.randint(0, 2**40), "dstCluster": g.name(),
            "dstJobId": g.r.randint(0, 2**40), "maskedJStatus": g.i(), "nextStatusNo": g.i(-1, 99),
            "ineligiblePendingTime": g.i(0, 9999), "ranges": ranges(g, 0), "gpus": gpus}


def usage_text(u):
    return " %1.6f %1.6f" % (u[0], u[1]) + "".join(" %1.0f" % x for x in u[2:])


def host_usage_fields(o, hosts, gpus):
    """Host usage as read: the first value of each GPU entry joins the first
    host of its name."""
    ext = [[] for _ in hosts]
    for name, kvs in gpus:
        for k, h in enumerate(hosts):
            if kvs and h[0] == name:
                ext[k].append("HOST_GPU_USAGE=" + kvs[0][1])
                break
    o.f("numhRusage", len(hosts))
    for k, h in enumerate(hosts):
        o.f("hRusages[%d]" % k, "%s %d %d %d %d" % h)
        o.f("hRusages[%d].ext" % k, ";".join(ext[k]))


def put_gpus(o, gpus, present):
    if present:
        o.put(" %d" % len(gpus))
        for name, kvs in gpus:
            o.put(q(name) + " %d" % len(kvs) + "".join(q(a) + q(b) for a, b in kvs))
    o.f("numGPURusages", len(gpus))
    for k, (name, kvs) in enumerate(gpus):
        o.f("gpuRusages[%d]" % k, name + " " + ";".join(a + "=" + b for a, b in kvs))


def job_status(g, ver, rec):
    v = f32(ver)
    done = rec["jStatus"] & 0x60 != 0
    o = Out('"JOB_STATUS" "%s" %d' % (ver, rec["t"]))
    o.put(" %d %d %d %d %s %d %d" % (rec["jobId"], rec["jStatus"], rec["reason"],
                                     rec["subreasons"], rec["cpuTime"], rec["endTime"], rec["ru"]))
    for n in ("jobId", "jStatus", "reason", "subreasons", "endTime", "ru"):
        o.f(n, rec[n])
    o.f("cpuTime", "%.4f" % f32(rec["cpuTime"]))
    if rec["ru"]:
        o.put(usage_text(rec["usage"]))
    o.f("zorRusage", usage_text(rec["usage"] if rec["ru"] else [0.0] * 19).strip())

    def I(n, present, default=0):
        if present:
            o.put(" %d" % rec[n])
        o.f(n, rec[n] if present else default)

    I("exitStatus", at_least(v, 2.2))
    I("idx", above(v, 3.0))
    I("exitInfo", at_least(v, 6.0))
    # A running job's line carries no hosts and no memory, as the daemon
    # writes it.
    hosts = rec["hosts"] if done else []
    if at_least(v, 8.0):
        o.put(" %d" % len(hosts) + "".join(" %s %d %d %d %d 0" % h for h in hosts))
    read_hosts = hosts if at_least(v, 8.0) else []
    host_usage_fields(o, read_hosts, rec["gpus"] if at_least(v, 10.1) else [])
    a91 = at_least(v, 9.1)
    if a91:
        o.put(" %d %d" % ((rec["maxMem"], rec["avgMem"]) if done else (0, 0)))
    o.f("maxMem", rec["maxMem"] if a91 and done else 0)
    o.f("avgMem", rec["avgMem"] if a91 and done else 0)
    for n in ("srcCluster", "srcJobId", "dstCluster", "dstJobId", "maskedJStatus"):
        val = rec[n]
        if a91:
            o.put(q(val) if isinstance(val, str) else " %d" % val)
        o.f(n, val if a91 else ("" if isinstance(val, str) else 0))
    I("nextStatusNo", at_least(v, 9.11), -1)
    a101 = at_least(v, 10.1)
    I("ineligiblePendingTime", a101 and done, -1)
    if a101:
        put_ranges(o, "arrayIndex", rec["ranges"])
    else:
        o.f("arrayIndex.indexRangeCnt", 0)
    gpus = rec["gpus"] if a101 else []
    put_gpus(o, gpus, a101)
    return o


STATUS_VERSIONS = ["2.1", "2.2", "3.0", "3.01", "6.0", "8.0", "9.1", "9.11", "10.1", "10.108"]


def finish_record(g, task):
    hosts = [g.name() for _ in range(g.r.randint(1, 4))]
    usage = [g.r.randint(-100, 10**6) / 64.0 for _ in range(2)] + \
            [float(g.r.randint(0, 10**6)) for _ in range(17)]
    long_project = g.r.random() < 0.4
    project = g.name() * 20 if long_project else g.s()
    project = project[:70] if long_project else project
    rsv = (g.name() * 40)[:g.r.choice([119, 120, 130])] if g.r.random() < 0.5 else g.s()
    ext = [(k, g.s()) for k in g.r.sample([5, 9, 77, 1086], g.r.randint(0, 2))]
    if long_project and not task:
        ext.append((1062, project))
    hu = [(g.name(), g.i(0, 10**6), g.i(0, 10**6), g.i(0, 10**5), g.i(0, 10**5))
          for _ in range(g.r.randint(0, 3))]
    names = [h[0] for h in hu] + [g.name()]
    gpus = [(g.r.choice(names), [(g.name(), g.name()) for _ in range(g.r.randint(0, 2))])
            for _ in range(g.r.randint(0, 3))]
    slots = [g.name() for _ in range(g.r.randint(0, 4))]
    pairs = [(g.name(), g.s()) for _ in range(g.r.randint(0, 2))]
    if g.r.random() < 0.5:
        pairs.append(("instanceIds", " ".join('"%s"' % g.name() for _ in range(g.r.randint(1, 3)))))
    rec = {"t": g.i(0, 2**31 - 1), "hosts": hosts, "usage": usage, "project": project,
           "rsv": rsv, "ext": ext, "hu": hu, "gpus": gpus, "slots": slots, "pairs": pairs,
           "asked": [g.name() for _ in range(g.r.randint(0, 2))],
           "hostFactor": "%.1f" % (g.r.randint(0, 999) / 10.0),
           "network": [(g.name(), g.i(0, 9)) for _ in range(g.r.randint(0, 2))],
           "affinity": affinity(g), "ranges": ranges(g, 0),
           "energy": g.r.randint(0, 10**6) / 64.0,
           "counters": [g.r.randint(0, 10**5) / 100.0 for _ in range(4)],
           "storage": [g.r.choice(["", g.name()]) for _ in range(g.r.randint(0, 3))],
           "queue": "" if task and g.r.random() < 0.3 else g.name(),
           "userName": g.name(), "fromHost": g.name(), "taskName": g.s()}
    for n in ("jobId", "userId", "options", "numProcessors", "submitTime", "beginTime",
              "termTime", "startTime", "jStatus", "exitStatus", "maxNumProcessors", "idx",
              "maxRMem", "maxRSwap", "exceptMask", "exitInfo", "warningTimePeriod",
              "runtimeEstimation", "options2", "lastResizeTime", "runLimit", "options3",
              "avgMem", "forwardTime", "gkJobWaitTime", "totalProvisionTime", "runTime",
              "ineligiblePendingTime", "requeueTime", "taskId", "taskIdx", "taskOptions",
              "taskExitReason"):
        rec[n] = g.i()
    for n in ("resReq", "dependCond", "preExecCmd", "cwd", "inFile", "outFile", "errFile",
              "jobFile", "jobName", "command", "mailUser", "loginShell", "timeEvent",
              "inFileSpool", "commandSpool", "sla", "additionalInfo", "warningAction",
              "chargedSAAP", "licenseProject", "app", "postExecCmd", "jgroup", "requeueEValues",
              "notifyCmd", "jobDescription", "effectiveResReq", "srcCluster", "dstCluster",
              "flow_id", "outdir", "subcwd"):
        rec[n] = g.s()
    rec["srcJobId"] = g.r.randint(0, 2**40)
    rec["dstJobId"] = g.r.randint(0, 2**40)
    return rec


def job_finish(g, ver, rec, task=False):
    """JOB_FINISH (or TASK_FINISH) as a daemon of version ver writes it."""
    v = f32(ver)
    o = Out('"%s" "%s" %d' % ("TASK_FINISH" if task else "JOB_FINISH", ver, rec["t"]))

    def I(n, present, default=0):
        if present:
            o.put(" %d" % rec[n])
        o.f(n, rec[n] if present else default)

    def S(n, present, value=None, read=None):
        value = rec[n] if value is None else value
        if present:
            o.put(q(value))
        o.f(n, (value if read is None else read) if present else "")

    for n in ("jobId", "userId", "options", "numProcessors", "submitTime", "beginTime",
              "termTime", "startTime"):
        I(n, True)
    for n in ("userName", "queue", "resReq", "dependCond", "preExecCmd", "fromHost", "cwd",
              "inFile", "outFile", "errFile", "jobFile"):
        S(n, True)
    o.put(" %d" % len(rec["asked"]) + "".join(q(n) for n in rec["asked"]))
    o.f("numAskedHosts", len(rec["asked"]))
    for k, n in enumerate(rec["asked"]):
        o.f("askedHosts[%d]" % k, n)
    put_names(o, "execHosts", "numExHosts", rec["hosts"], True)
    o.put(" %d %s" % (rec["jStatus"], rec["hostFactor"]))
    o.f("jStatus", rec["jStatus"])
    o.f("hostFactor", "%.2f" % f32(rec["hostFactor"]))
    o.f("endTime", rec["t"])
    S("jobName", True)
    S("command", True)
    u = rec["usage"]
    o.put(usage_text(u))
    o.f("zorRusage", usage_text(u).strip())
    o.f("cpuTime", "%.4f" % max(0.0, f32(u[0] + u[1])))
    a22, a30 = at_least(v, 2.2), at_least(v, 3.0)
    project = rec["project"]
    cut = project if task else project[:59]
    if a22:
        o.put(q(rec["mailUser"]) + q(cut) + " %d" % rec["exitStatus"])
    full = at_least(v, 7.06) and not task and len(project) > 59
    o.f("mailUser", rec["mailUser"] if a30 else "")
    o.f("projectName", (project if full else cut) if a30 else "")
    o.f("exitStatus", rec["exitStatus"] if a30 else 0)
    I("maxNumProcessors", a30, rec["numProcessors"])
    S("loginShell", a30)
    a301 = above(v, 3.0)
    S("timeEvent", a301)
    I("idx", a301)
    I("maxRMem", a301)
    I("maxRSwap", a301)
    S("inFileSpool", at_least(v, 4.0))
    S("commandSpool", at_least(v, 4.0))
    rsv = rec["rsv"]
    long_rsv = len(rsv) >= 120 and not task
    a50 = above(v, 5.0)
    if a50:
        o.put(q("" if long_rsv else rsv))
    o.f("rsvId", ("" if long_rsv and not at_least(v, 7.05) else rsv) if a50 else "")
    a60 = at_least(v, 6.0)
    S("sla", a60)
    I("exceptMask", a60)
    S("additionalInfo", a60)
    I("exitInfo", a60)
    S("warningAction", a60)
    I("warningTimePeriod", a60, -1)
    S("chargedSAAP", a60)
    S("licenseProject", above(v, 6.0))
    S("app", at_least(v, 7.0))
    if task:
        a70 = at_least(v, 7.0)
        I("taskId", a70)
        I("taskIdx", a70)
        if a70:
            o.put(q(rec["taskName"]))
        o.f("taskName", rec["taskName"] if a70 else NULL)
        I("taskOptions", a70)
        I("taskExitReason", a70)
        return o
    a702 = at_least(v, 7.02)
    S("postExecCmd", a702)
    I("runtimeEstimation", a702, -1)
    S("jgroup", a702)
    S("requeueEValues", at_least(v, 7.03))
    a704 = at_least(v, 7.04)
    I("options2", a704)
    S("notifyCmd", a704)
    I("lastResizeTime", a704)
    if at_least(v, 7.05):
        o.put(q(rsv if long_rsv else ""))
    a706 = at_least(v, 7.06)
    S("jobDescription", a706)
    ext = rec["ext"] if a706 else []
    if a706:
        o.put(" %d" % len(ext) + "".join(" %d" % k + q(x) for k, x in ext))
    o.f("submitExt", len(ext))
    for k, (key, x) in enumerate(ext):
        o.f("submitExt[%d]" % k, "%d=%s" % (key, x))
    hu = rec["hu"] if at_least(v, 8.0) else []
    if at_least(v, 8.0):
        o.put(" %d" % len(hu) + "".join(" %s %d %d %d %d 0" % h for h in hu))
    a101 = at_least(v, 10.1)
    gpus = rec["gpus"] if a101 else []
    host_usage_fields(o, hu, gpus)
    a83 = at_least(v, 8.3)
    I("runLimit", a83)
    I("options3", a83)
    a91 = at_least(v, 9.1)
    I("avgMem", a91)
    S("effectiveResReq", a91)
    S("srcCluster", a91)
    I("srcJobId", a91)
    S("dstCluster", a91)
    I("dstJobId", a91)
    I("forwardTime", a91)
    S("flow_id", a91)
    I("gkJobWaitTime", a91)
    I("totalProvisionTime", a91)
    S("outdir", a91)
    I("runTime", a91)
    S("subcwd", a91)
    a911 = at_least(v, 9.11)
    nets = rec["network"] if a911 else []
    if a911:
        o.put(" %d" % len(nets) + "".join(q(a) + " %d" % b for a, b in nets))
        o.put(q(rec["affinity"]))
    o.f("num_network", len(nets))
    for k, (a, b) in enumerate(nets):
        o.f("network[%d]" % k, "%s %d" % (a, b))
    o.f("affinity", rec["affinity"] if a911 and rec["affinity"] else NULL)
    energy, counters = 0.0, [0.0] * 4
    if at_least(v, 9.111) and not at_least(v, 9.13):
        o.put(" %f" % rec["energy"])
        energy = f32(rec["energy"])
    if at_least(v, 9.13):
        o.put(" %f" % rec["energy"] + "".join(" %.2f" % c for c in rec["counters"]))
        energy, counters = rec["energy"], rec["counters"]
    o.f("serial_job_energy", "%f" % energy)
    for n, c in zip(("cpi", "gips", "gbs", "gflops"), counters):
        o.f(n, "%.2f" % c)
    slots = rec["slots"] if at_least(v, 9.13) else []
    if at_least(v, 9.13):
        o.put(" %d" % len(slots) + "".join(q(n) for n in slots))
    o.f("numAllocSlots", len(slots))
    for k, n in enumerate(slots):
        o.f("allocSlots[%d]" % k, n)
    I("ineligiblePendingTime", a101)
    if a101:
        put_ranges(o, "arrayIndex", rec["ranges"])
    else:
        o.f("arrayIndex.indexRangeCnt", 0)
    I("requeueTime", a101)
    put_gpus(o, gpus, a101)
    storage = rec["storage"] if a101 else []
    if a101:
        o.put(" %d" % len(storage) + "".join(q(x) for x in storage))
    o.f("numStorageInfo", len(storage))
    for k, x in enumerate(storage):
        o.f("storageInfo[%d]" % k, x if x else NULL)
    pairs = rec["pairs"] if at_least(v, 10.108) else []
    if at_least(v, 10.108):
        o.put(" %d" % len(pairs) + "".join(q(a) + q(b) for a, b in pairs))
    o.f("numExtendInfo", len(pairs))
    for k, (a, b) in enumerate(pairs):
        o.f("extendInfo[%d]" % k, a + "=" + b)
    return o


FINISH_VERSIONS = ["2.1", "2.2", "3.0", "3.01", "4.0", "5.0", "5.1", "6.0", "6.01", "7.0",
                   "7.02", "7.03", "7.04", "7.05", "7.06", "8.0", "8.3", "9.1", "9.11", "9.111",
                   "9.12", "9.13", "10.1", "10.108"]
TASK_VERSIONS = ["2.0", "2.5", "3.0", "3.1", "5.0", "5.1", "6.0", "6.01", "6.5", "7.0", "10.108"]


def main():
    g = Gen(random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 47))
    for _ in range(4):
        rec = new_record(g)
        for ver in NEW_VERSIONS:
            job_new(g, ver, rec).emit()
        rec = mod_record(g)
        for ver in MOD_VERSIONS:
            job_mod(g, ver, rec).emit()
        rec = switch_record(g)
        for ver in SWITCH_VERSIONS:
            job_switch(g, ver, rec, False).emit()
            job_switch(g, ver, rec, True).emit()
            job_move(g, ver, rec).emit()
    for k in range(6):
        rec = start_record(g)
        for ver in START_VERSIONS:
            job_start(g, ver, rec, ("JOB_START", "PRE_EXEC_START", "JOB_ROUTE")[k % 3]).emit()
        for ver in ACCEPT_VERSIONS:
            start_accept(g, ver, rec).emit()
            hvd_accept(g, ver, rec).emit()
        rec = status_record(g)
        for ver in STATUS_VERSIONS:
            job_status(g, ver, rec).emit()
    for _ in range(6):
        rec = finish_record(g, False)
        for ver in FINISH_VERSIONS:
            job_finish(g, ver, rec).emit()
        rec = finish_record(g, True)
        for ver in TASK_VERSIONS:
            job_finish(g, ver, rec, True).emit()


main()
