#!/usr/bin/python3
"""Expected values of the texts over agents, as C++ tables.

Worked out here with numpy from the rules as written: boxes after overlap
avoidance for scripted anchors, rising placements and their side flips, the
three key-curve splines sampled every 1/60 s, the digit quads of rising
numbers, the bubble's grid for three tails, the rise alpha of plain rising
texts, the base scale and name fade, and the timer pie's triangles over a
square and a 2:1 rectangle (sectors ending at the rectangle's corners, found
here by casting rays from the centre to the rectangle's edges).
"""
import math
import sys

import numpy as np

out = []


def emit(s):
    out.append(s)


def f(v):
    return repr(float(np.float32(v))) + "f"


# ---- avoidance ----
def box_around(ax, ay, w, h, W):
    w, h = w + 3.0, h + 3.0
    x0, x1, y0, y1 = ax - w / 2, ax + w / 2, ay - h / 2, ay + h / 2
    if x1 > W - 1:
        x0 -= x1 - (W - 1)
        x1 = W - 1
    elif x0 < 1:
        x1 += 1 - x0
        x0 = 1
    return [x0, y0, x1, y1]


def overlap(a, b):
    return min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1])


def avoid(texts, W):
    """texts: (ax, ay, w, h, shown) in registry order -> boxes, pushes."""
    boxes = [box_around(ax, ay, w, h, W) for ax, ay, w, h, _ in texts]
    shown = [i for i, t in enumerate(texts) if t[4]]
    # stable: equal centres keep registry order
    order = sorted(shown, key=lambda i: (boxes[i][1] + boxes[i][3]) / 2)
    pushes = 0
    for k in range(1, len(order)):
        r = boxes[order[k]]
        j = k - 1
        while j >= 0:
            a = boxes[order[j]]
            if overlap(a, r):
                d = a[3] - r[1]
                r[1] += d
                r[3] += d
                pushes += 1
                j = k - 1
            else:
                j -= 1
    return boxes, pushes


rng = np.random.default_rng(132)
AVOID = [
    ("same_anchor", 800, [(100, 100, 40, 10, 1), (100, 100, 40, 10, 1)]),
    ("touching_y", 800, [(100, 100, 37, 7, 1), (100, 110, 37, 7, 1)]),
    ("touching_x", 800, [(100, 100, 37, 7, 1), (140, 102, 37, 7, 1)]),
    ("clamp_right", 800, [(790, 50, 57, 7, 1)]),
    ("clamp_left", 800, [(10, 50, 57, 7, 1)]),
    ("hidden_between", 800, [(200, 100, 40, 10, 1), (200, 101, 40, 10, 0), (205, 102, 40, 10, 1)]),
    ("stack_three", 800, [(300, 120, 50, 12, 1), (310, 118, 50, 12, 1), (290, 119, 50, 12, 1)]),
    ("cluster", 640, [(float(rng.uniform(200, 320)), float(rng.uniform(100, 140)),
                       float(rng.uniform(20, 80)), float(rng.uniform(8, 20)), int(rng.uniform() > 0.15))
                      for _ in range(16)]),
]
emit("struct AvoidText { float ax, ay, w, h; bool shown; float x0, y0, x1, y1; };")
emit("struct AvoidCase { const char* name; float W; unsigned count; const AvoidText* texts; unsigned pushes; };")
for name, W, texts in AVOID:
    boxes, pushes = avoid(texts, W)
    emit(f"const AvoidText kAvoid_{name}[] = {{")
    for t, b in zip(texts, boxes):
        emit(f"  {{{f(t[0])}, {f(t[1])}, {f(t[2])}, {f(t[3])}, {'true' if t[4] else 'false'}, "
             f"{f(b[0])}, {f(b[1])}, {f(b[2])}, {f(b[3])}}},")
    emit("};")
emit("const AvoidCase kAvoidCases[] = {")
for name, W, texts in AVOID:
    boxes, pushes = avoid(texts, W)
    emit(f'  {{"{name}", {f(W)}, {len(texts)}, kAvoid_{name}, {pushes}}},')
