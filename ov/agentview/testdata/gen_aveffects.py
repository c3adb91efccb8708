#!/usr/bin/env python3
"""Expected values of the agent effects' tests, worked out from the rules in
single precision (numpy): the whoosh's length and place, and the hit-rate
window (which hits of a steady fight may bring the crowd's cheer).
Run it and compare with the constants in avsound_test.cpp."""
import numpy as np

f = np.float32


def whoosh(flight, frm, to):
    ms = max(f(100), (f(flight) - f(0.22)) * f(1000))
    at = [f(a) + f(0.9) * (f(b) - f(a)) for a, b in zip(frm, to)]
    return int(ms), at


def window(times, slot=f(1.5), slots=4):
    """For hits at the clock times, the window's total after each hit."""
    start, head, counts, total, out = f(0), 0, [0] * slots, 0, []
    for now in times:
        now = f(now)
        if now - start >= slot * 8 or now < start:
            start, head, counts, total = now, 0, [0] * slots, 0
        k = int(np.floor((now - start) / slot))
        if k >= slots:
            for _ in range(k - (slots - 1)):
                total -= counts[head]
                counts[head] = 0
                start = f(start + slot)
                head = (head + 1) % slots
            k = slots - 1
        counts[(head + k) % slots] += 1
        total += 1
        out.append(total)
    return out


if __name__ == "__main__":
    for flight in (0.25, 1.0):
        print("whoosh", flight, whoosh(flight, (0, 0, 0), (100, 200, -50)))
    # A hit every 0.35 s from 0.1 s (the window cleared at 0): 16 hits
    # within 6 s; the crowd may cheer once the total passes 15.
    steady = window([0.1 + 0.35 * i for i in range(20)])
    print("steady totals", steady)
    print("first hit with a cheer", next(i + 1 for i, t in enumerate(steady) if t > 15))
    # A hit every 0.5 s: 12 within the 6 s window, never more.
    # The clock set back to 0 after 30 hits (the window's start moved on):
    # the window starts again.
    busy = window([0.1 + 0.35 * i for i in range(30)] + [0.05])
    print("before and after a reset", busy[-2], busy[-1])
    print("slow max", max(window([0.5 * (i + 1) for i in range(40)])))


# ---- weapon streaks ----
CLASSES = {3: (128, 0.3, 128), 5: (128, 0.2, 192), 11: (128, 1.0, 128)}  # limit, lifetime, alpha


def streak(cls, duration, frames, trail=None):
    """Simulates a streak frame by frame: per frame the segments made, the
    highest new-edge alpha, and whether it lives; the new-edge points of
    the last frame's segments (trail(frame) gives base and tip)."""
    limit, life, alpha = CLASSES[cls]
    rate = f(limit) / f(duration)
    decay = f(alpha) / f(life)
    age, created, slots, last, out = f(0), 0, [], -1, []
    pts = trail(0) if trail else None
    older, prev = (pts, pts) if trail else (None, None)
    edges = []
    for i, dt in enumerate(frames):
        dt = f(dt)
        alive = created == 0
        d = int(np.rint(min(dt * decay, f(255))))
        free = []
        for n, s in enumerate(slots):
            s[:] = [max(0, a - d) for a in s]
            if s[0] == 0 and s[1] == 0:
                free.append(n)
                if last == n:
                    last = -1
            else:
                alive = True
        age = f(age + dt)
        target = int(np.floor(min(age * rate, f(limit))))
        edges = []
        if created < target:
            cur = trail(i + 1) if trail else None
            n = target - created
            for k in range(1, n + 1):
                t = f(k) / f(n)
                pa = slots[last] if last >= 0 else [alpha, alpha]
                if t >= 1:
                    na = [alpha, alpha]
                else:
                    na = [int(np.rint(f(a) + t * (f(alpha) - f(a)))) for a in pa]
                if trail:
                    w = f(0.75) * t * t - f(0.25) * t * t * t
                    ka, kb, kc = w - t / f(2), f(1) - f(2) * w, w + t / f(2)
                    edges.append([cur[e] if t >= 1 else ka * older[e] + kb * prev[e] + kc * cur[e] for e in range(2)])
                if free:
                    slot = free.pop()
                    slots[slot] = na
                else:
                    slot = len(slots)
                    slots.append(na)
                last = slot
                created += 1
            if trail:
                older, prev = prev, cur
        out.append((created, max([max(s) for s in slots], default=0), alive, len(slots)))
    return out, edges


