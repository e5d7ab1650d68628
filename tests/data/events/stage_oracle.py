#!/usr/bin/env python3
"""Lines of the provisioning-host, data staging and execution-daemon status
records, written from the record layouts independently of the library. For
each type and each version at a gate it prints, tab-separated: the line as a
daemon of that version writes it, and the line a reader of that version
followed by the newest writer must give (fields the old line lacks take the
documented defaults)."""
import sys

from oracle_lines import NEWEST, above, at_least, hostlist, nums, print_lines, runs, strs


def prov_host(r, v):
    hosts = [r.word(8) for _ in range(r.n(3))]
    line = nums(r.int(), r.int(), r.int(), len(hosts)) + strs(*hosts)
    line += nums(*[r.int() for _ in hosts]) + " 0"
    return line, line


def prov_start(r, v):
    flags = r.r.choice([0, 0x80, 0x81]) if at_least(v, 9.1) else r.r.choice([0, 1])
    line = nums(r.int(), r.int()) + strs(r.word(8)) + nums(flags, 0)
    line += strs(r.word(8)) if flags & 0x80 else ""
    return line, line


def prov_end(r, v):
    flags = r.r.choice([0, 0x80, 2])
    execs, hosts = r.hosts(r.n(4)), r.hosts(r.n(3))
    head = nums(r.int(), r.int()) + strs(r.word(8)) + nums(flags, r.int())
    mig = strs(r.word(8)) if flags & 0x80 else ""
    line = head + hostlist(runs(execs, v)) + hostlist(runs(hosts, v)) + mig
    return line, head + hostlist(execs) + hostlist(hosts) + mig


def data_stage(r, v):
    state = r.r.choice([1, 2, 3, 4])
    head = nums(r.int(), r.int(), r.int(), r.int(), state)
    line = want = head
    if state == 2:
        hosts = r.hosts(r.n(4))
        rest = strs(r.word(10)) + nums(r.big(), r.big()) + strs(r.word(12), r.word(12))
        line += hostlist(runs(hosts, v)) + rest
        want += hostlist(hosts) + rest
    tail = nums(r.big(), r.int(), r.int())
    if state == 3:
        files = r.n(3)
        tail += nums(files)
        for _ in range(files):
            tail += nums(r.int()) + strs(r.word(8), r.word(8), r.word(8)) + nums(r.big(), r.int())
    return line + tail, want + tail


def hvd_status(r, v):
    jstatus = r.r.choice([0x4, 0x20, 0x40, 0x60, 0x1])
    ended = jstatus & 0x60
    head = nums(r.int(), jstatus, *[r.int() for _ in range(10)])
    line = want = head
    sig = r.int() if above(v, 5.0) else -65535
    info = r.int() if above(v, 6.0) else 0
    line += nums(sig) if above(v, 5.0) else ""
    line += nums(info) if above(v, 6.0) else ""
    want += nums(sig, info)
    hosts = ""
    count = 0
    if above(v, 8.0):
        count = r.n(3)
        if ended:
            for _ in range(count):
                hosts += " " + r.bare() + nums(r.big(), r.big(), r.big(), r.big())
        line += nums(count) + hosts
    want += nums(count if ended else 0) + (hosts if ended else "")
    ext = [0, 0, 0, 0, 0, 0, -1, 0]
    if at_least(v, 9.13):
        ext[0:5] = [r.int() for _ in range(5)]
        line += nums(*ext[0:5])
    if at_least(v, 10.1):
        ext[5:8] = [r.int() for _ in range(3)]
        line += nums(*ext[5:8])
    return line, want + nums(*ext)


def attr_entry(r, v):
    attrs = [r.word(8) for _ in range(r.n(3))]
    hosts = r.hosts(r.n(3))
    line = strs(r.word(8)) + nums(len(attrs)) + strs(*attrs) + nums(len(hosts)) + strs(*hosts)
    line += strs(r.word(12))
    return line, line


def attr_info(r, v):
    line = strs(r.word(8)) + nums(r.int(), r.n(3))
    for _ in range(int(line.split()[-1])):
        hosts = r.hosts(r.n(3))
        line += strs(r.word(8), r.word(12)) + nums(len(hosts)) + strs(*hosts)
    return line, line


def lstr(text):
    """A string of the fan-out text: its length, then the text quoted."""
    n = len(text.encode())
    return "%d " % n + ('"%s" ' % text if n else "")


