#!/usr/bin/env python3
"""Expected values of the progress bar skins' tests, computed in single
precision as the skins compute them (numpy float32), written as C++ tables
to testdata/uictlprogress_expect.inc:

- fill strips: vertices (x, y, z, u, v) and indices for a set of bars;
- the action bar's pulse alpha at every 0.05 s step;
- the flash bar's spring level after each 1/60 s step;
- rate-arrow rectangles of a stat bar, snapped to whole pixels.

Run with Debian's python3-numpy:
  /usr/bin/python3 gen_uictlprogress.py > testdata/uictlprogress_expect.inc"""
import math

import numpy as np

F = np.float32


def rint(x):
    return F(np.rint(F(x)))  # ties to even, as nearbyint


def fill_strip(rect, src, current, maximum):
    x0, y0, x1, y1 = (F(v) for v in rect)
    tl, tt, tr, tb, w, hgt, hs, he = (F(v) for v in src)
    f = F(0) if maximum == 0 else min(F(current) / F(maximum), F(1))
    h = F(he - hs)
    p = rint(x0 + F(F(F(x1 - x0) - h) * f))
    a0 = F(p - hs)
    a1 = F(F(p + h) + F(w - he))
    a = min(max(a0, x0), x1)
    b = max(min(a1, x1), a)
    du = F(tr - tl)
    ua = F(tl + F(F(F(a - a0) / w) * du))
    ub = F(tr - F(F(du * F(a1 - b)) / w))
    cols = []
    if x0 < a:
        cols.append((x0, tl))
    cols += [(a, ua), (b, ub)]
    if b < x1:
        cols.append((x1, tr))
    verts = []
    for x, u in cols:
        verts += [(x, y1, 0, u, tt), (x, y0, 0, u, tb)]
    idx = []
    for q in range(len(cols) - 1):
        k = 2 * q
        idx += [k + 1, k, k + 3, k + 3, k, k + 2]
    return verts, idx


def smooth(a, b):
    a, b = F(a), F(b)
    if not b > 0:
        return F(1)
    c = F(F(1) - F(a / b))
    s = F(F(F(F(3) * c) * c) - F(F(F(F(2) * c) * c) * c))
    if not s > 0:
        return F(0)
    return min(s, F(1))


def alpha(v):
    v = F(v)
    if not v > 0:
        return 0
    if v >= 255:
        return 255
    return int(np.rint(v))


def pulse_alphas(dt, steps):
    t, out = F(0), []
    for _ in range(steps):
        t = F(t + F(dt))
        if t < F(0.2):
            a = smooth(F(F(0.2) - t), F(0.2))
        elif t < F(1.2):
            a = smooth(F(t - F(0.2)), F(F(1.2) - F(0.2)))
        else:
            out.append(-1)  # the overlay is gone
            continue
        out.append(alpha(F(F(255) * a)))
    return out


def spring(steps, dt=F(1) / F(60), smoothing=F(0.5)):
    level, velocity, target = F(1), F(0), F(0)
    out = []
    for _ in range(steps):
        w = F(F(2) / smoothing)
        x = F(w * dt)
        decay = F(F(1) / F(F(F(F(1) + x) + F(F(x * x) / F(2))) + F(F(F(x * x) * x) / F(6))))
        d = F(level - target)
        k = F(F(velocity + F(w * d)) * dt)
        level = F(target + F(F(d + k) * decay))
        velocity = F(F(velocity - F(w * k)) * decay)
        out.append(level)
    return out


def snap(v):
    return F(math.ceil(F(F(v) - F(0.01))))


def arrows(rect, count, height, text_width):
    x0, y0, x1, y1 = (F(v) for v in rect)
    n = abs(count)
    step = F(F(height) * F(F(10) / F(16)))
    cx, cy = F(F(x0 + x1) / F(2)), F(F(y0 + y1) / F(2))
    span = F(F(F(n) * step) + step)
    gap = F(F(F(2) * step) + F(text_width)) if text_width > 0 else F(F(3) * step)
    falling = count < 0
    first = max(F(x0 + span), F(cx - F(gap / F(2)))) if falling else min(F(x1 - span), F(cx + F(gap / F(2))))
    ay0 = F(cy - F(F(height) / F(2)))
    out = []
    for i in range(n):
        ax0 = F(first - F(F(i + 1) * step)) if falling else F(first + F(F(i) * step))
        ax1 = F(ax0 + step)
        if not (ax0 >= x0 and ax1 <= x1):
            break
        out.append((snap(ax0), snap(ay0), snap(ax1), snap(F(ay0 + F(height)))))
    return out


ACTION = (0.25, 0.125, 0.75, 0.875, 256, 16, 180, 186)
STAT = (0.03125, 0.03125, 0.96875, 0.96875, 16, 16, 5, 4)
FILL_CASES = [
    # name, rectangle, source, current, maximum
    ("maximum 0", (10, 2, 210, 18), ACTION, 50, 0),
    ("at maximum", (10, 2, 210, 18), ACTION, 100, 100),
    ("above maximum", (10, 2, 210, 18), ACTION, 250, 100),
    ("narrower than art", (0, 0, 100, 16), ACTION, 30, 100),
    ("head in a wide bar", (0, 0, 600, 16), ACTION, 75, 100),
    ("h below 0", (3, 1, 123, 15), STAT, 37, 91),
    ("h below 0, above maximum", (3, 1, 123, 15), STAT, 0xFFFFFFFF, 91),
]


def c_float(v):
    return repr(float(F(v))) + "f"


def main():
    print("// Written by gen_uictlprogress.py; do not edit.")
    print("struct ExpectFill {\n  const char* name;\n  MathRect rect;\n  float source[8];\n"
          "  uint32_t current, maximum;\n  unsigned vertexCount;\n  float vertices[8][5];\n"
          "  unsigned indexCount;\n  uint16_t indices[18];\n};")
    print("const ExpectFill kExpectFills[] = {")
    for name, rect, src, cur, mx in FILL_CASES:
        verts, idx = fill_strip(rect, src, cur, mx)
        vs = ", ".join("{" + ", ".join(c_float(c) for c in v) + "}" for v in verts)
        print('  {"%s", {%s}, {%s}, %uu, %uu, %d, {%s}, %d, {%s}},' % (
            name, ", ".join(c_float(c) for c in rect), ", ".join(c_float(c) for c in src), cur, mx,
            len(verts), vs, len(idx), ", ".join(str(i) for i in idx)))
    print("};")
    pulse = pulse_alphas(0.05, 26)
    print("// Pulse alpha after each 0.05 s step (-1: the overlay is gone).")
    print("const int kExpectPulse[] = {%s};" % ", ".join(str(a) for a in pulse))
    levels = spring(120)
    print("// Flash level after 30, 60 and 120 steps at 60 a second; the lowest of all.")
    print("const float kExpectFlash[3] = {%s, %s, %s};" % (c_float(levels[29]), c_float(levels[59]),
                                                          c_float(levels[119])))
    print("const float kExpectFlashLowest = %s;" % c_float(min(levels)))
    print("const unsigned kExpectFlashByte30 = %d;  // its colour byte from black" % alpha(F(levels[29]) * F(255)))
    rects = arrows((0, 0, 60, 14), -5, 14, 0)
    print("// Five falling arrows in a 60 x 14 bar, font height 14, no text.")
    print("const MathRect kExpectArrows[] = {%s};" % ", ".join(
        "{" + ", ".join(c_float(c) for c in r) + "}" for r in rects))


if __name__ == "__main__":
    main()