def streak_cases():
    out, _ = streak(5, 0.5, [0.01] * 80)
    for frame in (10, 25, 50, 51, 69, 70):
        print("class 5 after frame", frame, "created, top alpha, alive, slots", out[frame - 1])
    print("class 5 ends after frame", next(i + 1 for i, o in enumerate(out) if not o[2]))
    out, _ = streak(11, 1.0, [0.003] * 10)
    print("class 11 3 ms frames", out[-1])

    def trail(i):
        base = np.array([10 * i, 5 * i * i, 0], dtype=f)
        return (base, base + np.array([0, 0, -50], dtype=f))

    out, edges = streak(3, 1.0, [0.1, 0.1, 0.1], trail)
    print("class 3 curve, frame 3:", out[-1][0] - out[-2][0], "segments")
    for k in (0, len(edges) // 2, len(edges) - 1):
        print("  segment", k, "base", [float(x) for x in edges[k][0]], "tip", [float(x) for x in edges[k][1]])


# ---- projectiles ----
def hill(height, centre=300.0, width=80.0):
    return lambda x, y: f(-height * np.exp(-((x - centre) / width) ** 2))


def follow(sx, sy, ex, ey, ground):
    """The terrain double's points: every 48 units along the line, both ends."""
    length = np.hypot(f(ex) - f(sx), f(ey) - f(sy))
    n = max(1, int(np.ceil(length / f(48))))
    pts = []
    for i in range(n + 1):
        t = f(i) / f(n)
        x, y = f(sx) + t * (f(ex) - f(sx)), f(sy) + t * (f(ey) - f(sy))
        pts.append((x, y, f(ground(x, y))))
    return pts


def arc(start, end, T, ground):
    """(accepted, a, vz) of a flight."""
    T = f(T)
    pts = follow(start[0], start[1], end[0], end[1], ground)
    d = [np.hypot(p[0] - f(start[0]), p[1] - f(start[1])) for p in pts]
    h = [p[2] - f(start[2]) for p in pts]
    h_last = min(h[-1], f(end[2]) - f(start[2]))
    speed = d[-1] / T
    a = f(720)
    vz = h_last / T - T * a
    if T > f(0.25):
        for i in range(1, len(pts) - 1):
            t = d[i] / speed
            if t * (t * a + vz) > h[i]:
                den = (d[i] - speed * T) * d[i] * T
                if den == 0:
                    continue
                a = min(speed * (T * speed * h[i] - d[i] * h_last) / den, f(7200))
                vz = h_last / T - T * a
    ok = abs(a) <= 7200 and abs(vz) <= 5000
    return ok, float(a), float(vz)


def projectile_cases():
    ok, a, vz = arc((0, 0, 0), (600, 0, 0), 1.0, lambda x, y: 0.0)
    print("flat 600 in 1 s: a", a, "vz", vz, "mid z", 0.5 * (vz + a * 0.5))
    for height in (100, 400, 3000):
        print("hill", height, "1 s:", arc((0, 0, 0), (600, 0, 0), 1.0, hill(height)))
    print("hill 2000 in 0.5 s:", arc((0, 0, 0), (600, 0, 0), 0.5, hill(2000)))
    print("hill 400 in 0.2 s:", arc((0, 0, 0), (600, 0, 0), 0.2, hill(400)))


# ---- footprints ----
def cut_all(polys, a, b, d):
    out = []
    for poly in polys:
        sd = [f(a) * p[0] + f(b) * p[1] - f(d) for p in poly]
        if not any(x > 1e-8 for x in sd) or not any(x < -1e-8 for x in sd):
            out.append(poly)
            continue
        fr, bk = [], []
        for i in range(len(poly)):
            p, q, sp, sq = poly[i], poly[(i + 1) % len(poly)], sd[i], sd[(i + 1) % len(poly)]
            if sp > 1e-8:
                fr.append(p)
            elif sp < -1e-8:
                bk.append(p)
            else:
                fr.append(p)
                bk.append(p)
            if (sp > 1e-8 and sq < -1e-8) or (sp < -1e-8 and sq > 1e-8):
                t = sp / (sp - sq)
                m = (p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]))
                fr.append(m)
                bk.append(m)
        out += [fr, bk]
    return out


