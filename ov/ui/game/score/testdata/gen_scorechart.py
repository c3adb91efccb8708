#!/usr/bin/python3
"""Expected values of the score chart's rules, written as C++ tables.

The excess and the follow rule, the scroll bar's moves, the time labels and
the ribbon of a series' line, worked out with numpy from the rules as stated
for the score history graph.
"""
import sys

import numpy as np

STEP = np.float32(32.0) / np.float32(15.0)


def excess(n, w):
    w = int(np.floor(w)) if w > 0 else 0
    return 2 * n - w if 2 * n > w else 0


def follow(old_max, pos, v):
    new_max = v + 32
    if new_max == old_max:
        return 0, new_max, 0, 0, 0
    if pos >= old_max - 32 and new_max > pos + 32:
        return 1, new_max, 1, v + 64, v + 33
    return 1, new_max, 0, 0, 0


def bar_move(pos, note, v, mx):
    p = pos + {6: 32, 7: -32, 8: 128, 9: -128}.get(note, 0)
    if note == 10:
        p = v
    return min(max(p, 0), mx + 1)


def label(sec):
    if sec < 3600:
        return '%02u:%02u' % (sec // 60, sec % 60)
    return '%u:%02u:%02u' % (sec // 3600, sec // 60 % 60, sec % 60)


def budget(n, s, w):
    w = min(int(np.floor(w)) if w > 0 else 0, 21845)
    first = s // 2
    if w == 0 or first + 1 >= n:
        return 0
    return min(3 * w - 2, 3 * (n - first) - 2)


def intersect(p, d, q, e):
    """s with p + s d = q + t e, None when parallel."""
    m = np.array([[d[0], -e[0]], [d[1], -e[1]]], dtype=np.float64)
    if abs(np.linalg.det(m)) < 1e-12:
        return None
    s, _ = np.linalg.solve(m, np.asarray(q, np.float64) - np.asarray(p, np.float64))
    return s


def ribbon(values, s, w, h):
    b = budget(len(values), s, w)
    if b < 4:
        return [], []
    m = (b + 2) // 3
    first = s // 2
    idx = np.minimum(np.arange(m) + first, len(values) - 1)
    v = np.asarray(values, np.float64)[idx]
    pts = np.stack([s + np.arange(m) * float(STEP), (h - 12) * (v / 255.0) + 12], axis=1)
    dirs = pts[1:] - pts[:-1]
    lens = np.hypot(dirs[:, 0], dirs[:, 1])
    nrm = np.stack([-dirs[:, 1], dirs[:, 0]], axis=1) * (1.5 / lens)[:, None]
    slopes = dirs[:, 1] / np.where(np.arange(m - 1) == 0, 2.0, float(STEP))
    verts = [pts[0] + nrm[0], pts[0] - nrm[0]]
    ind = []
    pu, pl = 0, 1
    for k in range(1, m):
        p = pts[k]
        u, l = p + nrm[k - 1], p - nrm[k - 1]
        if k + 1 < m:
            out = []
            for side in (1, -1):
                a = pts[k - 1] + side * nrm[k - 1]
                q = p + side * nrm[k]
                t = intersect(a, dirs[k - 1], q, dirs[k])
                t = 1.0 if t is None else min(max(t, 0.0), 1.0)
                out.append(a + t * dirs[k - 1])
            u, l = out
        verts += [u, l]
        cu, cl = len(verts) - 2, len(verts) - 1
        ind += [pu, pl, cu, cu, pl, cl]
        pu, pl = cu, cl
        if len(verts) + 1 <= b:
            change = slopes[k] - slopes[k - 1]
            if abs(change) < float(STEP):
                verts.append(u)
            elif change > 0:
                verts.append(p - nrm[k])
                pl = len(verts) - 1
            else:
                verts.append(p + nrm[k])
                pu = len(verts) - 1
            ind += [cu, cl, len(verts) - 1]
    assert len(verts) == b and len(ind) == 3 * b - 6
    return verts, ind


def grid(w, h):
    """The dash lines and the axis strip as {x, y, u, v} rows and their indices."""
    right = np.float32(np.floor(min(w, 21845)) + 32)
    dash = []
    for f in (0.25, 0.5, 0.75):
        y = np.float32(12 + (np.float32(h) - 12) * np.float32(f))
        for yy, v in ((y - np.float32(0.5), 0.125), (y + np.float32(0.5), 0.875)):
            dash += [(0.0, yy, 0.0, v), (right, yy, right / 8, v)]
    axis = [(0.0, 7.0, 0.0, 0.0625), (right, 7.0, right / 32, 0.0625),
            (0.0, 15.0, 0.0, 0.9375), (right, 15.0, right / 32, 0.9375)]
    quad = [0, 2, 1, 1, 2, 3]
    return dash, [4 * k + i for k in range(3) for i in quad], axis, quad


def textures():
    dash = np.zeros((4, 8), dtype=np.uint32)
    dash[:, :4] = 0xFF808080
    tick = np.zeros((8, 32), dtype=np.uint32)
    tick[:, 0] = 0xFFFFFFFF
    tick[4, :] = 0xFFFFFFFF
    return dash, tick


def main():
    rng = np.random.default_rng(181)
    out = []
    w = out.append
    w('// Written by gen_scorechart.py; do not edit.')
    w('struct ExcessCase { uint32_t samples; float width; uint32_t excess; };')
    w('static const ExcessCase kExcessCases[] = {')
    for n, wd in ((0, 512), (256, 512), (257, 512), (300, 512.9), (1000, 0), (10, -5), (5000, 21845.5)):
        w('  {%u, %sf, %u},' % (n, repr(float(wd)), excess(n, wd)))
    w('};')
    w('struct FollowCase { uint32_t oldMax, pos, excess; bool changed; uint32_t newMax; bool follow; '
      'uint32_t graphPos, barPos; };')
    w('static const FollowCase kFollowCases[] = {')
    for om, pos, v in ((32, 0, 0), (32, 0, 10), (32, 0, 1), (32, 33, 100), (132, 100, 150), (132, 99, 150),
                       (132, 99, 132), (132, 66, 200), (132, 133, 160), (132, 133, 134), (0, 0, 0), (200, 0, 50)):
        c, nm, f, g, bp = follow(om, pos, v)
        w('  {%u, %u, %u, %s, %u, %s, %u, %u},' % (om, pos, v, 'true' if c else 'false', nm,
                                                 'true' if f else 'false', g, bp))
    w('};')
    w('struct BarCase { uint32_t pos, note, v, max, out; };')
    w('static const BarCase kBarCases[] = {')
    for pos, note, v, mx in ((0, 6, 0, 100), (90, 6, 0, 100), (10, 7, 0, 100), (0, 9, 0, 100), (0, 8, 0, 100),
                             (200, 9, 0, 300), (0, 10, 55, 100), (0, 10, 500, 100), (7, 11, 0, 100)):
        out_pos = pos if note == 11 else bar_move(pos, note, v, mx)
        w('  {%u, %u, %u, %u, %u},' % (pos, note, v, mx, out_pos))
    w('};')
    w('struct LabelCase { uint32_t scroll; float width; unsigned count; uint32_t first, last; '
      'const char* firstText; const char* lastText; };')
    w('static const LabelCase kLabelCases[] = {')
    for s, wd in ((0, 512), (46, 100.5), (3808, 64), (3840, 31), (38400, 100), (123456, 300)):
        x0 = s & ~31
        xs = list(range(x0, int(np.floor(wd)) + x0 + 32, 32))
        w('  {%u, %sf, %u, %u, %u, "%s", "%s"},' % (s, repr(float(wd)), len(xs), xs[0], xs[-1],
                                                   label(xs[0] * 30 // 32), label(xs[-1] * 30 // 32)))
    w('};')
    w('struct LineCase { uint32_t samples, scroll; float width, height; unsigned valuesAt, vertsAt, '
      'vertCount, indsAt, indCount; };')
    values, verts, inds, cases = [], [], [], []
    for n, s, wd, h in ((40, 0, 30, 256), (40, 10, 64, 256), (12, 4, 64, 100), (2, 0, 64, 256), (1, 0, 64, 256),
                        (30, 56, 64, 256), (30, 54, 64, 256), (25, 0, 9.9, 80.5)):
        if n == 25:
            vals = [0, 255] * 12 + [128]  # sharp turns every step
        else:
            vals = [int(x) for x in rng.integers(0, 256, n)]
        vv, ii = ribbon(vals, s, wd, h)
        cases.append((n, s, wd, h, len(values), len(verts), len(vv), len(inds), len(ii)))
        values += vals
        verts += vv
        inds += ii
    w('static const uint32_t kLineValues[] = {%s};' % ', '.join(map(str, values)))
    w('static const float kLineVerts[][2] = {%s};' % ', '.join('{%rf, %rf}' % (float(a), float(b))
                                                             for a, b in verts))
    w('static const uint16_t kLineIndices[] = {%s};' % ', '.join(map(str, inds)))
    w('static const LineCase kLineCases[] = {')
    for c in cases:
        w('  {%u, %u, %sf, %sf, %u, %u, %u, %u, %u},' % (c[0], c[1], repr(float(c[2])), repr(float(c[3])), *c[4:]))
    w('};')
    w('struct BudgetCase { uint32_t samples, scroll; float width; uint32_t budget, indices; };')
    w('static const BudgetCase kBudgetCases[] = {')
    for n, s, wd in ((100, 0, 10), (100, 190, 10), (100, 196, 10), (100, 198, 10), (100, 200, 10),
                     (100000, 0, 21845), (100000, 0, 21846), (100000, 0, 1e9), (0, 0, 10)):
        b = budget(n, s, wd)
        w('  {%u, %u, %sf, %u, %u},' % (n, s, repr(float(wd)), b, 0 if b < 4 else 3 * b - 6))
    w('};')
    w('struct GridCase { float width, height; float dash[12][4]; uint16_t dashIndices[18]; float axis[4][4]; '
      'uint16_t axisIndices[6]; };')
    w('static const GridCase kGridCases[] = {')
    for wd, h in ((512, 256), (100.7, 80.5), (30000, 256), (0, 12)):
        dash, di, axis, ai = grid(wd, h)
        rows = lambda vs: ', '.join('{%s}' % ', '.join('%rf' % float(x) for x in r) for r in vs)
        w('  {%rf, %rf, {%s}, {%s}, {%s}, {%s}},' % (float(wd), float(h), rows(dash), ', '.join(map(str, di)),
                                                   rows(axis), ', '.join(map(str, ai))))
    w('};')
    dash, tick = textures()
    w('static const uint32_t kDashTexels[] = {%s};' % ', '.join('0x%08Xu' % v for v in dash.reshape(-1)))
    w('static const uint32_t kTickTexels[] = {%s};' % ', '.join('0x%08Xu' % v for v in tick.reshape(-1)))
    with open(sys.argv[1], 'w', encoding='ascii') as f:
        f.write('\n'.join(out) + '\n')


main()
