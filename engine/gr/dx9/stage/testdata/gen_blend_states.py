#!/usr/bin/python3
"""Render-state blocks of the 24 blend modes, standard library only.

For each blend mode, with and without the alpha reference of 192, and for
material flags 0x4 (counter-clockwise culling, the default) and 0 (no
culling), writes the block the stage program compiler must produce: two
mask words (render states 0-31, 32-63) and the values of the set bits in
ascending order, states at their Direct3D 9 default left out. Writes
blend_states.inc beside this script:

    /usr/bin/python3 engine/gr/dx9/stage/testdata/gen_blend_states.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Direct3D 9 values.
ZERO, ONE, SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTCOLOR = 1, 2, 3, 4, 5, 6, 9
LESS, LESSEQUAL, GREATEREQUAL, ALWAYS = 2, 4, 7, 8
FILLMODE, ALPHATESTENABLE, SRCBLEND, DESTBLEND, CULLMODE = 8, 15, 19, 20, 22
ALPHAREF, ALPHAFUNC, ALPHABLENDENABLE, STENCILPASS, STENCILFUNC = 24, 25, 27, 55, 56
DEFAULTS = {FILLMODE: 3, ALPHATESTENABLE: 0, SRCBLEND: ONE, DESTBLEND: ZERO, CULLMODE: 3, ALPHAREF: 0,
            ALPHAFUNC: ALWAYS, ALPHABLENDENABLE: 0, STENCILPASS: 1, STENCILFUNC: ALWAYS}

# mode -> (source, destination, alpha test), as the blend table lists them.
TABLE = {}
for modes, row in [((1, 2, 17, 18), (ONE, ZERO, True)), ((3,), (ONE, ONE, False)),
                   ((4, 19), (SRCALPHA, ONE, True)), ((5, 20), (ONE, SRCALPHA, True)),
                   ((6,), (ONE, INVSRCCOLOR, False)), ((7, 21), (SRCALPHA, INVSRCALPHA, True)),
                   ((8, 22), (INVSRCALPHA, SRCALPHA, True)), ((9,), (SRCCOLOR, INVSRCCOLOR, False)),
                   ((10,), (INVSRCCOLOR, SRCCOLOR, False)), ((11,), (ONE, INVSRCALPHA, False)),
                   ((12,), (INVSRCALPHA, ONE, True)), ((13,), (DESTCOLOR, ZERO, False)),
                   ((14,), (DESTCOLOR, SRCCOLOR, False)), ((15,), (ZERO, INVSRCCOLOR, False)),
                   ((16,), (ZERO, ONE, False)), ((23,), (ZERO, ZERO, False))]:
    for m in modes:
        TABLE[m] = row
assert sorted(TABLE) == list(range(1, 24))


def states(mode, flags, ref192):
    s = {}
    if mode:
        src, dst, test = TABLE[mode]
        s[ALPHABLENDENABLE], s[SRCBLEND], s[DESTBLEND] = 1, src, dst
        if test:
            s[ALPHATESTENABLE] = 1
            if mode == 5:
                s[ALPHAFUNC], s[ALPHAREF] = GREATEREQUAL, 0
            else:
                r = 192 if ref192 else 128 if mode in (1, 2) else 1
                if mode in (2, 8):
                    s[ALPHAFUNC], s[ALPHAREF] = LESSEQUAL, 255 - r
                else:
                    s[ALPHAFUNC], s[ALPHAREF] = GREATEREQUAL, r
    s[CULLMODE] = 3 if flags & 0x4 else 2 if flags & 0x8 else 1
    s[STENCILPASS] = 3  # replace
    return s


def block(s):
    keep = sorted(k for k, v in s.items() if DEFAULTS[k] != v)
    mask = sum(1 << k for k in keep)
    return [mask & 0xFFFFFFFF, mask >> 32] + [s[k] for k in keep]


def main():
    lines = ["// Written by gen_blend_states.py; do not edit.",
             "struct BlendCase { uint32_t mode, flags; bool ref192; std::vector<uint32_t> block; };",
             "const BlendCase kBlendCases[] = {"]
    for flags in (0x4, 0x0):
        for ref in (False, True):
            for mode in range(24):
                words = ", ".join("0x%X" % w for w in block(states(mode, flags, ref)))
                lines.append("    {%d, 0x%X, %s, {%s}}," % (mode, flags, "true" if ref else "false", words))
    lines += ["};", ""]
    with open(os.path.join(HERE, "blend_states.inc"), "w") as f:
        f.write("\n".join(lines))


main()
