#!/usr/bin/python3
"""Texture files of the 2-D texture tests and their expected texels. Pillow
writes the TGA and BMP files and decodes them for the expected texels; the
DDS files (a mip chain, a header claiming sides beyond the limit) are built
here byte by byte with their texels from this script. Writes the files into
grtex2d_fuzz/ (they seed the texture-loading fuzz target) and gr_tex2d.inc
beside this script:

    /usr/bin/python3 engine/gr/testdata/gen_grtex2d.py   (Debian python3-pil)
"""
import os
import random
import struct
import sys

from PIL import Image

sys.dont_write_bytecode = True
import gen_grimage as common  # its file writers, pointed at this script's seeds

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "grtex2d_fuzz")
common.SEEDS = SEEDS
rng = random.Random(6111)
FILES = common.FILES


save = common.save


def pillow_file(img, fmt, name):
    """Pillow's decode of the file it wrote."""
    return common.pillow_file(img, fmt, name)[1]


def dds_argb(side_x, side_y, levels, level_words):
    """A DDS file of ARGB 8888 levels: level_words[l] is a list of words."""
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8 | (0x20000 if levels > 1 else 0)
    hdr = struct.pack("<4sIIIIIII", b"DDS ", 124, flags, side_y, side_x, side_x * 4, 0, levels)
    hdr += b"\0" * 44
    hdr += struct.pack("<IIIIIIII", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps1 = 0x1000 | ((0x8 | 0x400000) if levels > 1 else 0)
    hdr += struct.pack("<IIIII", caps1, 0, 0, 0, 0)
    body = b"".join(struct.pack("<%dI" % len(w), *w) for w in level_words)
    return hdr + body


def main():
    os.makedirs(SEEDS, exist_ok=True)
    out = ["// Written by gen_grtex2d.py: expected texels (ARGB 8888) of the texture files.", ""]

    def words(name, ws):
        out.append("static const uint32_t %s[] = {" % name)
        for i in range(0, len(ws), 8):
            out.append("    " + ", ".join("0x%08X" % w for w in ws[i:i + 8]) + ",")
        out.append("};")

    # A 16 x 8 DDS holding its whole chain of five levels.
    chain = []
    for l in range(5):
        w, h = max(1, 16 >> l), max(1, 8 >> l)
        chain.append([rng.randrange(1 << 32) for _ in range(w * h)])
    save("mip16x8.dds", dds_argb(16, 8, 5, chain))
    for l, ws in enumerate(chain):
        words("kMipLevel%d" % l, ws)

    # A 32-bit TGA of 16 x 16 with one level: the others are generated.
    rgba = Image.new("RGBA", (16, 16))
    rgba.putdata([tuple(rng.randrange(256) for _ in range(4)) for _ in range(256)])
    words("kTga16Texels", common.argb_words(pillow_file(rgba, "TGA", "rgba16.tga")))

    # A 256 x 64 BMP (its texels are not compared), and the bad sides.
    pillow_file(Image.new("L", (256, 64), 77), "BMP", "wide256x64.bmp")
    pillow_file(Image.new("RGB", (3, 8), (1, 2, 3)), "BMP", "small3x8.bmp")
    pillow_file(Image.new("L", (48, 64), 5), "BMP", "odd48x64.bmp")
    # A header claiming 8192 x 8192 texels with no body behind it.
    save("huge8192.dds", dds_argb(8192, 8192, 1, [[]]))

    common.file_arrays(out)

    with open(os.path.join(HERE, "gr_tex2d.inc"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
