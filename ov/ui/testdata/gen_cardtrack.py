#!/usr/bin/python3
"""Writes uicard_cases.inc: the card selector's track, Catmull-Rom points and
tangents, scroll limits, edge scrolling, fade-in starts and the springs,
computed here in double precision with numpy from the rules alone."""
import math
import os

import numpy as np

PARAMS = [  # card width, height, near, far, text size, visible cards
    (0.6, 0.6, -0.2, 0.0, 1.0, 4),
    (0.6, 0.6, -0.2, 0.0, 1.0, 2),
    (0.5, 0.8, -0.3, 0.1, 2.0, 7),
    (0.4, 0.5, 0.0, 0.25, 1.0, 3),
]
SIZES = [(1, 1), (800, 600), (1920, 400), (300, 900)]


def track(p, w, h):
    cw, ch, near, far, _, v = p
    a, b = w / h, 1.2 * ch
    if 2 / a > b:
        width, fov = 2.0, 1.3089970
    else:
        width, fov = a * b, 2 * math.atan(0.3836635 * a * b)
    n = v - 1
    e = cw / 2 + width / 2
    f = e * (far - near)
    if n == 1:
        g = [math.pi / 2]  # one point: the ellipse's middle
    else:
        g = [k / (n - 1) * math.pi for k in range(n)]
    pts = np.array([(-e * math.cos(x), 0.0, f * math.sin(x) + near) for x in g])
    return width, fov, pts


def catmull(pts, t):
    m = len(pts)
    p = t * (m - 1)
    i0, i1 = math.floor(p), math.ceil(p)
    prev, nxt = max(i0 - 1, 0), i1 + 1 if i1 + 1 < m else i1
    u = p - i0
    P0, P1, P2, P3 = pts[prev], pts[i0], pts[i1], pts[nxt]
    A = 0.5 * (-P0 + 3 * P1 - 3 * P2 + P3)
    B = P0 - 2.5 * P1 + 2 * P2 - 0.5 * P3
    C = 0.5 * (P2 - P0)
    D = P1
    return ((A * u + B) * u + C) * u + D, (3 * A * u + 2 * B) * u + C


def clamp_scroll(s, c, v):
    m = (0.5 * (c - 1) - (0.5 * v - 2)) / (v - 1)
    if m < 0 or c <= v - 2:
        return 0.0
    return min(max(s, -m), m)


def edge(x, v, dt):
    if x < -0.75:
        return ((-0.75 - x) * 4) ** 2 * 8 / v * dt
    if x > 0.75:
        return -((x - 0.75) * 4) ** 2 * 8 / v * dt
    return 0.0


def spring(T, value, target, velocity, dt):
    w = 2 / T
    x = w * dt
    k = 1 / (1 + x + 0.5 * x * x + x ** 3 / 6)
    d = value - target
    t = (velocity + w * d) * dt
    return target + (d + t) * k, (velocity - w * t) * k


def f(x):
    s = '%.9g' % x
    return s + ('f' if ('.' in s or 'e' in s) else '.0f')


def main():
    out = ['// Written by gen_cardtrack.py; do not edit.']
    out.append('struct TrackCase { UiCardSelectParams params; float w, h, width, fov; uint32_t count; '
               'GrPoint3 points[8]; };')
    out.append('const TrackCase kTrackCases[] = {')
    for p in PARAMS:
        for w, h in SIZES:
            width, fov, pts = track(p, w, h)
            ptxt = ', '.join('{%s, %s, %s}' % tuple(f(c) for c in q) for q in pts)
            out.append('    {{%s, %s, %s, %s, %s, %du}, %s, %s, %s, %s, %du, {%s}},' % (
                f(p[0]), f(p[1]), f(p[2]), f(p[3]), f(p[4]), p[5], f(w), f(h), f(width), f(fov), len(pts), ptxt))
    out.append('};')
    out.append('struct PointCase { uint32_t track; float t; GrPoint3 pos, tangent; };')
    out.append('const PointCase kPointCases[] = {')
    for ti, p in enumerate(PARAMS):
        _, _, pts = track(p, *SIZES[1])
        for t in (0.0, 0.1, 1 / 3, 0.5, 0.77, 1.0):
            pos, tan = catmull(pts, t)
            out.append('    {%du, %s, {%s, %s, %s}, {%s, %s, %s}},' % ((ti * len(SIZES) + 1, f(t)) +
                                                                    tuple(f(c) for c in pos) + tuple(f(c) for c in tan)))
    out.append('};')
    out.append('struct ScrollCase { uint32_t count, visible; float scroll, clamped; };')
    out.append('const ScrollCase kScrollCases[] = {')
    for c, v in ((1, 4), (2, 4), (3, 4), (4, 4), (6, 4), (9, 5), (2, 2), (3, 2), (12, 7)):
        for s in (-3.0, -0.4, 0.0, 0.25, 2.0):
            out.append('    {%du, %du, %s, %s},' % (c, v, f(s), f(clamp_scroll(s, c, v))))
    out.append('};')
    out.append('struct TrackPosCase { uint32_t index, count, visible; float scroll, t; };')
    out.append('const TrackPosCase kTrackPosCases[] = {')
    for i, c, v, s in ((0, 2, 4, 0.0), (1, 2, 4, 0.0), (0, 1, 4, 0.0), (0, 1, 2, 0.0), (4, 9, 5, 0.3),
                       (0, 6, 4, -0.5), (5, 6, 4, 0.5)):
        out.append('    {%du, %du, %du, %s, %s},' % (i, c, v, f(s), f(0.5 - 0.5 * (c - 1) / (v - 1) + i / (v - 1) + s)))
    out.append('};')
    out.append('struct EdgeCase { float x; uint32_t visible; float dt, delta; };')
    out.append('const EdgeCase kEdgeCases[] = {')
    for x, v, dt in ((-1.0, 4, 0.02), (-0.8, 4, 0.1), (-0.75, 4, 0.1), (0.0, 5, 0.1), (0.9, 7, 0.05), (1.0, 2, 0.016)):
        out.append('    {%s, %du, %s, %s},' % (f(x), v, f(dt), f(edge(x, v, dt))))
    out.append('};')
    out.append('struct FadeCase { float clock; uint32_t index, count; bool started; };')
    out.append('const FadeCase kFadeCases[] = {')
    for clock, i, c in ((0.0, 0, 1), (0.0, 0, 2), (0.01, 0, 2), (0.49, 1, 2), (0.51, 1, 2), (0.2, 1, 4), (0.17, 1, 4)):
        started = True if c == 1 else clock - 0.5 * i / (c - 1) > 0
        out.append('    {%s, %du, %du, %s},' % (f(clock), i, c, 'true' if started else 'false'))
    out.append('};')
    out.append('struct SpringCase { float T, value, target, velocity, dt, outValue, outVelocity; };')
    out.append('const SpringCase kSpringCases[] = {')
    for T, val, tgt, vel, dt in ((0.2, 0, 1, 0, 0.02), (0.2, 0.3, 1, 2.0, 0.1), (0.5, 0.7, -0.2, 0, 0.016),
                                 (0.1, 1, 1.2, 0, 0.5), (0.5, 0, 0, 1.0, 0.05)):
        nv, nvel = spring(T, val, tgt, vel, dt)
        out.append('    {%s},' % ', '.join(f(x) for x in (T, val, tgt, vel, dt, nv, nvel)))
    out.append('};')
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'uicard_cases.inc')
    with open(target, 'w') as fh:
        fh.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
