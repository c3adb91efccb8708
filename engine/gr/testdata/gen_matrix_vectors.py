#!/usr/bin/python3
"""Writes grmatrix_vectors.inc: expected values of the matrix, bound and
transform-stack tests, computed in double precision with numpy.

Run with Debian's python3 and python3-numpy:
    /usr/bin/python3 gen_matrix_vectors.py > grmatrix_vectors.inc
"""
import math

import numpy as np

rng = np.random.default_rng(20261212)


def f(x):
    """A float literal that C++ reads back as the same single."""
    x = float(np.float32(x))
    if math.isinf(x):
        return "INFINITY" if x > 0 else "-INFINITY"
    return repr(x) + "f"


def row(values):
    return "{" + ", ".join(f(v) for v in values) + "}"


def affine(m):
    """4 x 4 from a 3 x 4 list."""
    a = np.eye(4)
    a[:3, :] = np.asarray(m, dtype=np.float64).reshape(3, 4)
    return a


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def rotation(axis, angle):
    x, y, z = axis / np.linalg.norm(axis)
    c, s = math.cos(angle), math.sin(angle)
    k = 1 - c
    return np.array([[c + k * x * x, k * x * y - s * z, k * x * z + s * y],
                     [k * x * y + s * z, c + k * y * y, k * y * z - s * x],
                     [k * x * z - s * y, k * y * z + s * x, c + k * z * z]])


def random_affine(kind):
    r = rotation(rng.normal(size=3), rng.uniform(-math.pi, math.pi))
    if kind == "rigid":
        m = r
    elif kind == "uniform":
        m = r * rng.uniform(0.001, 50)
    elif kind == "mirror":
        m = r @ np.diag([-1.0, 1.0, 1.0]) * rng.uniform(0.5, 3)
    else:
        m = r @ np.diag(rng.uniform(0.2, 5, size=3)) @ rotation(rng.normal(size=3), rng.uniform(-3, 3))
    out = np.zeros((3, 4))
    out[:, :3] = m
    out[:, 3] = rng.uniform(-100, 100, size=3)
    return f32(out)


def emit_inverse():
    print("// General inverses: input rows, expected rows.")
    print("const InverseCase kInverseCases[] = {")
    for kind in ["rigid", "uniform", "mirror", "general"] * 6:
        m = random_affine(kind)
        inv = np.linalg.inv(affine(m))[:3, :]
        print("  {%s, %s}," % (row(m.flatten()), row(inv.flatten())))
    # A uniform scale of 0.001 and a pure mirror.
    for m in (np.hstack([np.eye(3) * 0.001, [[1], [2], [3]]]), np.hstack([np.diag([-1.0, 1, 1]), [[0], [0], [0]]])):
        inv = np.linalg.inv(affine(m))[:3, :]
        print("  {%s, %s}," % (row(m.flatten()), row(inv.flatten())))
    print("};")


def emit_multiply():
    print("// Products a x b: a, b, expected.")
    print("const MultiplyCase kMultiplyCases[] = {")
    for _ in range(12):
        a, b = random_affine("general"), random_affine("uniform")
        p = (affine(a) @ affine(b))[:3, :]
        print("  {%s, %s, %s}," % (row(a.flatten()), row(b.flatten()), row(p.flatten())))
    print("};")


def emit_inverse_point():
    print("// Inverse point transforms of uniformly scaled matrices: matrix, point, expected.")
    print("const InversePointCase kInversePointCases[] = {")
    for _ in range(12):
        m = random_affine("uniform")
        p = f32(rng.uniform(-200, 200, size=3))
        q = np.linalg.solve(affine(m), np.append(p, 1))[:3]
        print("  {%s, %s, %s}," % (row(m.flatten()), row(p), row(q)))
    print("};")


def emit_rays():
    print("// Sphere ray entries: sphere, origin, unit direction, expected distance.")
    print("const RayCase kRayCases[] = {")
    for i in range(16):
        s = f32(np.append(rng.uniform(-10, 10, size=3), rng.uniform(0.5, 5)))
        o = f32(rng.uniform(-20, 20, size=3))
        if i % 4 == 0:
            o = f32(s[:3] + rng.uniform(-0.3, 0.3, size=3) * s[3])
        target = s[:3] + rng.uniform(-1.5, 1.5, size=3) * s[3]
        d = target - o
        d = f32(d / np.linalg.norm(d))
        # Entry of the ray o + t d, t >= 0, into the sphere.
        oc = o - s[:3]
        b = np.dot(oc, d)
        c = np.dot(oc, oc) - s[3] ** 2
        disc = b * b - c
        if c <= 0:
            t = 0.0
        elif disc < 0 or -b < 0:
            t = math.inf
        else:
            t = -b - math.sqrt(disc)
        print("  {%s, %s, %s, %s}," % (row(s), row(o), row(d), f(t)))
    print("};")


