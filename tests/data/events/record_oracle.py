#!/usr/bin/env python3
"""Lines of the cluster, job-group, reservation and resize records, written
from the record layouts independently of the library. For each type and
each version at a gate it prints, tab-separated: the line as a daemon of
that version writes it, and the line a reader of that version followed by
the newest writer must give (the fields the old line lacks take the
documented defaults; the version text stays the line's own). At the
newest version the two are the same line."""
import sys

from oracle_lines import NEWEST, ROOT, above, at_least, compressed, hostlist, nums, print_lines, strs


# Each generator returns (body at version v, body the newest writer gives
# after a reader of version v).


def kvd_start(r, v):
    b = strs(r.word(20), r.word(20)) + nums(r.int(), r.int())
    return b, b


def kvd_die(r, v):
    master, jobs, code, msg, n = r.word(20), r.int(), r.int(), r.word(30), r.int()
    line = strs(master) + nums(jobs, code)
    if at_least(v, 6.0):
        line += strs(msg)
    if at_least(v, 9.111):
        line += nums(n)
    got_msg = msg if at_least(v, 6.0) else ""
    got_n = n if at_least(v, 9.111) else 0
    return line, strs(master) + nums(jobs, code) + strs(got_msg) + nums(got_n)



def ctrl(r, v, names):
    op, uid, user, msg = r.int(), 0, r.word(12, empty=False), r.word(30)
    line = nums(op) + strs(*names)
    if at_least(v, 2.2):
        line += nums(uid)
    if above(v, 4.0):
        line += strs(user)
    if at_least(v, 6.0):
        line += strs(msg)
    got_uid = uid if at_least(v, 2.2) else -1
    got_user = user if above(v, 4.0) else ROOT
    got_msg = msg if at_least(v, 6.0) else ""
    return line, nums(op) + strs(*names) + nums(got_uid) + strs(got_user, got_msg)


def queue_ctrl(r, v):
    return ctrl(r, v, [r.word(20, empty=False)])


def host_ctrl(r, v):
    return ctrl(r, v, [r.word(20)])


def hghost_ctrl(r, v):
    op, host, grp, uid, user, msg = r.int(), r.word(20), r.word(20), 0, r.word(12, empty=False), r.word(30)
    line = nums(op) + strs(host, grp) + nums(uid)
    if above(v, 4.0):
        line += strs(user)
    if at_least(v, 6.0):
        line += strs(msg)
    got_user = user if above(v, 4.0) else ROOT
    got_msg = msg if at_least(v, 6.0) else ""
    return line, nums(op) + strs(host, grp) + nums(uid) + strs(got_user, got_msg)


def lock_ids(r, v):
    ids = [r.word(6) for _ in range(r.r.randint(0, 3))]
    b = nums(r.int(), len(ids)) + strs(*ids) + strs(r.word(20)) + nums(r.int()) + strs(r.word(12, empty=False),
                                                                                        r.word(30))
    return b, b


def host_power(r, v):
    hosts = ["%d*h" % r.r.randint(2, 4)] + r.hosts(r.r.randint(0, 3))
    b = nums(r.int(), r.int(), r.int()) + strs(r.word(10), r.word(30)) + nums(r.int()) + hostlist(hosts)
    return b, b


def load_index(r, v):
    names = [r.word(6) for _ in range(r.r.randint(0, 4))]
    b = nums(len(names)) + strs(*names)
    return b, b


def calendar(r, v):
    b = nums(r.int(), r.int()) + strs(r.word(10), r.word(20), r.word(20))
    return b, b


