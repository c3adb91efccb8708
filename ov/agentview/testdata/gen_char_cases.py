#!/usr/bin/env python3
"""Expected values of the character records' and views' tests
(avchar_test.cpp), from the rules of the character data and view: shown
fractions, clamped changes, rescaled maxima, name colours and the selection
mask test. Prints the C++ tables that the test holds."""
import numpy as np


def F(x):
    t = "%.9g" % float(x)
    return (t if "." in t or "e" in t else t + ".0") + "f"


f = np.float32


def shown(server, local):
    return min(max(min(f(server), f(local)), f(0)), f(1))


def clamp_change(server, local, amount):
    s = min(f(server), f(local))
    v = min(s + f(amount), f(1))
    return max(v, s if s <= 0 else f(0))


print("// {server, local, amount, local after, shown after}")
for sv, lv, a in ((0.4, 0.7, -0.5), (0.4, 0.7, 0.1), (1, 1, -0.25), (0.0, 0.5, -0.2), (-0.1, 1, 0.05), (0.9, 0.95, 0.5)):
    la = clamp_change(sv, lv, a)
    print("{%s, %s, %s, %s, %s}," % (F(sv), F(lv), F(a), F(la), F(shown(sv, la))))


def rescale(v, r, o, m):
    if m == 0:
        return f(1), f(0)
    if o == 0:
        return f(v), f(r)  # a fresh record: the new maximum unscaled
    change = f(m) - f(o)
    if change > 0:
        change = min(change, f(m) - f(v) * f(o))
    return (f(v) * f(o) + change) / f(m), f(r) * f(o) / f(m)


print("// {value, rate, old, new, value after, rate after}")
for v, r, o, m in ((1, 0.01, 100, 200), (0.5, 0.02, 100, 200), (0.5, 0.02, 200, 100), (0.25, 0, 400, 500),
                   (1, 0.5, 0, 480), (0.7, 0, 0, 0), (1, 0, 480, 480)):
    va, ra = rescale(v, r, o, m)
    print("{%s, %s, %d, %d, %s, %s}," % (F(v), F(r), o, m, F(va), F(ra)))


