#!/usr/bin/env python3
"""Writes the seeds of gcauth_fuzz: plain server streams of a realm session
(hello, cached-file pieces, log-in data, subtotals, texts, and the realm's
replies to the requests the target keeps awaiting: account creation 1,
account content 2, character choice 3, friends 4 and 5, map 6, districts 7,
purchase offer 8, catalog 9, subtotal 10, checkout 11, phone price 12, with
the notices), each preceded by the piece-size byte. Run after changing a
seed; the outputs are committed."""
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


def text_units(s, units):
    return text(s[: units - 1])


def addr():
    return bytes([2, 0, 0x17, 0xE1, 127, 0, 0, 1]) + b"\0" * 16


def w2(v):
    return struct.pack("<H", v)


def floats(*fs):
    return b"".join(struct.pack("<f", f) for f in fs)


ident = bytes(range(16))
login17 = lambda t: msg(17, d(t), d(2), d(0x1234), b"\3" * 8, b"\4" * 8, ident, ident, d(1),
                        counted(w2(9) + w2(1) + w2(2) + w2(5)), b"\3", d(0xF00D))
seeds["account"] = (0, hello + login17(1) + msg(4, d(1), text("created@realm.example")) +
                    msg(8, d(1), d(5), addr(), d(0)) + msg(14, d(2), d(0x21), counted(w2(1) + w2(10) + w2(2) + w2(20))))
seeds["select"] = (5, hello + msg(7, d(3), ident, d(100), text("Aria"), counted(bytes(range(64)))) + login17(3) +
                   msg(8, d(3), d(7), addr(), d(0)))
seeds["friends"] = (0, hello + msg(4, d(4), text("Friend Cato")) + msg(3, d(4), d(0)) +
                    msg(10, d(5), d(2), ident, text("Pal")) + msg(4, d(5), text("")) + msg(3, d(5), d(0)) +
                    msg(11, d(8), ident, text("One"), text("Two")) + msg(32, d(1), w2(0xFFFF), b"\xff", b"\4", text("Pal")) +
                    msg(33, d(1), w2(2), b"\3", b"\4", text("Pal")) + msg(13, d(77), d(1), text("a"), text("b")) +
                    msg(16, d(1), d(45000 | 600 << 16), ident, text("Realm"), text("Aria"), text("note")) +
                    msg(18, d(2), d(0), ident, text("a"), text("b"), text("c")) + msg(19, d(0)) + msg(19, d(5)))
seeds["map"] = (0, hello + msg(9, d(6), d(134), d(101), addr(), d(37)) +
                msg(26, d(7), b"\4" + b"\0\5" + b"\3\7" + b"\x0a\x09" + b"\x0b\x64") + msg(38, d(8), d(0x38)) +
                msg(3, d(8), d(0)))
items = b"".join(msg(35, d(9), d(1000 + i), floats(*[i + k / 16 for k in range(12)]), text("item %d" % i))
                 for i in range(3))
seeds["store"] = (11, hello + items + msg(29, d(9), d(0x29A), d(0x29B)) +
                  msg(30, d(10), d(1), d(2), d(3), floats(1, 2, 5, 4, 8)) +
                  msg(31, d(10), w2(2), d(1), d(2), w2(2), d(3), d(4)) + msg(3, d(10), d(0)) +
                  msg(30, d(11), d(1), d(2), d(3), floats(1, 2, 5, 4, 8)) + msg(28, d(11), d(0x28A)) +
                  msg(3, d(11), d(0)) + msg(36, d(12), d(0x52), d(0x40490FDB), text("EUR"), text("phone"),
                                            text("price")) + msg(3, d(12), d(0)) +
                  msg(24, d(0), b"\1" * 8, b"\2" * 8, counted(w2(3) + w2(1))))
os.makedirs(HERE, exist_ok=True)
for name, (piece, data) in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes([piece]) + data)
