"""Shore chunks: surf chains on the water line, and numpy's surf strips.

A chain is a dict: points [(x, y)], loop, depth, opacity, frequency,
texture (an index into the chunk's name list).
"""
import struct

import numpy as np

SIGNATURE = 0x53484F52
VERSION = 3
CELL = 3072.0
CLEAR = 0x00FFFFFF
f32 = np.float32


def chain_record(c, count=None):
    pts = c['points']
    out = struct.pack('<Ifff I', 1 if c.get('loop') else 0, c.get('depth', 0.0), c.get('opacity', 1.0),
                      c.get('frequency', 0.5), len(pts) if count is None else count)
    for x, y in pts:
        out += struct.pack('<ff', x, y)
    return out + struct.pack('<I', c.get('texture', 0))


def write(chains, signature=SIGNATURE, version=VERSION, count=None, end=True):
    """The chunk: header, chain records, the bloated end field (tag 255)."""
    out = bytearray(struct.pack('<III', signature, version, len(chains) if count is None else count))
    for c in chains:
        out += chain_record(c)
    if end:
        out += struct.pack('<BI', 255, 0)
    return bytes(out)


def write_names(names):
    """A dependency list as the map holds it in memory: UTF-16 names, each
    zero-terminated, ended by an empty one."""
    return ''.join(n + '\0' for n in names).encode('utf-16-le') + b'\0\0'


def offset_direction(pts, loop, k):
    """The unit sideways direction at point k (zero where points coincide)."""
    n = len(pts)
    if loop:
        k %= n
    w = 1 if loop and n < 8 else 2
    s = np.zeros(2, dtype=f32)
    for c in range(k - w, k + w):
        if loop:
            c0, c1 = c % n, (c + 1) % n
        else:
            if c < 0 or c + 1 >= n:
                continue
            c0, c1 = c, c + 1
        d = pts[c1] - pts[c0]
        s += np.array([-d[1], d[0]], dtype=f32)
    length = np.float32(np.hypot(s[0], s[1]))
    return s / length if length > 0 else np.zeros(2, dtype=f32)


def strip(rect, points, depth, loop, tw, th, opacity):
    """Vertices (N x 6: x, y, z, colour, u, v as float64 holding float32
    values, the colour exact) and indices (six a quad) of one chain inside
    one chunk, or None when no segment starts inside."""
    pts = np.asarray(points, dtype=f32).reshape(-1, 2)
    n = len(pts)
    x0, y0, x1, y1 = rect
    a = f32(depth) - f32(1)
    k = f32(th) * f32(96) / f32(112)
    inner = (int(np.floor(f32(opacity) * f32(255))) << 24) | 0xFFFFFF
    segs = n if loop else n - 1
    inside = lambda p: x0 <= p[0] < x1 and y0 <= p[1] < y1  # noqa: E731
    verts, idx = [], []
    u = f32(0)

    def edge(p, d, colour):
        verts.append([p[0] + k * d[0], p[1] + k * d[1], a / f32(2), CLEAR, u, 1.0])
        verts.append([p[0], p[1], a, colour, u, 0.0])

    for i in range(segs):
        p = pts[i]
        if not inside(p):
            continue
        qi = (i + 1) % n if loop else i + 1
        q = pts[qi]
        b = len(verts)
        edge(p, offset_direction(pts, loop, i), CLEAR if not loop and i == 0 else inner)
        d = q - p
        u = f32(u + f32(np.hypot(d[0], d[1])) * f32(112) / f32(96) / f32(tw))
        idx += [b, b + 3, b + 1, b, b + 2, b + 3]
        last = i == segs - 1
        if last or not inside(q):
            edge(q, offset_direction(pts, loop, qi if loop else i + 1), CLEAR if not loop and last else inner)
    if not verts:
        return None
    v = np.array(verts, dtype=np.float64)
    for qd in range(0, len(idx), 6):
        ia, ib, ic = idx[qd + 3], idx[qd + 4], idx[qd + 5]
        A, B, C = v[ia, :2], v[ib, :2], v[ic, :2]
        z = (C[0] - B[0]) * (A[1] - B[1]) - (C[1] - B[1]) * (A[0] - B[0])
        if not z < 0:
            v[[ia, ib]] = v[[ib, ia]]
    return v, np.array(idx, dtype=np.int64)


def wave(c):
    """A wave's v offset and alpha factor at phase c."""
    c = f32(c)
    if c < 0.5:
        alpha = 0.4 * (2 * c) ** 8 + 0.5
        s = np.sin(c * np.pi)
    else:
        g = (c - 0.5) * np.pi
        alpha = 0.9 * np.cos(g)
        s = np.cos(g / 2)
    return 1.0625 * s - 1, alpha


SURF_NAMES = ['Shore\\Surf.tga', 'Shore\\Foam.tga']


def coast_chains(x0=0.0, y0=0.0):
    """The coast world's chains, from the map's lowest corner: a loop round
    an island, an open beach that runs across three chunks, and a still
    chain (frequency 0)."""
    ang = np.linspace(0, 2 * np.pi, 24, endpoint=False)
    island = [(float(x0 + 1500 + 900 * np.cos(t)), float(y0 + 1500 + 700 * np.sin(t))) for t in ang]
    beach = [(float(x0 + x), float(y0 + 4000 + 300 * np.sin(x / 700.0))) for x in np.linspace(200, 8900, 40)]
    still = [(x0 + 6400.0, y0 + 1000.0), (x0 + 6900.0, y0 + 1200.0), (x0 + 7400.0, y0 + 1100.0)]
    # The strips follow the water level, their water line (depth - 1) below
    # it: a depth of 1 or less keeps the surf on the water, where the water,
    # drawn first, does not cover it.
    return [
        {'points': island, 'loop': True, 'depth': 0.0, 'opacity': 0.8, 'frequency': 0.25, 'texture': 0},
        {'points': beach, 'loop': False, 'depth': -1.0, 'opacity': 1.0, 'frequency': 0.5, 'texture': 1},
        {'points': still, 'loop': False, 'depth': 0.0, 'opacity': 0.5, 'frequency': 0.0, 'texture': 0},
    ]
