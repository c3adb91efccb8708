"""Reference of the visibility grid: generated height grids, camera frames and
the bits the grid must give for each frame, as numpy computes them.

Writes OUTDIR/NAME.vis for each case. Layout (little-endian):
  'VISR', u32 version 1
  f32 rect x0, y0, x1, y1; f32 height margin; u32 has terrain
  u32 dims x, dims y; f32 heights[dims y][dims x] (rows from the map's top
      edge; present only with a terrain)
  u32 frame count, then per frame:
    f32 camera x, y, z, reflection height
    i32 view spans[400][2] {first, end} in world block columns, lowest
        world row first (what the view culling hands the grid)
    u32 changed, u32 reflection visible, i32 window origin x, y (samples),
    u32 camera block column, row
    u32 raw bits[2][400][13]
    u32 levels[2][5200 + 1400 + 400 + 100 + 25]
    u32 has grid; with it f32 top[400][400], f32 bottom[400][400]
Also OUTDIR/NAME.dbg, what the developer view draws for the same frames:
  'VISD', u32 version 1
  u32 tile colour count, u16 colours[count] (RGB565)
  u32 has tile ids; u8 tile ids[dims y][dims x]
  u32 frame count, then per frame:
    u16 picture[256][256] (RGB565, rows from the window's top edge)
    u32 box count, then per box (rows, then columns, of the window):
      f32 x0, y0, x1, y1, top, bottom; u32 colour (ARGB)
Run: python3 visref.py OUTDIR"""
import os
import struct
import sys

import numpy as np

F = np.float32
CX = 400
WORDS = 13
BLOCK = F(192.0)
SAMPLE = F(96.0)
FLT_MAX = F(3.4028235e38)
INF = F(np.inf)
LEVEL_ROWS = [400 >> l for l in range(5)]
LEVEL_WORDS = [((400 >> l) + 31) >> 5 for l in range(5)]


