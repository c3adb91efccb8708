#!/usr/bin/python3
"""Expected values for the lightning and streak tests, replayed from the same
scripted random numbers (r_i = (7919 i + 13) mod 32768) with numpy float32:
lightning updates (firing, endpoint shapes, midpoint displacement, flicker,
colour ramp) and the ribbon's vertices and indices; a streak emitter's drops
on the cubic S(t), their ageing, and its vertices. Writes gr_effects.inc:

    /usr/bin/python3 engine/gr/testdata/gen_effects.py   (Debian python3-numpy)
"""
import math
import os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
F = np.float32


def f(x):
    t = "%.9g" % F(x)
    return t + ("f" if any(c in t for c in ".en") else ".0f")


class Script:
    def __init__(self):
        self.i = 0

    def __call__(self):
        v = (7919 * self.i + 13) % 32768
        self.i += 1
        return F(v)


# ---------------------------------------------------------------- lightning
SEG, JITTER, WIDTH, TEXLEN, SCROLL, FLICKER = 5, F(0.8), F(0.25), F(2), F(2), F(5)
LIFE = (F(0.8), F(1.2))
SRC = np.array([0, 0, 0], F)
TGT = np.array([10, 2, 1], F)
RING = (F(0.5), F(0))          # target: ring of radius 0.5
PERIOD = F(0.5)
KEYS = [(F(0), 0xFF0000FF), (F(1), 0x80FF0000)]
STEPS = [F(0.6), F(0.3), F(0.45)]
# View: eye at (3, -8, 4) in the world, rotation about z by 0.3 rad.
c, s = math.cos(0.3), math.sin(0.3)
R = np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])
EYE = np.array([3.0, -8.0, 4.0])
VIEW = np.hstack([R, (-R @ EYE)[:, None]]).astype(F)


def ramp():
    life = LIFE[1]
    n = min(16, int(math.floor(float(F(life * F(60))))) + 1)
    rate = F(F(n - 1) / life)
    out = []
    for j in range(n):
        a = F(F(j) / rate) if j else F(0)
        if a <= KEYS[0][0]:
            out.append(KEYS[0][1]); continue
        if a >= KEYS[1][0]:
            out.append(KEYS[1][1]); continue
        u = F((a - KEYS[0][0]) / (KEYS[1][0] - KEYS[0][0]))
        col = 0
        for sh in (24, 16, 8, 0):
            x = F(KEYS[0][1] >> sh & 255) * (F(1) - u) + F(KEYS[1][1] >> sh & 255) * u
            col |= int(math.floor(float(F(x + F(0.5))))) << sh
        out.append(col)
    return out, rate


def lightning():
    rnd = Script()
    k = F(2) / F(32767)

    def displace(path, a, b):
        while b - a >= 2:
            m = a + (b - a) // 2
            g = F(F(b - a) / F(SEG))
            r1, r2 = rnd(), rnd()
            path[m, 0] = (path[a, 0] + path[b, 0]) / F(2) + (r2 * k - F(1)) * g * JITTER
            path[m, 1] = (path[a, 1] + path[b, 1]) / F(2) + (r1 * k - F(1)) * g * JITTER
            displace(path, a, m)
            a = m

    def new_path(bolt):
        bolt["path"] = np.zeros((SEG + 2, 2), F)
        displace(bolt["path"], 0, SEG + 1)
        bolt["phase"] = F(rnd() / F(32767))

    timer = F(rnd() / F(32767) * PERIOD)   # drawn when the source is added
    flicker_timer, offset = F(F(1) / FLICKER), F(0)
    bolts = []
    for dt in STEPS:
        live = []
        for b in bolts:
            b["age"] = F(b["age"] + dt)
            if b["age"] <= b["life"]:
                live.append(b)
        bolts = live  # (order kept: at most the last bolt dies in these steps)
        flicker_timer = F(flicker_timer - dt)
        if flicker_timer <= 0:
            offset = F(rnd() * k - F(1))
            flicker_timer = F(F(1) / FLICKER)
            for b in bolts:
                new_path(b)
        timer = F(timer + dt)
        while timer > PERIOD:
            timer = F(timer - PERIOD)
            rnd()                                   # k = rand() mod 1
            r = RING[0]
            theta = F(F(6.28318531) * rnd() / F(32767))
            end = TGT + np.array([r * np.cos(theta), r * np.sin(theta), 0], F)
            life = F(LIFE[0] + rnd() * (LIFE[1] - LIFE[0]) / F(32767))
            b = {"start": SRC.copy(), "end": end.astype(F), "age": F(0), "life": life}
            new_path(b)
            bolts.append(b)
    return bolts, offset


