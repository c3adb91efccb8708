#!/usr/bin/python3
"""Expected particle clouds after several updates, from a model written apart
from the client's code, in double precision: particles aged and moved with
drag, stopped by obstacle planes, born by emitters moving along a Hermite
path, with the random numbers taken from a fixed script that the test replays.
Writes gr_cloud.inc beside this script:

    /usr/bin/python3 engine/gr/testdata/gen_cloud.py   (Debian python3-numpy)
"""
import math
import os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
rng = np.random.RandomState(251)
RAND = rng.randint(0, 32768, size=8192)
F32 = np.float32


def f(x):
    t = "%.9g" % F32(x)
    return t + ("f" if any(c in t for c in ".e") else ".0f")


class Rand:
    def __init__(self):
        self.i = 0

    def __call__(self):
        v = int(RAND[self.i % len(RAND)])
        self.i += 1
        return v


rand = Rand()

RING, LINE, RECT = 0, 1, 3
BOUNCE, KILL = 0, 3

FORCE = np.array([0.0, 0.0, 1.0])
ACCEL = np.array([0.0, 0.0, -9.8])
DRAG = 0.5
LIFE = (0.5, 1.5)
OBSTACLES = [((0.0, 0.0, 1.0, 1.0), BOUNCE, 0.2), ((-1.0, 0.0, 0.0, 3.0), KILL, 0.0)]
# shape, period, shapeSize, velocity, inherit, speed, randomVelocity, mass
EMITTERS = [
    (RING, 0.031, (0.5, 1.0), (0.0, 0.0, 2.0), (0.2, 0.6), (0.5, 1.5), (0.0, 0.4), (1.0, 3.0)),
    (LINE, 0.071, (-1.0, 1.0), (1.0, 0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (2.0, 2.0)),
    (RECT, 0.047, (0.5, 1.0), (0.0, 1.0, 1.0), (1.0, 1.0), (1.0, 1.0), (0.0, 0.0), (1.0, 1.0)),
]
DTS = [F32(x) for x in (0.05, 0.1, 0.25, 0.016, 0.033, 0.3, 0.08, 0.12, 2.5, 0.04)]
ENABLED = [[1, 1, 1]] * 4 + [[1, 0, 1]] + [[1, 1, 1]] * 5


def matrix(k):
    a = 0.3 * k
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0.0, 2 * math.cos(0.5 * k)], [s, c, 0.0, 2 * math.sin(0.5 * k)],
                     [0.0, 0.0, 1.0, 0.1 * k]], dtype=F32).astype(float)


def rng_range(r):
    lo, hi = float(F32(r[0])), float(F32(r[1]))
    span = float(F32(hi - lo))
    return (lo, span)


def rand_in(r):
    lo, span = r
    if span == 0:
        return lo
    return lo + rand() * span / 32767


def rand_vector(r):
    lo, span = r
    if lo == 0:
        if span == 0:
            return np.zeros(3)
        while True:
            v = np.array([rand() * (2 * span / 32767) - span for _ in range(3)])
            if v @ v <= span * span:
                return v
    while True:
        v = np.array([rand() * (2 / 32767) - 1 for _ in range(3)])
        if 0 < v @ v <= 1:
            return v / math.sqrt(v @ v) * rand_in(r)


class Particle:
    pass


def advance(p, dt):
    p.age += dt
    if p.age > p.life:
        return False
    q, w = p.pos.copy(), p.vel.copy()
    dv = dt * (p.acc - DRAG * p.vel)
    p.pos = p.pos + dt * (p.vel + dv / 2)
    p.vel = p.vel + dv
    for plane, kind, friction in OBSTACLES:
        n, d = np.array(plane[:3]), plane[3]
        d1, d0 = n @ p.pos + d, n @ q + d
        if not (d1 <= 0 and d0 > 0):
            continue
        if kind == KILL:
            return False
        t = d0 / (d0 - d1)
        p.pos = q * (1 - t) + p.pos * t
        p.vel = w * (1 - t) + p.vel * t
        if n @ (p.pos + p.vel) + d > 0:
            p.vel = p.vel - (p.vel @ n) * n
            w = w - (w @ n) * n
            p.acc = p.acc - (p.acc @ n) * n
        p.vel = p.vel - 2 * (p.vel @ n) * n  # bounce
        w = w - 2 * (w @ n) * n
        p.vel = p.vel * (1 - friction)
        w = w * (1 - friction)
        p.pos = p.pos + p.vel * dt * (1 - t)
    return True


def walk(pool, first, dt):
    i = len(pool) - 1
    while i >= first:
        if not advance(pool[i], dt):
            pool[i] = pool[-1]
            pool.pop()
        i -= 1


