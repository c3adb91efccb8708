#!/usr/bin/python3
"""Expected values of the pregame scene's camera maths, computed in float64
with numpy: spring runs (a step is the critically damped update with the
cubic approximation of exp(-omega dt)), camera poses from a yaw and pitch
rotation of the eye's offset, the framing look height through a look-at
matrix and the rays of the screen's bottom and top edges, and the screen
extent of two heights through a 4x4 view and projection matrix. Writes
pregame_camera.inc beside this script:

    /usr/bin/python3 ov/ui/testdata/gen_pregame_camera.py   (Debian python3-numpy)
"""
import os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
rng = np.random.RandomState(120)
UP = np.array([0.0, 0.0, -1.0])


def f(x):
    t = "%.9g" % np.float32(x)
    return t + ("f" if any(c in t for c in ".e") else ".0f")


def spring_run(t, value, target, velocity, dt, steps):
    w = 2.0 / t
    x = w * dt
    k = 1.0 / (1.0 + x + 0.5 * x * x + x ** 3 / 6.0)
    for _ in range(steps):
        d = value - target
        tt = (velocity + w * d) * dt
        value, velocity = target + (d + tt) * k, (velocity - w * tt) * k
    return value, velocity


def pose(anchor, pitch, yaw, dist, ox, oy):
    # Heading rotates about the vertical axis; the eye's offset is the
    # forward direction (0, 1, 0) pitched up, then turned.
    rz = np.array([[np.cos(yaw), np.sin(yaw), 0], [-np.sin(yaw), np.cos(yaw), 0], [0, 0, 1]])
    target = anchor + rz @ np.array([0.0, ox, 0.0]) + np.array([0.0, 0.0, -oy])
    pitched = np.array([0.0, np.cos(pitch), -np.sin(pitch)])
    return target + dist * (rz @ pitched), target


def look_at(eye, target):
    f_ = (target - eye) / np.linalg.norm(target - eye)
    r = np.cross(UP, f_)
    r /= np.linalg.norm(r)
    u = np.cross(f_, r)
    m = np.identity(4)
    m[0, :3], m[1, :3], m[2, :3] = r, u, f_
    m[:3, 3] = -m[:3, :3] @ eye
    return m


def projection(fov):
    p = np.zeros((4, 4))
    c = 1.0 / np.tan(fov / 2)
    p[0, 0] = p[1, 1] = c
    near, far = 1.0, 48000.0
    p[2, 2], p[2, 3], p[3, 2] = far / (far - near), -near * far / (far - near), 1.0
    return p


def visible_height(anchor, eye, target, fov):
    view = look_at(eye, np.array([anchor[0], anchor[1], target[2]]))
    inv = np.linalg.inv(projection(fov) @ view)
    h = np.hypot(*(eye - anchor)[:2])
    zs = []
    for sy in (-1.0, 1.0):
        # Unproject a far point of the screen edge; the near plane is the eye.
        far = inv @ np.array([0.0, sy, 1.0, 1.0])
        d = far[:3] / far[3] - eye
        d /= np.linalg.norm(d)
        zs.append(eye[2] + h * d[2])
    return zs[0] - zs[1]


def extent(anchor, eye, target, fov, a, b):
    m = projection(fov) @ look_at(eye, target)
    ys = []
    for hgt in (a, b):
        q = m @ np.array([anchor[0], anchor[1], anchor[2] - hgt, 1.0])
        ys.append(q[1] / q[3])
    return min(ys), max(ys)


def main():
    out = ["// Written by gen_pregame_camera.py.", "// t, value, target, velocity, dt, steps -> value, velocity",
           "static const SpringCase kSpringCases[] = {"]
    cases = [(1.0, 0.0, 1.0, 0.0, 1 / 60, 60), (1.0, -50.0, 0.0, 0.0, 0.016, 120), (1.0, 100.0, 85.0, 3.0, 0.5, 4),
             (0.5, 0.3, -0.2, -1.0, 0.1, 7), (1.0, 75.0, 35.0, 0.0, 0.0, 3), (2.0, 1.309, 0.8727, 0.0, 1 / 30, 45)]
    for c in cases:
        v, vel = spring_run(*c)
        out.append("    {%s, %s, %s, %s, %s, %d, %s, %s}," % (f(c[0]), f(c[1]), f(c[2]), f(c[3]), f(c[4]), c[5],
                                                             f(v), f(vel)))
    out.append("};")

    out.append("// anchor, pitch, yaw, distance, offset, fov, a, b -> eye, target, visible height, extent")
    out.append("static const CameraCase kCameraCases[] = {")
    poses = [((0, 0, 0), 0.0, 0.0, 100.0, 0.0, 35.0), ((120.5, -33.25, 4.0), 0.0190058, 0.0, 100.0, 0.0, 35.0),
             ((-10, 20, -5), 0.9424779, 2.5, 250.0, 0.0, 60.0), ((3, 4, 0), -0.24504423, -3.0, 85.0, -50.0, 75.0)]
    for _ in range(4):
        poses.append((tuple(rng.uniform(-200, 200, 3)), rng.uniform(-0.24, 0.94), rng.uniform(-np.pi, np.pi),
                      rng.uniform(85, 250), rng.uniform(-60, 60), rng.uniform(20, 90)))
    fovs = [1.3089970, 0.8726647]
    for i, (anchor, p, y, d, ox, oy) in enumerate(poses):
        anchor = np.array(anchor, dtype=np.float64)
        fov = fovs[i % 2]
        a, b = (70.0, 70.0) if i % 3 == 0 else (rng.uniform(20, 150), rng.uniform(20, 150))
        eye, target = pose(anchor, p, y, d, ox, oy)
        v = visible_height(anchor, eye, target, fov)
        lo, hi = extent(anchor, eye, target, fov, a, b)
        vals = [f(x) for x in list(anchor) + [p, y, d, ox, oy, fov, a, b] + list(eye) + list(target) + [v, lo, hi]]
        out.append("    {{%s, %s, %s}, %s, %s, %s, %s, %s, %s, %s, %s, {%s, %s, %s}, {%s, %s, %s}, %s, {%s, %s}}," %
                   tuple(vals))
    out.append("};")
    with open(os.path.join(HERE, "pregame_camera.inc"), "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
