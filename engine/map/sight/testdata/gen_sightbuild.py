"""The line-of-sight build's expected answers: scenes of placements given as
the build takes them (model, position, forward, up, scale, key), with
numpy's brute force over all placements (tools/worldgen/chunks/sight.py),
not from the C++. A placement's world-to-model rows are numpy's inverse of
its model-to-world rows; those rows are the models' placement rows (side,
forward and up as columns, with x and z mirrored, times the scale).

Run: python3 gen_sightbuild.py OUTDIR  (writes OUTDIR/<scene>.build and
OUTDIR/<scene>.query, and sightbuild.inc)"""
import math
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'tools'))
sys.path.insert(0, HERE)
from worldgen.chunks import params, sight  # noqa: E402
import gen_sightref  # noqa: E402

F = np.float32
MODELS = gen_sightref.MODELS
MAX_RADIUS = gen_sightref.MAX_RADIUS
SCENES = {'outpost': (2, 2, 31), 'coast': (3, 2, 32), 'zones': (4, 4, 33)}


def model_rows(pos, fwd, up, scale):
    """Model to world, in single precision as the client computes it."""
    f, u = np.array(fwd, F), np.array(up, F)
    c = np.array([f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]], F)
    m = np.array([[-c[0], c[1], -c[2]], [-f[0], f[1], -f[2]], [-u[0], u[1], -u[2]]], F)
    if scale != 1.0:
        m = (m * F(scale)).astype(F)
    return np.hstack([m, np.array(pos, F)[:, None]])


class Placed:
    def __init__(self, model, pos, fwd, up, scale, key):
        self.model, self.pos, self.fwd, self.up, self.scale, self.key = model, pos, fwd, up, scale, key
        m = model_rows(pos, fwd, up, scale).astype(np.float64)
        full = np.vstack([m, [0, 0, 0, 1]])
        self._rows = np.linalg.inv(full)[:3].astype(F)

    def rows(self):
        return self._rows


def orientation(rng, kind):
    if kind == 0:  # upright, turned about the vertical
        a = rng.uniform(0, 2 * math.pi)
        return (math.cos(a), math.sin(a), 0.0), (0.0, 0.0, -1.0)
    # tilted: any orthonormal pair
    f = rng.normal(size=3)
    f /= np.linalg.norm(f)
    u = rng.normal(size=3)
    u -= f * (u @ f)
    u /= np.linalg.norm(u)
    return tuple(float(v) for v in f), tuple(float(v) for v in u)


def scene(cx, cy, seed):
    rng = np.random.default_rng(seed)
    rect = params.centred_rect(cx, cy)
    count = 60 * cx * cy
    placements, values = [], []
    for i in range(count):
        model = int(rng.choice(5, p=[0.15, 0.35, 0.25, 0.1, 0.15]))
        pos = (float(rng.uniform(rect[0], rect[2])), float(rng.uniform(rect[1], rect[3])),
               float(rng.uniform(-20, 20)))
        fwd, up = orientation(rng, int(rng.random() < 0.2))
        # Mirrored placements (negative scale) are inverted like the others.
        scale = float(rng.choice([1.0, 1.0, 0.5, 1.5, -1.0]))
        key = 5000 + i if model == 3 else sight.NO_KEY
        placements.append(Placed(model, pos, fwd, up, scale, key))
        values.append(int(rng.choice([0, 1, 2])) if model == 3 else 0)
    n = 1000
    a = np.stack([rng.uniform(rect[0], rect[2], n), rng.uniform(rect[1], rect[3], n), rng.uniform(-300, 300, n)], 1)
    for q in range(0, n, 10):
        p = placements[int(rng.integers(count))]
        a[q] = (p.pos[0], p.pos[1], p.pos[2])
    d = rng.normal(size=(n, 3))
    d[:, 2] *= 0.2
    d /= np.linalg.norm(d, axis=1)[:, None]
    b = a + d * rng.uniform(50, 3000, n)[:, None]
    r = np.where(rng.random(n) < 0.5, 0.0, rng.uniform(1, MAX_RADIUS, n))
    flags = rng.choice([0, 4, 8, 12, 0x1C], n).astype(np.uint32)
    a, b, r = a.astype(F), b.astype(F), r.astype(F)
    hit, frac = sight.answer(MODELS, placements, values, a, b, r, flags)

    build = bytearray(struct.pack('<4f', *rect))
    build += struct.pack('<I', len(MODELS))
    for solids in MODELS:
        build += struct.pack('<I', len(solids))
        for flags_, planes in solids:
            build += struct.pack('<II', flags_, len(planes))
            for p in planes:
                build += struct.pack('<4f', *p)
    build += struct.pack('<I', len(placements))
    for p in placements:
        build += struct.pack('<I10fI', p.model, *p.pos, *p.fwd, *p.up, p.scale, p.key)
    q = bytearray(struct.pack('<I', len(placements)))
    for p, v in zip(placements, values):
        q += struct.pack('<II', p.key, v)
    q += struct.pack('<I', n)
    for i in range(n):
        q += struct.pack('<7fIIf', *a[i], *b[i], r[i], flags[i], int(hit[i]), frac[i])
    return bytes(build), bytes(q)


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, (cx, cy, seed) in SCENES.items():
        build, queries = scene(cx, cy, seed)
        with open(os.path.join(out, name + '.build'), 'wb') as f:
            f.write(build)
        with open(os.path.join(out, name + '.query'), 'wb') as f:
            f.write(queries)
    with open(os.path.join(out, 'sightbuild.inc'), 'w') as f:
        f.write('// Written by gen_sightbuild.py.\n')
        f.write('static const char* const kSightBuildScenes[] = {%s};\n' % ', '.join('"%s"' % s for s in SCENES))


if __name__ == '__main__':
    main(sys.argv[1])
