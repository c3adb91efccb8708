#!/usr/bin/python3
"""Expected values for the cloth test: a 10 x 10 cloth hung by its first row
from two bones of a moving model, pulled down, held by distance constraints
and pushed by a sphere, a cylinder and a plane, stepped twelve times, then once more by
a frame of 0.01 s and drawn between its last two steps. The step is written here again from its
description (Verlet, the square-root-free constraint and shape estimates, the
push against the model's movement, normals, interpolation) in float32 numpy,
with the table reciprocal, reciprocal square root and square root rebuilt
from their definitions. Writes gr_cloth.inc beside this script:

    /usr/bin/python3 engine/gr/testdata/gen_cloth.py   (Debian python3-numpy)
"""
import math
import os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
F = np.float32
rng = np.random.RandomState(250)
N = 10
STEP = F(1.0 / 30.0)
STEP_SQ = F(0.0011111113)
EPS = F(1e-8)
STEPS = 12
ITERATIONS = 3
FORCE = np.array([0, 0, -60], F)
DIVISOR = F(2)
LOCKED = N


def bits(x):
    return int(np.array(x, F).view(np.uint32))


def from_bits(b):
    return F(np.array(b & 0xFFFFFFFF, np.uint32).view(F))


RECIP = [int((2.0 / (1.0 + (i + 0.5) / 256.0) - 1.0) * 8388608.0 + 0.5) for i in range(256)]
RSQRT, SQRT = [], []
for i in range(256):
    m = i % 128
    x = 2.0 * (1.0 + (m + 1) / 128.0) if i < 128 else 1.0 + (m + 1) / 128.0
    RSQRT.append(bits(F(1.0 / math.sqrt(x))) - ((125 if i < 128 else 126) << 23))
    SQRT.append(bits(F(math.sqrt(x))) - ((127 if i < 128 else 126) << 23))


def recip(x):
    b = bits(x)
    return from_bits(RECIP[(b >> 15) & 0xFF] - (b & 0xFF800000) + 0x7E800001)


def rsqrt(x):
    b = bits(x)
    return from_bits(RSQRT[(b >> 16) & 0xFF] - ((b >> 24) << 23) + 0x5E800000)


def fsqrt(x):
    b = bits(x)
    return from_bits(SQRT[(b >> 16) & 0xFF] + (((b >> 24) + 63) << 23))


def translation(t):
    m = np.zeros((3, 4), F)
    m[:, :3] = np.eye(3, dtype=F)
    m[:, 3] = t
    return m


def apply(m, p):
    return (m[:, :3] @ p + m[:, 3]).astype(F)


# The mesh: vertex (i, j) at (i, j, 0), row 0 locked.
rest = np.array([[i, j, 0] for j in range(N) for i in range(N)], F)
uv = np.array([[i / (N - 1), j / (N - 1)] for j in range(N) for i in range(N)], F)
tris = []
for j in range(N - 1):
    for i in range(N - 1):
        a = j * N + i
        tris += [a, a + 1, a + N + 1, a, a + N + 1, a + N]
groups = [0] * 5 + [1] * 5
pairs, lengths = [], []
for j in range(N):
    for i in range(N):
        a = j * N + i
        if i + 1 < N:
            pairs.append((a + 1, a)), lengths.append(1.0)
        if j + 1 < N:
            pairs.append((a, a + N)), lengths.append(1.0)
        if i + 1 < N and j + 1 < N:
            pairs.append((a, a + N + 1)), lengths.append(math.sqrt(2))
            pairs.append((a + N, a + 1)), lengths.append(math.sqrt(2))
pairs.append((3, 40)), lengths.append(0.0)  # no length: skipped
order = rng.permutation(len(pairs))
pairs = [pairs[k] for k in order]
lengths = [F(lengths[k]) for k in order]
constraints = sorted((p[0], p[1], r) for p, r in zip(pairs, lengths) if r > 0)
# type, bone, centre, axis, radius
shapes = [(2, 1, [4.5, 5.0, -2.2], [0, 0, 1], 1.5), (0, 0, [-1.0, 8.0, -1.5], [2, 0, 0], 1.0),
          (1, 0, [0, 0, -4.0], [0, 0, 1], 0)]
bones = [translation([0.3, 0, 0]), translation([0, 0.5, 0])]


def root_at(k):
    return np.array([0.08 * k, 0, 0], F)


def palette_at(k):
    r = root_at(k)
    return [translation(r), translation(r + np.array([0, 0, 0.1], F))]


def relax(p):
    for i, j, r in constraints:
        d = p[j] - p[i]
        s = F(r * r + F(d @ d))
        a = F(s * recip(F(2) * r))
        b = min(F(1), F(F(2) * r * recip(s)))
        f = F(F(0.5) * b * F(a - r))
        p[i] = p[i] + d * f
        p[j] = p[j] - d * f
    for kind, bone, c0, a0, rad in shapes:
        m = bones[bone]
        c = apply(m, np.array(c0, F))
        a = (m[:, :3] @ np.array(a0, F)).astype(F)
        if kind != 2:
            a = a * rsqrt(F(a @ a))
        r = F(rad)
        ca = F(c @ a)
        for v in range(LOCKED, N * N):
            q = p[v]
            if kind == 0:
                rel = q - c
                t = F(rel @ a)
                if t < 0:
                    continue
                e = rel - a * t
                e2 = F(e @ e)
                if e2 < r * r:
                    w = r / ((e2 + r * r) / (F(2) * r) + EPS)
                    p[v] = c + a * t + e * F(w)
            elif kind == 1:
                pa = F(q @ a)
                if pa < ca:
                    p[v] = q + a * F(ca - pa)
            else:
                e = q - c
                e2 = F(e @ e)
                if e2 < r * r:
                    w = r / ((e2 + r * r) / (F(2) * r) + EPS)
                    p[v] = c + e * F(w)


