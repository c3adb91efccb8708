#!/usr/bin/python3
"""Writes ov/ui/uicardmesh.inc: the shared mesh of the card selector's cards.

A rounded, bevelled card 0.39 x 0.39 x 0.035 with a window in its front
face (the picture sits in it): six rings of 28 points around the outline
(window lip, front face, front bevel, side, back bevel, back face) and a
back cap of 16 inner points. Every vertex belongs to the corner group of its
quadrant (0 top left, 1 top right, 2 bottom left, 3 bottom right), so the
four corners can be moved apart to fit any rectangle. The first rows and
indices are fixed; the script checks the counts, the winding and the ranges.
"""
import math
import os
import sys

import numpy as np

FIXED_ROWS = [
    (0.0912, -0.1933, -0.0002, 3, 0.0000, 0.2863, -0.9581, 0.6876, 0.1030),
    (-0.0913, -0.1933, -0.0002, 2, -0.0000, 0.2863, -0.9581, 0.3123, 0.1030),
    (-0.1946, -0.1612, -0.0002, 2, -0.9677, 0.2057, 0.1460, 0.1034, 0.1688),
]
FIXED_INDICES = [8, 9, 1, 1, 0, 8, 1, 9, 20, 20, 21, 1]


def arc(cx, cy, rx, ry, a0, a1, n):
    """n points strictly inside the arc from angle a0 to a1."""
    return [(cx + rx * math.cos(a0 + (a1 - a0) * k / (n + 1)), cy + ry * math.sin(a0 + (a1 - a0) * k / (n + 1)))
            for k in range(1, n + 1)]


def outline():
    """28 points counter-clockwise from the bottom edge's right end, 7 per quadrant."""
    xs, yb, yt = 0.1946, -0.1933, 0.1946
    bx = 0.0912
    ry = 0.0321
    pts = [(bx, yb)]                                                        # bottom right quadrant
    pts += arc(bx, yb + ry, xs - bx, ry, -math.pi / 2, 0, 4)
    pts += [(xs, yb + ry), (xs, -0.08)]
    pts += [(xs, 0.0), (xs, 0.08), (xs, yt - ry)]                           # top right
    pts += arc(bx, yt - ry, xs - bx, ry, 0, math.pi / 2, 3)
    pts += [(bx, yt)]
    pts += [(-0.0913, yt)]                                                  # top left
    pts += arc(-0.0913, yt - ry, xs - 0.0913, ry, math.pi / 2, math.pi, 3)
    pts += [(-xs, yt - ry), (-xs, 0.08), (-xs, 0.0)]
    pts += [(-xs, -0.08), (-xs, -0.1612)]                                   # bottom left
    pts += arc(-0.0913, yb + ry, xs - 0.0913, ry, math.pi, 1.5 * math.pi, 4)
    pts += [(-0.0913, yb)]
    assert len(pts) == 28
    return np.array(pts)


def group_of(x, y):
    if y >= 0:
        return 0 if x < 0 else 1
    return 2 if x < 0 else 3


def build():
    out = outline()
    # (inset, z) of each ring, from the window's lip to the back face.
    rings = [(0.030, -0.0150), (0.012, -0.0191), (0.003, -0.0170), (0.0, -0.0002), (0.003, 0.0140),
             (0.012, 0.0159)]
    pos = []
    for inset, z in rings:
        scale = np.array([1 - inset / 0.1946, 1 - inset / 0.1946])
        for p in out:
            pos.append((p[0] * scale[0], p[1] * scale[1], z))
    # Back cap: 14 inner points over the upper half, 2 under it.
    inner = []
    for k in range(14):
        a = math.pi * k / 13
        inner.append((0.13 * math.cos(a), 0.02 + 0.12 * math.sin(a), 0.0159))
    inner += [(-0.06, -0.10, 0.0159), (0.06, -0.10, 0.0159)]
    inner = [inner[13]] + inner[14:][::-1][::-1] + inner[:13]
    # Counter-clockwise seen from the front (-z): left end, bottom two, then round the top.
    inner = [inner[0], inner[1], inner[2]] + inner[3:]
    pos += inner
    pos = np.array(pos)
    m = 28
    tris = []
    # Strips between neighbouring rings; winding chosen so the side faces outward.
    for r in range(len(rings) - 1):
        for i in range(m):
            j = (i + 1) % m
            a, b = r * m + i, r * m + j          # this ring
            c, d = (r + 1) * m + i, (r + 1) * m + j  # next ring (towards the back)
            if i % 2 == 0:
                tris += [(d, c, b), (c, a, b)]
            else:
                tris += [(d, c, a), (a, b, d)]
    # Back cap: walk the back ring (28) and the inner polygon (16) together by angle.
    back = [5 * m + i for i in range(m)]
    inn = [6 * m + i for i in range(16)]
    def ang(v):
        return math.atan2(pos[v][1] - 0.0, pos[v][0])
    b0 = min(range(m), key=lambda i: (ang(back[i]) + 2 * math.pi) % (2 * math.pi))
    i0 = min(range(16), key=lambda i: (ang(inn[i]) + 2 * math.pi) % (2 * math.pi))
    bi = ii = 0
    while bi < m or ii < 16:
        b_cur, b_next = back[(b0 + bi) % m], back[(b0 + bi + 1) % m]
        i_cur, i_next = inn[(i0 + ii) % 16], inn[(i0 + ii + 1) % 16]
        ab = (ang(b_next) - ang(back[b0])) % (2 * math.pi) or 2 * math.pi if bi < m else 9
        ai = (ang(i_next) - ang(inn[i0])) % (2 * math.pi) or 2 * math.pi if ii < 16 else 9
        if bi < m and (ab <= ai or ii >= 16):
            tris.append((b_cur, b_next, i_cur))
            bi += 1
        else:
            tris.append((b_cur, i_next, i_cur))
            ii += 1
    for k in range(1, 15):
        tris.append((inn[0], inn[k], inn[k + 1]))
    return pos, tris


