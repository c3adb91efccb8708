"""Expected values of the terrain queries, by brute force in numpy (float64)
over the full-resolution triangles of worldgen's terrains: every cell (i, j)
cut along its TR-BL diagonal into (TL, TR, BL) and (TR, BR, BL), sample
(i, j) at world (96 i, 96 dims.y - 96 j), heights z (up is -z), the border
repeating the last row and column.

usage: gen_trnquery.py WORLDGEN_DIR OUT_DIR
       gen_trnquery.py lod TRIANGLES CIRCLES OUT

Writes into OUT_DIR (float32 records):
  alt_NAME.bin     x, y, radius, found, height, normal x, y, z, touching: the
                   highest point of the surface over the disc (radius at
                   least 1), the normalised sum of the unit normals of the
                   triangles that meet the disc, and 1 where a triangle only
                   just touches or misses the circle (the triangles met
                   differ for radii 0.01 units smaller and larger)
  pnormal_hills.bin  x, y, normal x, y, z: the normal of the triangle under
                   the point
  seg_hills.bin    a (x, y, z), b (x, y, z), hit, t: the first crossing of
                   the segment a..b from above through a triangle
The lod form reads triangles (9 float32 each) and circles (x, y, radius) and
writes found, height per circle over those triangles.
"""
import os
import sys

import numpy as np

XY = 96.0
TERRAINS = {'flat': (64, 64, 200), 'hills': (256, 256, 10000), 'big': (2048, 2048, 2000)}


def load(worldgen, name):
    dx, dy, _ = TERRAINS[name]
    h = np.fromfile(os.path.join(worldgen, 'terrain', name + '.heights'), dtype='<f4').reshape(dy, dx)
    return np.pad(h.astype(np.float64), ((0, 1), (0, 1)), mode='edge')


def triangles(h, i0, i1, j0, j1):
    """The triangles of cells [i0, i1) x [j0, j1): arrays (n, 3, 3)."""
    dy = h.shape[0] - 1
    jj, ii = np.mgrid[j0:j1, i0:i1]
    ii, jj = ii.ravel(), jj.ravel()

    def corner(di, dj):
        x = XY * (ii + di)
        y = XY * (dy - jj - dj)
        return np.stack([x, y, h[jj + dj, ii + di]], axis=1)

    tl, tr, bl, br = corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)
    return np.concatenate([np.stack([tl, tr, bl], axis=1), np.stack([tr, br, bl], axis=1)])


def unit_normals(t):
    a, b, c = t[:, 0], t[:, 1], t[:, 2]
    n = np.cross(c - b, a - b)
    return n / np.linalg.norm(n, axis=1)[:, None]


def inside(t, px, py):
    """Points (px, py) (arrays or scalars) in the clockwise triangles, edges
    included."""
    ok = np.ones(len(t), dtype=bool)
    for k in range(3):
        s, e = t[:, k], t[:, (k + 1) % 3]
        cross = (e[:, 0] - s[:, 0]) * (py - s[:, 1]) - (e[:, 1] - s[:, 1]) * (px - s[:, 0])
        ok &= cross <= 0
    return ok


def disc_heights(t, x, y, r):
    """Per triangle: meets the disc, and its highest (smallest) z over it."""
    rel = t.copy()
    rel[:, :, 0] -= x
    rel[:, :, 1] -= y
    r2 = r * r
    best = np.full(len(t), np.inf)
    meets = np.zeros(len(t), dtype=bool)
    d2 = rel[:, :, 0] ** 2 + rel[:, :, 1] ** 2
    vin = d2 < r2
    best = np.where(vin, rel[:, :, 2], np.inf).min(axis=1)
    meets |= vin.any(axis=1)
    for k in range(3):
        p, q = rel[:, k], rel[:, (k + 1) % 3]
        d = q - p
        qa = d[:, 0] ** 2 + d[:, 1] ** 2
        qb = 2 * (p[:, 0] * d[:, 0] + p[:, 1] * d[:, 1])
        qc = p[:, 0] ** 2 + p[:, 1] ** 2 - r2
        disc = qb * qb - 4 * qa * qc
        ok = (qa > 0) & (disc >= 0)
        root = np.sqrt(np.where(ok, disc, 0))
        for sign in (-1, 1):
            s = (-qb + sign * root) / np.where(ok, 2 * qa, 1)
            hit = ok & (s >= 0) & (s <= 1)
            best = np.where(hit, np.minimum(best, p[:, 2] + s * d[:, 2]), best)
            meets |= hit
    centre = inside(rel, 0.0, 0.0)
    meets |= centre
    # The lowest z of the plane on the circle, where it lies in the triangle.
    n = np.cross(rel[:, 2] - rel[:, 1], rel[:, 0] - rel[:, 1])
    flat = (n[:, 0] == 0) & (n[:, 1] == 0)
    nz = np.where(n[:, 2] == 0, 1, n[:, 2])
    gx, gy = -n[:, 0] / nz, -n[:, 1] / nz
    gl = np.sqrt(gx * gx + gy * gy)
    gl = np.where(gl == 0, 1, gl)
    px, py = -r * gx / gl, -r * gy / gl
    a = rel[:, 0]
    z = a[:, 2] + gx * (px - a[:, 0]) + gy * (py - a[:, 1])
    on = ~flat & inside(rel, px, py)
    best = np.where(meets & on, np.minimum(best, z), best)
    best = np.where(meets & flat, np.minimum(best, a[:, 2]), best)
    return meets, best


