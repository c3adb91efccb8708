#!/usr/bin/python3
"""Expected values of the dye window's rules, written as C++ tables.

Mixes of slot colour values (digits appended lowest first, digits of 14 or
15 skipped, the last four kept), the warning of each check, the tint of a
mix (material-0 colour entries of the project's table turned into RGB in
single precision, mixed per channel with numpy) and the one-slot-per-unit rule.
"""
import os
import random
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "..", "..", "..", "const", "data", "itemcolormaterial.tsv")


def read_material0():
    rows = {}
    with open(TABLE) as f:
        for line in f:
            if line.startswith("#") or line.startswith("material"):
                continue
            v = [int(x) for x in line.split("\t")]
            if v[0] == 0:
                rows[v[1]] = v[2:]
    return [rows[i] for i in range(14)]


MAT0 = read_material0()


def to_byte(x):
    r = int(np.floor(np.float32(x) * np.float32(255.0) + np.float32(0.5)))
    return max(0, min(255, r))


F = np.float32
# The colour services' constants for a third and two thirds of the hue.
THIRD, TWO_THIRDS = F(0.333333), F(0.666666)


def hue_to_channel(p, q, t):
    if t < 0:
        t = F(t + F(1))
    if t > 1:
        t = F(t - F(1))
    if F(6) * t < 1:
        v = p + (q - p) * F(6) * t
    elif F(2) * t < 1:
        v = q
    elif F(3) * t < 2:
        v = p + (q - p) * (TWO_THIRDS - t) * F(6)
    else:
        v = p
    return min(max(F(v), F(0)), F(1))


def entry_rgb(e):
    """A colour entry's RGB bytes: hue b2/255, saturation b3/64 (at most 1),
    lightness b4/510 + 0.25, converted from HSL in single precision."""
    h = F(e[2]) / F(255)
    s = min(F(e[3]) / F(64), F(1))
    l = F(e[4]) / F(510) + F(0.25)
    if s == 0:
        return [to_byte(l)] * 3
    q = l * (F(1) + s) if l < 0.5 else l + s - s * l
    p = F(2) * l - q
    return [to_byte(hue_to_channel(p, q, F(h + THIRD))), to_byte(hue_to_channel(p, q, h)),
            to_byte(hue_to_channel(p, q, F(h - THIRD)))]


def digits(v):
    out = []
    while v:
        out.append(v & 15)
        v >>= 4
    return out


def color_digits(v):
    return [d for d in digits(v & 0x3FFFF) if d < 14]


def mix_build(colors):
    m = 0
    for c in colors:
        for d in color_digits(c):
            m = m * 16 + d
    return m & 0xFFFF


def counters(v):
    c = [0] * 16
    for d in digits(v):
        c[d] = (c[d] + 1) % 4
    return c


def warning(has_item, colors, flags, item_color):
    m = mix_build(colors)
    if not has_item:
        return 56451
    if m == 0:
        return 56450
    ns = [len(color_digits(c)) for c in colors if c]
    if any(n == 1 for n in ns) and any(n > 1 for n in ns):
        return 56400
    ds = digits(m)
    if len(ds) > 1:
        nz = [d for d in ds if d]
        if all(a == b for a, b in zip(nz, nz[1:])):
            return 56453
    if flags & 0x20000000 and counters(item_color) == counters(m):
        return 56452
    return 1


def tint(m):
    ds = digits(m & 0xFFFF)
    if not ds:
        return 0xFF808080
    rgb = np.array([entry_rgb(MAT0[d]) for d in ds], dtype=np.int64)
    mixed = 255 - np.floor_divide(np.sum(255 - rgb, axis=0), len(ds))
    mixed = np.minimum(mixed, 255)
    return 0xFF000000 | int(mixed[0]) << 16 | int(mixed[1]) << 8 | int(mixed[2])


def to_empty(dyes, slot, dye, quantity):
    if not dye:
        return 0
    others = max(quantity, 1) - 1
    held = 0
    mask = 0
    for i, d in enumerate(dyes):
        if i == slot or d != dye:
            continue
        held += 1
        if held > others:
            mask |= 1 << i
    return mask