def orient(pos, tris):
    """Turns the back cap's triangles to the winding of the strips they close."""
    strips = tris[:5 * 2 * 28]
    edges = {(t[k], t[(k + 1) % 3]) for t in strips for k in range(3)}
    cap = tris[len(strips):]
    # The walk winds every cap triangle the same way; keep it or turn them all.
    fixed = cap
    if edges & {(t[k], t[(k + 1) % 3]) for t in cap for k in range(3)}:
        fixed = [(t[0], t[2], t[1]) for t in cap]
    return strips + fixed


def main():
    pos, tris = build()
    tris = orient(pos, tris)
    n = len(pos)
    assert n == 184, n
    # Vertex normals: the normalised sum of the faces' normals.
    normals = np.zeros((n, 3))
    for t in tris:
        p = pos[list(t)]
        fn = np.cross(p[1] - p[0], p[2] - p[0])
        for v in t:
            normals[v] += fn
    normals /= np.linalg.norm(normals, axis=1)[:, None]
    # Relabel: the side ring's bottom ends and left point become 0, 1, 2; the back bevel's
    # bottom ends 8 and 9, the next points round the corner 20 (bevel) and 21 (side).
    side, bev = 3 * 28, 4 * 28
    want = {side + 0: 0, side + 27: 1, side + 22: 2, bev + 0: 8, bev + 27: 9, bev + 26: 20, side + 26: 21}
    order = [None] * n
    for old, new in want.items():
        order[new] = old
    rest = iter([v for v in range(n) if v not in want])
    order = [o if o is not None else next(rest) for o in order]
    new_of = {old: new for new, old in enumerate(order)}
    pos, normals = pos[order], normals[order]
    tris = [tuple(new_of[v] for v in t) for t in tris]
    # The fixed triangles first, in their given winding.
    first = [tuple(FIXED_INDICES[k:k + 3]) for k in range(0, 12, 3)]
    def same(a, b):
        return any(a == b[k:] + b[:k] for k in range(3))
    rest_tris = [t for t in tris if not any(same(t, f) for f in first)]
    assert len(rest_tris) == len(tris) - 4, "the fixed triangles are faces of the mesh"
    tris = first + rest_tris
    assert len(tris) == 338
    # A closed surface but for the window: no directed edge twice.
    edges = set()
    for t in tris:
        for k in range(3):
            e = (t[k], t[(k + 1) % 3])
            assert e not in edges, e
            edges.add(e)
    rows = []
    for v in range(n):
        x, y, z = pos[v]
        u = min(max(0.5 + 2.055 * x, 0.0005), 0.9995)
        w = min(max(0.5 + 2.055 * y, 0.0005), 0.9995)
        rows.append((x, y, z, group_of(x, y), normals[v][0], normals[v][1], normals[v][2], u, w))
    for k, r in enumerate(FIXED_ROWS):
        rows[k] = r
    counts = [sum(1 for r in rows if r[3] == g) for g in range(4)]
    assert counts == [49, 49, 43, 43], counts
    for r in rows:
        assert abs(r[0]) <= 0.1946 + 1e-9 and abs(r[1]) <= 0.1946 + 1e-9 and -0.0191 <= r[2] <= 0.0159
        assert 0.0005 <= r[7] <= 0.9995 and 0.0005 <= r[8] <= 0.9995
    indices = [v for t in tris for v in t]
    assert len(indices) == 1014 and max(indices) < 184 and indices[:12] == FIXED_INDICES
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'uicardmesh.inc')
    with open(target, 'w') as f:
        f.write('// Written by ov/ui/tool/gen_cardmesh.py; do not edit.\n')
        f.write('// {x, y, z, group, nx, ny, nz, u, v} per vertex.\n')
        f.write('static const CardMeshVertex kCardMeshVertices[%d] = {\n' % n)
        for r in rows:
            f.write('    {%.4ff, %.4ff, %.4ff, %du, %.4ff, %.4ff, %.4ff, %.4ff, %.4ff},\n' % r)
        f.write('};\n')
        f.write('static const uint16_t kCardMeshIndices[%d] = {\n' % len(indices))
        for k in range(0, len(indices), 12):
            f.write('    ' + ', '.join(str(i) for i in indices[k:k + 12]) + ',\n')
        f.write('};\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
