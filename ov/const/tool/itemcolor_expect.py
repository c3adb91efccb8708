#!/usr/bin/env python3
"""Expected dye shifts and colours for the item colour test, computed with
colorsys, independently of the C++ code.

Usage: itemcolor_expect.py DATA_DIR OUT_INC
Writes the test's material double (dye colour 1..13 on material 0..49) and
the cases: single dyes, mixes, legacy values and entry colours.
"""
import colorsys
import math
import sys


def rnd(x):
    return math.floor(x + 0.5)


def material_entry(color, material):
    """The test's double of the game data's dye colour on a material."""
    b1 = 250 if color == 13 else 40 + (color * 13 + material * 3) % 60
    return (100 + (color * 7 + material) % 56, b1, (color * 19 + material * 11) % 256,
            (color * 29 + material * 5) % 90, 60 + (color * 37 + material * 7) % 150)


def shift(e):
    return ((e[0] - 128) / 255, 4 * e[1] / 256, 2 * e[2] * math.pi / 256, 4 * e[3] / 256, 2 * e[4] / 256)


def entry_rgb(e):
    r, g, b = colorsys.hls_to_rgb(e[2] / 255, e[4] / 510 + 0.25, min(e[3] / 64, 1))
    return tuple(min(255, max(0, rnd(v * 255))) for v in (r, g, b))


IDENTITY = (0.0, 1.0, 0.0, 1.0, 1.0)


def unpack(packed, material):
    if material > 49:
        material = 1
    if packed <= 15:
        if packed == 0 or packed >= 14:
            return IDENTITY
        return shift(material_entry(packed, material))
    colors = []
    rest = packed
    while rest and len(colors) < 4:
        n = rest & 15
        if 0 < n < 14:
            colors.append(material_entry(n, material))
        rest >>= 4
    if not colors:
        return IDENTITY
    k = len(colors)
    rgbs = [entry_rgb(e) for e in colors]
    mix = [min(255, 255 - (sum(255 - c[i] for c in rgbs) // k)) for i in range(3)]
    h, l, s = colorsys.rgb_to_hls(mix[0] / 255, mix[1] / 255, mix[2] / 255)
    b0 = sum(e[0] for e in colors) // k
    b1 = min(255, 10 + sum(e[1] for e in colors) // k)
    e = (b0, b1, rnd(h * 255), rnd((s + 0.1) * 255 * 0.25), rnd(l * 255))
    return shift(e)


LEGACY = [(2, 14, -0.25, 0.0), (2, 12, 0.5, 1.25), (5, 7, 0.0, 2 * math.pi), (5, 2, 0.0, 2.214), (2, 0, 1.0, 1.3)]


def legacy(v):
    out = []
    for w, p, lo, hi in LEGACY:
        m = (1 << w) - 1
        out.append(((v >> p) & m) * (hi - lo) / m + lo)
    return tuple(out)


def read_entries(path):
    rows = []
    with open(path) as f:
        header = None
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            if header is None:
                header = cells
                continue
            d = dict(zip(header, cells))
            rows.append(tuple(int(d[f"s0b{b}"]) for b in range(5)))
    return rows


def main():
    data, out_path = sys.argv[1], sys.argv[2]
    lines = ["// Written by itemcolor_expect.py: do not edit.", ""]
    lines.append("static const ConstColorEntry kDoubleMaterial[14][50] = {")
    for c in range(14):
        lines.append("  {" + ", ".join("{%d, %d, %d, %d, %d}" % material_entry(c, m) for m in range(50)) + "},")
    lines.append("};")
    # exact: 1 when no mix (each float follows from bytes alone)
    cases = []
    for p in range(0, 16):
        for m in (0, 7, 49, 50, 1000):
            cases.append((p, 0x20000000, m, unpack(p, m), 1))
    mixes = [0x23, 0x2E3, 0x32, 0xF0, 0xEF, 0x100, 0x1234, 0x4321, 0xDDDD, 0xDDDDD, 0x12345, 0xABCD, 0xFFFFFFFF,
             0x13131313, 0xD0D0D0D0, 0x1F, 0x10, 0x11, 0x99, 0xE0000001]
    for p in mixes:
        for m in (0, 3, 60):
            cases.append((p, 0x20000000, m, unpack(p, m), 0))
    for v in (0, 57400, 0xFFFF, 0x1234, 0xABCD, 0x4000, 0x0003, 0x10000, 0xFFFFFFFF):
        cases.append((v, 0, 0, legacy(v & 0xFFFF), 1))
    lines.append("struct ShiftCase { uint32_t packed, flags; unsigned material; float shift[5]; bool exact; };")
    lines.append("static const ShiftCase kShiftCases[] = {")
    for p, fl, m, s, ex in cases:
        lines.append("  {0x%X, 0x%X, %d, {%s}, %s}," % (p, fl, m, ", ".join("%.9e" % v for v in s), "true" if ex else "false"))
    lines.append("};")
    lines.append("struct RgbCase { ConstColorEntry entry; uint8_t rgb[3]; };")
    lines.append("static const RgbCase kRgbCases[] = {")
    entries = read_entries(f"{data}/colorhair.tsv") + [(0, 0, 0, 0, 0), (255, 255, 255, 255, 255), (128, 64, 0, 64, 128),
                                                       (0, 0, 85, 64, 255), (0, 0, 170, 200, 0)]
    for e in entries:
        lines.append("  {{%d, %d, %d, %d, %d}, {%d, %d, %d}}," % (e + entry_rgb(e)))
    lines.append("};")
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
