#!/usr/bin/python3
"""The pixels the skill image's icon materials give over one-colour icon and
frame textures, worked out with numpy from the two formulas:

    normal:      lerp(icon.rgb x icon.a, frame.rgb, frame.a)
    desaturated: c = icon.rgb x icon.a; lerp(0.25 c + 0.75 L, frame.rgb,
                 frame.a) with L = 0.2125 r + 0.7154 g + 0.0721 b

drawn opaque (the model colour's alpha is 1). Writes a C++ table {icon ARGB,
frame ARGB, normal RGB, desaturated RGB}:

    /usr/bin/python3 gen_gmctlmat_pixels.py OUT.inc
"""
import sys

import numpy as np

LUMA = np.array([0.2125, 0.7154, 0.0721])
# Icons opaque and half transparent, frames absent, half and whole.
ICONS = [0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFC08040, 0xFF20E0A0, 0x80FFFFFF, 0x80C03070, 0x40FF8000]
FRAMES = [0x00000000, 0x80404080, 0xFF10A0F0]


def channels(argb):
    return np.array([(argb >> s & 0xFF) / 255.0 for s in (16, 8, 0)]), (argb >> 24) / 255.0


def word(rgb):
    b = np.clip(np.rint(rgb * 255), 0, 255).astype(int)
    return int(b[0]) << 16 | int(b[1]) << 8 | int(b[2])


def main():
    rows = []
    for icon in ICONS:
        for frame in FRAMES:
            irgb, ia = channels(icon)
            frgb, fa = channels(frame)
            c = irgb * ia
            d = 0.25 * c + 0.75 * np.dot(c, LUMA)
            normal = c * (1 - fa) + frgb * fa
            desaturated = d * (1 - fa) + frgb * fa
            rows.append("    {0x%08X, 0x%08X, 0x%06X, 0x%06X}," % (icon, frame, word(normal), word(desaturated)))
    with open(sys.argv[1], "w") as out:
        out.write("// Written by gen_gmctlmat_pixels.py; do not edit.\n")
        out.write("struct GmCtlMatPixel { uint32_t icon, frame, normal, desaturated; };\n")
        out.write("const GmCtlMatPixel kGmCtlMatPixels[] = {\n%s\n};\n" % "\n".join(rows))


main()
