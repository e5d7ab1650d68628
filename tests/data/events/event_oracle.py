#!/usr/bin/env python3
"""Event lines written from the line layout tables, independent of the
library: the header "name" "version" time, then the UNFULFILL fields, each
after one blank. For each line it prints, tab-separated: the line, the
float32 bits of the version as the reader must hold it, the event time and
the eight fields a reader of that version must give (idx 0 up to 3.0)."""
import random
import struct
import sys

VERSIONS = ["2.1", "3.0", "3.00001", "3.01", "3.1", "5.1", "7.06", "9.1", "10.1", "10.108"]
FIELDS = ["jobId", "notSwitched", "sig", "sig1", "sig1Flags", "chkPeriod", "notModified", "idx"]


def f32(text):
    return struct.unpack("<I", struct.pack("<f", float(text)))[0]


def above(v, x):
    d = abs(v - x)
    return d > 1e-5 * abs(v) and v > x


def main():
    rnd = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 46)
    for ver in VERSIONS:
        for _ in range(3):
            values = [rnd.randint(-2**31, 2**31 - 1) for _ in FIELDS]
            t = rnd.randint(0, 2**31 - 1)
            line = '"UNFULFILL" "%s" %d' % (ver, t) + "".join(" %d" % v for v in values)
            vf = struct.unpack("<f", struct.pack("<f", float(ver)))[0]
            want = list(values)
            if not above(vf, 3.0):
                want[7] = 0
            print("\t".join([line, str(f32(ver)), str(t)] + [str(v) for v in want]))


main()
