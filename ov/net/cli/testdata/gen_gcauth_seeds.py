#!/usr/bin/env python3
"""Writes the seeds of gcauth_fuzz: plain server streams of a realm session
(hello, cached-file pieces, log-in data, subtotals, texts), each preceded by
the piece-size byte. Run after changing a seed; the outputs are committed."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gcauth_fuzz")


def msg(i, *parts):
    return struct.pack("<H", i) + b"".join(parts)


def d(v):
    return struct.pack("<I", v)


def text(s):
    return struct.pack("<H", len(s)) + s.encode("utf-16-le")


def counted(b):
    return struct.pack("<H", len(b)) + b


hello = msg(1, d(0x1234), d(0), d(0), d(0))
body = d(4) + d(0x12345678) + b"abcd"
seeds = {
    "hello": (0, hello + msg(0, d(7))),
    "file": (7, hello + msg(23, counted(body[:6])) + msg(23, counted(body[6:])) + msg(23, counted(b""))),
    "login": (0, hello + msg(17, d(1), d(2), d(3), b"\0" * 8, b"\0" * 8, b"\0" * 16, b"\0" * 16, d(4),
                             counted(b"\1\2"), b"\1", d(5)) + msg(20, d(1), d(0))),
    "texts": (3, hello + msg(4, d(1), text("x" * 40)) + msg(12, d(1), text("friend"), text("note")) +
              msg(26, d(1), b"\2\1\2\3\4")),
    "subtotal": (0, hello + msg(31, d(1), struct.pack("<H", 1), d(5), struct.pack("<H", 1), d(6)) +
                 msg(31, d(1), struct.pack("<H", 1), d(5), struct.pack("<H", 2), d(6), d(7))),
}
os.makedirs(HERE, exist_ok=True)
for name, (piece, data) in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes([piece]) + data)
