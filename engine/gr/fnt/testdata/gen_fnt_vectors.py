#!/usr/bin/python3
"""Writes the glyph and text vectors of the font tests.

Glyphs come from FreeType (through Pillow) rendering DejaVu fonts (Debian
fonts-dejavu-core), quantised to the coverage table and written as range
files by an encoder of this script's own. Histograms, modes and percentiles
come from numpy; colour ramps and effect converter output are computed here
from their definitions.

Run: /usr/bin/python3 gen_fnt_vectors.py   (writes fnt_vectors.inc and the
fuzz seeds in fnt_fuzz/ beside this script)
"""
import os
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = '/usr/share/fonts/truetype/dejavu/'
COVERAGE = [0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255]
FIRST, LAST = 0x21, 0x7E

# (name, font file, pixel size, anti-aliased)
RANGES = [
    ('sans_11', 'DejaVuSans.ttf', 11, True),
    ('serif_bold_19', 'DejaVuSerif-Bold.ttf', 19, True),
    ('sans_mono_15_bilevel', 'DejaVuSansMono.ttf', 15, False),
]


def render(font, ch, antialiased):
    left, top, right, bottom = font.getbbox(ch)
    w, h = right - left, bottom - top
    if w <= 0 or h <= 0:
        return 0, np.zeros((1, 1), dtype=np.uint8)
    img = Image.new('L', (w, h), 0)
    draw = ImageDraw.Draw(img)
    draw.fontmode = 'L' if antialiased else '1'
    draw.text((-left, -top), ch, font=font, fill=255)
    a = np.array(img, dtype=np.int32)
    table = np.array(COVERAGE)
    q = table[np.abs(a[:, :, None] - table[None, None, :]).argmin(axis=2)]
    assert 0 <= top <= 127 and w <= 128 and h <= 128
    return top, q.astype(np.uint8)