def altitude(h, x, y, r):
    """found, height, normal over the disc (radius at least 1)."""
    return altitude_at(h, x, y, max(r, 1.0))


def touching(h, x, y, r):
    """Whether the triangles met differ for radii 0.01 smaller and larger."""
    r = max(r, 1.0)
    dy, dx = h.shape[0] - 1, h.shape[1] - 1
    i0 = max(int(np.floor((x - r) / XY)) - 1, 0)
    i1 = min(int(np.ceil((x + r) / XY)) + 1, dx)
    j0 = max(int(np.floor((XY * dy - (y + r)) / XY)) - 1, 0)
    j1 = min(int(np.ceil((XY * dy - (y - r)) / XY)) + 1, dy)
    if i0 >= i1 or j0 >= j1:
        return False
    t = triangles(h, i0, i1, j0, j1)
    return len({tuple(np.flatnonzero(disc_heights(t, x, y, r + d)[0])) for d in (-0.01, 0.0, 0.01)}) > 1


def altitude_at(h, x, y, r):
    dy, dx = h.shape[0] - 1, h.shape[1] - 1
    i0 = max(int(np.floor((x - r) / XY)) - 1, 0)
    i1 = min(int(np.ceil((x + r) / XY)) + 1, dx)
    j0 = max(int(np.floor((XY * dy - (y + r)) / XY)) - 1, 0)
    j1 = min(int(np.ceil((XY * dy - (y - r)) / XY)) + 1, dy)
    if i0 >= i1 or j0 >= j1:
        return 0, 0.0, (0.0, 0.0, 0.0)
    t = triangles(h, i0, i1, j0, j1)
    meets, best = disc_heights(t, x, y, r)
    if not meets.any():
        return 0, 0.0, (0.0, 0.0, 0.0)
    n = unit_normals(t[meets]).sum(axis=0)
    n /= np.linalg.norm(n)
    return 1, best[meets].min(), tuple(n)


def circles(rng, dx, dy, count):
    w, hgt = XY * dx, XY * dy
    out = [(w, 0.5 * hgt, 150.0), (0.5 * w, hgt, 150.0), (w, hgt, 0.0), (0.0, 0.0, 0.5), (0.5 * w, 0.5 * hgt, 0.0)]
    while len(out) < count:
        x = rng.uniform(-200, w + 200)
        y = rng.uniform(-200, hgt + 200)
        r = rng.choice([rng.uniform(0, 2), rng.uniform(0, 150), rng.uniform(0, 600)])
        out.append((x, y, r))
    return np.array(out, dtype=np.float32).astype(np.float64)


def write_alt(h, name, out_dir, rng):
    dx, dy, count = TERRAINS[name]
    rows = []
    for x, y, r in circles(rng, dx, dy, count):
        found, z, n = altitude(h, x, y, r)
        rows.append((x, y, r, found, z) + n + (float(touching(h, x, y, r)),))
    np.array(rows, dtype=np.float32).tofile(os.path.join(out_dir, 'alt_%s.bin' % name))