life = rng_range(LIFE)
largest = life[0] + life[1]
emitters = []
for e in EMITTERS:
    emitters.append(dict(shape=e[0], period=float(F32(e[1])), size=rng_range(e[2]), vel=np.array(e[3]),
                         inherit=rng_range(e[4]), speed=rng_range(e[5]), rv=rng_range(e[6]), mass=rng_range(e[7]),
                         timer=float(F32(e[1])), prev=matrix(0)[:, 3].copy(), prevv=np.zeros(3)))
pool = []
counts = []
for k, dt in enumerate(DTS):
    dt = float(dt)
    m = matrix(k)
    walk(pool, 0, dt)
    for i in reversed(range(len(emitters))):
        e = emitters[i]
        if not ENABLED[k][i]:
            continue
        if e["timer"] + dt < e["period"]:
            e["timer"] += dt
            continue
        p0, p1 = e["prev"], m[:, 3]
        v = (p1 - p0) / dt
        m0, m1 = e["prevv"] * dt, v * dt
        a3 = 2 * p0 - 2 * p1 + m0 + m1
        a2 = 3 * p1 - 3 * p0 - 2 * m0 - m1
        e["timer"] += dt
        if e["timer"] > largest:
            e["timer"] -= e["period"] * round((e["timer"] - largest) / e["period"])
        X, Y = m[0, :3], m[1, :3]
        while e["timer"] >= e["period"]:
            e["timer"] -= e["period"]
            t = (dt - e["timer"]) / dt
            point = ((a3 * t + a2) * t + m0) * t + p0
            deriv = (3 * a3 * t + 2 * a2) * t + m0
            lo, span = e["size"]
            off = np.zeros(3)
            if lo != 0 or span != 0:
                if e["shape"] == RING:
                    r = rand_in(e["size"])
                    th = 2 * math.pi * rand() / 32767
                    off = r * (math.cos(th) * X + math.sin(th) * Y)
                elif e["shape"] == LINE:
                    off = rand_in(e["size"]) * X
                elif e["shape"] == RECT:
                    u = 2 * (rand() / 32767 - 0.5)
                    w = 2 * (rand() / 32767 - 0.5)
                    off = (lo + span) * u * X + lo * w * Y
            p = Particle()
            p.pos = point + off
            p.vel = e["vel"].astype(float)
            if e["inherit"] != (0, 0):
                p.vel = p.vel + rand_in(e["inherit"]) * deriv / dt
            if e["speed"] != (0, 0):
                p.vel = p.vel + off * rand_in(e["speed"])
            if e["rv"] != (0, 0):
                p.vel = p.vel + rand_vector(e["rv"])
            inv = 1 / rand_in(e["mass"])
            p.age = 0.0
            p.life = rand_in(life)
            p.acc = FORCE * inv + ACCEL
            p.variant = rand() & 15
            pool.append(p)
            walk(pool, len(pool) - 1, e["timer"])
        e["prev"], e["prevv"] = p1.copy(), v
    counts.append(len(pool))

with open(os.path.join(HERE, "gr_cloud.inc"), "w") as out:
    out.write("// Generated by gen_cloud.py; do not edit.\n")
    out.write("static const uint16_t kCloudRand[%d] = {\n" % len(RAND))
    for i in range(0, len(RAND), 16):
        out.write("  " + ", ".join(str(x) for x in RAND[i:i + 16]) + ",\n")
    out.write("};\n")
    out.write("static const float kCloudDts[%d] = {%s};\n" % (len(DTS), ", ".join(f(x) for x in DTS)))
    out.write("static const uint32_t kCloudEnabled[%d][3] = {%s};\n" %
              (len(DTS), ", ".join("{%d, %d, %d}" % tuple(x) for x in ENABLED)))
    out.write("static const float kCloudMatrices[%d][3][4] = {\n" % len(DTS))
    for k in range(len(DTS)):
        m = matrix(k)
        out.write("  {" + ", ".join("{" + ", ".join(f(x) for x in row) + "}" for row in m) + "},\n")
    out.write("};\n")
    out.write("static const uint32_t kCloudCounts[%d] = {%s};\n" % (len(counts), ", ".join(map(str, counts))))
    out.write("struct CloudExpected {\n  float pos[3], vel[3], age, lifetime;\n  uint32_t variant;\n};\n")
    out.write("static const CloudExpected kCloudFinal[%d] = {\n" % len(pool))
    for p in pool:
        out.write("  {{%s}, {%s}, %s, %s, %d},\n" % (", ".join(f(x) for x in p.pos), ", ".join(f(x) for x in p.vel),
                                                  f(p.age), f(p.life), p.variant))
    out.write("};\n")