def name_color(dead, alleg, player, own, game, group, teams, team, enemy2):
    if player and not game:
        c = 0xFF40FF40 if own else (0xFF6060FF if group > 1 else 0xFF9BBEFF)
    elif dead:
        c = 0xFFA0A0A0
    else:
        c = {3: 0xFFFF0000, 6: 0xFFA0FF00}.get(alleg, 0xFF00FF00)
    if game and teams:
        if team:
            c = team if not dead else (team & 0xFF000000) | sum((((team >> s) & 0xFF) * 3 // 4) << s for s in (0, 8, 16))
        elif enemy2:
            c = 0xFFA0A0A0
    return c


print("// {dead, allegiance, player, own, gameMap, groupCount, teamColors, teamColor, enemy2, colour}")
def B(x):
    return "true" if x else "false"
for case in ((0, 1, 0, 0, 1, 1, 0, 0, 0), (0, 3, 0, 0, 1, 1, 0, 0, 0), (0, 6, 0, 0, 1, 1, 0, 0, 0),
             (1, 3, 0, 0, 1, 1, 0, 0, 0), (0, 1, 1, 1, 0, 1, 0, 0, 0), (0, 1, 1, 0, 0, 2, 0, 0, 0),
             (0, 1, 1, 0, 0, 1, 0, 0, 0), (1, 1, 1, 0, 0, 1, 0, 0, 0), (0, 1, 1, 0, 1, 1, 0, 0, 0),
             (0, 3, 0, 0, 1, 1, 1, 0xFF2040C0, 0), (1, 3, 0, 0, 1, 1, 1, 0xFF2040C0, 0),
             (0, 3, 0, 0, 1, 1, 1, 0, 1), (0, 3, 0, 0, 1, 1, 1, 0, 0), (0, 3, 0, 0, 0, 1, 1, 0xFF2040C0, 1)):
    d, a, p, o, g, gr, t, tc, e = case
    print("{%s, %d, %s, %s, %s, %d, %s, 0x%08Xu, %s, 0x%08Xu}," % (B(d), a, B(p), B(o), B(g), gr, B(t), tc, B(e),
                                                                    name_color(*case)))

ALLOW = {1: 0x1, 2: 0x2, 3: 0x8, 4: 0x10, 5: 0x40, 6: 0x80}
DEAD_OUT = {1: 0x800, 2: 0x1000, 3: 0x2000, 4: 0x4000, 5: 0x8000, 6: 0x10000}
LIVE_OUT = {1: 0x40000, 2: 0x80000, 3: 0x100000, 4: 0x200000, 5: 0x400000, 6: 0x800000}
KIND = 219


def match(mask, alleg, player, cls, dead, bundle, look3, focus):
    if cls & 0x10000:
        return False, 0.0
    skip = (mask & 0x100 and player) or (mask & 0x20 and cls & 0x10) or (mask & 0x4 and bundle)
    if not skip:
        if not (mask & KIND) or alleg not in ALLOW or not (mask & ALLOW[alleg]):
            return False, 0.0
    w = 0.0
    if dead:
        if not cls & 0x8:
            return False, 0.0
        if alleg in DEAD_OUT and mask & DEAD_OUT[alleg]:
            return False, 0.0
        if look3 and mask & 0x20000:
            return False, 0.0
        if mask & 0x4000000:
            w = 1.0
    elif alleg in LIVE_OUT and mask & LIVE_OUT[alleg]:
        return False, 0.0
    if mask & 0x2000000 and focus:
        return False, 0.0
    if mask & 0x8000000 and alleg == 6:
        w = 1.0
    return True, w


print("// {mask, allegiance, player, class flags, dead, bundle, status 0x4, focus, match, weight}")
for case in ((0xDB, 1, 0, 0, 0, 0, 0, 0), (0xDB, 3, 0, 0, 0, 0, 0, 0), (0x1, 1, 0, 0, 0, 0, 0, 0),
             (0x2, 2, 0, 0, 0, 0, 0, 0), (0x10, 3, 0, 0, 0, 0, 0, 0), (0x8, 3, 0, 0, 0, 0, 0, 0),
             (0x100, 7, 1, 0, 0, 0, 0, 0), (0x100, 7, 0, 0, 0, 0, 0, 0), (0x20, 2, 0, 0x10, 0, 0, 0, 0),
             (0x4, 2, 0, 0, 0, 1, 0, 0), (0xDB, 1, 0, 0x10000, 0, 0, 0, 0), (0xDB, 1, 0, 0, 1, 0, 0, 0),
             (0xDB, 1, 0, 0x8, 1, 0, 0, 0), (0xDB | 0x800, 1, 0, 0x8, 1, 0, 0, 0), (0xDB | 0x4000000, 3, 0, 0x8, 1, 0, 0, 0),
             (0xDB | 0x20000, 3, 0, 0x8, 1, 0, 1, 0), (0xDB | 0x40000, 1, 0, 0, 0, 0, 0, 0), (0xDB | 0x100000, 3, 0, 0, 0, 0, 0, 0),
             (0xDB | 0x2000000, 1, 0, 0, 0, 0, 0, 1), (0xDB | 0x8000000, 6, 0, 0, 0, 0, 0, 0), (0x80, 6, 0, 0, 0, 0, 0, 0),
             (0x40, 5, 0, 0, 0, 0, 0, 0), (0xFF, 7, 0, 0, 0, 0, 0, 0), (0x400, 1, 0, 0, 0, 0, 0, 0)):
    m, w = match(*case)
    mask, a, p, c, d, b, l3, fo = case
    print("{0x%08Xu, %d, %s, 0x%Xu, %s, %s, %s, %s, %s, %s}," % (mask, a, B(p), c, B(d), B(b), B(l3), B(fo), B(m), F(w)))


def bar_quads(value, highlighted):
    v = f(min(max(value, 0.0), 1.0))
    e = f(1) / f(63) if v >= f(1) / f(31.5) else v / f(2)
    out = []
    for q, (xs, us, w) in enumerate(((f(0), f(0), e), (e, e, v - f(2) * e), (v - e, f(1) - e, e), (v, v, f(1) - v))):
        x0 = xs * f(27) - f(13.5)
        u0 = (us * f(252) + f(2)) / f(256)
        u1 = (xs * f(252) + f(2)) / f(256)
        r0 = f(2) if q < 3 else f(3)
        r1 = f(1) if highlighted else f(0)
        v0 = (r0 * f(32) + f(2)) / f(128)
        v1 = (r1 * f(32) + f(2)) / f(128)
        out.append((x0, x0 + w * f(27), u0, u0 + w * f(252) / f(256), v0, v0 + f(0.21875), u1,
                    u1 + w * f(252) / f(256), v1, v1 + f(0.21875)))
    return out


print("// bar quads {value, highlighted, quad, x0, x1, u0a, u0b, v0a, v0b, u1a, u1b, v1a, v1b}")
for value, hl in ((1.0, False), (0.5, True), (0.02, False), (0.0, True)):
    for q, quad in enumerate(bar_quads(value, hl)):
        print("{%s, %s, %d, %s}," % (F(value), B(hl), q, ", ".join(F(x) for x in quad)))
