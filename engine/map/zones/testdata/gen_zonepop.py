"""Expected values of ground-cover population's reproducible pieces, from
the rules alone: the cell seed, the 16 x 16 pattern noise (bilinear, each
step rounded to a float32), the pattern values with the random sequence
(and the draw that follows, to show how many were taken), the quantised
scale and the orientations (vectors normalised with the table reciprocal
square root of tools/worldgen/fastmath.py).

Run: /usr/bin/python3 gen_zonepop.py OUTDIR (writes OUTDIR/zonepop.inc)."""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tools', 'worldgen'))
import fastmath  # noqa: E402

F = np.float32

NOISE = [
    "0.0607 0.5044 0.0287 0.6449 0.9366 0.6452 0.6232 0.2550 0.4150 0.0197 0.2829 0.0151 0.8296 0.4967 0.9001 0.3855",
    "0.8260 0.8870 0.5059 0.0007 0.9588 0.4669 0.3176 0.8010 0.1507 0.7345 0.3134 0.9681 0.4908 0.9051 0.4209 0.2831",
    "0.8239 0.2238 0.6723 0.5786 0.1021 0.4450 0.9774 0.4402 0.0601 0.0001 0.8146 0.7065 0.2339 0.0603 0.6804 0.0047",
    "0.0504 0.7173 0.3066 0.2297 0.9792 0.3121 0.9130 0.7358 0.7350 0.0031 0.4273 0.8366 0.6424 0.9750 0.7517 0.9394",
    "0.4879 0.6982 0.5572 0.3746 0.9147 0.0665 0.0618 0.2859 0.6194 0.7753 0.0128 0.7540 0.8851 0.6702 0.0463 0.1983",
    "0.2238 0.2691 0.7770 0.0006 0.2358 0.3878 0.5813 0.1606 0.3750 0.1143 0.8891 0.9503 0.8275 0.7313 0.2632 0.0203",
    "0.4767 0.0162 0.1824 0.6397 0.6144 0.7920 0.5244 0.1978 0.2423 0.7357 0.9890 0.3080 0.8184 0.1633 0.6970 0.7214",
    "0.1232 0.6777 0.9814 0.0371 0.8081 0.5370 0.9423 0.4055 0.8440 0.8534 0.0535 0.1396 0.3668 0.9520 0.1516 0.5431",
    "0.7414 0.1613 0.3261 0.4239 0.9205 0.6285 0.9007 0.6115 0.3350 0.7022 0.8385 0.0352 0.6659 0.4445 0.8046 0.5055",
    "0.7220 0.8373 0.2951 0.1888 0.4123 0.0536 0.5965 0.0102 0.1659 0.7909 0.9141 0.7990 0.5490 0.5227 0.2337 0.6504",
    "0.0066 0.7916 0.1294 0.9731 0.0575 0.0015 0.3080 0.3616 0.6376 0.6362 0.6364 0.5782 0.9566 0.6150 0.7316 0.5220",
    "0.7208 0.3106 0.4354 0.5064 0.9113 0.8995 0.0416 0.9726 0.2059 0.1462 0.1052 0.7022 0.7686 0.7614 0.0000 0.3824",
    "0.9721 0.0099 0.3964 0.0032 0.4603 0.7563 0.7832 0.3205 0.6875 0.6340 0.7505 0.4118 0.4060 0.5276 0.5136 0.0039",
    "0.9432 0.4697 0.0839 0.5478 0.7322 0.0602 0.1588 0.0335 0.7617 0.7378 0.5673 0.5659 0.6901 0.4698 0.0307 0.0386",
    "0.8381 0.8615 0.2984 0.3056 0.7223 0.0037 0.4518 0.3850 0.4412 0.8482 0.4455 0.3593 0.8469 0.3103 0.1348 0.7006",
    "0.0170 0.7615 0.9713 0.8771 0.5563 0.0118 0.5173 0.7998 0.2819 0.9838 0.5867 0.9075 0.8004 0.0873 0.6122 0.2420",
]
T = [[F(float(v)) for v in row.split()] for row in NOISE]


