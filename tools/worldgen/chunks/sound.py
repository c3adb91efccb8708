"""Map sound chunks (kind 18): ambient and music sources around points.

A source is (ambient index, music index, x, y, inner, outer, middle) with
file indexes into the chunk's dependency list (0xFFFF: no file); the
default pair plays where no source reaches. Read with one-byte field tags:
0 the default pair, 1 the sources, 255 the end.
"""
import os
import struct

import numpy as np

SIGNATURE = 0x6D736E64  # "dnsm"
VERSION = 2
NO_FILE = 0xFFFF
# The dependency list the seeds name, in order.
NAMES = ['wind.wav', 'surf.wav', 'birds.wav', 'crickets.wav', 'village.mp3', 'battle.mp3', 'ambient.wav',
         'theme.mp3']


def record(ambient, music, x, y, inner, outer, middle):
    """24 bytes."""
    return struct.pack('<HHiiIII', ambient, music, x, y, inner, outer, middle)


def write(sources, default=(6, 7), signature=SIGNATURE, version=VERSION, count=None, end=True):
    out = bytearray(struct.pack('<II', signature, version))
    out += struct.pack('<BHH', 0, *default)
    out += struct.pack('<BH', 1, len(sources) if count is None else count)
    for s in sources:
        out += record(*s)
    if end:
        out += b'\xff'
    return bytes(out)


def scatter(seed, count, extent=20000):
    """Sources over a square: radii ordered inner <= middle <= outer, files
    from the list or none."""
    rng = np.random.default_rng(seed)
    out = []
    for _ in range(count):
        x, y = (int(v) for v in rng.integers(-extent, extent, 2))
        inner = int(rng.integers(100, 2000))
        middle = inner + int(rng.integers(0, 2000))
        outer = middle + int(rng.integers(0, 2000))
        ambient = int(rng.integers(0, 4)) if rng.random() < 0.8 else NO_FILE
        music = int(rng.integers(4, 6)) if rng.random() < 0.5 else NO_FILE
        out.append((ambient, music, x, y, inner, outer, middle))
    return out


def write_seeds(folder):
    """Fuzz seeds, good and bad."""
    os.makedirs(folder, exist_ok=True)
    good = scatter(18, 30)
    odd = [(0, NO_FILE, 0, 0, 0, 100, 50), (1, NO_FILE, 0, 0, 100, 50, 80), (2, 4, 5, 5, 300, 300, 300)]
    seeds = {
        'sources': write(good),
        'empty': write([], default=(NO_FILE, NO_FILE)),
        'odd_radii': write(odd + good[:3]),
        'bad_signature': write(good[:2], signature=0x646E736D),
        'bad_version': write(good[:2], version=1),
        'bad_index': write([(len(NAMES), NO_FILE, 0, 0, 10, 30, 20)]),
        'bad_count': write(good[:2], count=3),
        'bad_no_end': write(good[:2], end=False),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + '.snd'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    import sys
    write_seeds(sys.argv[1])