def frustum_rect(kind, fov, far, aspect):
    if kind == 0:
        r = min(aspect, np.float32(16.0 / 9.0))
        hh = math.tan(fov / 2) * far / math.sqrt(r * r + 1)
        hw = hh * aspect
    elif kind == 1:
        hw = math.tan(fov / 2) * far
        hh = hw / aspect
    else:
        hh = math.tan(fov / 2) * far
        hw = hh * aspect
    return hw, hh


def extent(kind, aspect):
    return [math.sqrt(aspect * aspect + 1), aspect, 1.0][kind]


def emit_perspective():
    print("// Perspectives: type, fov, far, aspect, expected projection rows.")
    print("const PerspectiveCase kPerspectiveCases[] = {")
    for kind in range(3):
        for fov, far, aspect in ((1.2, 1000, 4 / 3), (0.7, 50, 2.0), (2.0, 5000, 0.75), (1.0, 100, 16 / 9)):
            hw, hh = frustum_rect(kind, fov, far, np.float32(aspect))
            m = [[1 / hw, 0, 0, 0], [0, 1 / hh, 0, 0], [0, 0, 1 / far, 0]]
            print("  {%d, %s, %s, %s, %s}," % (kind, f(fov), f(far), f(aspect), row(np.array(m).flatten())))
    print("};")
    print("// Field-of-view conversions: fov, aspect, from, to, expected.")
    print("const FovCase kFovCases[] = {")
    for a, r in ((1.2, 4 / 3), (0.5, 2.5), (2.5, 0.6)):
        for fr in range(3):
            for to in range(3):
                p, q = extent(fr, np.float32(r)), extent(to, np.float32(r))
                out = a if fr == to else 2 * math.atan2(q, p / math.tan(a / 2))
                print("  {%s, %s, %d, %d, %s}," % (f(a), f(r), fr, to, f(out)))
    print("};")


def look_at(eye, target, up):
    fw = target - eye
    fw /= np.linalg.norm(fw)
    s = np.cross(up, fw)
    s /= np.linalg.norm(s)
    u = np.cross(fw, s)
    m = np.zeros((3, 4))
    for i, v in enumerate((s, u, fw)):
        m[i, :3] = v
        m[i, 3] = -np.dot(v, eye)
    return m


def emit_unproject():
    """A look-at view with a perspective projection: world points under screen
    positions on the near and far planes, and the pick ray."""
    print("// Unprojection: eye, target, fov, far, aspect, screen x, y, near point, far point, ray.")
    print("const UnprojectCase kUnprojectCases[] = {")
    for _ in range(10):
        eye = f32(rng.uniform(-50, 50, size=3))
        target = f32(eye + rng.normal(size=3) * 20)
        up = np.array([0.0, 0.0, 1.0])
        fov, far, aspect = f32([rng.uniform(0.5, 2)])[0], float(np.float32(rng.uniform(100, 3000))), 4 / 3
        aspect = float(np.float32(aspect))
        hw, hh = frustum_rect(2, fov, far, aspect)
        view = affine(look_at(eye, target, up))
        proj = affine([[1 / hw, 0, 0, 0], [0, 1 / hh, 0, 0], [0, 0, 1 / far, 0]])
        inv = np.linalg.inv(proj @ view)
        x, y = f32(rng.uniform(-1, 1, size=2))
        near = inv @ np.array([x / 1024, y / 1024, 1 / 1024, 1])
        farp = inv @ np.array([x, y, 1, 1])
        ray = farp[:3] - eye
        ray /= np.linalg.norm(ray)
        print("  {%s, %s, %s, %s, %s, %s, %s, %s, %s, %s}," %
              (row(eye), row(target), f(fov), f(far), f(aspect), f(x), f(y), row(near[:3]), row(farp[:3]), row(ray)))
    print("};")


def emit_device():
    print("// Projection to device: projection rows, expected 4 x 4 (row vectors).")
    print("const DeviceCase kDeviceCases[] = {")
    k = float(np.float32(1024 / 1023))
    for _ in range(6):
        hw, hh, far = rng.uniform(50, 500), rng.uniform(50, 500), rng.uniform(100, 5000)
        sx, sy = rng.uniform(-0.3, 0.3, size=2)
        m = f32([[1 / hw, 0, sx / far, 0], [0, 1 / hh, sy / far, 0], [0, 0, 1 / far, 0]])
        d = np.zeros((4, 4))
        for c in range(4):
            d[c, 0], d[c, 1], d[c, 3] = m[0, c], m[1, c], m[2, c]
        for c in range(3):
            d[c, 2] = k * m[2, c]
        d[3, 2] = k * (m[2, 3] - 1 / 1024)
        d /= d[2, 3]
        print("  {%s, %s}," % (row(m.flatten()), row(d.flatten())))
    print("};")


print("// Written by gen_matrix_vectors.py; do not edit.")
emit_inverse()
emit_multiply()
emit_inverse_point()
emit_rays()
emit_perspective()
emit_unproject()
emit_device()
