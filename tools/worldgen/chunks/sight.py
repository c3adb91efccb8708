"""Sight chunks, expanded form: a two-dimensional tree over the map's plane,
placements with the inverse (world-to-model) rows of their transforms, and
convex solids given by planes, with numpy brute-force answers of segment and
swept-sphere queries over all placements.

The answers repeat the client's single-precision arithmetic step by step
(float32 throughout, in the same order), so they can be compared closely."""
import math
import struct

import numpy as np

from .. import mapfile

MAGIC = 0x53474854
VERSION = 2
PLACEMENT = 56
NO_KEY = 0xFFFFFFFF
F = np.float32


def box(hx, hy, hz, flags=0x8 | 0x4):
    """A box centred on the origin in x and y, standing on z = 0."""
    planes = [(1, 0, 0, -hx), (-1, 0, 0, -hx), (0, 1, 0, -hy), (0, -1, 0, -hy), (0, 0, 1, -hz), (0, 0, -1, 0)]
    return (flags, planes)


def prism(radius, height, sides, flags=0x8 | 0x4):
    """A regular prism standing on z = 0 (a trunk or a rock)."""
    planes = []
    for i in range(sides):
        a = 2 * math.pi * (i + 0.5) / sides
        planes.append((math.cos(a), math.sin(a), 0.0, -radius))
    planes += [(0, 0, 1, -height), (0, 0, -1, 0)]
    return (flags, planes)


def bound(solids):
    """A radius in x and y that holds every solid (boxes and prisms above)."""
    r = 0.0
    for _, planes in solids:
        side = [p for p in planes if p[2] == 0]
        # A prism's corner lies at most d / cos(pi / sides) away; 1.5 d covers
        # boxes and every prism of six sides or more.
        r = max(r, max(-p[3] for p in side) * 1.5)
    return r


class Placement:
    def __init__(self, model, x, y, z, yaw, scale, key=NO_KEY):
        self.model, self.x, self.y, self.z, self.yaw, self.scale, self.key = model, x, y, z, yaw, scale, key

    def rows(self):
        """World to model: (1 / s) R^T (p - position)."""
        c, s = math.cos(self.yaw), math.sin(self.yaw)
        rt = np.array([[c, s, 0.0], [-s, c, 0.0], [0.0, 0.0, 1.0]]) / self.scale
        pos = np.array([self.x, self.y, self.z])
        return np.hstack([rt, -(rt @ pos)[:, None]]).astype(F)


