"""Path data for the tests: path maps built from rectangle layouts, each with
a slab-built point-location graph (a Y node tree over the slab boundaries, an
X node tree over each slab's trapezoid sides), and the oracles the client's
point location is checked against: brute-force containment and distances,
the graph search as the location rules give it, and snapping.

Expanded path chunks (map chunk kind 8, stage 2) of such path maps, with
portals, a prop list and an obstacle grid, for the import's tests and as
fuzz seeds.

Standalone (stdlib only): python3 path.py OUTDIR writes OUTDIR/pathlayouts.inc
and OUTDIR/NAME.bloat."""
import math
import os
import random
import struct
import sys

NONE = 0xFFFFFFFF
FIRST_Y = 0x40000000
FIRST_SINK = 0x80000000
BUFFER = 50.0


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


class Trap:
    """top y, bottom y, top-left x, top-right x, bottom-left x, bottom-right x."""

    def __init__(self, ty, by, tlx, trx, blx, brx):
        self.ty, self.by, self.tlx, self.trx, self.blx, self.brx = ty, by, tlx, trx, blx, brx
        self.above, self.below = [], []


class Layout:
    def __init__(self, name, rects, triangles=()):
        self.name = name
        self.traps, self.vertices, self.xnodes, self.ynodes = [], [], [], []
        self.root = None
        self._build(rects, triangles)

    def _vertex(self, x, y):
        self.vertices.append((x, y))
        return len(self.vertices) - 1

    def _build(self, rects, triangles):
        ys = sorted({v for r in rects for v in (r[1], r[3])} | {v for t in triangles for v in (t.ty, t.by)})
        slabs = []  # per slab (ya, yb): its pieces left to right
        for ya, yb in zip(ys, ys[1:]):
            spans = sorted((r[0], r[2]) for r in rects if r[1] <= ya and r[3] >= yb)
            merged = []
            for a, b in spans:
                if merged and a <= merged[-1][1]:
                    merged[-1][1] = max(merged[-1][1], b)
                else:
                    merged.append([a, b])
            pieces = [Trap(yb, ya, a, b, a, b) for a, b in merged]
            pieces += [t for t in triangles if t.by == ya and t.ty == yb]
            pieces.sort(key=lambda t: t.tlx + t.trx + t.blx + t.brx)
            for t in pieces:
                self.traps.append(t)
            slabs.append((ya, yb, pieces))
        index = {id(t): i for i, t in enumerate(self.traps)}
        # Neighbours across each slab boundary: overlapping edges of positive length.
        for (_, _, lower), (_, _, upper) in zip(slabs, slabs[1:]):
            for lo in lower:
                for up in upper:
                    if min(lo.trx, up.brx) > max(lo.tlx, up.blx):
                        lo.above.append(index[id(up)])
                        up.below.append(index[id(lo)])
        self.xmid = float(round((min(t.blx for t in self.traps) + max(t.brx for t in self.traps)) / 2))
        self.sinks = list(range(len(self.traps)))
        self.root = self._ytree(slabs, ys, 0, len(ys))

    def _ytree(self, slabs, ys, lo, hi):
        """The graph over the regions between boundaries ys[lo..hi-1]: region k
        lies below ys[k] (k = lo .. hi); regions 0 and len(ys) are outside."""
        if hi - lo == 0:
            k = lo
            if k == 0 or k == len(ys):
                return NONE
            return self._xtree(slabs[k - 1][2], 0, 2 * len(slabs[k - 1][2]))
        mid = (lo + hi) // 2
        at = len(self.ynodes)  # parents before children: the root is node 0
        self.ynodes.append(None)
        above = self._ytree(slabs, ys, mid + 1, hi)
        below = self._ytree(slabs, ys, lo, mid)
        self.ynodes[at] = (self._vertex(self.xmid, ys[mid]), above, below)
        return FIRST_Y + at

    def _xtree(self, pieces, lo, hi):
        """Cells lo..hi of the slab: even cells are gaps, cell 2i + 1 is piece i;
        separator s (between cells s and s + 1) is a side of piece s // 2."""
        if not pieces:
            return NONE
        if hi - lo == 0:
            if lo % 2 == 0:
                return NONE
            return FIRST_SINK + self.traps.index(pieces[lo // 2])
        mid = (lo + hi) // 2  # separator between cells mid and mid + 1
        t = pieces[mid // 2]
        top, bottom = ((t.tlx, t.ty), (t.blx, t.by)) if mid % 2 == 0 else ((t.trx, t.ty), (t.brx, t.by))
        at = len(self.xnodes)
        self.xnodes.append(None)
        left = self._xtree(pieces, lo, mid)
        right = self._xtree(pieces, mid + 1, hi)
        self.xnodes[at] = (self._vertex(*top), self._vertex(*bottom), left, right)
        return at

    # The graph search of the location rules, in float arithmetic.
    def graph_find(self, px, py):
        stack, steps = [self.root], 0
        while stack:
            steps += 1
            n = stack.pop()
            if n == NONE:
                continue
            if n >= FIRST_SINK:
                return n - FIRST_SINK
            if n >= FIRST_Y:
                v, above, below = self.ynodes[n - FIRST_Y]
                x, y = self.vertices[v]
                dy, dx = f32(py - y), f32(px - x)
                if dy > 0 or (dy == 0 and dx > 0):
                    stack.append(above)
                elif dy < 0 or dx < 0:
                    stack.append(below)
                else:
                    stack += [below, above]
            else:
                a, b, left, right = self.xnodes[n]
                ax, ay = self.vertices[a]
                bx, by = self.vertices[b]
                c = f32(f32(f32(py - ay) * f32(bx - ax)) - f32(f32(px - ax) * f32(by - ay)))
                if c > 0:
                    stack.append(right)
                elif c < 0:
                    stack.append(left)
                else:
                    stack += [left, right]
        return None


def contains(t, px, py):
    if not (t.by < py < t.ty):
        return False
    left = (t.blx - t.tlx) * (py - t.ty) - (t.by - t.ty) * (px - t.tlx)
    right = (t.brx - t.trx) * (py - t.ty) - (t.by - t.ty) * (px - t.trx)
    return left >= 0 and right <= 0


def seg_dist_sq(px, py, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    l2 = ex * ex + ey * ey
    qx, qy = ax, ay
    if l2 > 0:
        u = min(1.0, max(0.0, ((px - ax) * ex + (py - ay) * ey) / l2))
        qx, qy = ax + u * ex, ay + u * ey
    return (px - qx) ** 2 + (py - qy) ** 2


def dist_sq(t, px, py):
    if contains(t, px, py):
        return 0.0
    return min(seg_dist_sq(px, py, t.tlx, t.ty, t.trx, t.ty), seg_dist_sq(px, py, t.trx, t.ty, t.brx, t.by),
               seg_dist_sq(px, py, t.brx, t.by, t.blx, t.by), seg_dist_sq(px, py, t.blx, t.by, t.tlx, t.ty))


def snap(t, px, py):
    """The point of t's boundary that a buffered point moves to."""
    best = [math.inf, px, py]

    def offer(cx, cy):
        d = (cx - px) ** 2 + (cy - py) ** 2
        if d < best[0]:
            best[:] = [d, cx, cy]

    def horizontal(lx, rx, y):
        if rx == lx:
            offer(lx, y)
            return
        f = (px - lx) / (rx - lx)
        offer(lx if f <= 0 else rx if f >= 1 else lx + f * (rx - lx), y)

    def side(ax, ay, bx, by):
        if (ax, ay) == (bx, by):
            cx, cy = ax, ay
        else:
            ex, ey = bx - ax, by - ay
            u = ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey)
            cx, cy = (ax, ay) if u <= 0 else (bx, by) if u >= 1 else (ax + u * ex, ay + u * ey)
        d = (cx - px) ** 2 + (cy - py) ** 2
        if d < best[0]:
            best[:] = [d, cx, min(ay, max(by, cy))]

    tl, tr, bl, br = t.tlx, t.trx, t.blx, t.brx
    horizontal(tl, tr, t.ty)
    horizontal(bl, br, t.by)
    if tr - tl >= 0.02:
        tl, tr = tl + 0.01, tr - 0.01
    if br - bl >= 0.02:
        bl, br = bl + 0.01, br - 0.01
    side(tr, t.ty, br, t.by)
    side(tl, t.ty, bl, t.by)
    return best[1], best[2]


def maze_rects(seed, cells=8, size=96.0):
    """A perfect maze on a cells x cells grid by a randomised depth-first walk:
    the cells and the openings between them as rectangles, corridors a third
    of a cell wide."""
    rnd = random.Random(seed)
    seen, stack, rects = {(0, 0)}, [(0, 0)], []
    w = size / 3

    def box(i, j):
        x, y = i * size + w, j * size + w
        return (x, y, x + w, y + w)

    rects.append(box(0, 0))
    while stack:
        i, j = stack[-1]
        nxt = [(i + di, j + dj) for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1))
               if 0 <= i + di < cells and 0 <= j + dj < cells and (i + di, j + dj) not in seen]
        if not nxt:
            stack.pop()
            continue
        a, b = rnd.choice(nxt)
        seen.add((a, b))
        stack.append((a, b))
        rects.append(box(a, b))
        p, q = box(i, j), box(a, b)
        rects.append((min(p[0], q[0]), min(p[1], q[1]), max(p[2], q[2]), max(p[3], q[3])))
    return rects


def layouts():
    return [
        Layout('corridor', [(0.0, 0.0, 1000.0, 200.0)]),
        Layout('l_shape', [(0.0, 0.0, 1000.0, 200.0), (800.0, 200.0, 1000.0, 1000.0)]),
        Layout('maze', maze_rects(78)),
        Layout('two_rooms', [(0.0, 0.0, 400.0, 400.0), (600.0, 100.0, 1000.0, 300.0), (400.0, 150.0, 600.0, 250.0)]),
        Layout('triangle', [(0.0, 0.0, 400.0, 200.0)], [Trap(400.0, 200.0, 200.0, 200.0, 0.0, 400.0)]),
    ]


def cases(layout, rnd):
    """(x, y, direct trapezoid or -1, located trapezoid or -1, located x, y)."""
    xs = [v for t in layout.traps for v in (t.tlx, t.trx, t.blx, t.brx)]
    ys = [v for t in layout.traps for v in (t.ty, t.by)]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    out = []

    def add(px, py, check_ties=True):
        px, py = f32(px), f32(py)
        direct = layout.graph_find(px, py)
        inside = [i for i, t in enumerate(layout.traps) if contains(t, px, py)]
        d = sorted((dist_sq(t, px, py), i) for i, t in enumerate(layout.traps))
        near_edge = any(abs(px - v) < 1e-3 for v in xs) or any(abs(py - v) < 1e-3 for v in ys)
        if check_ties and not near_edge:
            # Away from edges the graph and brute force agree.
            assert direct == (inside[0] if inside else None), (layout.name, px, py, direct, inside)
        if direct is not None:
            out.append((px, py, direct, direct, px, py))
            return True
        if check_ties:
            if len(d) > 1 and abs(math.sqrt(d[1][0]) - math.sqrt(d[0][0])) < 0.5:
                return False
            if abs(math.sqrt(d[0][0]) - BUFFER) < 0.5:
                return False
        if d[0][0] < BUFFER * BUFFER:
            sx, sy = snap(layout.traps[d[0][1]], px, py)
            out.append((px, py, -1, d[0][1], sx, sy))
        else:
            out.append((px, py, -1, -1, px, py))
        return True

    n = 0
    while n < 150:
        if add(rnd.uniform(x0 - 80, x1 + 80), rnd.uniform(y0 - 80, y1 + 80)):
            n += 1
    return out


def special_cases():
    """Hand-placed points: (layout, x, y), expected values from the oracles."""
    return [
        # 49 and 50 units below the corridor's bottom edge.
        ('corridor', 300.0, -49.0), ('corridor', 300.0, -50.0),
        # Beside a side: the snapped point lies 0.01 inside the side.
        ('corridor', -30.0, 100.0), ('corridor', 1030.0, 100.0),
        # Exactly on the top edge, right and left of the Y node's vertex, and at it.
        ('corridor', 700.0, 200.0), ('corridor', 300.0, 200.0), ('corridor', 500.0, 200.0),
        # On the L's inner boundary (y = 200), right and left of the vertex and at it.
        ('l_shape', 900.0, 200.0), ('l_shape', 300.0, 200.0), ('l_shape', 500.0, 200.0),
        # Above the triangle's apex, and near its slanted sides.
        ('triangle', 200.0, 430.0), ('triangle', 60.0, 330.0), ('triangle', 380.0, 250.0),
    ]


MAGIC = 0xEEFE704C
VERSION = 12


def field(tag, payload, length=None):
    return struct.pack('<BI', tag, len(payload) if length is None else length) + payload


def path_map(layout, seeds=(), portals=(), references=(), sides=None, seed_length=16):
    """The ten sub-fields of one path map. portals: (count, first, target, id,
    flags); sides: {trapezoid: (portalLeft, portalRight)}."""
    sides = sides or {}
    counts = struct.pack('<8I', len(seeds), len(layout.vertices), len(layout.traps), len(layout.xnodes),
                         len(layout.ynodes), len(layout.sinks), len(portals), len(references))
    out = field(0, counts)
    out += field(11, b''.join(struct.pack('<2f', *s) for s in seeds), seed_length * len(seeds))
    out += field(1, b''.join(struct.pack('<2f', *v) for v in layout.vertices))
    traps = b''
    for i, t in enumerate(layout.traps):
        ab = (t.above + [NONE, NONE])[:2]
        be = (t.below + [NONE, NONE])[:2]
        left, right = sides.get(i, (0xFFFF, 0xFFFF))
        traps += struct.pack('<4I2H6f', ab[0], ab[1], be[0], be[1], left, right, t.ty, t.by, t.tlx, t.trx, t.blx,
                             t.brx)
    out += field(2, traps)
    kind = 0 if layout.root < FIRST_Y else 1 if layout.root < FIRST_SINK else 2
    out += field(3, bytes([kind]))
    out += field(4, b''.join(struct.pack('<4I', *x) for x in layout.xnodes))
    out += field(5, b''.join(struct.pack('<3I', *y) for y in layout.ynodes))
    out += field(6, b''.join(struct.pack('<I', s) for s in layout.sinks))
    out += field(10, b''.join(struct.pack('<I', r) for r in references))
    out += field(9, b''.join(struct.pack('<4HB', *q) for q in portals))
    return out


def obstacle_grid(columns, rows, cells):
    """cells: per cell, row by row from the top, its obstacles (x, y, r)."""
    flat, out = [], b''
    for c in cells:
        out += struct.pack('<BH', len(c), len(flat))
        flat += c
    return struct.pack('<3H', columns, rows, len(flat)) + out + b''.join(struct.pack('<3f', *o) for o in flat)


def expanded_chunk(maps, props, grid, sequence=7, out_of_sync=0, starts=((0.0, 0.0),)):
    out = struct.pack('<3I', MAGIC, VERSION, sequence)
    out += field(7, struct.pack('<H', len(starts)) + b''.join(struct.pack('<2f', *p) for p in starts))
    out += field(8, struct.pack('<I', len(maps)) + b''.join(maps))
    out += field(12, struct.pack('<H', len(props)) + b''.join(struct.pack('<H', p) for p in props))
    out += field(13, grid)
    out += field(14, struct.pack('<IB', 0x12345678, out_of_sync))
    out += field(255, b'')
    return out


def chunks(lays):
    """(name, bytes, map count (0: refused), trapezoids, query nodes, out of sync)."""
    by = {l.name: l for l in lays}
    corridor, l_shape, rooms = by['corridor'], by['l_shape'], by['two_rooms']
    nodes = lambda l: len(l.xnodes) + len(l.ynodes) + len(l.sinks)
    grid = obstacle_grid(2, 1, [[(300.0, 100.0, 40.0)], [(1500.0, 100.0, 60.0), (1600.0, 150.0, 0.0)]])
    out = []
    one = expanded_chunk([path_map(corridor, seeds=[(10.0, 10.0), (20.0, 20.0)])], [0], grid)
    out.append(('corridor', one, 1, len(corridor.traps), nodes(corridor), 0))
    eight = expanded_chunk([path_map(corridor, seeds=[(10.0, 10.0), (20.0, 20.0)], seed_length=8)], [], grid)
    out.append(('seeds8', eight, 1, len(corridor.traps), nodes(corridor), 0))
    # The ground (an L) and a bridge over it joined by portals 1 and 2 (2 closed
    # to searches on the bridge's side); three floors of prop 9, the first with
    # a door portal 7 whose partner never comes.
    ground = path_map(l_shape, portals=[(1, 0, 1, 1, 0), (1, 1, 1, 2, 0)], references=[0, 1],
                      sides={0: (0, 0xFFFF), 1: (0xFFFF, 1)})
    bridge = path_map(corridor, portals=[(1, 0, 0, 1, 0), (1, 0, 0, 2, 4)], references=[0], sides={0: (0, 1)})
    floor0 = path_map(rooms, portals=[(1, 0, 0, 7, 0)], references=[3], sides={3: (0xFFFF, 0)})
    floor = path_map(rooms)
    maps = [ground, bridge, floor0, floor, floor]
    traps = len(l_shape.traps) + len(corridor.traps) + 3 * len(rooms.traps)
    count = nodes(l_shape) + nodes(corridor) + 3 * nodes(rooms)
    out.append(('bridge', expanded_chunk(maps, [0, 4, 9, 9, 9], grid, out_of_sync=1), 5, traps, count, 1))
    # Refused (map count 0): a prop list longer than the path maps.
    out.append(('bad_props', expanded_chunk([path_map(corridor)], [0, 3], grid), 0, 0, 0, 0))
    return out


def obstacle_cells(rect, placements, cell=1024.0, margin=100.0):
    """The obstacle grid's columns, rows and, per cell in cell order, the
    indices of the placements stored in it, in placement order."""
    x0, y0, x1, y1 = rect
    columns, rows = math.ceil((x1 - x0) / cell), math.ceil((y1 - y0) / cell)
    cells = [[] for _ in range(columns * rows)]
    for i, (x, y, r) in enumerate(placements):
        if r == 0:
            continue
        left, right = max(x - r - margin, x0), min(x + r + margin, x1)
        bottom, top = max(y - r - margin, y0), min(y + r + margin, y1)
        if not (left < right and bottom < top):
            continue
        for row in range(math.floor((y1 - top) / cell), math.ceil((y1 - bottom) / cell)):
            for col in range(math.floor((left - x0) / cell), math.ceil((right - x0) / cell)):
                cells[row * columns + col].append(i)
    return columns, rows, cells


def obstacle_case(rnd):
    rect = (-1000.0, -500.0, 2000.0, 1548.0)  # 3 columns, 2 rows
    placements = [
        (-26.0, 500.0, 300.0),   # 50 units left of the first column border: both cells
        (100.0, 100.0, 0.0),     # radius 0: none
        (5000.0, 500.0, 10.0),   # outside the rectangle: none
        (1990.0, -490.0, 5.0),   # the bottom-right corner, clipped
        (500.0, 524.0, 1.0),     # on a row border
    ]
    for _ in range(40):
        placements.append((float(rnd.randrange(-1200, 2200)), float(rnd.randrange(-700, 1700)),
                           float(rnd.choice([0, 1, 20, 64, 300, 900]))))
    return rect, placements, obstacle_cells(rect, placements)


def write_inc(path):
    rnd = random.Random(1478)
    lines = ['// Written by tools/worldgen/chunks/path.py: path map layouts and point location cases.']
    table = []
    all_cases = []
    lays = layouts()
    by_name = {l.name: i for i, l in enumerate(lays)}
    for li, l in enumerate(lays):
        n = l.name
        lines.append('static const PathStoredTrapezoid %s_traps[] = {' % n)
        for t in l.traps:
            ab = (t.above + [NONE, NONE])[:2]
            be = (t.below + [NONE, NONE])[:2]
            lines.append('  {{%uu, %uu}, {%uu, %uu}, 0xFFFF, 0xFFFF, %rf, %rf, %rf, %rf, %rf, %rf},' %
                         (ab[0], ab[1], be[0], be[1], t.ty, t.by, t.tlx, t.trx, t.blx, t.brx))
        lines.append('};')
        lines.append('static const PathSeed %s_vertices[] = {%s};' %
                     (n, ', '.join('{%rf, %rf}' % v for v in l.vertices)))
        lines.append('static const PathStoredXNode %s_x[] = {%s};' %
                     (n, ', '.join('{%uu, %uu, %uu, %uu}' % x for x in l.xnodes) or '{0, 0, 0, 0}'))
        lines.append('static const PathStoredYNode %s_y[] = {%s};' %
                     (n, ', '.join('{%uu, %uu, %uu}' % y for y in l.ynodes) or '{0, 0, 0}'))
        lines.append('static const uint32_t %s_sinks[] = {%s};' % (n, ', '.join('%uu' % s for s in l.sinks)))
        kind = 0 if l.root < FIRST_Y else 1 if l.root < FIRST_SINK else 2
        assert l.root in (0, FIRST_Y, FIRST_SINK)  # the first node of its kind
        table.append('  {"%s", %d, %s_traps, %d, %s_vertices, %d, %s_x, %d, %s_y, %d, %s_sinks, %d},' %
                     (n, len(l.traps), n, len(l.vertices), n, len(l.xnodes), n, len(l.ynodes), n,
                      len(l.sinks), n, kind))
        all_cases += [(li,) + c for c in cases(l, rnd)]
    for name, x, y in special_cases():
        l = lays[by_name[name]]
        def one():
            px, py = f32(x), f32(y)
            direct = l.graph_find(px, py)
            if direct is not None:
                return (px, py, direct, direct, px, py)
            d = sorted((dist_sq(t, px, py), i) for i, t in enumerate(l.traps))
            if d[0][0] < BUFFER * BUFFER:
                sx, sy = snap(l.traps[d[0][1]], px, py)
                return (px, py, -1, d[0][1], sx, sy)
            return (px, py, -1, -1, px, py)
        all_cases.append((by_name[name],) + one())
    lines.append('static const PathTestLayout kPathLayouts[] = {')
    lines += table
    lines.append('};')
    lines.append('static const PathTestCase kPathCases[] = {')
    for c in all_cases:
        lines.append('  {%d, %rf, %rf, %d, %d, %rf, %rf},' % c)
    lines.append('};')
    lines.append('static const uint32_t kPathSpecialCases = %d;' % len(special_cases()))
    rect, placements, (columns, rows, cells) = obstacle_case(rnd)
    lines.append('static const MathRect kObstacleRect = {%rf, %rf, %rf, %rf};' % rect)
    lines.append('static const PathObstacle kObstaclePlacements[] = {%s};' %
                 ', '.join('{%rf, %rf, %rf}' % p for p in placements))
    lines.append('static const uint32_t kObstacleColumns = %d, kObstacleRows = %d;' % (columns, rows))
    lines.append('// Per cell: its obstacle count, then their placement indices.')
    lines.append('static const uint32_t kObstacleCells[] = {%s};' %
                 ', '.join(', '.join(str(v) for v in [len(c)] + c) for c in cells))
    lines.append('static const PathTestChunk kPathChunks[] = {')
    for name, data, maps, traps, nodes, sync in chunks(lays):
        with open(os.path.join(os.path.dirname(path), name + '.bloat'), 'wb') as f:
            f.write(data)
        lines.append('  {"%s", %d, %d, %d, %d},' % (name, maps, traps, nodes, sync))
    lines.append('};')
    write_text(path, '\n'.join(lines) + '\n')


def write_text(path, text):
    """Writes a generated source whole or not at all."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + '.tmp', 'w') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_inc(os.path.join(sys.argv[1], 'pathlayouts.inc'))
