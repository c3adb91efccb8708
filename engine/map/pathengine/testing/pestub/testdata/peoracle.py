"""Expected answers of the path engine binding over the stand-in library's
test mesh (tools/worldgen/chunks/pathengine.py), worked out here on their
own: the mesh's cells, heights, walls and shortest ways as the "tok" text
defines them, and the binding's walk (two passes: the rounded target, else
the stop point truncated towards zero and nudged back to the edge's side,
then a slide along the edge with the move projected onto it).

Writes OUT/mesh.tok (the chunk's bytes), OUT/pemesh.strip and pemesh.bloat
(a map carrying it, in both stages) and OUT/peexpect.inc (the cases).
Run: python3 peoracle.py ROOT OUT"""
import heapq
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from worldgen import mapfile  # noqa: E402
from worldgen.chunks import pathengine  # noqa: E402

V = pathengine.VERTICES
C = pathengine.CELLS
RANGE = 0x1FFFFF


def cross(ax, ay, bx, by):
    return ax * by - ay * bx


def cell_at(x, y):
    for ci, cell in enumerate(C):
        n = len(cell)
        if all(cross(V[cell[(i + 1) % n]][0] - V[cell[i]][0], V[cell[(i + 1) % n]][1] - V[cell[i]][1],
                     x - V[cell[i]][0], y - V[cell[i]][1]) >= 0 for i in range(n)):
            return ci
    return -1


def height(ci, x, y):
    (x0, y0, h0), (x1, y1, h1), (x2, y2, h2) = (V[i] for i in C[ci][:3])
    ux, uy, uh = float(x1 - x0), float(y1 - y0), float(h1 - h0)
    vx, vy, vh = float(x2 - x0), float(y2 - y0), float(h2 - h0)
    det = ux * vy - uy * vx
    px, py = float(x - x0), float(y - y0)
    a = (px * vy - py * vx) / det
    b = (ux * py - uy * px) / det
    return float(np.float32(h0 + a * uh + b * vh))


