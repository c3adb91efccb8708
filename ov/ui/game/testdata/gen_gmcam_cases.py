#!/usr/bin/env python3
"""Expected values of the game camera, computed with numpy from the rules:
the distance curve, the per-frame solve step by step, the terrain slope
over profiles, the swept sphere against the terrain's triangles, the orbit
spring, ring centroids and the shake curve.

The heightfield double of the tests is a worldgen height grid (the outpost
world's terrain) and two made ones (flat ground, a plane sloping up by 0.5
in x), 64 x 64 cells of 96 units, each cell split into (A, B, C) and
(C, B, D). Its terrain profile samples the segment every 8 units.

  PYTHONPATH=tools python3 gen_gmcam_cases.py out.inc
"""
import math
import sys

import numpy as np

from worldgen import worlds
from worldgen.chunks import terrain

CELL = 96.0
N = 64
X0, Y0, X1, Y1 = -3072.0, -2048.0, -3072.0 + N * CELL, -2048.0 + N * CELL
PI = 3.14159265
TWO_PI = 6.2831855
INF = math.inf


def f32(v):
    return float(np.float32(v))


def grids():
    flat = np.zeros((N + 1, N + 1))
    ii = np.arange(N + 1)
    hill = np.tile(-0.5 * CELL * ii, (N + 1, 1))  # rises by 0.5 per unit of x
    # Lowered so that the whole terrain lies above the zero level (z < 0).
    out = terrain.with_border(worlds._terrain('outpost').heights).astype(np.float64) - 800
    return {'Flat': flat, 'Hill': hill, 'Outpost': out}


GRIDS = grids()


def height(g, x, y):
    fx, fy = (x - X0) / CELL, (Y1 - y) / CELL
    i, j = min(max(int(math.floor(fx)), 0), N - 1), min(max(int(math.floor(fy)), 0), N - 1)
    u, v = fx - i, fy - j
    hA, hB, hC, hD = g[j][i], g[j][i + 1], g[j + 1][i], g[j + 1][i + 1]
    if u + v <= 1:
        return hA + u * (hB - hA) + v * (hC - hA)
    return hD + (1 - u) * (hC - hD) + (1 - v) * (hB - hD)


def profile(g, s, e):
    length = math.hypot(e[0] - s[0], e[1] - s[1])
    n = max(1, int(math.ceil(length / 8)))
    pts = []
    for k in range(n + 1):
        t = k / n
        x, y = s[0] + t * (e[0] - s[0]), s[1] + t * (e[1] - s[1])
        pts.append((x, y, height(g, x, y)))
    return pts


# ---- terrain slope and pitch ----
def slope_walk(pts, a0, D, L):
    """pts: profile points (x, y, z); the walk of the rules."""
    if D == 0:
        return a0
    if len(pts) < 2:
        return a0
    conv = []
    for p in pts:
        d = math.hypot(p[0] - L[0], p[1] - L[1])
        conv.append((d, p[2] - 40 * d / D - L[2]))
    a = a0
    for i in range(1, len(conv)):
        d, h = conv[i]
        o = min(a * d, h)
        if o * o + d * d < D * D:
            if d >= 25 and h / d <= a:
                a = h / d
            continue
        q = i
        while conv[q][0] == conv[q - 1][0]:
            q += 1
            if q == len(conv):
                return a
        d0, h0 = conv[q - 1]
        d1, h1 = conv[q]
        if not d1 > d0:
            return a
        if a * d1 <= h1:
            return a
        C = (h1 - h0) / (d1 - d0)
        B = h1 - d1 * C
        x = d1 if a == C else B / (a - C)
        if (a * x) ** 2 + x * x >= D * D:
            return a
        disc = (2 * B * C) ** 2 - 4 * (1 + C * C) * (B * B - D * D)
        if disc < 0:
            return a
        r = (-2 * B * C + math.sqrt(disc)) / (2 * (1 + C * C))
        return (C * r + B) / r
    return a


def terrain_pitch(g, direction, pitch, D, L, no_terrain=False):
    if direction == (0, 0) or no_terrain:
        return pitch
    a0 = -math.tan(pitch)
    pts = profile(g, (L[0], L[1]), (L[0] - D * direction[0], L[1] - D * direction[1]))
    a = slope_walk(pts, a0, D, L)
    return -math.atan(a) if a != a0 else pitch


