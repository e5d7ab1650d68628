#!/usr/bin/env python3
"""Reader and writer of the self-described record form, for the test peers.

A record travels as a metadata section (one entry per type: id, field ids
with their framing kinds and reference targets) and a block section (the
record and every array it points to, each tagged with its type), ended by
four -1 words. Types are given here as lists of (field id, name, kind,
target): kind "str" is a string, "int" a 4-byte int, "time" an 8-byte time,
"ref" a reference to an array of the target type, counted by the int field
named in "count". The target is the next type of the list unless a fifth
item names it: the index of a type of the list, or "str" or "int" for an
array of strings or ints (read only).

    selfdesc.py write TYPE JSON [TYPE JSON ...]   prints the hex of each record, one a line
    selfdesc.py read TYPE HEX     prints the record as JSON
"""

import json
import struct
import sys

HOST_ATTR = [(0, "attr", "str"), (1, "ttl", "time"), (2, "creator", "str"), (3, "desc", "str")]
TYPES = {
    "hostInfoExtEnt": [
        [(0, "instanceID", "str"), (1, "attrNum", "int"), (2, "attrs", "ref", "attrNum")],
        HOST_ATTR,
    ],
    "extrainfo_gpoolent": [
        [(0, "admins", "str")] + [(i + 1, n, "int") for i, n in enumerate(
            "memPerPackage slotsPerPackage availSlots availMem totalSlots totalMem totalUsedSlots totalUsedMem "
            "slotsUsedByOwner memUsedByOwner loanUse slotsUsedByLoaning memUsedByLoaning".split())],
    ],
    "extConInfo": [
        [(i, n, "int") for i, n in enumerate(
            "slotUse memUse usedInOwnerPool slotUseInOwnerPool memUseInOwnerPool memLoanUse slotsLoanUse".split())],
    ],
    "extHostInfo": [
        [(i, n, "int") for i, n in enumerate(
            "totalSlot totalMem totalPkg availSlot availMem availPkg ownerSlotUse ownerMemUse otherSlotUse "
            "otherMemUse loanSlotUse loanMemUse".split())],
    ],
    "hclosureLockIDsReply": [
        [(0, "numsucc", "int"), (1, "succHosts", "ref", "numsucc", "str"), (2, "numfail", "int"),
         (3, "failHosts", "ref", "numfail", "str"), (4, "failReasons", "ref", "numfail", "int")],
    ],
    "packJobDiagnoseReq": [
        [(0, "nReqs", "int"), (1, "req", "ref", "nReqs")],
        [(0, "jobId", "int"), (1, "fileName", "str"), (2, "options", "int"), (3, "count", "int"),
         (4, "arrayIdx", "int")],
    ],
    "queueKVP": [
        [(0, "numkvs", "int"), (1, "kvs", "ref", "numkvs")],
        [(0, "key", "str"), (1, "val", "str")],
    ],
}
KIND = {"str": -2, "int": 4, "time": 8, "ref": 4}


def word(v):
    return struct.pack(">i", v)


def text(s):
    if s is None:
        return word(-1)
    raw = s.encode()
    return word(len(raw)) + raw + b"\0" * (-len(raw) % 4)


def write(type_name, record):
    types = TYPES[type_name]
    out = word(len(types))
    for tid, fields in enumerate(types):
        out += word(tid) + word(len(fields))
        for f in fields:
            out += word(f[0]) + word(KIND[f[2]]) + word(tid + 1 if f[2] == "ref" else -1)
    blocks = []

    def contents(tid, elems):
        body = b""
        for e in elems:
            for f in types[tid]:
                v = e.get(f[1])
                if f[2] == "str":
                    body += text(v)
                elif f[2] == "int":
                    body += word(v or 0)
                elif f[2] == "time":
                    # Low word first, as the engine's 64-bit values travel.
                    v = v or 0
                    body += struct.pack(">II", v & 0xFFFFFFFF, (v >> 32) & 0xFFFFFFFF)
                else:
                    if not v:
                        body += word(-1)
                    else:
                        # Nested blocks are numbered before their contents.
                        bid = len(blocks) + 1
                        blocks.append(None)
                        blocks[bid - 1] = (bid, tid + 1, len(v), contents(tid + 1, v))
                        body += word(bid)
        return body

    root = contents(0, [record])
    for bid, tid, count, body in [(0, 0, 1, root)] + blocks:
        out += word(bid) + word(tid) + word(count) + word(len(body)) + body
    return out + word(-1) * 4


def read(type_name, data):
    at = [0]

    def take(fmt, n):
        v = struct.unpack(fmt, data[at[0]:at[0] + n])[0]
        at[0] += n
        return v

    def take_text():
        n = take(">i", 4)
        if n == -1:
            return None
        s = data[at[0]:at[0] + n].decode()
        at[0] += n + (-n % 4)
        return s

    meta = []
    for _ in range(take(">i", 4)):
        take(">i", 4)
        meta.append([(take(">i", 4), take(">i", 4), take(">i", 4)) for _ in range(take(">i", 4))])
    raw = {}
    while True:
        bid, tid, count, length = (take(">i", 4) for _ in range(4))
        if bid == -1:
            break
        raw[bid] = (tid, count, data[at[0]:at[0] + length])
        at[0] += length
    types = TYPES[type_name]

    # Wire type ids follow the writer's numbering; local types are found by
    # following the references from the record's own type.
    def decode_block(body, count, tid, local=0):
        nonlocal data
        outer, pos = data, at[0]
        data, at[0] = body, 0
        if local in ("str", "int"):
            result = [take_text() if local == "str" else take(">i", 4) for _ in range(count)]
            data, at[0] = outer, pos
            return result
        result = []
        names = {f[0]: f for f in types[local]}
        for _ in range(count):
            e = {}
            for fid, kind, ref in meta[tid]:
                f = names.get(fid)
                if kind == -2:
                    v = take_text()
                elif kind == 8:
                    low, high = take(">I", 4), take(">i", 4)
                    v = (high << 32) | low
                elif ref >= 0:
                    v = take(">i", 4)
                    inner, ipos = data, at[0]
                    target = f[4] if f is not None and len(f) > 4 else local + 1
                    v = [] if v == -1 else decode_nested(v, ref, target)
                    data, at[0] = inner, ipos
                else:
                    v = take(">i", 4)
                if f is not None:
                    e[f[1]] = v
            result.append(e)
        data, at[0] = outer, pos
        return result

    def decode_nested(bid, tid, local):
        _, count, body = raw[bid]
        return decode_block(body, count, tid, local)

    return decode_block(raw[0][2], 1, 0)[0]


def main():
    mode, type_name, arg = sys.argv[1:4]
    if mode == "write":
        # Further TYPE JSON pairs print one record a line.
        rest = sys.argv[2:]
        for i in range(0, len(rest) - 1, 2):
            print(write(rest[i], json.loads(rest[i + 1])).hex())
    else:
        print(json.dumps(read(type_name, bytes.fromhex(arg)), sort_keys=True))


if __name__ == "__main__":
    main()
