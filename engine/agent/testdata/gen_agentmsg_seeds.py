#!/usr/bin/env python3
"""Seeds of agentmsg_fuzz: the realm's agent sessions (the outpost world,
the crowd, each fault script) written in the fuzz target's input form: an
operation byte (message id - 30; 18 a frame of 2 bytes of ms), then the
message's unpacked fields."""
import math
import os
import struct
import sys

U = lambda v: struct.pack("<I", v & 0xFFFFFFFF)
F = lambda v: struct.pack("<f", v)


def msg(mid, *fields):
    return bytes([mid - 30]) + b"".join(fields)


def frame(ms):
    return bytes([18]) + struct.pack("<H", ms)


def create(agent, cls, definition, flags, x, y, speed, bounding=28.0, team_radius=0.0, stop_move=0, stop_rot=0,
           vx=0.0, tx=0.0, ty=0.0):
    return msg(32, U(agent), U(cls), U(definition), U(flags), F(x), F(y), U(0), F(1), F(0), U(1), F(speed), F(1),
               F(bounding), U(0), F(team_radius), U(stop_move), U(stop_rot), U(0), U(0), F(vx), F(0), F(tx), F(ty),
               U(0), U(0), F(tx), F(ty), U(0))


def move(agent, x, y):
    return msg(43, U(agent), F(1.0), U(1)) + msg(41, U(agent), F(x), F(y), U(0), U(0))


def ticks(n):
    return b"".join(msg(30, U(100)) + frame(50) + frame(50) for _ in range(n))


def outpost():
    sx, sy = -108.0, 47.0
    s = msg(31, U(1000))
    s += create(100, 0x30000001, 1, 1, sx, sy, 288.0) + msg(34, U(100), U(1))
    s += create(101, 0x20000001, 1, 1, sx + 300, sy, 150.0) + move(101, sx + 300, sy + 600)
    return s


FAULTS = {
    "index": msg(33, U(0xFFFFFFFF)) + msg(40, U(12345)) + msg(41, U(0x10000), F(0), F(0), U(0), U(0)),
    "hugeindex": create(0xFFFFFFF0, 0x20000001, 1, 1, 0, 0, 100),
    "taken": create(100, 0x20000001, 1, 1, 0, 0, 100),
    "undefined": create(4000, 0x20000001, 7, 1, 0, 0, 100),
    "teamradius": create(4001, 0x20000001, 1, 1, 0, 0, 100, team_radius=500),
    "negtime": msg(30, U(0x80000000)),
    "outside": msg(41, U(100), F(1e9), F(-1e9), U(0), U(0)) + msg(44, U(100), F(-1e9), F(1e9), U(0)) +
               create(4002, 0x20000001, 1, 1, 3e9, 0, 100),
    "nan": msg(41, U(100), F(math.nan), F(0), U(0), U(0)) + msg(39, U(100), F(math.inf)) +
           create(4003, 0x20000001, 1, 1, math.nan, 0, 100) + msg(46, U(100), F(math.inf), F(1)) + msg(45, U(100)),
    "values": msg(43, U(100), F(50), U(0xF3)) + msg(46, U(100), F(1), F(0)) + msg(37, U(100), F(0), F(0), U(1)) +
              msg(39, U(100), F(-5)),
    "slow": msg(39, U(100), F(0.0001)) + msg(41, U(100), F(5000), F(0), U(0), U(0)),
    "order": msg(41, U(100), F(500), F(0), U(0), U(0)) + msg(38, U(100), U(3)) + msg(43, U(100), F(0.5), U(1)) +
             create(4004, 0x20000001, 1, 1, 100, 100, 100, stop_move=5, stop_rot=5, vx=100, tx=900, ty=100),
    "flood": b"".join(msg(41, U(100), F(float(i % 300)), F(float(i % 7)), U(0), U(0)) for i in range(300)),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sessions = {"outpost": outpost() + ticks(20)}
    crowd = msg(31, U(1000))
    for i in range(40):
        x, y = -1300.0 + (i % 40) * 60.0, -700.0 + (i // 40) * 60.0
        crowd += create(1000 + i, 0x20000001, 1, 1, x, y, 120.0) + move(1000 + i, x + 200, y + (i % 3) * 40)
    sessions["crowd"] = crowd + ticks(10)
    for name, fault in FAULTS.items():
        sessions[name] = outpost() + fault + ticks(5)
    for name, data in sessions.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