def jgrp(r, v, mod):
    uid, t = r.int(), r.int()
    dopt = r.r.choice([0, 4, 5, r.int()]) if mod else r.int()
    group, desc, user, dep, te = r.word(10), r.word(10), r.word(10, empty=False), r.word(10), r.word(10)
    fv, d2, sla, lim, flag = r.int(), r.int(), r.word(8), r.int(), r.int()
    oid, owner = r.int(), r.word(10)
    line = nums(uid, t, dopt) + strs(group, desc, user, dep, te)
    if above(v, 3.1):
        line += nums(fv)
    if at_least(v, 4.0):
        line += nums(d2)
    if at_least(v, 7.0):
        line += strs(sla)
    if above(v, 7.01):
        line += nums(lim)
    if above(v, 7.02):
        line += nums(flag)
    takes_owner = mod and at_least(v, 10.1) and dopt & 4
    if takes_owner:
        line += nums(oid) + strs(owner)
    want = nums(uid, t, dopt) + strs(group, desc, user, dep, te)
    want += nums(fv if above(v, 3.1) else 0, d2 if at_least(v, 4.0) else 0)
    want += strs(sla if at_least(v, 7.0) else "")
    want += nums(lim if above(v, 7.01) else 2147483647, flag if above(v, 7.02) else 1)
    if mod:
        want += nums(oid if takes_owner else 0) + strs(owner if takes_owner else "")
    return line, want


def grp_ctrl(r, v):
    b = nums(r.int(), r.int(), r.int()) + strs(r.word(10), r.word(10, empty=False))
    return b, b


def grp_status(r, v):
    b = strs(r.word(10)) + nums(r.int(), r.int())
    return b, b


def rsv_finish(r, v):
    head = nums(r.int(), r.int(), r.int())
    name = r.word(10)
    head += strs(r.word(10), name, r.word(10), r.word(10))
    res = [(r.word(6), r.int()) for _ in range(r.r.randint(0, 3))]
    head += nums(r.int(), len(res)) + "".join(strs(n) + nums(c) for n, c in res)
    unit, users = r.word(6), r.word(10)
    if at_least(v, 9.13):
        return head + strs(unit, users), head + strs(unit, users)
    return head, head + strs("", name)


def cpu_profile(r, v):
    b = strs(r.word(10, empty=False)) + nums(r.int(), r.int(), r.int(), r.int())
    return b, b


def resize_start(r, v):
    ids = nums(r.int(), r.int(), r.int())
    hosts, slots, flags, nxt = r.hosts(r.r.randint(1, 4)), r.hosts(r.r.randint(1, 4)), r.int(), r.int()
    line = ids + compressed(hosts, v)
    if at_least(v, 9.1):
        line += nums(flags)
    if at_least(v, 9.11):
        line += nums(nxt)
    if at_least(v, 9.13):
        line += compressed(slots, v)
    want = ids + hostlist(hosts) + nums(flags if at_least(v, 9.1) else 0, nxt if at_least(v, 9.11) else -1)
    want += hostlist(slots) if at_least(v, 9.13) else " 0"
    return line, want


def resize_accept(r, v):
    head, nxt = nums(*[r.int() for _ in range(6)]), r.int()
    return head + (nums(nxt) if at_least(v, 9.11) else ""), head + nums(nxt if at_least(v, 9.11) else -1)


def resize_done(r, v):
    head, nxt = nums(*[r.int() for _ in range(4)]), r.int()
    return head + (nums(nxt) if at_least(v, 9.11) else ""), head + nums(nxt if at_least(v, 9.11) else -1)


def resize_request(r, v):
    b = nums(*[r.int() for _ in range(4)]) + strs(r.word(10), r.word(20)) + nums(r.int(), r.int(), r.int())
    return b, b


def resize_release(r, v):
    head = nums(*[r.int() for _ in range(5)]) + strs(r.word(10), r.word(20))
    hosts, slots, nxt = r.hosts(r.r.randint(1, 4)), r.hosts(r.r.randint(0, 3)), r.int()
    line = head + compressed(hosts, v)
    if at_least(v, 9.11):
        line += strs("") + nums(nxt)
    if at_least(v, 9.13):
        line += compressed(slots, v)
    want = head + hostlist(hosts) + strs("") + nums(nxt if at_least(v, 9.11) else -1)
    want += hostlist(slots) if at_least(v, 9.13) else " 0"
    return line, want