def main():
    rnd = random.Random(120)
    out = []
    mixes = [
        ([0, 0, 0, 0], 0, 0, 0),
        ([3, 0, 0, 0], 0, 0, 0),
        ([3, 3, 3, 0], 0, 0, 0),          # one colour three times
        ([0x21, 0x543, 0x6, 0], 0, 0, 0),  # six digits: the last four
        ([0x12, 0x34, 0, 0], 0x20000000, 0x4321, 0),
        ([0x12, 0x34, 0, 0], 0x20000000, 0x1234, 0),  # same counts, other order
        ([0x12, 0x34, 0, 0], 0, 0x4321, 0),           # old form: never the same
        ([2, 0x34, 0, 0], 0, 0, 0),                   # single and multi
        ([0xE2, 0xF, 0, 0], 0, 0, 0),                 # digits 14 and 15 skipped
        ([0x3FFFF, 0, 0, 0], 0, 0, 0),
        ([0x101, 0, 0, 0], 0, 0, 0),                  # a zero digit inside
        ([0x102, 0, 0, 0], 0, 0, 0),
        ([5, 5, 0, 0], 0x20000000, 0x55, 0),
        ([5, 0, 0, 0], 0x20000000, 0x55555, 0),       # counts wrap at 4
    ]
    for _ in range(40):
        colors = [rnd.choice([0, rnd.randrange(1, 14), rnd.randrange(0, 1 << 18)]) for _ in range(4)]
        mixes.append((colors, rnd.choice([0, 0x20000000]), rnd.randrange(0, 1 << 16), 0))
    out.append("struct DyeMixCase { uint32_t colors[4], flags, itemColor, mix, warning, noItem, tint; };")
    out.append("const DyeMixCase kDyeMixCases[] = {")
    for colors, flags, item_color, _ in mixes:
        m = mix_build(colors)
        out.append("  {{0x%x, 0x%x, 0x%x, 0x%x}, 0x%x, 0x%x, 0x%x, %d, %d, 0x%08Xu}," % (
            *colors, flags, item_color, m, warning(True, colors, flags, item_color),
            warning(False, colors, flags, item_color), tint(m)))
    out.append("};")
    out.append("struct DyeTintCase { uint32_t mix, tint; };")
    out.append("const DyeTintCase kDyeTintCases[] = {")
    tints = [0, 1, 13, 0x1234, 0xDDDD, 0x1D, 0x10, 0x100] + [rnd.randrange(0, 1 << 16) for _ in range(30)]
    tints = [t for t in tints if all(d < 14 for d in digits(t))]
    for t in tints:
        out.append("  {0x%x, 0x%08Xu}," % (t, tint(t)))
    out.append("};")
    out.append("struct DyeEmptyCase { uint32_t dyes[4], slot, dye, quantity, mask; };")
    out.append("const DyeEmptyCase kDyeEmptyCases[] = {")
    empties = [
        ([7, 0, 0, 0], 1, 7, 1),
        ([7, 0, 0, 0], 1, 7, 2),
        ([7, 7, 0, 0], 2, 7, 2),
        ([7, 7, 7, 0], 3, 7, 0),
        ([7, 8, 7, 0], 3, 7, 3),
        ([0, 0, 0, 0], 0, 0, 1),
    ]
    for _ in range(30):
        dyes = [rnd.choice([0, 7, 8]) for _ in range(4)]
        empties.append((dyes, rnd.randrange(4), rnd.choice([7, 8]), rnd.randrange(0, 5)))
    for dyes, slot, dye, q in empties:
        out.append("  {{%d, %d, %d, %d}, %d, %d, %d, 0x%x}," % (*dyes, slot, dye, q, to_empty(dyes, slot, dye, q)))
    out.append("};")
    with open(sys.argv[1], "w") as f:
        f.write("// Generated by testdata/gen_dye.py.\n" + "\n".join(out) + "\n")


if __name__ == "__main__":
    main()
