#!/usr/bin/env python3
"""Lines of the job control and action, job message, forwarding and chunk
records, written from the record layouts independently of the library. For
each type and each version at a gate it prints, tab-separated: the line as a
daemon of that version writes it, and the line a reader of that version
followed by the newest writer must give (fields the old line lacks take the
documented defaults; the version text stays the line's own). At the newest
version the two are the same line, but for JOB_EXT_MSG's notify_level, which
the reader takes off with its option bit, and a JOB_CHUNK slot list as long
as its host list, which the writer leaves out."""
import sys

from oracle_lines import NEWEST, ROOT, above, at_least, equal, hostlist, nums, print_lines, runs, strs


def clusters(r):
    return strs(r.word(10)) + " %d" % r.big() + strs(r.word(10)) + " %d" % r.big()


NO_CLUSTERS = strs("") + " 0" + strs("") + " 0"


def old_user(r, v):
    """A user id and the name a reader of version v ends with."""
    uid = 0 if not above(v, 4.0) else r.int()
    user = r.word(12, empty=False)
    return uid, user, (user if above(v, 4.0) else ROOT)


def rmt_results(r):
    out = ""
    n = r.n(2)
    for _ in range(n):
        succ = [r.big() for _ in range(r.n(2))]
        fail = [(r.big(), r.int()) for _ in range(r.n(2))]
        out += strs(r.word(8), r.word(8)) + nums(len(succ)) + "".join(" %d" % s for s in succ)
        out += nums(len(fail)) + "".join(" %d %d" % f for f in fail)
    return n, out


def ranges(r):
    rs = [(r.int(), r.int(), r.int()) for _ in range(r.n(3))]
    return nums(len(rs)) + "".join(nums(*t) for t in rs)


def signal(r, v):
    # Old lines name the user from the id; -1 is "unknown" without a lookup.
    uid = r.int() if above(v, 4.0) else r.r.choice([0, -1])
    head = nums(r.int(), uid, r.int())
    sym, idx, user = r.word(6), r.int(), r.word(12, empty=False)
    line = head + strs(sym)
    if above(v, 3.0):
        line += nums(idx)
    if above(v, 4.0):
        line += strs(user)
    cl = clusters(r)
    if at_least(v, 9.1):
        line += cl
    rg, st = ranges(r), r.int()
    kvs = [(r.word(6), r.word(6)) for _ in range(r.n(2))]
    pairs = nums(len(kvs)) + "".join(strs(k, x) for k, x in kvs)
    with_pairs = not equal(v, 10.1) or r.r.random() < 0.5
    if at_least(v, 10.1):
        line += rg + nums(st) + (pairs if with_pairs else "")
    got_user = user if above(v, 4.0) else ("unknown" if uid == -1 else ROOT)
    want = head + strs(sym) + nums(idx if above(v, 3.0) else 0) + strs(got_user)
    want += cl if at_least(v, 9.1) else NO_CLUSTERS
    want += (rg + nums(st)) if at_least(v, 10.1) else " 0 0"
    want += pairs if at_least(v, 10.1) and with_pairs else " 0"
    return line, want


def sigact(r, v):
    head = nums(*[r.int() for _ in range(7)]) + strs(r.word(6))
    idx, stage = r.int(), r.int()
    n, res = rmt_results(r)
    line = head + (nums(idx) if above(v, 3.0) else "")
    if at_least(v, 9.1):
        line += nums(stage, n) + res
    want = head + nums(idx if above(v, 3.0) else 0)
    want += nums(stage, n) + res if at_least(v, 9.1) else nums(-1, 0)
    return line, want


def force(r, v):
    uid, user, got_user = old_user(r, v)
    head = nums(r.int(), uid, r.int(), r.int())
    hosts = r.hosts(r.n(4))
    written = runs(hosts, v)
    text = r.word(20)
    stage = r.int()
    n, res = rmt_results(r)
    line = head + hostlist(written)
    if above(v, 4.0):
        line += strs(user)
    if above(v, 4.2):
        line += strs(text)
    if at_least(v, 9.1):
        line += nums(stage, n) + res
    want = head + hostlist(hosts) + strs(got_user, text if above(v, 4.2) else "")
    want += nums(stage, n) + res if at_least(v, 9.1) else nums(-1, 0)
    return line, want


def clean(r, v):
    head, rg = nums(r.int(), r.int()), ranges(r)
    return head + (rg if at_least(v, 10.1) else ""), head + (rg if at_least(v, 10.1) else " 0")


def requeue(r, v):
    job, idx, st = r.int(), r.int(), r.int()
    line = nums(job) + (nums(idx) if above(v, 3.0) else "") + (nums(st) if at_least(v, 9.13) else "")
    return line, nums(job, idx if above(v, 3.0) else 0, st if at_least(v, 9.13) else 0)


def plain(count, tail=""):
    def gen(r, v):
        b = nums(*[r.int() for _ in range(count)]) + tail
        return b, b
    return gen


