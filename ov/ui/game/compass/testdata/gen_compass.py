#!/usr/bin/python3
"""Expected values of the compass's rules, written as C++ tables, and the
pictures its map buffer reads (into the output file's folder).

Pictures (DDS written here, BMP by Pillow):
- a 3 x 3 grid of 512 x 512 DXT1 world chunks whose 32-texel squares are
  solid colours (whole blocks: c0 = c1, indices 0), chunk (2, 2) absent;
- a second world: an RGB chunk to convert, a 256 x 256 chunk (refused);
- a DXT1 minimap of 64 x 32 and one of 12 x 12 (not powers of two);
- a default picture of 8 x 8 (four blocks).

Expected values, from the rules as stated and written independently of the
code: rectangles and measures; forward and reverse mappings; the buffer
refill along a path of centres (a numpy model: the needed window's blocks
that the filled window lacks are copied, the torus addressed modulo 32
blocks), with the strips, the cached chunks and the buffer bytes; marker
alpha and exploration; button picks; ping looks; ribbons; the arrival
effect's spring.
"""
import math
import os
import struct
import sys

import numpy as np
from PIL import Image

F32 = np.float32
R = 0.40625
RANGE = 4500.0
SCALE = float(F32(R) / F32(RANGE))
N = 128
NB = N // 4
CHUNK = 512
CB = CHUNK // 4


def f32(v):
    return float(F32(v))


# ---------------------------------------------------------------- pictures

def c565(r, g, b):
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def solid_block(word):
    return struct.pack('<HHI', word, word, 0)