def footprint(x, y, fx, fy, size):
    """(pieces, vertices) of a print on flat ground."""
    n = np.array([0, 0, -1], dtype=f)
    fw = np.cross(n, np.cross(np.array([fx, fy, 0], dtype=f), n))
    fw = fw / np.linalg.norm(fw)
    sd = np.cross(n, fw)
    S, L = sd * f(3.5) * f(size), fw * f(7) * f(size)
    quad = [(f(x) + sx * S[0] + lx * L[0], f(y) + sx * S[1] + lx * L[1])
            for sx, lx in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    xs, ys = [q[0] for q in quad], [q[1] for q in quad]
    D, C = f(0.70710677), 96
    polys = [quad]
    c0, c1 = int(np.floor(min(xs) / C)), int(np.floor(max(xs) / C))
    r0, r1 = int(np.floor(min(ys) / C)), int(np.floor(max(ys) / C))
    if c0 == c1 and r0 == r1:
        polys = cut_all(polys, -D, D, D * C * (r0 - c0))
    else:
        for k in range(c0 + 1, c1 + 1):
            polys = cut_all(polys, 1, 0, C * k)
        for k in range(r0 + 1, r1 + 1):
            polys = cut_all(polys, 0, 1, C * k)
        for m in range(int(np.ceil((min(ys) - max(xs)) / C)), int(np.floor((max(ys) - min(xs)) / C)) + 1):
            polys = cut_all(polys, -D, D, D * C * m)
    polys = [p for p in polys if len(p) >= 3]
    return len(polys), sum(len(p) for p in polys)


def footprint_cases():
    # Placements with no quad corner on a grid line or diagonal. A cut
    # through a grid corner leaves slivers whose number turns on the last
    # bits of the corner (the larger prints): the tests check those by area.
    for case in ((1003.7, 1001.3, 1, 0.3, 1), (1008.2, 1010.9, 1, 0.1, 1), (961.3, 958.1, 1, 0.3, 1),
                 (958.9, 961.7, 1, 2.1, 1), (1010.3, 1001.7, 3, 1, 4), (1003.7, 1001.3, 1, 0.3, 20),
                 (1003.7, 1001.3, 1, 0.3, 60), (1003.7, 1001.3, 1, 0.3, 100)):
        print("print", case, "pieces, vertices", footprint(*case))
    # The ring: prints facing (1, 0.1) at cell centres, each cut by its
    # cell's diagonal.
    print("cell centre print", footprint(1008.2, 1010.9, 1, 0.1, 1))


# ---- battle music ----
def intensity(party_levels, foes):
    """foes: (level, distance, glowing); strong: a glowing foe is near."""
    party = sum(party_levels)
    party = 1 if not party_levels or party < 2 else party
    total, strong = 0, False
    for level, distance, glow in foes:
        if not distance < 2400:
            continue
        if glow:
            level *= 4
            strong = True
        if distance > 1200:
            level //= 3
        total += level
    return f(total) / f(party), strong


def music_cases():
    print("three level-10 foes at 1,000:", intensity([20], [(10, 1000, False)] * 3))
    print("at 1,500:", intensity([20], [(10, 1500, False)] * 3))
    print("one glowing at 1,000, two plain:", intensity([20], [(10, 1000, True), (10, 1000, False), (10, 1000, False)]))
    print("one glowing at 1,500:", intensity([20], [(10, 1500, True)]))
    print("beyond 2,400 and no party:", intensity([], [(10, 2500, False), (1, 100, False)]))


if __name__ == "__main__":
    streak_cases()
    projectile_cases()
    footprint_cases()
    music_cases()
