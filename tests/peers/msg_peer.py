#!/usr/bin/env python3
"""Message peer of the channel tests: listens on 127.0.0.1, prints its port,
serves one connection in the mode given and prints what it received.

The header is built here from its wire layout (four big-endian words, six in
strict mode with the sender's pid and the checksum), apart from the library.

Modes:
  echo [N]     answer N requests (default 1) with the body reversed
  extra        read a request followed by a length word and an extra block
  stall        read the request, never answer
  short        announce a 100-byte body, send 10 bytes and close
  halfheader   send 10 bytes of a header and close
  empty        answer with an empty body
  huge         announce a body of 536870913 bytes and close
  badsum       answer with a strict header whose checksum is wrong
  close        close the connection at once
Options: --strict uses 24-byte headers.
"""
import os
import socket
import struct
import sys

VERSION = 34
args = sys.argv[1:]
strict = "--strict" in args
args = [a for a in args if a != "--strict"]
mode = args[0]
HLEN = 24 if strict else 16


def checksum(w):
    return ((w[0] ^ w[2] ^ w[4]) | (w[1] ^ w[3])) & 0xFFFFFFFF


def header(opcode, refcode, length, reserved1=0, bad_sum=False):
    w = [((opcode & 0xFFFF) << 16) | refcode, VERSION << 24, length, reserved1]
    if strict or bad_sum:
        w.append(os.getpid())
        w.append(checksum(w) ^ (1 if bad_sum else 0))
    return struct.pack(">%dI" % len(w), *w)


def recv_exact(c, n):
    data = b""
    while len(data) < n:
        chunk = c.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_request(c):
    w = struct.unpack(">%dI" % (HLEN // 4), recv_exact(c, HLEN))
    if strict and checksum(w) != w[5]:
        print("bad checksum", flush=True)
        raise EOFError
    opcode, refcode = w[0] >> 16, w[0] & 0xFFFF
    if opcode >= 0x8000:
        opcode -= 0x10000
    body = recv_exact(c, w[2])
    print("request opcode=%d refcode=%d version=%d length=%d" % (opcode, refcode, w[1] >> 24, w[2]), flush=True)
    return opcode, refcode, body


srv = socket.socket()
srv.bind(("127.0.0.1", 0))
srv.listen(1)
print(srv.getsockname()[1], flush=True)
conn, _ = srv.accept()
try:
    if mode == "close":
        pass
    elif mode == "halfheader":
        conn.sendall(header(1, 1, 0)[:10])
    else:
        count = int(args[1]) if mode == "echo" and len(args) > 1 else 1
        for _ in range(count):
            opcode, refcode, body = read_request(conn)
            if mode == "echo":
                conn.sendall(header(0, refcode, len(body), 7) + body[::-1])
            elif mode == "extra":
                (n,) = struct.unpack(">I", recv_exact(conn, 4))
                print("extra %d %s" % (n, recv_exact(conn, n).hex()), flush=True)
                conn.sendall(header(0, refcode, 0))
            elif mode == "stall":
                conn.recv(1)
            elif mode == "short":
                conn.sendall(header(0, refcode, 100) + b"x" * 10)
            elif mode == "empty":
                conn.sendall(header(0, refcode, 0))
            elif mode == "huge":
                conn.sendall(header(0, refcode, 536870913))
            elif mode == "badsum":
                conn.sendall(header(0, refcode, 0, bad_sum=True))
except (EOFError, ConnectionError):
    pass
conn.close()