def normals(p):
    n = np.zeros((N * N, 3), F)
    for t in range(0, len(tris), 3):
        a, b, c = tris[t:t + 3]
        x = np.cross(p[b] - p[a], p[c] - p[a]).astype(F)
        n[a] += x
        n[b] += x
        n[c] += x
    for k in range(N * N):
        m = F(n[k] @ n[k])
        y = from_bits((0xBE800000 - bits(m)) >> 1)
        y = F(y * (F(1.47) - F(0.47) * m * y * y))
        n[k] = n[k] * y
    return n


cur = prev = None
transform = prev_transform = None
norm = norm_prev = np.zeros((N * N, 3), F)
snapshots = {}
# The last step is the frame's own update of 0.01 s, which steps at once.
for k in range(STEPS + 1):
    pal = palette_at(k)
    root = pal[0]
    f = FORCE.copy()
    jump = False
    if k == 0:
        transform = prev_transform = root
        cur = np.array([apply(root, q) for q in rest], F)
        prev = cur.copy()
        jump = True
    prev_transform = root if jump else transform
    transform = root
    v = transform[:, 3] - prev_transform[:, 3]
    ln = fsqrt(F(v @ v))
    if ln > EPS and not jump:
        f = f + v * F(F(-1) / ln * (ln / STEP) / DIVISOR)
    nxt = (cur * F(2) - prev + f * STEP_SQ).astype(F)
    prev, cur = cur, nxt
    locked_world = [apply(pal[groups[j]], rest[j]) for j in range(LOCKED)]
    for it in range(ITERATIONS):
        relax(cur)
        cur[:LOCKED] = locked_world
    if jump:
        prev = cur.copy()
    norm_prev, norm = norm, normals(cur)
    snapshots[k] = cur.copy()

# Drawn in that frame with the model placed further on: 0.01 s of the next
# step are gone.
accum = F(F(F(0) - F(0.01)) + STEP)
t = F(F(1) - accum / STEP)
blend = (prev_transform + t * (transform - prev_transform)).astype(F)
draw = palette_at(STEPS + 1)
inv = np.linalg.inv(np.vstack([blend, [0, 0, 0, 1]]))
x = (np.vstack([draw[0], [0, 0, 0, 1]]) @ inv)[:3].astype(F)
out_pos, out_norm = [], []
for v in range(N * N):
    if v < LOCKED:
        out_pos.append(apply(draw[groups[v]], rest[v]))
    else:
        out_pos.append(apply(x, prev[v] + (cur[v] - prev[v]) * t))
    out_norm.append((x[:, :3] @ (norm_prev[v] + (norm[v] - norm_prev[v]) * t)).astype(F))


def f32(x):
    s = "%.9g" % F(x)
    return s + ("f" if any(c in s for c in ".e") else ".0f")


def arr(name, ctype, values, fmt):
    items = ", ".join(fmt(v) for v in values)
    return "static const %s %s[] = {%s};\n" % (ctype, name, items)


with open(os.path.join(HERE, "gr_cloth.inc"), "w") as out:
    out.write("// Written by gen_cloth.py; do not edit.\n")
    out.write("static const unsigned kClothSide = %d, kClothSteps = %d, kClothIterations = %d;\n" %
              (N, STEPS, ITERATIONS))
    out.write(arr("kClothVertices", "float", np.hstack([rest, uv]).ravel(), f32))
    out.write(arr("kClothIndices", "uint16_t", tris, str))
    out.write(arr("kClothGroups", "uint32_t", groups, str))
    out.write(arr("kClothPairs", "uint16_t", [i for p in pairs for i in p], str))
    out.write(arr("kClothLengths", "float", lengths, f32))
    out.write("static const struct { uint32_t type, bone; float center[3], axis[3], radius; } kClothShapes[] = {\n")
    for kind, bone, c, a, r in shapes:
        out.write("    {%d, %d, {%s}, {%s}, %s},\n" % (kind, bone, ", ".join(f32(v) for v in c),
                                                     ", ".join(f32(v) for v in a), f32(r)))
    out.write("};\n")
    out.write(arr("kClothBoneShift", "float", [0.3, 0, 0, 0, 0.5, 0], f32))
    out.write(arr("kClothForce", "float", FORCE, f32))
    out.write("static const float kClothDivisor = %s, kClothRootStep = %s, kClothGroupLift = %s;\n" %
              (f32(DIVISOR), f32(0.08), f32(0.1)))
    out.write(arr("kClothAfterFirst", "float", snapshots[0].ravel(), f32))
    out.write(arr("kClothAfterSixth", "float", snapshots[5].ravel(), f32))
    out.write(arr("kClothAfterLast", "float", snapshots[STEPS - 1].ravel(), f32))
    out.write(arr("kClothOutPositions", "float", np.array(out_pos).ravel(), f32))
    out.write(arr("kClothOutNormals", "float", np.array(out_norm).ravel(), f32))