class Nibbles:
    def __init__(self):
        self.n = []

    def small(self, v):
        assert 0 <= v <= 127
        if v < 8:
            self.n.append(v)
        else:
            self.n += [8 + v % 8, v // 8]

    def run(self, length):
        assert length >= 1
        if length <= 15:
            self.n.append(length - 1)
            return
        self.n.append(15)
        rest = length - 16
        while rest >= 15:
            self.n.append(15)
            rest -= 15
        self.n.append(rest)

    def bytes(self):
        n = self.n + [0] * (len(self.n) % 2)
        return bytes(n[i] | (n[i + 1] << 4) for i in range(0, len(n), 2))


def runs(pixels):
    out = []
    for p in pixels:
        if out and out[-1][0] == p:
            out[-1][1] += 1
        else:
            out.append([p, 1])
    return out


def encode(top, q):
    h, w = q.shape
    e = Nibbles()
    e.small(top)
    e.small(w - 1)
    e.small(h - 1)
    flat = [int(v) for v in q.reshape(-1)]
    if set(flat) <= {0, 255}:
        kind = 0 if flat[0] == 0 else 15
        e.n.append(kind)
        for _, length in runs(flat):
            e.run(length)
    else:
        e.n.append(1)
        for value, length in runs(flat):
            i = COVERAGE.index(value)
            if i in (0, 15):
                e.n.append(i)
                e.run(length)
            else:
                e.n += [i] * length
    return e.bytes()


def c_bytes(data, per_line=24):
    lines = []
    for i in range(0, len(data), per_line):
        lines.append('    ' + ', '.join(str(b) for b in data[i:i + per_line]) + ',')
    return '\n'.join(lines)


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def pack(fmt, a, r, g, b):
    if fmt == 0:  # ARGB 8888
        return (a << 24) | (r << 16) | (g << 8) | b
    # The image library narrows 8-bit channels to 4 bits as (v - v / 16 + 8) / 16.
    n = lambda v: (v - (v >> 4) + 8) >> 4
    return (n(a) << 12) | (n(r) << 8) | (n(g) << 4) | n(b)


def ramp(fmt, argb, levels):
    A, R, G, B = (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
    L0, L1, L2, L3 = levels
    m = min(L1, L2)
    low = [c * m // L2 for c in (R, G, B)]
    high = [min(255, (max(G, B) + 5 * R) // 3), min(255, (max(R, B) + 5 * G) // 3),
            min(255, (max(R, G) + 5 * B) // 3)]
    col = [R, G, B]

    def alpha(j):
        if j <= L0:
            return 0
        if j < L1:
            return tdiv(A * (j - L0), L1 - L0)
        return A

    def colour(j):
        if j <= L1:
            return low
        if j <= L2:
            return [lo + tdiv((c - lo) * (j - L1), L2 - L1) for lo, c in zip(low, col)]
        if j < L3:
            return [c + tdiv((hi - c) * (j - L2), L3 - L2) for c, hi in zip(col, high)]
        return high

    out = [pack(fmt, alpha(j), *colour(j)) for j in range(256)]
    for s in range(16):
        a_s = alpha(16 * s)
        for j in range(256):
            aj = alpha(j)
            c = 255 - (255 - a_s) * (255 - aj) // 255
            ch = colour(j) if c == 0 else [v * aj // c for v in colour(j)]
            out.append(pack(fmt, c, *ch))
    assert out[256:512] == out[:256]
    return out


def convert(effects, bpp, cov, ramp_entries):
    h, w = cov.shape
    mask = {1: 0xFF, 2: 0xFFFF, 4: 0xFFFFFFFF}[bpp]
    normal = lambda v: ramp_entries[v] & mask
    shadow = lambda s, v: ramp_entries[256 + 256 * s + v] & mask

    def window(x, y, r):
        return int(cov[max(0, y - r):y + r + 1, max(0, x - r):x + r + 1].sum())

    out = []
    for y in range(h):
        for x in range(w):
            v = int(cov[y, x])
            if effects == 0:
                p = normal(v)
            elif effects == 1:
                left = int(cov[y, x - 1]) if x > 0 else 0
                p = normal(left if left != 0 and left >= v else v)
            elif effects == 4:
                p = normal(255 - v)
            elif effects == 8:
                s = window(x, y, 1)
                p = shadow(15, v) if s >= 512 else shadow(s // 32, v) if s >= 2 else normal(v)
            elif effects in (0x10, 0x20):
                if effects == 0x10:
                    b = int(cov[y - 1, x - 1]) if x > 0 and y > 0 else 0
                else:
                    b = int(cov[y + 1, x + 1]) if x + 1 < w and y + 1 < h else 0
                p = shadow(b // 16, v) if b else normal(v)
            elif effects == 0x40:
                s = window(x, y, 2)
                p = shadow(15, v) if s // 12 >= 256 else shadow(s // 192, v) if s // 12 >= 1 else normal(v)
            out.append(p)
    return out


CONVERTERS = [(1, 0), (2, 0), (4, 0), (2, 1), (1, 4), (2, 4), (4, 4), (2, 8),
              (1, 0x10), (2, 0x10), (4, 0x10), (2, 0x20), (2, 0x40)]


def main():
    rng = random.Random(20261212)
    out = ['// Written by gen_fnt_vectors.py: do not edit.', '']
    ranges = []
    for name, file, size, aa in RANGES:
        font = ImageFont.truetype(FONTS + file, size)
        glyphs = [render(font, chr(c), aa) for c in range(FIRST, LAST + 1)]
        data = b''.join(encode(t, q) for t, q in glyphs)
        with open(os.path.join(HERE, 'fnt_fuzz', name + '.fnr'), 'wb') as f:
            f.write(data)
        expect = bytearray()
        for t, q in glyphs:
            expect += bytes([t, q.shape[1], q.shape[0]]) + q.tobytes()
        hist = np.bincount(np.concatenate([q.reshape(-1) for _, q in glyphs]), minlength=256)
        queries = [(0, 255, 50), (1, 255, 50), (1, 254, 10), (1, 254, 90), (100, 200, 0), (100, 200, 100),
                   (2, 60, 50), (128, 255, 75), (1, 254, 99)]
        stats = []
        for first, last, pct in queries:
            part = hist[first:last + 1]
            mode = first + int(np.argmax(part))
            total = int(part.sum())
            if total == 0:
                percentile = first
            else:
                target = pct * total // 100
                cum = np.cumsum(part)
                i = int(np.searchsorted(cum, target, side='right'))
                percentile = first + min(i, last - first)
            stats.append((first, last, pct, mode, percentile))
        ranges.append(name)
        out.append(f'static const uint8_t k_{name}_data[] = {{\n{c_bytes(data)}\n}};')
        out.append(f'static const uint8_t k_{name}_glyphs[] = {{\n{c_bytes(expect)}\n}};')
        out.append(f'static const uint32_t k_{name}_histogram[256] = {{\n' +
                   c_bytes([int(v) for v in hist], 16) + '\n};')
        out.append(f'static const FntStat k_{name}_stats[] = {{\n' +
                   '\n'.join('    {%d, %d, %d, %d, %d},' % s for s in stats) + '\n};')
        out.append('')
    out.append('static const FntRangeVector k_ranges[] = {')
    for name in ranges:
        out.append(f'    {{"{name}", k_{name}_data, sizeof(k_{name}_data), k_{name}_glyphs, sizeof(k_{name}_glyphs), '
                   f'k_{name}_histogram, k_{name}_stats, sizeof(k_{name}_stats) / sizeof(k_{name}_stats[0])}},')
    out.append('};')
    out.append('')

    # Ramps: random colours and sorted random levels, in ARGB 4444 and 8888.
    ramps = []
    for k in range(4):
        fmt = 0 if k == 3 else 2
        argb = rng.getrandbits(32)
        levels = sorted(rng.sample(range(1, 255), 4))
        ramps.append((fmt, argb, levels, ramp(fmt, argb, levels)))
    for k, (fmt, argb, levels, entries) in enumerate(ramps):
        out.append(f'static const uint32_t k_ramp{k}[4352] = {{\n' + c_bytes(entries, 12) + '\n};')
    out.append('static const FntRampVector k_ramps[] = {')
    for k, (fmt, argb, levels, _) in enumerate(ramps):
        out.append(f'    {{{fmt}, 0x{argb:08X}u, {{{", ".join(map(str, levels))}}}, k_ramp{k}}},')
    out.append('};')
    out.append('')

    # A 16 x 8 band: glyph-like coverage, sparse with bright strokes.
    cov = np.zeros((8, 16), dtype=np.uint8)
    for y in range(8):
        for x in range(16):
            r = rng.random()
            cov[y, x] = 0 if r < 0.45 else 255 if r < 0.7 else rng.choice(COVERAGE[1:15])
    out.append('static const uint8_t k_band[8 * 16] = {\n' + c_bytes(cov.reshape(-1).tolist(), 16) + '\n};')
    out.append('static const FntConvertVector k_converts[] = {')
    for bpp, effects in CONVERTERS:
        entries = ramps[0][3] if bpp == 2 else ramps[3][3]
        ramp_index = 0 if bpp == 2 else 3
        pixels = convert(effects, bpp, cov, entries)
        out.append(f'    {{{bpp}, 0x{effects:X}, {ramp_index}, {{{", ".join(str(p) for p in pixels)}}}}},')
    out.append('};')
    with open(os.path.join(HERE, 'fnt_vectors.inc'), 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