def resize(r, v):
    head = nums(r.int(), r.int(), r.int(), r.int()) + strs(r.word(12, empty=False)) + nums(r.int(), r.int(), r.int())
    ex, rs, al, rz = (r.hosts(r.r.randint(1, 4)), r.hosts(r.r.randint(1, 4)), r.hosts(r.r.randint(1, 4)),
                      r.hosts(r.r.randint(0, 3)))
    trig = [r.int() for _ in range(3)] if r.r.random() < 0.5 else None
    line = head + compressed(ex, v) + compressed(rs, v)
    if at_least(v, 9.11):
        line += strs("")
    if at_least(v, 9.13):
        line += compressed(al, v) + compressed(rz, v) + (nums(1, *trig) if trig else nums(0))
    want = head + hostlist(ex) + hostlist(rs) + strs("")
    if at_least(v, 9.13):
        want += hostlist(al) + hostlist(rz) + (nums(1, *trig) if trig else nums(0))
    else:
        want += " 0 0 0"
    return line, want


def cancel(r, v):
    head, user, nxt = nums(r.int(), r.int(), r.int()), strs(r.word(10)), r.int()
    return head + user + (nums(nxt) if at_least(v, 9.11) else ""), head + user + nums(nxt if at_least(v, 9.11) else -1)


TYPES = [
    ("KVD_START", kvd_start, ["5.1", NEWEST]),
    ("KVD_DIE", kvd_die, ["5.0", "6.0", "9.1", "9.111", NEWEST]),
    ("QUEUE_CTRL", queue_ctrl, ["2.2", "4.0", "4.1", "6.0", NEWEST]),
    ("HOST_CTRL", host_ctrl, ["2.2", "4.0", "4.1", "6.0", NEWEST]),
    ("EVENT_HGHOST_CTRL", hghost_ctrl, ["2.0", "4.0", "4.1", "6.0", NEWEST]),
    ("HOST_CLOSURE_LOCK_ID_CTRL", lock_ids, ["2.0", NEWEST]),
    ("HOST_POWER_STATUS", host_power, ["9.1", NEWEST]),
    ("LOAD_INDEX", load_index, ["3.0", NEWEST]),
    ("CAL_NEW", calendar, [NEWEST]),
    ("CAL_MODIFY", calendar, [NEWEST]),
    ("CAL_DELETE", calendar, ["3.0", NEWEST]),
    ("CAL_UNDELETE", calendar, [NEWEST]),
    ("GRP_ADD", lambda r, v: jgrp(r, v, False), ["3.1", "4.0", "7.0", "7.01", "7.02", "7.03", NEWEST]),
    ("GRP_MOD", lambda r, v: jgrp(r, v, True), ["3.1", "7.02", "9.1", "10.1", NEWEST]),
    ("GRP_CTRL", grp_ctrl, [NEWEST]),
    ("GRP_STATUS", grp_status, [NEWEST]),
    ("EVENT_ADRSV_FINISH", rsv_finish, ["9.12", "9.13", NEWEST]),
    ("CPUPROFILE_STATUS", cpu_profile, [NEWEST]),
    ("JOB_RESIZE_NOTIFY_START", resize_start, ["5.1", "9.0", "9.1", "9.11", "9.13", NEWEST]),
    ("JOB_RESIZE_NOTIFY_ACCEPT", resize_accept, ["9.1", "9.11", NEWEST]),
    ("JOB_RESIZE_NOTIFY_DONE", resize_done, ["9.1", "9.11", NEWEST]),
    ("JOB_RESIZE_REQUEST", resize_request, [NEWEST]),
    ("JOB_RESIZE_RELEASE", resize_release, ["9.1", "9.11", "9.13", NEWEST]),
    ("JOB_RESIZE_CANCEL", cancel, ["9.1", "9.11", NEWEST]),
    ("JOB_RESIZE", resize, ["9.1", "9.11", "9.13", NEWEST]),
]


print_lines(TYPES, int(sys.argv[1]) if len(sys.argv) > 1 else 51)
