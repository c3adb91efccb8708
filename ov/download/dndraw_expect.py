#!/usr/bin/python3
"""Expected pixels of the launcher windows' drawing, computed independently.

Each case starts from the same 16 x 8 surface (3 bytes a pixel, blue, green,
red), applies one drawing operation and records every byte. The DXT1 blocks
are decoded by Pillow from a DDS file holding the same blocks, so the decoder
is checked against another implementation, not against this script.

usage: dndraw_expect.py OUTPUT.inc
"""
import io
import random
import struct
import sys

from PIL import Image

W, H = 16, 8


def start():
    return [[[(x * 7 + y * 13 + c * 29) & 0xFF for c in range(3)] for x in range(W)] for y in range(H)]


def chans(argb):
    return [(argb >> (8 * c)) & 0xFF for c in range(3)]


def blend(px, argb):
    a = argb >> 24
    col = chans(argb)
    for c in range(3):
        px[c] = (col[c] * a + px[c] * (255 - a) + 128) // 255


def fill(s, l, t, r, b, argb):
    for y in range(max(t, 0), min(b, H)):
        for x in range(max(l, 0), min(r, W)):
            blend(s[y][x], argb)


def frame(s, l, t, r, b, w, argb):
    # Each outline pixel once.
    for y in range(t, b):
        for x in range(l, r):
            if x < l + w or x >= r - w or y < t + w or y >= b - w:
                if 0 <= x < W and 0 <= y < H:
                    blend(s[y][x], argb)


def dotted(s, l, t, r, b, argb):
    for y in range(t, b):
        for x in range(l, r):
            if (x == l or x == r - 1 or y == t or y == b - 1) and (x - l + y - t) % 2 == 0:
                if 0 <= x < W and 0 <= y < H:
                    blend(s[y][x], argb)


def shade(argb, d):
    out = argb & 0xFF000000
    for c in range(3):
        out |= min(max(((argb >> (8 * c)) & 0xFF) + d, 0), 255) << (8 * c)
    return out


def button_face(s, l, t, r, b, colour, pressed, border):
    if border:
        l, t, r, b = l + 1, t + 1, r - 1, b - 1
    fill(s, l, t, r, b, colour)
    light, dark, tl, br = shade(colour, 64), shade(colour, -64), 1, 2
    if pressed:
        light = dark
        tl = br = 1 if border else 2
    # Pixel by pixel: which bevels cover it, top-left drawn first.
    for y in range(t, b):
        for x in range(l, r):
            if y < t + tl or x < l + tl:
                blend(s[y][x], light)
            if y >= b - br or x >= r - br:
                blend(s[y][x], dark)


