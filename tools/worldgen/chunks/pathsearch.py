"""Path search cases for the tests: random mazes with a start and a goal and
the exact shortest way between them, ways on fixed layouts, and a ground of
two rooms joined by a bridge plane (portals at its two sides) and by a
corridor below, as an expanded path chunk.

The oracle: the walkable area is a union of closed rectangles; a shortest
way bends only at corners where three of the four quadrants around a
rectangle corner are walkable; Dijkstra over the start, the goal and those
corners, two of them joined when the segment between them stays in the
union.

Standalone (stdlib only): python3 pathsearch.py OUTDIR writes
OUTDIR/pathsearch.inc and OUTDIR/ubridge.bloat, ubridge_oneway.bloat."""
import heapq
import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import path as pathdata  # noqa: E402

EPS = 1e-3


def inside(rects, x, y):
    return any(r[0] - 1e-9 <= x <= r[2] + 1e-9 and r[1] - 1e-9 <= y <= r[3] + 1e-9 for r in rects)


def segment_inside(rects, p, q):
    """Whether segment pq lies in the union: between consecutive crossings of
    the rectangles' edge lines a piece is inside one closed rectangle or not."""
    (px, py), (qx, qy) = p, q
    dx, dy = qx - px, qy - py
    ts = {0.0, 1.0}
    for r in rects:
        for x in (r[0], r[2]):
            if dx and 0 < (x - px) / dx < 1:
                ts.add((x - px) / dx)
        for y in (r[1], r[3]):
            if dy and 0 < (y - py) / dy < 1:
                ts.add((y - py) / dy)
    ts = sorted(ts)
    for a, b in zip(ts, ts[1:]):
        m = (a + b) / 2
        if not inside(rects, px + m * dx, py + m * dy):
            return False
    return True


def corners(rects):
    out = set()
    for r in rects:
        for c in ((r[0], r[1]), (r[0], r[3]), (r[2], r[1]), (r[2], r[3])):
            n = sum(inside(rects, c[0] + sx * EPS, c[1] + sy * EPS) for sx in (-1, 1) for sy in (-1, 1))
            if n == 3:
                out.add(c)
    return sorted(out)


def shortest(rects, s, g):
    """(length, polyline after s) of the shortest way, or (inf, [])."""
    nodes = [s, g] + corners(rects)
    dist, prev, done = {0: 0.0}, {}, set()
    heap = [(0.0, 0)]
    while heap:
        d, i = heapq.heappop(heap)
        if i in done:
            continue
        done.add(i)
        if i == 1:
            way = [nodes[1]]
            while way[-1] != s:
                i = prev[i]
                way.append(nodes[i])
            return d, list(reversed(way[:-1]))
        for j, n in enumerate(nodes):
            if j in done:
                continue
            e = d + math.dist(nodes[i], n)
            if e < dist.get(j, math.inf) and segment_inside(rects, nodes[i], n):
                dist[j], prev[j] = e, i
                heapq.heappush(heap, (e, j))
    return math.inf, []


def layout_lines(name, l):
    NONE = pathdata.NONE
    lines = ['static const PathStoredTrapezoid %s_traps[] = {' % name]
    for t in l.traps:
        ab = (t.above + [NONE, NONE])[:2]
        be = (t.below + [NONE, NONE])[:2]
        lines.append('  {{%uu, %uu}, {%uu, %uu}, 0xFFFF, 0xFFFF, %rf, %rf, %rf, %rf, %rf, %rf},' %
                     (ab[0], ab[1], be[0], be[1], t.ty, t.by, t.tlx, t.trx, t.blx, t.brx))
    lines.append('};')
    lines.append('static const PathSeed %s_vertices[] = {%s};' % (name, ', '.join('{%rf, %rf}' % v for v in l.vertices)))
    lines.append('static const PathStoredXNode %s_x[] = {%s};' %
                 (name, ', '.join('{%uu, %uu, %uu, %uu}' % x for x in l.xnodes) or '{0, 0, 0, 0}'))
    lines.append('static const PathStoredYNode %s_y[] = {%s};' %
                 (name, ', '.join('{%uu, %uu, %uu}' % y for y in l.ynodes) or '{0, 0, 0}'))
    lines.append('static const uint32_t %s_sinks[] = {%s};' % (name, ', '.join('%uu' % s for s in l.sinks)))
    kind = 0 if l.root < pathdata.FIRST_Y else 1 if l.root < pathdata.FIRST_SINK else 2
    entry = '{"%s", %d, %s_traps, %d, %s_vertices, %d, %s_x, %d, %s_y, %d, %s_sinks, %d}' % (
        name, len(l.traps), name, len(l.vertices), name, len(l.xnodes), name, len(l.ynodes), name, len(l.sinks),
        name, kind)
    return lines, entry


