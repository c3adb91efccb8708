"""Walkable and blocked probe points of a worldgen world's terrain for the
map core's path conversion test: the terrain's triangles classed by slope
and depth and flooded from the world's first start point, as the walkable
area's tracing does (heights grow downward; a triangle whose three corners
all lie deeper than 40 is blocked).

The flood runs twice, with the angle limits moved 1e-4 radians down and up,
so that a triangle whose angle lies at a limit (where float rounding could
class it either way) cannot decide a probe. A walkable probe is the centre
of a cell whose 5 x 5 block of cells is flooded in the narrower flood (two
cells keep it clear of the outline's simplification, which moves the
outline by 136 units at most), at least 1,200 units from the start point
(the props stand around it) and 400 from the map's collision shapes; a
blocked probe is the centre of a cell whose 5 x 5 block has nothing
flooded in the wider flood.

Usage: flood_oracle.py ROOT OUT.inc [WORLD]"""
import math
import os
import sys
from collections import deque

import numpy as np

LIMITS = {False: (0.5235988, 0.6108653, 0.2617994), True: (0.69813174, 0.7853982, 0.17453294)}


def angles(h):
    """(rows, cols, 2) slope angles of the cell grid (border included)."""
    ny, nx = h.shape
    C, R = nx + 2, ny + 2
    ang = np.zeros((R, C, 2))
    deep = np.zeros((R, C, 2), bool)
    for j in range(1, R - 1):
        for i in range(1, C - 1):
            si, sj = min(i, C - 3), min(j, R - 3)
            tl = (0.0, 0.0, h[sj - 1, si - 1])
            tr = (96.0, 0.0, h[sj - 1, si])
            bl = (0.0, -96.0, h[sj, si - 1])
            br = (96.0, -96.0, h[sj, si])
            for k, (p0, p1, p2) in enumerate(((tl, tr, bl), (tr, br, bl))):
                a = np.subtract(p2, p1)
                b = np.subtract(p0, p1)
                n = np.cross(a, b)
                n /= np.linalg.norm(n)
                ang[j, i, k] = math.acos(max(-1.0, min(1.0, -n[2])))
                deep[j, i, k] = p0[2] > 40 and p1[2] > 40 and p2[2] > 40
    return ang, deep


def flood(ang, deep, wide, start_cell, start_t1, eps):
    steep, blocked, step = LIMITS[wide]
    steep, blocked, step = steep + eps, blocked + eps, step + eps
    R, C = ang.shape[:2]
    flags = np.where(deep | (ang > blocked), 1, np.where(ang > steep, 2, 0))
    col, row = start_cell
    flags[row, col, :] = 0x30
    flags[0, :, :] = flags[-1, :, :] = flags[:, 0, :] = flags[:, -1, :] = 1
    a, f, A = ang.reshape(-1), flags.reshape(-1), 2 * C
    done = np.zeros(len(f), bool)
    s = 2 * (row * C + col) + start_t1
    if f[s] & 1:
        return done.reshape(R, C, 2)
    queue = deque([s])
    while queue:
        t = queue.popleft()
        if done[t]:
            continue
        done[t] = True
        for m in (t - 1, t + 1, t + (A - 1) if t & 1 else t - (A - 1)):
            if m < 0 or m >= len(f) or (f[m] & 1) or done[m]:
                continue
            if (f[m] & 2) and not abs(a[m] - a[t]) < step:
                continue
            queue.append(m)
    return done.reshape(R, C, 2)


def main():
    root, out = sys.argv[1], sys.argv[2]
    name = sys.argv[3] if len(sys.argv) > 3 else 'coast'
    sys.path.insert(0, root)
    from tools.worldgen import worlds
    from tools.worldgen.chunks import params

    seed = worlds.SEEDS[name]
    t = worlds.world_terrains()[name]
    rect = params.centred_rect(t.dims[0] // 32, t.dims[1] // 32)
    # The world's generator draws its start points, locations and then its
    # collision shapes (worlds.world with the coast's counts).
    rng = np.random.default_rng(seed)
    starts = worlds._starts(rng, seed)
    worlds._locations(rng, 40, rect)
    shapes = worlds._shapes(rng, 4, rect)
    centres = [(float(np.mean([p[0] for p in s])), float(np.mean([p[1] for p in s]))) for s in shapes]
    sx, sy = starts[0][:2]
    x0, y1 = rect[0] - 96.0, rect[3] + 96.0
    fx, fy = (sx - x0) / 96.0, (y1 - sy) / 96.0
    cell = (int(math.floor(fx)), int(math.floor(fy)))
    t1 = int((fx - cell[0]) + (fy - cell[1]) > 1)
    ang, deep = angles(t.heights.astype(np.float64))
    wide = (0x03000000 >> 24) >= 2
    narrow = flood(ang, deep, wide, cell, t1, -1e-4)
    broad = flood(ang, deep, wide, cell, t1, 1e-4)
    R, C = ang.shape[:2]
    walk, block = [], []
    for j in range(3, R - 3):
        for i in range(3, C - 3):
            x, y = x0 + 96.0 * i + 48.0, y1 - 96.0 * j - 48.0
            if narrow[j - 2:j + 3, i - 2:i + 3].all():
                if math.hypot(x - sx, y - sy) >= 1200 and all(math.hypot(x - cx, y - cy) >= 400
                                                              for cx, cy in centres):
                    walk.append((x, y))
            elif not broad[j - 2:j + 3, i - 2:i + 3].any():
                block.append((x, y))
    if len(walk) < 16 or len(block) < 16:
        sys.exit('flood_oracle: too few probes (%d walkable, %d blocked)' % (len(walk), len(block)))
    pick = lambda pts: [pts[k * len(pts) // 16] for k in range(16)]
    lines = ['// Written by engine/map/path/testdata/flood_oracle.py: probe points of the %s' % name,
             '// world\'s terrain (walkable: flooded from its first start point).',
             'static const float kWalkableProbes[][2] = {%s};' %
             ', '.join('{%.1ff, %.1ff}' % p for p in pick(walk)),
             'static const float kBlockedProbes[][2] = {%s};' % ', '.join('{%.1ff, %.1ff}' % p for p in pick(block))]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
