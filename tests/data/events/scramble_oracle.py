"""Scrambled event lines and the job-id index file, read independently of
the library.

  enc KEY...         scrambles standard input's text with each KEY, a line each
  line HEADERKEY     prints the plain line of the scrambled line on stdin
  index PATH         checks the index file's layout and prints it as
                     "header VERSION COUNT" and "section TIME COUNT MIN MAX ID..."
"""
import sys


def offset(key):
    v = (key * 256) & 0xffffffff
    if v >= 2 ** 31:
        v -= 2 ** 32
    return abs(v) % 94


def enc(text, key):
    c = [ord(ch) for ch in text]
    c[0] += offset(key)
    if c[0] > 125:
        c[0] -= 94
    for i in range(1, len(c)):
        c[i] = c[i] + c[i - 1] - 32
        if c[i] > 125:
            c[i] -= 94
    return "".join(chr(x + 1) for x in c)


def dec(text, key):
    c = [ord(ch) - 1 for ch in text]
    for i in range(len(c) - 1, 0, -1):
        c[i] = c[i] - c[i - 1] + 32
        if c[i] < 32:
            c[i] += 94
    c[0] -= offset(key)
    if c[0] < 32:
        c[0] += 94
    return "".join(chr(x) for x in c)


def plain_line(line, header_key):
    assert line[0] == "_"
    word, rest = line[1:].split(" ", 1)
    header = dec(word, header_key)
    time = int(header.rsplit(" ", 1)[1])
    body = dec(rest, time)
    name, fields = body.split(" ", 1) if " " in body else (body, "")
    return name + " " + header + (" " + fields if fields else "")


def index(path):
    data = open(path, "rb").read().decode()
    lines = data.split("\n")
    assert len(lines[0]) == 79, "header of %d bytes" % (len(lines[0]) + 1)
    magic, version, count, stamp = lines[0].split()
    assert magic == "#ZOR_JOBID_INDEX_FILE"
    int(stamp)
    print("header %s %s" % (version, count))
    i = 1
    for _ in range(int(count)):
        head = lines[i].split()
        i += 1
        assert head[0].startswith("#") and len(head) == 4
        n = int(head[1])
        ids = []
        while len(ids) < n:
            row = lines[i].split(" ")
            i += 1
            assert len(row) == min(10, n - len(ids)), "a line of %d ids" % len(row)
            ids += [int(x) for x in row]
        assert ids == sorted(set(ids), reverse=True)
        assert (int(head[2]), int(head[3])) == ((min(ids), max(ids)) if ids else (0, 0))
        print("section %s %d %s %s%s" % (head[0][1:], n, head[2], head[3],
                                         "".join(" %d" % x for x in ids)))
    assert lines[i:] == [""], "trailing text"


def main():
    if sys.argv[1] == "enc":
        text = sys.stdin.read()
        for key in sys.argv[2:]:
            print(enc(text, int(key)))
    elif sys.argv[1] == "line":
        print(plain_line(sys.stdin.read().rstrip("\n"), int(sys.argv[2])))
    else:
        index(sys.argv[2])


main()