def bar(s, l, t, r, b, argb, value):
    value = min(value, 4096)
    fill(s, l, t, l + (r - l) * value // 4096, b, argb)


def percent_bar(s, l, t, r, b, argb, pct):
    pct = min(pct, 100)
    frame(s, l, t, r, b, 2, argb)
    right = min(l + 2 + (pct * (r - l - 4) + 50) // 100, r - 2)
    if right > l + 2:
        fill(s, l + 2, t + 2, right, b - 2, argb)


def pattern(s, l, t, r, b, colours):
    for y in range(max(t, 0), min(b, H)):
        for x in range(max(l, 0), min(r, W)):
            s[y][x] = list(colours[(x - l) % len(colours)])


def sweep(s, l, t, r, b, high, mid, low, pos):
    hi, mi, lo = chans(high), chans(mid), chans(low)
    for y in range(max(t, 0), min(b, H)):
        for x in range(max(l, 0), min(r, W)):
            k = (x - l) + (y - t)
            if not (pos - 128 < k < pos):
                continue
            p = s[y][x]
            if not all(lo[c] <= p[c] <= mi[c] for c in range(3)):
                continue
            d = min(abs(k - (pos - 64)), 63)
            for c in range(3):
                ramp = int((hi[c] - mi[c]) * (63 - d) / 63)  # integer division towards zero
                p[c] = min(max(p[c] + ramp, 0), 255)


def pillow_decode(blocks, bw, bh):
    """RGBA rows of the blocks as Pillow decodes a DXT1 DDS file."""
    header = bytearray(128)
    struct.pack_into("<4sIIIIIII", header, 0, b"DDS ", 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000,
                     bh * 4, bw * 4, len(blocks), 0, 0)
    struct.pack_into("<II4s", header, 76, 32, 0x4, b"DXT1")
    struct.pack_into("<I", header, 108, 0x1000)
    image = Image.open(io.BytesIO(bytes(header) + blocks)).convert("RGBA")
    return image.load()


def blocks_for_tests():
    rnd = random.Random(7)
    blocks = bytearray()
    for i in range(64):
        c0, c1 = rnd.getrandbits(16), rnd.getrandbits(16)
        if i % 3 == 0 and c0 > c1 or i % 3 == 1 and c0 < c1:
            c0, c1 = c1, c0  # both colour orders
        if i == 5:
            c1 = c0  # equal colours: the three-colour order
        blocks += struct.pack("<HHI", c0, c1, rnd.getrandbits(32))
    return bytes(blocks)


def decode_block(block):
    """This script's own decoding, for the picture cases."""
    c0, c1, bits = struct.unpack("<HHI", block)

    def rgb(c):
        r, g, b = c >> 11, (c >> 5) & 63, c & 31
        return [b * 8 + b // 4, g * 4 + g // 16, r * 8 + r // 4]

    a, b = rgb(c0), rgb(c1)
    if c0 > c1:
        cols = [a, b, [(2 * a[c] + b[c] + 1) // 3 for c in range(3)], [(a[c] + 2 * b[c] + 1) // 3 for c in range(3)]]
    else:
        cols = [a, b, [(a[c] + b[c] + 1) // 2 for c in range(3)], None]
    return [cols[(bits >> (2 * i)) & 3] for i in range(16)]


def picture(s, l, t, r, b, pw, ph, blocks, shade_mode):
    across, down = pw // 4, ph // 4
    for by in range((b - t) // 4):
        for bx in range((r - l) // 4):
            i = (by % down) * across + (bx % across)
            px = decode_block(blocks[8 * i:8 * i + 8])
            for k in range(16):
                x, y = l + bx * 4 + k % 4, t + by * 4 + k // 4
                if px[k] is None or not (0 <= x < W and 0 <= y < H):
                    continue
                for c in range(3):
                    s[y][x][c] = (s[y][x][c] * px[k][c] + 128) // 255 if shade_mode else px[k][c]


PICTURE = bytes.fromhex("1f00e0071b1b1b1b" "e007f8ffe4e4e4e4")  # four colours; three colours with index 3


def cases():
    grey = [0x30, 0x70, 0xB0]
    yield "fill_clipped", lambda s: fill(s, 2, 1, 30, 6, 0x80FF4010)
    yield "fill_alpha_1", lambda s: fill(s, -3, -3, 9, 9, 0x01FFFFFF)
    yield "fill_alpha_254", lambda s: fill(s, 0, 0, 16, 8, 0xFE0000FF)
    yield "frame_2", lambda s: frame(s, 1, 1, 15, 7, 2, 0xC0204060)
    yield "dotted", lambda s: dotted(s, 1, 1, 12, 7, 0xFF000000)
    yield "dotted_clipped", lambda s: dotted(s, -1, 2, 20, 12, 0xFF000000)
    yield "button_up", lambda s: button_face(s, 1, 1, 15, 8, 0xFFECE9D8, False, False)
    yield "button_up_border", lambda s: button_face(s, 1, 1, 15, 8, 0xFFECE9D8, False, True)
    yield "button_pressed", lambda s: button_face(s, 1, 1, 15, 8, 0xFFECE9D8, True, False)
    yield "button_pressed_border", lambda s: button_face(s, 1, 1, 15, 8, 0xFFECE9D8, True, True)
    yield "bar_5000", lambda s: bar(s, 1, 1, 14, 5, 0xFF00FF00, 5000)
    yield "bar_1000", lambda s: bar(s, 1, 1, 14, 5, 0xFF00FF00, 1000)
    yield "percent_150", lambda s: percent_bar(s, 0, 0, 16, 8, 0xFF3366CC, 150)
    yield "percent_37", lambda s: percent_bar(s, 0, 0, 16, 8, 0xFF3366CC, 37)
    yield "pattern_1", lambda s: pattern(s, 1, 1, 15, 7, [[1, 2, 3]])
    yield "pattern_3", lambda s: pattern(s, 1, 1, 15, 7, [[10, 20, 30], [40, 50, 60], [70, 80, 90]])
    yield "sweep", lambda s: (fill(s, 0, 0, 16, 8, 0xFF000000 | grey[2] << 16 | grey[1] << 8 | grey[0]),
                              sweep(s, 0, 0, 16, 8, 0xFFFFFFFF, 0xFFC0C0C0, 0xFF202020, 20))
    yield "sweep_low_high", lambda s: sweep(s, 0, 0, 16, 8, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 12)
    yield "picture", lambda s: picture(s, 1, 1, 15, 7, 8, 4, PICTURE, False)
    yield "picture_shade", lambda s: picture(s, 1, 1, 15, 7, 8, 4, PICTURE, True)
    yield "picture_narrow", lambda s: picture(s, 1, 1, 4, 7, 8, 4, PICTURE, False)


def main():
    out = ["// Generated by dndraw_expect.py: do not edit.", "struct DrawExpect { const char* name; uint8_t pixels[%d]; };" % (W * H * 3),
           "static const DrawExpect kDrawExpect[] = {"]
    for name, op in cases():
        s = start()
        op(s)
        data = [s[y][x][c] for y in range(H) for x in range(W) for c in range(3)]
        out.append('  {"%s", {%s}},' % (name, ",".join(map(str, data))))
    out.append("};")
    blocks = blocks_for_tests()
    bw, bh = 8, 8
    px = pillow_decode(blocks, bw, bh)
    out.append("static const uint8_t kDxt1Blocks[] = {%s};" % ",".join(map(str, blocks)))
    rgba = []
    for y in range(bh * 4):
        for x in range(bw * 4):
            rgba += list(px[x, y])
    out.append("static const int kDxt1BlocksAcross = %d;" % bw)
    out.append("static const uint8_t kDxt1PillowRgba[] = {%s};" % ",".join(map(str, rgba)))
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
