"""Zone polygons and their expected coverage grids and point answers,
computed geometrically (even-odd point tests, segments cut at every edge
crossing), independent of the C++ BSP:

- coverage: a grid of 192-unit cells over the vertices' bounds clipped to
  the map, x1 - x0 widened to a multiple of 4; a cell is 1 when one of its
  sides (bottom, top, left, right) is partly inside, else 3 when all four
  are wholly inside, else 1 when its corner (X, Y) is inside, else 0; two
  bits a cell, four to a byte, the first in the top bits;
- points: inside or not, away from the edges.

Vertices run clockwise (x right, y up): the inside lies on the positive side
of every edge, (p - a) x d > 0 in the zones' sense.

Run: /usr/bin/python3 gen_zonepoly.py OUTDIR (writes OUTDIR/zonepoly.inc)."""
import math
import os
import sys

import numpy as np

CELL = 192.0


def f32(v):
    return float(np.float32(v))


def star(rng, cx, cy, n, r0, r1):
    ang = np.sort(rng.uniform(0, 2 * math.pi, n))[::-1]  # clockwise
    rad = rng.uniform(r0, r1, n)
    return [(f32(cx + r * math.cos(a)), f32(cy + r * math.sin(a))) for a, r in zip(ang, rad)]


def inside(poly, x, y):
    c = False
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if xc > x:
                c = not c
    return c


def edge_distance(poly, x, y):
    best = float('inf')
    n = len(poly)
    for i in range(n):
        a, b = np.array(poly[i]), np.array(poly[(i + 1) % n])
        e, w = b - a, np.array([x, y]) - a
        t = min(1.0, max(0.0, float(np.dot(w, e) / np.dot(e, e))))
        best = min(best, float(np.linalg.norm(w - t * e)))
    return best


def segment(poly, sx, sy, dx, dy):
    """(some inside, all inside) of the segment s + [0, 1] d."""
    ts = [0.0, 1.0]
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        ex, ey = x1 - x0, y1 - y0
        den = dx * ey - dy * ex
        if den == 0:
            continue
        wx, wy = x0 - sx, y0 - sy
        t = (wx * ey - wy * ex) / den
        u = (wx * dy - wy * dx) / den
        if 0 < t < 1 and 0 <= u <= 1:
            ts.append(t)
    ts.sort()
    some, every = False, True
    for a, b in zip(ts, ts[1:]):
        if b - a < 1e-9:
            continue
        m = (a + b) / 2
        if inside(poly, sx + m * dx, sy + m * dy):
            some = True
        else:
            every = False
    return some, every


def coverage(poly, rect_map):
    xs = [p[0] for p in poly]
    ys = [p[1] for p in poly]
    lo = [max(min(xs), rect_map[0]), max(min(ys), rect_map[1])]
    hi = [min(max(xs), rect_map[2]), min(max(ys), rect_map[3])]
    x0, y0 = math.floor(lo[0] / CELL), math.floor(lo[1] / CELL)
    x1, y1 = max(math.ceil(hi[0] / CELL), x0), max(math.ceil(hi[1] / CELL), y0)
    x1 = x0 + (x1 - x0 + 3) // 4 * 4
    out = bytearray((x1 - x0) * (y1 - y0) // 4)
    i = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            X, Y = CELL * x, CELL * y
            sides = [(X, Y, CELL, 0), (X, Y + CELL, CELL, 0), (X, Y + CELL, 0, -CELL), (X + CELL, Y + CELL, 0, -CELL)]
            value, all_in = None, True
            for s in sides:
                some, every = segment(poly, *s)
                if some and not every:
                    value = 1
                    break
                all_in = all_in and every
            if value is None:
                value = 3 if all_in else (1 if inside(poly, X, Y) else 0)
            out[i // 4] |= value << (6 - 2 * (i % 4))
            i += 1
    return (x0, y0, x1, y1), bytes(out)


def main(out_dir):
    rng = np.random.default_rng(81)
    big = [-1.0e6, -1.0e6, 1.0e6, 1.0e6]
    cases = [
        (star(rng, 1000.3, 1500.7, 12, 300, 700), big),
        (star(rng, -2000.1, 333.3, 40, 150, 900), big),
        (star(rng, 5000.5, -4000.5, 100, 500, 1500), big),
        (star(rng, 0.0, 0.0, 7, 400, 1200), [-500.0, -300.0, 800.0, 900.0]),  # clipped by the map
        ([(f32(x), f32(y)) for x, y in [(50.5, 60.5), (60.5, 100.5), (120.5, 110.5), (110.5, 40.5)]], big),  # in a cell
    ]
    os.makedirs(out_dir, exist_ok=True)
    verts, cover, rows, points = [], bytearray(), [], []
    for k, (poly, rect_map) in enumerate(cases):
        rect, grid = coverage(poly, rect_map)
        rows.append('{%d, %d, {%s}, {%d, %d, %d, %d}, %d, %d}' % (
            len(verts) // 2, len(poly), ', '.join('%.1ff' % v for v in rect_map), *rect, len(cover), len(grid)))
        for x, y in poly:
            verts += [x, y]
        cover += grid
        xs, ys = [p[0] for p in poly], [p[1] for p in poly]
        for _ in range(60):
            x = f32(rng.uniform(min(xs) - 100, max(xs) + 100))
            y = f32(rng.uniform(min(ys) - 100, max(ys) + 100))
            if edge_distance(poly, x, y) > 0.05:
                points.append('{%d, %r, %r, %s}' % (k, x, y, 'true' if inside(poly, x, y) else 'false'))
    inc = ['// Written by gen_zonepoly.py.',
           'struct PolyCase { uint32_t first, count; float map[4]; int32_t rect[4]; uint32_t cover, bytes; };',
           'static const PolyCase kPolyCases[] = {%s};' % ',\n    '.join(rows),
           'static const float kPolyVertices[] = {%s};' % ', '.join('%rf' % v for v in verts),
           'static const uint8_t kPolyCoverage[] = {%s};' % ', '.join(str(b) for b in cover),
           'struct PointCase { uint32_t poly; float x, y; bool inside; };',
           'static const PointCase kPointCases[] = {%s};' % ',\n    '.join(f.replace("'", '') for f in points)]
    with open(os.path.join(out_dir, 'zonepoly.inc'), 'w') as fh:
        fh.write('\n'.join(inc) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
