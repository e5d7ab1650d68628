"""What the record line oracles share: quoting, the float version and its
gates, number and string fields, host lists with their "n*name" runs, the
random values of the fields, and the printing of each type at its gate
versions as "line<TAB>line the reader and newest writer give"."""
import pwd
import random
import struct

NEWEST = "10.108"
ROOT = pwd.getpwuid(0).pw_name


def q(text):
    return '"' + text.replace('"', '""') + '"'


def f32(text):
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


def equal(v, x):
    return abs(v - x) <= 1e-5 * abs(v)


def at_least(v, x):
    return equal(v, x) or v > x


def above(v, x):
    return not equal(v, x) and v > x


class Rnd:
    def __init__(self, seed):
        self.r = random.Random(seed)

    def int(self, lo=-2**31, hi=2**31 - 1):
        return self.r.randint(lo, hi)

    def big(self):
        return self.r.randint(-2**63, 2**63 - 1)

    def n(self, hi):
        return self.r.randint(0, hi)

    def word(self, n=8, empty=True):
        alphabet = 'abcxyz019_-."# '
        k = self.r.randint(0 if empty else 1, n)
        return "".join(self.r.choice(alphabet) for _ in range(k))

    def bare(self):
        """A name without blanks or quotes, as the unquoted fields take."""
        return "".join(self.r.choice("abcxyz019_-.") for _ in range(self.r.randint(1, 8)))

    def hosts(self, n):
        names = ["hA", "hB", "host-c"]
        return [self.r.choice(names) for _ in range(n)]


def nums(*values):
    return "".join(" %d" % v for v in values)


def strs(*values):
    return "".join(" " + q(v) for v in values)


def hostlist(hosts):
    return " %d" % len(hosts) + strs(*hosts)


def runs(hosts, v):
    """The hosts as a line may carry them: runs as "n*name", which readers
    of versions above 5.1 expand."""
    if not above(v, 5.1):
        return list(hosts)
    out, i = [], 0
    while i < len(hosts):
        j = i
        while j < len(hosts) and hosts[j] == hosts[i]:
            j += 1
        out.append(hosts[i] if j - i == 1 else "%d*%s" % (j - i, hosts[i]))
        i = j
    return out


def compressed(hosts, v):
    return hostlist(runs(hosts, v))


def print_lines(types, seed):
    """Four lines of each type at each of its versions."""
    r = Rnd(seed)
    for name, gen, versions in types:
        for ver in versions:
            v = f32(ver)
            for _ in range(4):
                t = r.int(0)
                line, want = gen(r, v)
                headline = "%s %s %d" % (q(name), q(ver), t)
                print(headline + line + "\t" + headline + want)