emit("};")


# ---- rising placement ----
def rising(seq, gap):
    """seq: new boxes in creation order; each placed against the list
    (newest first) -> placed boxes, x offsets and sides (True: left)."""
    lst = []
    side = False
    res = []
    for b in seq:
        b = list(b)
        side = not side
        dx = 0.0
        moved = False
        i = 0
        while i < len(lst):
            o = lst[i]
            if overlap(b, o):
                d = (o[0] - b[2]) if side else (o[2] - b[0])
                b[0] += d
                b[2] += d
                dx += d
                moved = True
                i = 0
            else:
                i += 1
        if moved:
            g = -gap if side else gap
            b[0] += g
            b[2] += g
            dx += g
        res.append((b, dx, side))
        lst.insert(0, b)
    return res


RISING = [
    ("pair", 4.0, [(100, 100, 140, 120), (100, 100, 140, 120)]),
    ("three", 10.0, [(100, 100, 140, 120), (110, 105, 150, 125), (95, 98, 135, 118)]),
    ("apart", 4.0, [(0, 0, 10, 10), (50, 0, 60, 10)]),
    ("wide_right", 10.0, [(100, 100, 300, 120), (280, 100, 320, 120)]),
]
emit("struct RisingStep { float x0, y0, x1, y1; float ex0, ey0, ex1, ey1, dx; bool left; };")
emit("struct RisingCase { const char* name; float gap; unsigned count; const RisingStep* steps; };")
for name, gap, seq in RISING:
    emit(f"const RisingStep kRising_{name}[] = {{")
    for b0, (b, dx, side) in zip(seq, rising(seq, gap)):
        emit(f"  {{{', '.join(f(v) for v in b0)}, {', '.join(f(v) for v in b)}, {f(dx)}, {'true' if side else 'false'}}},")
    emit("};")
emit("const RisingCase kRisingCases[] = {")
for name, gap, seq in RISING:
    emit(f'  {{"{name}", {f(gap)}, {len(seq)}, kRising_{name}}},')
emit("};")

# ---- key curves ----
SPLINES = [
    ((True, [(0, 0.7574)]),
     (True, [(0, 0.001), (0.2009, 0.3714), (0.424, 1), (0.8374, 1), (1.0809, 0.3714), (1.25, 0)]),
     (False, [(0, 42.1021), (1.25, 150)])),
    ((True, [(0, 0.7574), (0.0788, 1.2301), (0.2489, 0.8841)]),
     (True, [(0, 1), (1.12, 1), (1.25, 0)]),
     (True, [(0, 42.1021), (1.25, 150)])),
    ((False, [(0, 0.4321), (0.2187, 0.7574)]),
     (False, [(0, 1), (1.12, 1), (1.25, 0)]),
     (False, [(0, 22.1021)])),
]


def curve(smooth, keys, t):
    if not keys:
        return 0.0
    ts = np.array([k[0] for k in keys], dtype=np.float64)
    vs = np.array([k[1] for k in keys], dtype=np.float64)
    idx = np.nonzero(ts >= t)[0]
    if len(idx) == 0 or len(keys) == 1:
        return vs[-1]
    k = int(idx[0])
    i = k - 1 if k else 0
    if t < ts[i]:
        return vs[i]
    fr = 0.0 if ts[i + 1] == ts[i] else (t - ts[i]) / (ts[i + 1] - ts[i])
    p1, p2 = vs[i], vs[i + 1]
    if not smooth:
        return p1 + fr * (p2 - p1)
    p0 = vs[i - 1] if i else p1
    p3 = vs[i + 2] if i + 2 < len(keys) else p2
    # Catmull-Rom as the matrix form [1 f f^2 f^3] M [p0 p1 p2 p3] / 2
    M = np.array([[0, 2, 0, 0], [-1, 0, 1, 0], [2, -5, 4, -1], [-1, 3, -3, 1]], dtype=np.float64)
    return float(np.array([1, fr, fr * fr, fr ** 3]) @ M @ np.array([p0, p1, p2, p3]) / 2)