def chkpnt(r, v):
    head, idx, cl = nums(*[r.int() for _ in range(5)]), r.int(), clusters(r)
    line = head + (nums(idx) if above(v, 3.0) else "") + (cl if at_least(v, 9.1) else "")
    return line, head + nums(idx if above(v, 3.0) else 0) + (cl if at_least(v, 9.1) else NO_CLUSTERS)


def mig(r, v):
    job, hosts = r.int(), [r.word(8) for _ in range(r.n(3))]
    uid, user, got_user = old_user(r, v)
    idx, sig1, gk, cl, gks = r.int(), r.int(), r.int(), clusters(r), r.word(10)
    line = nums(job, len(hosts)) + strs(*hosts) + nums(uid)
    if above(v, 3.0):
        line += nums(idx)
    if above(v, 4.0):
        line += strs(user)
    if at_least(v, 8.0):
        line += nums(sig1, gk)
    if at_least(v, 9.1):
        line += cl
    if at_least(v, 9.12):
        line += strs(gks)
    want = nums(job, len(hosts)) + strs(*hosts) + nums(uid, idx if above(v, 3.0) else 0) + strs(got_user)
    want += nums(sig1, gk) if at_least(v, 8.0) else nums(0, -1)
    want += cl if at_least(v, 9.1) else NO_CLUSTERS
    want += strs(gks if at_least(v, 9.12) else "")
    return line, want


def execute(r, v):
    head = nums(r.int(), r.int(), r.int()) + strs(r.word(10), r.word(10), r.word(10))
    pid, idx, info, sla, ru, pos, dur = r.int(), r.int(), r.word(10), r.int(), r.word(10), r.int(), r.int()
    cl, outdir, nxt = clusters(r), r.word(10), r.int()
    storage = [r.r.choice(["", "/s1", "/x y"]) for _ in range(r.n(3))]
    line = head
    line += nums(pid) if at_least(v, 3.0) else ""
    line += nums(idx) if above(v, 3.0) else ""
    line += (strs(info) + nums(sla)) if at_least(v, 6.0) else ""
    line += (strs(ru) + nums(pos)) if above(v, 6.0) else ""
    line += nums(dur) if above(v, 6.1) else ""
    line += (cl + strs(outdir)) if at_least(v, 9.1) else ""
    line += nums(nxt) if at_least(v, 9.11) else ""
    line += (nums(len(storage)) + strs(*storage)) if at_least(v, 10.1) else ""
    want = head + nums(pid if at_least(v, 3.0) else 0, idx if above(v, 3.0) else 0)
    want += strs(info if at_least(v, 6.0) else "") + nums(sla if at_least(v, 6.0) else -1)
    want += strs(ru if above(v, 6.0) else "") + nums(pos if above(v, 6.0) else 0)
    want += nums(dur if above(v, 6.1) else 2147483647)
    want += (cl + strs(outdir)) if at_least(v, 9.1) else NO_CLUSTERS + strs("")
    want += nums(nxt if at_least(v, 9.11) else -1)
    want += (nums(len(storage)) + strs(*storage)) if at_least(v, 10.1) else " 0"
    return line, want


def occupy(r, v):
    uid, user, got_user = old_user(r, v)
    reqs = ""
    n = r.n(3)
    for _ in range(n):
        hosts = [r.bare() for _ in range(r.n(3))]
        reqs += " %s %d %d" % (r.bare(), r.big(), len(hosts)) + "".join(" " + h for h in hosts)
    head, idx = nums(r.int(), uid, n) + reqs, r.int()
    line = head + (nums(idx) if above(v, 3.0) else "") + (strs(user) if above(v, 4.0) else "")
    return line, head + nums(idx if above(v, 3.0) else 0) + strs(got_user)


def vacated(r, v):
    uid, user, got_user = old_user(r, v)
    head, idx = nums(r.int(), uid), r.int()
    line = head + (nums(idx) if above(v, 3.0) else "") + (strs(user) if above(v, 4.0) else "")
    return line, head + nums(idx if above(v, 3.0) else 0) + strs(got_user)


def msg(r, v):
    head, idx = nums(*[r.int() for _ in range(4)]) + strs(r.word(8), r.word(8), r.word(20)), r.int()
    return head + (nums(idx) if above(v, 3.0) else ""), head + nums(idx if above(v, 3.0) else 0)


def ext_msg(r, v):
    uid, user, got_user = old_user(r, v)
    head = nums(r.int(), r.int(), r.int(), uid, r.int(), r.int(), r.int()) + strs(r.word(10))
    opts, nxt, level = r.r.choice([0, 1, 4, 5, r.int(0, 2**31 - 1)]), r.int(), r.int()
    line = head
    if above(v, 4.0):
        line += strs(user)
        if at_least(v, 9.1):
            line += nums(opts)
    if at_least(v, 9.11):
        line += nums(nxt)
    got_opts = opts if above(v, 4.0) and at_least(v, 9.1) else 0
    if got_opts & 4:
        line += nums(level)
    want = head + strs(got_user) + nums(got_opts & ~4, nxt if at_least(v, 9.11) else -1)
    return line, want