def write_point_normals(h, out_dir, rng):
    dy, dx = h.shape[0] - 1, h.shape[1] - 1
    rows = []
    for _ in range(2000):
        x = np.float64(np.float32(rng.uniform(0, XY * dx - 0.01)))
        y = np.float64(np.float32(rng.uniform(0.01, XY * dy)))
        i, j = int(x // XY), int((XY * dy - y) // XY)
        t = triangles(h, i, i + 1, j, j + 1)
        k = np.flatnonzero(inside(t, x, y))
        n = unit_normals(t[k[:1]])[0]
        rows.append((x, y) + tuple(n))
    np.array(rows, dtype=np.float32).tofile(os.path.join(out_dir, 'pnormal_hills.bin'))


def first_hit(h, a, b):
    dy, dx = h.shape[0] - 1, h.shape[1] - 1
    i0 = max(int(np.floor(min(a[0], b[0]) / XY)) - 1, 0)
    i1 = min(int(np.ceil(max(a[0], b[0]) / XY)) + 1, dx)
    j0 = max(int(np.floor((XY * dy - max(a[1], b[1])) / XY)) - 1, 0)
    j1 = min(int(np.ceil((XY * dy - min(a[1], b[1])) / XY)) + 1, dy)
    if i0 >= i1 or j0 >= j1:
        return 0, 0.0
    t = triangles(h, i0, i1, j0, j1)
    n = unit_normals(t)
    e = ((a - t[:, 0]) * n).sum(axis=1)
    f = ((b - t[:, 0]) * n).sum(axis=1)
    down = ((b - a) * n).sum(axis=1) <= 0
    cross = down & ~((e > 0) & (f > 0)) & ~((e < 0) & (f < 0)) & (e != f)
    s = np.where(cross, e / np.where(e == f, 1, e - f), -1)
    p = a[None, :] + s[:, None] * (b - a)[None, :]
    ok = cross & (s >= 0) & (s <= 1) & inside(t, p[:, 0], p[:, 1])
    if not ok.any():
        return 0, 0.0
    return 1, s[ok].min()


def write_segments(h, out_dir, rng):
    dy, dx = h.shape[0] - 1, h.shape[1] - 1
    rows = []
    for k in range(2000):
        ax, ay = rng.uniform(50, XY * dx - 50), rng.uniform(50, XY * dy - 50)
        length = rng.uniform(10, 3000)
        ang = rng.uniform(0, 2 * np.pi)
        bx, by = ax + length * np.cos(ang), ay + length * np.sin(ang)
        if k % 10 == 0:
            bx, by = ax, ay  # vertical
        ha = altitude(h, ax, ay, 0)[1]
        hb = altitude(h, min(max(bx, 1), XY * dx - 1), min(max(by, 1), XY * dy - 1), 0)[1]
        a = np.array([ax, ay, ha - rng.uniform(20, 1500)], dtype=np.float32).astype(np.float64)
        b = np.array([bx, by, hb + rng.uniform(-800, 1500)], dtype=np.float32).astype(np.float64)
        hit, t = first_hit(h, a, b)
        rows.append(tuple(a) + tuple(b) + (hit, t))
    np.array(rows, dtype=np.float32).tofile(os.path.join(out_dir, 'seg_hills.bin'))


def lod(tri_file, circle_file, out_file):
    t = np.fromfile(tri_file, dtype='<f4').astype(np.float64).reshape(-1, 3, 3)
    c = np.fromfile(circle_file, dtype='<f4').astype(np.float64).reshape(-1, 3)
    rows = []
    for x, y, r in c:
        r = max(r, 1.0)
        near = ((t[:, :, 0].min(axis=1) <= x + r) & (t[:, :, 0].max(axis=1) >= x - r) &
                (t[:, :, 1].min(axis=1) <= y + r) & (t[:, :, 1].max(axis=1) >= y - r))
        meets, best = disc_heights(t[near], x, y, r)
        rows.append((1.0, best[meets].min()) if meets.any() else (0.0, 0.0))
    np.array(rows, dtype=np.float32).tofile(out_file)


def main():
    if sys.argv[1] == 'lod':
        lod(*sys.argv[2:5])
        return
    worldgen, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    rng = np.random.default_rng(77)
    for name in TERRAINS:
        h = load(worldgen, name)
        write_alt(h, name, out_dir, rng)
        if name == 'hills':
            write_point_normals(h, out_dir, rng)
            write_segments(h, out_dir, rng)


if __name__ == '__main__':
    main()
