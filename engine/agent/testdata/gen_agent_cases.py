#!/usr/bin/env python3
"""Expected values of the agents' arithmetic, computed from the rules in
float32 with numpy, written as "name value..." lines for agent_test.

Cases: grid cells of a point and radius; the time until an agent leaves its
cells; the time to contact of two moving agents; extrapolated positions;
rotation durations; rate control over a run of frames; segment durations.
"""
import math
import sys

import numpy as np

f32 = np.float32
CELL = f32(2048.0)


def cells(x, r):
    x, r = f32(x), f32(r)
    x0 = int(math.ceil(float(f32(x - r) / CELL))) - 1
    x1 = int(math.floor(float(f32(x + r) / CELL))) + 1
    return x0, x1


def leave_ms(x, r, v):
    """Cell-leaving time (ms, rounded up, 1..60000) on one axis."""
    x0, x1 = cells(x, r)
    if v > 0:
        d = x1 * 2048.0 - (float(f32(x)) + float(f32(r)))
    else:
        d = (float(f32(x)) - float(f32(r))) - x0 * 2048.0
    d = max(d, 0.0)
    ms = math.ceil(d / abs(v) * 1000.0)
    return min(max(ms, 1), 60000)


def contact_ms(p, vp, q, vq, R):
    D = np.array(q, dtype=f32) - np.array(p, dtype=f32)
    W = np.array(vq, dtype=f32) - np.array(vp, dtype=f32)
    DW = f32(D @ W)
    W2 = f32(W @ W)
    D2 = f32(D @ D)
    disc = f32(DW * DW - W2 * (D2 - f32(R) * f32(R)))
    s = (-DW - np.sqrt(disc)) / W2
    return min(max(math.ceil(float(s) * 1000.0), 1), 60000)


def segment_ms(length, speed):
    return int(math.floor(float(f32(length)) * 1000.0 / float(f32(speed))))


def rotation_ms(delta, rate):
    # In single precision, as the module computes it.
    return int(math.floor(float(f32(abs(f32(delta)) * f32(1000.0)) / f32(rate))))


def rates(frames, difference):
    """Shown-world ms for frames of client ms with no server tick."""
    out, since, rem, prev, sent = [], 0, 0, 0, []
    for e in frames:
        since += e
        if since >= 3250:
            rate = 0
        elif since >= 1250:
            rate = 32 - (32 * since - 40000) // 2000
        elif difference > 250:
            rate = 33
        elif difference < -50:
            rate = 31
        else:
            rate = 32
        scaled = e * rate + rem
        rem = scaled % 32
        out.append(scaled // 32)
        if since >= 1250 and prev < 1250:
            sent.append(10)
        prev = since
    return out, sent


def main():
    lines = []
    for x, r in [(2048.0, 0.0), (0.0, 0.0), (-1.0, 0.0), (4095.0, 2.0), (-2048.0, 100.0), (1000.0, 84.0)]:
        lines.append("cells %r %r %d %d" % (x, r, *cells(x, r)))
    for x, r, v in [(1000.0, 84.0, 100.0), (1000.0, 84.0, -100.0), (100.0, 84.0, 0.5), (2047.0, 28.0, 300.0)]:
        lines.append("leave %r %r %r %d" % (x, r, v, leave_ms(x, r, v)))
    for p, vp, q, vq, R in [((0, 0), (100, 0), (500, 0), (0, 0), 112.0),
                            ((0, 0), (100, 0), (500, 30), (-50, 0), 60.0),
                            ((10, 10), (30, 40), (310, 410), (0, 0), 20.0)]:
        lines.append("contact %r %r %r %r %r %r %r %r %r %d" % (*p, *vp, *q, *vq, R, contact_ms(p, vp, q, vq, R)))
    for length, speed in [(500.0, 100.0), (1.5, 300.0), (1234.5, 77.7)]:
        lines.append("segment %r %r %d" % (length, speed, segment_ms(length, speed)))
    pi = float(f32(math.pi))
    for delta, rate in [(pi / 2, pi), (pi, 0.03141593), (1.0, 62.831856)]:
        lines.append("rotation %r %r %d" % (delta, rate, rotation_ms(delta, rate)))
    frames = [16, 17] * 120
    for diff in (0, 251, -51):
        out, sent = rates(frames, diff)
        lines.append("rates %d %s" % (diff, " ".join(str(v) for v in out)))
        lines.append("sent %d %s" % (diff, " ".join(str(v) for v in sent)))
    # Extrapolation: start, velocity, elapsed ms -> position.
    for x, y, vx, vy, ms in [(100.0, 200.0, 60.0, -80.0, 250), (0.0, 0.0, 300.0, 0.0, 1)]:
        dt = f32(ms) / f32(1000.0)
        lines.append("extrapolate %r %r %r %r %d %r %r" %
                     (x, y, vx, vy, ms, float(f32(x) + f32(vx) * dt), float(f32(y) + f32(vy) * dt)))
    out = "\n".join(lines) + "\n"
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as f:
            f.write(out)
    else:
        sys.stdout.write(out)


if __name__ == "__main__":
    main()
