#!/usr/bin/python3
"""Type labels of skills: every type with and without the elite (E), touch
(T) and half-range (H) flags, attack and global skills, with preference 50
on and off and the bare form. Written out from the rules as a C++ table
{type, flags, attackCompat, comboState, profession, title, pref50, bare,
text id, logged}. A combination the skill table never holds is logged and
takes the plain label of its kind."""
import itertools
import sys

E, T, H = 0x4, 0x2, 0x8
SECOND = 0x800000

# type: (plain, elite or None, (H plain, H elite) or None, (T plain, T elite) or None)
ORDINARY = {
    1: (34036, None, None, None), 2: (931, None, None, None), 3: (956, 957, None, None),
    4: (948, 949, (64890, 71977), (64891, 64889)), 5: (946, 947, (64887, 71976), (64888, 64886)),
    6: (950, 951, None, None), 7: (936, 937, (82819, 82818), (64885, 64884)), 8: (940, 941, None, None),
    9: (32224, 32225, None, None), 10: (960, 961, (71979, 71978), (64895, 64894)),
    11: (32222, 32223, None, None), 12: (952, 953, None, None), 13: (52243, None, None, None),
    15: (944, 945, None, None), 16: (942, 943, None, None), 19: (923, 924, None, None),
    20: (938, 939, None, None), 21: (958, 959, None, None), 23: (32219, None, None, None),
    24: (32220, 32221, None, None), 25: (954, 955, None, None), 26: (38863, 39729, None, None),
    27: (36382, 36383, None, None), 28: (18450, 18451, None, None), 29: (51773, None, None, None),
}
# attackCompat with combo state 0: (plain, elite, variant flag, variant pair)
ATTACK0 = {255: (911, 912, 0, None), 1: (913, 914, 0, None), 2: (915, 916, H, (64883, 71973)),
           16: (917, 918, 0, None), 185: (919, 920, 0, None), 128: (921, 922, 0, None),
           32: (36630, 36631, 0, None), 64: (36632, 36633, T, (71975, 71974)), 70: (40705, 40706, 0, None)}
COMBO8 = {3: (925, 926), 1: (927, 928), 2: (929, 930)}


def pick(f, pair):
    return pair[1] if f & E else pair[0]


def ordinary(t, f):
    if t not in ORDINARY:
        return 3, True
    plain, elite, half, touch = ORDINARY[t]
    bad = False
    if elite is None and f & E:
        bad = True
    if t == 6:
        bad = bad or bool(f & H)
    elif half is None:
        bad = bad or bool(f & (H | T))
    else:
        bad = bad or bool((f & H) and (f & T))
    if bad:
        return plain, True
    if t == 6 and f & SECOND:
        return pick(f, (92313, 92312)), False
    if half and f & H:
        return pick(f, half), False
    if touch and f & T:
        return pick(f, touch), False
    return (pick(f, (plain, elite)) if elite else plain), False


def attack(ac, cs, f):
    if cs == 0:
        if ac not in ATTACK0:
            return 3, True
        plain, elite, vflag, vpair = ATTACK0[ac]
    elif cs <= 3 and ac == 8:
        plain, elite = COMBO8[cs]
        vflag, vpair = 0, None
    elif cs <= 3 and ac == 185:
        plain, elite, vflag, vpair = 919, 920, 0, None
    else:
        return 3, True
    if f & (H | T) & ~vflag:
        return plain, True
    if vflag and f & vflag:
        return pick(f, vpair), False
    return pick(f, (plain, elite)), False


def glob(prof, title, f):
    if title == 40:
        pair = (73526, 73527)
    elif prof == 2:
        pair = (932, 933)
    elif prof == 8:
        pair = (934, 935)
    else:
        return 3, True
    if f & (H | T):
        return pair[0], True
    return pick(f, pair), False


def label(t, flags, ac, cs, prof, title, pref, bare):
    if t in (17, 18):
        return 1, False
    f = flags
    if bare:
        f &= ~(E | T | H)
    if not pref:
        f &= ~(T | H)
    if t == 14:
        return attack(ac, cs, f)
    if t == 22:
        return glob(prof, title, f)
    return ordinary(t, f)


def main():
    rows = []
    subsets = [sum(c) for n in range(4) for c in itertools.combinations((E, T, H), n)]
    for pref, bare in itertools.product((0, 1), (0, 1)):
        for t in list(range(0, 31)):
            if t in (14, 22):
                continue
            extra = [0, SECOND] if t == 6 else [0]
            for f, x in itertools.product(subsets, extra):
                rows.append((t, f | x, 0, 0, 0, 48, pref, bare))
        for ac, cs in [(a, 0) for a in list(ATTACK0) + [4]] + [(8, s) for s in (1, 2, 3)] + \
                      [(185, s) for s in (1, 2, 3)] + [(16, 1), (8, 4)]:
            for f in subsets:
                rows.append((14, f, ac, cs, 0, 48, pref, bare))
        for prof, title in ((2, 48), (8, 48), (5, 40), (5, 48)):
            for f in subsets:
                rows.append((22, f, 0, 0, prof, title, pref, bare))
    with open(sys.argv[1], "w") as out:
        for r in rows:
            text, logged = label(*r)
            out.write("{%s, %u, %u},\n" % (", ".join(str(v) for v in r), text, 1 if logged else 0))


main()
