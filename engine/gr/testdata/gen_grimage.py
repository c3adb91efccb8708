#!/usr/bin/python3
"""Image files of the graphics layer's image tests and their expected texels.
Pillow writes the BMP, PCX and TGA files and decodes them for the expected
texels; the DDS cube maps are built here byte by byte. Writes the files into
grimage_fuzz/ (they seed the fuzz target too) and gr_image.inc beside this
script:

    /usr/bin/python3 engine/gr/testdata/gen_grimage.py   (Debian python3-pil)
"""
import io
import os
import random
import struct

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "grimage_fuzz")
rng = random.Random(6222)


def argb_words(img):
    """ARGB 8888 words of a Pillow image, row by row, top row first."""
    rgba = img.convert("RGBA")
    return [(a << 24) | (r << 16) | (g << 8) | b for (r, g, b, a) in rgba.getdata()]


FILES = []


def save(name, data):
    FILES.append((name, data))
    with open(os.path.join(SEEDS, name), "wb") as f:
        f.write(data)


def file_arrays(out):
    """The bytes of every saved file as C arrays kFile_<name>."""
    for name, data in FILES:
        ident = "kFile_" + name.replace(".", "_")
        out.append("static const uint8_t %s[] = {" % ident)
        for i in range(0, len(data), 16):
            out.append("    " + ", ".join("%d" % b for b in data[i:i + 16]) + ",")
        out.append("};")


def pillow_file(img, fmt, name):
    buf = io.BytesIO()
    img.save(buf, fmt)
    data = buf.getvalue()
    save(name, data)
    # Expected texels from Pillow's own decode of the written file.
    back = Image.open(io.BytesIO(data))
    back.load()
    return data, back


def dds_cube(side_x, side_y, levels, faces):
    """A DDS cube map of ARGB 8888 faces: faces[f][l] is a list of words."""
    DDSD = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x8
    hdr = struct.pack("<4sIIIIIII", b"DDS ", 124, DDSD, side_y, side_x, side_x * 4, 0, levels)
    hdr += b"\0" * 44
    # Pixel format: RGB with alpha, 32 bits, masks of A8R8G8B8.
    hdr += struct.pack("<IIIIIIII", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps1 = 0x1000 | 0x8 | 0x400000
    caps2 = 0x200 | 0xFC00  # cube map, all six faces
    hdr += struct.pack("<IIIII", caps1, caps2, 0, 0, 0)
    body = b""
    for f in range(6):
        for l in range(levels):
            body += struct.pack("<%dI" % len(faces[f][l]), *faces[f][l])
    return hdr + body


def main():
    os.makedirs(SEEDS, exist_ok=True)
    out = ["// Written by gen_grimage.py: expected texels (ARGB 8888) of the image files.", ""]

    def words(name, ws):
        out.append("static const uint32_t %s[] = {" % name)
        for i in range(0, len(ws), 8):
            out.append("    " + ", ".join("0x%08X" % w for w in ws[i:i + 8]) + ",")
        out.append("};")

    # A paletted PCX of 16 x 8.
    pal_img = Image.new("P", (16, 8))
    pal = []
    for i in range(256):
        pal += [rng.randrange(256), rng.randrange(256), rng.randrange(256)]
    pal_img.putpalette(pal)
    pal_img.putdata([rng.randrange(256) for _ in range(16 * 8)])
    _, back = pillow_file(pal_img, "PCX", "pal16x8.pcx")
    words("kPcxTexels", argb_words(back))

    # A 24-bit BMP of 8 x 4 and a 32-bit TGA of 4 x 8.
    rgb = Image.new("RGB", (8, 4))
    rgb.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(32)])
    _, back = pillow_file(rgb, "BMP", "rgb8x4.bmp")
    words("kBmpTexels", argb_words(back))
    rgba = Image.new("RGBA", (4, 8))
    rgba.putdata([tuple(rng.randrange(256) for _ in range(4)) for _ in range(32)])
    _, back = pillow_file(rgba, "TGA", "rgba4x8.tga")
    words("kTgaTexels", argb_words(back))

    # A cube of 8 x 8 faces with four levels, and one of 8 x 6 faces.
    faces = [[[rng.randrange(1 << 32) for _ in range(max(1, 8 >> l) ** 2)] for l in range(4)] for _ in range(6)]
    save("cube8.dds", dds_cube(8, 8, 4, faces))
    out.append("static const uint32_t kCubeTexels[6][4][64] = {")
    for f in range(6):
        out.append("  {")
        for l in range(4):
            out.append("    {" + ", ".join("0x%08X" % w for w in faces[f][l]) + "},")
        out.append("  },")
    out.append("};")
    odd = [[[rng.randrange(1 << 32) for _ in range(8 * 6)]] for _ in range(6)]
    save("cube8x6.dds", dds_cube(8, 6, 1, odd))

    file_arrays(out)

    with open(os.path.join(HERE, "gr_image.inc"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