emit("struct CurveSample { unsigned spline; float t, scale, opacity, height; };")
emit("const CurveSample kCurveSamples[] = {")
for s, (sc, op, he) in enumerate(SPLINES):
    for n in range(0, 79):
        t = float(np.float32(n / 60.0))
        emit(f"  {{{s}, {f(t)}, {f(curve(*sc, t))}, {f(curve(*op, t))}, {f(curve(*he, t))}}},")
emit("};")
emit("const float kSplineDurations[] = {" + ", ".join(
    f(max(c[1][-1][0] for c in sp)) for sp in SPLINES) + "};")

# ---- digits ----


def glyphs(v):
    m = abs(int(v))
    if m == 0:
        return [0]
    count = 2 if m < 10 else 3 if m < 100 else 4 if m < 1000 else 5 if m < 10000 else 6
    digits = [int(c) for c in str(m)][-(count - 1):]
    return [10 if v < 0 else 11] + digits


emit("struct DigitCase { int value; unsigned count; unsigned glyphs[6]; float quads[6][4][4]; };")
emit("const DigitCase kDigitCases[] = {")
for v in [0, 7, -42, 123456, -2147483648, 99999, -100000]:
    g = glyphs(v)
    n = len(g)
    s = -8.0 * n
    quads = []
    for i, gl in enumerate(g):
        x0 = s + 16 * i
        x1 = x0 + 32
        u0, v0 = (gl % 4) * 0.25, (gl // 4) * 0.25
        u1, v1 = u0 + 0.25, v0 + 0.25
        quads.append([(x0, 0, u0, v1), (x1, 0, u1, v1), (x0, 32, u0, v0), (x1, 32, u1, v0)])
    gs = ", ".join(str(x) for x in g)
    qs = ", ".join("{" + ", ".join("{" + ", ".join(f(c) for c in vert) + "}" for vert in q) + "}" for q in quads)
    emit(f"  {{{v if v != -2147483648 else '-2147483647 - 1'}, {n}, {{{gs}}}, {{{qs}}}}},")
emit("};")

# ---- bubble grid ----
BUBBLES = [
    # content rect, anchor x, position x, box width
    ((10, 20, 110, 60), 70, 10, 100),
    ((10, 20, 110, 60), 500, 10, 100),   # agent far right: E at most width - 12
    ((10, 20, 110, 60), 5, 10, 100),     # agent left of the bubble: E at least 4
]
emit("struct BubbleCase { float x0, y0, x1, y1, anchorX, positionX, boxWidth; float v[24][4]; };")
emit("const BubbleCase kBubbleCases[] = {")
for (x0, y0, x1, y1), ax, px, bw in BUBBLES:
    t = max(min(ax - px, bw), 0)
    E = max(min(t - 4, (x1 - x0) - 12), 4)
    xs = np.array([x0, x0 + 4, x0 + E, x0 + E + 8, x1 - 4, x1])
    us = np.array([0, 0.0625, 0.4375, 0.5625, 0.9375, 1])
    ys = np.array([y1, y1 - 4, y0 + 10, y0])
    vs = np.array([0, 0.0625, 0.84375, 1])
    verts = [(xs[c], ys[r], us[c], vs[r]) for c in range(6) for r in range(4)]
    vv = ", ".join("{" + ", ".join(f(c) for c in v) + "}" for v in verts)
    emit(f"  {{{f(x0)}, {f(y0)}, {f(x1)}, {f(y1)}, {f(ax)}, {f(px)}, {f(bw)}, {{{vv}}}}},")
emit("};")

# ---- rise alpha ----
emit("struct RiseCase { unsigned row; float offsetY; int alpha; };")
emit("const RiseCase kRiseCases[] = {")
for row, (travel, fin, fout) in enumerate([(50, 0.05, 0.5), (50, 0.25, 0.75)]):
    for oy in np.arange(-15.0, 36.0, 1.3):
        oy = float(np.float32(oy))
        t = (oy + 15) / travel
        if oy + 15 > travel:
            a = -1
        else:
            a = t * 255 / fin if t < fin else (1 - t) * 255 / (1 - fout) if t > fout else 255.0
            if abs(a - math.floor(a) - 0.5) < 0.01:
                continue
            a = int(math.floor(max(a, 0) + 0.5))
        emit(f"  {{{row}, {f(oy)}, {a}}},")
    emit(f"  {{{row}, {f(35.5)}, -1}},")
emit("};")

# ---- base scale and name fade ----
emit("struct ScaleCase { float uiScale; unsigned pref; bool known; float distSq, scale; };")
emit("const ScaleCase kScaleCases[] = {")
for ui, pref, known, d2 in [(1, 100, False, 0), (2, 100, False, 0), (0.5, 50, False, 0), (1, 100, True, 0),
                             (1, 100, True, 3e6), (1, 0, True, 6e6), (1, 100, True, 1.2e7), (1.25, 75, True, 1e6)]:
    s = min(1 / ui, 1) * (pref / 100 * 0.8 + 0.7)
    if known:
        s *= 1.1 - d2 / 3e6 * 0.3
    s = max(s, 0.5)
    emit(f"  {{{f(ui)}, {pref}, {'true' if known else 'false'}, {f(d2)}, {f(s)}}},")
emit("};")
emit("struct FadeCase { float distSq, opacity; };")
emit("const FadeCase kFadeCases[] = {")
for d in [0, 500, 1000, 1500, 2000, 2500, 3000, 4000]:
    d2 = d * d
    a = min(max((d2 - 1e6) / 8e6, 0), 1)
    emit(f"  {{{f(d2)}, {f((1 - a) * 0.45 + 0.55)}}},")
emit("};")

# ---- the timer pie ----


def ray_to_edge(rect, ang):
    x0, y0, x1, y1 = rect
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2, (y1 - y0) / 2
    dx, dy = math.sin(ang), math.cos(ang)   # clockwise from twelve, y up
    ts = []
    if abs(dx) > 1e-12:
        ts.append(hx / abs(dx))
    if abs(dy) > 1e-12:
        ts.append(hy / abs(dy))
    t = min(ts)
    return (cx + t * dx, cy + t * dy)


def pie(rect, frac):
    x0, y0, x1, y1 = rect
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    a = frac * 2 * math.pi
    corners = [(x1, y1), (x1, y0), (x0, y0), (x0, y1)]
    ends = [math.atan2(px - cx, py - cy) % (2 * math.pi) for px, py in corners] + [2 * math.pi]
    pts = [(cx, y1) if i == 4 else corners[i] for i in range(5)]
    first = next((i for i, e in enumerate(ends) if e > a), None)
    if first is None:
        return []
    prev = ray_to_edge(rect, a)
    tris = []
    for i in range(first, 5):
        tris.append(((cx, cy), prev, pts[i]))
        prev = pts[i]
    return tris


def area(tris):
    s = 0.0
    for (ax, ay), (bx, by), (qx, qy) in tris:
        s += abs((bx - ax) * (qy - ay) - (qx - ax) * (by - ay)) / 2
    return s


emit("struct PieCase { float x0, y0, x1, y1, elapsed, total; unsigned count; float area; float tri[5][3][2]; };")
emit("const PieCase kPieCases[] = {")
for rect in [(0, 0, 100, 100), (10, 20, 210, 120)]:
    for fr in [0, 1 / 8, 1 / 4, 1 / 2, 7 / 8, 1]:
        tris = pie(rect, fr)
        ts = ", ".join("{" + ", ".join("{" + f(p[0]) + ", " + f(p[1]) + "}" for p in t) + "}" for t in tris)
        emit(f"  {{{', '.join(f(v) for v in rect)}, {f(fr * 8)}, {f(8)}, {len(tris)}, {f(area(tris))}, {{{ts}}}}},")
emit("};")

with open(sys.argv[1], "w") as fh:
    fh.write("// Generated by gen_agenttext.py.\n" + "\n".join(out) + "\n")
