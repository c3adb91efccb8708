#!/usr/bin/env python3
"""Expected values of the animation choice's tests (avcharanim_test.cpp):
locomotion rows and sectors, sequence lookups through the styles'
fallbacks, state bits and time scales, from the animation rules."""
import math

import numpy as np

f = np.float32


def F(x):
    t = "%.9g" % float(x)
    return (t if "." in t or "e" in t else t + ".0") + "f"

LETTERS = "uswhbtprcdya"
FALLBACKS = [[0, 1, 9, 5, 3, 4, 8, 7], [1, 9, 5, 0, 3, 4, 8, 7], [2, 1, 9, 5, 0, 3, 4, 7],
             [3, 4, 2, 1, 9, 0, 8, 7], [4, 1, 2, 9, 0, 3, 8, 7], [5, 1, 7, 8, 0, 4, 3, 9],
             [6, 3, 4, 0, 1, 8, 7, 9], [7, 1, 2, 8, 9, 0, 4, 3], [8, 7, 1, 2, 9, 0, 3, 4],
             [9, 1, 2, 5, 0, 3, 8, 4], [10, 3, 8, 2, 1, 0, 7, 9], [11, 5, 1, 8, 2, 7, 3, 9]]
# The agent view's binding rows of the sequence fallback table.
SEQ_FALLBACK = {0x337C96C1: (0x3712868A, None), 0x33E47BF0: (None, None), 0x365BD0E4: (0x365BEA51, 0x365BE353)}
ROWS = {2: ([0x33e46f23], 0), 41: ([0x337c96c1], 0), 43: ([0x3011e7b1], 0), 44: ([0x34d2901f], 1),
        5: ([0x370d234d, 0x33e3fea7], 0), 21: ([0x365bd0e4], 0)}
LOCO = {"swim": [29, 29, 29, 20, 18, 19, 29, 29], "sprint": [30, 30, 26, 20, 18, 19, 25, 30],
        "run": [24, 28, 26, 20, 18, 19, 25, 27], "combat": [21, 23, 26, 20, 18, 19, 25, 22],
        "walk": [17, 17, 17, 20, 18, 19, 17, 17]}


def letter_index(ch):
    i = ord(ch) - ord('a')
    if ch > 'j': i -= 1
    if ch > 'u': i -= 1
    if ch == 'v': i -= 4
    if ch == 'z': i -= 1
    if ch > 'y': i -= 1
    return i


def search_key(style, key):
    return (letter_index(LETTERS[style]) + 23 * key - 0x20000000) & 0xFFFFFFFF


def fallback(key, attempt):
    if attempt == 0:
        return key
    row = SEQ_FALLBACK.get(key)
    return None if row is None else row[attempt - 1]


def lookup(present, style, anim):
    """present: set of search keys in the model. The search key found, or None."""
    keys, option = ROWS[anim]
    for k in keys:
        for attempt in range(3):
            fk = fallback(k, attempt)
            if fk is None:
                continue
            allowed = 1 if attempt == 0 and option & 1 else 8
            order = FALLBACKS[style][:allowed]
            if allowed > 1:
                order = order + [s for s in range(12) if s not in order]
            for s in order:
                if search_key(s, fk) in present:
                    return search_key(s, fk)
    return None


# Models: each a list of (style, name key) present.
MODELS = {
    "d_only": [(9, 0x33e46f23)],
    "a_and_d": [(11, 0x33e46f23), (9, 0x33e46f23)],
    "s_44_43": [(1, 0x34d2901f), (1, 0x3011e7b1)],
    "combat_idle_t": [(5, 0x3712868A)],
    "second_key": [(3, 0x33e3fea7)],
    "walk_fallback": [(0, 0x365BE353)],
}
print("// {model, style, animation, found, search key}")
for name, pres in MODELS.items():
    present = {search_key(s, k) for s, k in pres}
    for style, anim in ((0, 2), (10, 2), (6, 2), (0, 44), (1, 44), (0, 43), (0, 41), (2, 5), (7, 21)):
        r = lookup(present, style, anim)
        print('{"%s", %d, %d, %s, 0x%08Xu},' % (name, style, anim, "true" if r is not None else "false", r or 0))