# ---- sphere lift ----
def sweep(centre, r, direction, maxd, tri):
    c, dirv = np.array(centre), np.array(direction)
    v0, v1, v2 = (np.array(t) for t in tri)
    n = np.cross(v2 - v1, v0 - v1)
    n = n / np.linalg.norm(n)
    s = n @ c - n @ v0
    if s < r:
        return None
    pn = c - r * n
    e = n @ pn - n @ v0
    nd = n @ dirv
    if e / maxd > -nd:
        return None
    t = -e / nd
    x = pn + t * dirv
    e1, e2, w = v1 - v0, v2 - v0, x - v0
    d11, d12, d22, dw1, dw2 = e1 @ e1, e1 @ e2, e2 @ e2, w @ e1, w @ e2
    den = d11 * d22 - d12 * d12
    if den != 0:
        u, v = (d22 * dw1 - d12 * dw2) / den, (d11 * dw2 - d12 * dw1) / den
        if u >= 0 and v >= 0 and u + v <= 1:
            return t if t < maxd else None

    def closest(a, b):
        ab = b - a
        tt = min(max((x - a) @ ab / (ab @ ab), 0), 1)
        return a + tt * ab
    cands = [closest(v0, v1), closest(v1, v2), closest(v2, v0)]
    best = min(cands, key=lambda p: (p - x) @ (p - x))
    m = best - c
    b = -(m @ dirv)
    cc = m @ m - r * r
    if (cc > 0 and b > 0) or b * b - cc < 0:
        return None
    t = -b - math.sqrt(b * b - cc)
    return t if t < maxd else None


def sphere_lift(g, P, r=50.0):
    if not (X0 <= P[0] < X1 and Y0 <= P[1] < Y1):
        return P
    c0 = math.floor(max(P[0] - X0 - r, 0) / CELL)
    c1 = min(math.ceil(max(P[0] - X0 + r, 0) / CELL), N)
    r0 = math.floor(max(Y1 - P[1] - r, 0) / CELL)
    r1 = min(math.ceil(max(Y1 - P[1] + r, 0) / CELL), N)
    if c0 >= c1 or r0 >= r1:
        return P
    start = (P[0], P[1], P[2] - 10000)
    best = None
    for j in range(r0, r1):
        for i in range(c0, c1):
            x, y = X0 + CELL * i, Y1 - CELL * j
            A = (x, y, g[j][i])
            B = (x + CELL, y, g[j][i + 1])
            C = (x, y - CELL, g[j + 1][i])
            D = (x + CELL, y - CELL, g[j + 1][i + 1])
            for tri in ((A, B, C), (C, B, D)):
                t = sweep(start, r, (0, 0, 1), 10000, tri)
                if t is not None and (best is None or t < best):
                    best = t
    if best is None:
        return P
    return (P[0], P[1], P[2] - 10000 + best)


# ---- state and solve ----
def wrap(a):
    if abs(a) > 9.424778:
        a = math.fmod(a, TWO_PI)
    if a > PI:
        a -= TWO_PI
    elif a < -PI:
        a += TWO_PI
    return a


def clamp01(v):
    return min(max(v, 0.0), 1.0)


def angle_approach(c, t, rate, dt):
    c, t, k = wrap(c), wrap(t), clamp01(rate * dt)
    if t - c > PI:
        c += TWO_PI
    elif c - t > PI:
        t += TWO_PI
    return c + k * (t - c)


def approach(c, t, rate, dt):
    return c + clamp01(rate * dt) * (t - c)


def curve(st, x):
    e = f32(0.35)
    a = (x + 1 - st['cdmin']) ** e
    high = (st['cdmax'] + 1 - st['cdmin']) ** e
    t = 0 if 1 >= a else 1 if a >= high else (a - 1) / (high - 1)
    return st['cpmin'] + (st['cpmax'] - st['cpmin']) * t


def spring(sp, dt, goal, rate=10.0):
    pos, old = sp
    if sum((goal[i] - old[i]) ** 2 for i in range(3)) >= 250000:
        return (goal, goal)
    k = clamp01(dt * rate)
    return (tuple(pos[i] + k * (goal[i] - pos[i]) for i in range(3)), goal)


def new_state():
    unset = (INF, INF, INF)
    return dict(type=1, cpmax=0.5235988, cpmin=-0.3926991, cdmax=900.0, cdmin=25.0, yaw=INF, pitch=0.0,
                distance=400.0, height=0.0, flags=0, persist=INF, tension=6.0, yawT=INF, pitchT=0.224,
                distT=400.0, maxd=900.0, mind=25.0, heightT=0.0, eye=(unset, unset), rev=(unset, unset),
                look=(unset, unset), fov=1.3089970, fovT=1.3089970)