def rect_lines(name, rects):
    return ['static const MathRect %s_rects[] = {%s};' % (name, ', '.join('{%rf, %rf, %rf, %rf}' % r for r in rects))]


# The ground: two rooms (L, R) beside the bridge's gap and a corridor below
# joined to them; the bridge plane spans the gap.
ROOM_L, ROOM_R = (0.0, 0.0, 400.0, 200.0), (600.0, 0.0, 1000.0, 200.0)
GROUND = [ROOM_L, ROOM_R, (0.0, -300.0, 1000.0, -100.0), (0.0, -100.0, 100.0, 0.0), (900.0, -100.0, 1000.0, 0.0)]
BRIDGE = [(400.0, 0.0, 600.0, 200.0)]


def bridge_chunk(oneway):
    ground, bridge = pathdata.Layout('ground', GROUND), pathdata.Layout('bridge', BRIDGE)
    find = lambda l, r: next(i for i, t in enumerate(l.traps) if (t.blx, t.by, t.trx, t.ty) == r)
    li, ri = find(ground, ROOM_L), find(ground, ROOM_R)
    g = pathdata.path_map(ground, portals=[(1, 0, 1, 1, 0), (1, 1, 1, 2, 0)], references=[li, ri],
                          sides={li: (0xFFFF, 0), ri: (1, 0xFFFF)})
    b = pathdata.path_map(bridge, portals=[(1, 0, 0, 1, 0), (1, 0, 0, 2, 4 if oneway else 0)], references=[0],
                          sides={0: (0, 1)})
    grid = pathdata.obstacle_grid(1, 1, [[]])
    return pathdata.expanded_chunk([g, b], [0, 5], grid)


def bridge_cases():
    """(name, start x, y, map, goal x, y, map, blocked bridge, one-way, expected
    points (x, y, map)); with the bridge, the crossings of x = 400 and x = 600."""
    out = []

    def way(name, s, g, rects, blocked=0, oneway=0, smap=0, gmap=0, end=None):
        _, pts = shortest(rects, s, g)
        res, prev = [], s
        for p in pts:
            # Crossings of the bridge's sides on the way (map 1 on the bridge).
            cross = []
            for x in (400.0, 600.0):
                if BRIDGE[0] in rects and (prev[0] - x) * (p[0] - x) < 0:
                    t = (x - prev[0]) / (p[0] - prev[0])
                    mid = prev[0] + (t + 1e-6) * (p[0] - prev[0])
                    cross.append((t, x, prev[1] + t * (p[1] - prev[1]), 1 if 400.0 < mid < 600.0 else 0))
            res += [c[1:] for c in sorted(cross)]
            res.append((p[0], p[1], 0))
            prev = p
        res[-1] = (res[-1][0], res[-1][1], gmap if end is None else end)
        out.append((name, s, smap, g, gmap, blocked, oneway, res))

    way('over the bridge', (100.0, 100.0), (900.0, 100.0), GROUND + BRIDGE)
    way('around below, bridge blocked', (100.0, 100.0), (900.0, 100.0), GROUND, blocked=1)
    way('one-way: closed side goes around', (100.0, 100.0), (900.0, 150.0), GROUND, oneway=1)
    way('one-way: open side crosses', (900.0, 150.0), (100.0, 100.0), GROUND + BRIDGE, oneway=1)
    # A goal on the bridge's plane whose position lies on the ground below.
    way('bridge goal over the ground', (100.0, 100.0), (500.0, -200.0), GROUND, blocked=1, gmap=1, end=0)
    return out


def maze_cases(count=200, cells=4):
    rnd = random.Random(7814)
    out = []
    seed = 1000
    while len(out) < count:
        seed += 1
        rects = pathdata.maze_rects(seed, cells=cells)
        layout = pathdata.Layout('maze%d' % len(out), rects)
        # A trapezoid map has at most two neighbours across an edge; the slab
        # layout of some mazes has more, and is no such map.
        if any(len(t.above) > 2 or len(t.below) > 2 for t in layout.traps):
            continue
        boxes = rects[:1] + rects[1::2]
        a, b = rnd.sample(boxes, 2)
        s = (pathdata.f32(rnd.uniform(a[0] + 1, a[2] - 1)), pathdata.f32(rnd.uniform(a[1] + 1, a[3] - 1)))
        g = (pathdata.f32(rnd.uniform(b[0] + 1, b[2] - 1)), pathdata.f32(rnd.uniform(b[1] + 1, b[3] - 1)))
        length, _ = shortest(rects, s, g)
        out.append((layout, rects, s, g, length))
    return out