def atta(r, v):
    b = nums(*[r.int() for _ in range(5)]) + strs(r.word(10))
    return b, b


def forward(r, v):
    job, cluster, hosts = r.int(), r.word(10), r.hosts(r.n(4))
    idx, attr, src, sid, did, req, ipt = r.int(), r.int(), r.word(10), r.big(), r.big(), r.word(20), r.int()
    written = runs(hosts, v)
    line = nums(job, len(written)) + strs(cluster) + strs(*written)
    line += nums(idx) if above(v, 3.0) else ""
    line += nums(attr) if at_least(v, 5.0) else ""
    line += (strs(src) + " %d %d" % (sid, did) + strs(req)) if at_least(v, 9.1) else ""
    line += nums(ipt) if at_least(v, 10.1) else ""
    want = nums(job, len(hosts)) + strs(cluster) + strs(*hosts)
    want += nums(idx if above(v, 3.0) else 0, attr if at_least(v, 5.0) else 0)
    want += (strs(src) + " %d %d" % (sid, did) + strs(req)) if at_least(v, 9.1) else strs("") + " 0 0" + strs("")
    want += nums(ipt if at_least(v, 10.1) else 0)
    return line, want


def acceptack(r, v):
    b = nums(r.int(), r.int(), r.int()) + clusters(r)
    return b, b


def stat_ack(r, v):
    head, idx, cl = nums(r.int(), r.int()), r.int(), clusters(r)
    line = head + (nums(idx) if above(v, 3.0) else "") + (cl if at_least(v, 9.1) else "")
    return line, head + nums(idx if above(v, 3.0) else 0) + (cl if at_least(v, 9.1) else NO_CLUSTERS)


def chunk(r, v):
    ids = [r.big() for _ in range(r.n(3))]
    hosts, slots, nxt = r.hosts(r.n(3)), r.hosts(r.n(4)), r.int()
    head = nums(len(ids)) + "".join(" %d" % i for i in ids)
    line = head + hostlist(runs(hosts, v))
    line += nums(nxt) if at_least(v, 9.11) else ""
    if at_least(v, 9.13):
        line += hostlist(runs(slots, v))
    got_slots = slots if at_least(v, 9.13) and slots else hosts
    want = head + hostlist(hosts) + nums(nxt if at_least(v, 9.11) else -1)
    want += " 0" if len(got_slots) == len(hosts) else hostlist(got_slots)
    return line, want


TYPES = [
    ("JOB_SIGNAL", signal, ["3.0", "4.0", "4.1", "9.1", "10.1", NEWEST]),
    ("JOB_SIGACT", sigact, ["3.0", "3.01", "9.0", "9.1", NEWEST]),
    ("JOB_FORCE", force, ["4.0", "4.1", "4.2", "4.3", "5.1", "9.0", "9.1", NEWEST]),
    ("JOB_CLEAN", clean, ["10.0", "10.1", NEWEST]),
    ("JOB_REQUEUE", requeue, ["3.0", "9.12", "9.13", NEWEST]),
    ("JOB_EXCEPTION", plain(6), ["2.0", NEWEST]),
    ("JOB_ATTR_SET", plain(4, " "), [NEWEST]),
    ("CHKPNT", chkpnt, ["3.0", "3.01", "9.09", "9.1", NEWEST]),
    ("MIG", mig, ["2.2", "4.0", "4.01", "7.9", "8.0", "9.11", "9.12", NEWEST]),
    ("MIG_TIMEOUT", plain(2), [NEWEST]),
    ("JOB_EXECUTE", execute, ["2.2", "3.0", "6.0", "6.1", "6.2", "9.1", "9.11", "10.1", NEWEST]),
    ("JOB_OCCUPY_REQ", occupy, ["3.0", "4.1", NEWEST]),
    ("JOB_VACATED", vacated, ["3.0", "4.1", NEWEST]),
    ("JOB_MSG", msg, ["3.0", "3.1", NEWEST]),
    ("JOB_MSG_ACK", msg, ["3.0", NEWEST]),
    ("JOB_EXT_MSG", ext_msg, ["4.0", "7.0", "9.1", "9.11", NEWEST]),
    ("JOB_ATTA_DATA", atta, [NEWEST]),
    ("JOB_FORWARD", forward, ["3.0", "4.0", "5.0", "5.1", "9.0", "9.1", "10.0", "10.1", NEWEST]),
    ("JOB_ACCEPTACK", acceptack, [NEWEST]),
    ("JOB_STAT_ACK", stat_ack, ["3.0", "3.01", "9.1", NEWEST]),
    ("JOB_CHUNK", chunk, ["5.1", "9.1", "9.11", "9.13", NEWEST]),
    ("LOG_SWITCH", plain(1, " "), [NEWEST]),
]


print_lines(TYPES, int(sys.argv[1]) if len(sys.argv) > 1 else 50)