class Seq:
    """The stand-alone random sequence."""

    def __init__(self, seed):
        self.s = 123459876 if seed == 0 else seed & 0xFFFFFFFF

    def draw(self):
        s = self.s
        s = (s * 48271 - (s // 44488) * 0x7FFFFFFF) & 0xFFFFFFFF
        if s > 0x7FFFFFFF:
            s = (s + 0x80000000) & 0xFFFFFFFF
        if s == 0:
            s = 123459876
        self.s = s
        return F(s * 2.0 ** -31)


def cell_seed(level, cx, cy, zseed):
    v = ((cx << 4) ^ cy) & 0xFFFFFFFF
    v = ((v << 8) ^ level) & 0xFFFFFFFF
    return ((v << 12) ^ zseed) & 0xFFFFFFFF


def lerp(a, b, t):
    return F(float(a) + float(t) * (float(b) - float(a)))


def noise(px, py, f):
    fx, fy = F(F(px) * F(f)), F(F(py) * F(f))
    ix, iy = math.floor(fx), math.floor(fy)
    tx, ty = F(fx - F(ix)), F(fy - F(iy))

    def t(x, y):
        return T[y & 15][x & 15]
    top = lerp(t(ix, iy), t(ix + 1, iy), tx)
    bottom = lerp(t(ix, iy + 1), t(ix + 1, iy + 1), tx)
    return lerp(top, bottom, ty)


def pattern_value(pattern, px, py, seq):
    if pattern == 0:
        return seq.draw()
    if pattern == 1:
        return F(noise(px, py, 0.5) + noise(px, py, 0.125))
    if pattern == 2:
        return F(F(2) * noise(px, py, 0.5))
    if pattern == 3:
        return F(F(2.5) * noise(px, py, 0.5))
    return F(1)


def scale(v, r, down):
    v, r = F(v), F(r)
    factor = v * (r - F(1)) if down else v * (F(2) * r - F(1))
    return F(F(np.rint(F(F(1) + factor) * F(250))) * F(0.004))


def normalise(v):
    v = [F(c) for c in v]
    l2 = F(float(v[0]) ** 2 + float(v[1]) ** 2 + float(v[2]) ** 2)
    if not l2 > 0:
        return v
    r = F(fastmath.recip_sqrt(np.array([l2], dtype=np.float32))[0])
    return [F(c * r) for c in v]


def cross(a, b):
    a = [float(c) for c in a]
    b = [float(c) for c in b]
    return [F(a[1] * b[2] - a[2] * b[1]), F(a[2] * b[0] - a[0] * b[2]), F(a[0] * b[1] - a[1] * b[0])]


def orient(flags, n, a):
    a = F(a)
    c, s = F(math.cos(float(a))), F(math.sin(float(a)))
    default = ([F(0), F(1), F(0)] if a == 0 else [c, s, F(0)], [F(0), F(0), F(-1)])
    if not flags & (0x4 | 0x8 | 0x20):
        return default
    n = [F(v) for v in n]
    if flags & 0x8:
        if n[0] == 0 and n[1] == 0:
            return default
        return normalise([n[0], n[1], 0]), [F(0), F(0), F(-1)]
    if flags & 0x4:
        u = n
    else:
        k = F(0.35)
        u = normalise([k * n[0], k * n[1], F(float(k * n[2]) - 0.6499999761581421)])
    w = normalise(cross(u, [c, s, F(0)]))
    if all(v == 0 for v in w):
        return default
    d = normalise(cross(w, u))
    return [d[1], w[1], u[1]], [d[2], w[2], u[2]]


def fl(v):
    return repr(float(v)) + 'f' if math.isfinite(float(v)) else 'NAN'


def main(out):
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(81)
    lines = ['// Written by gen_zonepop.py.']
    seeds = [(0, 0, 0, 0), (4, 1, 2, 255), (0, -1, -1, 17), (2, -300, 7000, 3), (1, 0x7FFFFFF, -0x8000000, 128)]
    lines.append('struct SeedCase { uint32_t level; int32_t cx, cy; uint32_t seed, value; };')
    lines.append('const SeedCase kSeedCases[] = {')
    for l, cx, cy, z in seeds:
        lines.append('  {%du, %d, %d, %du, %du},' % (l, cx, cy, z, cell_seed(l, cx, cy, z)))
    lines.append('};')
    pts = [(0, 0), (1, 1), (-1, -1), (-37, 12), (1000, -3), (255, 256)] + \
        [(int(x), int(y)) for x, y in rng.integers(-5000, 5000, size=(40, 2))]
    lines.append('struct NoiseCase { int32_t px, py; float f, n; };')
    lines.append('const NoiseCase kNoiseCases[] = {')
    for px, py in pts:
        for f in (0.5, 0.125):
            lines.append('  {%d, %d, %s, %s},' % (px, py, fl(f), fl(noise(px, py, f))))
    lines.append('};')
    lines.append('struct PatternCase { uint32_t pattern; int32_t px, py; uint32_t seed; float v, next; };')
    lines.append('const PatternCase kPatternCases[] = {')
    for i, (px, py) in enumerate(pts[:12]):
        for p in range(5):
            seed = cell_seed(i % 5, px, py, i * 19)
            seq = Seq(seed)
            v = pattern_value(p, px, py, seq)
            lines.append('  {%du, %d, %d, %du, %s, %s},' % (p, px, py, seed, fl(v), fl(seq.draw())))
    lines.append('};')
    lines.append('struct ScaleCase { float v, r; bool down; float scale; };')
    lines.append('const ScaleCase kScaleCases[] = {')
    for v in (0.0, 0.1, 0.25, 0.5):
        for r in (F(2.0 ** -31), F(0.25), F(0.5), F(0.999), F(0.3333)):
            for down in (False, True):
                lines.append('  {%s, %s, %s, %s},' % (fl(v), fl(r), 'true' if down else 'false', fl(scale(v, r, down))))
    lines.append('};')
    lines.append('struct OrientCase { uint32_t flags; float n[3], a, forward[3], up[3]; };')
    lines.append('const OrientCase kOrientCases[] = {')
    normals = [(0, 0, -1), (0, 0, 0), (0.6, 0, -0.8), (0, 0, 1)] + \
        [tuple(v / -np.linalg.norm(v) * (1 if v[2] < 0 else -1)) for v in rng.normal(size=(6, 3))]
    for flags in (0, 0x4, 0x8, 0x20, 0x8 | 0x4, 0x4 | 0x20, 0x10):
        for n in normals:
            for a in (0.0, float(F(F(0.3) * F(6.2831854820251465))), float(F(F(0.77) * F(6.2831854820251465)))):
                fw, up = orient(flags, n, a)
                lines.append('  {0x%x, {%s}, %s, {%s}, {%s}},' % (
                    flags, ', '.join(fl(F(c)) for c in n), fl(F(a)), ', '.join(fl(c) for c in fw),
                    ', '.join(fl(c) for c in up)))
    lines.append('};')
    with open(os.path.join(out, 'zonepop.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