def _tree(items, depth=0, leaf=4, max_depth=14):
    """items: (index, x, y, reach). A node keeps what its split cuts; the low
    child holds what lies at or below the split, the high child what lies
    above it."""
    axis = depth % 2
    if len(items) <= leaf or depth >= max_depth:
        return {'split': 0.0, 'items': [i[0] for i in items], 'low': None, 'high': None}
    coords = sorted(i[1 + axis] for i in items)
    split = float(F(coords[len(coords) // 2]))
    low = [i for i in items if i[1 + axis] + i[3] <= split]
    high = [i for i in items if i[1 + axis] - i[3] > split]
    sides = {i[0] for i in low} | {i[0] for i in high}
    here = [i for i in items if i[0] not in sides]
    return {'split': split, 'items': [i[0] for i in here],
            'low': _tree(low, depth + 1, leaf, max_depth) if low else None,
            'high': _tree(high, depth + 1, leaf, max_depth) if high else None}


def _write_tree(node, out):
    at = len(out)
    out += struct.pack('<IIfI', 0, 0, node['split'], len(node['items']))
    out += struct.pack('<%dI' % len(node['items']), *node['items'])
    low = _write_tree(node['low'], out) if node['low'] else 0
    high = _write_tree(node['high'], out) if node['high'] else 0
    struct.pack_into('<II', out, at, low, high)
    return at


def write(models, placements, max_radius):
    """models: lists of solids; placements: Placement. Returns the expanded
    chunk's bytes."""
    buf = bytearray()
    offsets = []
    for solids in models:
        at = len(buf)
        offsets.append(at)
        buf += struct.pack('<I', len(solids)) + b'\0' * 4 * len(solids)
        for s, (flags, planes) in enumerate(solids):
            struct.pack_into('<I', buf, at + 4 + 4 * s, len(buf))
            buf += struct.pack('<II', flags, len(planes))
            for p in planes:
                buf += struct.pack('<4f', *p)
    pl = bytearray()
    for p in placements:
        pl += struct.pack('<I12fI', offsets[p.model], *p.rows().reshape(-1).tolist(), p.key)
    # A sphere's radius counts in model space and moves the planes out, so
    # corners move out by up to 1.5 radii: a placement's reach in the world is
    # (its bound + 1.5 x the largest radius) x its scale, plus a unit for the
    # rounding of the walk's split points.
    items = [(i, p.x, p.y, (bound(models[p.model]) + 1.5 * max_radius) * p.scale + 1.0)
             for i, p in enumerate(placements)]
    nodes = bytearray()
    if placements:
        _write_tree(_tree(items), nodes)
    return (struct.pack('<II', MAGIC, VERSION) + mapfile.field(mapfile.BLOAT, 0, bytes(nodes))
            + mapfile.field(mapfile.BLOAT, 1, bytes(pl)) + mapfile.field(mapfile.BLOAT, 2, bytes(buf))
            + mapfile.field(mapfile.BLOAT, 255, b''))


def _to_model(rows, p):
    return [((rows[i, 0] * p[:, 0] + rows[i, 1] * p[:, 1]) + rows[i, 2] * p[:, 2]) + rows[i, 3] for i in range(3)]


def _hit_solid(planes, a, b, r):
    """Fractions of the queries' hits on one solid (model space), +inf where
    none: the segment clipped by the solid's planes, moved out by the radius
    for a sphere (every plane limits the way in or out). a, b: three float32
    arrays each; r: float32 radii."""
    n = len(a[0])
    swept = r > 0
    if not planes:
        return np.where(swept, F(0), F(np.inf))
    enter = np.full(n, F(-1))
    exit_ = np.full(n, F(1))
    start_out = np.zeros(n, bool)
    end_out = np.zeros(n, bool)
    miss = np.zeros(n, bool)
    eps = F(1e-8)
    with np.errstate(divide='ignore', invalid='ignore', over='ignore'):
        for nx, ny, nz, d in planes:
            nx, ny, nz = F(nx), F(ny), F(nz)
            dd = F(d) - r
            t = ((nx * a[0] + ny * a[1]) + nz * a[2]) + dd
            u = ((nx * b[0] + ny * b[1]) + nz * b[2]) + dd
            miss |= (t > 0) & (u > 0)
            start_out |= t > 0
            update = ~((t < 0) & (u < 0))
            into = update & (t > u)
            enter = np.where(into, np.maximum(enter, (t - eps) / (t - u)), enter)
            out = update & ~(t > u)
            exit_ = np.where(out, np.minimum(exit_, (t + eps) / (t - u)), exit_)
            end_out |= u > 0
    hit = ~miss & start_out & ~((enter >= exit_) & end_out) & ~(enter <= -1)
    frac = np.where(hit, np.maximum(enter, F(0)), F(np.inf))
    # Starting inside: a sphere stops at once, a segment passes.
    inside = ~miss & ~start_out
    return np.where(inside, np.where(swept, F(0), F(np.inf)), frac).astype(F)


def answer(models, placements, values, a, b, r, flags):
    """Brute force over every placement: (hit, fraction) per query. values:
    the flag value of each placement; a, b: (n, 3) float32; r: float32 radii;
    flags: query flags (0 acts as 8)."""
    flags = np.where(flags == 0, 8, flags)
    best = np.full(len(a), F(1))
    for i, p in enumerate(placements):
        rows = p.rows()
        am, bm = _to_model(rows, a), _to_model(rows, b)
        for sflags, planes in models[p.model]:
            if (sflags & 1 and values[i] != 1) or (sflags & 2 and values[i] != 2):
                continue
            seen = (sflags & flags & 0xC) != 0
            f = _hit_solid(planes, am, bm, r)
            best = np.where(seen & (f < best), f, best)
    return best < 1, best


def hull(solid):
    """The corners of a box or prism made above: (x, y, z) tuples."""
    _, planes = solid
    side = sorted((p for p in planes if p[2] == 0), key=lambda p: math.atan2(p[1], p[0]))
    top = -[p for p in planes if p[2] == 1][0][3]
    corners = []
    for i, p in enumerate(side):
        q = side[(i + 1) % len(side)]
        # The corner where side planes p and q meet.
        det = p[0] * q[1] - p[1] * q[0]
        x = (-p[3] * q[1] + q[3] * p[1]) / det
        y = (-q[3] * p[0] + p[3] * q[0]) / det
        corners += [(x, y, 0.0), (x, y, top)]
    return corners