class Grid:
    """The window state of one open map, frame after frame."""

    def __init__(self, rect, heights, margin):
        self.rect = [F(v) for v in rect]
        self.heights = heights  # (dims y + 1, dims x + 1) with the border, or None
        self.margin = F(margin)
        self.origin = None
        self.highest = INF
        self.eye = INF
        self.block = None
        self.refl = None
        self.top = None
        self.bottom = None
        self.raw = np.zeros((2, CX, CX), dtype=bool)
        self.inter = None
        self.origin_world = None
        self.level_bits = [None, None]

    def sample_rect(self, x0, y0, x1, y1):
        if self.heights is None:
            return np.zeros((y1 - y0, x1 - x0), dtype=F)
        return self.heights[y0:y1, x0:x1]

    def rebuild(self, ox, oy, inter):
        x0, y0, x1, y1 = inter
        for v in inter:
            assert v % 32 == 0
        top = np.full((CX, CX), np.nan, dtype=F)
        bottom = np.full((CX, CX), np.nan, dtype=F)
        self.highest = INF
        for cy in range(y0 // 32, y1 // 32):
            for cx in range(x0 // 32, x1 // 32):
                s = np.minimum(self.sample_rect(32 * cx, 32 * cy, 32 * cx + 33, 32 * cy + 33), F(0.0))
                nine = np.stack([s[dr:dr + 31:2, dc:dc + 31:2] for dr in range(3) for dc in range(3)])
                t = (nine.min(axis=0) - self.margin).astype(F)
                b = nine.max(axis=0).astype(F)
                r0, c0 = (32 * cy - oy) // 2, (32 * cx - ox) // 2
                top[r0:r0 + 16, c0:c0 + 16] = t
                bottom[r0:r0 + 16, c0:c0 + 16] = b
                self.highest = min(self.highest, F(t.min()))
        ra, rb = (y0 - oy) // 2, (y1 - oy) // 2
        ca, cb = (x0 - ox) // 2, (x1 - ox) // 2
        outside = np.zeros((CX, CX), dtype=bool)
        outside[1:399, 1:399] = True
        outside[ra:rb, ca:cb] = False
        top[outside] = -FLT_MAX
        bottom[outside] = -FLT_MAX
        for a in (top, bottom):
            a[0, :] = a[399, :] = a[:, 0] = a[:, 399] = -INF
        assert not np.isnan(top).any() and not np.isnan(bottom).any()
        self.top, self.bottom = top, bottom

    def frame(self, x, y, z, refl, spans):
        rx0, ry0, rx1, ry1 = self.rect
        x = min(max(F(x), rx0), rx1)
        y = min(max(F(y), ry0), ry1)
        z, refl = F(z), F(refl)
        samples_x = int(np.rint(F(rx1 - rx0) / SAMPLE))
        samples_y = int(np.rint(F(ry1 - ry0) / SAMPLE))
        # A camera clamped onto the right or bottom edge stays on the last
        # sample (on the edge itself its block would lie off the map).
        bx = max(0, min(int(np.floor(F(x - rx0) / SAMPLE)), samples_x - 1))
        by = max(0, min(int(np.floor(F(ry1 - y) / SAMPLE)), samples_y - 1))
        ox = (bx // 32 - 12) * 32
        oy = (by // 32 - 12) * 32
        origin_x = F(rx0 + F(96.0) * F(ox))
        origin_y = F(ry1 - F(96.0) * F(oy))
        inter = (max(ox, 0), max(oy, 0), min(samples_x, ox + 800), min(samples_y, oy + 800))
        self.inter = inter
        self.origin_world = (origin_x, origin_y)
        changed = 0
        if (ox, oy) != self.origin or self.highest == INF:
            self.origin = (ox, oy)
            changed = 1
            self.rebuild(ox, oy, inter)
            self.eye = INF
        block = (min(max((bx - ox) >> 1, 1), 398), min(max((by - oy) >> 1, 1), 398))
        assert 192 <= block[0] < 208 and 192 <= block[1] < 208
        if block != self.block or z < self.eye or refl != self.refl:
            self.block, self.refl = block, refl
            self.eye = F(z - F(50.0))
            changed = 1
            self.sweep()
        cell_x0 = int(np.rint(origin_x / BLOCK))
        levels = [self.levels(k, spans, cell_x0) for k in range(2)]
        visible = int(levels[1][4].any())
        return changed, visible, (ox, oy), block, levels

    # The horizon sweep: every border block, a ray from the camera block's
    # corner to it, a second ray beside it near occluders.
    def sweep(self):
        self.raw[:] = False
        stop = min(self.eye, F(self.highest - F(1.0)))
        cx, cy = self.block
        border = [(399, i) for i in range(cy, 400)]
        border += [(j, 399) for j in range(398, -1, -1)]
        border += [(0, i) for i in range(398, -1, -1)]
        border += [(j, 0) for j in range(1, 400)]
        border += [(399, i) for i in range(1, cy)]
        assert len(border) == 1596
        j = np.array([b[0] for b in border])
        i = np.array([b[1] for b in border])
        right = (j > cx) | ((j == cx) & (i < cy))
        up = (i < cy) | ((i == cy) & (j < cx))
        u, r = up.astype(int), right.astype(int)
        hidden1 = self.cast(cx + 1 - u, cy + 1 - r, j + u, i + r, stop)
        near = hidden1 < 10.0
        second = near.copy()
        second[1:] |= near[:-1]
        m = second
        self.cast((cx + u)[m], (cy + r)[m], (j + 1 - u)[m], (i + 1 - r)[m], stop)

    def cast(self, sx, sy, tx, ty, stop):
        sx, sy, tx, ty = (np.asarray(a, dtype=np.int64) for a in (sx, sy, tx, ty))
        n_rays = len(sx)
        dx, dy = tx - sx, ty - sy
        gx, gy = np.sign(dx), np.sign(dy)
        xmaj = np.abs(dx) >= np.abs(dy)
        major = np.where(xmaj, np.abs(dx), np.abs(dy))
        minor = np.where(xmaj, np.abs(dy), np.abs(dx))
        a = (gx > 0) & (gy >= 0)
        b = ~a & (gy > 0) & (gx <= 0)
        c = ~a & ~b & (gx < 0) & (gy <= 0)
        d = ~a & ~b & ~c
        assert (gy[d] < 0).all() and (gx[d] >= 0).all()
        f1x = np.select([a, b, c, d], [np.where(xmaj, -1, 0), np.where(xmaj, 0, -1), np.where(xmaj, 0, -1),
                                       np.where(xmaj, -1, 0)])
        f1y = np.select([a, b, c, d], [np.where(xmaj, 0, -1), np.where(xmaj, 0, -1), np.where(xmaj, -1, 0),
                                       np.where(xmaj, -1, 0)])
        f2x = np.select([a, b, c, d], [-1, -1, 0, 0])
        f2y = np.select([a, b, c, d], [0, -1, -1, 0])
        px, py = sx.copy(), sy.copy()
        v = np.full(n_rays, self.eye, dtype=F)
        s = np.full(n_rays, INF, dtype=F)
        n = np.zeros(n_rays, dtype=np.int64)
        err = np.zeros(n_rays, dtype=np.int64)
        below = np.zeros(n_rays, dtype=bool)
        alive = np.ones(n_rays, dtype=bool)
        first_hidden = np.full(n_rays, np.inf)
        eye, refl = self.eye, self.refl

        def test(mask, ox, oy):
            nonlocal v, s, below, alive
            bxs = px + ox
            bys = py + oy
            bxs = np.where((bxs < 0) | (bxs > 399), 399, bxs)
            bys = np.where((bys < 0) | (bys > 399), 399, bys)
            t = self.top[bys, bxs]
            bt = self.bottom[bys, bxs]
            vis = mask & (t < v)
            rest = vis & (bt < v)
            v = np.where(rest, bt, v).astype(F)
            ends = rest & (v <= stop)
            slope = rest & ~ends
            with np.errstate(invalid='ignore', over='ignore'):
                s = np.where(slope, ((v - eye) / np.maximum(n, 1).astype(F)).astype(F), s).astype(F)
            marked = vis & ~ends
            below |= marked & (v >= refl)
            self.raw[0, bys[marked], bxs[marked]] = True
            k1 = marked & below
            self.raw[1, bys[k1], bxs[k1]] = True
            # Ran into an outside block while still descending.
            out = ends & (v == -FLT_MAX) & (s > 0)
            self.raw[1, bys[out], bxs[out]] = True
            hid = mask & ~vis
            first_hidden[hid] = np.minimum(first_hidden[hid], n[hid])
            alive &= ~ends

        steps = 0
        while alive.any():
            steps += 1
            assert steps < 1000
            px = np.where(alive & xmaj, px + gx, px)
            py = np.where(alive & ~xmaj, py + gy, py)
            with np.errstate(invalid='ignore', over='ignore'):
                v = np.where(alive, (v + s).astype(F), v).astype(F)
            n = np.where(alive, n + 1, n)
            alive &= ~(v <= stop)
            test(alive, f1x, f1y)
            err = np.where(alive, err + minor, err)
            step2 = alive & (err >= major)
            px = np.where(step2 & ~xmaj, px + gx, px)
            py = np.where(step2 & xmaj, py + gy, py)
            err = np.where(step2, err - major, err)
            test(step2, f2x, f2y)
        return first_hidden

    def levels(self, kind, spans, cell_x0):
        bits = np.zeros((CX, 416), dtype=bool)
        for row in range(CX):
            first, end = spans[399 - row]
            start = 0 if first < cell_x0 else first - cell_x0
            stop = 416 if end > cell_x0 + 400 else end - cell_x0
            if start >= stop:
                continue
            bits[row, :400] = self.raw[kind, row]
            bits[row, :start] = False
            if stop < 416:
                bits[row, max(stop, 0):] = False
        out = [bits]
        for level in range(1, 5):
            prev = out[-1]
            half = prev[0::2] | prev[1::2]
            half = half[:, 0::2] | half[:, 1::2]
            width = LEVEL_WORDS[level] * 32
            padded = np.zeros((LEVEL_ROWS[level], width), dtype=bool)
            padded[:, :half.shape[1]] = half
            out.append(padded)
        self.level_bits[kind] = out
        return [pack(b) for b in out]


def pack(bits):
    rows, width = bits.shape
    b = bits.reshape(rows, width // 32, 32).astype(np.uint64)
    return (b << np.arange(32, dtype=np.uint64)).sum(axis=2).astype(np.uint32)


def hills(dims_x, dims_y, seed):
    """Heights (z, up is negative) of rolling ground with a ridge, pits below
    the zero level and a few steep pillars."""
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:dims_y, 0:dims_x].astype(np.float64)
    alt = np.zeros((dims_y, dims_x))
    for _ in range(12):
        cx, cy = rng.uniform(0, dims_x), rng.uniform(0, dims_y)
        r = rng.uniform(8, 80)
        alt += rng.uniform(-600, 2500) * np.exp(-((xx - cx) ** 2 + (yy - cy) ** 2) / (2 * r * r))
    alt += 300 * np.sin(xx / 23.0) * np.cos(yy / 31.0)
    for _ in range(40):
        x, y = rng.integers(0, dims_x), rng.integers(0, dims_y)
        alt[max(y - 2, 0):y + 2, max(x - 2, 0):x + 2] += rng.uniform(500, 4000)
    z = (-alt).astype(F)
    return z


def with_border(z):
    return np.pad(z, ((0, 1), (0, 1)), mode='edge')


def spans_all(grid, x, y, lo=-3, hi=405):
    """A view that reaches past the window on both sides of every row."""
    cell_x0 = cell_origin(grid, x, y)
    return [(cell_x0 + lo, cell_x0 + hi)] * CX


def spans_wedge(grid, x, y):
    """A narrowing view: empty rows, rows cut on both sides, one row exactly
    the window."""
    cell_x0 = cell_origin(grid, x, y)
    out = []
    for k in range(CX):
        if k < 40 or k >= 380:
            out.append((0, 0))
        elif k == 200:
            out.append((cell_x0, cell_x0 + 400))
        else:
            half = (k - 40) // 2
            out.append((cell_x0 + 200 - half, cell_x0 + 210 + half))
    return out


def cell_origin(grid, x, y):
    rx0, ry0, rx1, ry1 = grid.rect
    x = min(max(F(x), rx0), rx1)
    bx = max(0, min(int(np.floor(F(x - rx0) / SAMPLE)), int(np.rint(F(rx1 - rx0) / SAMPLE)) - 1))
    ox = (bx // 32 - 12) * 32
    return int(np.rint(F(rx0 + F(96.0) * F(ox)) / BLOCK))


FILL = 0x5555          # no sample, or a tile without a colour
UNDER_WATER = 0x3391   # ground at or below the reflection height
SEEN, HIDDEN, CAMERA = 0xFF00FF00, 0xFFFF0000, 0xFF0000FF


def darker(c):
    """The developer view's darkening of an RGB565 colour."""
    r, g, b = c >> 11, (c >> 5) & 63, c & 31
    return ((g + 4 * r + 2 * b) >> 4) << 11 | ((2 * (g + r + b)) >> 3) << 5 | ((g + 2 * r + 4 * b) >> 4)


def debug_picture(grid, tiles, colours):
    """One pixel a block of the window's first 256 x 256 blocks. Samples are
    painted row by row, so a pixel shows the last of its 2 x 2 samples."""
    ox, oy = grid.origin
    x0, y0 = grid.inter[0], grid.inter[1]
    x1, y1 = min(grid.inter[2], ox + 512), min(grid.inter[3], oy + 512)
    img = np.full((256, 256), FILL, dtype=np.int64)
    if x0 < x1 and y0 < y1:
        px = np.arange((x0 - ox) // 2, (x1 - ox) // 2)
        py = np.arange((y0 - oy) // 2, (y1 - oy) // 2)
        sx, sy = ox + 2 * px + 1, oy + 2 * py + 1
        if grid.heights is None:
            h = np.zeros((len(sy), len(sx)), dtype=F)
        else:
            h = grid.heights[np.ix_(sy, sx)]
        table = np.array(list(colours) + [FILL], dtype=np.int64)
        if tiles is None:
            t = np.full(h.shape, len(colours))
        else:
            t = np.minimum(tiles[np.ix_(sy, sx)].astype(np.int64), len(colours))
        img[np.ix_(py, px)] = np.where(grid.refl > h, table[t], UNDER_WATER)
    dark = np.vectorize(darker)
    hidden0 = ~grid.level_bits[0][0][:256, :256]
    img[hidden0] = dark(img[hidden0])
    hidden4 = ~np.repeat(np.repeat(grid.level_bits[0][4][:16, :16], 16, axis=0), 16, axis=1)
    img[hidden4] = dark(img[hidden4])
    return img.astype('<u2')


def debug_boxes(grid):
    """Boxes of the blocks within 16 of the camera block that lie on the map."""
    cx, cy = grid.block
    ox_w, oy_w = grid.origin_world
    out = []
    for i in range(max(cy - 16, 0), min(cy + 16, 399) + 1):
        for j in range(max(cx - 16, 0), min(cx + 16, 399) + 1):
            t, b = grid.top[i, j], grid.bottom[i, j]
            if not (np.isfinite(t) and np.isfinite(b) and t > -FLT_MAX and b > -FLT_MAX):
                continue
            x0 = F(ox_w + F(192.0) * F(j))
            y1 = F(oy_w - F(192.0) * F(i))
            colour = CAMERA if (j, i) == (cx, cy) else SEEN if grid.raw[0, i, j] else HIDDEN
            out.append((x0, F(y1 - F(192.0)), F(x0 + F(192.0)), y1, t, b, colour))
    return out


def write_case(path, rect, z, margin, frames, tiles=None, colours=()):
    heights = with_border(z) if z is not None else None
    grid = Grid(rect, heights, margin)
    out = [b'VISR', struct.pack('<I', 1), struct.pack('<4f', *rect), struct.pack('<f', margin),
           struct.pack('<I', 1 if z is not None else 0)]
    if z is not None:
        out.append(struct.pack('<II', z.shape[1], z.shape[0]))
        out.append(z.astype('<f4').tobytes())
    out.append(struct.pack('<I', len(frames)))
    dbg = [b'VISD', struct.pack('<II', 1, len(colours)), np.array(colours, dtype='<u2').tobytes(),
           struct.pack('<I', 1 if tiles is not None else 0)]
    if tiles is not None:
        dbg.append(tiles.astype(np.uint8).tobytes())
    dbg.append(struct.pack('<I', len(frames)))
    for x, y, cz, refl, view in frames:
        spans = view(grid, x, y)
        rebuilt_before = grid.top
        changed, visible, origin, block, levels = grid.frame(x, y, cz, refl, spans)
        out.append(struct.pack('<4f', x, y, cz, refl))
        out.append(np.array(spans, dtype='<i4').tobytes())
        out.append(struct.pack('<IIiiII', changed, visible, origin[0], origin[1], block[0], block[1]))
        for k in range(2):
            out.append(pack(np.pad(grid.raw[k], ((0, 0), (0, 16)))).astype('<u4').tobytes())
        for k in range(2):
            for level in range(5):
                out.append(levels[k][level].astype('<u4').tobytes())
        has_grid = grid.top is not rebuilt_before
        out.append(struct.pack('<I', 1 if has_grid else 0))
        if has_grid:
            out.append(grid.top.astype('<f4').tobytes())
            out.append(grid.bottom.astype('<f4').tobytes())
        dbg.append(debug_picture(grid, tiles, colours).tobytes())
        boxes = debug_boxes(grid)
        dbg.append(struct.pack('<I', len(boxes)))
        for box in boxes:
            dbg.append(struct.pack('<6fI', *box))
    for name, parts in ((path, out), (os.path.splitext(path)[0] + '.dbg', dbg)):
        data = b''.join(parts)
        with open(name + '.tmp', 'wb') as f:
            f.write(data)
        os.replace(name + '.tmp', name)


def ground(z, rect, x, y):
    dims_y, dims_x = z.shape
    sx = min(int((x - rect[0]) / 96), dims_x - 1)
    sy = min(int((rect[3] - y) / 96), dims_y - 1)
    return float(z[sy, sx])


def cases():
    c = 3072.0
    # A 30 x 28-chunk map away from the origin.
    rect = (-10 * c, -12 * c, 20 * c, 16 * c)
    z = hills(30 * 32, 28 * 32, 1)
    # The camera on the highest ground of the map's middle, so that the
    # water lies below the near ground and only far valleys reflect.
    mid = z[300:600, 300:600]
    sy0, sx0 = np.unravel_index(np.argmin(mid), mid.shape)
    x, y = rect[0] + 96.0 * (sx0 + 300) + 40.0, rect[3] - 96.0 * (sy0 + 300) - 40.0
    # Walls a few blocks from the camera: hidden blocks near it.
    sx0, sy0 = int((x - rect[0]) / 96), int((rect[3] - y) / 96)
    z[sy0 - 18:sy0 - 12, sx0 - 20:sx0 + 8] -= 2500.0
    z[sy0 - 6:sy0 + 10, sx0 + 9:sx0 + 15] -= 1800.0
    g = ground(z, rect, x, y)
    hill_frames = [
        (x, y, g - 400.0, -200.0, spans_all),           # rebuilt and swept
        (x, y, g - 370.0, -200.0, spans_all),           # lower: kept
        (x, y, g - 440.0, -200.0, spans_all),           # 40 higher: kept
        (x, y, g - 460.0, -200.0, spans_all),           # 60 higher: swept
        (x, y, g - 460.0, g + 900.0, spans_all),        # other water: swept
        (x, y, g - 460.0, g + 900.0, spans_wedge),      # the view cuts the levels
        (x + 192.0, y, g - 460.0, g + 900.0, spans_all),  # next block: swept
        (x + 2200.0, y, g - 460.0, g + 900.0, spans_all),  # next chunk: rebuilt
        (x + 2400.0, y, g - 80.0, g + 900.0, spans_all),  # next block, low
        (x, y - 3 * c, g - 300.0, -400.0, spans_all),   # chunk row down
        (25 * c, -20 * c, -1500.0, -200.0, spans_all),  # outside the rect: clamped to its corner
        (20 * c, 0.0, -1500.0, -200.0, spans_all),      # on the right edge
        (-10 * c + 100.0, 15 * c, -2500.0, -100.0, spans_all),  # top-left corner
    ]
    # A 6 x 5-chunk map: the window reaches off it everywhere; a margin from
    # the map's visibility data; water high enough to reflect.
    srect = (0.0, 0.0, 6 * c, 5 * c)
    sz = hills(6 * 32, 5 * 32, 2)
    sx, sy = 3 * c + 50.0, 2 * c + 700.0
    sg = ground(sz, srect, sx, sy)
    small_frames = [
        (sx, sy, sg - 300.0, -800.0, spans_all),
        (sx, sy, sg - 300.0, 50.0, spans_all),
        (sx - 5000.0, sy + 4000.0, sg - 3000.0, -2000.0, spans_all),
        (sx, sy, sg - 300.0, -800.0, spans_wedge),
        (sx, sy, -60000.0, -800.0, spans_all),  # the eye above every top
    ]
    # A map without terrain: flat ground at the zero level.
    flat = (0.0, 0.0, 4 * c, 4 * c)
    flat_frames = [
        (2 * c, 2 * c, -180.0, -100.0, spans_all),
        (2 * c + 600.0, 2 * c - 800.0, -10.0, 10.0, spans_all),
    ]
    # A large map without terrain, the camera near its right edge: the boxes
    # lie beyond 90,000 units.
    far = (-31 * c, -31 * c, 31 * c, 31 * c)
    far_frames = [(94000.0, 1000.0, -600.0, -100.0, spans_all)]
    # Tile ids of the terrains, some without a colour.
    rng = np.random.default_rng(3)
    colours = [int(v) for v in rng.integers(0, 65536, 9)]
    hill_tiles = rng.integers(0, 11, z.shape).astype(np.uint8)
    small_tiles = rng.integers(0, 11, sz.shape).astype(np.uint8)
    return [('hills', rect, z, 240.0, hill_frames, hill_tiles, colours),
            ('small', srect, sz, 100.0, small_frames, small_tiles, colours),
            ('flat', flat, None, 240.0, flat_frames, None, ()),
            ('far', far, None, 240.0, far_frames, None, ())]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, rect, z, margin, frames, tiles, colours in cases():
        write_case(os.path.join(out, name + '.vis'), rect, z, margin, frames, tiles, colours)


if __name__ == '__main__':
    main()
