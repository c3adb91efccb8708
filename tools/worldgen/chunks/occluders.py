"""Occluder chunks (kind 21): polygons that hide what lies behind them.

An occluder is (value, [(x, y, z), ...]); the culling reads four corners.
"""
import os
import struct

import numpy as np

SIGNATURE = 0x46554342  # "BCUF"
VERSION = 1


def record(value, vertices):
    """5 + 12n bytes: vertex count, value, the vertices."""
    out = struct.pack('<BI', len(vertices), value)
    for v in vertices:
        out += struct.pack('<fff', *v)
    return out


def write(occluders, signature=SIGNATURE, version=VERSION, count=None, end=True):
    """The chunk: header, field tag 0 with the count and the records, tag 255."""
    out = bytearray(struct.pack('<IIBH', signature, version, 0, len(occluders) if count is None else count))
    for value, vertices in occluders:
        out += record(value, vertices)
    if end:
        out += b'\xff'
    return bytes(out)


def walls(seed, count, extent=30000.0):
    """Upright quads scattered over a square, some sharing their centres."""
    rng = np.random.default_rng(seed)
    out = []
    for i in range(count):
        cx, cy = rng.uniform(-extent, extent, 2)
        if i % 5 == 0:
            cx, cy = 1000.0, 2000.0
        half, height = rng.uniform(50, 800), rng.uniform(100, 1200)
        out.append((i, [(cx - half, cy, 0.0), (cx + half, cy, 0.0), (cx + half, cy, -height),
                        (cx - half, cy, -height)]))
    return out


def write_seeds(folder):
    """Fuzz seeds, good and bad."""
    os.makedirs(folder, exist_ok=True)
    good = walls(21, 40)
    odd = [(1, []), (2, good[0][1][:3]), (3, good[1][1] + [(0.0, 0.0, 0.0)]), (4, [(float('nan'), 0.0, 0.0)] * 4)]
    seeds = {
        'walls': write(good),
        'empty': write([]),
        'odd_corners': write(odd + good[:3]),
        'bad_signature': write(good[:2], signature=0x45425543),
        'bad_version': write(good[:2], version=2),
        'bad_count': write(good[:2], count=3),
        'bad_no_end': write(good[:2], end=False),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + '.occ'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    import sys
    write_seeds(sys.argv[1])