def output(bolts, offset, colors, rate):
    eye = np.linalg.solve(VIEW[:, :3].astype(float), -VIEW[:, 3].astype(float))
    verts, idx = [], []
    for b in bolts:
        start, end = b["start"].astype(float), b["end"].astype(float)
        d = end - start
        L = np.linalg.norm(d)
        U = d / L
        W = np.cross(eye - start, U)
        W = W / np.linalg.norm(W) * float(WIDTH)
        P = np.array([U[1], -U[0], 0])
        Q = np.cross(U, P)
        u0 = math.fmod(-float(b["age"]), 1 / float(SCROLL)) * float(SCROLL) + float(offset) + float(b["phase"])
        du = L / (SEG + 1) / float(TEXLEN)
        col = colors[min(int(np.rint(float(b["age"] * rate))), len(colors) - 1)]
        base = len(verts)
        verts.append((*start, col, u0, 0.5))
        for i in range(1, SEG + 1):
            x, y = b["path"][i]
            C = start + U * (i / (SEG + 1)) * L + (Q * float(x) + P * float(y)) * L
            verts.append((*(C + W), col, u0 + i * du, 0))
            verts.append((*(C - W), col, u0 + i * du, 1))
        verts.append((*end, col, u0 + (SEG + 1) * du, 0.5))
        f0 = base
        idx += [f0, f0 + 2, f0 + 1]
        for k in range(SEG - 1):
            e = f0 + 2 * k
            idx += [e + 1, e + 2, e + 3, e + 2, e + 4, e + 3]
        idx += [f0 + 2 * SEG - 1, f0 + 2 * SEG, f0 + 2 * SEG + 1]
    return verts, idx


# ---------------------------------------------------------------- streaks
S_LIFE, S_PERIOD, S_TEXSCALE, S_COLOR = F(1), F(0.25), F(2), 0xC8FF8040
S_STEPS = [  # dt, A, vA, B, vB
    (F(0.1), (0, 0, 0), (0, 0, 0), (0, 1, 0), (0, 0, 0)),
    (F(0.3), (1, 0, 0), (0, 0, 1), (1, 1, 0), (0, 0, 1)),
    (F(0.55), (2, 0.5, 0), (0, 0, 1), (2.5, 1.5, 0), (0, 0, 2)),
    (F(0.4), (2.5, 2, 1), (0.5, 0, 0), (3, 3, 1), (0, 0, 0)),
]


def curve(t, p0, p1, p2):
    t = float(t)
    w0 = -0.25 * t**3 + 0.75 * t**2 - 0.5 * t
    w1 = 0.5 * t**3 - 1.5 * t**2 + 1
    w2 = -0.25 * t**3 + 0.75 * t**2 + 0.5 * t
    return w0 * p0 + w1 * p1 + w2 * p2


def streak():
    pts, timer, clock = [], 0.0, 0.0
    A2 = A1 = B2 = B1 = None
    for dt, A, vA, B, vB in S_STEPS:
        dt = float(dt)
        A, vA, B, vB = (np.array(v, float) for v in (A, vA, B, vB))
        if A1 is None:
            A2 = A1 = A
            B2 = B1 = B
        if len(pts) > 1:
            pts.pop()
        dec = dt / float(S_LIFE)
        kept = []
        for i, p in enumerate(pts):
            if i + 1 < len(pts) and pts[i + 1]["life"] < dec:
                continue
            p["life"] = max(0.0, p["life"] - dec)
            p["a"] = p["a"] + p["vA"] * dt
            p["b"] = p["b"] + p["vB"] * dt
            kept.append(p)
        pts = kept
        timer += dt
        if timer > S_LIFE:
            timer -= S_PERIOD * round((timer - S_LIFE) / S_PERIOD)
        while timer >= S_PERIOD:
            clock += float(S_PERIOD)
            timer -= float(S_PERIOD)
            t = (dt - timer) / dt
            pts.append({"a": curve(t, A2, A1, A) + vA * timer, "b": curve(t, B2, B1, B) + vB * timer,
                        "vA": vA, "vB": vB, "life": 1 - timer / float(S_LIFE), "tex": clock})
        A2, A1, B2, B1 = A1, A, B1, B
        pts.append({"a": A, "b": B, "vA": vA, "vB": vB, "life": 1.0, "tex": clock + timer})
    verts = []
    for p in pts:
        alpha = int(math.floor(p["life"] * (S_COLOR >> 24)))
        col = (S_COLOR & 0xFFFFFF) | alpha << 24
        u = float(S_TEXSCALE) * (p["tex"] - (clock + timer)) / float(S_LIFE) + 1
        verts.append((*p["a"], col, u, 0))
        verts.append((*p["b"], col, u, 1))
    return verts


def vertex_rows(verts):
    return ",\n".join("  {%s, %s, %s, 0x%08Xu, %s, %s}" % (f(v[0]), f(v[1]), f(v[2]), v[3], f(v[4]), f(v[5]))
                      for v in verts)


def main():
    colors, rate = ramp()
    bolts, offset = lightning()
    verts, idx = output(bolts, offset, colors, rate)
    sverts = streak()
    out = ["// Generated by gen_effects.py; do not edit."]
    out.append("static const float kBoltView[3][4] = {%s};" % ", ".join(
        "{%s}" % ", ".join(f(x) for x in row) for row in VIEW))
    out.append("static const float kBoltPaths[%d][%d][2] = {\n%s};" % (len(bolts), SEG + 2, ",\n".join(
        "  {%s}" % ", ".join("{%s, %s}" % (f(x), f(y)) for x, y in b["path"]) for b in bolts)))
    out.append("static const GrEffectVertex kBoltVertices[%d] = {\n%s};" % (len(verts), vertex_rows(verts)))
    out.append("static const uint16_t kBoltIndices[%d] = {%s};" % (len(idx), ", ".join(map(str, idx))))
    out.append("static const GrEffectVertex kStreakVertices[%d] = {\n%s};" % (len(sverts), vertex_rows(sverts)))
    with open(os.path.join(HERE, "gr_effects.inc"), "w") as fh:
        fh.write("\n".join(out) + "\n")


main()
