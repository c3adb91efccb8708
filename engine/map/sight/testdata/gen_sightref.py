"""The line of sight's expected answers, from the generator's sight chunks
and numpy brute force over all placements (tools/worldgen/chunks/sight.py),
not from the C++: scenes of houses, trees, rocks and doors over the worldgen
maps' rectangles, 1,000 segments and swept spheres each, and malformed
chunks (also the fuzz target's seeds).

Run: python3 gen_sightref.py OUTDIR  (writes OUTDIR/<scene>.sight, .query,
OUTDIR/bad/<case>.sight, OUTDIR/seeds/ and the benchmark's bench.sight and
bench.txt)"""
import math
import os
import shutil
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tools'))
from worldgen import mapfile  # noqa: E402
from worldgen.chunks import params, sight  # noqa: E402

F = np.float32
MAX_RADIUS = 40.0

# house, tree, rock, door (closed with value 1, open leaf with value 2),
# bush (seen by queries of kind 0x4 only).
MODELS = [
    [sight.box(300, 200, 250), sight.box(320, 40, 320)],
    [sight.prism(30, 200, 8), sight.prism(150, 150, 8)],
    [sight.prism(80, 60, 6)],
    [sight.box(60, 10, 200, 0x1 | 0x8 | 0x4), sight.box(10, 60, 200, 0x2 | 0x8 | 0x4)],
    [sight.prism(50, 40, 6, 0x4)],
]

# The worldgen maps whose rectangles the scenes cover: (columns, rows, seed).
SCENES = {'outpost': (2, 2, 11), 'coast': (3, 2, 12), 'zones': (4, 4, 13)}


def scene(cx, cy, seed):
    rng = np.random.default_rng(seed)
    rect = params.centred_rect(cx, cy)
    count = 60 * cx * cy
    placements, values = [], []
    for i in range(count):
        model = int(rng.choice(5, p=[0.15, 0.35, 0.25, 0.1, 0.15]))
        x = float(rng.uniform(rect[0], rect[2]))
        y = float(rng.uniform(rect[1], rect[3]))
        z = float(rng.uniform(-20, 20))
        yaw = float(rng.uniform(0, 2 * math.pi))
        scale = float(rng.choice([1.0, 1.0, 0.5, 1.5]))
        key = 5000 + i if model == 3 else sight.NO_KEY
        placements.append(sight.Placement(model, x, y, z, yaw, scale, key))
        values.append(int(rng.choice([0, 1, 2])) if model == 3 else 0)
    n = 1000
    a = np.stack([rng.uniform(rect[0], rect[2], n), rng.uniform(rect[1], rect[3], n), rng.uniform(0, 300, n)], 1)
    # Some queries start at a placement's foot, inside its solids.
    for q in range(0, n, 10):
        p = placements[int(rng.integers(count))]
        a[q] = (p.x, p.y, p.z + 5)
    d = rng.normal(size=(n, 3))
    d[:, 2] *= 0.2
    d /= np.linalg.norm(d, axis=1)[:, None]
    b = a + d * rng.uniform(50, 3000, n)[:, None]
    r = np.where(rng.random(n) < 0.5, 0.0, rng.uniform(1, MAX_RADIUS, n))
    flags = rng.choice([0, 4, 8, 12, 0x1C], n).astype(np.uint32)
    a, b, r = a.astype(F), b.astype(F), r.astype(F)
    hit, frac = sight.answer(MODELS, placements, values, a, b, r, flags)
    chunk = sight.write(MODELS, placements, MAX_RADIUS)
    q = bytearray(struct.pack('<I', len(placements)))
    for p, v in zip(placements, values):
        q += struct.pack('<II', p.key, v)
    q += struct.pack('<I', n)
    for i in range(n):
        q += struct.pack('<7fIIf', *a[i], *b[i], r[i], flags[i], int(hit[i]), frac[i])
    return chunk, bytes(q)


def fields(nodes, placements, models, end=True, version=sight.VERSION):
    out = struct.pack('<II', sight.MAGIC, version) + mapfile.field(mapfile.BLOAT, 0, nodes) \
        + mapfile.field(mapfile.BLOAT, 1, placements) + mapfile.field(mapfile.BLOAT, 2, models)
    return out + (mapfile.field(mapfile.BLOAT, 255, b'') if end else b'')


def node(low, high, split, items):
    return struct.pack('<IIfI', low, high, split, len(items)) + struct.pack('<%dI' % len(items), *items)


IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0]


def placement(model=0, rows=IDENTITY, key=sight.NO_KEY):
    return struct.pack('<I12fI', model, *rows, key)


def one_box_model():
    return struct.pack('<II', 1, 8) + struct.pack('<II', 0xC, 1) + struct.pack('<4f', 1, 0, 0, -1)