def bench_maze(cells=8, queries=64):
    """The benchmark's maze (the first valid from seed 78) and start and goal
    pairs at random places of its cells."""
    seed = 77
    while True:
        seed += 1
        rects = pathdata.maze_rects(seed, cells=cells)
        layout = pathdata.Layout('bench', rects)
        if not any(len(t.above) > 2 or len(t.below) > 2 for t in layout.traps):
            break
    rnd = random.Random(seed)
    boxes = rects[:1] + rects[1::2]
    pairs = []
    for _ in range(queries):
        a, b = rnd.sample(boxes, 2)
        pairs.append(tuple(pathdata.f32(rnd.uniform(r[lo] + 1, r[lo + 2] - 1)) for r in (a, b) for lo in (0, 1)))
    return layout, rects, pairs


def fixed_cases():
    """(layout, start, goal, expected points) on the location layouts."""
    by = {l.name: l for l in pathdata.layouts()}
    rects = {'corridor': [(0.0, 0.0, 1000.0, 200.0)],
             'l_shape': [(0.0, 0.0, 1000.0, 200.0), (800.0, 200.0, 1000.0, 1000.0)],
             'two_rooms': [(0.0, 0.0, 400.0, 400.0), (600.0, 100.0, 1000.0, 300.0), (400.0, 150.0, 600.0, 250.0)]}
    out = []
    for name, s, g in (('corridor', (50.0, 30.0), (950.0, 170.0)), ('l_shape', (100.0, 100.0), (900.0, 900.0)),
                       ('l_shape', (900.0, 900.0), (100.0, 100.0)), ('two_rooms', (50.0, 350.0), (950.0, 120.0))):
        _, pts = shortest(rects[name], s, g)
        out.append((by[name], s, g, pts))
    return out


def write(outdir):
    os.makedirs(outdir, exist_ok=True)
    for name, oneway in (('ubridge', 0), ('ubridge_oneway', 1)):
        with open(os.path.join(outdir, name + '.bloat'), 'wb') as f:
            f.write(bridge_chunk(oneway))
    lines = ['// Written by tools/worldgen/chunks/pathsearch.py: path search cases and their exact ways.']
    entries, mazes = [], []
    for l, rects, s, g, length in maze_cases():
        ll, entry = layout_lines(l.name, l)
        lines += ll + rect_lines(l.name, rects)
        mazes.append('  {%s, %s_rects, %d, {%rf, %rf}, {%rf, %rf}, %r},' %
                     (entry, l.name, len(rects), s[0], s[1], g[0], g[1], length))
    lines.append('static const PathMazeCase kPathMazes[] = {')
    lines += mazes
    lines.append('};')
    ways, done = [], set()
    for l, s, g, pts in fixed_cases():
        if l.name not in done:
            done.add(l.name)
            lines += layout_lines(l.name, l)[0]
        ways.append('  {%s, {%rf, %rf}, {%rf, %rf}, %d, {%s}},' %
                    (layout_lines(l.name, l)[1], s[0], s[1], g[0], g[1], len(pts),
                     ', '.join('{%rf, %rf, 0}' % p for p in pts)))
    lines.append('static const PathWayCase kPathWays[] = {')
    lines += ways
    lines.append('};')
    lines.append('static const PathBridgeCase kPathBridgeWays[] = {')
    for name, s, smap, g, gmap, blocked, oneway, pts in bridge_cases():
        lines.append('  {"%s", {%rf, %rf, %du, 0}, {%rf, %rf, %du, 0}, %d, %d, %d, {%s}},' %
                     (name, s[0], s[1], smap, g[0], g[1], gmap, blocked, oneway, len(pts),
                      ', '.join('{%rf, %rf, %d}' % p for p in pts)))
    lines.append('};')
    layout, rects, pairs = bench_maze()
    lines += layout_lines('bench', layout)[0] + rect_lines('bench', rects)
    lines.append('static const PathTestLayout kPathBenchLayout = %s;' % layout_lines('bench', layout)[1])
    lines.append('static const uint32_t kPathBenchRectCount = %d;' % len(rects))
    lines.append('static const float kPathBenchPairs[][4] = {%s};' %
                 ', '.join('{%rf, %rf, %rf, %rf}' % p for p in pairs))
    path = os.path.join(outdir, 'pathsearch.inc')
    pathdata.write_text(path, '\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(sys.argv[1])
