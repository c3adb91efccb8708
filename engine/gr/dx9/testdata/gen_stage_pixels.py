#!/usr/bin/python3
"""Expected pixels of the stage-program blend tests (dxmatshader_test.cpp).

A quad of one vertex colour is drawn over a cleared frame with the frame
blend of a material's pass; Direct3D 9's blend equation gives the pixel:
  alpha test: the pixel is kept when alpha <func> ref, else the frame stays
  colour = source * source factor + frame * destination factor, clamped
Standard library only; writes stage_pixels.inc beside this script:

    /usr/bin/python3 engine/gr/dx9/testdata/gen_stage_pixels.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

FRAME = 0xFF4080C0
COLOURS = (0x40E06020, 0xC0E06020)

# mode -> (source factor, destination factor, alpha test (function, reference) or None)
GE, LE = ">=", "<="
MODES = {
    0: None,
    1: ("ONE", "ZERO", (GE, 128)),
    2: ("ONE", "ZERO", (LE, 127)),
    3: ("ONE", "ONE", None),
    6: ("ONE", "INVSRCCOLOR", None),
    7: ("SRCALPHA", "INVSRCALPHA", (GE, 1)),
    8: ("INVSRCALPHA", "SRCALPHA", (LE, 254)),
    11: ("ONE", "INVSRCALPHA", None),
    13: ("DESTCOLOR", "ZERO", None),
    14: ("DESTCOLOR", "SRCCOLOR", None),
    15: ("ZERO", "INVSRCCOLOR", None),
    23: ("ZERO", "ZERO", None),
}


def channels(argb):
    return [(argb >> s & 0xFF) / 255.0 for s in (16, 8, 0)], (argb >> 24) / 255.0


def factor(name, src, src_alpha, dst, i):
    return {"ZERO": 0.0, "ONE": 1.0, "SRCCOLOR": src[i], "INVSRCCOLOR": 1 - src[i], "SRCALPHA": src_alpha,
            "INVSRCALPHA": 1 - src_alpha, "DESTCOLOR": dst[i]}[name]


def pixel(mode, colour):
    src, a = channels(colour)
    dst, _ = channels(FRAME)
    blend = MODES[mode]
    if blend is None:
        return colour & 0xFFFFFF
    sf, df, test = blend
    if test:
        func, ref = test
        alpha = colour >> 24
        if not (alpha >= ref if func == GE else alpha <= ref):
            return FRAME & 0xFFFFFF
    out = 0
    for i in range(3):
        v = src[i] * factor(sf, src, a, dst, i) + dst[i] * factor(df, src, a, dst, i)
        out = out << 8 | int(round(min(max(v, 0.0), 1.0) * 255))
    return out


def main():
    lines = ["// Written by gen_stage_pixels.py; do not edit.",
             "constexpr uint32_t kFrameColour = 0x%08X;" % FRAME,
             "struct PixelCase { uint32_t mode, colour, expected; };",
             "const PixelCase kPixelCases[] = {"]
    for mode in sorted(MODES):
        for colour in COLOURS:
            lines.append("    {%d, 0x%08X, 0x%06X}," % (mode, colour, pixel(mode, colour)))
    lines += ["};", ""]
    with open(os.path.join(HERE, "stage_pixels.inc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
