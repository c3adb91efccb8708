"""Impostors: a tree whose skeleton allows impostors (two geosets, 300 units
high, impostor distance 2,000) and a broad bush (64 x 64 cells), and the
values the impostor rules give, worked out here: facing classes of
horizontal vectors (octants by the signs and |x| against |y|), the two tilt
rotations of up and forward vectors, cell sizes and camera positions per
angle, and the fade of a model crossing its distance frame by frame
(linear over 150,000 ticks, clamped, frozen by render flag 0x2). Writes
OUTDIR/tree.mdl, OUTDIR/bush.mdl and OUTDIR/mdlimpostor.inc.

Run: /usr/bin/python3 gen_mdlimpostor.py OUTDIR (from tools/ on the path)."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'tools'))
from worldgen.models import expanded  # noqa: E402

f32 = np.float32
PICTURE_SEQUENCE = 0x8985FC36
TREE = {'radius': 60.0, 'top': 300.0, 'bottom': 0.0, 'distance': 2000.0}
BUSH = {'radius': 100.0, 'top': 150.0, 'bottom': 0.0, 'distance': 1500.0}
FADE = 150000


def facing(x, y):
    if abs(x) <= abs(y):
        if y > 0:
            return 2 if x >= 0 else 1
        return 5 if x >= 0 else 6
    if y > 0:
        return 3 if x >= 0 else 0
    return 4 if x >= 0 else 7


def tilt(u, f):
    u = np.asarray(u, np.float64)
    f = np.asarray(f, np.float64)
    e = f[1] * u[0] - u[1] * f[0]
    g = u[0] * f[0] + f[1] * u[1]
    E, G = e * abs(e), g * abs(g)
    if u[2] > 0:
        a = np.array([0, -1, 0, E]) / np.sqrt(1 + E * E)
        b = np.array([0, -1, 0, G]) / np.sqrt(1 + G * G)
    else:
        a = np.array([0, E, 0, -1]) / np.sqrt(1 + E * E)
        b = np.array([0, G, 0, -1]) / np.sqrt(1 + G * G)
    return a, b


def cell(r, top, bottom):
    h = abs(top - bottom)
    if r <= 45 and h <= 90:
        return 32, 32
    if r > 2 * h:
        return 64, 32
    if h > 4 * r:
        return 32, 64
    return 64, 64


def cameras(centre, d):
    out = []
    for i in range(8):
        a = np.radians(-22.5 - 45 * i)
        v = np.array([np.cos(a), np.sin(a)]) * np.cos(np.radians(15))
        out.append((centre[0] + d * v[0], centre[1] + d * v[1], centre[2] - 76 - 129.4))
    return out


def fade_script():
    """Frames: (clock step, beyond the distance, render flags) -> fade.
    Created beyond: 150,000 at once; inside moves it down by the elapsed
    ticks, clamped; flag 0x2 freezes it."""
    steps = [(0, True, 0), (30000, True, 0), (30000, False, 0), (45000, False, 0), (30000, True, 0),
             (30000, True, 0x2), (30000, True, 0x2), (30000, True, 0), (200000, True, 0), (75000, False, 0),
             (75000, False, 0), (75000, False, 0), (10000, True, 0)]
    fade, last, clock, out = -1, 0, 1000, []
    for step, beyond, flags in steps:
        clock += step
        if fade == -1:
            last, fade = clock, FADE if beyond else 0
        if not flags & 0x2:
            fade = min(FADE, max(0, fade + (clock - last if beyond else -(clock - last))))
            last = clock
        out.append((step, beyond, flags, fade))
    return out


def scaled_box(sx, sz, dz):
    """The generator's box (x, y +-10, z -20..0) scaled: x and y by sx, z
    by sz, then moved by dz."""
    g = expanded.box_geoset(0)
    g['vertices'] = [[v[0] * sx, v[1] * sx, v[2] * sz + dz, *v[3:]] for v in expanded.BOX_VERTICES]
    return g


def model(desc, geosets):
    # The tree: a trunk 30 wide up to 200 and a crown 110 wide from 150 to
    # 300 (z grows downward); the bush: two small boxes.
    parts = ([scaled_box(1.5, 10, 0), scaled_box(5.5, 7.5, -150)] if desc is TREE
             else [expanded.box_geoset(0) for _ in range(geosets)])
    # The tree's material loads its texture (opaque, as a tree is); the
    # generator's plain material adds its colour to the frame (operation 1),
    # which no picture laid over the frame by its alpha can show.
    material = expanded.plain_material()
    if desc is TREE:
        material['slots'] = [dict(material['slots'][0], op=0)]
    geom = expanded.geometry({'plain': [material], 'geosets': parts})
    skel = expanded.skeleton({'header_flags': 2, 'impostor_distance': desc['distance'],
                              'cylinders': [(0, desc['radius'], desc['top'], desc['bottom'])],
                              'sequences': [{'bank': 0, 'id': PICTURE_SEQUENCE, 'start': 0, 'end': 100000,
                                             'first_key': 0, 'end_key': 0}]})
    return expanded.model_file(geom, skel, ['tree.dds'])


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'tree.mdl'), 'wb') as fp:
        fp.write(model(TREE, 2))
    with open(os.path.join(out_dir, 'bush.mdl'), 'wb') as fp:
        fp.write(model(BUSH, 2))
    rng = np.random.default_rng(68)
    vecs = [(1, 1), (-1, 1), (1, -1), (-1, -1), (0, 1), (0, -1), (1, 0), (-1, 0), (0, 0)]
    vecs += [tuple(float(f32(v)) for v in rng.normal(size=2)) for _ in range(24)]
    lines = ['// Written by gen_mdlimpostor.py.',
             'struct FacingCase { float x, y; uint32_t cls; };',
             'static const FacingCase kFacingCases[] = {%s};' % ', '.join(
                 '{%rf, %rf, %d}' % (float(x), float(y), facing(x, y)) for x, y in vecs)]
    tilts = []
    ups = [(0.0, 0.0, -1.0), (0.0, 0.0, 1.0), (0.6, 0.0, -0.8), (0.0, 0.6, 0.8), (0.28, -0.96, 0.0)]
    for u in ups:
        for _ in range(3):
            a = rng.uniform(0, 2 * np.pi)
            f = (float(f32(np.cos(a))), float(f32(np.sin(a))), 0.0)
            q0, q1 = tilt(u, f)
            tilts.append('{{%rf, %rf, %rf}, {%rf, %rf, %rf}, {{%s}, {%s}}}' % (
                *u, *f, ', '.join('%.8ff' % v for v in q0), ', '.join('%.8ff' % v for v in q1)))
    lines += ['struct TiltCase { float up[3], forward[3]; float q[2][4]; };',
              'static const TiltCase kTiltCases[] = {%s};' % ',\n  '.join(tilts)]
    for name, d in (('Tree', TREE), ('Bush', BUSH)):
        w, h = cell(d['radius'], d['top'], d['bottom'])
        cams = cameras((0.0, 0.0, 0.0), d['distance'])
        lines += ['static const float k%sDistance = %rf;' % (name, d['distance']),
                  'static const uint32_t k%sCell[2] = {%d, %d};' % (name, w, h),
                  'static const float k%sCameras[8][3] = {%s};' % (name, ', '.join(
                      '{%.4ff, %.4ff, %.4ff}' % c for c in cams))]
    script = fade_script()
    lines += ['struct FadeStep { int32_t step; bool beyond; uint32_t flags; int32_t fade; };',
              'static const FadeStep kFadeSteps[] = {%s};' % ', '.join(
                  '{%d, %s, %d, %d}' % (s, 'true' if b else 'false', f, v) for s, b, f, v in script)]
    with open(os.path.join(out_dir, 'mdlimpostor.inc'), 'w') as fp:
        fp.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
