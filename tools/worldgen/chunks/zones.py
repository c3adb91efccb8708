"""Ground-cover zone chunks over worldgen's terrains, and the props their
population places, worked out from the rules step by step (float32 rounding
where the rules name it, the cell's random sequence, the 16 x 16 noise
table, the terrain tests on the terrain's heights and tile types) as the
expected values of the client's population.

A stripped chunk holds definitions of one to three layers per level with
patterns 0 to 4 and the model flags, a model list for the level-0 models,
and convex zones (the exact zone test is the distance to every edge's line),
one of them reaching over the map's edge, one inside a single coverage cell,
and one of 101 vertices that the reader skips.

Run: python3 -m worldgen.chunks.zones OUTDIR (from tools/) writes, per
terrain NAME (hills, zones):
  NAME.strip     the stripped zone chunk
  NAME.deps      its dependency list, one name a line
  NAME.cells     per populated cell: level, cx, cy, candidate bits, count
                 (int32), then per prop: model index (int32), x, y, z,
                 forward, up, scale (float32)
  NAME.export    the placements of levels 0..4 (flag 0x2 left out): name
                 index in the dependency list (int32), x, y, z, forward, up,
                 radius, scale (float32)"""
import math
import os
import struct
import sys

import numpy as np

from .. import fastmath
from . import terrain as terrain_chunk

MAGIC, VERSION = 0x59220320, 10
XY = 96.0
CELL = 192.0
CANDIDATES = [(0.6, 0.8), (0.8, 0.2), (0.4, 0.4), (0.0, 0.6), (0.2, 0.0)]

_pack, _unpack = struct.Struct('<f').pack, struct.Struct('<f').unpack


def f32(v):
    return _unpack(_pack(v))[0]


NOISE = [
    "0.0607 0.5044 0.0287 0.6449 0.9366 0.6452 0.6232 0.2550 0.4150 0.0197 0.2829 0.0151 0.8296 0.4967 0.9001 0.3855",
    "0.8260 0.8870 0.5059 0.0007 0.9588 0.4669 0.3176 0.8010 0.1507 0.7345 0.3134 0.9681 0.4908 0.9051 0.4209 0.2831",
    "0.8239 0.2238 0.6723 0.5786 0.1021 0.4450 0.9774 0.4402 0.0601 0.0001 0.8146 0.7065 0.2339 0.0603 0.6804 0.0047",
    "0.0504 0.7173 0.3066 0.2297 0.9792 0.3121 0.9130 0.7358 0.7350 0.0031 0.4273 0.8366 0.6424 0.9750 0.7517 0.9394",
    "0.4879 0.6982 0.5572 0.3746 0.9147 0.0665 0.0618 0.2859 0.6194 0.7753 0.0128 0.7540 0.8851 0.6702 0.0463 0.1983",
    "0.2238 0.2691 0.7770 0.0006 0.2358 0.3878 0.5813 0.1606 0.3750 0.1143 0.8891 0.9503 0.8275 0.7313 0.2632 0.0203",
    "0.4767 0.0162 0.1824 0.6397 0.6144 0.7920 0.5244 0.1978 0.2423 0.7357 0.9890 0.3080 0.8184 0.1633 0.6970 0.7214",
    "0.1232 0.6777 0.9814 0.0371 0.8081 0.5370 0.9423 0.4055 0.8440 0.8534 0.0535 0.1396 0.3668 0.9520 0.1516 0.5431",
    "0.7414 0.1613 0.3261 0.4239 0.9205 0.6285 0.9007 0.6115 0.3350 0.7022 0.8385 0.0352 0.6659 0.4445 0.8046 0.5055",
    "0.7220 0.8373 0.2951 0.1888 0.4123 0.0536 0.5965 0.0102 0.1659 0.7909 0.9141 0.7990 0.5490 0.5227 0.2337 0.6504",
    "0.0066 0.7916 0.1294 0.9731 0.0575 0.0015 0.3080 0.3616 0.6376 0.6362 0.6364 0.5782 0.9566 0.6150 0.7316 0.5220",
    "0.7208 0.3106 0.4354 0.5064 0.9113 0.8995 0.0416 0.9726 0.2059 0.1462 0.1052 0.7022 0.7686 0.7614 0.0000 0.3824",
    "0.9721 0.0099 0.3964 0.0032 0.4603 0.7563 0.7832 0.3205 0.6875 0.6340 0.7505 0.4118 0.4060 0.5276 0.5136 0.0039",
    "0.9432 0.4697 0.0839 0.5478 0.7322 0.0602 0.1588 0.0335 0.7617 0.7378 0.5673 0.5659 0.6901 0.4698 0.0307 0.0386",
    "0.8381 0.8615 0.2984 0.3056 0.7223 0.0037 0.4518 0.3850 0.4412 0.8482 0.4455 0.3593 0.8469 0.3103 0.1348 0.7006",
    "0.0170 0.7615 0.9713 0.8771 0.5563 0.0118 0.5173 0.7998 0.2819 0.9838 0.5867 0.9075 0.8004 0.0873 0.6122 0.2420",
]
TABLE = [[f32(float(v)) for v in row.split()] for row in NOISE]