def dds_dxt1(blocks, w, h):
    """blocks: (h/4, w/4) array of 16-bit colours, one solid block each."""
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000
    head = struct.pack('<4sIIIIIII', b'DDS ', 124, flags, h, w, w * h // 2, 0, 1)
    head += b'\0' * 44
    head += struct.pack('<II4sIIIII', 32, 0x4, b'DXT1', 0, 0, 0, 0, 0)
    head += struct.pack('<IIIII', 0x1000, 0, 0, 0, 0)
    return head + b''.join(solid_block(int(c)) for c in blocks.reshape(-1))


def chunk_words(world, cx, cy):
    """Per block of the chunk, the colour of its 32-texel square."""
    sq = CHUNK // 32
    words = np.zeros((sq, sq), np.uint32)
    for sy in range(sq):
        for sx in range(sq):
            gx, gy = cx * sq + sx, cy * sq + sy
            words[sy, sx] = c565((gx * 13 + world * 50) & 0xFF, (gy * 11 + 40) & 0xFF, (gx * gy * 7) & 0xFF) | 0x20
    return np.repeat(np.repeat(words, 8, 0), 8, 1)  # 8 blocks a square


def block_bytes(words):
    """A (rows, cols, 8) uint8 array of solid blocks."""
    w = words.astype(np.uint32)
    out = np.zeros(w.shape + (8,), np.uint8)
    out[..., 0] = w & 0xFF
    out[..., 1] = w >> 8
    out[..., 2] = w & 0xFF
    out[..., 3] = w >> 8
    return out


WORLD0_CHUNKS = {(x, y) for x in range(3) for y in range(3)} - {(2, 2)}


def write_pictures(folder):
    names = {}
    for (x, y) in sorted(WORLD0_CHUNKS):
        name = 'compass_w0_%d_%d.dds' % (x, y)
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(dds_dxt1(chunk_words(0, x, y), CHUNK, CHUNK))
    # World 1: (0, 0) RGB to convert, (1, 0) 256 x 256 refused.
    words = chunk_words(1, 0, 0)
    rgb = np.zeros((CHUNK, CHUNK, 3), np.uint8)
    full = np.repeat(np.repeat(words, 4, 0), 4, 1)
    rgb[..., 0] = ((full >> 11) & 31) << 3
    rgb[..., 1] = ((full >> 5) & 63) << 2
    rgb[..., 2] = (full & 31) << 3
    Image.fromarray(rgb, 'RGB').save(os.path.join(folder, 'compass_w1_0_0.bmp'))
    with open(os.path.join(folder, 'compass_w1_1_0.dds'), 'wb') as f:
        f.write(dds_dxt1(chunk_words(1, 1, 0)[:64, :64], 256, 256))
    with open(os.path.join(folder, 'compass_minimap.dds'), 'wb') as f:
        f.write(dds_dxt1(minimap_words(), 64, 32))
    with open(os.path.join(folder, 'compass_minimap12.dds'), 'wb') as f:
        f.write(dds_dxt1(np.full((3, 3), 0x1234, np.uint32), 12, 12))
    with open(os.path.join(folder, 'compass_default.dds'), 'wb') as f:
        f.write(dds_dxt1(default_words(), 8, 8))
    return names


def minimap_words():
    yy, xx = np.mgrid[0:8, 0:16]
    return ((0x0841 * ((xx + 2 * yy) % 31) + 0x8000) & 0xFFFF).astype(np.uint32)


def default_words():
    return np.array([[0x1111, 0x2222], [0x3333, 0x4444]], np.uint32)


# ---------------------------------------------------------------- buffer model

# The test map: 1200 x 1000 texels placed at (100, 40) in world 0's picture.
MAP = (-50000.0, -40000.0, -50000.0 + 1200 * 96, -40000.0 + 1000 * 96)
PLACE = (100, 40, 1300, 1040)


def needed(cx, cy, m=MAP):
    x = (float(F32(cx)) - float(F32(m[0]))) / 96.0
    y = (float(F32(m[3])) - float(F32(cy))) / 96.0
    r = RANGE / 96.0
    return (math.floor(math.floor(x - r) / 32) * 32, math.floor(math.floor(y - r) / 32) * 32,
            math.ceil(math.ceil(x + r) / 32) * 32, math.ceil(math.ceil(y + r) / 32) * 32)


def strips(n, f):
    meet = f[0] < f[2] and f[1] < f[3] and n[0] < f[2] and f[0] < n[2] and n[1] < f[3] and f[1] < n[3]
    if not meet:
        return [n]
    out = []
    if n[3] > f[3]:
        out.append((n[0], f[3], n[2], n[3]))
    if n[1] < f[1]:
        out.append((n[0], n[1], n[2], f[1]))
    y0, y1 = max(n[1], f[1]), min(n[3], f[3])
    if n[0] < f[0]:
        out.append((n[0], y0, f[0], y1))
    if n[2] > f[2]:
        out.append((f[2], y0, n[2], y1))
    return out


class Model:
    """The buffer as blocks (32 x 32 x 8 bytes) and the chunk cache."""

    def __init__(self, minimap=None, place=PLACE):
        self.buf = np.zeros((NB, NB, 8), np.uint8)
        self.filled = (0, 0, 0, 0)
        self.updates = 0
        self.slots = []  # [x, y, lastUse]
        self.loads = 0
        self.place = place
        self.minimap = minimap
        self.default = block_bytes(default_words())
        self.mapbw, self.mapbh = 1200 // 4, 1000 // 4

    def source_block(self, bx, by):
        if not (0 <= bx < self.mapbw and 0 <= by < self.mapbh):
            return self.default[by % 2, bx % 2]
        if self.minimap is not None:
            h, w = self.minimap.shape[:2]
            return self.minimap[by % h, bx % w]
        sx, sy = self.place[0] // 4 + bx, self.place[1] // 4 + by
        c = (sx // CB, sy // CB)
        if c not in WORLD0_CHUNKS:
            return self.default[by % 2, bx % 2]
        return block_bytes(chunk_words(0, *c)[sy % CB:sy % CB + 1, sx % CB:sx % CB + 1])[0, 0]

    def touch(self, cx, cy):
        for s in self.slots:
            if s[0] == cx and s[1] == cy:
                s[2] = self.updates
                return
        self.loads += cx >= 0 and cy >= 0 and (cx, cy) in WORLD0_CHUNKS
        if len(self.slots) < 4:
            self.slots.append([cx, cy, self.updates])
            return
        i = min(range(4), key=lambda k: (self.slots[k][2], k))
        self.slots[i] = [cx, cy, self.updates]

    def chunk_order(self, s):
        """The chunks a strip's map part reads, rows of chunks then columns."""
        bx0, by0, bx1, by1 = max(s[0] // 4, 0), max(s[1] // 4, 0), min(s[2] // 4, self.mapbw), min(s[3] // 4, self.mapbh)
        if bx0 >= bx1 or by0 >= by1 or self.minimap is not None:
            return []
        px, py = self.place[0] // 4, self.place[1] // 4
        ys = sorted({(py + by) // CB for by in range(by0, by1)})
        xs = sorted({(px + bx) // CB for bx in range(bx0, bx1)})
        return [(x, y) for y in ys for x in xs]

    def update(self, cx, cy):
        n = needed(cx, cy)
        f = self.filled
        if f[0] < f[2] and n[0] >= f[0] and n[2] <= f[2] and n[1] >= f[1] and n[3] <= f[3]:
            return None
        self.updates += 1
        st = strips(n, f)
        for s in st:
            for c in self.chunk_order(s):
                self.touch(*c)
        # The blocks of n that f lacks (a set, not strips).
        for by in range(n[1] // 4, n[3] // 4):
            for bx in range(n[0] // 4, n[2] // 4):
                inside = f[0] < f[2] and f[0] // 4 <= bx < f[2] // 4 and f[1] // 4 <= by < f[3] // 4
                if not inside:
                    self.buf[by % NB, bx % NB] = self.source_block(bx, by)
        self.filled = n
        return st


PATH = [
    (0.0, 0.0),            # first fill: the whole window
    (500.0, 300.0),        # within the alignment: nothing
    (3500.0, 300.0),       # a column strip to the right
    (3500.0, -3400.0),     # rows below
    (6700.0, -6600.0),     # diagonal: rows below, then a column
    (3400.0, -3300.0),     # back: rows above, then a column
    (-9000.0, 9000.0),     # far: the whole window again
    (-49000.0, 55000.0),   # the map's top-left corner: default beyond
    (60400.0, -36160.0),   # the bottom-right: chunk (2, 2) absent, default beyond
    (30000.0, 20000.0),
    (-20000.0, -35000.0),
]
CHECKPOINTS = (0, 4, 5, 7, 8, 10)


# ---------------------------------------------------------------- other rules

def rect(w, h):
    s = min(f32(w), f32(f32(h) / f32(1.1)))
    return (0.0, f32(h) - s, s, f32(h))


def measure(w, h):
    if h < f32(1.1) * w:
        return (f32(f32(h) / f32(1.1)), h)
    if w < f32(f32(h) / f32(1.1)):
        return (w, f32(f32(1.1) * w))
    return (w, h)


def map_point(c, d, w):
    e = (w[0] - c[0]) * SCALE
    f = (w[1] - c[1]) * SCALE
    return e, f, e * d[1] - f * d[0] + 0.5, e * d[0] + f * d[1] + 0.5


def unmap(c, d, rc, p):
    wd, ht = rc[2] - rc[0], rc[3] - rc[1]
    dd = (p[0] - rc[0]) / wd - 0.5
    g = (p[1] - rc[1]) / ht - 0.5
    return ((d[1] * dd + d[0] * g) / SCALE + c[0], (d[1] * g - d[0] * dd) / SCALE + c[1])


def marker_alpha(r, pinned, hovered):
    if hovered:
        return 255.0
    if pinned:
        return 191.0
    if r > 0.328125:
        return 158.1 + (r - 0.328125) / 0.078125 * 33.15
    if r < 0.1015625:
        return r * 158.1 / 0.1015625
    return 158.0


BOUNDS = [-0.5206670, -0.2511130, 0.0528229, 0.3379790, 0.6195610, 0.8874810]


def pick_button(x, y, side, placed):
    a, b = x / side - 0.5, y / side - 0.5
    r2 = a * a + b * b
    if not (0.129150390625 < r2 < 0.234619140625 and b < 0):
        return 8
    c = a / math.sqrt(r2)
    if not c > BOUNDS[0]:
        return 8
    for i in range(4):
        if c < BOUNDS[i + 1]:
            return i
    if placed and BOUNDS[4] < c < BOUNDS[5]:
        return 4
    return 8


def ping_look(age, follows):
    f = age - math.floor(age)
    k = 2.0 if follows else 1.0
    s = f if age < 1 else 0.4 * f
    s = max(s, 0.001)
    return (1 - f * f, k / s, (1 - f * f) if age >= 2 else 1.0)


def catmull(p0, p1, p2, p3, t):
    pos = 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (-p0 + 3 * p1 - 3 * p2 + p3) * t ** 3)
    tan = 0.5 * ((-p0 + p2) + 2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) * t + 3 * (-p0 + 3 * p1 - 3 * p2 + p3) * t * t)
    return pos, tan


def ribbon(knots, inten, colour):
    k = [np.array(p, float) for p in knots]
    n = len(k)
    verts, idx = [], []
    normal = np.array([0.0, 1.0])
    samples = 4 * (n - 1) + 1
    for i in range(samples):
        seg = min(i // 4, n - 2)
        t = i / 4 - seg
        p0, p1, p2, p3 = k[max(seg - 1, 0)], k[seg], k[seg + 1], k[min(seg + 2, n - 1)]
        pos, tan = catmull(p0, p1, p2, p3, t)
        ln = math.hypot(*tan)
        if ln > 1e-6:
            normal = np.array([-tan[1] / ln, tan[0] / ln])
        a = inten[seg] + (inten[seg + 1] - inten[seg]) * t
        argb = (colour & 0xFFFFFF) | (int(min(1, max(0, a)) * 255) << 24)
        v = 0.0 if i == 0 else 0.5 if i == samples - 1 else 0.25
        verts.append((pos[0] + normal[0] * 1.92, pos[1] + normal[1] * 1.92, 0.0, v, argb))
        verts.append((pos[0] - normal[0] * 1.92, pos[1] - normal[1] * 1.92, 0.5, v, argb))
    for i in range(samples - 1):
        a = 2 * i
        idx += [a, a + 1, a + 2, a + 2, a + 1, a + 3]
    return verts, idx


def spring_path(dts):
    v, vel, out = 0.0001, 0.0, []
    time = 0.0
    for t in dts:
        time += t
        s = min(time, 1.0)
        target = 1.0 if s < 0.5 else 0.0001
        w = 2 / 0.5
        x = w * t
        kk = 1 / (1 + x + x * x / 2 + x ** 3 / 6)
        d = v - target
        r = t * (vel + w * d)
        v = kk * (d + r) + target
        vel = kk * (vel - w * r)
        if s <= 0.1:
            a = s / 0.1
        elif s <= 0.9:
            a = 1.0
        else:
            a = 1 - (s - 0.9) / 0.1
        out.append((time, v, min(1, max(0, a)) * 0.85 * 255))
    return out


# ---------------------------------------------------------------- writing

def fl(v):
    if v == math.inf:
        return 'INFINITY'
    return repr(float(v)) + 'f' if '.' in repr(float(v)) or 'e' in repr(float(v)) else repr(float(v)) + '.0f'


def main(out_path):
    folder = os.path.dirname(os.path.abspath(out_path))
    write_pictures(folder)
    o = ['// Written by gen_compass.py: expected values of the compass rules.', '#pragma once', '#include <cmath>',
         '#include <cstdint>']
    # Rectangles and measures.
    rc = [(100, 110), (300, 110), (100, 300), (256, 281.6), (50, 55), (120, 100)]
    o.append('struct RectCase { float w, h, x0, y0, x1, y1; };')
    o.append('const RectCase kRectCases[] = {')
    for w, h in rc:
        r = rect(w, h)
        o.append('  {%s, %s, %s, %s, %s, %s},' % tuple(fl(v) for v in (w, h) + r))
    o.append('};')
    o.append('struct MeasureCase { float w, h, ow, oh; };')
    o.append('const MeasureCase kMeasureCases[] = {')
    for w, h in [(300, 110), (100, 110), (100, 300), (200, 220), (10, 10)]:
        m = measure(f32(w), f32(h))
        o.append('  {%s, %s, %s, %s},' % tuple(fl(v) for v in (w, h) + m))
    o.append('};')
    # Mappings: views and world points, a point on and just off the rim.
    rng = np.random.default_rng(133)
    o.append('struct MapCase { float cx, cy, dx, dy, wx, wy, e, f, u, v; int onDisc; };')
    o.append('const MapCase kMapCases[] = {')
    views = [((0, 0), (0, 1)), ((1200, -300), (math.sin(0.7), math.cos(0.7))), ((-5e4, 2e4), (-1, 0))]
    for c, d in views:
        d = (f32(d[0]), f32(d[1]))
        pts = [(c[0] + 4500, c[1]), (c[0] + 4501, c[1]), (c[0], c[1] - 4500), (c[0] + 3000, c[1] + 3000),
               (c[0] + 3200, c[1] + 3200)] + [tuple(c[i] + rng.uniform(-6000, 6000) for i in range(2)) for _ in range(4)]
        for w in pts:
            w = (f32(w[0]), f32(w[1]))
            e, f, u, v = map_point(c, d, w)
            on = int(e * e + f * f <= R * R)
            o.append('  {%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %d},' % (tuple(
                fl(x) for x in (c[0], c[1], d[0], d[1], w[0], w[1], e, f, u, v)) + (on,)))
    o.append('};')
    o.append('struct UnmapCase { float cx, cy, dx, dy, x0, y0, x1, y1, px, py, wx, wy; };')
    o.append('const UnmapCase kUnmapCases[] = {')
    for c, d in views:
        d = (f32(d[0]), f32(d[1]))
        r = rect(100, 110)
        for p in [(50, 60), (0, 10), (100, 110), (73.5, 21.25)]:
            w = unmap(c, d, r, p)
            o.append('  {%s},' % ', '.join(fl(x) for x in (c[0], c[1], d[0], d[1]) + r + p + w))
    o.append('};')
    # Marker alpha and exploration.
    o.append('struct AlphaCase { float r; int pinned, hovered; float alpha; };')
    o.append('const AlphaCase kAlphaCases[] = {')
    for r, p, h in [(0.0, 0, 0), (0.05, 0, 0), (0.1015625, 0, 0), (0.2, 0, 0), (0.328125, 0, 0), (0.36, 0, 0),
                    (0.40625, 0, 0), (0.40625, 1, 0), (0.01, 0, 1), (0.40625, 1, 1)]:
        o.append('  {%s, %d, %d, %s},' % (fl(r), p, h, fl(marker_alpha(r, p, h))))
    o.append('};')
    # Buttons: a scan of the band at side 256.
    o.append('struct ButtonCase { float x, y; int placed; uint32_t button; };')
    o.append('const ButtonCase kButtonCases[] = {')
    side = 256.0
    for ang in np.linspace(math.pi, 2 * math.pi, 61):
        for rad in (0.30, 0.40, 0.47, 0.49):
            x = side * (0.5 + rad * math.cos(ang))
            y = side * (0.5 + rad * math.sin(ang))
            x, y = f32(x), f32(y)
            for placed in (0, 1):
                o.append('  {%s, %s, %d, %du},' % (fl(x), fl(y), placed, pick_button(x, y, side, placed)))
    o.append('};')
    # Ping looks.
    o.append('struct PingCase { float age; int follows; float ringAlpha, ringScale, markerAlpha; };')
    o.append('const PingCase kPingCases[] = {')
    for age in (0.0, 0.25, 0.5, 0.999, 1.25, 1.75, 2.0, 2.5, 2.9):
        for fo in (0, 1):
            o.append('  {%s, %d, %s, %s, %s},' % ((fl(age), fo) + tuple(fl(v) for v in ping_look(f32(age), fo))))
    o.append('};')
    # Ribbons.
    knots = [(10, 10), (40, 20), (60, 60), (60, 61), (30, 90)]
    inten = [0.2, 0.5, 1.0, 0.9, 0.0]
    verts, idx = ribbon(knots, inten, 0xFFFFFF20)
    o.append('const float kRibbonKnots[] = {%s};' % ', '.join(fl(v) for p in knots for v in p))
    o.append('const float kRibbonIntensity[] = {%s};' % ', '.join(fl(v) for v in inten))
    o.append('struct RibbonVertex { float x, y, u, v; uint32_t color; };')
    o.append('const RibbonVertex kRibbonVertices[] = {')
    for v in verts:
        o.append('  {%s, %s, %s, %s, 0x%08Xu},' % (fl(v[0]), fl(v[1]), fl(v[2]), fl(v[3]), v[4]))
    o.append('};')
    o.append('const uint16_t kRibbonIndices[] = {%s};' % ', '.join(str(i) for i in idx))
    # The effect's spring.
    o.append('struct SpringCase { float time, value, alpha; };')
    o.append('const SpringCase kSpringCases[] = {')
    for t, v, a in spring_path([0.016] * 70):
        o.append('  {%s, %s, %s},' % (fl(t), fl(v), fl(a)))
    o.append('};')
    # The buffer along the path.
    m = Model()
    o.append('const float kMapRect[4] = {%s};' % ', '.join(fl(v) for v in MAP))
    o.append('const int32_t kMapPlace[4] = {%s};' % ', '.join(str(v) for v in PLACE))
    o.append('struct PathStep { float cx, cy; int changed; int32_t filled[4]; uint32_t strips; int32_t strip[4][4];'
             ' uint32_t loads; int32_t cached[4][2]; int checkpoint; };')
    o.append('const PathStep kPath[] = {')
    dumps = []
    for i, (cx, cy) in enumerate(PATH):
        st = m.update(cx, cy)
        st = st or []
        strip = [list(s) for s in st] + [[0, 0, 0, 0]] * (4 - len(st))
        cached = sorted([s[0], s[1]] for s in m.slots) + [[-1, -1]] * (4 - len(m.slots))
        cp = CHECKPOINTS.index(i) if i in CHECKPOINTS else -1
        if cp >= 0:
            dumps.append(m.buf.copy())
        o.append('  {%s, %s, %d, {%s}, %du, {%s}, %du, {%s}, %d},' % (
            fl(cx), fl(cy), int(bool(st)), ', '.join(str(v) for v in m.filled), len(st),
            ', '.join('{%s}' % ', '.join(str(v) for v in s) for s in strip), m.loads,
            ', '.join('{%d, %d}' % tuple(c) for c in cached), cp))
    o.append('};')
    o.append('const uint8_t kPathBytes[%d][%d] = {' % (len(dumps), N * N // 2))
    for d in dumps:
        o.append('  {%s},' % ','.join(str(int(b)) for b in d.reshape(-1)))
    o.append('};')
    # The minimap instead of the world: the buffer after one centre.
    mm = Model(minimap=block_bytes(minimap_words()))
    mm.update(-40000.0, 50000.0)
    o.append('const float kMinimapCentre[2] = {-40000.0f, 50000.0f};')
    o.append('const uint8_t kMinimapBytes[%d] = {%s};' % (N * N // 2, ','.join(str(int(b)) for b in mm.buf.reshape(-1))))
    with open(out_path, 'w') as f:
        f.write('\n'.join(o) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
