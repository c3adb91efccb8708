#!/usr/bin/python3
"""Textures for the mip-colour variant and the blocks it must give.

Writes DDS files (byte by byte from the DDS layout) and mdlmips.inc, which
holds, per compressed file, every level's bytes after mip colouring as the
rule states it: from level 1 down to the last level of at least 16 pixels
every block's colour endpoints become red (0xF800, 0xF000) on level 1,
green (0x07E0, 0x07D0) on level 2 and blue (0x001F, 0x001E) deeper; a
DXT1 block keeps its colour mode (the pair swapped when c0 <= c1), a DXT3
or DXT5 block keeps its alpha half. The texture keeps the levels whose
sides are both at least 2.

    /usr/bin/python3 engine/model/testdata/gen_mdlmips.py OUTDIR
"""
import os
import random
import struct
import sys

rnd = random.Random(1170)
ENDS = [(0xF800, 0xF000), (0x07E0, 0x07D0), (0x001F, 0x001E)]


def dds(width, height, fourcc, levels, data, rgb_bits=0):
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000
    pf = struct.pack("<II4sIIIII", 32, 0x4 if fourcc else 0x41, fourcc or b"\0\0\0\0", rgb_bits,
                     0x00FF0000 if rgb_bits else 0, 0x0000FF00 if rgb_bits else 0, 0x000000FF if rgb_bits else 0,
                     0xFF000000 if rgb_bits else 0)
    head = struct.pack("<4sIIIIIII", b"DDS ", 124, flags, height, width, 0, 0, levels) + bytes(44) + pf
    head += struct.pack("<IIIII", 0x1000 | 0x400000 | 0x8, 0, 0, 0, 0)
    assert len(head) == 128
    return head + data


def sides(w, h, level):
    return max(1, w >> level), max(1, h >> level)


def blocks(w, h):
    return ((w + 3) // 4) * ((h + 3) // 4)


def random_block(block_bytes, mode):
    c0, c1 = rnd.getrandbits(16), rnd.getrandbits(16)
    if mode == "four" and c0 <= c1:
        c0, c1 = max(c0, c1) | 1, min(c0, c1) & ~1
        if c0 == c1:
            c0 ^= 2
    if mode == "three" and c0 > c1:
        c0, c1 = c1, c0
    colour = struct.pack("<HHI", c0, c1, rnd.getrandbits(32))
    if block_bytes == 8:
        return colour
    return bytes(rnd.getrandbits(8) for _ in range(8)) + colour


def coloured(block, block_bytes, level):
    a, z = ENDS[min(level, 3) - 1]
    at = 0 if block_bytes == 8 else 8
    c0, c1 = struct.unpack_from("<HH", block, at)
    if block_bytes == 8 and c0 <= c1:
        a, z = z, a
    return block[:at] + struct.pack("<HH", a, z) + block[at + 4:]


def texture(w, h, fourcc, level_count):
    block_bytes = 8 if fourcc == b"DXT1" else 16
    stored, expect = [], []
    for level in range(level_count):
        lw, lh = sides(w, h, level)
        out, exp = b"", b""
        for i in range(blocks(lw, lh)):
            b = random_block(block_bytes, ["four", "three", "any"][i % 3])
            out += b
            exp += coloured(b, block_bytes, level) if level >= 1 and lw * lh >= 16 else b
        stored.append(out)
        expect.append(exp)
    keep = 1
    while keep < level_count and (w >> keep) >= 2 and (h >> keep) >= 2:
        keep += 1
    return dds(w, h, fourcc, level_count, b"".join(stored)), expect, keep


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "dxt1_32.dds": (32, 32, b"DXT1", 6),
        "dxt3_16x32.dds": (16, 32, b"DXT3", 6),
        "dxt5_8.dds": (8, 8, b"DXT5", 4),
    }
    lines = ["// Written by engine/model/testdata/gen_mdlmips.py; do not edit.",
             "struct MdlMipCase { const char* file; unsigned format, levels, keep; "
             "std::vector<std::vector<uint8_t>> coloured; };",
             "const MdlMipCase kMdlMipCases[] = {"]
    formats = {b"DXT1": 15, b"DXT3": 17, b"DXT5": 19}
    for name, (w, h, cc, n) in files.items():
        data, expect, keep = texture(w, h, cc, n)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        levels = ", ".join("{%s}" % ", ".join("0x%02X" % b for b in e) for e in expect)
        lines.append('    {"%s", %d, %d, %d, {%s}},' % (name, formats[cc], n, keep, levels))
    lines += ["};", ""]
    # A side that is not a power of two, and an uncompressed image.
    with open(os.path.join(out, "npot.dds"), "wb") as f:
        f.write(dds(12, 8, None, 1, bytes(12 * 8 * 4), rgb_bits=32))
    with open(os.path.join(out, "argb.dds"), "wb") as f:
        f.write(dds(8, 8, None, 1, bytes(8 * 8 * 4), rgb_bits=32))
    with open(os.path.join(out, "mdlmips.inc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