def bad_cases():
    good_model = one_box_model()
    root = node(0, 0, 0.0, [0])
    return {
        'placements_55': fields(root, placement()[:55], good_model),
        'placements_57': fields(root, placement() + b'\0', good_model),
        'wrong_version': fields(root, placement(), good_model, version=3),
        'no_end': fields(root, placement(), good_model, end=False),
        'node_cut': fields(root[:12], placement(), good_model),
        'node_items_past_buffer': fields(node(0, 0, 0.0, [0])[:-4] + b'', placement(), good_model),
        'index_past_count': fields(node(0, 0, 0.0, [1]), placement(), good_model),
        'child_self': fields(node(20, 0, 0.0, [0]) + node(20, 0, 0.0, []), placement(), good_model),
        'child_back': fields(node(20, 0, 0.0, [0]) + node(0, 36, 0.0, []) + node(20, 0, 0.0, []), placement(),
                             good_model),
        'child_twice': fields(node(20, 20, 0.0, [0]) + node(0, 0, 0.0, []), placement(), good_model),
        'child_past_buffer': fields(node(400, 0, 0.0, [0]), placement(), good_model),
        'split_nan': fields(node(0, 0, float('nan'), [0]), placement(), good_model),
        'model_past_buffer': fields(root, placement(model=len(good_model)), good_model),
        'solids_past_buffer': fields(root, placement(), struct.pack('<II', 3, 8) + good_model[8:]),
        'solid_past_buffer': fields(root, placement(), struct.pack('<II', 1, 4000) + good_model[8:]),
        'planes_past_buffer': fields(root, placement(), good_model[:8] + struct.pack('<II', 0xC, 2)
                                     + good_model[16:]),
        'plane_nan': fields(root, placement(), good_model[:16] + struct.pack('<4f', 1, 0, float('nan'), -1)),
        'row_infinite': fields(root, placement(rows=[float('inf')] + IDENTITY[1:]), good_model),
    }


def bench(out):
    """20,000 placements (scale 1) over a 16 x 16-chunk map, the solids'
    corners for a reference engine and 2,000 queries: bench.sight and
    bench.txt."""
    rng = np.random.default_rng(21)
    rect = params.centred_rect(16, 16)
    placements = []
    for i in range(20000):
        model = int(rng.choice(5, p=[0.15, 0.35, 0.25, 0.1, 0.15]))
        placements.append(sight.Placement(model, float(rng.uniform(rect[0], rect[2])),
                                          float(rng.uniform(rect[1], rect[3])), float(rng.uniform(-20, 20)),
                                          float(rng.uniform(0, 2 * math.pi)), 1.0, 5000 + i if model == 3 else
                                          sight.NO_KEY))
    with open(os.path.join(out, 'bench.sight'), 'wb') as f:
        f.write(sight.write(MODELS, placements, MAX_RADIUS))
    lines = ['models %d' % len(MODELS)]
    for solids in MODELS:
        lines.append('solids %d' % len(solids))
        for solid in solids:
            c = sight.hull(solid)
            lines.append('%d %d ' % (solid[0], len(c)) + ' '.join('%r %r %r' % v for v in c))
    lines.append('placements %d' % len(placements))
    for p in placements:
        lines.append('%d %r %r %r %r' % (p.model, p.x, p.y, p.z, p.yaw))
    n = 2000
    lines.append('queries %d' % n)
    for _ in range(n):
        a = (rng.uniform(rect[0], rect[2]), rng.uniform(rect[1], rect[3]), rng.uniform(0, 300))
        d = rng.normal(size=3)
        d[2] *= 0.2
        d /= np.linalg.norm(d)
        b = np.array(a) + d * rng.uniform(50, 3000)
        r = 0.0 if rng.random() < 0.5 else rng.uniform(1, MAX_RADIUS)
        lines.append('%r %r %r %r %r %r %r' % (*(float(v) for v in a), *(float(v) for v in b), float(r)))
    with open(os.path.join(out, 'bench.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


def main(out):
    os.makedirs(os.path.join(out, 'bad'), exist_ok=True)
    os.makedirs(os.path.join(out, 'seeds'), exist_ok=True)
    for name, (cx, cy, seed) in SCENES.items():
        chunk, queries = scene(cx, cy, seed)
        with open(os.path.join(out, name + '.sight'), 'wb') as f:
            f.write(chunk)
        with open(os.path.join(out, name + '.query'), 'wb') as f:
            f.write(queries)
        shutil.copy(os.path.join(out, name + '.sight'), os.path.join(out, 'seeds', name + '.sight'))
    good = fields(node(0, 0, 0.0, [0]), placement(), one_box_model())
    with open(os.path.join(out, 'seeds', 'one_box.sight'), 'wb') as f:
        f.write(good)
    names = []
    for name, data in bad_cases().items():
        names.append(name)
        for d in ('bad', 'seeds'):
            with open(os.path.join(out, d, name + '.sight'), 'wb') as f:
                f.write(data)
    bench(out)
    with open(os.path.join(out, 'sightref.inc'), 'w') as f:
        f.write('// Written by gen_sightref.py.\n')
        f.write('static const char* const kSightScenes[] = {%s};\n' % ', '.join('"%s"' % s for s in SCENES))
        f.write('static const char* const kSightBad[] = {%s};\n' % ', '.join('"%s"' % s for s in names))


if __name__ == '__main__':
    main(sys.argv[1])