def edges():
    directed = {}
    for ci, cell in enumerate(C):
        for i in range(len(cell)):
            directed[(cell[i], cell[(i + 1) % len(cell)])] = ci
    walls, portals, cell_portals = [], [], [[] for _ in C]
    for ci, cell in enumerate(C):
        for i in range(len(cell)):
            a, b = cell[i], cell[(i + 1) % len(cell)]
            other = directed.get((b, a))
            if other is None:
                walls.append((a, b))
            elif other > ci:
                cell_portals[ci].append(len(portals))
                cell_portals[other].append(len(portals))
                portals.append(((V[a][0] + V[b][0]) // 2, (V[a][1] + V[b][1]) // 2, ci))
    return walls, portals, cell_portals


WALLS, PORTALS, CELL_PORTALS = edges()


def first_wall(x, y, tx, ty):
    best, found = 2.0, None
    for a, b in WALLS:
        ax, ay, bx, by = V[a][0], V[a][1], V[b][0], V[b][1]
        ex, ey = bx - ax, by - ay
        s, t = cross(ex, ey, x - ax, y - ay), cross(ex, ey, tx - ax, ty - ay)
        if s < 0 or t >= 0:
            continue
        oa, ob = cross(tx - x, ty - y, ax - x, ay - y), cross(tx - x, ty - y, bx - x, by - y)
        if (oa > 0 and ob > 0) or (oa < 0 and ob < 0):
            continue
        f = float(s) / float(s - t)
        if f < best:
            best, found = f, (ax, ay, bx, by)
    return found


def shortest_way(start, goal):
    if start[2] < 0 or goal[2] < 0:
        return []
    nodes = [start, goal] + [p for p in PORTALS]

    def cells_of(n):
        if n < 2:
            return [nodes[n][2]]
        p = PORTALS[n - 2]
        return [p[2], [c for c in range(len(C)) if (n - 2) in CELL_PORTALS[c] and c != p[2]][0]]

    dist, prev, done = {0: 0.0}, {}, set()
    heap = [(0.0, 0)]
    while heap:
        d, u = heapq.heappop(heap)
        if u in done:
            continue
        done.add(u)
        if u == 1:
            break
        for c in cells_of(u):
            nxt = ([0] if start[2] == c else []) + ([1] if goal[2] == c else []) + [2 + k for k in CELL_PORTALS[c]]
            for v in nxt:
                if v in done:
                    continue
                dx, dy = float(nodes[v][0] - nodes[u][0]), float(nodes[v][1] - nodes[u][1])
                nd = dist[u] + math.sqrt(dx * dx + dy * dy)
                if nd < dist.get(v, math.inf):
                    dist[v], prev[v] = nd, u
                    heapq.heappush(heap, (nd, v))
    if 1 not in done:
        return []
    way, v = [], 1
    while True:
        way.insert(0, nodes[v][:2])
        if v == 0:
            break
        v = prev[v]
    return way


def units(v):
    """A float coordinate to whole units (single precision, nearest, ties
    to even)."""
    return int(np.rint(np.float32(v)))


def right_of(x, y, e):
    return (x - e[0]) * (e[3] - e[1]) - (y - e[1]) * (e[2] - e[0]) > 0


def nudge(e, x, y):
    ex, ey = e[2] - e[0], e[3] - e[1]
    if abs(ex) < abs(ey):
        return x + (1 if ey < 1 else -1), y
    return x, y + (-1 if ex < 0 else 1)


def walk(start, move, stop, maximum):
    out = []
    x, y = units(start[0]), units(start[1])
    if cell_at(x, y) < 0:
        return out
    ax, ay = float(np.float32(move[0])), float(np.float32(move[1]))
    for _ in range(2):
        tx, ty = units(x + ax), units(y + ay)
        e = first_wall(x, y, tx, ty)
        if e is None:
            out.append((tx, ty))
            break
        ex, ey, mx, my = e[2] - e[0], e[3] - e[1], tx - x, ty - y
        c = ex * my - ey * mx
        px, py = x, y
        if c != 0:
            g = float(mx * (e[1] - y) - my * (e[0] - x)) / float(c)
            px, py = math.trunc(e[0] + g * ex), math.trunc(e[1] + g * ey)
        if right_of(px, py, e):
            px, py = nudge(e, px, py)
        out.append((px, py))
        if stop or ex * ex + ey * ey == 0:
            break
        x, y = px, py
        if cell_at(x, y) < 0:
            break
        k = (ex * ax + ey * ay) / float(ex * ex + ey * ey)
        ax, ay = ex * k, ey * k
        if right_of(round(ax) + x, round(ay) + y, e):
            ax, ay = nudge(e, ax, ay)
    return out[:maximum]


WALKS = [
    # start, move, stop flag, maximum
    ((1500.0, 1500.0), (10.0, 0.0), False, 4),     # off the mesh (the notch)
    ((100.4, 100.6), (300.3, 200.2), False, 4),    # free: the rounded target
    ((500.0, 500.0), (-800.0, -300.0), True, 4),   # blocked, stop flag
    ((500.0, 500.0), (-800.0, -300.0), False, 4),  # blocked, slides down the left wall
    ((1500.0, 500.0), (300.0, 900.0), False, 4),   # into the notch's wall, slides along it
    ((1500.0, 500.0), (300.0, 900.0), False, 1),   # the same, one point at most
    ((2500.0, 300.0), (900.0, 400.0), False, 4),   # out of the triangle's slanted side
    ((2500.0, 300.0), (900.0, 400.0), True, 4),
    ((300.0, 1800.0), (-100.2, 700.7), False, 4),  # over the top-left corner
    ((1200.0, 200.0), (0.3, -0.4), False, 4),      # a short move
]
PATHS = [
    ((1500.0, 1500.0), (500.0, 500.0), 8),   # start off the mesh
    ((500.0, 500.0), (2500.0, 2500.0), 8),   # goal off the mesh
    ((200.0, 300.0), (700.0, 800.0), 8),     # one cell
    ((1800.0, 500.0), (500.0, 1800.0), 8),   # round the notch through c0
    ((2600.0, 330.0), (200.0, 1900.0), 8),   # from the triangle
    ((2600.0, 330.0), (200.0, 1900.0), 3),   # the same, cut to 3 points
    ((100.4, 99.6), (1900.2, 900.7), 8),     # rounded ends
]
ALTITUDES = [
    (500.0, 500.0), (0.0, 0.0), (999.6, 1000.4), (1500.0, 500.0), (1999.0, 999.0), (2500.0, 300.0),
    (500.0, 1500.0), (1500.0, 1500.0), (-1.0, 500.0), (3001.0, 333.0),
]


def main():
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'mesh.tok'), 'wb') as f:
        f.write(pathengine.mesh_text())
    with open(os.path.join(out, 'pemesh.bloat'), 'wb') as f:
        f.write(pathengine.write_map())
    with open(os.path.join(out, 'pemesh.strip'), 'wb') as f:
        f.write(pathengine.write_map(mapfile.STRIP))
    lines = ['// Written by peoracle.py: the binding\'s answers over the test mesh.']
    lines.append('constexpr uint32_t kPeMapFileId = %d;' % pathengine.FILE_ID)
    lines.append('const PeWalkCase kPeWalks[] = {')
    for start, move, stop, maximum in WALKS:
        pts = walk(start, move, stop, maximum)
        lines.append('    {{%rf, %rf}, {%rf, %rf}, %s, %d, %d, {%s}},' % (
            start[0], start[1], move[0], move[1], 'true' if stop else 'false', maximum, len(pts),
            ', '.join('{%d, %d}' % p for p in pts)))
    lines.append('};')
    lines.append('const PePathCase kPePaths[] = {')
    for start, goal, maximum in PATHS:
        s = (units(start[0]), units(start[1]))
        g = (units(goal[0]), units(goal[1]))
        way = shortest_way(s + (cell_at(*s),), g + (cell_at(*g),))[:maximum]
        lines.append('    {{%rf, %rf}, {%rf, %rf}, %d, %d, {%s}},' % (
            start[0], start[1], goal[0], goal[1], maximum, len(way), ', '.join('{%d, %d}' % p for p in way)))
    lines.append('};')
    lines.append('const PeAltitudeCase kPeAltitudes[] = {')
    for x, y in ALTITUDES:
        ux, uy = units(x), units(y)
        ci = cell_at(ux, uy)
        found, alt = (ci >= 0), (-height(ci, ux, uy) if ci >= 0 else 0.0)
        lines.append('    {%rf, %rf, %s, %rf},' % (x, y, 'true' if found else 'false', alt))
    lines.append('};')
    with open(os.path.join(out, 'peexpect.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