def solve(st, g, dt, tension, look, facing, fov):
    if st['yawT'] == INF:
        st['yawT'] = math.atan2(facing[1], facing[0])
    if st['yaw'] == INF:
        st['yaw'] = st['yawT']
    if st['persist'] == INF:
        st['persist'] = st['yawT']
    if tension == 6.0:
        st['tension'] += clamp01(dt) * (6 - st['tension'])
    else:
        st['tension'] = tension
    st['distT'] = min(max(st['distT'], st['mind']), st['maxd'])
    if st['type'] == 0:
        st['pitchT'] = curve(st, st['distT'])
    k = st['tension']
    st['yaw'] = angle_approach(st['yaw'], st['yawT'], k, dt)
    st['pitch'] = angle_approach(st['pitch'], st['pitchT'], k, dt)
    st['distance'] = approach(st['distance'], st['distT'], k, dt)
    st['height'] = approach(st['height'], st['heightT'], k, dt)
    if st['type'] == 1 and st['pitch'] < 0:
        s = max(math.cos(st['pitch'] + 1.5707964), 0.001)
        st['distance'] = max(min(st['distance'], 60 / s), st['mind'])
    L = [look[0], look[1], min(look[2] + st['height'], -20.0)]
    y, p, D = st['yaw'], st['pitch'], st['distance']
    cy, sy = math.cos(y), math.sin(y)
    p1 = p2 = p
    if not st['flags'] & 0x18:
        p1 = terrain_pitch(g, (cy, sy), p, D, L)
        p2 = terrain_pitch(g, (-cy, -sy), p, D, L)
    E = [L[0] - D * cy * math.cos(p1), L[1] - D * sy * math.cos(p1), L[2] - D * math.sin(p1)]
    R = [L[0] + D * cy * math.cos(p2), L[1] + D * sy * math.cos(p2), L[2] - D * math.sin(p2)]
    if st['flags'] & 0x08 and not st['flags'] & 0x10:
        E[2] = min(E[2], height(g, E[0], E[1]) - 100)
        R[2] = min(R[2], height(g, R[0], R[1]) - 100)
    shift = 0
    if E[2] > -20:
        shift = -20 - E[2]
    if R[2] > -20 and -20 - R[2] <= shift:
        shift = -20 - R[2]
    if shift:
        E[2] += shift
        R[2] += shift
        L[2] += shift
    if not st['flags'] & 0x04 and st['distance'] > 55:
        E = list(sphere_lift(g, tuple(E)))
    st['eye'] = spring(st['eye'], dt, tuple(E))
    st['rev'] = spring(st['rev'], dt, tuple(R))
    st['look'] = spring(st['look'], dt, tuple(L))
    st['fovT'] = fov
    st['fov'] += clamp01(10 * dt) * (fov - st['fov'])


def tangent_cases():
    """Tangent profiles whose single-precision walk (as the camera computes
    it) reaches the root with a negative discriminant."""
    F = np.float32
    found = []
    rng = np.random.default_rng(7)
    for _ in range(20000):
        D, phi, t = float(F(rng.uniform(200, 900))), float(rng.uniform(0.05, 1.2)), float(rng.uniform(50, 300))
        a = F(math.tan(phi))
        h0 = F(D / math.sin(phi))
        dq = F(D * math.cos(phi) + t * math.sin(phi))
        zq = F((D * math.sin(phi) - t * math.cos(phi)) + 40 * float(dq) / D)
        Df = F(D)
        h1 = F(F(zq - F(F(F(40) * dq) / Df)) - F(0))
        d0, d1 = F(0), dq
        o = min(F(a * d1), h1)
        if not F(F(o * o) + F(d1 * d1)) >= F(Df * Df):
            continue
        if F(a * d1) <= h1:
            continue
        C = F(F(h1 - h0) / F(d1 - d0))
        B = F(h1 - F(d1 * C))
        x = d1 if a == C else F(B / F(a - C))
        if F(F(F(a * x) * F(a * x)) + F(x * x)) >= F(Df * Df):
            continue
        bc = F(F(F(2) * B) * C)
        disc = F(F(bc * bc) - F(F(F(4) * F(F(1) + F(C * C))) * F(F(B * B) - F(Df * Df))))
        if disc < 0:
            found.append((D, phi, t))
            if len(found) == 6:
                break
    assert found, 'no tangent case rounds to a negative discriminant'
    return found


