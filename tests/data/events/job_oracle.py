#!/usr/bin/env python3
"""Job submission, modification, switch and move lines written from the line
layout tables, independent of the library. For each record and each gate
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


main()
