"""Expected values of the terrain's chunk tables, fields and light maps, from
the rules as written, in numpy (float32 where the terrain rounds in float32,
the runtime's fast square root and reciprocals from worldgen's fastmath).

usage: gen_trntables.py WORLDGEN_DIR OUT_DIR

Writes into OUT_DIR:
  boxes.bin    per box 0..1364: size, x, y, side mask, triangle bit offset (uint16 each)
  nodes.bin    per triangle node 0..4093: apex, left, right (x, y) (uint8)
  ids.bin      per vertex id 0..1088: (x, y) (uint8)
  curve.bin    the 1,024 cells in leaf-curve order from (0, 15): (x, y) (uint8)
  fields.bin   per chunk of hills (rows of chunks): 341 error bytes, 341 peak ids (uint16), max, min (float32)
  normals.bin  hills chunk (3, 2): 33 x 33 sample normals (float32 x 3)
  light_X_Y_L.bin  hills chunk (X, Y) at level L: the light rows, then the DXT5 light map with its mip chain
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tools'))
from worldgen import fastmath  # noqa: E402
from worldgen.chunks import terrain as wterrain  # noqa: E402

f32 = np.float32
LIGHT_CHUNKS = [(0, 0), (3, 2), (7, 7), (5, 1)]


# ---------------------------------------------------------------- boxes

def boxes():
    """size, ox, oy per box: children 4b+1.. top-left, top-right,
    bottom-left, bottom-right."""
    out = [(32, 0, 0, 0)]  # size, x, y, bit offset
    for b in range(341):
        s, x, y, off = out[b]
        h = s // 2
        for k in range(4):
            out.append((h, x + (k & 1) * h, y + (k >> 1) * h, off + k * 4 * h * h))
    rows = []
    for s, x, y, off in out:
        mask = (x == 0) * 1 | (x + s == 32) * 2 | (y == 0) * 4 | (y + s == 32) * 8
        rows.append((s, x, y, mask, off))
    return rows


# ---------------------------------------------------------------- triangles

def nodes():
    n = {0: ((0, 0), (32, 0), (0, 32)), 1: ((32, 32), (0, 32), (32, 0))}
    depth = {0: 0, 1: 0}
    out = []
    for i in range(4094):
        a, l, r = n[i]
        out.append((a, l, r))
        m = ((l[0] + r[0]) / 2, (l[1] + r[1]) / 2)
        if depth[i] % 2 == 0:
            n[2 * i + 2], n[2 * i + 3] = (m, r, a), (m, a, l)
        else:
            n[2 * i + 2], n[2 * i + 3] = (m, a, l), (m, r, a)
        depth[2 * i + 2] = depth[2 * i + 3] = depth[i] + 1
    return out


def vertex_ids(node_list):
    ids = [(0, 32), (0, 0), (32, 0), (32, 32), (16, 16)]
    seen = set(ids)
    for a, _, _ in node_list:
        p = (int(a[0]), int(a[1]))
        if p not in seen:
            seen.add(p)
            ids.append(p)
    assert len(ids) == 33 * 33
    return ids


def moore_curve():
    """The closed Moore curve over 32 x 32 cells (L-system: axiom LFL+F+LFL,
    L -> -RF+LFL+FR-, R -> +LF-RFR-FL+), started at (0, 15) heading +x with
    + turning from +x to +y."""
    s = 'LFL+F+LFL'
    for _ in range(4):
        s = ''.join({'L': '-RF+LFL+FR-', 'R': '+LF-RFR-FL+'}.get(c, c) for c in s)
    x, y, d = 0, 15, 0
    steps = [(1, 0), (0, 1), (-1, 0), (0, -1)]
    pts = [(x, y)]
    for c in s:
        if c == 'F':
            x, y = x + steps[d][0], y + steps[d][1]
            pts.append((x, y))
        elif c == '+':
            d = (d + 1) % 4
        elif c == '-':
            d = (d - 1) % 4
    assert len(pts) == 1024 and len(set(pts)) == 1024
    return pts


# ---------------------------------------------------------------- fields

def plane(p0, p1, p2):
    a = [f32(p2[i] - p1[i]) for i in range(3)]
    b = [f32(p0[i] - p1[i]) for i in range(3)]
    n = [f32(a[1] * b[2] - a[2] * b[1]), f32(a[2] * b[0] - a[0] * b[2]), f32(a[0] * b[1] - a[1] * b[0])]
    k = f32(fastmath.recip_sqrt(f32(f32(f32(n[0] * n[0]) + f32(n[1] * n[1])) + f32(n[2] * n[2]))))
    n = [f32(v * k) for v in n]
    d = f32(-(f32(f32(n[0] * p0[0]) + f32(n[1] * p0[1])) + f32(n[2] * p0[2])))
    return n, d


def roughness(h):
    """h: (e + 1, e + 1) float32 heights of a box."""
    e = h.shape[0] - 1
    side = f32(96 * e)
    A, B = (f32(0), f32(0), h[0, 0]), (side, f32(0), h[0, e])
    C, D = (f32(0), -side, h[e, 0]), (side, -side, h[e, e])
    p0, p1 = plane(A, B, C), plane(C, B, D)
    total = f32(0)
    for j in range(e + 1):
        for i in range(e + 1):
            n, d = p0 if i + j <= e else p1
            x, y, z = f32(96 * i), f32(-96 * j), h[j, i]
            v = f32(f32(f32(f32(n[0] * x) + f32(n[1] * y)) + f32(n[2] * z)) + d)
            total = f32(total + f32(v * v))
    s = f32(fastmath.sqrt(total))
    r = f32(fastmath.recip(f32((e + 1) * (e + 1))))
    v = f32(f32(f32(4) * s) * r)
    return min(255, int(np.rint(v)))


def fields(h33, box_rows, ids):
    xy_to_id = {p: i for i, p in enumerate(ids)}
    errors = [roughness(h33[y:y + s + 1, x:x + s + 1]) for s, x, y, _, _ in box_rows[:341]]
    peaks, noted = [0] * 341, [0.0] * 341
    for b in range(85, 341):
        s, x, y, _, _ = box_rows[b]
        best = None
        for j in range(3):
            for i in range(3):
                if best is None or h33[y + j, x + i] < h33[best[1], best[0]]:
                    best = (x + i, y + j)
        peaks[b], noted[b] = xy_to_id[best], h33[best[1], best[0]]
    for b in range(84, -1, -1):
        kids = list(range(4 * b + 1, 4 * b + 5))
        c = min(kids, key=lambda k: (noted[k], k))
        peaks[b], noted[b] = peaks[c], noted[c]
    return (bytes(errors) + np.array(peaks, '<u2').tobytes() +
            np.array([h33.max(), h33.min()], '<f4').tobytes())


# ---------------------------------------------------------------- light

def light_rows(level, inten33, shadow, full):
    n = 8 >> level
    pitch = 256 >> level
    out = np.zeros((pitch, pitch), np.int64)
    w = np.array([1, 2, 1])
    W = np.outer(w, w)
    bits = shadow.astype(np.int64)
    for cy in range(32):
        for cx in range(32):
            if full[cy, cx]:
                continue
            i00, i10 = int(inten33[cy, cx]), int(inten33[cy, cx + 1])
            i01, i11 = int(inten33[cy + 1, cx]), int(inten33[cy + 1, cx + 1])
            for py in range(n):
                for px in range(n):
                    if px + py <= n:
                        v = (n * i00 + n // 2 + px * (i10 - i00) + py * (i01 - i00)) // n
                    else:
                        v = (n * i11 + n // 2 - (n - px) * (i11 - i01) - (n - py) * (i11 - i10)) // n
                    r0, c0 = 8 + 8 * cy, 8 + 8 * cx
                    if n == 1:
                        k, N = bits[r0:r0 + 8, c0:c0 + 8].sum(), 64
                    elif n == 2:
                        k, N = bits[r0 + 4 * py:r0 + 4 * py + 4, c0 + 4 * px:c0 + 4 * px + 4].sum(), 16
                    elif n == 4:
                        k = 0
                        for gy in (-1, 0, 1):
                            for gx in (-1, 0, 1):
                                r, c = r0 + 2 * (py + gy), c0 + 2 * (px + gx)
                                k += bits[r:r + 2, c:c + 2].sum() * W[gy + 1, gx + 1]
                        N = 64
                    else:
                        r, c = r0 + py, c0 + px
                        k, N = (bits[r - 1:r + 2, c - 1:c + 2] * W).sum(), 16
                    out[cy * n + py, cx * n + px] = ((N - k) * v) // N
    return out.astype(np.uint8)


def dxt5_block(l, color):
    l = [int(v) for v in l]
    lo, hi = min(l), max(l)
    v = 0 if hi == lo else 458752 // (hi - lo)
    w = 32768 - lo * v
    code = [0, 2, 3, 4, 5, 6, 7, 1]
    bits = 0
    for i, x in enumerate(l):
        bits |= code[(v * x + w) >> 16] << (3 * i)
    return bytes([255 - lo, 255 - hi]) + bits.to_bytes(6, 'little') + (color | color << 16).to_bytes(4, 'little') + \
        bytes(4)


def light_map(rows, color):
    buf = rows.astype(np.int64).copy()
    out = bytearray()
    s = buf.shape[0]
    while True:
        nb = max(1, s // 4)
        for by in range(nb):
            for bx in range(nb):
                blk = buf[4 * by:4 * by + 4, 4 * bx:4 * bx + 4].copy()
                out += dxt5_block(blk.reshape(-1), color)
                avg = (blk[0::2, 0::2] + blk[0::2, 1::2] + blk[1::2, 0::2] + blk[1::2, 1::2]) >> 2
                buf[2 * by:2 * by + 2, 2 * bx:2 * bx + 2] = avg
        if s == 1:
            break
        s //= 2
    return bytes(out)


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)

    def put(name, data):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

    rows = boxes()
    put('boxes.bin', np.array(rows, '<u2').tobytes())
    node_list = nodes()
    put('nodes.bin', np.array([[c for p in t for c in p] for t in node_list], np.uint8).tobytes())
    ids = vertex_ids(node_list)
    put('ids.bin', np.array(ids, np.uint8).tobytes())
    put('curve.bin', np.array(moore_curve(), np.uint8).tobytes())

    tdir = os.path.join(src, 'terrain')
    heights = np.fromfile(os.path.join(tdir, 'hills.heights'), '<f4').reshape(256, 256)
    hb = wterrain.with_border(heights).astype(f32)
    field = bytearray()
    for cy in range(8):
        for cx in range(8):
            field += fields(hb[32 * cy:32 * cy + 33, 32 * cx:32 * cx + 33], rows, ids)
    put('fields.bin', bytes(field))

    h = hb
    normals = np.zeros((33, 33, 3), f32)
    for r in range(33):
        for i in range(33):
            sx, sy = 96 + i, 64 + r
            c = h[sy, sx]
            hr = h[sy, sx + 1] if sx < 256 else c
            hl = h[sy, sx - 1] if sx > 0 else c
            hu = h[sy - 1, sx] if sy > 0 else c
            hd = h[sy + 1, sx] if sy < 256 else c
            normals[r, i] = (f32(hr - hl) / f32(96), f32(hu - hd) / f32(96), f32(-2))
    put('normals.bin', normals.astype('<f4').tobytes())

    elevation = float(np.float32(80 * 282.74334716796875 / 45720.0))
    inten = wterrain.with_border(wterrain.intensity(heights.astype(np.int64), elevation))
    shadows = np.fromfile(os.path.join(tdir, 'hills.shadows'), np.uint8).reshape(64, 272, 34)
    color = 0x39E7
    for cx, cy in LIGHT_CHUNKS:
        img = np.unpackbits(shadows[cy * 8 + cx], axis=1).astype(bool)
        full = img[8:264, 8:264].reshape(32, 8, 32, 8).all(axis=(1, 3))
        i33 = inten[32 * cy:32 * cy + 33, 32 * cx:32 * cx + 33]
        for level in range(4):
            lr = light_rows(level, i33, img, full)
            put('light_%d_%d_%d.bin' % (cx, cy, level), lr.tobytes() + light_map(lr, color))


if __name__ == '__main__':
    main()