# ---- special controllers ----
def orbit_spring(sp, dt, goal, centre):
    pos, old = sp
    if sum((goal[i] - old[i]) ** 2 for i in range(3)) >= 250000:
        return (goal, goal)
    a = np.array(pos) - np.array(centre)
    b = np.array(goal) - np.array(centre)
    ra, rb = np.linalg.norm(a), np.linalg.norm(b)
    if ra < 0.001 or rb < 0.001:
        return (goal, goal)
    ya, yb = math.atan2(a[1], a[0]), math.atan2(b[1], b[0])
    ea, eb = math.asin(a[2] / ra), math.asin(b[2] / rb)
    if yb - ya > PI:
        yb -= TWO_PI
    elif ya - yb > PI:
        yb += TWO_PI
    k = clamp01(10 * dt)
    r, yy, e = ra + k * (rb - ra), ya + k * (yb - ya), ea + k * (eb - ea)
    return ((centre[0] + r * math.cos(yy) * math.cos(e), centre[1] + r * math.sin(yy) * math.cos(e),
             centre[2] + r * math.sin(e)), goal)


def ring_centroid(agents, centre, inner, outer, token):
    sel = []
    for (x, y, z, t) in agents:
        if abs(x - centre[0]) > outer or abs(y - centre[1]) > outer:
            continue
        if token and t == token:
            continue
        d2 = (x - centre[0]) ** 2 + (y - centre[1]) ** 2
        if inner * inner <= d2 <= outer * outer:
            sel.append((x, y, z))
    if not sel:
        return centre
    a = np.array(sel)
    return tuple(a.mean(axis=0))


def shake_weights(x):
    h = -0.25 * x ** 3 + 0.75 * x ** 2
    return (h - 0.5 * x, 1 - 2 * h, h + 0.5 * x)


# ---- writing ----
def fl(v):
    if v == INF:
        return 'kInf'
    if v == -INF:
        return '-kInf'
    return repr(float(np.float32(v))) + 'f'


def pt(p):
    return '{' + ', '.join(fl(v) for v in p) + '}'


