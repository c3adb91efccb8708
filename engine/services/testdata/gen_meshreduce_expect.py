#!/usr/bin/env python3
"""Expected first-collapse thresholds of small meshes for the reducer's tests.

Written from the reducer's rules, in double precision with exact roots:
plane quadrics weighted by face area, boundary and seam planes through the
edge perpendicular to its face scaled by their weights, texture quadrics
(A, A u, A v, A (u^2 + v^2)), the cost of keeping either end divided by the
summed weights, infinite when the moving vertex is locked, and four times
the cost when the move folds a face over or shrinks the texture area below
0.6 of what it was. The meshes here have no welded positions, so raw and
welded neighbours agree and no edge is a seam.

The threshold is the smallest edge cost: an error limit just below it
collapses nothing, one just above collapses that edge.

Usage: gen_meshreduce_expect.py OUT.inc
"""
import math
import sys

import numpy as np

BOUNDARY_WEIGHT = 100.0


def plane_quadric(n, d):
    v = np.array([n[0], n[1], n[2], d])
    return np.outer(v, v)


def setup(pos, uv, tris):
    nv = len(pos)
    Q = [np.zeros((4, 4)) for _ in range(nv)]
    W = [0.0] * nv
    # Directed edges, to find boundaries.
    directed = {}
    for t, (a, b, c) in enumerate(tris):
        for x, y in ((a, b), (b, c), (c, a)):
            directed.setdefault((x, y), t)
    normals, areas = [], []
    for a, b, c in tris:
        n = np.cross(pos[b] - pos[a], pos[c] - pos[a])
        ln = np.linalg.norm(n)
        area = ln / 2
        n = n / ln
        normals.append(n)
        areas.append(area)
        d = -np.dot(n, pos[a])
        for v in (a, b, c):
            Q[v] += area * plane_quadric(n, d)
            W[v] += area
    T = []
    for v in range(nv):
        A = W[v]
        if uv is None:
            T.append(np.zeros(4))
        else:
            u, w = uv[v]
            T.append(np.array([A, A * u, A * w, A * (u * u + w * w)]))
    for t, (a, b, c) in enumerate(tris):
        for x, y in ((a, b), (b, c), (c, a)):
            if (y, x) in directed:
                continue
            n = np.cross(normals[t], pos[y] - pos[x])
            n = n / np.linalg.norm(n)
            d = -np.dot(n, pos[x])
            for v in (x, y):
                Q[v] += areas[t] * BOUNDARY_WEIGHT * plane_quadric(n, d)
                W[v] += areas[t]
    return Q, W, T


def keep_cost(Q, W, T, p, c, has_uv):
    ph = np.append(p, 1.0)
    cost = math.sqrt(abs(ph @ Q @ ph) / W) * W
    wt = T[0] if has_uv else 0.0
    if has_uv and wt > 0:
        e = math.sqrt(max(0.0, (wt * (c[0] ** 2 + c[1] ** 2) - 2 * (c[0] * T[1] + c[1] * T[2]) + T[3]) / wt))
        cost += math.sqrt(wt * e * 1.4142135 / 6.2831855) * wt
    return cost / (W + wt)


def tex_area(uv, f):
    if uv is None:
        return 0.0
    a, b, c = (uv[i] for i in f)
    return abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))


def fold_ok(pos, uv, tris, v, k):
    old_total = old_tex = new_tex = 0.0
    for f in tris:
        if v not in f:
            continue
        n = np.cross(pos[f[1]] - pos[f[0]], pos[f[2]] - pos[f[0]])
        old_total += np.linalg.norm(n)
        old_tex += tex_area(uv, f)
        if k in f:
            continue
        g = [k if x == v else x for x in f]
        n2 = np.cross(pos[g[1]] - pos[g[0]], pos[g[2]] - pos[g[0]])
        if np.linalg.norm(n2) < 0.001 and old_total >= 0.001:
            return False
        if np.dot(n, n2) < 0.001:
            return False
        new_tex += tex_area(uv, g)
    return not (0.6 * old_tex > new_tex)


