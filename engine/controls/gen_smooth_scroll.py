#!/usr/bin/env python3
"""Expected positions of a scroll bar's smooth scroll of 100 from position
0 at 60 frames a second, the owner taking each notified position. The ease
is f(t) = 1 - (1 - 4t)^2 over a quarter second; arithmetic is single
precision as in the control, steps rounded half away from zero."""
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def ease(t):
    u = f32(1.0 - f32(4.0 * t))
    return f32(1.0 - f32(u * u))


def round_half_away(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


def steps(distance, dt, last):
    dt = f32(dt)
    elapsed, position, out = 0.0, 0, []
    while True:
        before = ease(elapsed)
        elapsed = min(f32(elapsed + dt), f32(0.25))
        after = ease(elapsed)
        position = min(position + round_half_away(f32(f32(after - before) * f32(distance))), last)
        out.append(position)
        if elapsed >= 0.25:
            return out


if __name__ == '__main__':
    print(", ".join(str(p) for p in steps(100, 1.0 / 60.0, 990)))