def main(path):
    out = ['// Generated by gen_gmcam_cases.py; do not edit.']
    out.append('constexpr float kWorld[4] = {%s, %s, %s, %s};' % tuple(fl(v) for v in (X0, Y0, X1, Y1)))
    for name, g in GRIDS.items():
        vals = ', '.join(fl(v) for v in g.flatten())
        out.append('const float kGrid%s[%d] = {%s};' % (name, (N + 1) ** 2, vals))

    # Sphere lift: on flat ground, 20 inside the hill, points over and in the
    # outpost's terrain, outside the map.
    rng = np.random.default_rng(70)
    lifts = [('Flat', (0.0, 0.0, -60.0)), ('Flat', (100.0, 37.0, -20.0)), ('Flat', (0.0, 0.0, -40.0))]
    hx, hy = 500.0, 300.0
    lifts.append(('Hill', (hx, hy, height(GRIDS['Hill'], hx, hy) + 20)))
    lifts.append(('Hill', (hx, hy, height(GRIDS['Hill'], hx, hy) - 200)))
    for _ in range(24):
        x, y = rng.uniform(X0 + 60, X1 - 60), rng.uniform(Y0 + 60, Y1 - 60)
        lifts.append(('Outpost', (x, y, height(GRIDS['Outpost'], x, y) + rng.uniform(-80, 40))))
    lifts.append(('Outpost', (X0 + 10, Y1 - 10, height(GRIDS['Outpost'], X0 + 10, Y1 - 10) + 30)))
    lifts.append(('Outpost', (X0 - 1, 0.0, 400.0)))
    lifts.append(('Outpost', (0.0, Y1, 400.0)))
    out.append('struct LiftCase { const float* grid; GrPoint3 p, expect; };')
    out.append('const LiftCase kLiftCases[] = {')
    for name, p in lifts:
        out.append('  {kGrid%s, %s, %s},' % (name, pt(p), pt(sphere_lift(GRIDS[name], p))))
    out.append('};')

    # Slope walks over given profiles (look point at the origin, direction
    # (-1, 0): the profile runs along +x).
    slope_cases = [
        ('flat ground', [(0, 0, 0), (100, 0, 0), (200, 0, 0), (400, 0, 0)], -math.tan(0.3), 400, (0, 0, -50)),
        ('ridge of 30 halfway', [(0, 0, 0), (100, 0, 0), (200, 0, -30), (300, 0, 0), (400, 0, 0)],
         -math.tan(0.05), 400, (0, 0, 0)),
        ('point 10 out', [(0, 0, 0), (10, 0, -300), (400, 0, 0)], -math.tan(0.05), 400, (0, 0, 0)),
        ('segment beyond reach', [(0, 0, 0), (300, 0, 0), (500, 0, -400)], -math.tan(0.1), 400, (0, 0, 0)),
        ('one point', [(0, 0, -900)], -0.2, 400, (0, 0, 0)),
        ('no points', [], -0.2, 400, (0, 0, 0)),
        ('folds back', [(0, 0, 0), (390, 0, -40), (385, 0, -300), (420, 0, -300)], -0.1, 400, (0, 0, 0)),
        ('repeated to the end', [(0, 0, 0), (390, 0, -40), (390, 0, -300), (390, 0, -320)], -0.1, 400, (0, 0, 0)),
    ]
    # Tangent segments below the look point: the first point lies on the
    # tangent to the camera's sphere where the sight line meets it, and the
    # second beyond. In single precision the crossing can round inside the
    # reach with a negative discriminant; the slope is kept (the line to
    # where the segment meets the sphere is the sight line itself).
    for D, phi, t in tangent_cases():
        a = math.tan(phi)
        h0 = D / math.sin(phi)
        tx, th = D * math.cos(phi), D * math.sin(phi)
        dq, hq = tx + t * math.sin(phi), th - t * math.cos(phi)
        pts = [(0, 0, h0), (dq, 0, hq + 40 * dq / D)]
        slope_cases.append(('tangent D %g phi %g' % (D, phi), pts, a, D, (0, 0, 0)))
    out.append('struct SlopeCase { const char* name; uint32_t count; GrPoint3 points[8]; float a0, D; GrPoint3 look;'
               ' float expect; };')
    out.append('const SlopeCase kSlopeCases[] = {')
    for name, pts, a0, D, L in slope_cases:
        exp = slope_walk([tuple(p) for p in pts], a0, D, L)
        if name.startswith('tangent'):
            exp = a0
        body = ', '.join(pt(p) for p in pts) if pts else ''
        out.append('  {"%s", %d, {%s}, %s, %s, %s, %s},' % (name, len(pts), body, fl(a0), fl(D), pt(L), fl(exp)))
    out.append('};')

    # The distance curve.
    st = new_state()
    out.append('struct CurveCase { float distance, expect; };')
    out.append('const CurveCase kCurveCases[] = {')
    for x in (25, 26, 60, 118.75, 212.5, 400, 700, 899, 900):
        out.append('  {%s, %s},' % (fl(x), fl(curve(st, x))))
    out.append('};')

    # The solve step by step over the outpost's terrain: a walk with a turn
    # and a zoom, then a teleport.
    g = GRIDS['Outpost']
    st = new_state()
    frames = []
    look = [300.0, -200.0, 0.0]
    for i in range(40):
        dt = 1 / 30 if i % 7 else 1 / 12
        look[0] += 5.0
        look[1] += 2.0
        look[2] = height(g, look[0], look[1]) - 90
        if i == 10:
            st['yawT'] = wrap(st['yawT'] + 1.2)
        if i == 20:
            st['distT'] = 180.0
            st['pitchT'] = -0.3
        if i == 30:
            look = [900.0, 400.0, 0.0]
            look[2] = height(g, look[0], look[1]) - 90
        tension = 6.0 if i < 25 else 3.0 if i < 28 else 6.0
        fov = 1.3089970 if i < 15 else 1.0
        facing = (0.6, 0.8)
        solve(st, g, dt, tension, tuple(look), facing, fov)
        frames.append((dt, tension, tuple(look), facing, fov, i == 10, i == 20, dict(st)))
    out.append('struct SolveFrame { float dt, tension; GrPoint3 look; GrPoint2 facing; float fov; bool turn, zoom;'
               ' GrPoint3 eye, reverse, lookAt; float yaw, pitch, distance, fovNow, tensionNow; };')
    out.append('const SolveFrame kSolveFrames[] = {')
    for dt, tension, lk, fc, fov, turn, zoom, s in frames:
        out.append('  {%s, %s, %s, {%s, %s}, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s},' % (
            fl(dt), fl(tension), pt(lk), fl(fc[0]), fl(fc[1]), fl(fov), 'true' if turn else 'false',
            'true' if zoom else 'false', pt(s['eye'][0]), pt(s['rev'][0]), pt(s['look'][0]), fl(s['yaw']),
            fl(s['pitch']), fl(s['distance']), fl(s['fov']), fl(s['tension'])))
    out.append('};')

    # Tension back to 6 after 3: by clamp(dt) of the gap each frame.
    t, seq = 3.0, []
    for dt in (0.1, 0.1, 0.5, 2.0):
        t += clamp01(dt) * (6 - t)
        seq.append((dt, t))
    out.append('const float kTensionSteps[][2] = {%s};' % ', '.join('{%s, %s}' % (fl(a), fl(b)) for a, b in seq))

    # The orbit spring: the short way round, a goal at the centre, a jump.
    orbit = []
    sp = ((100.0, 0.0, -50.0), (100.0, 0.0, -50.0))
    for goal, centre, dt in [((-90.0, -10.0, -60.0), (0.0, 0.0, 0.0), 0.05),
                             ((-90.0, -10.0, -60.0), (0.0, 0.0, 0.0), 0.05),
                             ((0.0, 0.0, 0.0), (0.0, 0.0, 0.0), 0.05),
                             ((10.0, 20.0, -30.0), (10.0, 20.0, -30.0), 0.05),
                             ((40.0, 0.0, -40.0), (0.0, 0.0, 0.0), 0.05),
                             ((900.0, 0.0, -40.0), (0.0, 0.0, 0.0), 0.05)]:
        start = sp
        sp = orbit_spring(sp, dt, goal, centre)
        orbit.append((start, goal, centre, dt, sp[0]))
    out.append('struct OrbitCase { GrPoint3 position, oldGoal, goal, centre; float dt; GrPoint3 expect; };')
    out.append('const OrbitCase kOrbitCases[] = {')
    for (pos, old), goal, centre, dt, e in orbit:
        out.append('  {%s, %s, %s, %s, %s, %s},' % (pt(pos), pt(old), pt(goal), pt(centre), fl(dt), pt(e)))
    out.append('};')

    # Ring centroids over a scattered crowd (x, y, z, team token).
    crowd = [(float(x), float(y), float(z), int(t)) for x, y, z, t in zip(
        rng.uniform(-2500, 2500, 30), rng.uniform(-2500, 2500, 30), rng.uniform(-300, 0, 30),
        rng.integers(1, 4, 30))]
    crowd += [(50.0, 20.0, -10.0, 1), (-100.0, 60.0, -20.0, 2), (1200.0, 900.0, -5.0, 3)]
    out.append('struct CrowdAgent { float x, y, z; uint32_t token; };')
    out.append('const CrowdAgent kCrowd[] = {%s};' % ', '.join(
        '{%s, %s, %s, %du}' % (fl(x), fl(y), fl(z), t) for x, y, z, t in crowd))
    out.append('struct RingCase { GrPoint3 centre; float inner, outer; uint32_t token; GrPoint3 expect; };')
    out.append('const RingCase kRingCases[] = {')
    for c, inner, outer, token in [((0.0, 0.0, -100.0), 0, 168, 0), ((0.0, 0.0, -100.0), 1000, 2000, 0),
                                   ((0.0, 0.0, -100.0), 1000, 2000, 2), ((5000.0, 5000.0, 0.0), 0, 168, 0),
                                   ((300.0, -400.0, -50.0), 0, 1500, 3)]:
        out.append('  {%s, %s, %s, %du, %s},' % (pt(c), fl(inner), fl(outer), token,
                                                 pt(ring_centroid(crowd, c, inner, outer, token))))
    out.append('};')

    # The shake curve's weights.
    out.append('const float kShakeWeights[][4] = {%s};' % ', '.join(
        '{%s, %s, %s, %s}' % ((fl(x),) + tuple(fl(w) for w in shake_weights(x))) for x in (0, 0.25, 0.5, 0.9)))

    # Free-fly: W held one second from rest (speed 50) at 100 frames a
    # second, at speed scale 1 and 0.5625 (minus twice).
    for name, scale in (('Fly1', 1.0), ('Fly2', 0.5625)):
        v, moved = 50.0, 0.0
        for _ in range(100):
            moved += v * 0.01
            v = min(v + 1750 * 0.01 * scale, 5000 * scale)
        out.append('constexpr float k%sMoved = %s, k%sSpeed = %s;' % (name, fl(moved), name, fl(v)))

    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