class Seq:
    """The stand-alone random sequence."""

    def __init__(self, seed):
        self.s = 123459876 if seed == 0 else seed & 0xFFFFFFFF

    def draw(self):
        s = self.s
        s = (s * 48271 - (s // 44488) * 0x7FFFFFFF) & 0xFFFFFFFF
        if s > 0x7FFFFFFF:
            s = (s + 0x80000000) & 0xFFFFFFFF
        if s == 0:
            s = 123459876
        self.s = s
        return f32(s * 2.0 ** -31)


def cell_seed(level, cx, cy, zseed):
    v = ((cx << 4) ^ cy) & 0xFFFFFFFF
    v = ((v << 8) ^ level) & 0xFFFFFFFF
    return ((v << 12) ^ zseed) & 0xFFFFFFFF


def _lerp(a, b, t):
    return f32(a + t * (b - a))


def noise(px, py, f):
    fx, fy = f32(f32(px) * f), f32(f32(py) * f)
    ix, iy = math.floor(fx), math.floor(fy)
    tx, ty = f32(fx - ix), f32(fy - iy)

    def t(x, y):
        return TABLE[y & 15][x & 15]
    top = _lerp(t(ix, iy), t(ix + 1, iy), tx)
    bottom = _lerp(t(ix, iy + 1), t(ix + 1, iy + 1), tx)
    return _lerp(top, bottom, ty)


def pattern_value(pattern, px, py, seq):
    if pattern == 0:
        return seq.draw()
    if pattern == 1:
        return f32(noise(px, py, f32(0.5)) + noise(px, py, f32(0.125)))
    if pattern == 2:
        return f32(2 * noise(px, py, f32(0.5)))
    if pattern == 3:
        return f32(f32(2.5) * noise(px, py, f32(0.5)))
    return 1.0


def prop_scale(v, r, down):
    factor = f32(v * f32(r - 1)) if down else f32(v * f32(f32(2 * r) - 1))
    return f32(f32(float(np.rint(f32(f32(1 + factor) * 250)))) * f32(0.004))


def rsqrt(x):
    return float(fastmath.recip_sqrt(np.array([x], dtype=np.float32))[0])


def normalise_fast(v):
    """The base runtime's approximate normalisation (squared length rounded
    to a float, table reciprocal square root)."""
    l2 = f32(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    if not l2 > 0:
        return list(v)
    r = rsqrt(l2)
    return [f32(c * r) for c in v]


def cross(a, b):
    return [f32(a[1] * b[2] - a[2] * b[1]), f32(a[2] * b[0] - a[0] * b[2]), f32(a[0] * b[1] - a[1] * b[0])]


def orient(flags, n, a):
    c, s = f32(math.cos(a)), f32(math.sin(a))
    default = ([0.0, 1.0, 0.0] if a == 0 else [c, s, 0.0], [0.0, 0.0, -1.0])
    if not flags & (0x4 | 0x8 | 0x20):
        return default
    if flags & 0x8:
        if n[0] == 0 and n[1] == 0:
            return default
        return normalise_fast([n[0], n[1], 0.0]), [0.0, 0.0, -1.0]
    if flags & 0x4:
        u = list(n)
    else:
        k = f32(0.35)
        u = normalise_fast([f32(k * n[0]), f32(k * n[1]), f32(f32(k * n[2]) - 0.6499999761581421)])
    w = normalise_fast(cross(u, [c, s, 0.0]))
    if all(v == 0 for v in w):
        return default
    d = normalise_fast(cross(w, u))
    return [d[1], w[1], u[1]], [d[2], w[2], u[2]]


# Level geometry at detail 1 (the fade starts only shape the first opacity,
# which the expected values leave out).
def level_of_spacing(sp):
    for level in range(4):
        if sp < f32((96 << level) * 0.1):
            return level
    return 4


class Ground:
    """A worldgen terrain over a map rectangle: heights (z down) and tile
    flags by sample (i right, j down from the top)."""

    def __init__(self, t, rect):
        self.rect = rect
        self.dims = t.dims
        self.h = np.pad(t.heights.astype(np.float64), ((0, 1), (0, 1)), mode='edge')
        types = t.types
        self.tile_flags = np.array([[types[k] if k < len(types) else 0 for k in row] for row in t.tile_ids])

    def point_normal(self, x, y):
        X0, _, _, Y1 = self.rect
        fi, fj = math.floor(f32(f32(x - X0) / XY)), math.floor(f32(f32(Y1 - y) / XY))
        i = min(max(fi, 0), self.dims[0] - 1)
        j = min(max(fj, 0), self.dims[1] - 1)
        u = f32(x - f32(X0 + f32(i * XY)))
        v = f32(f32(Y1 - f32(j * XY)) - y)
        h = self.h
        h00, h10, h01, h11 = h[j, i], h[j, i + 1], h[j + 1, i], h[j + 1, i + 1]
        if f32(u + v) > XY:
            n = [f32(96 * (h11 - h01)), f32(96 * (h10 - h11)), -9216.0]
        else:
            n = [f32(96 * (h10 - h00)), f32(96 * (h00 - h01)), -9216.0]
        length = f32(math.sqrt(f32(f32(f32(n[0] * n[0]) + f32(n[1] * n[1])) + f32(n[2] * n[2]))))
        return [f32(c / length) for c in n]

    def altitude(self, x, y, r=1.0):
        """The highest (smallest z) point of the cut cells' surface over the
        disc of radius r."""
        X0, _, _, Y1 = self.rect
        dx, dy = self.dims
        i0 = max(int(math.floor((x - r - X0) / XY)) - 1, 0)
        i1 = min(int(math.ceil((x + r - X0) / XY)) + 1, dx)
        j0 = max(int(math.floor((Y1 - (y + r)) / XY)) - 1, 0)
        j1 = min(int(math.ceil((Y1 - (y - r)) / XY)) + 1, dy)
        best = math.inf
        for j in range(j0, j1):
            for i in range(i0, i1):
                def corner(di, dj):
                    return (X0 + XY * (i + di) - x, Y1 - XY * (j + dj) - y, self.h[j + dj, i + di])
                tl, tr, bl, br = corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)
                for tri in ((tl, tr, bl), (tr, br, bl)):
                    best = min(best, _disc_height(tri, r))
        return best if math.isfinite(best) else 0.0


def _inside(tri, px, py):
    for k in range(3):
        s, e = tri[k], tri[(k + 1) % 3]
        if (e[0] - s[0]) * (py - s[1]) - (e[1] - s[1]) * (px - s[0]) > 0:
            return False
    return True


def _disc_height(tri, r):
    """The highest point of a triangle (corners relative to the disc's
    centre) over the disc; +inf when it misses it."""
    best, meets = math.inf, False
    for p in tri:
        if p[0] * p[0] + p[1] * p[1] < r * r:
            best, meets = min(best, p[2]), True
    for k in range(3):
        p, q = tri[k], tri[(k + 1) % 3]
        d = (q[0] - p[0], q[1] - p[1], q[2] - p[2])
        qa = d[0] ** 2 + d[1] ** 2
        qb = 2 * (p[0] * d[0] + p[1] * d[1])
        qc = p[0] ** 2 + p[1] ** 2 - r * r
        disc = qb * qb - 4 * qa * qc
        if qa > 0 and disc >= 0:
            for sign in (-1, 1):
                s = (-qb + sign * math.sqrt(disc)) / (2 * qa)
                if 0 <= s <= 1:
                    best, meets = min(best, p[2] + s * d[2]), True
    if _inside(tri, 0.0, 0.0):
        meets = True
    if not meets:
        return math.inf
    a, b, c = (np.array(v) for v in tri)
    n = np.cross(c - b, a - b)
    if n[0] == 0 and n[1] == 0:
        return min(best, a[2])
    gx, gy = -n[0] / n[2], -n[1] / n[2]
    gl = math.hypot(gx, gy)
    px, py = -r * gx / gl, -r * gy / gl
    if _inside(tri, px, py):
        best = min(best, a[2] + gx * (px - a[0]) + gy * (py - a[1]))
    return best


class Zone:
    def __init__(self, def_id, seed, code, verts, rect):
        self.def_id, self.seed = def_id, seed
        self.code = code
        self.altitude = float(np.rint(f32(f32(code * 0.762939453125) - 25000.0)))
        self.verts = [(f32(x), f32(y)) for x, y in verts]
        n = len(self.verts)
        # Edge lines: start, direction (float32), the inside on the positive side.
        self.edges = []
        for i in range(n):
            (x0, y0), (x1, y1) = self.verts[i], self.verts[(i + 1) % n]
            self.edges.append((x0, y0, f32(x1 - x0), f32(y1 - y0)))
        xs, ys = [v[0] for v in self.verts], [v[1] for v in self.verts]
        self.bounds = (min(xs), min(ys), max(xs), max(ys))
        self.grid_rect, self.grid = self._coverage(rect)

    def side(self, e, px, py):
        return f32(f32(f32(px - e[0]) * e[3]) - f32(f32(py - e[1]) * e[2]))

    def inside(self, px, py):
        return all(self.side(e, px, py) > 0 for e in self.edges)

    def inside_clear(self, px, py, r):
        """Convex: inside and at least r from every edge's line."""
        rr = f32(r * r)
        for e in self.edges:
            l2 = f32(f32(e[2] * e[2]) + f32(e[3] * e[3]))
            if l2 > 0:
                inv = float(fastmath.recip(np.array([l2], dtype=np.float32))[0])
                ax, ay = f32(px - e[0]), f32(py - e[1])
                u = f32(f32(f32(ax * e[2]) + f32(ay * e[3])) * inv)
                ox = f32(f32(px - e[0]) - f32(u * e[2]))
                oy = f32(f32(py - e[1]) - f32(u * e[3]))
                if f32(f32(ox * ox) + f32(oy * oy)) < rr:
                    return False
            if self.side(e, px, py) <= 0:
                return False
        return True

    def _segment(self, sx, sy, dx, dy):
        """(some inside, all inside) of s + [0, 1] d against the convex polygon."""
        t0, t1 = 0.0, 1.0
        for x0, y0, ex, ey in self.edges:
            # side(s + t d) = a + t b; inside where > 0
            a = (sx - x0) * ey - (sy - y0) * ex
            b = dx * ey - dy * ex
            if b == 0:
                if a <= 0:
                    return False, False
                continue
            t = -a / b
            if b > 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
        some = t1 > t0
        return some, some and t0 <= 0 and t1 >= 1

    def _coverage(self, rect):
        bx0, by0 = max(self.bounds[0], rect[0]), max(self.bounds[1], rect[1])
        bx1, by1 = min(self.bounds[2], rect[2]), min(self.bounds[3], rect[3])
        x0, y0 = math.floor(bx0 / CELL), math.floor(by0 / CELL)
        x1, y1 = math.ceil(bx1 / CELL), math.ceil(by1 / CELL)
        x1 = x0 + (x1 - x0 + 3) // 4 * 4
        grid = {}
        for y in range(y0, y1):
            for x in range(x0, x1):
                X, Y = CELL * x, CELL * y
                value = None
                alls = True
                for s in ((X, Y, CELL, 0), (X, Y + CELL, CELL, 0), (X, Y + CELL, 0, -CELL), (X + CELL, Y + CELL, 0, -CELL)):
                    some, every = self._segment(*s)
                    if some and not every:
                        value = 1
                        break
                    alls = alls and every
                if value is None:
                    value = 3 if alls else (1 if self.inside(X, Y) else 0)
                grid[(x, y)] = value
        return (x0, y0, x1, y1), grid

    def cell_class(self, level, cx, cy):
        if level == 0:
            q = int(cx / 2), int(cy / 2)
            r = (q[0], q[1], q[0] + 1, q[1] + 1)
        else:
            k = 1 << (level - 1)
            r = (cx * k, cy * k, (cx + 1) * k, (cy + 1) * k)
        g = self.grid_rect
        c = (max(r[0], g[0]), max(r[1], g[1]), min(r[2], g[2]), min(r[3], g[3]))
        if c[0] >= c[2] or c[1] >= c[3]:
            return 0
        seen3 = False
        for y in range(c[1], c[3]):
            for x in range(c[0], c[2]):
                v = self.grid[(x, y)]
                if v == 1:
                    return 1
                seen3 = seen3 or v == 3
        if not seen3:
            return 0
        return 3 if c == r else 1


class Layer:
    def __init__(self, spacing, pattern, density, scale, models, fade=1):
        """models: [(name, threshold, flags)]"""
        self.spacing, self.pattern, self.density, self.scale = f32(spacing), pattern, f32(density), f32(scale)
        self.clearance = f32(spacing * 0.75)
        self.fade = fade
        self.models = [(n, f32(t), f) for n, t, f in models]
        self.level = level_of_spacing(self.spacing)


class Population:
    def __init__(self, ground, defs, zones, model_list):
        self.g, self.defs, self.zones = ground, defs, zones
        self.model_index = {}
        for name in model_list:
            self.model_index.setdefault(name.lower(), len(self.model_index) + 1)
        self.cells = {}
        rect = ground.rect
        self.map_cells = [[int(np.rint(f32(v / f32(96 << level)))) for v in rect] for level in range(5)]
        self.pdims = (int((rect[2] - rect[0]) // 1536), int((rect[3] - rect[1]) // 1536))
        self.chunks = {}
        for zi, z in enumerate(zones):
            c0 = max(int((z.bounds[0] - rect[0]) // 1536), 0)
            c1 = min(int((z.bounds[2] - rect[0]) // 1536), self.pdims[0] - 1)
            r0 = max(int((rect[3] - z.bounds[3]) // 1536), 0)
            r1 = min(int((rect[3] - z.bounds[1]) // 1536), self.pdims[1] - 1)
            for row in range(r0, r1 + 1):
                for col in range(c0, c1 + 1):
                    self.chunks.setdefault((col, row), []).append(zi)

    def spacing_collides(self, level, cx, cy, px, py, sp):
        def hit(q):
            dx, dy = f32(px - q['x']), f32(py - q['y'])
            d2 = f32(dx * dx + dy * dy)
            r = f32(sp + q['clearance'])
            return d2 < f32(r * r)
        for i in range(level + 1, 5):
            parity = (cx & 1) + 2 * (cy & 1)
            cx, cy = int(cx / 2), int(cy / 2)
            cell = self.cells.get((i, cx, cy))
            if cell and any(hit(q) for q in cell[1]):
                return True
            mc = self.map_cells[i]
            if parity == 1 and cy > mc[1]:
                b = self.cells.get((i, cx, cy - 1))
                if b and b[0] & 1 and hit(b[1][0]):
                    return True
            if parity == 0 and cx > mc[0]:
                b = self.cells.get((i, cx - 1, cy))
                if b and b[0] & 2 and hit(b[1][1 if b[0] & 1 else 0]):
                    return True
        return False

    def terrain_test(self, px, py, sp, h, flags):
        X0, Y0, X1, Y1 = self.g.rect
        if px < X0 or py < Y0 or px >= X1 or py >= Y1:
            return 2, None
        x0, y0 = max(f32(px - sp), X0), max(f32(f32(py - sp) - 96), Y0)
        x1, y1 = min(f32(f32(px + sp) + 96), X1), min(f32(py + sp), Y1)
        dx, dy = self.g.dims
        i0 = min(max(math.floor(f32(f32(x0 - X0) / XY)), 0), dx + 1)
        i1 = min(max(math.ceil(f32(f32(x1 - X0) / XY)), 0), dx + 1)
        j0 = min(max(math.floor(f32(f32(Y1 - y1) / XY)), 0), dy + 1)
        j1 = min(max(math.ceil(f32(f32(Y1 - y0) / XY)), 0), dy + 1)
        if i0 >= i1 or j0 >= j1:
            return 0, None
        tf = self.g.tile_flags[j0:j1, i0:i1]
        if not flags & 0x200 and (tf & 0x2).any():
            return 2, None
        if flags & 0x400 and not (tf & 0x40).all():
            return 2, None
        if not flags & 0x1:
            z = self.g.h[j0:j1, i0:i1]
            if flags & 0x100:
                if (z < f32(h + 120)).any():
                    return 2, None
            elif flags & (0x40 | 0x80):
                if (z < h).any():
                    return 2, None
            elif (z > f32(h - 16)).any():
                return 2, None
        n = None
        if flags & (0x10 | 0x8):
            n = self.g.point_normal(px, py)
            h2, z2 = f32(f32(n[0] * n[0]) + f32(n[1] * n[1])), f32(n[2] * n[2])
            if flags & 0x10:
                if z2 < f32(h2 * f32(2.9929001331329346)):
                    return 2, None
            elif f32(h2 * f32(0.332929)) < z2:
                return 2, None
        return 0, n  # the light textures are not made without a display: never dark

    def fill(self, level, cx, cy):
        mc = self.map_cells[level]
        shift = 4 - level
        col, row = (cx - mc[0]) >> shift, (mc[3] - cy - 1) >> shift
        entries = []
        for zi in self.chunks.get((col, row), []):
            z = self.zones[zi]
            d = self.defs.get(z.def_id)
            if d is None:
                continue
            cls = z.cell_class(level, cx, cy)
            if not cls:
                continue
            for layer in d:
                if layer.level == level and layer.models:
                    entries.append((z, layer, cls))
        if not entries:
            return
        s = float(96 << level)
        x0, y0 = f32(s * cx), f32(s * cy)
        props, cand = [], 0
        for z, y, cls in entries:
            seq = Seq(cell_seed(level, cx, cy, z.seed))
            sp = y.spacing
            j = f32(f32(0.4 * s) - 2.0 * sp)
            npx, npy = cx ^ z.seed, cy ^ z.seed
            for k in range(5):
                if cand & 1 << k:
                    continue
                v = pattern_value(y.pattern, npx, npy, seq)
                if y.pattern != 4 and v > 1:
                    continue
                if f32(y.density * v) < seq.draw():
                    continue
                dx = dy = j
                if y.pattern != 4:
                    dx = f32(seq.draw() * j)
                    dy = f32(seq.draw() * j)
                ox, oy = f32(CANDIDATES[k][0]), f32(CANDIDATES[k][1])
                px = f32(x0 + f32(ox * s) + f32(dx + sp))
                py = f32(y0 + f32(oy * s) + f32(dy + sp))
                if cls != 3 and not z.inside_clear(px, py, sp):
                    continue
                if level < 4 and self.spacing_collides(level, cx, cy, px, py, sp):
                    continue
                r = seq.draw()
                m = len(y.models) - 1
                for i, (_, t, _) in enumerate(y.models):
                    if t >= r:
                        m = i
                        break
                name, _, flags = y.models[m]
                t, n = self.terrain_test(px, py, sp, z.altitude, flags)
                if t == 2:
                    continue
                pz = z.altitude if flags & 0x40 else self.g.altitude(px, py)
                angle = f32(seq.draw() * 6.2831854820251465)
                if flags & (0x4 | 0x8 | 0x20) and (n is None or n[2] == 0):
                    n = self.g.point_normal(px, py)
                fw, up = orient(flags, n if n is not None else [0.0, 0.0, 0.0], angle)
                scale = 1.0
                if level and y.scale != 0:
                    scale = prop_scale(y.scale, seq.draw(), bool(flags & 0x800))
                props.append({'model': m, 'name': name, 'flags': flags, 'x': px, 'y': py, 'z': pz, 'fw': fw,
                              'up': up, 'scale': scale, 'clearance': y.clearance})
                cand |= 1 << k
        if props:
            self.cells[(level, cx, cy)] = (cand, props)

    def run(self):
        for level in range(4, -1, -1):
            mc = self.map_cells[level]
            shift = 4 - level
            for (col, row) in sorted(self.chunks):
                xs = range(mc[0] + (col << shift), min(mc[0] + ((col + 1) << shift), mc[2]))
                ys = range(mc[3] - ((row + 1) << shift), mc[3] - (row << shift))
                for cy in ys:
                    if cy < mc[1]:
                        continue
                    for cx in xs:
                        self.fill(level, cx, cy)


def _poly(cx, cy, radius, n, turn=0.0):
    """A convex polygon, clockwise (the inside on the positive side)."""
    return [(cx + radius * math.cos(turn - 2 * math.pi * i / n), cy + radius * math.sin(turn - 2 * math.pi * i / n))
            for i in range(n)]


def test_data(name, rect):
    """Definitions {id: [Layer]}, zones, the model list and the dependency
    names of a terrain's chunk."""
    x0, y0, x1, y1 = rect
    w = x1 - x0
    grass = [('Zones\\Grass%d.mdl' % i, t, f) for i, (t, f) in
             enumerate([(0.5, 0x200), (0.8, 0x204), (1.0, 0x220)])]
    defs = {
        3: [Layer(5.0, 0, 0.9, 0.0, grass),
            Layer(15.0, 1, 0.8, 0.25, [('Zones\\Rock1.mdl', 0.6, 0x200 | 0x800), ('Zones\\Rock2.mdl', 1.0, 0x202)]),
            Layer(40.0, 4, 0.7, 0.5, [('Zones\\Bush1.mdl', 1.0, 0x200 | 0x4)])],
        7: [Layer(8.0, 2, 1.0, 0.1, [('Zones\\Grass0.mdl', 0.3, 0x200), ('Zones\\Flower.mdl', 1.0, 0x210)]),
            Layer(8.5, 3, 1.0, 0.0, [('Zones\\Flower.mdl', 1.0, 0x201)]),
            Layer(100.0, 0, 0.9, 0.3, [('Zones\\Tree.mdl', 0.5, 0x280), ('Zones\\Stone.mdl', 1.0, 0x340)]),
            Layer(60.0, 1, 0.6, 0.2, [('Zones\\Bush2.mdl', 1.0, 0x200 | 0x20)])],
        12: [Layer(30.0, 0, 0.8, 0.4, [('Zones\\Rock3.mdl', 0.4, 0x300), ('Zones\\Rock4.mdl', 0.7, 0x400),
                                        ('Zones\\Rock5.mdl', 1.0, 0x201)]),
             Layer(7.0, 4, 0.5, 0.0, [('Zones\\Grass2.mdl', 1.0, 0x20C)])],
    }
    level0 = ['Zones\\Grass0.mdl', 'Zones\\Grass1.mdl', 'Zones\\Grass2.mdl', 'Zones\\Flower.mdl']
    # Altitude codes: 40,000 lies below every height (z down), 0 above them.
    hi, lo = 65535, 0
    mid = int((25000.0 + 0.0) / 0.762939453125)
    zones = [
        Zone(3, 17, hi, _poly(x0 + 0.31 * w, y0 + 0.37 * w, 0.17 * w, 7, 0.1), rect),
        Zone(7, 200, mid, _poly(x0 + 0.62 * w, y0 + 0.58 * w, 0.21 * w, 11, 0.3), rect),
        Zone(3, 0, lo, _poly(x0 + 0.71 * w, y0 + 0.21 * w, 0.09 * w, 5, 0.7), rect),
        Zone(12, 99, hi, _poly(x0 + 0.03 * w, y0 + 0.8 * w, 0.12 * w, 9, 0.2), rect),  # over the map's left edge
        Zone(12, 255, mid, [(x0 + 0.4 * w, y0 + 0.5 * w), (x0 + 0.45 * w, y0 + 0.8 * w), (x0 + 0.52 * w, y0 + 0.46 * w)],
             rect),
        Zone(7, 3, hi, _poly(x0 + 0.5 * w + 96.7, y0 + 0.5 * w + 96.3, 50.0, 4), rect),  # inside one coverage cell
    ]
    # A zone of 101 vertices, which the reader skips (the zones after it are read).
    zones.insert(2, Zone(3, 5, hi, _poly(x0 + 0.8 * w, y0 + 0.8 * w, 0.1 * w, 101), rect))
    return defs, zones, level0


def write_strip(defs, zones, level0):
    deps = []
    out = bytearray(struct.pack('<IB', MAGIC, VERSION))
    body = bytearray(struct.pack('<I', len(defs)))
    for def_id, layers in defs.items():
        body += struct.pack('<I', def_id) + b'\0\0'
        models = [m for y in layers for m in y.models]
        body += struct.pack('<II', len(layers), len(models))
        body += b''.join(struct.pack('<I', y.fade) for y in layers)
        body += b''.join(struct.pack('<f', y.spacing) for y in layers)
        body += b''.join(struct.pack('<f', y.clearance) for y in layers)
        body += b''.join(struct.pack('<f', y.density) for y in layers)
        body += b''.join(struct.pack('<f', y.scale) for y in layers)
        body += bytes(y.pattern for y in layers)
        body += b''.join(struct.pack('<I', len(y.models)) for y in layers)
        body += b''.join(struct.pack('<f', t) for _, t, _ in models)
        body += b''.join(struct.pack('<I', f) for _, _, f in models)
        deps += [n for n, _, _ in models]
    out += bytes([1]) + struct.pack('<I', len(body)) + body
    indices = [deps.index(n) for n in level0]
    codes = bytearray((len(indices) + 1) // 2)
    for i in range(len(indices)):
        codes[i // 2] |= (2 + i) << (4 * (i & 1))
    body = bytes([len(indices)]) + b''.join(struct.pack('<I', i) for i in indices) + bytes(codes)
    out += bytes([2]) + struct.pack('<I', len(body)) + body
    out += bytes([3]) + struct.pack('<II', 4, len(zones))
    for z in zones:
        out += struct.pack('<IBHI', z.def_id, z.seed, z.code, len(z.verts))
        out += b''.join(struct.pack('<ff', x, y) for x, y in z.verts)
    out += bytes([255]) + struct.pack('<I', 0)
    return bytes(out), deps


def write(out_dir, name, t, rect):
    ground = Ground(t, rect)
    defs, zones, level0 = test_data(name, rect)
    strip, deps = write_strip(defs, zones, level0)
    pop = Population(ground, defs, [z for z in zones if len(z.verts) <= 100], level0)
    pop.run()
    cells = bytearray()
    export = bytearray()
    for (level, cx, cy), (cand, props) in sorted(pop.cells.items()):
        cells += struct.pack('<5i', level, cx, cy, cand, len(props))
        for p in props:
            cells += struct.pack('<i10f', p['model'], p['x'], p['y'], p['z'], *p['fw'], *p['up'], p['scale'])
            if not p['flags'] & 0x2:
                export += struct.pack('<i11f', deps.index(p['name']), p['x'], p['y'], p['z'], *p['fw'], *p['up'],
                                      0.0, p['scale'])
    files = {name + '.strip': strip, name + '.deps': ''.join(d + '\n' for d in deps).encode(),
             name + '.cells': bytes(cells), name + '.export': bytes(export)}
    for fname, data in files.items():
        with open(os.path.join(out_dir, fname), 'wb') as f:
            f.write(data)
    return len(pop.cells)


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    from .. import worlds
    from . import params
    hills = terrain_chunk.Terrain('hills', 256, 256, 11, shadows_per_sample=2, escape_values=(7, -3, 200), n_types=63,
                                  view=1)
    write(out_dir, 'hills', hills, (0.0, 0.0, 24576.0, 24576.0))
    write(out_dir, 'zones', worlds._terrain('zones'), tuple(float(v) for v in params.centred_rect(4, 4)))


if __name__ == '__main__':
    main(sys.argv[1])