def edge_costs(pos, uv, tris, locked):
    Q, W, T = setup(pos, uv, tris)
    edges = set()
    for a, b, c in tris:
        for x, y in ((a, b), (b, c), (c, a)):
            edges.add((min(x, y), max(x, y)))
    out = []
    for q, r in sorted(edges):
        Qs, Ws, Ts = Q[q] + Q[r], W[q] + W[r], T[q] + T[r]
        cq = uv[q] if uv is not None else None
        cr = uv[r] if uv is not None else None
        keep_r = math.inf if q in locked else keep_cost(Qs, Ws, Ts, pos[r], cr, uv is not None)
        keep_q = math.inf if r in locked else keep_cost(Qs, Ws, Ts, pos[q], cq, uv is not None)
        if keep_q > keep_r:
            gone, kept, base = q, r, keep_r
        else:
            gone, kept, base = r, q, keep_q
        folds = base != math.inf and not fold_ok(pos, uv, tris, gone, kept)
        out.append(((q, r), gone, base, base * 4 if folds else base, folds))
    return out


def fan(ring, centre, uv=None):
    pos = [np.array(centre, dtype=float)] + [np.array(p, dtype=float) for p in ring]
    n = len(ring)
    tris = [(0, 1 + i, 1 + (i + 1) % n) for i in range(n)]
    return pos, uv, tris


CASES = []


def case(name, pos, uv, tris, locked):
    costs = edge_costs(pos, uv, tris, set(locked))
    best = min(costs, key=lambda c: c[3])
    CASES.append((name, pos, uv, tris, locked, best))


def main():
    # A raised centre over a star-shaped ring: every move of the centre onto a
    # ring vertex folds some face over, so the first collapse waits for four
    # times the cheapest cost.
    ring = [(1.0, 0.0, -0.5), (0.71, 0.71, -0.5), (0.0, 0.5, -0.5), (-1.41, 1.41, -0.5), (-0.3, 0.0, 0),
            (-1.41, -1.41, 0.5), (0.0, -0.3, 0), (1.41, -1.41, -0.5)]
    pos, uv, tris = fan(ring, (0, 0, 0.3))
    case("fold", pos, uv, tris, list(range(1, 9)))
    # The same centre over a convex ring: no fold.
    ring = [(2, 0, 0), (1.4, 1.4, 0), (0, 0.5, 0), (-1.4, 1.4, 0), (-2, 0, 0), (-1.4, -1.4, 0), (0, -2, 0),
            (1.4, -1.4, 0)]
    pos, uv, tris = fan(ring, (0, 0, 0.3))
    case("convex", pos, uv, tris, list(range(1, 9)))
    # Texture terms: the convex ring with coordinates from the positions.
    uv = [(p[0] * 0.25 + 0.5, p[1] * 0.25 + 0.5) for p in pos]
    case("textured", pos, uv, tris, list(range(1, 9)))
    # Nothing locked: every edge may move either way.
    case("free", pos, uv, tris, [])

    with open(sys.argv[1], "w") as f:
        f.write("// Generated by gen_meshreduce_expect.py.\n")
        for name, pos, uv, tris, locked, best in CASES:
            stride = 5 if uv is not None else 3
            verts = []
            for i, p in enumerate(pos):
                verts += [float(x) for x in p]
                if uv is not None:
                    verts += [float(x) for x in uv[i]]
            f.write("const float k_%s_vertices[] = {%s};\n" % (name, ", ".join("%.9g" % v for v in verts)))
            f.write("const uint16_t k_%s_indices[] = {%s};\n" % (name, ", ".join(str(i) for t in tris for i in t)))
            f.write("const uint16_t k_%s_locked[] = {%s};\n" % (name, ", ".join(str(i) for i in locked) or "0"))
            (q, r), gone, base, final, folds = best
            f.write("const CostCase k_%s = {\"%s\", %u, k_%s_vertices, %u, k_%s_indices, %u, k_%s_locked, %u, "
                    "%.9g, %.9g, %s, %u, %u};\n" %
                    (name, name, 0x101 if uv is not None else 0x1, name, len(pos), name, 3 * len(tris), name,
                     len(locked), base, final, "true" if folds else "false", gone, r if gone == q else q))
        f.write("const CostCase* const k_costCases[] = {%s};\n" % ", ".join("&k_" + c[0] for c in CASES))


if __name__ == "__main__":
    main()