print("// sorted search keys of each model")
for name, pres in MODELS.items():
    print(name, ", ".join("0x%08Xu" % k for k in sorted({search_key(s, k) for s, k in pres})))


def sector(fx, fy, nx, ny):
    dot = f(fx) * f(nx) + f(fy) * f(ny)
    if dot > f(0.92388): return 0
    if dot < f(-0.92388): return 4
    cross = f(fx) * f(ny) - f(fy) * f(nx)
    if cross >= 0:
        return 7 if dot > f(0.382683) else 6 if dot > f(-0.382683) else 5
    return 1 if dot > f(0.382683) else 2 if dot > f(-0.382683) else 3


def loco(vx, vy, fx, fy, tp, tn, swim, player, combat):
    s2 = f(vx) * f(vx) + f(vy) * f(vy)
    if s2 == 0:
        return 31 if tp else 32 if tn else 63
    sp = np.sqrt(s2, dtype=np.float32)
    sec = sector(fx, fy, f(vx) / sp, f(vy) / sp)
    if swim: row = "swim"
    elif player and s2 >= 99225: row = "sprint"
    elif s2 >= 22500: row = "combat" if combat else "run"
    else: row = "walk"
    return LOCO[row][sec]


print("// {vx, vy, fx, fy, turning+, turning-, swim, player, combat, animation}")


def B(x):
    return "true" if x else "false"


for c in ((0, 0, 1, 0, 1, 0, 0, 0, 0), (0, 0, 1, 0, 0, 1, 0, 0, 0), (0, 0, 1, 0, 0, 0, 0, 0, 0),
          (-200, 0, 1, 0, 0, 0, 0, 0, 0), (0, 100, 1, 0, 0, 0, 0, 0, 0), (0, 200, 1, 0, 0, 0, 0, 0, 0),
          (0, -200, 1, 0, 0, 0, 0, 0, 0), (150, 0, 1, 0, 0, 0, 0, 0, 0), (149.9, 0, 1, 0, 0, 0, 0, 0, 0),
          (315, 0, 1, 0, 0, 0, 0, 1, 0), (315, 0, 1, 0, 0, 0, 0, 0, 0), (314.9, 0, 1, 0, 0, 0, 0, 1, 0),
          (200, 0, 1, 0, 0, 0, 0, 0, 1), (200, 0, 1, 0, 0, 0, 1, 0, 0), (141.4, 141.4, 1, 0, 0, 0, 0, 0, 0),
          (141.4, -141.4, 1, 0, 0, 0, 0, 0, 0), (-141.4, 141.4, 1, 0, 0, 0, 0, 0, 1), (0, 200, 0, 1, 0, 0, 0, 0, 0)):
    print("{%s, %s, %s, %s, %s, %s, %s, %s, %s, %d}," % (F(c[0]), F(c[1]), F(c[2]), F(c[3]), B(c[4]), B(c[5]),
                                                          B(c[6]), B(c[7]), B(c[8]), loco(*c)))

print("// time scales {length, seconds, scale, limited}")
for L, s in ((2, 0.03), (2, 1), (2, 0), (2, -1), (1.5, 0.5), (50, 1), (50.5, 1)):
    if s <= 0:
        print("{%s, %s, 1.0f, false}," % (F(L), F(s)))
        continue
    sc = f(L) / f(s)
    lim = sc > 50
    print("{%s, %s, %s, %s}," % (F(L), F(s), F(1.0 if lim else sc), B(lim)))

# The idle (2) and its fidget (6) in style d, for the view's trigger test.
print("// idle 2 and fidget 6 in style d:", "0x%08Xu 0x%08Xu" % (search_key(9, 0x33e46f23), search_key(9, 0x33e46e31)))
# The idle (2) in styles u and w and the walk (17) in style u, for the
# weapon-change test.
print("// idle 2 in u and w, walk 17 in u:", " ".join("0x%08Xu" % k for k in sorted(
    (search_key(0, 0x33e46f23), search_key(2, 0x33e46f23), search_key(0, 0x365be353)))))