def fanout(r, v):
    job, index = r.int(0), r.n(2**31 - 1)
    line = " %d %d " % (job, index) + "".join("%d " % r.int() for _ in range(4))
    line += lstr(r.word(8))
    tasks = r.n(3)
    line += "%d " % tasks
    for _ in range(tasks):
        ids = [r.n(65535) for _ in range(r.n(4))]
        line += "".join("%d " % r.int() for _ in range(4)) + "%d " % len(ids)
        line += "".join("%d " % i for i in ids)
    pairs = r.n(3)
    line += "%d " % pairs
    for _ in range(pairs):
        line += lstr(r.word(10)) + lstr(r.word(10))
    return line, line


def report_body(r):
    status = r.r.choice([0x4, 0x20, 0x40, 0x1])
    line = nums(r.int(), r.int(), r.int(), r.int(), status, r.int(), r.int())
    line += " %1.6f %1.6f" % (r.n(10**6) / 1000.0, r.n(10**6) / 1000.0)
    line += "".join(" %1.0f" % r.n(10**9) for _ in range(17))
    line += nums(r.int(), r.int()) + strs(r.word(10), r.word(10), r.word(8))
    line += nums(*[r.int() for _ in range(5)])
    pids, pgids = r.n(3), r.n(3)
    line += nums(r.big() >> 1, r.big() >> 1, r.int(), r.int(), pids, pgids)
    for _ in range(pids):
        line += nums(r.int(), r.int(), r.int(), r.int())
    line += nums(*[r.int() for _ in range(pgids)])
    return status & 0x60, line


def report_hosts(r, pairs):
    out, n = "", r.n(3)
    for _ in range(n):
        out += " " + r.bare() + nums(r.big(), r.big(), r.big(), r.big())
        if pairs:
            k = r.n(2)
            out += nums(k) + "".join(strs(r.word(6), r.word(6)) for _ in range(k))
    return nums(n) + out


def unreported(r, v):
    ended, body = report_body(r)
    line = want = body
    info = r.int() if above(v, 6.0) else 0
    line += nums(info) if above(v, 6.0) else ""
    want += nums(info)
    if ended:
        hosts = report_hosts(r, True) if above(v, 8.0) else " 0"
        line += hosts if above(v, 8.0) else ""
        want += hosts
    mem = nums(r.big() >> 1, r.big() >> 1) + strs(r.word(10))
    line += mem if at_least(v, 9.1) else ""
    want += mem if at_least(v, 9.1) else " 0 0" + strs("")
    return line, want


def async_req(r, v):
    ended, body = report_body(r)
    line = body + nums(r.int())
    if ended:
        line += report_hosts(r, False)
    line += nums(r.big() >> 1, r.big() >> 1, r.int()) + " " + strs(r.word(10), r.word(10))
    line += nums(r.int(), r.int(), r.int())
    want = line
    if at_least(v, 10.1):
        ext = nums(r.int(), r.int())
        line += ext
        want += ext
    else:
        want += " 0 0"
    return line, want


def async_reply(r, v):
    line = nums(*[r.int() for _ in range(5)])
    return line, line




TYPES = [
    ("JOB_PROV_HOST", prov_host, ["9.1", NEWEST]),
    ("JOB_PROVISION_START", prov_start, ["9.0", "9.1", NEWEST]),
    ("JOB_PROVISION_END", prov_end, ["5.1", "9.0", NEWEST]),
    ("JOB_DATA_STAGE", data_stage, ["5.1", "9.1", "10.1", NEWEST]),
    ("HVD_JOB_STATUS", hvd_status,
     ["5.0", "5.01", "6.0", "6.01", "8.0", "8.01", "9.12", "9.13", "10.0", "10.1", NEWEST]),
    ("HVD_ASYNC_JOB_STATUS_REPLY", async_reply, [NEWEST]),
    ("HVD_UNREPORTED_STATUS", unreported, ["6.0", "6.01", "8.0", "8.01", "9.0", "9.1", NEWEST]),
    ("HVD_ASYNC_JOB_STATUS_REQ", async_req, ["9.1", "10.0", "10.1", NEWEST]),
    ("ATTR_CREATE", attr_entry, ["9.1", NEWEST]),
    ("ATTR_DELETE", attr_entry, [NEWEST]),
    ("ATTR_INFO", attr_info, ["9.1", NEWEST]),
    ("JOB_FANOUT_INFO", fanout, ["9.1", "10.1", NEWEST]),
]


print_lines(TYPES, int(sys.argv[1]) if len(sys.argv) > 1 else 52)
